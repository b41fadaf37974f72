// INDICATOR: z = v implies a'x (sense) b, for a binary z.  With d the
// indicator in 0/1 form (d = z for v = 1, d = 1 - z for v = 0), a '<' row
// becomes
//     a'x <= b + M (1 - d),   M = max a'x - b over the variable bounds,
// the smallest M that leaves the row free when d = 0; a '>' row is the same
// on -a'x <= -b, and '=' states both.  A side that the bounds already make
// hold needs no row.
#include "store/genconstr.h"
#include "reform/solver_model.h"

namespace vdl {
namespace {

// a'x <= rhs when z == value.
int impliedLessEqual(SolverModel& sm, std::vector<Term> row, double rhs, int z, int value) {
    if (SolverModel::infinite(rhs)) {
        // a'x <= +infinity always holds; a'x <= -infinity never does, so z != value.
        if (rhs < 0) sm.addEqual({{z, 1.0}}, 1.0 - value);
        return 0;
    }
    double most = 0.0;
    for (const Term& t : row) {
        const double bound = t.val > 0 ? sm.upper(t.col) : sm.lower(t.col);
        if (SolverModel::infinite(bound)) return sm.refuseUnbounded(t.col, t.val > 0);
        most += t.val * bound;
    }
    const double bigM = most - rhs;
    if (bigM <= 0.0) return 0;
    // value 1: a'x + M z <= b + M; value 0: a'x - M z <= b.
    row.push_back({z, value == 1 ? bigM : -bigM});
    sm.addLessEqual(std::move(row), value == 1 ? rhs + bigM : rhs);
    return 0;
}

}  // namespace

int reformIndicator(SolverModel& sm, const GenConstr& g) {
    const int z = g.resvar, value = indicatorValue(g);
    if (int rc = sm.needBinary(z)) return rc;
    std::vector<Term> row;
    for (size_t k = 0; k < g.vars.size(); ++k) row.push_back({g.vars[k], g.coeffs[k]});
    const double rhs = indicatorRhs(g);
    if (g.sense != '>')
        if (int rc = impliedLessEqual(sm, row, rhs, z, value)) return rc;
    if (g.sense != '<') {
        for (Term& t : row) t.val = -t.val;
        if (int rc = impliedLessEqual(sm, row, -rhs, z, value)) return rc;
    }
    return 0;
}

}  // namespace vdl
