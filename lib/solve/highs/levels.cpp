// The levels of a multi-objective model (solve/objectives/levels.h) solved on one HiGHS
// instance: each level's costs replace the last, each kept optimum is a row
// of the instance, and the next level restarts from the last basis (an LP)
// or solution (a MIP).  TimeLimit counts from the call for every level, the
// time between levels (the callback's MULTIOBJ events) included.  A level
// with parameters of its own runs with the instance's options set afresh
// for them, and so does the level after it.
#include <algorithm>
#include <cmath>

#include "solve/engine.h"
#include "solve/highs/highs_run.h"
#include "solve/highs/unbounded.h"
#include "solve/objectives/levels.h"

namespace vdl {
namespace {

class HighsLevels : public LevelSolver {
public:
    HighsLevels(VDLmodel* model, Highs& highs, ModelClass kind, const HighsOptionsFn& setOptions)
        : model_(model), highs_(highs), kind_(kind), setOptions_(setOptions) {}

    LevelRun solve(const ObjectiveLevel& level, const LevelParams& params) override {
        // HiGHS's limit reads its run clock, which adds up over the levels'
        // runs only; a level left no time does not run.
        const double left = params.timeLeft();
        if (left <= 0.0) {
            last = RunOutcome{};
            last.status = HighsStatus::kWarning;  // as a run HiGHS stops at its time limit
            last.timeSpent = true;
            LevelRun run;
            run.status = VDL_TIME_LIMIT;
            return run;
        }
        const VDLenv* env = params.env();
        if (params.anyOwn() || ownOptions_) setOptions_(env);
        ownOptions_ = params.anyOwn();
        highs_.setOptionValue("time_limit", timeLimit(left));
        const HighsInt cols = highs_.getNumCol();
        highs_.changeColsCost(0, cols - 1, level.cost.data());
        highs_.changeObjectiveOffset(level.offset);
        last = runHighs(model_, highs_, kind_, env);
        if (!kept_.empty() && statusCode(highs_, last, kind_, env) == VDL_INFEASIBLE) widenAndRerun(env);
        // HiGHS has called an unbounded level of a continuous model
        // infeasible: checked as a single objective's run is.  A run again
        // under the settling options leaves them set, so the next level
        // sets its options afresh.
        if (kind_ != ModelClass::MIP && statusCode(highs_, last, kind_, env) == VDL_INFEASIBLE &&
            confirmInfeasible(model_, highs_, kind_, env, last, timeLimit(params.timeLeft())))
            ownOptions_ = true;
        LevelRun run;
        run.runtime = last.runtime;
        run.incumbents = last.incumbents;
        run.status = statusCode(highs_, last, kind_, env);
        const bool feasible = highs_.getInfo().primal_solution_status == kSolutionStatusFeasible;
        const bool optimal = run.status == VDL_OPTIMAL;
        // A level stopped by the callback ends with its best solution so far.
        run.done = optimal || (last.stop == StopReason::StopLevel && feasible);
        // A model without columns ends optimal (HiGHS: "Empty") with no
        // solution status, its point the empty one.
        const std::vector<double>& x = highs_.getSolution().col_value;
        if ((feasible || optimal) && x.size() == static_cast<size_t>(highs_.getNumCol())) run.x = x;
        return run;
    }

    void keep(const ObjectiveLevel& level, double lo, double hi, const std::vector<double>& x) override {
        std::vector<HighsInt> index;
        std::vector<double> value;
        for (size_t j = 0; j < level.cost.size(); ++j)
            if (level.cost[j] != 0.0) {
                index.push_back(static_cast<HighsInt>(j));
                value.push_back(level.cost[j]);
            }
        kept_.push_back({highs_.getNumRow(), lo, hi});
        highs_.addRow(highsBound(lo), highsBound(hi), static_cast<HighsInt>(index.size()), index.data(),
                      value.data());
        if (kind_ == ModelClass::MIP && x.size() == static_cast<size_t>(highs_.getNumCol())) {
            HighsSolution start;
            start.col_value = x;
            highs_.setSolution(start);
        }
    }

    RunOutcome last;  // the last level's run

private:
    struct KeptRow {
        HighsInt row;
        double lo, hi;  // one of them finite: the level's kept value
    };

    // The last level's point proves this one feasible: HiGHS reached a
    // level's value on a point that used its feasibility tolerance (seen
    // without presolve: -2.9999975 where every exact point gives at most -3),
    // so the row at that value cut off every exact point.  The kept rows get
    // one of the model's tolerances, relative to their value, more, and the
    // level runs again.
    void widenAndRerun(const VDLenv* env) {
        const double feasTol = settingsOf(model_).feasibilityTol;
        for (const KeptRow& r : kept_) {
            const double value = r.lo > -kInfinity ? r.lo : r.hi;
            const double slack = feasTol * std::max(1.0, std::fabs(value));
            highs_.changeRowBounds(r.row, highsBound(r.lo > -kInfinity ? r.lo - slack : r.lo),
                                   highsBound(r.hi < kInfinity ? r.hi + slack : r.hi));
        }
        const double spent = last.runtime;
        last = runHighs(model_, highs_, kind_, env);
        last.runtime += spent;
    }

    // HiGHS's time_limit for `left` more seconds: the simplex method's limit
    // reads the instance's run clock, which adds up over the levels' runs;
    // the MIP solver's reads a clock of its own, started with each run (a
    // MIP level given the run clock's time as well overran TimeLimit).
    double timeLimit(double left) const {
        if (left >= kInfinity) return kHighsInf;
        return kind_ == ModelClass::MIP ? left : highs_.getRunTime() + left;
    }

    std::vector<KeptRow> kept_;
    VDLmodel* model_;
    Highs& highs_;
    ModelClass kind_;
    const HighsOptionsFn& setOptions_;
    bool ownOptions_ = false;  // the options differ from the model's: a level's own, or settling ones
};

}  // namespace

HighsLevelsOutcome solveLevels(VDLmodel* model, Highs& highs, ModelClass kind,
                               const std::vector<ObjectiveLevel>& levels, const HighsOptionsFn& setOptions) {
    HighsLevels solver(model, highs, kind, setOptions);
    const int sense = highs.getLp().sense_ == ObjSense::kMinimize ? 1 : -1;
    LevelsOutcome outcome = solveLevels(model, solver, levels, sense);
    HighsLevelsOutcome total{std::move(solver.last), std::move(outcome.x), std::move(outcome.env), outcome.status};
    total.last.runtime = outcome.runtime;
    return total;
}

}  // namespace vdl
