// One SCIPsolve with the library's callback bridge: SCIP's log lines go to
// the model's log path (and MESSAGE events), solved nodes give POLLING and
// MIP events, improved solutions MIPSOL events; VDLterminate and Ctrl-C
// (after VDLsetsignal) interrupt the search at its next event.  SCIP runs
// its search on the calling thread, so every event is delivered there.
#include <cmath>
#include <mutex>

#include "solve/scip/plugins.h"

namespace vdl::scip {
namespace {

struct RunData {
    EventSink& sink;
    Instance& inst;
    const Problem& p;
    size_t userCols;
    std::string pendingLog;  // text up to the next line end
    bool lpWithoutBound = false;
};

// SCIP's error messages go to one process-wide printer; the run on this
// thread collects them.
thread_local std::string* tErrors = nullptr;
extern "C" void collectError(void*, FILE*, const char* msg) {
    if (!tErrors || !msg) return;
    try {
        tErrors->append(msg);
    } catch (...) {
        // out of memory: the error's text is lost, its code is still reported
    }
}

void flushLines(RunData& d, bool all) {
    const size_t end = all ? d.pendingLog.size() : d.pendingLog.rfind('\n') + 1;  // npos + 1 is 0
    if (end == 0) return;
    std::string lines = d.pendingLog.substr(0, end);
    d.pendingLog.erase(0, end);
    deliverLog(d.sink, lines);
}

// What SCIP's handlers point to: the run while it lasts.  SCIP keeps the
// handlers until the instance is freed, so the link is owned by the message
// handler (freed with it) and cut when the run ends.
struct Link {
    RunData* run = nullptr;
};

extern "C" Retcode freeLink(Msghdlr* h) {
    delete static_cast<Link*>(scipApi(nullptr)->SCIPmessagehdlrGetData(h));
    return kOkay;
}

extern "C" void onMessage(Msghdlr* h, FILE*, const char* msg) {
    RunData* d = static_cast<Link*>(scipApi(nullptr)->SCIPmessagehdlrGetData(h))->run;
    if (!d) return;
    try {
        if (msg) d->pendingLog += msg;
        flushLines(*d, false);
    } catch (...) {
        d->pendingLog.clear();  // out of memory: the log text is lost, the run goes on
    }
}

// Whether the LP just solved is taken as optimal at a value at or below
// SCIP's -infinity ("LP solution value is below SCIP's -infinity value"):
// a relaxation without a bound whose ray SCIP did not find.
bool lpWithoutBound(const Api& api, Scip* scip) {
    return api.SCIPgetLPSolstat(scip) == kLpOptimal && api.SCIPgetLPObjval(scip) <= -api.SCIPinfinity(scip);
}

void progress(RunData& d) {
    const Api& api = d.inst.api;
    Scip* scip = d.inst.get();
    EventSink& c = d.sink;
    deliverPolling(c);
    startEvent(c);
    c.cb.values[kMipObjBst] = d.inst.fromScip(api.SCIPgetPrimalbound(scip));
    c.cb.values[kMipObjBnd] = d.inst.fromScip(api.SCIPgetDualbound(scip));
    c.cb.values[kMipNodCnt] = static_cast<double>(api.SCIPgetNNodes(scip));
    c.cb.values[kMipSolCnt] = c.incumbents;
    c.cb.values[kMipItrCnt] = static_cast<double>(api.SCIPgetNLPIterations(scip));
    c.cb.values[kMipNodLft] = api.SCIPgetNNodesLeft(scip);
    c.cb.values[kMipCutCnt] = api.SCIPgetNCutsApplied(scip);
    deliver(c, kMip);
}

extern "C" Retcode onEvent(Scip* scip, Eventhdlr* h, Event* ev, void*) {
    const Api& api = *scipApi(nullptr);
    RunData* run = static_cast<Link*>(api.SCIPeventhdlrGetData(h))->run;
    if (!run) return kOkay;
    RunData& d = *run;
    EventSink& c = d.sink;
    try {
        const EventType type = api.SCIPeventGetType(ev);
        if ((type & kEventLpEvent) && !d.lpWithoutBound) d.lpWithoutBound = lpWithoutBound(api, scip);
        if (type & kEventBestSolFound) {
            ++c.incumbents;
            // With the callback's plugins in, candidates reach it before they are accepted.
            if (c.wantsEvents() && !c.cb.takesLazy) {
                Sol* sol = api.SCIPeventGetSol(ev);
                Incumbent inc{solutionValues(api, scip, sol, d.p.vars, d.userCols), d.inst.fromScip(api.SCIPgetSolOrigObj(scip, sol)),
                              d.inst.fromScip(api.SCIPgetDualbound(scip)),
                              static_cast<double>(api.SCIPgetNNodes(scip))};
                deliverIncumbent(c, inc);
            }
        }
        if ((type & kEventNodeSolved) && c.wantsEvents()) progress(d);
        else if (c.wantsEvents()) deliverPolling(c);
    } catch (...) {
        c.state.terminate.store(true);  // out of memory while delivering: stop rather than lose the run
    }
    if (c.stop == StopReason::None && stopRequested(c)) return api.SCIPinterruptSolve(scip);
    return kOkay;
}

extern "C" Retcode onEventInit(Scip* scip, Eventhdlr* h) {
    const Api& api = *scipApi(nullptr);
    return api.SCIPcatchEvent(scip, kEventBestSolFound | kEventNodeSolved | kEventLpEvent, h, nullptr, nullptr);
}

// An error inside a heuristic leaves SCIP in the middle of its dive or
// probing, and freeing the transformed problem from there crashes: both are
// ended first, as the heuristic would have.  (Asking outside the stages
// where they can happen aborts the process.)
void leaveSearchState(Instance& inst) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    const int stage = api.SCIPgetStage(scip);
    if (stage == kStageSolving && api.SCIPinDive(scip)) api.SCIPendDive(scip);
    if ((stage == kStagePresolving || stage == kStageSolving) && api.SCIPinProbing(scip)) api.SCIPendProbing(scip);
}

}  // namespace

