// Bulk kernels of the attribute layer: one attribute read or written for a
// whole list of elements in one library call, and the element positions of
// a list of handles.
//
//   _bridge.attrlistget(model, name, attrtype, positions, infinity, undefined)
//       -> (code, [values])  values as Python sees them: chars as one-character
//          str, strings as str ("" for none), doubles mapped: undefined stays,
//          at or beyond +-infinity reads as +-inf
//   _bridge.attrlistset(model, name, attrtype, positions, values, infinity, attrname) -> code
//          +-inf is written as +-infinity; values are checked before the call
//   _bridge.attrindices(handles, model, kind, attrname, states) -> [positions]
//          every handle checked as a single-handle access checks it: its
//          kind and its model, and with `states` true its state too (a
//          pending or removed handle refused); with `states` false such a
//          handle's position (-1, -2) goes to the library, which refuses it
#include <algorithm>
#include <cmath>
#include <vector>

#include "bridge/arrays.h"

namespace {

using arrays::Array;
using binding::toHandle;
using binding::toInt;
using binding::toText;

PyObject* fromChar(char c) {
    // The byte as a signed 8-bit number, as chr() of it would see it.
    const int v = static_cast<signed char>(c);
    if (v < 0) {
        PyErr_SetString(PyExc_ValueError, "chr() arg not in range(0x110000)");
        return nullptr;
    }
    return PyUnicode_FromOrdinal(v);
}

PyObject* fromString(const char* s) { return s ? PyUnicode_FromString(s) : PyUnicode_FromString(""); }

struct DoubleReader {
    double infinity, undefined;
    PyObject* operator()(double d) const {
        if (d == undefined) return PyFloat_FromDouble(d);
        if (d >= infinity) return PyFloat_FromDouble(HUGE_VAL);
        if (d <= -infinity) return PyFloat_FromDouble(-HUGE_VAL);
        return PyFloat_FromDouble(d);
    }
};

template <typename V, typename Convert>
PyObject* readList(int (*get)(VDLmodel*, const char*, int, const int*, V*), VDLmodel* model, const char* name,
                   const Array<int>& positions, Convert convert) {
    const int len = static_cast<int>(positions.items.size());
    std::vector<V> values(positions.items.size());
    const int rc = get(model, name, len, positions.items.data(), values.data());
    if (rc) return Py_BuildValue("(iO)", rc, Py_None);
    PyObject* list = PyList_New(len);
    if (!list) return nullptr;
    for (int k = 0; k < len; ++k) {
        PyObject* item = convert(values[static_cast<size_t>(k)]);
        if (!item) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, k, item);
    }
    return Py_BuildValue("(iN)", 0, list);
}

bool loadPositions(PyObject* o, Array<int>& positions) {
    if (o == Py_None) {
        PyErr_SetString(PyExc_TypeError, "positions must be a sequence");
        return false;
    }
    return positions.load(o, "positions");
}

PyObject* attrListGet(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("attrlistget", 6, n)) return nullptr;
    VDLmodel* model;
    const char* name;
    int attrtype;
    Array<int> positions;
    DoubleReader reader{};
    if (!toHandle(a[0], &model) || !toText(a[1], &name) || !toInt(a[2], &attrtype) || !loadPositions(a[3], positions) ||
        !binding::toDouble(a[4], &reader.infinity) || !binding::toDouble(a[5], &reader.undefined))
        return nullptr;
    switch (attrtype) {
        case 0: return readList<char>(VDLgetcharattrlist, model, name, positions, fromChar);
        case 1: return readList<int>(VDLgetintattrlist, model, name, positions, PyLong_FromLong);
        case 2: return readList<double>(VDLgetdblattrlist, model, name, positions, reader);
        case 3: return readList<const char*>(VDLgetstrattrlist, model, name, positions, fromString);
        default: break;
    }
    PyErr_Format(PyExc_ValueError, "unknown attribute value type %d", attrtype);
    return nullptr;
}

// ---------------------------------------------------------------- writing

bool refuseChar(PyObject* attrname) {
    PyErr_Format(PyExc_AttributeError, "Attribute '%S' takes character value", attrname);
    return false;
}

