// ABS: r = |x| is the maximum of x and -x (reform/minmax.cpp), so r >= x,
// r >= -x and one binary choosing the argument r equals, with the big-M of
// each side from the bounds of x and r.  When the bounds fix the sign of x
// (x >= 0 or x <= 0) the other argument drops out and r equals x or -x
// without a binary.
#include "reform/solver_model.h"

namespace vdl {

int reformAbs(SolverModel& sm, const GenConstr& g) {
    const int x = g.vars[0];
    return addExtremum(sm, g.resvar, {{x, 1.0}, {x, -1.0}}, 1);
}

}  // namespace vdl
