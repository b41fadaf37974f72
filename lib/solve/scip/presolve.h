// SCIP's presolve of the updated model, read back as a model of ours: the
// road of presolve() for the models HiGHS's presolve cannot take.
#pragma once
#include "store/model.h"

namespace vdl {

// Fills the empty state `d` with the presolved model; 0, or a failure
// recorded on the model.
int presolveOnScip(VDLmodel* model, ModelState& d);

}  // namespace vdl
