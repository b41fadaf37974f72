// The module's busy marks: a model whose solve, IIS search, tuning run or
// batch submission runs is marked for the length of the call, so that
// freeing, updating or changing it, or a second long call, is refused before
// anything is touched, also from the user's callback or from another thread.
// Marks are set and tested with the interpreter lock held, so a test and a
// mark made from two Python threads never interleave.
//
//   _bridge.markbusy(model)    marks the model; VordalError when it is marked
//   _bridge.unmarkbusy(model)  drops the mark
//   _bridge.checkidle(model)   VordalError when the model is marked
// A released capsule or None names no model and is never busy.
#include <new>
#include <unordered_set>

#include "bridge/binding.h"

namespace {

std::unordered_set<const void*>& busyModels() {
    static std::unordered_set<const void*> models;
    return models;
}

PyObject* refuseBusy() {
    PyObject* code = PyLong_FromLong(VDL_ERROR_OPTIMIZATION_IN_PROGRESS);
    PyObject* text = PyUnicode_FromString("Optimization in progress on this model");
    if (code && text) raiseVordalError(code, text);
    Py_XDECREF(code);
    Py_XDECREF(text);
    return nullptr;
}

PyObject* checkIdle(PyObject*, PyObject* model) {
    if (!checkModelIdle(model)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* markBusy(PyObject*, PyObject* model) {
    const void* p = unwrapHandle(model);
    if (!p) Py_RETURN_NONE;
    try {
        if (!busyModels().insert(p).second) return refuseBusy();
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    }
    Py_RETURN_NONE;
}

PyObject* unmarkBusy(PyObject*, PyObject* model) {
    busyModels().erase(unwrapHandle(model));
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    {"checkidle", checkIdle, METH_O, nullptr},
    {"markbusy", markBusy, METH_O, nullptr},
    {"unmarkbusy", unmarkBusy, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace

bool checkModelIdle(PyObject* cmodel) {
    const void* p = unwrapHandle(cmodel);
    if (p && busyModels().count(p)) {
        refuseBusy();
        return false;
    }
    return true;
}
