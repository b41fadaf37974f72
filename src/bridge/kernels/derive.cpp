// Bridge kernels for derived models and the feasibility relaxation.
//   _bridge.derivemodel(Model, derive, message) -> capsule of the new model
//       derive is one of the bridge functions of bridge/capi/derived.cpp; a
//       failure raises VordalError with the message of the model's user
//       environment (of the model when it has none), a missing model
//       VordalError(-1, message)
//   _bridge.feasrelax(model, relaxobjtype, minrelax, numvars, numconstrs,
//                     vlen, vars, lbpen, ubpen, clen, constrs, rhspen) -> (code, value)
//       builds the penalty arrays (a count below 0: every element with
//       penalty 1; above 0: the listed elements, the others INFINITY) after
//       checking every listed element, then calls VDLfeasrelax
#include <vector>

#include "bridge/binding.h"

namespace {

using binding::toInt;

PyObject* raiseWith(long errnum, PyObject* owner) {
    PyObject* code = PyLong_FromLong(errnum);
    if (code) raiseVordalError(code, owner);
    Py_XDECREF(code);
    return nullptr;
}

PyObject* raiseWith(long errnum, const char* message) {
    PyObject* text = PyUnicode_FromString(message);
    if (text) raiseWith(errnum, text);
    Py_XDECREF(text);
    return nullptr;
}

PyObject* deriveModel(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("derivemodel", 3, n)) return nullptr;
    PyObject *model = a[0], *derive = a[1], *message = a[2];
    PyObject* cmodel = PyObject_GetAttrString(model, "_cmodel");
    if (!cmodel) return nullptr;
    if (cmodel == Py_None) {
        Py_DECREF(cmodel);
        return raiseWith(0, "Model has already been freed");
    }
    PyObject* result = PyObject_CallOneArg(derive, cmodel);
    Py_DECREF(cmodel);
    if (!result) return nullptr;
    int code = 0;
    PyObject* made = nullptr;
    if (!PyArg_ParseTuple(result, "iO", &code, &made)) {
        Py_DECREF(result);
        return nullptr;
    }
    Py_INCREF(made);
    Py_DECREF(result);
    if (code == 0 && made != Py_None) return made;
    Py_DECREF(made);
    if (code == 0) return raiseWith(-1, message);
    PyObject* owner = PyObject_GetAttrString(model, "_uenv");
    if (!owner) return nullptr;
    if (owner == Py_None) {
        Py_DECREF(owner);
        owner = Py_NewRef(model);
    }
    raiseWith(code, owner);
    Py_DECREF(owner);
    return nullptr;
}

// ------------------------------------------------------ feasibility relaxation

// The sequence of a list argument holding at least len items (as indexing
// the list would require), or null with the exception set.
PyObject* sequenceOf(PyObject* list, int len, const char* what) {
    PyObject* seq = PySequence_Fast(list, what);
    if (seq && PySequence_Fast_GET_SIZE(seq) < len) {
        Py_DECREF(seq);
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    return seq;
}

// The position of a listed element when it is a live element of the kind in
// this model, else -1.  Whatever the object is, nothing is raised.
long listedPosition(PyObject* item, PyObject* cmodel, long kind, long count) {
    long position = -1;
    PyObject* itemKind = PyObject_GetAttrString(item, "_typeenum");
    PyObject* owner = itemKind ? PyObject_GetAttrString(item, "_cmodel") : nullptr;
    PyObject* index = owner ? PyObject_CallMethod(item, "__cindex__", nullptr) : nullptr;
    if (index && owner == cmodel && PyLong_Check(itemKind) && PyLong_AsLong(itemKind) == kind && PyLong_Check(index)) {
        const long at = PyLong_AsLong(index);
        if (at >= 0 && at < count) position = at;
    }
    Py_XDECREF(itemKind);
    Py_XDECREF(owner);
    Py_XDECREF(index);
    PyErr_Clear();
    return position;
}

// One kind's penalties: `count` entries, or none when len is 0.
struct PenaltyKind {
    long kind;
    const char* refusal;
    int count = 0;
    std::vector<long> positions;
    std::vector<double> first, second;

    // Checks the first len elements of the list; false with an exception set.
    bool checkElements(PyObject* cmodel, int len, PyObject* list) {
        if (len <= 0) return true;
        PyObject* seq = sequenceOf(list, len, "the element list must be a sequence");
        if (!seq) return false;
        PyObject** items = PySequence_Fast_ITEMS(seq);
        for (int k = 0; k < len; ++k) positions.push_back(listedPosition(items[k], cmodel, kind, count));
        Py_DECREF(seq);
        for (long at : positions)
            if (at < 0) return raiseWith(VDL_ERROR_NOT_IN_MODEL, refusal) != nullptr;
        return true;
    }

    // INFINITY everywhere but at the listed elements (len > 0), 1.0
    // everywhere (len < 0), no array (len 0 or no penalty list).
    bool fill(int len, PyObject* penalties, std::vector<double>& out) {
        if (len == 0) return true;
        out.assign(static_cast<size_t>(count), len > 0 ? VDL_INFINITY : 1.0);
        if (len < 0 || penalties == Py_None) return true;
        PyObject* seq = sequenceOf(penalties, len, "the penalty list must be a sequence");
        if (!seq) return false;
        PyObject** items = PySequence_Fast_ITEMS(seq);
        bool ok = true;
        for (int k = 0; ok && k < len; ++k) ok = binding::toDouble(items[k], &out[static_cast<size_t>(positions[k])]);
        Py_DECREF(seq);
        return ok;
    }
};

const double* arrayOrNull(const std::vector<double>& v) { return v.empty() ? nullptr : v.data(); }

PyObject* feasRelax(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("feasrelax", 12, n)) return nullptr;
    VDLmodel* model;
    int relaxobjtype, vlen, clen;
    PenaltyKind vars{1, "Variable list holds an element that is not a variable of this model"};
    PenaltyKind constrs{2, "Constraint list holds an element that is not a linear constraint of this model"};
    if (!binding::toHandle(a[0], &model) || !toInt(a[1], &relaxobjtype) || !toInt(a[3], &vars.count) ||
        !toInt(a[4], &constrs.count) || !toInt(a[5], &vlen) || !toInt(a[9], &clen))
        return nullptr;
    const int minrelax = PyObject_IsTrue(a[2]);
    if (minrelax < 0) return nullptr;
    std::vector<double> lbpen, ubpen, rhspen;
    // A vlen of 0 leaves every bound as it is, even when penalties are given.
    if (!vars.checkElements(a[0], vlen, a[6]) || !constrs.checkElements(a[0], clen, a[10]) ||
        !vars.fill(vlen, a[7], lbpen) || !vars.fill(vlen, a[8], ubpen) || !constrs.fill(clen, a[11], rhspen))
        return nullptr;
    double value = 0.0;
    const int rc = VDLfeasrelax(model, relaxobjtype, minrelax, arrayOrNull(lbpen), arrayOrNull(ubpen), arrayOrNull(rhspen), &value);
    return Py_BuildValue("(id)", rc, value);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("derivemodel", deriveModel),
    BRIDGE_FASTCALL("feasrelax", feasRelax),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
