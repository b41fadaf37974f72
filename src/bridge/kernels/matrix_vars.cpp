// Kernels of the matrix handles and of Model.addMVar: every loop over the
// elements of a matrix handle runs here.
//
//   _bridge.indexarray(elements, out, kind, cmodel) -> None
//       out (int32, one entry per element, C order) receives the index code
//       of each element handle of the object array `elements` as the handle
//       holds it (kind 1: _colno, 2: _rowno, 4: _qconstrno).  With a capsule
//       as cmodel every element must belong to that model, else
//       VordalError(ERROR_NOT_IN_MODEL, "<kind> not in model") and `out` is
//       left unspecified.
//   _bridge.ndindexednames(prefix, shape) -> [names]
//       prefix[i,j,...] for every index of shape in C order; the prefix alone
//       for the shape ()
//   _bridge.storeobjects(out, items) -> None
//       the items of the list stored into the object array `out` (C order,
//       one per element), without NumPy looking into them
//   _bridge.listhandles(model, cls, kind, out) -> None
//       one new handle of class cls per element of the object array `out`
//       (C order), variables (kind 1) or linear constraints (kind 2),
//       stored into `out` and appended to the model's list of that kind,
//       numbered as the model's latched update mode has them; on an error
//       the handles made so far stay listed
//   _bridge.addmvar(model, out, lb, ub, obj, vtype, names) -> None
//       one VDLaddvars call for one new variable per element of the object
//       array `out` (C order), whose handles are stored into `out` and
//       appended to the model's variable list, numbered as the model's
//       latched update mode has them; lb, ub, obj None or float64 arrays of
//       one entry per element, vtype None or bytes of one type character
//       per element, names None or a list of one text per element.  When
//       the library refuses, the list is as before.
#include <climits>
#include <new>
#include <string>
#include <vector>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/fastpath.h"
#include "bridge/kernels/rows.h"
#include "cached.h"
#include "core/handletype.h"
#include "core/pyref.h"
#include "expr/expr.h"

