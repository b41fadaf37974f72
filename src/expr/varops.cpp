// Native forms of the operators of the variable handle class Var.
//
// Var is a Python class and its operators are Python methods; expressions
// are built from variables millions of times, and the interpreter's call of
// a Python method costs more than the operation itself.  The slots installed
// here do exactly what those methods do, in the interpreter's dispatch
// order.  They sit on the exact Var class only: a subclass gets the
// interpreter's own slots, which call the methods (its overrides included),
// and assigning a new method to Var replaces the slot as usual.
#include "expr/expr.h"

using namespace expr;

namespace {

PyTypeObject* g_var = nullptr;  // strong: the class whose slots these are

bool exactVar(PyObject* o) { return Py_TYPE(o) == g_var; }

PyObject* notImplemented() { Py_RETURN_NOTIMPLEMENTED; }

// L.<in-place operator>(other) for L = LinExpr(var), the variable's own
// expression, as the methods call it: the slot's result as it is,
// NotImplemented included.
PyObject* throughOwnExpr(binaryfunc PyNumberMethods::*slot, PyObject* var, PyObject* other) {
    PyObject* own = termLinExpr(objects().one, var);
    if (!own) return nullptr;
    PyObject* result = (linExprNumberMethods()->*slot)(own, other);
    Py_DECREF(own);
    return result;
}

// var * factor and factor * var: LinExpr(float(factor), var) when both steps
// succeed, else L *= factor (any Exception on the way counts as failing).
PyObject* scaled(PyObject* var, PyObject* factor) {
    PyObject* f = PyNumber_Float(factor);
    PyObject* product = f ? termLinExpr(f, var) : nullptr;
    Py_XDECREF(f);
    if (product || !PyErr_ExceptionMatches(PyExc_Exception)) return product;
    PyErr_Clear();
    return throughOwnExpr(&PyNumberMethods::nb_inplace_multiply, var, factor);
}

PyObject* varAdd(PyObject* a, PyObject* b) {
    if (exactVar(a)) return throughOwnExpr(&PyNumberMethods::nb_inplace_add, a, b);
    if (exactVar(b)) return throughOwnExpr(&PyNumberMethods::nb_inplace_add, b, a);
    return notImplemented();
}

// e - x is computed as e - LinExpr(x) by the interpreter's subtraction.
PyObject* varSubtract(PyObject* a, PyObject* b) {
    if (exactVar(a)) return throughOwnExpr(&PyNumberMethods::nb_inplace_subtract, a, b);
    if (!exactVar(b)) return notImplemented();
    PyObject* own = termLinExpr(objects().one, b);
    if (!own) return nullptr;
    PyObject* difference = PyNumber_Subtract(a, own);
    Py_DECREF(own);
    return difference;
}

PyObject* varMultiply(PyObject* a, PyObject* b) {
    if (exactVar(a)) return scaled(a, b);
    if (exactVar(b)) return scaled(b, a);
    return notImplemented();
}

// <=, >= and == wrap L in a pending constraint; == None is False, != None
// True and any other != raises; < and > are not defined.
PyObject* varCompare(PyObject* self, PyObject* other, int op) {
    if (op == Py_LT || op == Py_GT) return notImplemented();
    if (other == Py_None && (op == Py_EQ || op == Py_NE)) return PyBool_FromLong(op == Py_NE);
    if (op == Py_NE) return raiseVordal(0, "Inequality constraints not supported");
    PyObject* own = termLinExpr(objects().one, self);
    if (!own) return nullptr;
    PyObject* constraint = compareExpr(own, other, op);
    Py_DECREF(own);
    return constraint;
}

}  // namespace

int expr::installVarOperators(PyObject* var) {
    if (!PyType_Check(var) || !(reinterpret_cast<PyTypeObject*>(var)->tp_flags & Py_TPFLAGS_HEAPTYPE)) {
        PyErr_SetString(PyExc_TypeError, "Var must be a class");
        return -1;
    }
    auto* type = reinterpret_cast<PyTypeObject*>(var);
    if (!type->tp_as_number) return -1;
    Py_XSETREF(g_var, reinterpret_cast<PyTypeObject*>(Py_NewRef(var)));
    type->tp_as_number->nb_add = varAdd;
    type->tp_as_number->nb_subtract = varSubtract;
    type->tp_as_number->nb_multiply = varMultiply;
    type->tp_richcompare = varCompare;
    PyType_Modified(type);
    return 0;
}
