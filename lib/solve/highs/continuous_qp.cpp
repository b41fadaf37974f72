/*
 * Solves a continuous QP on a Highs instance of its own and hands its point back only once the
 * duals, or else a linearisation at that point, certify it.
 */
#include <algorithm>

#include "solve/proof/dual_bound.h"
#include "solve/engine.h"
#include "solve/highs/highs_run.h"

namespace vdl {

void boundQpIterations(Highs& highs, const SolverLp& lp) {
    const auto size = static_cast<HighsInt>(lp.numCols() + lp.numRows());
    // 600 columns and rows together get 12000 iterations; up to 500 the floor of 10000 holds.
    highs.setOptionValue("qp_iteration_limit", std::max<HighsInt>(10000, 20 * size));
}

bool solveContinuousQp(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>& x) {
    const VDLenv* env = model->state->env;
    Highs highs;
    if (loadHighs(model, highs, lp, ModelClass::QP, env)) return false;
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("time_limit", std::max(timeLimit, 0.0));
    boundQpIterations(highs, lp);
    const RunOutcome run = runHighs(model, highs, ModelClass::QP, env, false);
    if (statusCode(highs, run, ModelClass::QP, env) != VDL_OPTIMAL) return false;
    const std::vector<double>& point = highs.getSolution().col_value;
    // The linearisation gets only the time the run left over; x is written after a certificate
    // alone.
    if (!highsOptimumCertified(model, highs) &&
        !certifiedByLinearisation(model, lp, point, std::max(0.0, timeLimit - run.runtime), "HiGHS"))
        return false;
    x = point;
    return true;
}

}  // namespace vdl
