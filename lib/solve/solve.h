// The solving side of a model, engine-neutral: per-model solve state, the
// translation of the updated model into the solver model an engine takes,
// and the frame of every long call.  HiGHS's side is in highs/highs_run.h.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/env.h"
#include "store/model.h"
#include "reform/solver_model.h"
#include "solve/convexity/convexity.h"
#include "solve/model/solver_lp.h"
#include "solve/run/settings.h"

namespace vdl {

struct CallbackData;
struct KeptHighs;
// Frees the HiGHS instance a model keeps (solve/highs/kept.cpp).
struct KeptHighsDeleter {
    void operator()(KeptHighs* kept) const;
};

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
    bool noInteriorPoint = false;        // SCIP solves by branch-and-bound only (the IIS search's questions)
    CallbackData* cbdata;                // the callback data handle of this model's events
    std::vector<std::vector<ParamChange>> tuneResults;  // best first
    std::vector<OwnedEnv> concurrentEnvs, multiobjEnvs;
    // The HiGHS instance the model's solves reuse (solve/highs/kept.h), made
    // on the first; making one costs more than solving a small model.
    std::unique_ptr<KeptHighs, KeptHighsDeleter> highs;
    std::chrono::steady_clock::time_point optimizeBegun;  // when the running VDLoptimize was called
    // The end of a second opinion's own time, within TimeLimit (timeLeft).
    std::chrono::steady_clock::time_point opinionEnd = std::chrono::steady_clock::time_point::max();
    // The objective's curvature, found once until the objective, the sense
    // or PSDTol changes: a dense Q costs a cubic factorisation.
    CurvatureMemo objectiveCurvature;
    // Likewise per quadratic constraint, by position (rowCurvature below).
    std::vector<CurvatureMemo> rowCurvatures;
    // The running long call's parameters (settingsOf below).
    SolveSettings settings;
};

// The solve state of a live model, made with it.
SolveState& solveState(VDLmodel* model);

// The parameters the running long call on the model read when it began
// (BusyGuard, readSettings).
const SolveSettings& settingsOf(VDLmodel* model);

// Reads the model's parameters into its settings: at the start of a long
// call, and of a derived model's making.
void readSettings(VDLmodel* model);

// The curvature memo of the model's quadratic constraint i.
CurvatureMemo& rowCurvature(VDLmodel* model, size_t i);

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

// What an engine takes as it is, so that the translation neither refuses
// nor reformulates it; the defaults are HiGHS's.
struct EngineTakes {
    const char* engine = "HiGHS";  // named in refusals
    bool quadraticRows = false;
    bool discreteQuadratic = false;    // integer columns with a quadratic objective
    bool nonConvexObjective = false;   // solved globally
    bool multipleObjectives = true;    // as levels of solves
    NativeKinds native;                // left out of the reformulation
};

// The updated model as the engine solves it (solver_lp.h), plus what is
// needed to map results back.  Refusals (features the engine cannot take,
// a non-convex objective) are recorded on the model and returned as an
// error code.
//
// General constraints, SOS constraints and piecewise-linear objective terms
// are reformulated exactly (solver_model.h): their auxiliary columns and
// rows follow the user's, whose numbering the solver model keeps.
struct Translation {
    SolverLp lp;
    ModelClass kind = ModelClass::LP;
    int sense = 1;              // 1 minimise, -1 maximise
    bool auxiliaries = false;   // the solver model has columns or rows beyond the user's
    std::vector<PwlTermInfo> pwl;
    std::vector<double> approximationError;  // per general constraint (SolverModel)
    // Set by the caller before translating: what the engine takes, and
    // whether the objective's convexity was checked already.
    EngineTakes takes;
    bool objectiveChecked = false;
    // Also set by the caller: the column-wise matrix the engine holds from
    // its last solve, where it would take only the changes.  When the
    // model's rows hold exactly these entries, a plain LP's translation
    // leaves lp's matrix empty and sets matrixHeld (fillMatrix fills it).
    struct HeldMatrix {
        const int *start = nullptr, *index = nullptr;
        const double* value = nullptr;
        size_t cols = 0, rows = 0;
    };
    std::optional<HeldMatrix> held;
    bool matrixHeld = false;
};
// Fills the matrix of a translation that left it to the engine's copy.
void fillMatrix(const ModelState& s, Translation& t);
// What the translation is for: a solve takes every objective; tuning times
// solves of one objective; presolve derives a model from the translation,
// so it takes the user's elements only, without reformulations; the IIS
// search drops the objective (only feasibility matters) and takes linear
// rows and bounds only.
enum class Purpose { Solve, Tune, Presolve, IIS };
int translate(VDLmodel* model, Translation& out, Purpose purpose);

// Why our own callback stopped a run, when it did.
enum class StopReason { None, Terminate, BestBdStop, SolutionLimit, StopLevel };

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
    QuadTerms quadratic;  // objective 0's quadratic terms, by its weight
    double offset = 0.0;
    double absTol = 0.0, relTol = 0.0;
};
// Levels by decreasing priority; empty for a model with one objective.
std::vector<ObjectiveLevel> objectiveLevels(const ModelState& s, const Translation& t);
// Values of every objective at the solver model's solution `x`.
std::vector<double> objectiveValues(const ModelState& s, const Translation& t, const std::vector<double>& x);

// Logs one line to the model's environment.
void logModel(VDLmodel* model, const std::string& line);

}  // namespace vdl
