/*
 * Turns Python names, keys and one-character values into the text and single bytes that model
 * building passes on. Characters go through codePoint, which accepts a one-character str or a
 * single byte, and then through an ASCII limit before being narrowed to char. Indexed names are
 * built by indexName, which wraps the text keyText makes of a key in brackets after the base name.
 * Functions here report failure by null or false with a Python exception set, and no state is kept
 * between calls.
 */
#include "bridge/kernels/buildtext.h"

#include "cached.h"

namespace buildtext {

namespace {

bool isTypeError() { return PyErr_ExceptionMatches(PyExc_TypeError); }

// ",".join(str(item) for item in key), or null with an exception set.
PyObject* joinedItems(PyObject* key) {
    PyObject* iter = PyObject_GetIter(key);
    if (!iter) return nullptr;
    PyObject* parts = PyList_New(0);
    PyObject* item;
    while (parts && (item = PyIter_Next(iter))) {
        PyObject* text = PyObject_Str(item);
        Py_DECREF(item);
        // Clearing parts on failure also ends the loop, so no further item is requested while an
        // exception is pending.
        if (!text || PyList_Append(parts, text) < 0) Py_CLEAR(parts);
        Py_XDECREF(text);
    }
    Py_DECREF(iter);
    // PyIter_Next gives null both at the end and on an error, so only the pending exception tells
    // a complete list from one cut short.
    if (!parts || PyErr_Occurred()) {
        Py_XDECREF(parts);
        return nullptr;
    }
    PyObject* joined = PyUnicode_Join(cached::names().comma, parts);
    Py_DECREF(parts);
    return joined;
}

// The text of a key inside the brackets: a text as it is, the items of an
// iterable joined by commas, anything else (or an iterable whose items fail
// with TypeError) by str().
PyObject* keyText(PyObject* key) {
    // Only an exact str is taken whole; a subclass is iterated like other keys, so one holding ab
    // normally gives a,b.
    if (PyUnicode_CheckExact(key)) return Py_NewRef(key);
    if (PyLong_CheckExact(key)) return PyObject_Str(key);
    PyObject* joined = joinedItems(key);
    // A TypeError from any step of the joining leads to str() of the whole key; other exceptions
    // go to the caller.
    if (joined || !isTypeError()) return joined;
    PyErr_Clear();
    return PyObject_Str(key);
}

void raiseNotAscii(PyObject* name) {
    PyObject* text = PyObject_Str(name);
    PyObject* args = text ? Py_BuildValue("(sOs)", "Cannot convert ", text, "to ASCII characters") : nullptr;
    // One argument, the tuple itself: the exception is made here so that
    // the tuple is not spread into three arguments.
    PyObject* error = args ? PyObject_CallOneArg(PyExc_OverflowError, args) : nullptr;
    // If building the text or the tuple failed, error is null and the exception from that step
    // stays set.
    if (error) PyErr_SetObject(PyExc_OverflowError, error);
    Py_XDECREF(text);
    Py_XDECREF(args);
    Py_XDECREF(error);
}

}  // namespace

bool codePoint(PyObject* o, Py_UCS4* out) {
    if (PyUnicode_Check(o)) {
        if (PyUnicode_GET_LENGTH(o) == 1) {
            *out = PyUnicode_READ_CHAR(o, 0);
            return true;
        }
        PyErr_Format(PyExc_ValueError, "only single character unicode strings can be converted to Py_UCS4, got length %zd",
                     PyUnicode_GET_LENGTH(o));
        return false;
    }
    if (PyBytes_Check(o) || PyByteArray_Check(o)) {
        const bool bytes = PyBytes_Check(o);
        const Py_ssize_t n = bytes ? PyBytes_GET_SIZE(o) : PyByteArray_GET_SIZE(o);
        if (n == 1) {
            *out = static_cast<unsigned char>(bytes ? PyBytes_AS_STRING(o)[0] : PyByteArray_AS_STRING(o)[0]);
            return true;
        }
        PyErr_Format(PyExc_TypeError, "ord() expected a character, but string of length %zd found", n);
        return false;
    }
    PyErr_Format(PyExc_TypeError, "ord() expected string of length 1, but %.200s found", Py_TYPE(o)->tp_name);
    return false;
}

namespace {

// Types and senses are ASCII letters and signs: a wider character is
// refused rather than cut to a byte that may name another type or sense.
bool asciiCode(Py_UCS4 code, char* out) {
    if (code > 0x7f) {
        PyErr_Format(PyExc_ValueError, "'%c' is not an ASCII character", static_cast<int>(code));
        return false;
    }
    *out = static_cast<char>(code);
    return true;
}

}  // namespace

bool charCode(PyObject* o, char* out) {
    Py_UCS4 code;
    return codePoint(o, &code) && asciiCode(code, out);
}

bool firstCharCode(PyObject* o, char* out) {
    // An empty str falls through to the item lookup below, which raises IndexError.
    if (PyUnicode_CheckExact(o) && PyUnicode_GET_LENGTH(o) > 0) return asciiCode(PyUnicode_READ_CHAR(o, 0), out);
    PyObject* zero = PyLong_FromLong(0);
    PyObject* first = zero ? PyObject_GetItem(o, zero) : nullptr;
    Py_XDECREF(zero);
    const bool ok = first && charCode(first, out);
    Py_XDECREF(first);
    return ok;
}

PyObject* nameBytes(PyObject* name) {
    if (PyUnicode_Check(name)) return PyUnicode_AsUTF8String(name);
    if (PyBytes_Check(name) || PyByteArray_Check(name)) return Py_NewRef(name);
    PyErr_Format(PyExc_TypeError, "expected bytes, %.200s found", Py_TYPE(name)->tp_name);
    return nullptr;
}

PyObject* indexName(PyObject* name, PyObject* key) {
    const int named = PyObject_IsTrue(name);
    // A false name returns before the key is touched, so the key's own code does not run; a
    // failing truth test is passed on as an error.
    if (named <= 0) return named < 0 ? nullptr : PyUnicode_New(0, 0);
    PyObject* base = PyObject_Str(name);
    PyObject* inside = base ? keyText(key) : nullptr;
    // Name x with key (1, 2) gives x[1,2]; only the outer level is joined, so (1, (2, 3)) gives
    // x[1,(2, 3)].
    PyObject* result = inside ? PyUnicode_FromFormat("%U[%U]", base, inside) : nullptr;
    Py_XDECREF(base);
    Py_XDECREF(inside);
    return result;
}

bool appendAscii(PyObject* name, std::string& store) {
    if (PyUnicode_Check(name)) {
        if (!PyUnicode_IS_ASCII(name)) {
            raiseNotAscii(name);
            return false;
        }
        // An ASCII str is stored at one byte per character, so its length is also the byte count.
        // No separator or terminator is appended.
        store.append(reinterpret_cast<const char*>(PyUnicode_DATA(name)),
                     static_cast<size_t>(PyUnicode_GET_LENGTH(name)));
        return true;
    }
    PyObject* iter = PyObject_GetIter(name);
    if (!iter) return false;
    // The length on entry is kept so that a failure midway can drop the characters already
    // appended, leaving earlier content of store intact.
    const size_t start = store.size();
    PyObject* item;
    bool ok = true;
    while (ok && (item = PyIter_Next(iter))) {
        Py_UCS4 code;
        ok = codePoint(item, &code);
        Py_DECREF(item);
        if (ok && code > 127) {
            raiseNotAscii(name);
            ok = false;
        }
        if (ok) store.push_back(static_cast<char>(code));
    }
    Py_DECREF(iter);
    ok = ok && !PyErr_Occurred();
    if (!ok) store.resize(start);
    return ok;
}

}  // namespace buildtext
