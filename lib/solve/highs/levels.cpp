// The levels of a multi-objective model solved on one HiGHS instance.  After
// a level is solved to optimality with value z, a row keeps its blended
// objective within the level's allowed degradation,
//     max(absTol, relTol * |z|)   (the largest tolerances of the level)
// plus the slack of HiGHS's feasibility tolerance,
// above z when minimising (below when maximising), while the next levels
// are solved on the same instance (an LP restarts from the last basis, a
// MIP from the last solution).
#include <algorithm>
#include <cmath>

#include "solve/callback.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

// The MULTIOBJ event after a level: how many objectives are done, the
// solutions found so far, and the level's solution (user's columns).
void deliverLevelDone(VDLmodel* model, Highs& highs, size_t objectivesDone, const RunOutcome& total) {
    CallbackData& cb = *solveState(model).cbdata;
    const size_t n = model->state->kind(ElemKind::Var).count;
    const std::vector<double>& x = highs.getSolution().col_value;
    cb.values.clear();
    cb.values[kRuntime] = total.runtime;
    cb.values[kMultiObjObjCnt] = static_cast<double>(objectivesDone);
    cb.values[kMultiObjSolCnt] = total.incumbents;
    if (x.size() >= n) cb.solution.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    if (deliverEvent(model, cb, kMultiObj) != 0) solveState(model).terminate.store(true);
    cb.solution.clear();
}

}  // namespace

RunOutcome solveLevels(VDLmodel* model, Highs& highs, ModelClass kind, const std::vector<ObjectiveLevel>& levels) {
    const ModelState& s = *model->state;
    CallbackData& cb = *solveState(model).cbdata;
    const HighsInt cols = highs.getNumCol();
    const bool minimise = highs.getLp().sense_ == ObjSense::kMinimize;
    RunOutcome total;
    size_t objectivesDone = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        const ObjectiveLevel& level = levels[k];
        highs.changeColsCost(0, cols - 1, level.cost.data());
        highs.changeObjectiveOffset(level.offset);
        cb.levelObjectives = level.objectives;
        cb.stopLevel = false;
        const RunOutcome run = runHighs(model, highs, kind, s.env);
        cb.levelObjectives.clear();
        cb.stopLevel = false;
        total.status = run.status;
        total.stop = run.stop;
        total.runtime += run.runtime;
        total.incumbents = run.incumbents;  // the solutions of the last level's run
        // A level stopped by the callback ends with its best solution so far.
        const bool stopped = run.stop == StopReason::StopLevel &&
                             highs.getInfo().primal_solution_status == kSolutionStatusFeasible;
        const bool done = statusCode(highs, run, kind, s.env) == 2 || stopped;
        if (done) objectivesDone += level.objectives.size();
        deliverLevelDone(model, highs, objectivesDone, total);
        if (k + 1 == levels.size() || !done || solveState(model).terminate.load()) break;

        const double z = highs.getInfo().objective_function_value;
        // HiGHS reaches z on a point that may use its feasibility tolerance
        // (seen without presolve: -2.9999975 where every exact point gives
        // at most -3); a row at z itself then cuts off every exact point and
        // the next level ends infeasible.  The row allows one tolerance,
        // relative to |z|, more.
        const double slack = dblParam(s.env, ParamId::FeasibilityTol) * std::max(1.0, std::fabs(z));
        const double allowed = std::max(level.absTol, level.relTol * std::fabs(z)) + slack;
        std::vector<HighsInt> index;
        std::vector<double> value;
        for (HighsInt j = 0; j < cols; ++j)
            if (level.cost[j] != 0.0) {
                index.push_back(j);
                value.push_back(level.cost[j]);
            }
        const double limit = z - level.offset;
        const double lo = minimise ? -kHighsInf : limit - allowed, hi = minimise ? limit + allowed : kHighsInf;
        const std::vector<double> previous = highs.getSolution().col_value;
        highs.addRow(lo, hi, static_cast<HighsInt>(index.size()), index.data(), value.data());
        if (kind == ModelClass::MIP && previous.size() == static_cast<size_t>(cols)) {
            HighsSolution start;
            start.col_value = previous;
            highs.setSolution(start);
        }
    }
    return total;
}

}  // namespace vdl
