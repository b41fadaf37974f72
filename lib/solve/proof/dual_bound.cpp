#include "solve/proof/dual_bound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "solve/model/cone_rows.h"
#include "solve/convexity/convexity.h"
#include "solve/proof/dual_repair.h"
#include "solve/solve.h"
#include "store/errors.h"

namespace vdl {
namespace {

bool infinite(double v) { return std::fabs(v) >= kInfinity; }

// A reduced cost within this of zero, relative to the terms that make it,
// is zero but for rounding.  Not the optimality tolerance: along a column
// without the bound its sign needs, any reduced cost at all lets the
// objective go on improving (an optimum approached only as x grows without
// limit has reduced costs of 1e-6 at x = 3000).
constexpr double kRoundingLevel = 1e-9;

// u moved into the second-order cone {u0 >= |u1|} (self-dual) by raising
// its head: a dual of a cone's boundary point that rounding left just
// outside stays exact in its members, whose columns are often free, and
// only the head's column (bounded below by 0) takes the change.
void intoCone(std::vector<double>& u) {
    if (u.empty()) return;
    double norm = 0.0;
    for (size_t k = 1; k < u.size(); ++k) norm += u[k] * u[k];
    u[0] = std::max(u[0], std::sqrt(norm));
}

// The reduced costs r = g - A'y - ... as they are summed, with the size of
// the terms that make each one.
struct ReducedCosts {
    std::vector<double> r, size;
    void add(size_t j, double v) {
        r[j] += v;
        size[j] += std::fabs(v);
    }
};

// A cone's dual u (projected) taken off the reduced costs: r -= S'u for
// the cone's map s = S x.
void subtractCone(const Cone& cone, std::vector<double> u, ReducedCosts& rc) {
    const std::vector<SparseRow> rows = coneRows(cone);
    if (u.size() != rows.size()) return;
    intoCone(u);
    for (size_t k = 0; k < rows.size(); ++k)
        for (const auto& [col, v] : rows[k]) rc.add(col, -v * u[k]);
}

// The same for an affine cone s = S x + e: what -u'e adds to the bound.
double subtractAffineCone(const Multipliers::AffineCone& cone, std::vector<double> u, ReducedCosts& rc) {
    if (u.size() != cone.rows.size()) return 0.0;
    intoCone(u);
    double constant = 0.0;
    for (size_t k = 0; k < u.size(); ++k) {
        for (const auto& [col, v] : cone.rows[k]) rc.add(col, -v * u[k]);
        constant -= u[k] * cone.constant[k];
    }
    return constant;
}

// A convex quadratic row times mu >= 0, linearised at x: its gradient added
// to the reduced costs, and what it adds to the bound's constant returned.
double addConvexRow(const QConstr& c, const QuadTerms& merged, double mu, const double* x, ReducedCosts& rc) {
    const double side = c.sense == '>' ? -1.0 : 1.0;
    if (c.sense == '=') {
        if (merged.size() > 0) return 0.0;  // not convex: left out, a relaxation
    } else {
        mu = std::max(mu, 0.0);
    }
    if (mu == 0.0) return 0.0;
    double value = -c.rhs, gradientAtX = 0.0;
    auto add = [&](int j, double g) {
        rc.add(j, side * mu * g);
        gradientAtX += g * x[j];
    };
    for (size_t k = 0; k < c.lind.size(); ++k) {
        value += c.lval[k] * x[c.lind[k]];
        add(c.lind[k], c.lval[k]);
    }
    for (size_t k = 0; k < merged.size(); ++k) {
        const int i = merged.row[k], j = merged.col[k];
        const double v = merged.val[k];
        value += v * x[i] * x[j];
        add(i, v * x[j]);
        add(j, v * x[i]);
    }
    return side * mu * (value - gradientAtX);
}

}  // namespace

bool reducedCostRounding(double r, double size, double xj, double objective) {
    return std::fabs(r) <= kRoundingLevel * std::max(1.0, size) &&
           std::fabs(r * xj) <= kRoundingLevel * std::max(1.0, std::fabs(objective));
}

BoundInput boundInput(const SolverLp& lp, const std::vector<double>& x) {
    BoundInput in;
    in.sense = lp.sense;
    in.numCols = lp.numCols();
    in.numRows = lp.numRows();
    in.colLower = lp.colLower.data();
    in.colUpper = lp.colUpper.data();
    in.rowLower = lp.rowLower.data();
    in.rowUpper = lp.rowUpper.data();
    in.start = lp.start.data();
    in.index = lp.index.data();
    in.value = lp.value.data();
    in.quadraticRowsOf = &lp;
    in.x = x.data();
    in.objective = objectiveAt(lp, x);
    in.gradient = lp.cost;
    const QuadTerms& q = lp.quadratic;
    for (size_t k = 0; k < q.size(); ++k) {
        in.gradient[q.row[k]] += q.val[k] * x[q.col[k]];
        in.gradient[q.col[k]] += q.val[k] * x[q.row[k]];
    }
    return in;
}

double lagrangianBound(const BoundInput& in, const Multipliers& m, std::vector<double>* reducedCosts) {
    const size_t n = in.numCols;
    const double* x = in.x;
    ReducedCosts rc{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    double bound = in.sense * in.objective;
    for (size_t j = 0; j < n; ++j) {
        rc.add(j, in.sense * in.gradient[j]);
        bound -= in.sense * in.gradient[j] * x[j];
    }
    // Each row's multiplier on the side it points to.
    std::vector<double> y(in.numRows, 0.0);
    for (size_t i = 0; i < in.numRows && i < m.row.size(); ++i) {
        const double v = m.row[i];
        const double side = v > 0.0 ? in.rowLower[i] : in.rowUpper[i];
        if (v == 0.0 || !std::isfinite(v) || infinite(side)) continue;
        y[i] = v;
        bound += v * side;
    }
    // Summed per column without a branch on y (mostly zero, unpredictably).
    for (size_t j = 0; j < n; ++j) {
        double sum = 0.0, size = 0.0;
        for (int k = in.start[j]; k < in.start[j + 1]; ++k) {
            const double term = in.value[k] * y[in.index[k]];
            sum -= term;
            size += std::fabs(term);
        }
        rc.r[j] += sum;
        rc.size[j] += size;
    }
    if (in.quadraticRowsOf) {
        const std::vector<QConstr>& rows = in.quadraticRowsOf->quadraticRows;
        for (size_t k = 0; k < rows.size(); ++k) {
            const QuadTerms merged = mergedTerms(rows[k].q);
            Cone cone;
            if (k < m.affine.size() && !m.affine[k].rows.empty()) {
                bound += subtractAffineCone(m.affine[k], m.cone[k], rc);
            } else if (merged.size() > 0 && asCone(rows[k], merged, *in.quadraticRowsOf, cone)) {
                if (k < m.cone.size()) subtractCone(cone, m.cone[k], rc);
            } else if (k < m.quadratic.size() && std::isfinite(m.quadratic[k])) {
                bound += addConvexRow(rows[k], merged, m.quadratic[k], x, rc);
            }
        }
    }
    if (reducedCosts) *reducedCosts = rc.r;
    // The reduced costs over the columns' boxes.  A reduced cost of rounding
    // size toward an infinite side counts at x, and only where it lowers the
    // bound: at a point run far out (an interior-point method's on an
    // unbounded model) such terms are no rounding, and raised a bound
    // enough to prove a feasible model infeasible.
    for (size_t j = 0; j < n; ++j) {
        const double r = rc.r[j];
        const double side = r > 0.0 ? in.colLower[j] : in.colUpper[j];
        if (r == 0.0) continue;
        if (!infinite(side)) {
            bound += r * side;
        } else if (reducedCostRounding(r, rc.size[j], x[j], in.objective)) {
            bound += std::min(0.0, r * x[j]);
        } else {
            return -kInfinity;
        }
    }
    return std::isfinite(bound) ? bound : -kInfinity;
}

Multipliers gradientMultipliers(const SolverLp& lp, const std::vector<double>& x, const std::vector<double>& lambda) {
    Multipliers mult;
    const size_t m = lp.numRows(), q = lp.quadraticRows.size();
    mult.row.resize(m);
    for (size_t i = 0; i < m; ++i) mult.row[i] = -lambda[i];
    mult.quadratic.assign(q, 0.0);
    mult.cone.resize(q);
    for (size_t k = 0; k < q; ++k) {
        const QConstr& c = lp.quadraticRows[k];
        const double l = lambda[m + k];
        const QuadTerms merged = mergedTerms(c.q);
        Cone cone;
        if (merged.size() == 0 || !asCone(c, merged, lp, cone)) {
            mult.quadratic[k] = c.sense == '>' ? -l : l;
            continue;
        }
        // The gradient of sum a x^2 - b t^2 (or - b y z) is -kappa J s in
        // the cone's coordinates s: kappa 2, or 1/2 for a rotated cone.
        const double kappa = cone.apex.size() == 2 ? 0.5 : 2.0;
        for (const SparseRow& row : coneRows(cone)) {
            double v = 0.0;
            for (const auto& [col, a] : row) v += a * x[col];
            mult.cone[k].push_back((mult.cone[k].empty() ? 1.0 : -1.0) * kappa * l * v);
        }
    }
    return mult;
}

bool optimumCertified(VDLmodel* model, const BoundInput& in, const Multipliers& m, const char* engine) {
    const auto begun = std::chrono::steady_clock::now();
    const double tol = settingsOf(model).optimalityTol;
    const double objective = in.sense * in.objective;
    const double allowed = tol * std::max(1.0, std::fabs(objective));
    double bound = lagrangianBound(in, m);
    // Duals that leave a reduced cost of rounding size on a column without
    // the bound it needs prove nothing as they are: mended, they may.
    if (objective - bound > allowed)
        if (const std::optional<Multipliers> mended = mendedMultipliers(in, m, tol))
            bound = std::max(bound, lagrangianBound(in, *mended));
    const double gap = objective - bound;
    char line[200];
    if (gap <= allowed) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        std::snprintf(line, sizeof line, "Certificate: the duals bound the objective by %.10g (gap %.2g), in %.2g s",
                      in.sense * bound, std::max(gap, 0.0), seconds);
        logModel(model, line);
        return true;
    }
    std::snprintf(line, sizeof line,
                  "%s's optimum has no certificate: its multipliers bound the objective by %.10g, %.3g from %.10g",
                  engine, in.sense * std::max(bound, -kInfinity), gap, in.objective);
    logModel(model, line);
    return false;
}

}  // namespace vdl
