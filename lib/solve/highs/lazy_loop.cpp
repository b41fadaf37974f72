// Lazy rows on HiGHS, whose search takes no rows from a callback: the
// callback sees each incumbent (MIPSOL) and hands in the rows that cut it
// off; after the run the rows that the optimum violates are added to the
// model and it is solved again, starting from the best incumbent the rows
// accept, until an optimum violates none of the rows handed in.  Each round
// solves a relaxation of the model with all its lazy rows, so the first
// optimum that satisfies them is the model's optimum: the loop is exact.
// HiGHS's log shows the first round; each later round, a search of its own
// that would repeat it, is one line.
#include <cmath>

#include "solve/run/callback.h"
#include "solve/run/run_events.h"
#include "solve/engine_result.h"
#include "solve/highs/highs_run.h"
#include "store/params.h"

namespace vdl {
namespace {

// False when HiGHS refuses one of the rows.
bool addRows(Highs& highs, const std::vector<CallbackRow>& rows) {
    for (const CallbackRow& r : rows) {
        const double lo = r.sense == '<' ? -kHighsInf : r.rhs, hi = r.sense == '>' ? kHighsInf : r.rhs;
        std::vector<HighsInt> index(r.ind.begin(), r.ind.end());
        if (highs.addRow(lo, hi, static_cast<HighsInt>(index.size()), index.data(), r.val.data()) ==
            HighsStatus::kError)
            return false;
    }
    return true;
}

// HiGHS may end with a solution its improving-solution events never showed
// (found in presolve, or completed from a start): the callback sees it now.
void showFinalSolution(VDLmodel* model, const Highs& highs, const std::vector<double>& x) {
    CallbackData& cb = *solveState(model).cbdata;
    if (x == cb.shown) return;
    EventSink sink(model, solveState(model), cb);
    const HighsInfo& info = highs.getInfo();
    Incumbent inc{x, info.objective_function_value, clampInfinity(info.mip_dual_bound),
                  static_cast<double>(info.mip_node_count)};
    deliverIncumbent(sink, inc);
}

void logRound(VDLmodel* model, const Highs& highs, int round, size_t rows) {
    std::string line = "Lazy rows round " + std::to_string(round) + " (" + std::to_string(rows) +
                       (rows == 1 ? " row" : " rows") + " handed in): " +
                       highs.modelStatusToString(highs.getModelStatus());
    if (highs.getInfo().primal_solution_status == kSolutionStatusFeasible)
        line += ", objective " + formatDouble(highs.getInfo().objective_function_value);
    logModel(model, line);
}

}  // namespace

RunOutcome solveWithLazyRows(VDLmodel* model, Highs& highs, ModelClass kind, LazyOutcome& out) {
    const VDLenv* env = model->state->env;
    CallbackData& cb = *solveState(model).cbdata;
    const size_t n = model->state->kind(ElemKind::Var).count;
    const double tol = settingsOf(model).feasibilityTol;
    const int sense = highs.getLp().sense_ == ObjSense::kMaximize ? -1 : 1;
    std::vector<double> start;
    double startObjective = 0.0;
    RunOutcome total;
    int rounds = 0;
    // All rows handed in during the solve, those of its earlier roads too.
    std::vector<CallbackRow>& every = cb.solveLazyRows;
    const size_t carried = every.size();
    // HiGHS refuses a coefficient at its large matrix value and reads a side
    // at its infinite bound as no side at all.
    const HighsOptions& options = highs.getOptions();
    cb.rowLimits = {"HiGHS", options.large_matrix_value, options.infinite_bound};
    const bool output = options.output_flag;
    if (!addRows(highs, every)) {
        out.rowRefused = true;
        return total;
    }
    for (;;) {
        cb.lazyRows.clear();
        cb.shown.clear();
        cb.accepted.clear();
        const RunOutcome run = runHighs(model, highs, kind, env);
        if (++rounds == 1) highs.setOptionValue("output_flag", false);
        else logRound(model, highs, rounds, every.size() - carried);
        total.status = run.status;
        total.stop = run.stop;
        total.runtime += run.runtime;
        total.incumbents += run.incumbents;
        const HighsSolution& solution = highs.getSolution();
        const bool valued = solution.value_valid && solution.col_value.size() >= n;
        const std::vector<double> x =
            valued ? std::vector<double>(solution.col_value.begin(), solution.col_value.begin() + n)
                   : std::vector<double>();
        const bool optimal = statusCode(highs, run, kind, env) == 2 && valued;
        if (optimal) showFinalSolution(model, highs, x);
        if (!cb.accepted.empty() && (start.empty() || sense * (cb.acceptedObjective - startObjective) < 0)) {
            start = cb.accepted;
            startObjective = cb.acceptedObjective;
        }
        std::vector<CallbackRow> rows = std::move(cb.lazyRows);
        cb.lazyRows.clear();
        every.insert(every.end(), rows.begin(), rows.end());
        // The pool keeps the solutions of the last round that no row cuts off.
        total.pool.clear();
        for (const PoolSolution& p : run.pool)
            if (!anyViolated(every, p.x, tol)) total.pool.push_back(p);
        if (!optimal) {
            out.cutOff = valued && anyViolated(every, x, tol);
            out.best = start;
            out.bestObjective = startObjective;
            break;
        }
        if (!anyViolated(rows, x, tol)) break;
        // Solving again without the rows would find the same solution.
        if (!addRows(highs, rows)) {
            out.rowRefused = true;
            break;
        }
        if (!start.empty()) {
            std::vector<HighsInt> index(n);
            for (size_t j = 0; j < n; ++j) index[j] = static_cast<HighsInt>(j);
            highs.setSolution(static_cast<HighsInt>(n), index.data(), start.data());
        }
    }
    highs.setOptionValue("output_flag", output);
    const std::string earlier = carried ? " (and " + std::to_string(carried) + " from earlier roads)" : "";
    logModel(model, "Lazy constraints: " + std::to_string(rounds) + " rounds, " +
                        std::to_string(every.size() - carried) + " rows handed in" + earlier);
    return total;
}

void reportAcceptedSolution(const LazyOutcome& lazy, EngineResult& r) {
    if (!lazy.cutOff) return;
    r.primal = !lazy.best.empty();
    r.objective = lazy.bestObjective;
    r.objectiveValues.clear();
    r.x.reset();
    r.rowActivity.reset();
    r.found.clear();
    if (r.primal) r.x = lazy.best;
}

}  // namespace vdl
