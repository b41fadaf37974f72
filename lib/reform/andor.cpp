// AND and OR over binary variables, as linear rows without new variables:
//   AND  r <= x_i for every i,  r >= x_1 + ... + x_n - (n - 1)
//   OR   r >= x_i for every i,  r <= x_1 + ... + x_n
// (the AND of no arguments is 1, their OR is 0).  The resultant and every
// argument must be binary: integer with values within [0, 1].
#include "store/genconstr.h"
#include "reform/solver_model.h"

namespace vdl {

int reformAndOr(SolverModel& sm, const GenConstr& g) {
    const bool isAnd = g.type == kGenAnd;
    if (int rc = sm.needBinary(g.resvar)) return rc;
    const std::vector<int> operands = mergedOperands(g);
    for (int x : operands)
        if (int rc = sm.needBinary(x)) return rc;
    std::vector<Term> all{{g.resvar, -1.0}};
    for (int x : operands) {
        // AND: x - r >= 0; OR: x - r <= 0.
        if (isAnd) sm.addGreaterEqual({{x, 1.0}, {g.resvar, -1.0}}, 0.0);
        else sm.addLessEqual({{x, 1.0}, {g.resvar, -1.0}}, 0.0);
        all.push_back({x, 1.0});
    }
    const double n = static_cast<double>(operands.size());
    if (isAnd) sm.addLessEqual(std::move(all), n - 1.0);
    else sm.addGreaterEqual(std::move(all), 0.0);
    return 0;
}

}  // namespace vdl
