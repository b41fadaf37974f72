// What SCIP takes as it is: quadratic rows, integers with a quadratic
// objective, non-convex objectives (solved globally), SOS, semi-continuous
// ranges of any sign and most general constraints in its own constraint
// kinds, and multiple objectives as levels of runs (a quadratic level kept by
// a quadratic row).
#include "solve/engine.h"

namespace vdl {

EngineTakes scipTakes() {
    EngineTakes takes;
    takes.engine = "SCIP";
    takes.quadraticRows = takes.discreteQuadratic = takes.nonConvexObjective = true;
    takes.native.sos = takes.native.semiContinuous = true;
    takes.native.genconstr = scipTakesNatively;
    return takes;
}

}  // namespace vdl
