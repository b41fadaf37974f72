// The variables handed to the model's callback methods, checked before a
// method reads or adds anything.
//
//   _bridge.cbcolumns(vars, cmodel, n) -> [positions]
//       vars: an iterable of Var.  Each must belong to the model of `cmodel`
//       and have a position below n (the columns of the running solve), else
//       VordalError(0, "Variable not in model"): a variable of another
//       model, a removed one and one not in the solved model are refused
//       alike, as the terms of cbLazy and cbCut always were.
#include "bridge/binding.h"
#include "bridge/kernels/rows.h"

namespace {

PyObject* cbColumns(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("cbcolumns", 3, n)) return nullptr;
    int columns;
    if (!binding::toInt(a[2], &columns)) return nullptr;
    const rows::IndexReader vars(a[1], rows::Element::Var, 0);
    if (!vars.ready()) return nullptr;
    // A tuple: a handle's own __cindex__ may run code that changes a list.
    rows::Ref items(PySequence_Tuple(a[0]));
    if (!items.p) return nullptr;
    const Py_ssize_t count = PyTuple_GET_SIZE(items.p);
    rows::Ref result(PyList_New(count));
    for (Py_ssize_t k = 0; result.p && k < count; ++k) {
        const int j = vars.index(PyTuple_GET_ITEM(items.p, k));
        if (j < 0) return nullptr;
        if (j >= columns) return expr::raiseVordal(0, "Variable not in model");
        PyObject* position = PyLong_FromLong(j);
        if (!position) return nullptr;
        PyList_SET_ITEM(result.p, k, position);
    }
    PyObject* out = result.p;
    result.p = nullptr;
    return out;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("cbcolumns", cbColumns),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