namespace {

struct ElementKind {
    long code;
    PyObject* cached::Names::*indexName;
    const char* typeName;
};

const ElementKind* elementKind(PyObject* code) {
    static const ElementKind kinds[] = {
        {1, &cached::Names::colno, "Var"},
        {2, &cached::Names::rowno, "Constr"},
        {4, &cached::Names::qconstrno, "QConstr"},
    };
    const long c = PyLong_AsLong(code);
    for (const ElementKind& k : kinds)
        if (k.code == c) return &k;
    if (!PyErr_Occurred()) PyErr_Format(PyExc_ValueError, "no index array for element kind %ld", c);
    return nullptr;
}

bool notInModel(const ElementKind& kind) {
    PyObject* text = PyUnicode_FromFormat("%s not in model", kind.typeName);
    PyObject* code = PyLong_FromLong(VDL_ERROR_NOT_IN_MODEL);
    if (text && code) raiseVordalError(code, text);
    Py_XDECREF(text);
    Py_XDECREF(code);
    return false;
}

// The handles' state as their own code reads it (handletype::getField),
// directly, past the classes' __getattr__ hooks (which would ask the library
// about a missing name).
bool readIndex(PyObject* element, PyObject* name, int* out) {
    long v;
    if (!handletype::getIndex(element, name, &v)) return false;
    if (v < INT_MIN || v > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "index code does not fit an int32");
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

PyObject* indexArray(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("indexarray", 4, n)) return nullptr;
    buffers::Typed<PyObject*> elements;
    buffers::View out;
    const ElementKind* kind = elementKind(a[2]);
    if (!kind || !elements.load(a[0], false, "elements") || !out.load(a[1], true, "out")) return nullptr;
    if (!out.holdsIntegers(4) || out.size() != elements.size()) {
        PyErr_SetString(PyExc_ValueError, "out must be an int32 array with one entry per element");
        return nullptr;
    }
    PyObject* cmodel = a[3] == Py_None ? nullptr : a[3];
    PyObject* const cmodelName = cached::names().cmodel;
    PyObject* const indexName = cached::names().*kind->indexName;
    int* codes = static_cast<int*>(out.data());
    for (Py_ssize_t k = 0; k < elements.size(); ++k) {
        PyObject* element = elements[k];
        if (cmodel) {
            PyRef owner(handletype::getField(element, cmodelName));
            if (!owner.p) return nullptr;
            if (owner.p != cmodel) {
                notInModel(*kind);
                return nullptr;
            }
        }
        if (!readIndex(element, indexName, &codes[k])) return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* storeObjects(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("storeobjects", 2, n)) return nullptr;
    buffers::Typed<PyObject*> out;
    if (!out.load(a[0], true, "out")) return nullptr;
    if (!PyList_Check(a[1]) || PyList_GET_SIZE(a[1]) != out.size()) {
        PyErr_SetString(PyExc_ValueError, "items must be a list with one item per element");
        return nullptr;
    }
    for (Py_ssize_t k = 0; k < out.size(); ++k) buffers::storeObject(out, k, Py_NewRef(PyList_GET_ITEM(a[1], k)));
    Py_RETURN_NONE;
}

// The shape as a list of non-negative dimensions.
bool loadShape(PyObject* shape, std::vector<Py_ssize_t>& dims) {
    PyRef seq(PyLong_Check(shape) ? PyTuple_Pack(1, shape) : PySequence_Fast(shape, "shape must be a tuple"));
    if (!seq.p) return false;
    for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(seq.p); ++k) {
        const Py_ssize_t d = PyNumber_AsSsize_t(PySequence_Fast_GET_ITEM(seq.p, k), PyExc_OverflowError);
        if (d == -1 && PyErr_Occurred()) return false;
        if (d < 0) {
            PyErr_SetString(PyExc_ValueError, "negative dimensions are not allowed");
            return false;
        }
        dims.push_back(d);
    }
    return true;
}

PyObject* ndIndexedNamesChecked(PyObject* prefix, PyObject* shape) {
    std::vector<Py_ssize_t> dims;
    if (!loadShape(shape, dims)) return nullptr;
    if (dims.empty()) return Py_BuildValue("[O]", prefix);
    if (!PyUnicode_Check(prefix)) {
        PyErr_Format(PyExc_TypeError, "the name prefix must be a str, not %.200s", Py_TYPE(prefix)->tp_name);
        return nullptr;
    }
    Py_ssize_t count = 1;
    for (Py_ssize_t d : dims) {
        if (d && count > PY_SSIZE_T_MAX / d) {
            PyErr_SetString(PyExc_OverflowError, "shape too large");
            return nullptr;
        }
        count *= d;
    }
    Py_ssize_t size;
    const char* head = PyUnicode_AsUTF8AndSize(prefix, &size);
    if (!head) return nullptr;
    PyRef list(PyList_New(count));
    if (!list.p) return nullptr;
    std::vector<Py_ssize_t> index(dims.size(), 0);
    std::string text;
    for (Py_ssize_t k = 0; k < count; ++k) {
        text.assign(head, static_cast<size_t>(size));
        text += '[';
        for (size_t d = 0; d < dims.size(); ++d) {
            if (d) text += ',';
            text += std::to_string(index[d]);
        }
        text += ']';
        PyObject* name = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
        if (!name) return nullptr;
        PyList_SET_ITEM(list.p, k, name);
        for (size_t d = dims.size(); d-- > 0;) {  // the next index in C order
            if (++index[d] < dims[d]) break;
            index[d] = 0;
        }
    }
    return list.release();
}

PyObject* ndIndexedNames(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("ndindexednames", 2, n)) return nullptr;
    try {
        return ndIndexedNamesChecked(a[0], a[1]);
    } catch (const std::exception&) {
        return PyErr_NoMemory();
    }
}

// A float64 array of `count` values, or null for None.
bool loadValues(PyObject* o, Py_ssize_t count, buffers::Typed<double>& view, const double** out, const char* what) {
    *out = nullptr;
    if (o == Py_None) return true;
    if (!view.load(o, false, what)) return false;
    if (view.size() != count) {
        PyErr_Format(PyExc_ValueError, "%s must have %zd entries", what, count);
        return false;
    }
    *out = view.data();
    return true;
}

bool loadTypes(PyObject* o, Py_ssize_t count, const char** out) {
    *out = nullptr;
    if (o == Py_None) return true;
    if (!PyBytes_Check(o) || PyBytes_GET_SIZE(o) != count) {
        PyErr_Format(PyExc_ValueError, "vtype must be bytes of %zd type characters", count);
        return false;
    }
    *out = PyBytes_AS_STRING(o);
    return true;
}

