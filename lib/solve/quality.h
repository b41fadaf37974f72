// Solution quality: how far the last solution is from satisfying the model's
// bounds, rows and integrality, and, where the solve gave duals, how far the
// duals are from dual feasibility and complementarity.
#pragma once
#include "store/model.h"

namespace vdl {

// Adds the quality attributes (BoundVio ... IntVioSum, MaxVio) of the
// solution in `sol` to it, measured against the updated model `s`.  Nothing
// is added without primal values (X); the dual measures need Pi and RC too.
// MaxVio is the largest bound, constraint or integrality violation.
// The engine gets the model unscaled, so each scaled measure (BoundSVio, ...)
// equals its unscaled one.
void storeQuality(const ModelState& s, Solution& sol);

// Stores the quality attributes of the model's solution when a solve left
// them owed (Solution::qualityDue).  Measuring takes a pass over the model,
// which most solves never need, so it waits for the first read; the solution
// is dropped by any update that changes the model, so the measures are
// those of the model as solved.
void settleQuality(ModelState& s);

}  // namespace vdl
