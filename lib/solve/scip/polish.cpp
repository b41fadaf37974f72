// The continuous part of a SCIP solution to a model with a quadratic
// objective, made exact.  SCIP carries x'Qx in an epigraph column held to
// its feasibility tolerance, so its point can sit off the continuous optimum
// for the integer values it chose; with those values fixed, what remains is
// a convex QP that HiGHS solves to its own, much tighter, tolerances.
#include "solve/scip/engine.h"

namespace vdl::scip {

bool polishContinuous(VDLmodel* model, const Translation& t, double timeLimit, std::vector<double>& x) {
    const SolverLp fixed = withDiscreteFixed(t.lp, x, dblParam(model->state->env, ParamId::FeasibilityTol));
    std::vector<double> polished;
    if (!solveContinuousQp(model, fixed, timeLimit, polished)) return false;
    if (polished.size() != x.size() || t.sense * (objectiveAt(t.lp, polished) - objectiveAt(t.lp, x)) > 0.0)
        return false;
    x = std::move(polished);
    return true;
}

}  // namespace vdl::scip
