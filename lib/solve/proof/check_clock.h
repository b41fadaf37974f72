// How long a check of an engine's claim may still run.
//
// A check's budget counts the CPU time of the thread that runs it, so that
// it buys the same work on a busy machine as on a free one and the check's
// verdict does not hang on the load: a wall-clock budget ran out while the
// process waited for a core, and let an engine's false optimum stand.  The
// model's TimeLimit, wall-clock as the user set it, still bounds every
// check, and so does a wall-clock deadline of kWallStretch budgets, for a
// check whose thread waits on others.  A check begun within another keeps
// the enclosing one's deadline where it comes first, so the bound holds for
// the outermost check whatever the nesting.  An engine's run inside a check
// is bounded by what is left, on the engine's own wall clock.
#pragma once

#include <chrono>

#include "vordal.h"

namespace vdl {

class CheckClock {
public:
    // A check of `budget` seconds of CPU time, begun now; for the life of
    // a local variable, the checks it begins keep its deadline.
    CheckClock(VDLmodel* model, double budget);
    ~CheckClock();
    CheckClock(const CheckClock&) = delete;
    CheckClock& operator=(const CheckClock&) = delete;

    // Seconds the check may still run, never below 0: what is left of its
    // budget, of its wall-clock deadline and of the model's TimeLimit.
    double left() const;

private:
    using Time = std::chrono::steady_clock::time_point;
    static constexpr double kWallStretch = 10.0;

    VDLmodel* model_;
    double budget_;
    double cpuBegun_;
    Time deadline_;
    Time enclosing_;  // the deadline of the check this one is begun within
};

// Records that a step of a check on this thread stopped because its time
// ran out: a clock with nothing left, an engine run at its time limit.
void noteTimeRanOut();

// Whether a step on this thread ran out of time while the watch lived.  A
// check that ends unsettled with such a step was cut short and says
// nothing; one unsettled without means the check cannot tell.  A watch
// begun within another passes what it saw on to the enclosing one.
class TimeRanOutWatch {
public:
    TimeRanOutWatch();
    ~TimeRanOutWatch();
    TimeRanOutWatch(const TimeRanOutWatch&) = delete;
    TimeRanOutWatch& operator=(const TimeRanOutWatch&) = delete;

    bool ranOut() const;

private:
    bool enclosing_;  // what the enclosing watch had seen when this one began
};

}  // namespace vdl
