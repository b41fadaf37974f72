// Array arguments of bridge functions: None (a null pointer) or any object
// with the buffer protocol (a matching int32 / float64 / byte layout is
// copied at once) or a sequence of items converted one by one.  A count
// larger than its array raises ValueError before the library is called, so
// the library never reads past a buffer.
#pragma once
#include <Python.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "bridge/binding.h"

namespace arrays {

using binding::checkArgCount;
using binding::code;
using binding::toDouble;
using binding::toInt;
using binding::toText;

inline bool toChar(PyObject* o, char* out) {
    if ((PyBytes_Check(o) && PyBytes_GET_SIZE(o) == 1) || (PyByteArray_Check(o) && PyByteArray_GET_SIZE(o) == 1)) {
        *out = PyBytes_Check(o) ? PyBytes_AS_STRING(o)[0] : PyByteArray_AS_STRING(o)[0];
        return true;
    }
    if (PyUnicode_Check(o) && PyUnicode_GET_LENGTH(o) == 1) {
        *out = static_cast<char>(PyUnicode_READ_CHAR(o, 0) & 0xff);
        return true;
    }
    int v;
    if (!toInt(o, &v)) return false;
    *out = static_cast<char>(v);
    return true;
}

inline bool toName(PyObject* o, const char** out) {
    if (o == Py_None) {
        *out = nullptr;
        return true;
    }
    return toText(o, out);
}

inline bool convertItem(PyObject* o, int* out) { return toInt(o, out); }
inline bool convertItem(PyObject* o, double* out) { return toDouble(o, out); }
inline bool convertItem(PyObject* o, char* out) { return toChar(o, out); }
inline bool convertItem(PyObject* o, const char** out) { return toName(o, out); }

template <typename T>
bool layoutMatches(const Py_buffer& view) {
    if (view.itemsize != static_cast<Py_ssize_t>(sizeof(T))) return false;
    const char* f = view.format ? view.format : "B";
    if (*f == '@' || *f == '=' || *f == '<') ++f;
    if constexpr (std::is_same_v<T, double>) return std::strcmp(f, "d") == 0;
    if constexpr (std::is_same_v<T, int>) return std::strchr("il", *f) && f[1] == 0;
    if constexpr (std::is_same_v<T, char>) return std::strchr("cbB", *f) && f[1] == 0;
    return false;
}

// One array argument: None or the converted items.  Texts point into the
// objects of `keep`, which lives as long as the array.
template <typename T>
struct Array {
    std::vector<T> items;
    bool null = true;
    PyObject* keep = nullptr;
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { Py_XDECREF(keep); }

    const T* ptr() const { return null ? nullptr : items.data(); }
    T* ptr() { return null ? nullptr : items.data(); }

    bool load(PyObject* o, const char* what) {
        if (o == Py_None) return true;
        null = false;
        if constexpr (!std::is_same_v<T, const char*>) {
            if (PyObject_CheckBuffer(o)) {
                Py_buffer view;
                if (PyObject_GetBuffer(o, &view, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) == 0) {
                    const bool direct = layoutMatches<T>(view);
                    if (direct) {
                        items.resize(static_cast<size_t>(view.len / view.itemsize));
                        if (!items.empty()) std::memcpy(items.data(), view.buf, items.size() * sizeof(T));
                    }
                    PyBuffer_Release(&view);
                    if (direct) return true;
                } else {
                    PyErr_Clear();
                }
            }
        }
        keep = PySequence_Fast(o, what);
        if (!keep) return false;
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(keep);
        items.resize(static_cast<size_t>(n));
        PyObject** seq = PySequence_Fast_ITEMS(keep);
        for (Py_ssize_t k = 0; k < n; ++k)
            if (!convertItem(seq[k], &items[static_cast<size_t>(k)])) return false;
        return true;
    }

    // The library reads `count` entries: the array must have them.
    bool holds(int count, const char* what) const {
        if (count <= 0 || (!null && items.size() >= static_cast<size_t>(count))) return true;
        if (null) return true;  // the library refuses a missing array itself
        PyErr_Format(PyExc_ValueError, "%s has %zu entries, %d needed", what, items.size(), count);
        return false;
    }
};


// Output arrays: a size call gives the count, `sized` makes the array (none
// for a count below 1), the data call fills it, `toList` hands out its first
// len entries.
template <typename T>
std::vector<T> sized(int n) {
    return std::vector<T>(n > 0 ? static_cast<size_t>(n) : 0);
}

inline PyObject* toPython(char v) { return PyLong_FromLong(static_cast<unsigned char>(v)); }
inline PyObject* toPython(int v) { return PyLong_FromLong(v); }
inline PyObject* toPython(double v) { return PyFloat_FromDouble(v); }
inline PyObject* toPython(const char* v) { return binding::fromText(v); }

template <typename T>
PyObject* toList(const std::vector<T>& items, int len) {
    PyObject* list = PyList_New(len);
    if (!list) return nullptr;
    for (int k = 0; k < len; ++k) {
        PyObject* item = toPython(items[static_cast<size_t>(k)]);
        if (!item) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, k, item);
    }
    return list;
}

}  // namespace arrays
