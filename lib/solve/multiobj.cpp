// Multiple objectives, solved hierarchically: objectives of higher priority
// first, objectives of equal priority blended by their weights.  After a
// level is solved to optimality with value z, a row keeps its blended
// objective within the level's allowed degradation,
//     max(absTol, relTol * |z|)   (the largest tolerances of the level),
// above z when minimising (below when maximising), while the next levels
// are solved on the same HiGHS instance (an LP restarts from the last basis,
// a MIP from the last solution).  All objectives share the model sense.
#include <algorithm>
#include <cmath>
#include <map>

#include "solve/callback.h"
#include "solve/solve.h"

namespace vdl {

std::vector<ObjectiveLevel> objectiveLevels(const ModelState& s, const Translation& t) {
    std::vector<ObjectiveLevel> levels;
    if (s.objectives.size() <= 1) return levels;
    const std::vector<double>& cost0 = t.highs.lp_.col_cost_;  // objective 0 with its piecewise-linear terms
    const size_t total = cost0.size(), n = s.kind(ElemKind::Var).count;
    std::map<int, ObjectiveLevel, std::greater<int>> byPriority;
    for (size_t k = 0; k < s.objectives.size(); ++k) {
        const Objective& o = s.objectives[k];
        ObjectiveLevel& level = byPriority[o.priority];
        level.priority = o.priority;
        level.objectives.push_back(static_cast<int>(k));
        level.cost.resize(total, 0.0);
        if (k == 0) {
            for (size_t j = 0; j < total; ++j) level.cost[j] += o.weight * cost0[j];
        } else {
            for (size_t j = 0; j < n; ++j) level.cost[j] += o.weight * objectiveCoeff(s, k, j);
        }
        level.offset += o.weight * objectiveConstant(s, k);
        level.absTol = std::max(level.absTol, o.absTol);
        level.relTol = std::max(level.relTol, o.relTol);
    }
    for (auto& [priority, level] : byPriority) levels.push_back(std::move(level));
    return levels;
}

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
        highs.addRow(lo, hi, static_cast<HighsInt>(index.size()), index.data(), value.data());
        if (kind == ModelClass::MIP && previous.size() == static_cast<size_t>(cols)) {
            HighsSolution start;
            start.col_value = previous;
            highs.setSolution(start);
        }
    }
    return total;
}

std::vector<double> objectiveValues(const ModelState& s, const Translation& t, const std::vector<double>& x) {
    const size_t n = s.kind(ElemKind::Var).count;
    std::vector<double> values(s.objectives.size(), 0.0);
    if (x.size() < n) return values;
    for (size_t k = 0; k < values.size(); ++k) {
        double v = objectiveConstant(s, k);
        for (size_t j = 0; j < n; ++j) v += objectiveCoeff(s, k, j) * x[j];
        values[k] = v;
    }
    // Objective 0 has no quadratic terms here (refused with several
    // objectives); its piecewise-linear terms are evaluated at x.
    for (const PwlTermInfo& p : t.pwl)
        values[0] += p.convex ? pwlValue(s.pwlobj[static_cast<size_t>(p.col)], x[static_cast<size_t>(p.col)])
                              : x[static_cast<size_t>(p.value)];
    return values;
}

}  // namespace vdl
