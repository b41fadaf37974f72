#include "solve/objectives/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "solve/run/callback.h"

namespace vdl {
namespace {

// The MULTIOBJ event after a level: how many objectives are done, the
// solutions found so far, and the level's solution (user's columns).
void deliverLevelDone(VDLmodel* model, size_t objectivesDone, double runtime, int incumbents,
                      const SolverPoint& x) {
    CallbackData& cb = *solveState(model).cbdata;
    const size_t n = model->state->kind(ElemKind::Var).count;
    cb.values.clear();
    cb.values[kRuntime] = runtime;
    cb.values[kMultiObjObjCnt] = static_cast<double>(objectivesDone);
    cb.values[kMultiObjSolCnt] = incumbents;
    if (x && x->size() >= n) cb.solution.assign(x->begin(), x->begin() + static_cast<std::ptrdiff_t>(n));
    if (deliverEvent(model, cb, kMultiObj) != 0) solveState(model).terminate.store(true);
    cb.solution.clear();
}

// The level's line in the log: its place, its priority and the objectives
// it blends, by number, name and weight.
void logLevel(VDLmodel* model, size_t k, size_t count, const ObjectiveLevel& level) {
    std::string line = "Objective level " + std::to_string(k + 1) + " of " + std::to_string(count) + " (priority " +
                       std::to_string(level.priority) + "):";
    for (size_t i = 0; i < level.objectives.size(); ++i) {
        const Objective& o = model->state->objectives[static_cast<size_t>(level.objectives[i])];
        char weight[32];
        std::snprintf(weight, sizeof weight, "%g", o.weight);
        line += std::string(i ? "," : "") + " objective " + std::to_string(level.objectives[i]) +
                (o.name.empty() ? "" : " \"" + o.name + "\"") + (o.weight == 1.0 ? "" : std::string(" weight ") + weight);
    }
    logModel(model, line);
}

// A level after the first that finds no point within the rows keeping the
// levels before it, even widened: the last level's point holds those rows
// (within the tolerances it was found with), so the model has points and
// no claim that it has none stands.  HiGHS has found a level's optimum on
// a point that breaks a row by 4e-7 relative to its terms, where every
// exact point is worse, and then no point of the next level's finer
// tolerance within the kept row.  The levels end SUBOPTIMAL at the last
// level's point, which the solution check then takes or rejects.
void pointOutlivesLevel(VDLmodel* model, size_t k, LevelsOutcome& total) {
    logModel(model, "Objective level " + std::to_string(k + 1) +
                        " found no point within the rows keeping the levels before it, but level " +
                        std::to_string(k) + "'s point holds them: the model is not infeasible; its point "
                        "stands, suboptimal");
    total.status = VDL_SUBOPTIMAL;
}

}  // namespace

double levelValue(const ObjectiveLevel& level, const std::vector<double>& x) {
    double v = level.offset;
    for (size_t j = 0; j < level.cost.size() && j < x.size(); ++j) v += level.cost[j] * x[j];
    const QuadTerms& q = level.quadratic;
    for (size_t k = 0; k < q.size(); ++k) v += q.val[k] * x[q.row[k]] * x[q.col[k]];
    return v;
}

LevelsOutcome solveLevels(VDLmodel* model, LevelSolver& solver, const std::vector<ObjectiveLevel>& levels, int sense) {
    CallbackData& cb = *solveState(model).cbdata;
    // No level runs once the loop is left, by any way.
    struct LevelOver {
        CallbackData& cb;
        ~LevelOver() {
            cb.levelObjectives.clear();
            cb.stopLevel = false;
        }
    } over{cb};
    LevelsOutcome total;
    size_t objectivesDone = 0;
    double rowTol = kInfinity;  // the feasibility tolerance the kept rows need
    for (size_t k = 0; k < levels.size(); ++k) {
        const ObjectiveLevel& level = levels[k];
        LevelParams params(model, k);
        params.holdRowsWithin(rowTol);
        cb.levelObjectives = level.objectives;
        cb.stopLevel = false;
        logLevel(model, k, levels.size(), level);
        LevelRun run = solver.solve(level, params);
        cb.levelObjectives.clear();
        cb.stopLevel = false;
        total.runtime += run.runtime;
        total.env = params.takeEnv();
        if (run.error) {
            total.error = run.error;
            return total;
        }
        bool done = run.done && run.x;
        // A limit of the level's own ends the level, not the solve: its best
        // point is kept, or else the last level's, which holds every kept row.
        if (!done && params.ownLimit(run.status)) {
            if (!run.x) run.x = total.x;
            done = run.x.has_value();
        }
        if (done) objectivesDone += level.objectives.size();
        deliverLevelDone(model, objectivesDone, total.runtime, run.incumbents, run.x);
        // A level that ends without a point (a limit hit before it found
        // one) leaves the last level's point standing.
        if (k > 0 && !run.x && run.status == VDL_INFEASIBLE) {
            pointOutlivesLevel(model, k, total);
            break;
        }
        if (run.x) total.x = std::move(run.x);
        if (k + 1 == levels.size() || !done || solveState(model).terminate.load()) break;

        const double z = levelValue(level, *total.x);
        const double scale = std::max(1.0, std::fabs(z));
        const double allowed = std::max({level.absTol, level.relTol * std::fabs(z), 10.0 * kFinestRowTol * scale});
        rowTol = std::min(rowTol, allowed / (10.0 * scale));
        const double limit = z - level.offset;
        solver.keep(level, sense == 1 ? -kInfinity : limit - allowed, sense == 1 ? limit + allowed : kInfinity,
                    *total.x);
    }
    return total;
}

void setLevelObjective(SolverLp& lp, const ObjectiveLevel& level) {
    lp.cost = level.cost;
    lp.offset = level.offset;
    lp.quadratic = level.quadratic;
}

void keepLevel(SolverLp& lp, const ObjectiveLevel& level, double lo, double hi) {
    if (level.quadratic.size() == 0) {
        appendRow(lp, level.cost, lo, hi);
        return;
    }
    QConstr row;
    for (size_t j = 0; j < level.cost.size(); ++j)
        if (level.cost[j] != 0.0) {
            row.lind.push_back(static_cast<int>(j));
            row.lval.push_back(level.cost[j]);
        }
    row.q = level.quadratic;
    row.sense = lo <= -kInfinity ? '<' : '>';
    row.rhs = lo <= -kInfinity ? hi : lo;
    lp.quadraticRows.push_back(std::move(row));
}

LevelRun TranslatedLevels::solve(const ObjectiveLevel& level, const LevelParams& params) {
    setLevelObjective(t_.lp, level);
    LevelRun run = solve_(t_, start_, params);
    if (run.error || run.status != VDL_INFEASIBLE || (keptRows_.empty() && keptQuadraticRows_.empty())) return run;
    widenKeptRows();
    const double spent = run.runtime;
    run = solve_(t_, start_, params);
    run.runtime += spent;
    return run;
}

// The last level's point proves the kept rows leave one: a level's value
// found within the engine's tolerance (at a coarser one than this level
// runs with) cut off every point the finer tolerance admits.
void TranslatedLevels::widenKeptRows() {
    auto slack = [this](double value) { return feasTol_ * std::max(1.0, std::fabs(value)); };
    for (size_t i : keptRows_) {
        double& lo = t_.lp.rowLower[i];
        double& hi = t_.lp.rowUpper[i];
        if (lo > -kInfinity) lo -= slack(lo);
        if (hi < kInfinity) hi += slack(hi);
    }
    for (size_t i : keptQuadraticRows_) {
        QConstr& row = t_.lp.quadraticRows[i];
        row.rhs += (row.sense == '<' ? 1.0 : -1.0) * slack(row.rhs);
    }
    keptRows_.clear();
    keptQuadraticRows_.clear();
}

void TranslatedLevels::keep(const ObjectiveLevel& level, double lo, double hi, const std::vector<double>& x) {
    start_ = x;
    if (level.quadratic.size() == 0)
        keptRows_.push_back(t_.lp.numRows());
    else
        keptQuadraticRows_.push_back(t_.lp.quadraticRows.size());
    keepLevel(t_.lp, level, lo, hi);
}

void reportObjectiveValues(const ModelState& s, const Translation& t, const SolverPoint& solverX,
                           EngineResult& r) {
    // An earlier level's point where the last run found none, unless that
    // run claims the model has no point to report.
    const bool noPoint = r.status == VDL_INFEASIBLE || r.status == VDL_INF_OR_UNBD || r.status == VDL_UNBOUNDED;
    if (!r.primal && solverX && !noPoint) {
        r.primal = true;
        r.x.emplace(solverX->begin(), solverX->begin() + static_cast<std::ptrdiff_t>(s.kind(ElemKind::Var).count));
        r.rowActivity.reset();
    }
    if (!r.primal || !solverX) {
        r.primal = false;
        r.x.reset();
        return;
    }
    r.objectiveValues = objectiveValues(s, t, *solverX);
    r.objective = r.objectiveValues[0];
    // The other solutions of the last run are valued by a blend of objectives.
    r.found.clear();
    r.bound.reset();
    r.gap = false;
    r.rc.reset();
    r.pi.reset();
    r.qcpi.reset();
    r.vbasis.reset();
    r.cbasis.reset();
    r.sensitivityDue = false;
}

}  // namespace vdl
