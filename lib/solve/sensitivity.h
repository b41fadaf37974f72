// Sensitivity ranges (SAObjLow ... SARHSUp) and the condition numbers of the
// final basis (Kappa, KappaExact) of an LP solved to optimality.
#pragma once
#include "store/model.h"

namespace vdl {

// Stores them when a solve left them owed (Solution::sensitivityDue).  The
// solver derives them from the basis it kept after the solve, which costs
// more than most solves need, so this waits for the first read; the
// solution, and the flag with it, is dropped by any update that changes the
// model.  What the solver cannot give stays unavailable.
void settleSensitivity(VDLmodel* model);

}  // namespace vdl
