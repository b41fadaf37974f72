// Sensitivity ranges and basis condition numbers from the HiGHS instance
// that solved the model (its basis and factorization are still there).
//
// A range says how far one number can move while the final basis stays
// optimal.  HiGHS ranges the cost of every column and the active bound of a
// nonbasic column or row; a bound that is not active can move from the
// element's value outwards without end; the right-hand side of a basic
// equality row cannot move at all.
#include "store/solving_side.h"
#include "solve/highs/kept.h"
#include "solve/highs/results.h"

namespace vdl {
namespace {

struct Range {
    std::vector<double> low, up;
    explicit Range(size_t n) : low(n), up(n) {}
    void set(size_t k, double lo, double hi) {
        low[k] = clampInfinity(lo);
        up[k] = clampInfinity(hi);
    }
};

// The ranges of the lower and upper side of element k with value `value`:
// the active side from HiGHS's bound ranging, the other from the value out.
// HiGHS ranges the element's value; a side of a fixed element cannot pass
// the other side (the model would have no point), so it stops at the value.
void rangeSides(size_t k, HighsBasisStatus status, double value, bool fixed, const HighsRangingRecord& dn,
                const HighsRangingRecord& up, Range& lower, Range& upper) {
    lower.set(k, -kHighsInf, value);
    upper.set(k, value, kHighsInf);
    if (status == HighsBasisStatus::kLower) lower.set(k, dn.value_[k], fixed ? value : up.value_[k]);
    if (status == HighsBasisStatus::kUpper) upper.set(k, fixed ? value : dn.value_[k], up.value_[k]);
}

void storeRanging(Highs& highs, size_t n, size_t m, Solution& sol) {
    HighsRanging r;
    if (highs.getRanging(r) != HighsStatus::kOk || !r.valid) return;
    const HighsBasis& basis = highs.getBasis();
    const HighsSolution& x = highs.getSolution();
    Range cost(n), lb(n), ub(n), rhs(m);
    const HighsLp& lp = highs.getLp();
    for (size_t j = 0; j < n; ++j) {
        cost.set(j, r.col_cost_dn.value_[j], r.col_cost_up.value_[j]);
        rangeSides(j, columnStatus(highs, j), x.col_value[j], lp.col_lower_[j] == lp.col_upper_[j], r.col_bound_dn,
                   r.col_bound_up, lb, ub);
    }
    // A row has one right-hand side: the range of its active side, or, for
    // a basic row, of the side its sense names.
    Range rowLower(m), rowUpper(m);
    for (size_t i = 0; i < m; ++i) {
        rangeSides(i, basis.row_status[i], x.row_value[i], false, r.row_bound_dn, r.row_bound_up, rowLower, rowUpper);
        const bool upperSide = basis.row_status[i] == HighsBasisStatus::kUpper ||
                               (basis.row_status[i] != HighsBasisStatus::kLower && lp.row_upper_[i] < kHighsInf);
        const Range& side = upperSide ? rowUpper : rowLower;
        rhs.low[i] = side.low[i];
        rhs.up[i] = side.up[i];
        // A basic equality row keeps its activity whatever its right-hand
        // side, so any change leaves the basis infeasible.
        if (basis.row_status[i] == HighsBasisStatus::kBasic && lp.row_lower_[i] == lp.row_upper_[i])
            rhs.low[i] = rhs.up[i] = lp.row_upper_[i];
    }
    sol.setElement("SAObjLow", std::move(cost.low));
    sol.setElement("SAObjUp", std::move(cost.up));
    sol.setElement("SALBLow", std::move(lb.low));
    sol.setElement("SALBUp", std::move(lb.up));
    sol.setElement("SAUBLow", std::move(ub.low));
    sol.setElement("SAUBUp", std::move(ub.up));
    sol.setElement("SARHSLow", std::move(rhs.low));
    sol.setElement("SARHSUp", std::move(rhs.up));
}

}  // namespace

void settleSensitivity(VDLmodel* model) {
    ModelState& s = *model->state;
    Solution& sol = s.solution;
    if (!sol.sensitivityDue) return;
    sol.sensitivityDue = false;
    const auto& kept = solveState(model).highs;
    if (!kept) return;
    Highs& highs = kept->highs;
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    const HighsBasis& basis = highs.getBasis();
    if (static_cast<size_t>(highs.getNumCol()) != n || static_cast<size_t>(highs.getNumRow()) != m || !basis.valid)
        return;
    double kappa;
    if (highs.getKappa(kappa, false) == HighsStatus::kOk) sol.setModel("Kappa", kappa);
    if (highs.getKappa(kappa, true) == HighsStatus::kOk) sol.setModel("KappaExact", kappa);
    storeRanging(highs, n, m, sol);
}

}  // namespace vdl
