// The feasibility LP and the auxiliary LPs that check HiGHS's findings, each solved on a
// fresh instance without user events.
#include "solve/highs/unbounded.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "solve/proof/check_clock.h"

namespace vdl {
namespace {

bool infinite(double v) { return v <= -kHighsInf || v >= kHighsInf; }

// The continuous relaxation of `lp`: integrality dropped, and the domain
// {0} union [l, u] of a semi-continuous or semi-integer column widened to
// its hull, so that its zero is a value the relaxation keeps.
void relaxDiscrete(HighsLp& lp) {
    for (size_t j = 0; j < lp.integrality_.size(); ++j) {
        const HighsVarType type = lp.integrality_[j];
        if (type != HighsVarType::kSemiContinuous && type != HighsVarType::kSemiInteger) continue;
        lp.col_lower_[j] = std::min(lp.col_lower_[j], 0.0);
        lp.col_upper_[j] = std::max(lp.col_upper_[j], 0.0);
    }
    lp.integrality_.clear();
}

// Solves the relaxation of `lp` as an LP within timeLimit seconds; its
// model status.  With `certified`, an infeasible verdict counts only when
// HiGHS's dual ray proves it (rayProvesInfeasible); else the LP is solved
// again under settlingOptions (HiGHS 1.16.0's presolve has called the
// feasibility LP of a QP's free columns infeasible, where the simplex
// method alone found a point, and leaves no ray), and an infeasible verdict
// still without a ray is kUnknown.
HighsModelStatus solveAuxiliary(VDLmodel* model, HighsLp lp, double timeLimit, double* objective,
                                bool certified = false, std::vector<double>* x = nullptr) {
    relaxDiscrete(lp);
    Highs highs;
    HighsModel hm;
    hm.lp_ = std::move(lp);
    if (loadHighs(model, highs, std::move(hm), ModelClass::LP, model->state->env)) return HighsModelStatus::kNotset;
    highs.setOptionValue("output_flag", false);
    // The limit reads HiGHS's run clock, which adds up over both runs.
    highs.setOptionValue("time_limit", std::max(0.0, timeLimit));
    runHighs(model, highs, ModelClass::LP, model->state->env, false);
    const double feasTol = settingsOf(model).feasibilityTol;
    auto unproven = [&] {
        return certified && highs.getModelStatus() == HighsModelStatus::kInfeasible &&
               !rayProvesInfeasible(highs, feasTol);
    };
    if (unproven() && highs.clearSolver() != HighsStatus::kError) {
        settlingOptions(highs, ModelClass::LP);
        runHighs(model, highs, ModelClass::LP, model->state->env, false);
    }
    if (highs.getModelStatus() == HighsModelStatus::kTimeLimit) noteTimeRanOut();
    if (objective) *objective = highs.getInfo().objective_function_value;
    if (x) *x = highs.getSolution().col_value;
    return unproven() ? HighsModelStatus::kUnknown : highs.getModelStatus();
}

// The interval of sum_k c_k v_k over v_k in [lower_k, upper_k], widened by
// feasTol * sum |c_k|: what the sum can reach when every bound may be
// violated by the tolerance.  Terms of size at most `zero` (rounding left
// where the multipliers cancel) count as 0 on an infinite side.
struct Reach {
    double low = 0.0, high = 0.0, weight = 0.0;

