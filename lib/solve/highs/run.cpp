// One HiGHS run on the calling thread, with HiGHS's callbacks turned into
// the library's: log lines go to the model's log path, progress and new
// incumbents reach the user callback, and VDLterminate, Ctrl-C (after
// VDLsetsignal) and BestBdStop interrupt the run.
//
// HiGHS may call back from a worker thread.  Such calls only read the stop
// flags; their log text and incumbents are queued and handed over on the
// calling thread at its next callback or when the run ends, so user code and
// log lines always run on the thread that called into the library.
#include <atomic>
#include <climits>
#include <mutex>
#include <thread>

#include "solve/run/pool.h"
#include "solve/highs/highs_run.h"
#include "solve/run/run_events.h"

namespace vdl {
namespace {

struct RunContext : EventSink {
    RunContext(VDLmodel* m, SolveState& s, CallbackData& c) : EventSink(m, s, c) {}
    std::thread::id caller = std::this_thread::get_id();
    int sense;
    double bestBdStop;
    size_t columns = 0;  // of the solver model
    int solutionLimit = 0;
    std::atomic<bool> solutionLimitReached{false};
    PoolCollector pool{0, 1};  // guarded by queueMutex, as the update of `incumbents` is

    std::mutex queueMutex;  // guards the two queues
    std::string queuedLog;
    std::vector<Incumbent> queuedIncumbents;

