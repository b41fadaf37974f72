// LinExpr: the native linear expression.
#include "exprtypes.h"

#include <structmember.h>

namespace {

// Owned references apart from the number. Entry k of coeffs scales entry k of vars, so callers
// append to both lists together: quicksum adds a bare variable as 1 in coeffs and the variable in
// vars.
struct LinExprObject {
    PyObject_HEAD
    double constant;
    PyObject* coeffs;
    PyObject* vars;
    PyObject* cont;
};

// A new field that owns a reference must be added here and in clear(), or cycles through it are
// not collected.
int traverse(PyObject* self, visitproc visit, void* arg) {
    auto* e = reinterpret_cast<LinExprObject*>(self);
    Py_VISIT(e->coeffs);
    Py_VISIT(e->vars);
    Py_VISIT(e->cont);
    return 0;
}

int clear(PyObject* self) {
    auto* e = reinterpret_cast<LinExprObject*>(self);
    Py_CLEAR(e->coeffs);
    Py_CLEAR(e->vars);
    Py_CLEAR(e->cont);
    return 0;
}

void dealloc(PyObject* self) {
    // Untracked first, because the releases in clear() can run Python code and start a collection
    // that would visit this half-emptied object.
    PyObject_GC_UnTrack(self);
    clear(self);
    Py_TYPE(self)->tp_free(self);
}

PyTypeObject g_type = {PyVarObject_HEAD_INIT(nullptr, 0)};

}  // namespace

int readyLinExprType() {
    g_type.tp_name = "vordalpy.LinExpr";
    g_type.tp_basicsize = sizeof(LinExprObject);
    g_type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC;
    g_type.tp_traverse = traverse;
    g_type.tp_clear = clear;
    g_type.tp_dealloc = dealloc;
    // Generic allocation zero-fills, so a new object has constant 0.0 and null pointers, which the
    // visit and clear macros skip.
    g_type.tp_new = PyType_GenericNew;
    return PyType_Ready(&g_type);
}

PyTypeObject* linExprType() { return &g_type; }
PyMethodDef* linExprReconstructorDef() { return nullptr; }

int readyQuadExprType();

int readyExpressionTypes() {
    if (readyLinExprType() < 0) return -1;
    return readyQuadExprType();
}
