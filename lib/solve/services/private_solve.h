// A solve of a model state of the library's own making (the IIS search's
// questions, tuning's trials): on a private model handle, without the
// user's callback, on whichever engine the state needs.
#pragma once
#include "solve/solve.h"

namespace vdl {

// Solves `state` on `env` (which stays the caller's); its results in `out`.
// noInteriorPoint sends a continuous SCIP model to branch-and-bound.  0, or
// the solve's error recorded on `model`.
int solvePrivately(VDLmodel* model, ModelState state, VDLenv* env, bool noInteriorPoint, Solution& out);

}  // namespace vdl
