/*
 * Converts Python arguments to C values and C text back to Python objects for the binding
 * templates, and checks argument counts. A converter reports failure by returning false with a
 * Python exception set, so callers can chain several with || and return nullptr at the first that
 * fails.
 */
#include "bridge/binding.h"

#include <cstring>

namespace binding {

bool toInt(PyObject* o, int* out) {
    PyObject* number = nullptr;
    if (PyLong_Check(o)) {
        number = o;
        // Takes a reference so that both branches own one and the single Py_DECREF below fits
        // either.
        Py_INCREF(number);
    } else if (Py_TYPE(o)->tp_as_number && (Py_TYPE(o)->tp_as_number->nb_int || Py_TYPE(o)->tp_as_number->nb_index)) {
        // PyNumber_Long also parses text; the slot test above keeps b"12" out, which ends in
        // TypeError.
        number = PyNumber_Long(o);
        if (!number) return false;
    } else {
        PyErr_SetString(PyExc_TypeError, "an integer is required");
        return false;
    }
    long v = PyLong_AsLong(number);
    Py_DECREF(number);
    if (v == -1 && PyErr_Occurred()) return false;
    // Where long has 64 bits, 2147483648 passes PyLong_AsLong and is stopped here.
    if (v < INT_MIN || v > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "value too large to convert to int");
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

bool toDouble(PyObject* o, double* out) {
    double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) return false;
    *out = v;
    return true;
}

// The pointer borrows the object's own buffer, so it holds only while the object lives and a
// bytearray isn't resized.
bool toText(PyObject* o, const char** out) {
    Py_ssize_t size;
    if (PyBytes_Check(o)) {
        *out = PyBytes_AS_STRING(o);
        size = PyBytes_GET_SIZE(o);
    } else if (PyByteArray_Check(o)) {
        *out = PyByteArray_AS_STRING(o);
        size = PyByteArray_GET_SIZE(o);
    } else {
        PyErr_Format(PyExc_TypeError, "expected bytes, %.200s found", Py_TYPE(o)->tp_name);
        return false;
    }
    return checkNoNul(*out, size);
}

bool checkNoNul(const char* text, Py_ssize_t size) {
    if (std::memchr(text, '\0', static_cast<size_t>(size)) == nullptr) return true;
    PyErr_SetString(PyExc_ValueError, "embedded null character");
    return false;
}

PyObject* fromText(const char* s) {
    if (!s) Py_RETURN_NONE;
    return PyBytes_FromString(s);
}

bool checkArgCount(const char* name, Py_ssize_t expected, Py_ssize_t given) {
    if (expected == given) return true;
    PyErr_Format(PyExc_TypeError, "%s() takes exactly %zd arguments (%zd given)", name, expected, given);
    return false;
}

// Passing the capsule's own name back makes any name match.
bool toEntryPoint(PyObject* o, const char* what, void** out) {
    *out = nullptr;
    if (o == Py_None) return true;
    if (!PyCapsule_CheckExact(o)) {
        PyErr_Format(PyExc_TypeError, "the %s must be a capsule or None", what);
        return false;
    }
    *out = PyCapsule_GetPointer(o, PyCapsule_GetName(o));
    return *out != nullptr;
}

}  // namespace binding
