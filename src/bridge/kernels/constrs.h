// Adding constraints from the kernels.
#pragma once
#include <Python.h>

namespace constrs {

// Model.addConstr(constr, sense, name=name)'s common case in one step: constr
// a comparison (exactly a TempConstr) whose left side is exactly a flat
// LinExpr and whose right side is exactly a flat LinExpr, a Var, a float or
// an int, on a model whose handle lists are built and whose update mode is
// known.  Adds the row, appends the new Constr handle to the model's list
// and returns it.  Every other case returns None before anything is touched,
// for the general path; null with an exception set when the row is refused,
// with the general path's error.
PyObject* addComparison(PyObject* model, PyObject* constr, PyObject* sense, PyObject* name);

}  // namespace constrs
