/*
 * Delivers a run's events to the user callback and turns stop requests into a StopReason. An event
 * starts by clearing the shared values and setting the run time, takes on what it carries, and
 * goes out through deliver. A failing callback raises the terminate flag, which the next
 * stopRequested sees. Ctrl-C arrives through one flag for the whole process, shared by the runs
 * that asked for it.
 */
#include "solve/run/run_events.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include "store/log.h"

namespace vdl {
namespace {

std::atomic<int> gInterrupted{0};
std::mutex gSignalMutex;
int gSignalUsers = 0;
// The handler found by the first user; written when gSignalUsers leaves 0 and put back when it
// returns there, both under gSignalMutex.
struct sigaction gPreviousAction;

extern "C" void onSigint(int) { gInterrupted.store(1); }

// Remembers the event's incumbent, and whether a lazy row handed in so far
// cuts it off.
void noteShown(CallbackData& cb, double objective) {
    cb.shown = cb.solution;
    // A point cut off by a lazy row still counts as shown, but accepted keeps the earlier point.
    if (anyViolated(cb.lazyRows, cb.solution, settingsOf(cb.model).feasibilityTol)) return;
    cb.accepted = cb.solution;
    cb.acceptedObjective = objective;
}

}  // namespace

SignalScope::SignalScope(bool wanted) : active_(wanted) {
    if (!active_) return;
    std::lock_guard<std::mutex> lock(gSignalMutex);
    if (gSignalUsers++ == 0) {
        // Cleared by the first user only: a run that joins later must not wipe out a Ctrl-C meant
        // for those already running.
        gInterrupted.store(0);
        struct sigaction action {};
        action.sa_handler = onSigint;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &gPreviousAction);
    }
}

SignalScope::~SignalScope() {
    if (!active_) return;
    std::lock_guard<std::mutex> lock(gSignalMutex);
    if (--gSignalUsers == 0) sigaction(SIGINT, &gPreviousAction, nullptr);
}

bool stopRequested(EventSink& c) {
    // Tested first, so StopLevel is the recorded reason even when a terminate request is also
    // pending.
    if (c.cb.stopLevel) {
        c.stop = StopReason::StopLevel;
        return true;
    }
    if (c.state.terminate.load() || (c.state.signalHandling && gInterrupted.load())) {
        c.stop = StopReason::Terminate;
        return true;
    }
    return false;
}

void startEvent(EventSink& c) {
    c.cb.values.clear();
    c.cb.values[kRuntime] = c.elapsed();
}

void deliver(EventSink& c, int where) {
    if (deliverEvent(c.model, c.cb, where) != 0) c.state.terminate.store(true);
}

void deliverIncumbent(EventSink& c, Incumbent& inc) {
    startEvent(c);
    // Takes the vector out of inc, so the caller must not read inc.x afterwards.
    c.cb.solution = std::move(inc.x);
    c.cb.values[kMipSolObj] = inc.objective;
    c.cb.values[kMipSolObjBst] = inc.objective;
    c.cb.values[kMipSolObjBnd] = inc.bound;
    c.cb.values[kMipSolNodCnt] = inc.nodes;
    c.cb.values[kMipSolSolCnt] = c.incumbents;
    deliver(c, kMipSol);
    // Runs after the callback, so lazy rows it handed in during this very event are checked too.
    if (c.cb.takesLazy) noteShown(c.cb, inc.objective);
    c.cb.solution.clear();
}

void deliverLog(EventSink& c, const std::string& text) {
    logText(c.model->state->env, text);
    if (!c.wantsEvents()) return;
    startEvent(c);
    c.cb.message = text;
    deliver(c, kMessage);
    c.cb.message.clear();
}

void deliverPolling(EventSink& c) {
    const double now = c.elapsed();
    // lastPolling starts at -0.05, so a first call at time 0 sees a gap of 0.05 and delivers at
    // once.
    if (now - c.lastPolling < kPollingInterval) return;
    c.lastPolling = now;
    startEvent(c);
    deliver(c, kPolling);
}

}  // namespace vdl
