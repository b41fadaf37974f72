// The continuous part of a SCIP solution to a convex model with discrete
// columns, made exact.  SCIP carries x'Qx in an epigraph column and cones in
// its nonlinear rows, each held to its absolute feasibility tolerance, so its
// point can sit off the continuous optimum for the integer values it chose
// (a cone with a right-hand side of 0.0025 violated by 1e-4 of its size).
// With those values fixed, what remains is a convex QP, which HiGHS solves
// to its own, much tighter, tolerances, or a convex QCP, which the conic
// interior-point method solves (the one behind SCIP when that fails).  The
// columns of SOS sets and general constraints keep SCIP's values too, the
// sets and constraints dropped: the point then keeps them as SCIP's did.
// Each optimum is taken only with its certificate and when it passes the
// solution check.
#include <algorithm>
#include <cmath>

#include "solve/scip/engine.h"
#include "solve/proof/solution_check.h"

namespace vdl::scip {
namespace {

// Whether `point`, over all the solver model's columns, passes the
// solution check on the user's.
bool passesCheck(VDLmodel* model, const Translation& t, const std::vector<double>& point) {
    const ModelState& s = *model->state;
    const size_t n = s.kind(ElemKind::Var).count;
    if (point.size() != t.lp.numCols() || point.size() < n) return false;
    const std::vector<double> user(point.begin(), point.begin() + static_cast<std::ptrdiff_t>(n));
    return checkSolution(s, settingsOf(model), user, t.approximationError).feasible;
}

bool polishOnHighs(VDLmodel* model, const Translation& t, const SolverLp& fixed, double timeLimit,
                   std::vector<double>& x) {
    std::vector<double> polished;
    if (!solveContinuousQp(model, fixed, timeLimit, polished)) return false;
    if (polished.size() != x.size() || t.sense * (objectiveAt(t.lp, polished) - objectiveAt(t.lp, x)) > 0.0 ||
        !passesCheck(model, t, polished))
        return false;
    x = std::move(polished);
    return true;
}

// The interior-point optimum for the fixed discrete values is the exact
// completion of SCIP's point; its objective may be a little worse than that
// of SCIP's point, which the tolerance let past the cone.  The method behind
// SCIP goes first: its Newton steps end on the point itself, where the
// conic method's accuracy in directions along a cone's boundary is the
// square root of its gap (weights 1e-6 off); the conic method solves what
// it leaves unproven (a cone at its apex), and its optimum stands where the
// Newton point's objective beats it.  Neither point is taken past
// SCIP's dual bound: that gain is a quadratic row's tolerance, not a better
// point (at a cone's apex, ||x||^2 <= t^2 broken by 9e-9 with t = 0 made
// the objective 3.3e-4 better than the optimum SCIP had proven, 0).
bool polishByNlp(VDLmodel* model, const Translation& t, const SolverLp& fixed, double bound, double timeLimit,
                 std::vector<double>& x) {
    auto passes = [&](const std::vector<double>& point) {
        const bool pastBound = std::fabs(bound) < kInfinity && t.sense * (objectiveAt(t.lp, point) - bound) <
                                                                    -1e-6 * std::max(1.0, std::fabs(bound));
        return !pastBound && passesCheck(model, t, point);
    };
    const Clock::time_point begun = Clock::now();
    EngineResult r;
    bool decided = false;
    if (const Api* api = scipApi(nullptr)) {
        try {
            Instance inst(*api);
            if (solveByNlp(model, fixed, inst, timeLimit, r, &decided)) return false;
        } catch (const CallFailed&) {
            return false;
        }
    }
    std::vector<double> newton;
    if (decided && r.status == VDL_OPTIMAL && r.x && passes(*r.x)) newton = std::move(*r.x);
    const double left = timeLimit - std::chrono::duration<double>(Clock::now() - begun).count();
    std::vector<double> conic;
    if (!solveConvexByConic(model, fixed, left, conic) || !passes(conic)) conic.clear();
    if (newton.empty() && conic.empty()) return false;
    // The Newton point beating the conic optimum is the tolerance again
    // (a cone's apex held to 1e-8 lets its arguments reach 1e-4).
    const bool newtonGains = !newton.empty() && !conic.empty() &&
                             t.sense * (objectiveAt(t.lp, newton) - objectiveAt(t.lp, conic)) <
                                 -1e-5 * std::max(1.0, std::fabs(objectiveAt(t.lp, conic)));
    x = std::move(newton.empty() || newtonGains ? conic : newton);
    return true;
}

}  // namespace

bool polishContinuous(VDLmodel* model, const Translation& t, double bound, double timeLimit,
                      std::vector<double>& x) {
    SolverLp held = t.lp;
    if (!fixLogicalColumns(held, x)) return false;
    const SolverLp fixed = withDiscreteFixed(held, x, settingsOf(model).feasibilityTol);
    return fixed.quadraticRows.empty() ? polishOnHighs(model, t, fixed, timeLimit, x)
                                       : polishByNlp(model, t, fixed, bound, timeLimit, x);
}

}  // namespace vdl::scip