// UTF-8 texts of the names, owned by the list's str objects.
bool loadNames(PyObject* o, Py_ssize_t count, std::vector<const char*>& names) {
    if (o == Py_None) return true;
    if (!PyList_Check(o) || PyList_GET_SIZE(o) != count) {
        PyErr_Format(PyExc_ValueError, "names must be a list of %zd texts", count);
        return false;
    }
    names.resize(static_cast<size_t>(count));
    for (Py_ssize_t k = 0; k < count; ++k) {
        PyObject* name = PyList_GET_ITEM(o, k);
        if (!PyUnicode_Check(name)) {
            PyErr_Format(PyExc_TypeError, "a name must be a str, not %.200s", Py_TYPE(name)->tp_name);
            return false;
        }
        // A NUL would end the name early in the library: refused, as addVar
        // refuses it.
        Py_ssize_t size;
        const char* text = PyUnicode_AsUTF8AndSize(name, &size);
        if (!text || !binding::checkNoNul(text, size)) return false;
        names[static_cast<size_t>(k)] = text;
    }
    return true;
}

PyObject* addMVarChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> out;
    if (!out.load(a[1], true, "out")) return nullptr;
    const Py_ssize_t count = out.size();
    if (count > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "variable count out of the int32 range");
        return nullptr;
    }
    buffers::Typed<double> lbView, ubView, objView;
    const double *lb, *ub, *obj;
    const char* vtype;
    std::vector<const char*> names;
    if (!loadValues(a[2], count, lbView, &lb, "lb") || !loadValues(a[3], count, ubView, &ub, "ub") ||
        !loadValues(a[4], count, objView, &obj, "obj") || !loadTypes(a[5], count, &vtype) ||
        !loadNames(a[6], count, names))
        return nullptr;
    rows::Target t;
    if (!t.load(a[0]) || !checkModelIdle(t.cmodel)) return nullptr;
    PyRef varClass(Py_XNewRef(expr::moduleName(cached::names().var)));
    fastpath::HandleList vars;
    if (!varClass.p || !PyType_Check(varClass.p) || !vars.load(a[0], cached::names().modelVars)) {
        PyErr_SetString(PyExc_RuntimeError, "addmvar needs a set-up model and its Var class");
        return nullptr;
    }
    // The handles are listed before their variables reach the library and
    // taken out again when it refuses them.
    const Py_ssize_t listed = vars.size();
    if (!vars.appendInto(reinterpret_cast<PyTypeObject*>(varClass.p), handles::kVar, t.cmodel, out) ||
        !t.check(VDLaddvars(t.model, static_cast<int>(count), 0, nullptr, nullptr, nullptr, obj, lb, ub, vtype,
                            names.empty() ? nullptr : names.data()))) {
        vars.truncate(listed);
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* addMVar(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addmvar", 7, n)) return nullptr;
    try {
        return addMVarChecked(a);
    } catch (const std::exception&) {
        return PyErr_NoMemory();
    }
}

PyObject* listHandles(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("listhandles", 4, n)) return nullptr;
    const long kind = PyLong_AsLong(a[2]);
    if (kind == -1 && PyErr_Occurred()) return nullptr;
    if (!PyType_Check(a[1]) || (kind != handles::kVar && kind != handles::kConstr)) {
        PyErr_SetString(PyExc_ValueError, "listhandles makes variable or linear constraint handles of a class");
        return nullptr;
    }
    buffers::Typed<PyObject*> out;
    fastpath::HandleList list;
    PyRef cmodel(PyObject_GetAttrString(a[0], "_cmodel"));
    if (!cmodel.p || !out.load(a[3], true, "out")) return nullptr;
    PyObject* listName = kind == handles::kVar ? cached::names().modelVars : cached::names().modelConstrs;
    if (!list.load(a[0], listName)) {
        PyErr_SetString(PyExc_RuntimeError, "listhandles needs a set-up model with a latched update mode");
        return nullptr;
    }
    if (!list.appendInto(reinterpret_cast<PyTypeObject*>(a[1]), static_cast<handles::Kind>(kind), cmodel.p, out))
        return nullptr;
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("indexarray", indexArray),
    BRIDGE_FASTCALL("ndindexednames", ndIndexedNames),
    BRIDGE_FASTCALL("storeobjects", storeObjects),
    BRIDGE_FASTCALL("addmvar", addMVar),
    BRIDGE_FASTCALL("listhandles", listHandles),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