    void add(double c, double lower, double upper, double zero) {
        weight += std::fabs(c);
        if (c == 0.0) return;
        const double atLow = c > 0.0 ? lower : upper, atHigh = c > 0.0 ? upper : lower;
        const bool tiny = std::fabs(c) <= zero;
        low += infinite(atLow) ? (tiny ? 0.0 : -kHighsInf) : c * atLow;
        high += infinite(atHigh) ? (tiny ? 0.0 : kHighsInf) : c * atHigh;
    }
};

// Calls entry(row, column, value) for each entry of the LP's matrix.
template <typename F>
void forEachEntry(const HighsLp& lp, F&& entry) {
    const HighsSparseMatrix& a = lp.a_matrix_;
    const auto outer = static_cast<size_t>(a.isColwise() ? lp.num_col_ : lp.num_row_);
    for (size_t o = 0; o < outer; ++o)
        for (HighsInt k = a.start_[o]; k < a.start_[o + 1]; ++k) {
            const auto inner = static_cast<size_t>(a.index_[k]);
            a.isColwise() ? entry(inner, o, a.value_[k]) : entry(o, inner, a.value_[k]);
        }
}

// A row without entries whose sides exclude 0 is its own certificate, one
// HiGHS reads off without a ray.
std::optional<FarkasCertificate> emptyRowCertificate(const HighsLp& lp, double feasTol) {
    const auto m = static_cast<size_t>(lp.num_row_);
    std::vector<bool> used(m, false);
    forEachEntry(lp, [&](size_t row, size_t, double value) { used[row] = used[row] || value != 0.0; });
    for (size_t i = 0; i < m; ++i) {
        if (used[i]) continue;
        const double lower = lp.row_lower_[i], upper = lp.row_upper_[i];
        if (lower <= feasTol && upper >= -feasTol) continue;
        std::vector<double> y(m, 0.0);
        y[i] = lower > feasTol ? -1.0 : 1.0;
        return FarkasCertificate{std::move(y), lower > feasTol ? lower : -upper};
    }
    return std::nullopt;
}

// A column in no row whose cost improves towards an infinite bound is a ray
// by itself, one HiGHS reads off without a ray; empty when there is none.
std::vector<double> emptyColumnRay(const HighsLp& lp) {
    const auto n = static_cast<size_t>(lp.num_col_);
    std::vector<bool> used(n, false);
    forEachEntry(lp, [&](size_t, size_t col, double value) { used[col] = used[col] || value != 0.0; });
    const double sense = lp.sense_ == ObjSense::kMinimize ? 1.0 : -1.0;
    for (size_t j = 0; j < n; ++j) {
        const double cost = sense * lp.col_cost_[j];
        if (used[j] || cost == 0.0 || !infinite(cost < 0.0 ? lp.col_upper_[j] : lp.col_lower_[j])) continue;
        std::vector<double> d(n, 0.0);
        d[j] = cost < 0.0 ? 1.0 : -1.0;
        return d;
    }
    return {};
}

}  // namespace

std::optional<FarkasCertificate> farkasCertificate(Highs& highs, double feasTol) {
    const HighsLp& lp = highs.getLp();
    if (auto empty = emptyRowCertificate(lp, feasTol)) return empty;
    std::vector<double> y(static_cast<size_t>(lp.num_row_));
    bool has = false;
    if (y.empty() || highs.getDualRay(has, y.data()) != HighsStatus::kOk || !has) return std::nullopt;
    return checkedFarkas(lp, std::move(y), feasTol);
}

std::optional<FarkasCertificate> farkasCertificate(VDLmodel* model, Highs& highs, double feasTol, double timeLimit) {
    const HighsLp& lp = highs.getLp();
    if (auto empty = emptyRowCertificate(lp, feasTol)) return empty;
    std::optional<std::vector<double>> y = dualRayOf(model, highs, timeLimit);
    if (!y) return std::nullopt;
    return checkedFarkas(lp, std::move(*y), feasTol);
}

namespace {

// The check of y as it is, in either orientation: one pass over the matrix.
std::optional<FarkasCertificate> farkasAsGiven(const HighsLp& lp, std::vector<double> y, double feasTol) {
    const auto n = static_cast<size_t>(lp.num_col_), m = static_cast<size_t>(lp.num_row_);
    std::vector<double> r(n, 0.0), size(n, 0.0);  // A'y, and the sum of its terms' sizes
    auto entry = [&](size_t row, size_t col, double value) {
        r[col] += value * y[row];
        size[col] += std::fabs(value * y[row]);
    };
    forEachEntry(lp, entry);
    Reach rows, cols;
    for (size_t i = 0; i < m; ++i) rows.add(y[i], lp.row_lower_[i], lp.row_upper_[i], 0.0);
    for (size_t j = 0; j < n; ++j) cols.add(r[j], lp.col_lower_[j], lp.col_upper_[j], 1e-9 * size[j]);
    const double slack = feasTol * (rows.weight + cols.weight);
    if (infinite(rows.low) && infinite(rows.high)) return std::nullopt;
    if (rows.high + slack < cols.low) return FarkasCertificate{std::move(y), cols.low - rows.high};
    if (cols.high + slack < rows.low) {
        for (double& v : y) v = 0.0 - v;
        return FarkasCertificate{std::move(y), rows.low - cols.high};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FarkasCertificate> checkedFarkas(const HighsLp& lp, std::vector<double> y, double feasTol) {
    if (y.size() != static_cast<size_t>(lp.num_row_)) return std::nullopt;
    if (auto proof = farkasAsGiven(lp, y, feasTol)) return proof;
    // A simplex ray may hold multipliers of rounding size on a side that is
    // infinite, which make the rows' reach infinite.  Dropped (and the check
    // made afresh with what is left), they may prove what the ray meant.
    double largest = 0.0;
    for (double v : y) largest = std::max(largest, std::fabs(v));
    for (const double orientation : {1.0, -1.0}) {
        std::vector<double> z(y.size());
        bool dropped = false;
        for (size_t i = 0; i < y.size(); ++i) {
            z[i] = orientation * y[i];
            const double side = z[i] > 0.0 ? lp.row_upper_[i] : lp.row_lower_[i];
            if (z[i] != 0.0 && infinite(side) && std::fabs(z[i]) <= 1e-9 * largest) z[i] = 0.0, dropped = true;
        }
        if (!dropped) continue;
        if (auto proof = farkasAsGiven(lp, std::move(z), feasTol)) return proof;
    }
    return std::nullopt;
}

bool rayProvesInfeasible(Highs& highs, double feasTol) { return farkasCertificate(highs, feasTol).has_value(); }

std::optional<std::vector<double>> checkedPrimalRay(Highs& highs, double feasTol) {
    const HighsLp& lp = highs.getLp();
    const auto n = static_cast<size_t>(lp.num_col_), m = static_cast<size_t>(lp.num_row_);
    std::vector<double> d = emptyColumnRay(lp);
    bool has = !d.empty();
    if (!has) d.assign(n, 0.0);
    if (n == 0 || (!has && (highs.getPrimalRay(has, d.data()) != HighsStatus::kOk || !has))) return std::nullopt;
    double largest = 0.0;
    for (double v : d) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest)) return std::nullopt;
    for (double& v : d) v /= largest;
    // A bound breaks along a ray without limit however little it moves
    // against the bound's side: an entry within feasTol of it is rounding
    // and goes to 0, a larger one fails.
    for (size_t j = 0; j < n; ++j) {
        const bool down = !infinite(lp.col_lower_[j]) && d[j] < 0.0;
        const bool up = !infinite(lp.col_upper_[j]) && d[j] > 0.0;
        if ((down || up) && std::fabs(d[j]) > feasTol) return std::nullopt;
        if (down || up) d[j] = 0.0;
    }
    // Each row holds along d within feasTol of the size of its terms, not
    // of 1: HiGHS's ray from a kept basis has moved a column against its
    // bound by 2e-9 of the ray's length, just what made up for a term of
    // -2e-9 in a row, which with the column kept at its bound then broke.
    std::vector<double> ad(m, 0.0), size(m, 0.0);
    auto entry = [&](size_t row, size_t col, double value) {
        ad[row] += value * d[col];
        size[row] += std::fabs(value * d[col]);
    };
    forEachEntry(lp, entry);
    for (size_t i = 0; i < m; ++i) {
        const double tol = feasTol * size[i];
        if ((!infinite(lp.row_lower_[i]) && ad[i] < -tol) || (!infinite(lp.row_upper_[i]) && ad[i] > tol))
            return std::nullopt;
    }
    // The objective improves along d by more than rounding.
    const double sense = lp.sense_ == ObjSense::kMinimize ? 1.0 : -1.0;
    double change = 0.0, weight = 0.0;
    for (size_t j = 0; j < n; ++j) {
        change += sense * lp.col_cost_[j] * d[j];
        weight += std::fabs(lp.col_cost_[j] * d[j]);
    }
    if (!(change < -1e-9 * std::max(1.0, weight))) return std::nullopt;
    return d;
}

bool anyInfiniteColumnBound(const HighsLp& lp, bool integerOnly) {
    for (size_t j = 0; j < lp.col_lower_.size(); ++j) {
        if (integerOnly && (j >= lp.integrality_.size() || lp.integrality_[j] == HighsVarType::kContinuous)) continue;
        if (infinite(lp.col_lower_[j]) || infinite(lp.col_upper_[j])) return true;
    }
    return false;
}

void settlingOptions(Highs& highs, ModelClass kind) {
    highs.setOptionValue("presolve", "off");
    if (kind != ModelClass::LP) return;
    highs.setOptionValue("solver", "simplex");
    highs.setOptionValue("simplex_strategy", 4);
}

Verdict relaxationFeasible(VDLmodel* model, const HighsLp& lp, double timeLimit) {
    HighsLp feasibility = lp;
    std::fill(feasibility.col_cost_.begin(), feasibility.col_cost_.end(), 0.0);
    feasibility.offset_ = 0.0;
    switch (solveAuxiliary(model, std::move(feasibility), timeLimit, nullptr, true)) {
        case HighsModelStatus::kOptimal: return Verdict::Yes;
        case HighsModelStatus::kInfeasible: return Verdict::No;
        default: return Verdict::Unknown;
    }
}

Verdict relaxationFeasible(VDLmodel* model, const SolverLp& lp, double timeLimit) {
    return relaxationFeasible(model, toHighs(lp).lp_, timeLimit);
}

bool confirmInfeasible(VDLmodel* model, Highs& highs, ModelClass kind, const VDLenv* env, RunOutcome& run,
                       double timeLimit, std::optional<FarkasCertificate>* proof) {
    // Rows without entries (no columns, or an unconstrained LP) make the
    // model infeasible exactly when one excludes 0 or a column's bounds
    // cross, as HiGHS reads them off; asking it for a ray of such a model
    // would only reset its status.
    if (highs.getLp().a_matrix_.numNz() == 0) return false;
    const auto begun = std::chrono::steady_clock::now();
    const double firstRuntime = run.runtime;
    auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(); };
    std::optional<FarkasCertificate> farkas =
        farkasCertificate(model, highs, dblParam(env, ParamId::FeasibilityTol), timeLimit);
    if (farkas) {
        run.runtime = firstRuntime + spent();
        char line[120];
        std::snprintf(line, sizeof line, "Infeasible: HiGHS's dual ray is a Farkas certificate (violation %.3g), in %.2g s",
                      farkas->violation, spent());
        logModel(model, line);
        if (proof) *proof = std::move(farkas);
        return false;
    }
    const double budget = std::min(timeLeft(model), std::max(0.5, run.runtime));
    bool again = false;
    if (relaxationFeasible(model, highs.getLp(), budget) == Verdict::Yes) {
        logModel(model, "HiGHS called the model infeasible, but its rows and bounds admit a point: solving again "
                        "without presolve");
        settlingOptions(highs, kind);
        highs.setOptionValue("time_limit", timeLimit);
        run = runHighs(model, highs, kind, env);
        again = true;
    }
    run.runtime = firstRuntime + spent();
    return again;
}

bool confirmUnbounded(VDLmodel* model, Highs& highs, const VDLenv* env, RunOutcome& run, double timeLimit) {
    // Asked without an array, HiGHS only tells whether it holds a ray.
    bool held = false;
    if (highs.getPrimalRay(held, nullptr) == HighsStatus::kOk && held &&
        checkedPrimalRay(highs, dblParam(env, ParamId::FeasibilityTol)))
        return false;
    if (highs.clearSolver() == HighsStatus::kError) return false;
    logModel(model, "HiGHS called the model unbounded from the last basis without a ray that keeps its bounds and "
                    "rows: solving again from no basis");
    const double firstRuntime = run.runtime;
    // The limit reads HiGHS's run clock, which adds up over both runs.
    highs.setOptionValue("time_limit", timeLimit >= kInfinity ? kHighsInf : highs.getRunTime() + timeLimit);
    run = runHighs(model, highs, ModelClass::LP, env);
    run.runtime += firstRuntime;
    return true;
}

int solveAuxiliaryLp(VDLmodel* model, const SolverLp& lp, double timeLimit, double* objective,
                     std::vector<double>* x) {
    switch (solveAuxiliary(model, toHighs(lp).lp_, timeLimit, objective, false, x)) {
        case HighsModelStatus::kOptimal: return VDL_OPTIMAL;
        case HighsModelStatus::kInfeasible: return VDL_INFEASIBLE;
        default: return VDL_NUMERIC;
    }
}

}  // namespace vdl

namespace vdl {

bool auxiliaryLpDuals(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>& rowDual) {
    Highs highs;
    if (loadHighs(model, highs, toHighs(lp), ModelClass::LP, model->state->env)) return false;
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("time_limit", std::max(0.0, timeLimit));
    // Duals for a certificate: reduced costs to rounding, not to 1e-7.
    highs.setOptionValue("dual_feasibility_tolerance", 1e-10);
    runHighs(model, highs, ModelClass::LP, model->state->env, false);
    if (highs.getModelStatus() == HighsModelStatus::kTimeLimit) noteTimeRanOut();
    const HighsSolution& sol = highs.getSolution();
    if (highs.getModelStatus() != HighsModelStatus::kOptimal || !sol.dual_valid ||
        sol.row_dual.size() != lp.numRows())
        return false;
    rowDual.resize(lp.numRows());
    for (size_t i = 0; i < lp.numRows(); ++i) rowDual[i] = lp.sense * sol.row_dual[i];
    return true;
}

}  // namespace vdl