// One character: a str of length 1 or a bytes / bytearray of length 1, at
// most U+007F (a wider character would lose its high bits).
bool toCharValue(PyObject* o, PyObject* attrname, char* out) {
    long code;
    if (PyUnicode_Check(o)) {
        if (PyUnicode_GET_LENGTH(o) != 1) {
            PyErr_SetString(PyExc_ValueError, "a character value must be a string of length 1");
            return false;
        }
        code = static_cast<long>(PyUnicode_READ_CHAR(o, 0));
    } else if ((PyBytes_Check(o) && PyBytes_GET_SIZE(o) == 1) || (PyByteArray_Check(o) && PyByteArray_GET_SIZE(o) == 1)) {
        code = static_cast<unsigned char>(PyBytes_Check(o) ? PyBytes_AS_STRING(o)[0] : PyByteArray_AS_STRING(o)[0]);
    } else {
        PyErr_Format(PyExc_TypeError, "a character value must be a str or bytes of length 1, not %.200s",
                     Py_TYPE(o)->tp_name);
        return false;
    }
    if (code > 0x7f) return refuseChar(attrname);
    *out = static_cast<char>(code);
    return true;
}

// The text of a str (UTF-8), bytes or bytearray; the object keeps it alive.
bool toStringValue(PyObject* o, const char** out) {
    if (PyUnicode_Check(o)) {
        Py_ssize_t size;
        *out = PyUnicode_AsUTF8AndSize(o, &size);
        return *out != nullptr && binding::checkNoNul(*out, size);
    }
    return toText(o, out);
}

bool enoughValues(size_t have, size_t need) {
    if (have >= need) return true;
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return false;
}

// Items of a value sequence, each converted; `keep` holds the sequence.
template <typename T, typename Convert>
bool convertValues(PyObject* values, size_t need, bool convertAll, std::vector<T>& out, PyObject** keep,
                   Convert convert) {
    *keep = PySequence_Fast(values, "values must be a sequence");
    if (!*keep) return false;
    const size_t have = static_cast<size_t>(PySequence_Fast_GET_SIZE(*keep));
    PyObject** items = PySequence_Fast_ITEMS(*keep);
    const size_t count = convertAll ? have : std::min(have, need);
    out.resize(count);
    for (size_t k = 0; k < count; ++k)
        if (!convert(items[k], &out[k])) return false;
    return enoughValues(have, need);
}

PyObject* attrListSet(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("attrlistset", 7, n)) return nullptr;
    VDLmodel* model;
    const char* name;
    int attrtype;
    double infinity;
    Array<int> positions;
    PyObject* attrname = a[6];
    if (!toHandle(a[0], &model) || !toText(a[1], &name) || !toInt(a[2], &attrtype) || !loadPositions(a[3], positions) ||
        !binding::toDouble(a[5], &infinity))
        return nullptr;
    const int len = static_cast<int>(positions.items.size());
    const int* ind = positions.items.data();
    PyObject* keep = nullptr;
    int rc = 0;
    bool ok = true;
    switch (attrtype) {
        case 0: {
            std::vector<char> values;
            ok = convertValues(a[4], positions.items.size(), false, values, &keep,
                               [&](PyObject* o, char* out) { return toCharValue(o, attrname, out); });
            if (ok) rc = VDLsetcharattrlist(model, name, len, ind, values.data());
            break;
        }
        case 1:
        case 2: {
            // Numbers take the array path: a NumPy array of the right type is copied at once.
            Array<int> ints;
            Array<double> doubles;
            const bool isInt = attrtype == 1;
            ok = isInt ? ints.load(a[4], "values") : doubles.load(a[4], "values");
            ok = ok && enoughValues(isInt ? ints.items.size() : doubles.items.size(), positions.items.size());
            if (!ok) break;
            if (isInt) {
                rc = VDLsetintattrlist(model, name, len, ind, ints.items.data());
            } else {
                for (double& v : doubles.items)
                    if (std::isinf(v)) v = v > 0 ? infinity : -infinity;
                rc = VDLsetdblattrlist(model, name, len, ind, doubles.items.data());
            }
            break;
        }
        case 3: {
            // Every item is converted, also beyond the positions.
            std::vector<const char*> values;
            ok = convertValues(a[4], positions.items.size(), true, values, &keep, toStringValue);
            if (ok) rc = VDLsetstrattrlist(model, name, len, ind, values.data());
            break;
        }
        default:
            break;  // no setter for other value types
    }
    Py_XDECREF(keep);
    if (!ok) return nullptr;
    return PyLong_FromLong(rc);
}

