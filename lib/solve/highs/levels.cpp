// The levels of a multi-objective model solved on one HiGHS instance.  After
// a level is solved to optimality with value z, a row keeps its blended
// objective within the level's allowed degradation,
//     max(absTol, relTol * |z|)   (the largest tolerances of the level),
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
    struct LevelRow {
        HighsInt row;
        double lo, hi, value;
    };
    std::vector<LevelRow> levelRows;
    for (size_t k = 0; k < levels.size(); ++k) {
        const ObjectiveLevel& level = levels[k];
        highs.changeColsCost(0, cols - 1, level.cost.data());
        highs.changeObjectiveOffset(level.offset);
        cb.levelObjectives = level.objectives;
        cb.stopLevel = false;
        RunOutcome run = runHighs(model, highs, kind, s.env);
        if (!levelRows.empty() && statusCode(highs, run, kind, s.env) == VDL_INFEASIBLE) {
            // The last level's point proves this one feasible: HiGHS reached
            // a level's value on a point that used its feasibility tolerance
            // (seen without presolve: -2.9999975 where every exact point
            // gives at most -3), so the row at that value cut off every exact
            // point.  The rows of the levels solved get one tolerance,
            // relative to their value, more, and the level runs again.
            const double feasTol = dblParam(s.env, ParamId::FeasibilityTol);
            for (const LevelRow& r : levelRows) {
                const double slack = feasTol * std::max(1.0, std::fabs(r.value));
                highs.changeRowBounds(r.row, r.lo <= -kHighsInf ? r.lo : r.lo - slack, r.hi >= kHighsInf ? r.hi : r.hi + slack);
            }
            const double spent = run.runtime;
            run = runHighs(model, highs, kind, s.env);
            run.runtime += spent;
        }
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
        const double allowed = std::max(level.absTol, level.relTol * std::fabs(z));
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
        levelRows.push_back({highs.getNumRow(), lo, hi, limit});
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
