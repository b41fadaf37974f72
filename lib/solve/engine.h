// The engine boundary: a solve of the updated model goes through one small
// interface (load the translated model with the environment's parameters,
// run it with the callback bridge, write status, solution, duals, bounds
// and counts back as attributes), with HiGHS and SCIP behind it.  Which one
// solves is decided by chooseEngine, from one table of reasons.
#pragma once
#include <memory>
#include <string>

#include "solve/solve.h"
#include "store/model_shape.h"

namespace vdl {

enum class EngineId { Highs, Scip, Conic };

// The model classes, each with the engine that solves it.
enum class Road {
    Linear,                // HiGHS
    MixedIntegerLinear,    // HiGHS
    ConvexQuadratic,       // HiGHS: continuous, convex quadratic objective
    ConvexCones,           // the conic interior-point method: continuous convex quadratic rows and cones
    QuadraticConstraints,  // SCIP
    IntegerQuadratic,      // SCIP: integer variables with a quadratic objective
    QuadraticLevels,       // SCIP: a quadratic objective among several, its level kept by a quadratic row
    NonConvexObjective,    // SCIP: solved globally
    NormConstraints,       // SCIP: 2-norm and 0-norm general constraints
    UnboundedLogical,      // SCIP: general, SOS or semi-continuous parts HiGHS cannot take (no big-M without finite bounds)
    CallbackMip,           // SCIP: a MIP with a callback or lazy constraints, so that every event is delivered
    LazyResolve,           // HiGHS: the same when SCIP cannot be loaded, lazy rows added by re-solving
};

struct EngineChoice {
    Road road = Road::Linear;
    EngineId engine = EngineId::Highs;
    // Every quadratic part (objective and constraints) describes a convex
    // problem (solvable under NonConvex 0 and 1).
    bool convex = true;
    ModelShape shape;
    // The engine's presolve runs whatever the model holds (a second
    // opinion on a model whose first solve went without it).
    bool fullPresolve = false;
    // HiGHS's presolve, or SCIP's domain propagation, is off whatever the
    // model holds (last second opinions on a MIP called infeasible, bounded
    // in time).
    bool withoutPresolve = false;
    bool withoutPropagation = false;
    // A continuous convex LP or QP whose road starts on the conic
    // interior-point method, HiGHS after it (a large QP, or Method=2).
    bool interiorFirst = false;
    // Integer, semi-continuous or reformulated discrete parts.
    bool integer() const { return shape.integer() || shape.pwlObjective; }
};

// The engine for solving the updated model, logged in one line; 0, or the
// refusal of a non-convex model under NonConvex 0 or 1 (ERROR_Q_NOT_PSD),
// recorded on the model.
int chooseEngine(VDLmodel* model, EngineChoice& out);

// The choice for solving again after a point failed the check.  A MIP that
// HiGHS solved through big-M forms of logical constraints goes to SCIP,
// which takes them in its own kinds: a binary within IntFeasTol of its value
// times a big M lets a row through by far more than FeasibilityTol.  Any
// other choice stays as it is.
EngineChoice saferChoice(VDLmodel* model, const EngineChoice& choice);

class Engine {
public:
    virtual ~Engine() = default;
    // Sets what the translation must leave to this engine.
    virtual void prepare(Translation& t) const { (void)t; }
    // Takes the translated model and the environment's parameters.
    virtual int load(Translation& t) = 0;
    // Solves, delivering callback events; 0 or an error recorded on the model.
    virtual int run() = 0;
    // The outcome as attributes.
    virtual void results(Solution& sol) = 0;
    // The run ended without an answer of the model's own: an internal limit
    // of this road (not one the user set) or a failure of its method.  While
    // another road remains, its status is not the model's.
    virtual bool unsettled() const { return false; }
    // Why it ended unsettled, in words for the log ("its optimum has no
    // certificate"); empty when it did not.
    virtual std::string unsettledReason() const { return ""; }
};

// An engine as the log names it ("HiGHS", "SCIP", "the conic interior-point method").
const char* engineName(EngineId e);

// The seconds TimeLimit leaves of the running VDLoptimize: the limit counts
// from the call, so that choosing the engine, translating, every run and
// every retry share it; kInfinity without a limit.
double timeLeft(VDLmodel* model);

// Whether SCIP takes a general constraint in its own constraint kinds, so
// that it needs no reformulation there (scip/genconstrs.cpp).
bool scipTakesNatively(const GenConstr& g);

// SCIP 10.0.2's presolve has cut off the optimum of small models that hold
// nonlinear rows (quadratic rows, the quadratic objective's epigraph, abs
// and norm expressions) together with SOS, general constraints,
// piecewise-linear objectives or semi-continuous columns: a worse point
// reported optimal, a feasible model called infeasible.  Each case was cured
// by a different reduction turned off (the dual presolve of linear and
// set-packing rows, probing, aggregation, the nonlinear handler's presolve)
// and no one of them cured all, so such models are solved without presolve
// (unless fullPresolve); models without such a mix keep it
// (scip/engine.cpp).
bool scipPresolveCutsOff(const ModelState& s, const ModelShape& shape);

// An integer column's bound past 2^53, where a double no longer holds every
// integer, is handed to HiGHS as infinite (highs/convert.cpp).
constexpr double kLargestIntegerBound = 9007199254740992.0;

// What the SCIP engine takes as it is, for its translation (scip/takes.cpp).
EngineTakes scipTakes();

// `safer` asks for the road a solve takes again after its solution failed
// the check (solution_check.h): a cold HiGHS instance (without presolve for
// an LP or QP), or SCIP's branch-and-bound without presolve.
std::unique_ptr<Engine> makeHighsEngine(VDLmodel* model, const EngineChoice& choice, bool safer = false); // highs/optimize.cpp
std::unique_ptr<Engine> makeScipEngine(VDLmodel* model, const EngineChoice& choice, bool safer = false);  // scip/engine.cpp
std::unique_ptr<Engine> makeConicEngine(VDLmodel* model);                                                 // conic/engine.cpp

// The continuous convex model `lp` solved by the conic interior-point
// method within timeLimit seconds: its certified optimum in x (every
// column), or false when none (conic/engine.cpp).
bool solveConvexByConic(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>& x);

// The continuous convex QP `lp` (no discrete columns) solved on HiGHS
// within timeLimit seconds, without output or user events: its optimum in x,
// or false when none was proven (highs/continuous_qp.cpp).
bool solveContinuousQp(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>& x);

// The LP `lp` (its discrete columns relaxed) solved on a fresh HiGHS
// instance within timeLimit seconds, without output or user events: its
// status (OPTIMAL, INFEASIBLE, or NUMERIC for anything else) and, when
// optimal, its objective in *objective and its point in *x, when asked
// (highs/unbounded.cpp).
int solveAuxiliaryLp(VDLmodel* model, const SolverLp& lp, double timeLimit, double* objective,
                     std::vector<double>* x = nullptr);

// The row duals of the LP `lp` (continuous) in its minimisation form
// (positive where a lower side binds), solved on a fresh HiGHS instance
// within timeLimit seconds; false when it ends without an optimum
// (highs/unbounded.cpp).
bool auxiliaryLpDuals(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>& rowDual);

}  // namespace vdl
