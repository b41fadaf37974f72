// A HiGHS solve's outcome read from the instance: status, counts, the
// solution and its objective and bound, duals and basis over the user's
// elements.
#include "solve/highs/results.h"

#include <algorithm>
#include <cmath>

namespace vdl {
namespace {

// HiGHS's basis status as the VBasis / CBasis codes: 0 basic, -1 at lower,
// -2 at upper, -3 superbasic (free at zero).
double basisCode(HighsBasisStatus b, bool row) {
    switch (b) {
        case HighsBasisStatus::kBasic: return 0;
        case HighsBasisStatus::kUpper: return row ? -1 : -2;
        case HighsBasisStatus::kZero: return row ? -1 : -3;
        default: return -1;
    }
}

std::vector<double> head(const std::vector<double>& v, size_t n) { return std::vector<double>(v.begin(), v.begin() + n); }

}  // namespace

HighsBasisStatus columnStatus(const Highs& highs, size_t j) {
    const HighsBasisStatus status = highs.getBasis().col_status[j];
    const HighsLp& lp = highs.getLp();
    const HighsSolution& x = highs.getSolution();
    const bool bound = status == HighsBasisStatus::kLower || status == HighsBasisStatus::kUpper;
    if (!bound || lp.col_lower_[j] != lp.col_upper_[j] || !x.dual_valid || j >= x.col_dual.size()) return status;
    // A positive cost of moving up (in the minimising sense) holds it below.
    const double held = lp.sense_ == ObjSense::kMaximize ? -x.col_dual[j] : x.col_dual[j];
    return held > 0.0 ? HighsBasisStatus::kLower : held < 0.0 ? HighsBasisStatus::kUpper : status;
}

EngineResult highsResult(const ModelState& s, const Highs& highs, const Translation& t, const RunOutcome& run,
                         int status) {
    const ModelClass kind = t.kind;
    const HighsInfo& info = highs.getInfo();
    const HighsSolution& x = highs.getSolution();
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    const bool mip = kind == ModelClass::MIP;
    EngineResult r;
    r.status = status;
    r.runtime = run.runtime;
    r.iterations = std::max(0, info.simplex_iteration_count) + std::max(0, info.qp_iteration_count) +
                   std::max(0, info.crossover_iteration_count);
    r.barrierIterations = std::max(0, info.ipm_iteration_count);
    r.nodes = mip ? static_cast<double>(std::max<int64_t>(0, info.mip_node_count)) : 0.0;
    // An unbounded model's feasible point is no solution to report.
    const bool unsolvable = status == 3 || status == 4 || status == 5;
    r.primal = status == 2 || (!unsolvable && info.primal_solution_status == kSolutionStatusFeasible && x.value_valid);

    // Solutions HiGHS found after the solution limit was reached, before the
    // stop took effect, are not reported: the best of those within the limit is.
    const PoolSolution* limited =
        run.stop == StopReason::SolutionLimit && !run.pool.empty() ? &run.pool.front() : nullptr;
    // HiGHS leaves the objective of an empty model at 0, without its constant.
    r.objective = !r.primal   ? 0.0
                  : limited ? limited->objective
                  : highs.getModelStatus() == HighsModelStatus::kModelEmpty ? highs.getLp().offset_
                                                                             : info.objective_function_value;
    if (mip) {
        const double bound =
            status == 2 && !std::isfinite(info.mip_dual_bound) ? r.objective : fromHighs(info.mip_dual_bound);
        if (std::fabs(bound) < kInfinity || r.primal) r.bound = bound;
        r.gap = true;
    } else if (status == 2) {
        r.bound = r.objective;
    }
    if (!r.primal || x.col_value.size() < n) return r;

    r.x = limited ? limited->x : head(x.col_value, n);
    if (!limited && x.row_value.size() >= m) r.rowActivity = head(x.row_value, m);
    if (mip) r.found = run.pool;
    if (!mip && x.dual_valid && info.dual_solution_status == kSolutionStatusFeasible) {
        r.rc = head(x.col_dual, n);
        r.pi = head(x.row_dual, m);
    }
    const HighsBasis& basis = highs.getBasis();
    // A basis of the solver model restricted to the user's elements is no
    // basis of the user's model when auxiliaries were added.
    if (kind == ModelClass::LP && !t.auxiliaries && basis.valid && basis.col_status.size() >= n &&
        basis.row_status.size() >= m) {
        std::vector<double> vb(n), cb(m);
        for (size_t j = 0; j < n; ++j) vb[j] = basisCode(columnStatus(highs, j), false);
        for (size_t i = 0; i < m; ++i) cb[i] = basisCode(basis.row_status[i], true);
        r.vbasis = std::move(vb);
        r.cbasis = std::move(cb);
        r.sensitivityDue = status == 2;
    }
    return r;
}

}  // namespace vdl
