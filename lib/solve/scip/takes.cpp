// What SCIP takes as it is: quadratic rows, integers with a quadratic
// objective, non-convex objectives (solved globally), SOS, semi-continuous
// ranges of any sign and most general constraints in its own constraint
// kinds.  Multiple objectives are refused (one objective per run).
#include "solve/engine.h"

namespace vdl {

EngineTakes scipTakes() {
    EngineTakes takes;
    takes.engine = "SCIP";
    takes.quadraticRows = takes.discreteQuadratic = takes.nonConvexObjective = true;
    takes.multipleObjectives = false;
    takes.native.sos = takes.native.semiContinuous = true;
    takes.native.genconstr = scipTakesNatively;
    return takes;
}

}  // namespace vdl
