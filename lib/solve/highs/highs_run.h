// The HiGHS side of solving: the solver model converted at HiGHS's edge,
// its parameters, one run with callbacks and interrupts, and the services
// built on HiGHS runs (levels of objectives, lazy rows by re-solving,
// feasibility questions).  Only lib/solve/highs/ and the services that solve
// on HiGHS alone (IIS, tuning, presolve) include this.
#pragma once
#include <cmath>
#include <functional>

#include "Highs.h"
#include "solve/engine_result.h"
#include "solve/objectives/levels.h"
#include "solve/solve.h"

namespace vdl {

// A bound as HiGHS takes it: ours at or beyond 1e100 is HiGHS's infinity.
inline double highsBound(double v) {
    if (v >= kInfinity) return kHighsInf;
    if (v <= -kInfinity) return -kHighsInf;
    return v;
}
// A value HiGHS gives as ours: its infinity (and ours or beyond) is 1e100.
inline double fromHighs(double v) {
    return std::isinf(v) || std::fabs(v) >= kInfinity ? std::copysign(kInfinity, v) : v;
}

// The solver model as HiGHS's model (convert.cpp).  The second form takes
// the columns, rows and matrix of `lp` over, leaving them empty: HiGHS then
// holds the only copy of the model's arrays.
HighsModel toHighs(const SolverLp& lp);
HighsModel toHighs(SolverLp&& lp);
// HiGHS's MIP search derives activity and objective bounds from the
// columns' bounds and breaks once they pass its infinity (1e20): with an
// integer column bounded at 5e19 its LP relaxation ended "Empty" and its
// RENS heuristic crashed, at 1e18 it called a worse point optimal.  A
// solve hands such bounds of integer columns past 2^53, where a double no
// longer holds every integer, over as infinite (kLargestIntegerBound): a
// relaxation, whose point the solution check holds to the true bounds and
// whose unbounded claims the ray LP checks against them (claims.h).
void relaxHugeIntegerBounds(Highs& highs);

// Empties the columns, rows and matrix of `lp`, as toHighs(SolverLp&&) does.
void releaseArrays(SolverLp& lp);
HighsVarType highsType(ColumnType type);

// Applies the environment's parameters that HiGHS has an equivalent for;
// `solve/highs/params.cpp` holds the one table.  Parameters beyond the table are
// accepted and stored but do not change the HiGHS run.
void applyParams(Highs& highs, const VDLenv* env, ModelClass kind);

// One HiGHS run on the calling thread: routes HiGHS's log to the model's
// environment, delivers the user callback's events, honours VDLterminate,
// Ctrl-C (after VDLsetsignal) and BestBdStop.  `where` lists nothing but the
// events the run can deliver.  userEvents false keeps the user callback out
// (inner solves of the IIS search and of tuning).
struct RunOutcome {
    HighsStatus status = HighsStatus::kError;
    StopReason stop = StopReason::None;
    double runtime = 0.0;
    int incumbents = 0;
    // The improving solutions of a MIP run over the user's columns, best
    // first, at most PoolSolutions of them.
    std::vector<PoolSolution> pool;
    // The run did not start: TimeLimit was spent (TIME_LIMIT, whatever the
    // instance holds from an earlier run).
    bool timeSpent = false;
};
RunOutcome runHighs(VDLmodel* model, Highs& highs, ModelClass kind, const VDLenv* paramEnv, bool userEvents = true);

// Throws std::bad_alloc when the address space has no room for the worker
// threads HiGHS starts at its first run on the calling thread
// (worker_room.cpp); called before every run.
void ensureWorkerRoom(const Highs& highs);

// Status code of the run's outcome (VDL status codes 2..17).
int statusCode(const Highs& highs, const RunOutcome& run, ModelClass kind, const VDLenv* paramEnv);

// Loads the model into a Highs instance and applies the parameters of
// paramEnv; 0 or an error code recorded on the model.
int loadHighs(VDLmodel* model, Highs& highs, HighsModel&& hm, ModelClass kind, const VDLenv* paramEnv);
// The same for the solver model, a QP's Hessian regularised only where it
// needs it.
int loadHighs(VDLmodel* model, Highs& highs, const SolverLp& lp, ModelClass kind, const VDLenv* paramEnv);

// HiGHS's active-set QP method can cycle on a degenerate QP: its iterations
// bounded by a budget that grows with the model, after which the run ends
// at the iteration limit without an optimum.
void boundQpIterations(Highs& highs, const SolverLp& lp);

// Whether HiGHS's optimum of the continuous LP or QP it holds is certified
// by its duals (dual_bound.h); logs why not (certificate.cpp).
bool highsOptimumCertified(VDLmodel* model, const Highs& highs);

// Solves level by level on the loaded model, each level's optimum kept
// (within its tolerances) by a row while the next levels are solved; stops
// at the first level that does not solve to optimality (solve/objectives/levels.h).
// setOptions(env) sets the instance's options for a run with env's
// parameters, for a level with parameters of its own.  The outcome: the
// last run's, with the run times of all levels; the point of the last level
// that found one (none when none did); the last level's parameters; the
// status that replaces the last run's (LevelsOutcome).
using HighsOptionsFn = std::function<void(const VDLenv*)>;
struct HighsLevelsOutcome {
    RunOutcome last;
    SolverPoint x;
    OwnedEnv env;
    int status = 0;  // replaces the last run's status (0: none; LevelsOutcome)
};
HighsLevelsOutcome solveLevels(VDLmodel* model, Highs& highs, ModelClass kind,
                               const std::vector<ObjectiveLevel>& levels, const HighsOptionsFn& setOptions);
// A MIP solved with the lazy rows its callback hands in: solved, the rows
// that cut off the optimum added, solved again from the best incumbent they
// accept, until the optimum violates none (highs/lazy_loop.cpp).  When it
// stops early (a limit, an interrupt) on a solution its rows cut off, `out`
// holds the best incumbent they accept, which the results report instead.
struct LazyOutcome {
    bool rowRefused = false;  // HiGHS refused a row handed in: the loop cannot go on
    bool cutOff = false;
    std::vector<double> best;  // empty when no incumbent was accepted
    double bestObjective = 0.0;
};
RunOutcome solveWithLazyRows(VDLmodel* model, Highs& highs, ModelClass kind, LazyOutcome& out);
// Puts that incumbent (or no solution) in `r` in place of the run's.
void reportAcceptedSolution(const LazyOutcome& lazy, EngineResult& r);
// Solves a feasibility question on a translated model with some rows and
// bounds dropped, within timeLimit seconds, without output or user events:
// true when proven infeasible; *statusOut receives the status code.
bool provenInfeasible(VDLmodel* model, const HighsLp& lp, ModelClass kind, double timeLimit, int* statusOut);

}  // namespace vdl
