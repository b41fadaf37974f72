// The continuous part of a SCIP solution to a convex model with discrete
// columns, made exact.  SCIP carries x'Qx in an epigraph column and cones in
// its nonlinear rows, each held to its absolute feasibility tolerance, so its
// point can sit off the continuous optimum for the integer values it chose
// (a cone with a right-hand side of 0.0025 violated by 1e-4 of its size).
// With those values fixed, what remains is a convex QP, which HiGHS solves
// to its own, much tighter, tolerances, or a convex QCP, which the conic
// interior-point method solves (the one behind SCIP when that fails).  Each
// optimum is taken only with its certificate.
#include "solve/scip/engine.h"
#include "solve/solution_check.h"

namespace vdl::scip {
namespace {

bool polishOnHighs(VDLmodel* model, const Translation& t, const SolverLp& fixed, double timeLimit,
                   std::vector<double>& x) {
    std::vector<double> polished;
    if (!solveContinuousQp(model, fixed, timeLimit, polished)) return false;
    if (polished.size() != x.size() || t.sense * (objectiveAt(t.lp, polished) - objectiveAt(t.lp, x)) > 0.0)
        return false;
    x = std::move(polished);
    return true;
}

// The interior-point optimum for the fixed discrete values is the exact
// completion of SCIP's point; its objective may be a little worse than that
// of SCIP's point, which the tolerance let past the cone.
bool polishByNlp(VDLmodel* model, const Translation& t, const SolverLp& fixed, double timeLimit,
                 std::vector<double>& x) {
    const ModelState& s = *model->state;
    const size_t n = s.kind(ElemKind::Var).count;
    auto passes = [&](const std::vector<double>& point) {
        const std::vector<double> user(point.begin(), point.begin() + static_cast<std::ptrdiff_t>(n));
        return checkSolution(s, user, t.approximationError).feasible;
    };
    std::vector<double> conic;
    if (solveConvexByConic(model, fixed, timeLimit, conic) && conic.size() == x.size() && passes(conic)) {
        x = std::move(conic);
        return true;
    }
    const char* why = nullptr;
    const Api* api = scipApi(&why);
    if (!api) return false;
    EngineResult r;
    bool decided = false;
    try {
        Instance inst(*api);
        if (solveByNlp(model, fixed, inst, timeLimit, r, &decided)) return false;
    } catch (const CallFailed&) {
        return false;
    }
    if (!decided || r.status != VDL_OPTIMAL || !r.x || r.x->size() != x.size() || !passes(*r.x)) return false;
    x = std::move(*r.x);
    return true;
}

}  // namespace

bool polishContinuous(VDLmodel* model, const Translation& t, double timeLimit, std::vector<double>& x) {
    const SolverLp fixed = withDiscreteFixed(t.lp, x, dblParam(model->state->env, ParamId::FeasibilityTol));
    return fixed.quadraticRows.empty() ? polishOnHighs(model, t, fixed, timeLimit, x)
                                       : polishByNlp(model, t, fixed, timeLimit, x);
}

}  // namespace vdl::scip
