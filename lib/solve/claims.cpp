// The ray LP over the solver model's recession cone, and the check of an
// engine's terminal claim against it (claims.h).
#include "solve/claims.h"
#include "solve/cone_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <tuple>

#include "solve/convexity.h"
#include "store/errors.h"

namespace vdl {
namespace {

bool infinite(double v) { return v <= -kInfinity || v >= kInfinity; }

// The ray LP as it is built: columns and rows added one by one, entries
// gathered as triplets and laid out column-wise at the end.
class RayLp {
public:
    int addColumn(double lower, double upper) {
        lp_.cost.push_back(0.0);
        lp_.colLower.push_back(lower);
        lp_.colUpper.push_back(upper);
        return static_cast<int>(lp_.numCols()) - 1;
    }
    int addRow(double lower, double upper) {
        lp_.rowLower.push_back(lower);
        lp_.rowUpper.push_back(upper);
        return static_cast<int>(lp_.numRows()) - 1;
    }
    // A row whose activity keeps within the directions of the sides [lower, upper].
    int addRecessionRow(double lower, double upper) {
        return addRow(infinite(lower) ? -kInfinity : 0.0, infinite(upper) ? kInfinity : 0.0);
    }
    void add(int row, int col, double value) {
        if (value != 0.0) entries_.emplace_back(col, row, value);
    }
    // Rows (H d)_i = 0 for the Hessian of the merged terms: the directions
    // along which the quadratic function is constant.
    void addNullSpaceRows(const QuadTerms& merged) {
        std::vector<int> rowOf(lp_.numCols(), -1);
        auto rowFor = [&](int col) {
            if (rowOf[col] < 0) rowOf[col] = addRow(0.0, 0.0);
            return rowOf[col];
        };
        for (size_t k = 0; k < merged.size(); ++k) {
            const int i = merged.row[k], j = merged.col[k];
            const double v = merged.val[k];
            if (i == j) {
                add(rowFor(i), i, 2.0 * v);
            } else {
                add(rowFor(i), j, v);
                add(rowFor(j), i, v);
            }
        }
    }
    SolverLp& lp() { return lp_; }
    SolverLp finish() {
        std::sort(entries_.begin(), entries_.end());
        lp_.start.assign(lp_.numCols() + 1, 0);
        for (size_t k = 0; k < entries_.size(); ++k) {
            const auto& [col, row, value] = entries_[k];
            if (k > 0 && std::get<0>(entries_[k - 1]) == col && std::get<1>(entries_[k - 1]) == row) {
                lp_.value.back() += value;  // the same entry twice: summed
                continue;
            }
            lp_.index.push_back(row);
            lp_.value.push_back(value);
            ++lp_.start[col + 1];
        }
        for (size_t j = 0; j < lp_.numCols(); ++j) lp_.start[j + 1] += lp_.start[j];
        return std::move(lp_);
    }

private:
    SolverLp lp_;
    std::vector<std::tuple<int, int, double>> entries_;  // column, row, value
};

// The inner cone sum sqrt(a_i) u_i <= sqrt(b) d_k for each apex column k,
// u_i >= |d_i|: within it (sum a_i d_i^2 <= b d_y d_z, or b d_t^2).  With a
// point x (a claimed optimum of huge size, whose direction may be the ray)
// a second-order cone also takes the boundary ray g through x's squares:
// d - lambda g within the inner cone, lambda >= 0.
void addInnerCone(RayLp& ray, const Cone& cone, const std::vector<double>* x) {
    std::vector<int> rows;
    for (int k : cone.apex) {
        rows.push_back(ray.addRow(-kInfinity, 0.0));
        ray.add(rows.back(), k, -std::sqrt(cone.b));
    }
    std::vector<double> g(cone.squares.size(), 0.0);
    int lambda = -1;
    if (x && cone.apex.size() == 1) {
        double norm = 0.0, largest = 0.0;
        for (size_t k = 0; k < g.size(); ++k) {
            g[k] = (*x)[cone.squares[k].first];
            norm += cone.squares[k].second * g[k] * g[k];
            largest = std::max(largest, std::fabs(g[k]));
        }
        if (largest > 0.0) {
            for (double& v : g) v /= largest;
            lambda = ray.addColumn(0.0, 1.0);
            ray.add(rows[0], lambda, std::sqrt(norm) / largest);  // sqrt(b) g_t, g on the boundary
        }
    }
    for (size_t k = 0; k < cone.squares.size(); ++k) {
        const auto [col, a] = cone.squares[k];
        const int u = ray.addColumn(0.0, kInfinity);
        const int above = ray.addRow(0.0, kInfinity), below = ray.addRow(0.0, kInfinity);
        ray.add(above, u, 1.0);
        ray.add(above, col, -1.0);
        ray.add(below, u, 1.0);
        ray.add(below, col, 1.0);
        if (lambda >= 0) {
            ray.add(above, lambda, g[k]);
            ray.add(below, lambda, -g[k]);
        }
        for (int row : rows) ray.add(row, u, std::sqrt(a));
    }
}

// The columns the solver model's SOS and native general constraints touch.
std::vector<bool> heldColumns(const SolverLp& lp) {
    std::vector<bool> held(lp.numCols(), false);
    auto hold = [&](int j) {
        if (j >= 0 && static_cast<size_t>(j) < held.size()) held[j] = true;
    };
    for (const Sos& s : lp.sos) std::for_each(s.ind.begin(), s.ind.end(), hold);
    for (const auto& g : lp.genConstrs) {
        hold(g.constraint.resvar);
        std::for_each(g.constraint.vars.begin(), g.constraint.vars.end(), hold);
    }
    return held;
}

double secondsSince(std::chrono::steady_clock::time_point begun) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

// A claimed optimum worth the ray LP: one of huge magnitude, or any on a
// model small enough that the LP costs little next to the solve.
bool optimumSuspect(const Solution& sol, const SolverLp& lp) {
    if (lp.numCols() + lp.numRows() <= 5000) return true;
    const std::vector<double>* x = sol.elementValues("X");
    return x && std::any_of(x->begin(), x->end(), [](double v) { return std::fabs(v) >= 1e5; });
}

// HiGHS's active-set QP method has ended on NaN and called the point it
// stopped at optimal: an optimum of a continuous convex QP on HiGHS is
// checked by its first-order condition (optimalAt), within as long as the
// solve took.
bool refutedOptimum(VDLmodel* model, const SolverLp& lp, Solution& sol) {
    const std::vector<double>* x = sol.elementValues("X");
    if (!x || lp.quadratic.size() == 0) return false;
    const auto begun = std::chrono::steady_clock::now();
    double* runtime = sol.modelValue("Runtime");
    const double budget = std::min(timeLeft(model), std::max(0.5, runtime ? *runtime : 0.0));
    const bool refuted = optimalAt(model, lp, *x, budget) == Verdict::No;
    if (runtime) *runtime += secondsSince(begun);
    if (refuted)
        logModel(model, "The point claimed optimal is not: a direction within the model improves its objective");
    return refuted;
}

}  // namespace

Verdict improvingRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* x) {
    const double psdTol = dblParam(model->state->env, ParamId::PSDTol);
    if (solveState(model).objectiveCurvature.of(lp.quadratic, lp.sense, psdTol).curvature == Curvature::Negative)
        return Verdict::Unknown;
    RayLp ray;
    bool exact = true;
    const std::vector<bool> held = heldColumns(lp);
    for (size_t j = 0; j < lp.numCols(); ++j) {
        const double lower = infinite(lp.colLower[j]) ? -1.0 : 0.0, upper = infinite(lp.colUpper[j]) ? 1.0 : 0.0;
        exact = exact && (!held[j] || lower == upper);
        ray.addColumn(held[j] ? 0.0 : lower, held[j] ? 0.0 : upper);
    }
    for (size_t i = 0; i < lp.numRows(); ++i) ray.addRecessionRow(lp.rowLower[i], lp.rowUpper[i]);
    for (size_t j = 0; j < lp.numCols(); ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) ray.add(lp.index[k], static_cast<int>(j), lp.value[k]);
    ray.addNullSpaceRows(mergedTerms(lp.quadratic));
    for (const QConstr& c : lp.quadraticRows) {
        const QuadTerms merged = mergedTerms(c.q);
        Cone cone;
        if (merged.size() > 0 && !qconstrFunctionConvex(c, psdTol)) {
            if (!asCone(c, merged, lp, cone)) return Verdict::Unknown;
            addInnerCone(ray, cone, x);
            exact = false;
            continue;
        }
        ray.addNullSpaceRows(merged);
        const int row = ray.addRecessionRow(c.sense == '<' ? -kInfinity : c.rhs, c.sense == '>' ? kInfinity : c.rhs);
        for (size_t k = 0; k < c.lind.size(); ++k) ray.add(row, c.lind[k], c.lval[k]);
    }
    ray.lp().sense = lp.sense;
    std::copy(lp.cost.begin(), lp.cost.end(), ray.lp().cost.begin());
    double largest = 0.0;
    for (double c : lp.cost) largest = std::max(largest, std::fabs(c));
    double objective = 0.0;
    if (solveAuxiliaryLp(model, ray.finish(), timeLimit, &objective) != VDL_OPTIMAL) return Verdict::Unknown;
    // Along the cone the objective moves away from 0 only by a real ray.
    const double gain = lp.sense == -1 ? objective : -objective;
    if (gain > 1e-7 * std::max(1.0, largest)) return Verdict::Yes;
    return exact ? Verdict::No : Verdict::Unknown;
}