// ---------------------------------------------------------------- handles

PyObject* typeName(PyObject* handle) { return PyObject_GetAttrString(handle, "_typename"); }

// The state errors of a handle whose position is -1 (pending) or below
// (removed), with the texts of a single-handle access; false when raised.
bool checkState(PyObject* handle, long cindex) {
    if (cindex >= 0) return true;
    PyObject* name = typeName(handle);
    if (!name) return false;
    PyObject* text = PyUnicode_FromFormat(cindex == -1 ? "%U has not yet been added to the model"
                                                       : "%U was removed from the model",
                                          name);
    PyObject* zero = PyLong_FromLong(0);
    if (text && zero) raiseVordalError(zero, text);
    Py_DECREF(name);
    Py_XDECREF(text);
    Py_XDECREF(zero);
    return false;
}

bool cindexOf(PyObject* handle, long* out) {
    PyObject* r = PyObject_CallMethod(handle, "__cindex__", nullptr);
    if (!r) return false;
    *out = PyLong_AsLong(r);
    Py_DECREF(r);
    return !(*out == -1 && PyErr_Occurred());
}

bool kindOf(PyObject* handle, long* out) {
    PyObject* r = PyObject_GetAttrString(handle, "_typeenum");
    if (!r) return false;
    *out = PyLong_AsLong(r);
    Py_DECREF(r);
    return !(*out == -1 && PyErr_Occurred());
}

// The first handle of another element kind fails as a single-handle read of
// the attribute from it would: its state first, then the missing attribute.
bool checkKinds(PyObject** items, Py_ssize_t count, long kind, PyObject* attrname) {
    for (Py_ssize_t k = 0; k < count; ++k) {
        long itemKind, cindex;
        if (!kindOf(items[k], &itemKind)) return false;
        if (itemKind == kind) continue;
        if (!cindexOf(items[k], &cindex) || !checkState(items[k], cindex)) return false;
        PyObject* name = typeName(items[k]);
        if (name) {
            PyErr_Format(PyExc_AttributeError, "'vordalpy.%U' object has no attribute '%S'", name, attrname);
            Py_DECREF(name);
        }
        return false;
    }
    return true;
}

bool notInModel(PyObject* handle) {
    PyObject* name = typeName(handle);
    if (!name) return false;
    PyObject* text = PyUnicode_FromFormat("%U not in model", name);
    PyObject* code = PyLong_FromLong(VDL_ERROR_NOT_IN_MODEL);
    if (text && code) raiseVordalError(code, text);
    Py_DECREF(name);
    Py_XDECREF(text);
    Py_XDECREF(code);
    return false;
}

PyObject* attrIndices(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("attrindices", 5, n)) return nullptr;
    PyObject* model = a[1];
    long kind = PyLong_AsLong(a[2]);
    if (kind == -1 && PyErr_Occurred()) return nullptr;
    const int states = PyObject_IsTrue(a[4]);
    if (states < 0) return nullptr;
    PyObject* seq = PySequence_Fast(a[0], "handles must be iterable");
    if (!seq) return nullptr;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(seq);
    PyObject** items = PySequence_Fast_ITEMS(seq);
    PyObject* result = nullptr;
    if (checkKinds(items, count, kind, a[3])) result = PyList_New(count);
    for (Py_ssize_t k = 0; result && k < count; ++k) {
        long cindex;
        PyObject* owner = nullptr;
        bool ok = cindexOf(items[k], &cindex) && (!states || checkState(items[k], cindex));
        if (ok) {
            owner = PyObject_GetAttrString(items[k], "_cmodel");
            ok = owner && (owner == model || notInModel(items[k]));
            Py_XDECREF(owner);
        }
        PyObject* position = ok ? PyLong_FromLong(cindex) : nullptr;
        if (!position) {
            Py_CLEAR(result);
            break;
        }
        PyList_SET_ITEM(result, k, position);
    }
    Py_DECREF(seq);
    return result;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("attrlistget", attrListGet),
    BRIDGE_FASTCALL("attrlistset", attrListSet),
    BRIDGE_FASTCALL("attrindices", attrIndices),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
