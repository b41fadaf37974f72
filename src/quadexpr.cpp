// QuadExpr: the native quadratic expression.
#include "exprtypes.h"

#include <structmember.h>

namespace {

struct QuadExprObject {
    PyObject_HEAD
    double constant;
    // Owned references, null in a fresh object because PyType_GenericNew zero-fills it.
    PyObject* coeffs;
    PyObject* vars;
    PyObject* cont;
};

int traverse(PyObject* self, visitproc visit, void* arg) {
    auto* e = reinterpret_cast<QuadExprObject*>(self);
    Py_VISIT(e->coeffs);
    Py_VISIT(e->vars);
    Py_VISIT(e->cont);
    return 0;
}

// Py_CLEAR nulls each field before dropping its reference, so code re-entered by that release
// finds null, not a dangling pointer.
int clear(PyObject* self) {
    auto* e = reinterpret_cast<QuadExprObject*>(self);
    Py_CLEAR(e->coeffs);
    Py_CLEAR(e->vars);
    Py_CLEAR(e->cont);
    return 0;
}

void dealloc(PyObject* self) {
    // Untrack first, so a collection set off by the releases below cannot traverse a
    // half-destroyed object.
    PyObject_GC_UnTrack(self);
    clear(self);
    Py_TYPE(self)->tp_free(self);
}

PyTypeObject g_type = {PyVarObject_HEAD_INIT(nullptr, 0)};

}  // namespace

// Slots must be set before PyType_Ready, which inherits the rest; returns -1 with an exception set
// on failure.
int readyQuadExprType() {
    g_type.tp_name = "vordalpy.QuadExpr";
    g_type.tp_basicsize = sizeof(QuadExprObject);
    g_type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC;
    g_type.tp_traverse = traverse;
    g_type.tp_clear = clear;
    g_type.tp_dealloc = dealloc;
    g_type.tp_new = PyType_GenericNew;
    return PyType_Ready(&g_type);
}

PyTypeObject* quadExprType() { return &g_type; }
PyMethodDef* quadExprReconstructorDef() { return nullptr; }
