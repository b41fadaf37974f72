// A semi-continuous or semi-integer variable x whose range [lo, hi] lies
// below 0 (x = 0 or lo <= x <= hi < 0): HiGHS takes such ranges from 0 up
// only, so x is solved as an ordinary column over the hull [lo, 0] with a
// binary z choosing the range: lo z <= x <= hi z.  A range that holds 0 is
// the column's whole domain and needs nothing (see the translation).
#include "reform/solver_model.h"

namespace vdl {

int reformSemiBelowZero(SolverModel& sm, int col) {
    const double lo = sm.state.cols.lb[col], hi = sm.state.cols.ub[col];
    if (hi >= 0.0) return 0;
    if (SolverModel::infinite(lo)) return sm.refuseUnbounded(col, false);
    const int z = sm.addBinary();
    sm.addGreaterEqual({{col, 1.0}, {z, -lo}}, 0.0);
    sm.addLessEqual({{col, 1.0}, {z, -hi}}, 0.0);
    return 0;
}

}  // namespace vdl
