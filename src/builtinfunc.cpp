/*
 * Hands out built-in functions from a fixed table in which slot N has a target, a method
 * definition and three small C functions compiled for that N. makeBuiltinFunction takes the next
 * free slot, chooses the calling form from the Python function's code object and stores the
 * target; a later call enters the slot's C function, which forwards to g_targets[N]. Slots are
 * never given back, so kSlots limits the whole process.
 */
#include "builtinfunc.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace {

// A built-in function carries no pointer to its target other than the C
// function itself, so each wrapper gets a slot of its own: a target and three
// trampolines (one per calling form) that read it.
constexpr size_t kSlots = 192;
PyObject* g_targets[kSlots];
PyMethodDef g_defs[kSlots];
size_t g_used = 0;

template <size_t N>
PyObject* callNoArgs(PyObject*, PyObject*) {
    return PyObject_CallNoArgs(g_targets[N]);
}

template <size_t N>
PyObject* callOneArg(PyObject*, PyObject* arg) {
    return PyObject_CallOneArg(g_targets[N], arg);
}

template <size_t N>
PyObject* callFast(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Keyword values follow the nargs positional ones in args, and kwnames holds their names, so
    // the call is forwarded without building a tuple or dict.
    return PyObject_Vectorcall(g_targets[N], args, static_cast<size_t>(nargs), kwnames);
}

struct Trampolines {
    PyCFunction noArgs;
    PyCFunction oneArg;
    PyCFunction fast;
};

template <size_t... N>
constexpr auto makeTable(std::index_sequence<N...>) {
    return std::array<Trampolines, sizeof...(N)>{
        Trampolines{callNoArgs<N>, callOneArg<N>, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(callFast<N>))}...};
}

const auto kTrampolines = makeTable(std::make_index_sequence<kSlots>{});

enum class Form { NoArgs, OneArg, Fast };

Form callingForm(PyObject* pyfunc) {
    auto* code = reinterpret_cast<PyCodeObject*>(PyFunction_GET_CODE(pyfunc));
    // Tested first because co_argcount leaves out starred parameters: f(*a) has a count of 0 and
    // would otherwise be taken for NoArgs. A single parameter with a default, f(a=1), also ends as
    // Fast, since METH_O demands exactly one argument.
    const bool starred = code->co_flags & (CO_VARARGS | CO_VARKEYWORDS);
    if (starred || code->co_kwonlyargcount != 0) return Form::Fast;
    if (code->co_argcount == 0) return Form::NoArgs;
    if (code->co_argcount == 1 && PyFunction_GET_DEFAULTS(pyfunc) == nullptr) return Form::OneArg;
    return Form::Fast;
}

// Names and docstrings must outlive the wrappers, which live as long as the
// process; each is copied once.
const char* keepText(PyObject* text) {
    if (!text || !PyUnicode_Check(text)) return nullptr;
    const char* utf8 = PyUnicode_AsUTF8(text);
    if (!utf8) return nullptr;
    return strdup(utf8);
}

}  // namespace


// pyfunc must be a plain Python function, as its fields are read through unchecked casts.
PyObject* makeBuiltinFunction(PyObject* pyfunc, PyObject* moduleName) {
    if (g_used == kSlots) {
        PyErr_SetString(PyExc_RuntimeError, "too many module-level functions for the built-in function table");
        return nullptr;
    }
    const char* name = keepText(reinterpret_cast<PyFunctionObject*>(pyfunc)->func_name);
    if (!name) return nullptr;
    PyObject* doc = reinterpret_cast<PyFunctionObject*>(pyfunc)->func_doc;
    const size_t slot = g_used;
    // The built-in keeps a pointer to this definition, not a copy, hence the static array.
    PyMethodDef& def = g_defs[slot];
    def.ml_name = name;
    def.ml_doc = (doc && doc != Py_None) ? keepText(doc) : nullptr;
    switch (callingForm(pyfunc)) {
        case Form::NoArgs:
            def.ml_meth = kTrampolines[slot].noArgs;
            def.ml_flags = METH_NOARGS;
            break;
        case Form::OneArg:
            def.ml_meth = kTrampolines[slot].oneArg;
            def.ml_flags = METH_O;
            break;
        case Form::Fast:
            def.ml_meth = kTrampolines[slot].fast;
            def.ml_flags = METH_FASTCALL | METH_KEYWORDS;
            break;
    }
    PyObject* builtin = PyCFunction_NewEx(&def, nullptr, moduleName);
    if (!builtin) return nullptr;
    Py_INCREF(pyfunc);
    g_targets[slot] = pyfunc;
    // Counted only after success, so a failed creation leaves the slot to the next call.
    ++g_used;
    return builtin;
}
