// Thin bridge bindings of library functions, derived from their C signature.
//
//   BRIDGE_FN(VDLstartenv)  ->  _bridge.VDLstartenv(env) -> code
//
// Each parameter type decides how the Python side sees it:
//   handles (VDLenv*, VDLmodel*, VDLbatch*, void*)  input: capsule or None
//                                                    (a released one raises)
//   int, char, double                                input: Python number
//   const char*                                      input: bytes or bytearray
//   int*, double*, char*                             output
//   const char**                                     output text (bytes)
//   VDLenv**, VDLmodel**, VDLbatch**                 output handle (capsule)
// The result is the function's return value alone when it has no outputs,
// else a tuple (return value, outputs...).  A text return value comes back
// as bytes, a handle return value as a capsule; outputs are preset so a
// failing call never exposes an uninitialised value.
#pragma once
#include <Python.h>

#include <climits>
#include <tuple>

#include "core/bridge.h"
#include "vordal.h"

namespace binding {

// Python's integer conversion for a C int: floats truncate, anything without
// an integer conversion raises TypeError, out of range raises OverflowError.
bool toInt(PyObject* o, int* out);
bool toDouble(PyObject* o, double* out);
// Buffer of a bytes or bytearray object; TypeError for anything else.  The
// library reads text up to its first NUL, so text holding one (which would
// silently become another name) raises ValueError.
bool toText(PyObject* o, const char** out);
bool checkNoNul(const char* text, Py_ssize_t size);
PyObject* fromText(const char* s);  // bytes, or None for null

// A capsule or None as a library handle; a released capsule raises.
template <typename H>
bool toHandle(PyObject* o, H** out) {
    void* p;
    if (!unwrapLive(o, &p)) return false;
    *out = static_cast<H*>(p);
    return true;
}

template <typename T>
struct Param;

template <typename H>
struct HandleIn {
    static constexpr bool input = true;
    H value = nullptr;
    bool load(PyObject* o) { return toHandle(o, &value); }
    H get() const { return value; }
};
template <> struct Param<VDLenv*> : HandleIn<VDLenv*> {};
template <> struct Param<VDLmodel*> : HandleIn<VDLmodel*> {};
template <> struct Param<VDLbatch*> : HandleIn<VDLbatch*> {};
template <> struct Param<void*> : HandleIn<void*> {};

template <>
struct Param<int> {
    static constexpr bool input = true;
    int value = 0;
    bool load(PyObject* o) { return toInt(o, &value); }
    int get() const { return value; }
};

template <>
struct Param<char> {
    static constexpr bool input = true;
    int value = 0;
    bool load(PyObject* o) { return toInt(o, &value); }
    char get() const { return static_cast<char>(value); }
};

template <>
struct Param<double> {
    static constexpr bool input = true;
    double value = 0.0;
    bool load(PyObject* o) { return toDouble(o, &value); }
    double get() const { return value; }
};

template <>
struct Param<const char*> {
    static constexpr bool input = true;
    const char* value = nullptr;
    bool load(PyObject* o) { return toText(o, &value); }
    const char* get() const { return value; }
};

template <typename T, PyObject* (*Convert)(T)>
struct Out {
    static constexpr bool input = false;
    T value{};
    T* get() { return &value; }
    PyObject* result() const { return Convert(value); }
};

inline PyObject* intResult(int v) { return PyLong_FromLong(v); }
inline PyObject* charResult(char v) { return PyLong_FromLong(static_cast<unsigned char>(v)); }
inline PyObject* textResult(const char* v) { return fromText(v); }
template <typename H>
PyObject* handleResult(H v) { return wrapHandle(v); }

template <> struct Param<int*> : Out<int, intResult> {};
template <> struct Param<double*> : Out<double, PyFloat_FromDouble> {};
template <> struct Param<char*> : Out<char, charResult> {};
template <> struct Param<const char**> : Out<const char*, textResult> {};
template <> struct Param<VDLenv**> : Out<VDLenv*, handleResult<VDLenv*>> {};
template <> struct Param<VDLmodel**> : Out<VDLmodel*, handleResult<VDLmodel*>> {};
template <> struct Param<VDLbatch**> : Out<VDLbatch*, handleResult<VDLbatch*>> {};

inline PyObject* returnValue(int v) { return PyLong_FromLong(v); }
inline PyObject* returnValue(double v) { return PyFloat_FromDouble(v); }
inline PyObject* returnValue(const char* v) { return fromText(v); }
inline PyObject* returnValue(VDLenv* v) { return wrapHandle(v); }
inline PyObject* returnValue(VDLmodel* v) { return wrapHandle(v); }
inline PyObject* returnValue(VDLbatch* v) { return wrapHandle(v); }
inline PyObject* returnValue(void* v) { return wrapHandle(v); }

bool checkArgCount(const char* name, Py_ssize_t expected, Py_ssize_t given);

// An entry point handed over as a capsule (any name), or None for null;
// TypeError naming `what` for anything else.
bool toEntryPoint(PyObject* o, const char* what, void** out);

// A library result code as a Python int.
inline PyObject* code(int rc) { return PyLong_FromLong(rc); }

template <typename F, F Fn>
struct Binder;

template <typename R, typename... P, R (*Fn)(P...)>
struct Binder<R (*)(P...), Fn> {
    static constexpr Py_ssize_t kInputs = (0 + ... + (Param<P>::input ? 1 : 0));
    static constexpr Py_ssize_t kOutputs = sizeof...(P) - kInputs;

