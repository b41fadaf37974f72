// The loop of Model.addConstrs: one constraint per item of a generator
// expression, each named from its key and added before the next item is
// produced.
//
//   _bridge.addconstrs(model, constrs, key, name, direct) -> (keys, constraints)
//       for each item c of the generator `constrs`, in order: k = key(), the
//       name n from `name` and k (a dict's value for k or the empty text; k
//       itself when name == "_"; else the indexed name), then the
//       constraint from model.addConstr(c, name=n), or, when `direct` is
//       true (the model's addConstr is the module's own), from the native
//       step of a linear comparison first.  Errors pass unchanged; the
//       constraints added before stay in the model.
//   _bridge.loopkey(frame, names) -> the generator frame's current values of
//       its loop variables `names`: the value itself for one name, else a
//       tuple in the order of `names`; a name without a value raises the
//       KeyError of frame.f_locals[name]
#include "bridge/binding.h"
#include "bridge/kernels/buildtext.h"
#include "bridge/kernels/constrs.h"
#include "cached.h"
#include "core/pyref.h"

#include <frameobject.h>  // PyFrame_Check, after Python.h

namespace {

// The constraint's name for key k, by the three rules above.
PyObject* nameFor(PyObject* name, PyObject* key) {
    if (PyDict_CheckExact(name)) {
        PyObject* found = PyDict_GetItemWithError(name, key);
        if (found) return Py_NewRef(found);
        return PyErr_Occurred() ? nullptr : Py_NewRef(cached::objects().emptyText);
    }
    if (PyDict_Check(name)) {
        PyObject* args[] = {name, key, cached::objects().emptyText};
        return PyObject_VectorcallMethod(cached::names().get, args, 3 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
    }
    const int own = PyObject_RichCompareBool(name, cached::names().underscore, Py_EQ);
    if (own < 0) return nullptr;
    return own ? Py_NewRef(key) : buildtext::indexName(name, key);
}

// model.addConstr(c, name=n)
PyObject* addThroughMethod(PyObject* model, PyObject* constr, PyObject* name) {
    PyObject* args[] = {model, constr, name};
    return PyObject_VectorcallMethod(cached::names().addConstr, args, 2 | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                     cached::objects().nameKeyword);
}

PyObject* addOne(PyObject* model, PyObject* constr, PyObject* name, bool direct) {
    if (direct) {
        PyObject* added = constrs::addComparison(model, constr, Py_None, name);
        if (added != Py_None) return added;
        Py_DECREF(added);
    }
    return addThroughMethod(model, constr, name);
}

PyObject* addConstrs(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addconstrs", 5, n)) return nullptr;
    PyObject *model = a[0], *key = a[2], *name = a[3];
    const int direct = PyObject_IsTrue(a[4]);
    PyRef it(direct < 0 ? nullptr : PyObject_GetIter(a[1]));
    PyRef keys(PyList_New(0)), added(PyList_New(0));
    if (!it.p || !keys.p || !added.p) return nullptr;
    for (;;) {
        PyRef item(PyIter_Next(it.p));
        if (!item.p) break;
        PyRef k(PyObject_CallNoArgs(key));
        PyRef constrName(k.p ? nameFor(name, k.p) : nullptr);
        PyRef constr(constrName.p ? addOne(model, item.p, constrName.p, direct) : nullptr);
        if (!constr.p || PyList_Append(keys.p, k.p) < 0 || PyList_Append(added.p, constr.p) < 0) return nullptr;
    }
    if (PyErr_Occurred()) return nullptr;
    return PyTuple_Pack(2, keys.p, added.p);
}

PyObject* loopKey(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("loopkey", 2, n)) return nullptr;
    if (!PyFrame_Check(a[0]) || !PyTuple_Check(a[1]) || PyTuple_GET_SIZE(a[1]) == 0) {
        PyErr_SetString(PyExc_TypeError, "loopkey needs a frame and a tuple of names");
        return nullptr;
    }
    // One snapshot of the frame's variables serves every name (before 3.11
    // only through the frame's f_locals attribute).
#if PY_VERSION_HEX >= 0x030B0000
    PyRef locals(PyFrame_GetLocals(reinterpret_cast<PyFrameObject*>(a[0])));
#else
    PyRef locals(PyObject_GetAttrString(a[0], "f_locals"));
#endif
    if (!locals.p) return nullptr;
    const Py_ssize_t count = PyTuple_GET_SIZE(a[1]);
    if (count == 1) return PyObject_GetItem(locals.p, PyTuple_GET_ITEM(a[1], 0));
    PyRef key(PyTuple_New(count));
    if (!key.p) return nullptr;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* value = PyObject_GetItem(locals.p, PyTuple_GET_ITEM(a[1], i));
        if (!value) return nullptr;
        PyTuple_SET_ITEM(key.p, i, value);
    }
    return key.release();
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addconstrs", addConstrs),
    BRIDGE_FASTCALL("loopkey", loopKey),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
