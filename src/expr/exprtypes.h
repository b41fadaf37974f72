// What module start-up needs of the native expression types.
#pragma once
#include <Python.h>

// Readies LinExpr and QuadExpr; 0 on success, -1 with an exception set.
int readyExpressionTypes();
PyTypeObject* linExprType();
PyTypeObject* quadExprType();

// Method definitions of the module-level pickle reconstructors the types'
// reduce values name (bound by the module tail).
PyMethodDef* linExprReconstructorDef();
PyMethodDef* quadExprReconstructorDef();