    bool onCaller() const { return std::this_thread::get_id() == caller; }
};

// Hands over what worker threads queued; calling thread only.
void drainQueues(RunContext& c) {
    std::string log;
    std::vector<Incumbent> incumbents;
    {
        std::lock_guard<std::mutex> lock(c.queueMutex);
        log.swap(c.queuedLog);
        incumbents.swap(c.queuedIncumbents);
    }
    if (!log.empty()) deliverLog(c, log);
    for (auto& inc : incumbents) deliverIncumbent(c, inc);
}

void fillProgress(RunContext& c, int type, const HighsCallbackOutput& out, int& where) {
    switch (type) {
        case kCallbackSimplexInterrupt:
            where = kSimplex;
            c.cb.values[kSpxItrCnt] = out.simplex_iteration_count;
            c.cb.values[kSpxObjVal] = out.objective_function_value;
            return;
        case kCallbackIpmInterrupt:
            where = kBarrier;
            c.cb.values[kBarrierItrCnt] = out.ipm_iteration_count;
            c.cb.values[kBarrierPrimObj] = out.objective_function_value;
            return;
        default:
            where = kMip;
            c.cb.values[kMipObjBst] = clampInfinity(out.mip_primal_bound);
            c.cb.values[kMipObjBnd] = clampInfinity(out.mip_dual_bound);
            c.cb.values[kMipNodCnt] = static_cast<double>(out.mip_node_count);
            c.cb.values[kMipSolCnt] = c.incumbents;
            c.cb.values[kMipItrCnt] = static_cast<double>(out.mip_total_lp_iterations);
            return;
    }
}

bool boundReached(const RunContext& c, const HighsCallbackOutput& out) {
    if (std::fabs(c.bestBdStop) >= kInfinity) return false;
    const double bound = out.mip_dual_bound;
    if (std::isinf(bound)) return false;
    return c.sense == 1 ? bound >= c.bestBdStop : bound <= c.bestBdStop;
}

void onInterruptPoint(RunContext& c, int type, const HighsCallbackOutput& out, HighsCallbackInput& in) {
    if (!stopRequested(c) && type == kCallbackMipInterrupt && boundReached(c, out)) c.stop = StopReason::BestBdStop;
    if (c.solutionLimitReached.load() && c.stop == StopReason::None) c.stop = StopReason::SolutionLimit;
    if (c.stop != StopReason::None) {
        in.user_interrupt = true;
        return;
    }
    if (!c.onCaller()) return;
    drainQueues(c);
    if (!c.wantsEvents()) return;
    deliverPolling(c);
    int where;
    startEvent(c);
    fillProgress(c, type, out, where);
    deliver(c, where);
    if (stopRequested(c)) in.user_interrupt = true;
}

// A user solution covers the user's columns; HiGHS completes the
// auxiliaries of reformulations that follow them.
HighsStatus handOver(HighsCallbackInput& in, const std::vector<double>& x, size_t columns) {
    const auto n = static_cast<HighsInt>(x.size());
    if (x.size() == columns) return in.setSolution(n, x.data());
    std::vector<HighsInt> index(x.size());
    for (HighsInt j = 0; j < n; ++j) index[j] = j;
    return in.setSolution(n, index.data(), x.data());
}

void handleEvent(RunContext& c, int type, const std::string& message, const HighsCallbackOutput* out,
                 HighsCallbackInput* in) {
    switch (type) {
        case kCallbackLogging:
            if (!c.onCaller()) {
                std::lock_guard<std::mutex> lock(c.queueMutex);
                c.queuedLog += message;
                return;
            }
            drainQueues(c);
            deliverLog(c, message);
            return;
        case kCallbackSimplexInterrupt:
        case kCallbackIpmInterrupt:
        case kCallbackMipInterrupt:
            onInterruptPoint(c, type, *out, *in);
            return;
        case kCallbackMipImprovingSolution: {
            // The user's columns only: auxiliaries of reformulations follow them.
            const size_t n = std::min(out->mip_solution.size(), c.model->state->kind(ElemKind::Var).count);
            std::vector<double> x(out->mip_solution.begin(), out->mip_solution.begin() + n);
            const double objective = clampInfinity(out->objective_function_value);
            {
                // HiGHS checks its own solution limit only loosely, and stops
                // at the next interrupt point: solutions found on the way
                // there are not taken.
                std::lock_guard<std::mutex> lock(c.queueMutex);
                if (c.incumbents >= c.solutionLimit) return;
                c.pool.offer(x, objective);
                if (++c.incumbents >= c.solutionLimit) c.solutionLimitReached.store(true);
            }
            if (!c.wantsEvents()) return;
            Incumbent inc{std::move(x), objective, clampInfinity(out->mip_dual_bound),
                          static_cast<double>(out->mip_node_count)};
            if (!c.onCaller()) {
                std::lock_guard<std::mutex> lock(c.queueMutex);
                c.queuedIncumbents.push_back(std::move(inc));
                return;
            }
            drainQueues(c);
            deliverIncumbent(c, inc);
            return;
        }
        case kCallbackMipUserSolution:
            if (c.onCaller() && c.cb.hasUserSolution) {
                c.cb.hasUserSolution = false;
                if (handOver(*in, c.cb.userSolution, c.columns) == HighsStatus::kOk) in->user_has_solution = true;
            }
            return;
        default:
            return;
    }
}

// A failure while handling an event (out of memory) stops the run instead
// of unwinding through HiGHS's frames, or ending the process on its threads.
void onHighsEvent(int type, const std::string& message, const HighsCallbackOutput* out, HighsCallbackInput* in,
                  void* data) {
    RunContext& c = *static_cast<RunContext*>(data);
    try {
        handleEvent(c, type, message, out, in);
    } catch (...) {
        c.state.terminate.store(true);
        if (in) in->user_interrupt = true;
    }
}

const int kAlwaysOn[] = {kCallbackLogging, kCallbackSimplexInterrupt, kCallbackIpmInterrupt, kCallbackMipInterrupt,
                         kCallbackMipImprovingSolution};

}  // namespace

RunOutcome runHighs(VDLmodel* model, Highs& highs, ModelClass kind, const VDLenv* paramEnv, bool userEvents) {
    SolveState& state = solveState(model);
    CallbackData& cb = *state.cbdata;
    cb.hasUserSolution = false;
    RunContext c(model, state, cb);
    c.userEvents = userEvents;
    c.sense = highs.getLp().sense_ == ObjSense::kMaximize ? -1 : 1;
    c.columns = static_cast<size_t>(highs.getNumCol());
    c.bestBdStop = kind == ModelClass::MIP ? dblParam(paramEnv, ParamId::BestBdStop) : kInfinity;
    c.solutionLimit = kind == ModelClass::MIP ? intParam(paramEnv, ParamId::SolutionLimit) : INT_MAX;
    c.pool = PoolCollector(static_cast<size_t>(intParam(paramEnv, ParamId::PoolSolutions)), c.sense);

    highs.setCallback(onHighsEvent, &c);
    for (int type : kAlwaysOn) highs.startCallback(type);
    if (userEvents && state.callback) highs.startCallback(kCallbackMipUserSolution);

    RunOutcome outcome;
    {
        SignalScope signals(state.signalHandling);
        ensureWorkerRoom(highs);
        // HiGHS's dual simplex started from a basis has stopped with an
        // error and no status (excessive primal values, with bounds near
        // 1e19) on models that a start without a basis settles: such a run
        // goes again from scratch.
        const bool fromBasis = kind != ModelClass::MIP && highs.getBasis().valid;
        outcome.status = highs.run();
        if (fromBasis && outcome.status == HighsStatus::kError &&
            highs.getModelStatus() == HighsModelStatus::kNotset && !state.terminate.load() &&
            highs.clearSolver() != HighsStatus::kError)
            outcome.status = highs.run();
    }
    drainQueues(c);
    highs.setCallback(static_cast<HighsCallbackFunctionType>(nullptr), nullptr);
    outcome.stop = c.stop;
    outcome.runtime = c.elapsed();
    outcome.incumbents = c.incumbents;
    outcome.pool = c.pool.take();
    return outcome;
}

namespace {

// HiGHS calls a model without columns empty, whatever its rows say: every
// row's activity is 0, so such a model is infeasible when a row excludes 0.
bool rowsHoldAtZero(const HighsLp& lp, const VDLenv* paramEnv) {
    const double tol = dblParam(paramEnv, ParamId::FeasibilityTol);
    for (HighsInt i = 0; i < lp.num_row_; ++i)
        if (lp.row_lower_[i] > tol || lp.row_upper_[i] < -tol) return false;
    return true;
}

}  // namespace

int statusCode(const Highs& highs, const RunOutcome& run, ModelClass kind, const VDLenv* paramEnv) {
    if (run.timeSpent) return 9;
    const HighsInfo& info = highs.getInfo();
    switch (highs.getModelStatus()) {
        case HighsModelStatus::kOptimal: return 2;
        case HighsModelStatus::kModelEmpty: return rowsHoldAtZero(highs.getLp(), paramEnv) ? 2 : 3;
        case HighsModelStatus::kInfeasible: return 3;
        case HighsModelStatus::kUnboundedOrInfeasible: return 4;
        case HighsModelStatus::kUnbounded: return 5;
        case HighsModelStatus::kObjectiveBound: return 6;
        case HighsModelStatus::kIterationLimit: return 7;
        case HighsModelStatus::kTimeLimit: return 9;
        case HighsModelStatus::kObjectiveTarget: return 15;
        case HighsModelStatus::kMemoryLimit: return 17;
        case HighsModelStatus::kSolutionLimit:
            // HiGHS reports node and solution limits alike.
            return kind == ModelClass::MIP && static_cast<double>(info.mip_node_count) >= dblParam(paramEnv, ParamId::NodeLimit)
                       ? 8
                       : 10;
        case HighsModelStatus::kInterrupt:
        case HighsModelStatus::kHighsInterrupt:
            return run.stop == StopReason::BestBdStop ? 15 : run.stop == StopReason::SolutionLimit ? 10 : 11;
        case HighsModelStatus::kUnknown:
            return info.primal_solution_status == kSolutionStatusFeasible ? 13 : 12;
        default: return 12;  // solve, presolve or postsolve failures: numerical trouble
    }
}

}  // namespace vdl
