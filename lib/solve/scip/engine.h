// Inside the SCIP engine: the instance, the checked-call convention, and the
// pieces the engine is made of (translation, parameters, run, NLP path).
#pragma once
#include <string>
#include <vector>

#include "solve/engine.h"
#include "solve/engine_result.h"
#include "solve/run/run_events.h"
#include "solve/scip/api.h"

namespace vdl::scip {

// A failed SCIP call inside the engine; turned into an error code at the
// engine boundary.
struct CallFailed {
    Retcode code;
    const char* call;
};
inline void check(Retcode rc, const char* call) {
    if (rc != kOkay) throw CallFailed{rc, call};
}
// Calls a function of the table `api` and checks its result.
#define VDL_SCIP_CALL(api, fn, ...) ::vdl::scip::check((api).fn(__VA_ARGS__), #fn)

// One SCIP instance with the default plugins and an empty problem, freed
// with the object; Ctrl-C is left to the library (misc/catchctrlc off), and
// the presolve reductions seen to lose optima on small models are off.
class Instance {
public:
    explicit Instance(const Api& api);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    Scip* get() const { return scip_; }
    const Api& api;
    // Bounds, sides and values at or beyond SCIP's infinity as its infinity.
    double bound(double v) const;
    // SCIP's infinite values as the library's (1e100).
    double fromScip(double v) const;

private:
    void useIpoptOptions();

    Scip* scip_ = nullptr;
    double infinity_ = 1e20;
    std::string ipoptOptions_;  // the path of Ipopt's options file, or empty
};

// The SCIP problem built from a translated model: the solver model's
// columns (the user's first) and, when the objective is quadratic, the
// column that carries it (minimised or maximised with it).
struct Problem {
    std::vector<Var*> vars;
    Var* epigraph = nullptr;
};

// Thrown while the problem is built once the model's TimeLimit is spent: a
// problem of millions of columns takes seconds to build, and SCIP would only
// stop it after taking it whole.
struct TimeSpent {};

// What a problem is built for: a solve, or presolve, whose transformed
// problem is read back as a model (readback.h) and which no time limit
// governs.
enum class BuildFor { Solve, Presolve };

// Builds the problem in the instance; 0 or a refusal recorded on the model.
// For a solve, throws TimeSpent when the time limit runs out on the way, and
// states cones as norms (translate.cpp); for presolve, as quadratic rows,
// the form the model reads back in.
int buildProblem(VDLmodel* model, const Translation& t, Instance& inst, Problem& out,
                 BuildFor purpose = BuildFor::Solve);

// The environment's parameters that SCIP has a counterpart for, through one
// table (scip/params.cpp).
void applyParams(Instance& inst, const VDLenv* env);
// SCIP's components seen to crash, hang or fail on models with SOS
// constraints, turned off for such models (see the README's solving section).
void avoidFaultsOnSos(Instance& inst, const SolverLp& lp);
// Presolve's probing off where a quadratic term multiplies a binary column or
// quadratic rows hold (params.cpp).
void avoidProbingFaults(Instance& inst, const SolverLp& lp);
// SCIP's mpec heuristic off where and/or constraints hold (params.cpp).
void avoidHeuristicFaults(Instance& inst, const SolverLp& lp);
// The nonlinear handler's propagation relaxes every bound by SCIP's epsilon,
// fixed columns' too, where abs or norm constraints hold (params.cpp).
void avoidPropagationFaults(Instance& inst, const SolverLp& lp);
// Presolve's strong dual reductions off where a max or min constraint has a
// column without finite bounds that a row of its own holds (params.cpp).
void avoidDualReductionFaults(Instance& inst, const SolverLp& lp);
// SCIP's gap limit at least FeasibilityTol on a model it solves by spatial
// branch-and-bound (params.cpp).
void floorGapOfSpatialSearch(Instance& inst, const VDLenv* env);
// Turns presolve off, or to SCIP's default (a second opinion on a run
// without it), whatever the parameters say.
void presolveOff(Instance& inst);
void presolveDefault(Instance& inst);
// Turns the conflict analysis of infeasible LPs and the propagation of
// reduced costs off where they cut off optima: in a run without presolve
// on a model whose columns all have finite bounds (params.cpp).
void avoidFaultsWithoutPresolve(Instance& inst, const SolverLp& lp);
// Turns domain propagation off (a second opinion where its rounding of
// integer bounds cut off every point).
void propagationOff(Instance& inst);

// Sends SCIP's error messages, process-wide, to the run on the calling
// thread (they become RunResult::errorText) instead of stderr.
void collectErrorMessages(const Api& api);

// One SCIPsolve with the user callback's events, the log routed through the
// model's log path and VDLterminate / Ctrl-C interrupting it.
struct RunResult {
    Retcode solveCode = kOkay;
    std::string errorText;  // what SCIP's error printer said
    double runtime = 0.0;
    double nodes = 0.0, iterations = 0.0;  // branch-and-bound nodes and LP iterations
    // Some node LP was taken as optimal at a value at or below SCIP's
    // -infinity (its relaxation had no bound).
    bool lpWithoutBound = false;
};
// Adds the time and counts of `earlier`, a run that `run` followed on
// another instance, to `run`'s: the solve reports what all its runs took.
void countEarlier(RunResult& run, const RunResult& earlier);
RunResult runScip(VDLmodel* model, Instance& inst, const Problem& p, EventSink& sink);

// While it lives, what SCIP's LP solver writes to std::cout and std::cerr
// on this thread is appended to `out` instead (streams.cpp).
class StreamCapture {
public:
    explicit StreamCapture(std::string& out);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

private:
    std::string* previous_;
};

// The VDL status of a finished SCIPsolve.
int statusCode(Instance& inst, const RunResult& run, const VDLenv* env);

// The continuous convex QCP solved by the interior-point method behind
// SCIP's NLP interface, its outcome in `out`; *decided is false when
// the run proved nothing (no optimum, no limit hit), so that
// branch-and-bound must answer instead.  timeLimit: the seconds it may take.
int solveByNlp(VDLmodel* model, const SolverLp& lp, Instance& inst, double timeLimit, EngineResult& out,
               bool* decided);

// With the discrete columns and those of SOS sets and general constraints
// fixed at their values in x (all the solver model's columns; the sets and
// constraints dropped), the convex model that remains solved within
// timeLimit seconds: a QP on HiGHS, x replaced by its optimum when that is
// at least as good; with quadratic rows, by the interior-point method; x
// replaced only by a point that passes the solution check (and, with
// quadratic rows, whose objective does not pass SCIP's dual bound `bound`).
// Whether x was replaced.
bool polishContinuous(VDLmodel* model, const Translation& t, double bound, double timeLimit,
                      std::vector<double>& x);

// The values of the first n of `vars` in `sol` (null: the current LP or
// pseudo solution).
std::vector<double> solutionValues(const Api& api, Scip* scip, Sol* sol, const std::vector<Var*>& vars, size_t n);

}  // namespace vdl::scip