    template <typename Q>
    static bool loadOne(Q& param, PyObject* const* args, Py_ssize_t& next) {
        if constexpr (Q::input) {
            return param.load(args[next++]);
        } else {
            return true;
        }
    }

    template <typename Q>
    static bool storeOne(Q& param, PyObject* tuple, Py_ssize_t& next) {
        if constexpr (!Q::input) {
            PyObject* item = param.result();
            if (!item) return false;
            PyTuple_SET_ITEM(tuple, next++, item);
        }
        return true;
    }

    static PyObject* call(const char* name, PyObject* const* args, Py_ssize_t nargs) {
        if (!checkArgCount(name, kInputs, nargs)) return nullptr;
        std::tuple<Param<P>...> params;
        Py_ssize_t next = 0;
        const bool loaded = std::apply([&](auto&... p) { return (loadOne(p, args, next) && ...); }, params);
        if (!loaded) return nullptr;
        if constexpr (std::is_void_v<R>) {
            std::apply([](auto&... p) { Fn(p.get()...); }, params);
            if constexpr (kOutputs == 0) {
                Py_RETURN_NONE;
            } else {
                return outputs(params, nullptr);
            }
        } else {
            R r = std::apply([](auto&... p) { return Fn(p.get()...); }, params);
            PyObject* first = returnValue(r);
            if (!first || kOutputs == 0) return first;
            return outputs(params, first);
        }
    }

    static PyObject* outputs(std::tuple<Param<P>...>& params, PyObject* first) {
        const Py_ssize_t offset = first ? 1 : 0;
        PyObject* tuple = PyTuple_New(kOutputs + offset);
        if (!tuple) {
            Py_XDECREF(first);
            return nullptr;
        }
        if (first) PyTuple_SET_ITEM(tuple, 0, first);
        Py_ssize_t next = offset;
        const bool stored = std::apply([&](auto&... p) { return (storeOne(p, tuple, next) && ...); }, params);
        if (!stored) {
            Py_DECREF(tuple);
            return nullptr;
        }
        return tuple;
    }
};

}  // namespace binding

// Declares the bridge function <name> for library function <name>.
#define BRIDGE_FN(fn)                                                                                    \
    {                                                                                                    \
        #fn,                                                                                             \
            reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(                                  \
                +[](PyObject*, PyObject* const* args, Py_ssize_t nargs) -> PyObject* {                   \
                    return binding::Binder<decltype(&fn), &fn>::call(#fn, args, nargs);                  \
                })),                                                                                     \
            METH_FASTCALL, nullptr                                                                       \
    }

// Declares a hand-written bridge function taking (self, args, nargs).
#define BRIDGE_FASTCALL(name, fn) \
    { name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)), METH_FASTCALL, nullptr }
