// What every engine's run shares: the user callback's events (progress,
// polling, new incumbents, log messages), the stop requests (VDLterminate,
// and Ctrl-C after VDLsetsignal) and the run clock.  Events are delivered
// on the thread that called into the library.
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "solve/run/callback.h"
#include "solve/solve.h"

namespace vdl {

using Clock = std::chrono::steady_clock;
constexpr double kPollingInterval = 0.05;  // seconds between POLLING events

// Catches SIGINT for the life of the scope when the model asked for it; the
// previous handler comes back when the last such run ends.
class SignalScope {
public:
    explicit SignalScope(bool wanted);
    ~SignalScope();
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

private:
    bool active_;
};

struct Incumbent {
    std::vector<double> x;  // the user's columns
    double objective, bound, nodes;
};

struct EventSink {
    EventSink(VDLmodel* m, SolveState& s, CallbackData& c) : model(m), state(s), cb(c) {}
    VDLmodel* model;
    SolveState& state;
    CallbackData& cb;
    bool userEvents = true;
    Clock::time_point start = Clock::now();
    double lastPolling = -kPollingInterval;
    // Set by the stop checks, which HiGHS may make on its own threads.
    std::atomic<StopReason> stop{StopReason::None};
    // Written by whichever thread the engine reports a solution on, read by
    // the calling thread's events.
    std::atomic<int> incumbents{0};

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
    bool wantsEvents() const { return userEvents && state.callback; }
};

// Whether VDLterminate or Ctrl-C asked the run to stop (recorded in `stop`).
bool stopRequested(EventSink& c);
// Clears the event values and sets the run time.
void startEvent(EventSink& c);
// Hands the prepared event to the user callback; a failing callback stops the run.
void deliver(EventSink& c, int where);
void deliverIncumbent(EventSink& c, Incumbent& inc);
// Log text through the environment's log path, then as a MESSAGE event.
void deliverLog(EventSink& c, const std::string& text);
// A POLLING event when the last one is kPollingInterval ago.
void deliverPolling(EventSink& c);

}  // namespace vdl
