// The span of the coefficients in the user's rows: a MIP whose rows mix
// magnitudes far apart is where engines lose feasible points and optima to
// their tolerances, so its solve warns about it in the log.
#pragma once
#include "store/model.h"

namespace vdl {

// Logs a warning naming the rows (the first few, then how many more) whose
// coefficients span more than 1e6, and one where the whole matrix spans more
// than 1e9.  One pass over the nonzeros.
void warnBadScaling(VDLmodel* model);

}  // namespace vdl
