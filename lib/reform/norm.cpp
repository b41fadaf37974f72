// NORM, for the 1-norm and the maximum norm:
//   maximum norm  r = max(x_1, -x_1, ..., x_n, -x_n), the extremum of
//                 reform/minmax.cpp over both signs of every argument;
//   1-norm        r = a_1 + ... + a_n with auxiliary a_i = |x_i|, each an
//                 extremum of x_i and -x_i with a_i in [0, max(-lb, ub)].
// The norm of no arguments is 0.  The 2-norm would need a second-order cone
// and the 0-norm a strict "x != 0" that continuous variables cannot state;
// both are refused.
#include <algorithm>

#include "store/errors.h"
#include "store/genconstr.h"
#include "reform/solver_model.h"

namespace vdl {

int reformNorm(SolverModel& sm, const GenConstr& g) {
    const double which = normWhich(g);
    if (which != 1.0 && which < kInfinity)
        return sm.refuse(VDL_ERROR_NOT_SUPPORTED,
                         which == 2.0 ? "is a 2-norm, which the HiGHS engine does not support"
                                      : "is a 0-norm, which the HiGHS engine does not support");
    if (g.vars.empty()) {
        sm.addEqual({{g.resvar, 1.0}}, 0.0);
        return 0;
    }
    if (which >= kInfinity) {
        std::vector<Term> args;
        for (int x : mergedOperands(g)) {
            args.push_back({x, 1.0});
            args.push_back({x, -1.0});
        }
        return addExtremum(sm, g.resvar, args, 1);
    }
    std::vector<Term> sum{{g.resvar, -1.0}};
    for (int x : g.vars) {
        const double largest = std::max(-sm.lower(x), sm.upper(x));
        const int a = sm.addColumn(0.0, SolverModel::infinite(largest) ? kInfinity : largest, false);
        if (int rc = addExtremum(sm, a, {{x, 1.0}, {x, -1.0}}, 1)) return rc;
        sum.push_back({a, 1.0});
    }
    sm.addEqual(std::move(sum), 0.0);
    return 0;
}

}  // namespace vdl