Verdict optimalAt(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit) {
    if (x.size() != lp.numCols() || !lp.quadraticRows.empty() || lp.discrete()) return Verdict::Unknown;
    SolverLp linear = lp;
    linear.quadratic = QuadTerms();
    linear.offset = 0.0;
    std::vector<double>& g = linear.cost;  // the objective's gradient at x
    const QuadTerms& q = lp.quadratic;
    for (size_t k = 0; k < q.size(); ++k) {
        g[q.row[k]] += q.val[k] * x[q.col[k]];
        g[q.col[k]] += q.val[k] * x[q.row[k]];
    }
    double at = 0.0, size = 1.0;
    for (size_t j = 0; j < x.size(); ++j) {
        at += g[j] * x[j];
        size += std::fabs(g[j] * x[j]);
    }
    double best = 0.0;
    if (solveAuxiliaryLp(model, linear, timeLimit, &best) != VDL_OPTIMAL) return Verdict::Unknown;
    const double gain = lp.sense == -1 ? best - at : at - best;
    return gain > 1e-6 * size ? Verdict::No : Verdict::Yes;
}

bool checkClaim(VDLmodel* model, const Translation& t, const EngineChoice& choice, CheckFinding& finding,
                Solution& sol) {
    const SolverLp& lp = t.lp;
    const int status = static_cast<int>(*sol.modelValue("Status"));
    // A ray of the relaxation says nothing of integer points: a MIP is
    // unbounded only with a point that passes the check (SCIP has called
    // MIPs without an integer point unbounded).
    if (status == VDL_UNBOUNDED && choice.integer() && !sol.statusCertified &&
        !(finding.feasible && *sol.modelValue("SolCount") > 0)) {
        logModel(model, "The engine called the MIP unbounded without a point of it: infeasible or unbounded");
        dropSolution(sol, VDL_INF_OR_UNBD);
        finding = CheckFinding();
        return false;
    }
    const bool quadratic = lp.quadratic.size() > 0 || !lp.quadraticRows.empty();
    if (!quadratic || !choice.convex) return false;
    const bool optimum = status == VDL_OPTIMAL || status == VDL_SUBOPTIMAL;
    if (!optimum && status != VDL_UNBOUNDED) return false;
    // A model whose columns all have finite bounds has no ray.
    const bool bounded = std::none_of(lp.colLower.begin(), lp.colLower.end(), infinite) &&
                         std::none_of(lp.colUpper.begin(), lp.colUpper.end(), infinite);
    Verdict ray = bounded ? Verdict::No : Verdict::Unknown;
    if (!bounded && (status == VDL_UNBOUNDED || optimumSuspect(sol, lp))) {
        const auto begun = std::chrono::steady_clock::now();
        double* runtime = sol.modelValue("Runtime");
        // The check may take as long as the solve took (at least half a
        // second), within TimeLimit; unsettled, the engine's claim stands.
        const double budget = std::min(timeLeft(model), std::max(0.5, runtime ? *runtime : 0.0));
        ray = improvingRay(model, lp, budget, optimum ? sol.elementValues("X") : nullptr);
        if (runtime) *runtime += secondsSince(begun);
    }
    if (status == VDL_UNBOUNDED) {
        if (ray != Verdict::No) return false;
        logModel(model, "The engine called the model unbounded, but no direction improves its objective");
        return true;
    }
    if (ray == Verdict::Yes) {
        const int claimed = finding.feasible ? VDL_UNBOUNDED : VDL_INF_OR_UNBD;
        logModel(model, claimed == VDL_UNBOUNDED
                            ? "The objective improves without limit along a ray of the model: unbounded, not optimal"
                            : "The objective improves without limit along a ray of the relaxation: not optimal");
        dropSolution(sol, claimed);
        finding = CheckFinding();
        return false;
    }
    return finding.feasible && choice.engine == EngineId::Highs && refutedOptimum(model, lp, sol);
}

}  // namespace vdl
