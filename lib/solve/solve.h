// The solving side of a model: per-model solve state, the translation to
// HiGHS, one HiGHS run with callbacks and interrupts, and the results.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Highs.h"
#include "store/env.h"
#include "store/model.h"
#include "reform/solver_model.h"

namespace vdl {

struct CallbackData;
struct EngineResult;

// Everything a model keeps between and during solves.
struct SolveState {
    SolveState();
    ~SolveState();
    SolveState(const SolveState&) = delete;
    SolveState& operator=(const SolveState&) = delete;

    VDLcallback callback = nullptr;
    void* callbackUser = nullptr;
    std::atomic<bool> terminate{false};  // set by VDLterminate from any thread
    std::atomic<bool> busy{false};       // a solve, IIS, tuning run or batch submission runs
    std::atomic<std::thread::id> owner{};  // the thread running it (callbacks run there too)
    bool signalHandling = false;         // VDLsetsignal: Ctrl-C stops the next solve
    CallbackData* cbdata;                // the callback data handle of this model's events
    std::vector<std::vector<ParamChange>> tuneResults;  // best first
    std::vector<VDLenv*> concurrentEnvs, multiobjEnvs;
    // The HiGHS instance the model's solves reuse (solve/highs/optimize.cpp), made on
    // the first; making one costs more than solving a small model.
    std::unique_ptr<Highs> highs;
    std::chrono::steady_clock::time_point optimizeBegun;  // when the running VDLoptimize was called
};

// The solve state of a live model, made on first need.
SolveState& solveState(VDLmodel* model);

// Marks the model busy for the life of the guard; `ok()` is false (with the
// error recorded) when another long call already runs on it.
class BusyGuard {
public:
    explicit BusyGuard(VDLmodel* model);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    int result() const { return rc_; }

private:
    SolveState* state_ = nullptr;
    int rc_ = 0;
};

// --------------------------------------------------------------- translation

enum class ModelClass { LP, MIP, QP };

// The updated model as HiGHS takes it, plus what is needed to map results
// back.  Refusals (features HiGHS cannot solve, a non-convex objective) are
// recorded on the model and returned as an error code.
//
// General constraints, SOS constraints and piecewise-linear objective terms
// are reformulated exactly (solver_model.h): their auxiliary columns and
// rows follow the user's, whose numbering the solver model keeps.
struct Translation {
    HighsModel highs;
    ModelClass kind = ModelClass::LP;
    int sense = 1;              // 1 minimise, -1 maximise
    bool auxiliaries = false;   // the solver model has columns or rows beyond the user's
    std::vector<PwlTermInfo> pwl;
    std::vector<double> approximationError;  // per general constraint (SolverModel)
    // Set by the caller before translating: the model goes to SCIP (which
    // takes quadratic constraints, integers with a quadratic objective and
    // the `native` kinds), and the objective's convexity was checked already.
    bool forScip = false;
    bool objectiveChecked = false;
    NativeKinds native;
};
// What the translation is for: a solve takes every objective; tuning times
// solves of one objective; presolve derives a model from the translation,
// so it takes the user's elements only, without reformulations; the IIS
// search drops the objective (only feasibility matters) and takes linear
// rows and bounds only.
enum class Purpose { Solve, Tune, Presolve, IIS };
int translate(VDLmodel* model, Translation& out, Purpose purpose);

// ------------------------------------------------------------------- running

// Applies the environment's parameters that HiGHS has an equivalent for;
// `solve/highs/params.cpp` holds the one table.  Parameters beyond the table are
// accepted and stored but do not change the HiGHS run.
void applyParams(Highs& highs, const VDLenv* env, ModelClass kind);

// Why our own callback stopped HiGHS, when it did.
enum class StopReason { None, Terminate, BestBdStop, SolutionLimit, StopLevel };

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
};
RunOutcome runHighs(VDLmodel* model, Highs& highs, ModelClass kind, const VDLenv* paramEnv, bool userEvents = true);

// Status code of the run's outcome (VDL status codes 2..17).
int statusCode(const Highs& highs, const RunOutcome& run, ModelClass kind, const VDLenv* paramEnv);

// Loads the model into a Highs instance and applies the parameters of
// paramEnv; 0 or an error code recorded on the model.
int loadHighs(VDLmodel* model, Highs& highs, HighsModel&& hm, ModelClass kind, const VDLenv* paramEnv);

// The frame of every long call: marks the model busy, translates it and runs
// body(translation), turning exceptions into error codes.
template <typename F>
int onTranslatedModel(VDLmodel* model, Purpose purpose, F&& body) {
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        Translation t;
        if (int rc = translate(model, t, purpose)) return rc;
        return body(t);
    });
}

// The Start values given (columns and values), for a MIP start; start.cpp.
struct MipStart {
    std::vector<int> index;
    std::vector<double> value;
};
MipStart mipStart(const ModelState& s);

// Solves the updated model and stores the results (VDLoptimize's work).
int optimizeModel(VDLmodel* model);

// ------------------------------------------------------ multiple objectives

// The objectives of one priority, blended by weight, as costs over the
// solver model's columns; multiobj.cpp.
struct ObjectiveLevel {
    int priority = 0;
    std::vector<int> objectives;  // the numbers of the objectives blended
    std::vector<double> cost;
    double offset = 0.0;
    double absTol = 0.0, relTol = 0.0;
};
// Levels by decreasing priority; empty for a model with one objective.
std::vector<ObjectiveLevel> objectiveLevels(const ModelState& s, const Translation& t);
// Solves level by level on the loaded model, each level's optimum kept
// (within its tolerances) by a row while the next levels are solved; stops
// at the first level that does not solve to optimality.  The outcome is the
// last run's, with the run times of all levels.
RunOutcome solveLevels(VDLmodel* model, Highs& highs, ModelClass kind, const std::vector<ObjectiveLevel>& levels);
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
// Values of every objective at the solver model's solution `x`.
std::vector<double> objectiveValues(const ModelState& s, const Translation& t, const std::vector<double>& x);

// Solves a feasibility question on a translated model with some rows and
// bounds dropped, within timeLimit seconds, without output or user events:
// true when proven infeasible; *statusOut receives the status code.
bool provenInfeasible(VDLmodel* model, const HighsLp& lp, ModelClass kind, double timeLimit, int* statusOut);

// Copies the model's current state into a new, unconnected model (no
// callbacks); null when memory runs out.  Used by the batch store.
VDLmodel* snapshotModel(VDLmodel* model);

// Logs one line to the model's environment.
void logModel(VDLmodel* model, const std::string& line);

}  // namespace vdl