void collectErrorMessages(const Api& api) {
    // The printer is process-wide: set once, not by every instance while
    // others may be printing through it.
    static std::once_flag printerSet;
    std::call_once(printerSet, [&] { api.SCIPmessageSetErrorPrinting(collectError, nullptr); });
}

RunResult runScip(VDLmodel* model, Instance& inst, const Problem& p, EventSink& sink) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    RunData d{sink, inst, p, model->state->kind(ElemKind::Var).count, {}};

    auto* link = new Link{&d};
    Msghdlr* handler = nullptr;
    const Retcode created =
        api.SCIPmessagehdlrCreate(&handler, 0, nullptr, 0, onMessage, onMessage, onMessage, freeLink, link);
    if (created != kOkay) delete link;
    check(created, "SCIPmessagehdlrCreate");
    const Retcode installed = api.SCIPsetMessagehdlr(scip, handler);
    VDL_SCIP_CALL(api, SCIPmessagehdlrRelease, &handler);
    check(installed, "SCIPsetMessagehdlr");
    // From here the link lives as long as the instance.
    struct Cut {
        Link* link;
        ~Cut() { link->run = nullptr; }
    } cut{link};
    Eventhdlr* events = nullptr;
    VDL_SCIP_CALL(api, SCIPincludeEventhdlrBasic, scip, &events, "vordal", "library callbacks", onEvent, link);
    VDL_SCIP_CALL(api, SCIPsetEventhdlrInit, scip, events, onEventInit);
    installCallbackPlugins(inst, p, sink);
    passStart(model, inst, p);

    RunResult result;
    sink.start = Clock::now();  // Runtime and the events' times count from here
    tErrors = &result.errorText;
    {
        SignalScope signals(sink.state.signalHandling);
        StreamCapture capture(d.pendingLog);  // the LP solver's own lines join SCIP's in order
        result.solveCode = api.SCIPsolve(scip);
    }
    if (result.solveCode != kOkay) leaveSearchState(inst);
    tErrors = nullptr;
    while (!result.errorText.empty() && result.errorText.back() == '\n') result.errorText.pop_back();
    flushLines(d, true);
    result.runtime = sink.elapsed();
    result.lpWithoutBound = d.lpWithoutBound;
    // SCIP aborts the process where the counts are asked for outside these
    // stages; before them it has solved no node.  The nodes of every restart
    // count, as the LP iterations do.
    const int stage = api.SCIPgetStage(scip);
    if (stage == kStageSolving || stage == kStageSolved) {
        result.nodes = static_cast<double>(api.SCIPgetNTotalNodes(scip));
        result.iterations = static_cast<double>(api.SCIPgetNLPIterations(scip));
    }
    return result;
}

void countEarlier(RunResult& run, const RunResult& earlier) {
    run.runtime += earlier.runtime;
    run.nodes += earlier.nodes;
    run.iterations += earlier.iterations;
}

int statusCode(Instance& inst, const RunResult& run, const VDLenv* env) {
    if (run.solveCode != kOkay) return 12;  // SCIP gave up (e.g. numerical trouble on an unbounded non-convex model)
    const Api& api = inst.api;
    switch (api.SCIPgetStatus(inst.get())) {
        case kStatusOptimal:
        case kStatusGapLimit: return 2;
        case kStatusInfeasible: return std::fabs(dblParam(env, ParamId::Cutoff)) < kInfinity ? 6 : 3;
        case kStatusInfOrUnbd: return 4;
        case kStatusUnbounded: return 5;
        case kStatusNodeLimit:
        case kStatusTotalNodeLimit:
        case kStatusStallNodeLimit: return 8;
        case kStatusTimeLimit: return 9;
        case kStatusSolLimit:
        case kStatusBestSolLimit: return 10;
        case kStatusUserInterrupt:
        case kStatusTerminate: return 11;
        case kStatusPrimalLimit:
        case kStatusDualLimit: return 15;
        case kStatusMemLimit: return 17;
        default: return api.SCIPgetNSols(inst.get()) > 0 ? 13 : 12;
    }
}

}  // namespace vdl::scip
