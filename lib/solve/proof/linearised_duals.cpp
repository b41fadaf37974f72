// Multipliers for a claimed optimum found afresh, from the LP of the
// objective's gradient over the model linearised at the point.  At an
// optimum of a convex model that LP's optimum is the point's own gradient
// value, and its simplex duals (exact to rounding) are multipliers of the
// model: a row's dual for the row, a cut's dual for its quadratic row.
#include <algorithm>
#include <cmath>

#include "solve/convexity/convexity.h"
#include "solve/proof/dual_bound.h"
#include "solve/engine.h"

namespace vdl {

bool certifiedByLinearisation(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit,
                              const char* engine) {
    if (x.size() != lp.numCols() || lp.discrete()) return false;
    SolverLp linear = lp;
    linear.quadratic = QuadTerms();
    linear.quadraticRows.clear();
    linear.offset = 0.0;
    BoundInput in = boundInput(lp, x);
    // The gradient scaled to largest entry 1, so that the simplex method's
    // absolute dual tolerance is one relative to it.
    double scale = 0.0;
    for (double g : in.gradient) scale = std::max(scale, std::fabs(g));
    if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
    linear.cost = in.gradient;
    for (double& c : linear.cost) c /= scale;
    // The sides and bounds widened to hold x, which may miss them within
    // the feasibility tolerance: a model with no interior, or one whose
    // rows meet only to within rounding, leaves the LP without a point
    // otherwise.  Its duals count against the model's own sides in the
    // bound, which only tightens it.
    std::vector<double> activity(lp.numRows(), 0.0);
    for (size_t j = 0; j < lp.numCols(); ++j) {
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) activity[lp.index[k]] += lp.value[k] * x[j];
        linear.colLower[j] = std::min(linear.colLower[j], x[j]);
        linear.colUpper[j] = std::max(linear.colUpper[j], x[j]);
    }
    for (size_t i = 0; i < lp.numRows(); ++i) {
        linear.rowLower[i] = std::min(linear.rowLower[i], activity[i]);
        linear.rowUpper[i] = std::max(linear.rowUpper[i], activity[i]);
    }
    // q(x) + grad q(x)'(d - x) on the row's side, for each quadratic row q.
    for (const QConstr& c : lp.quadraticRows) {
        std::vector<double> g(lp.numCols(), 0.0);
        double value = 0.0;
        for (size_t k = 0; k < c.lind.size(); ++k) {
            g[c.lind[k]] += c.lval[k];
            value += c.lval[k] * x[c.lind[k]];
        }
        const QuadTerms merged = mergedTerms(c.q);
        for (size_t k = 0; k < merged.size(); ++k) {
            const int i = merged.row[k], j = merged.col[k];
            g[i] += merged.val[k] * x[j];
            g[j] += merged.val[k] * x[i];
            value += merged.val[k] * x[i] * x[j];
        }
        double at = 0.0;
        for (size_t j = 0; j < g.size(); ++j) at += g[j] * x[j];
        const double side = c.sense == '<' ? std::max(c.rhs - value + at, at) : std::min(c.rhs - value + at, at);
        appendRow(linear, g, c.sense == '>' ? side : -kInfinity, c.sense == '<' ? side : kInfinity);
    }
    std::vector<double> y;
    if (!auxiliaryLpDuals(model, linear, timeLimit, y)) return false;
    // As multipliers of the gradient form (grad f + sum lambda grad g = 0): lambda = -y.
    for (double& v : y) v *= -scale;
    return optimumCertified(model, in, gradientMultipliers(lp, x, y), engine);
}

}  // namespace vdl
