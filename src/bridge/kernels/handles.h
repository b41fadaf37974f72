// Making element handles from the kernels.
#pragma once
#include <Python.h>

namespace handles {

// Element kinds are the attribute layer's codes: 1 variable, 2 linear
// constraint, 3 SOS, 4 quadratic constraint, 5 general constraint.
enum Kind { kVar = 1, kConstr = 2, kSOS = 3, kQConstr = 4, kGenConstr = 5 };

// A new instance of `cls` holding `cmodel` as _cmodel and `index` under the
// kind's index attribute: in the two fields of a compact handle class
// (core/handletype.h), in the instance dictionary of any other class (a
// subclass), as the handle's own assignment of an underscore name stores
// them.  A compact handle holds a capsule and an index and takes part in no
// cycle, so it is kept out of the cyclic collector's view: a model of a
// million rows would otherwise have the collector walk a million handles on
// every full pass.  It goes back under the collector (trackhandle, or its
// dictionary being made) once it stores anything else.  New reference, or
// null with an exception set.
PyObject* make(PyTypeObject* cls, Kind kind, PyObject* cmodel, Py_ssize_t index);

}  // namespace handles
