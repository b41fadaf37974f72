// Bridge access to the chain-forming sums that the + operators of LinExpr and
// QuadExpr are built on: left + right, with a new empty front node once the
// sum holds 200 terms of its own.
#include "bridge.h"
#include "expr.h"

namespace {

PyObject* sumOf(const char* name, PyObject* (*sum)(PyObject*, PyObject*), PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes exactly 2 arguments (%zd given)", name, nargs);
        return nullptr;
    }
    return sum(args[0], args[1]);
}

PyObject* linexprSum(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return sumOf("linexpr_sum", expr::linExprSum, args, nargs);
}

PyObject* quadexprSum(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return sumOf("quadexpr_sum", expr::quadExprSum, args, nargs);
}

PyMethodDef kMethods[] = {
    {"linexpr_sum", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(linexprSum)), METH_FASTCALL, nullptr},
    {"quadexpr_sum", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(quadexprSum)), METH_FASTCALL,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
