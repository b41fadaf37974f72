// How long a check of an engine's claim may still run.
//
// A check's budget counts the CPU time of the thread that runs it, so that
// it buys the same work on a busy machine as on a free one and the check's
// verdict does not hang on the load: a wall-clock budget ran out while the
// process waited for a core, and let an engine's false optimum stand.  The
// model's TimeLimit, wall-clock as the user set it, still bounds every
// check, and so does a wall-clock bound of kWallStretch budgets, for a
// check whose thread waits on others.
#pragma once

#include <chrono>

#include "vordal.h"

namespace vdl {

class CheckClock {
public:
    // A check of `budget` seconds of CPU time, begun now.
    CheckClock(VDLmodel* model, double budget);

    // Seconds the check may still run, never below 0: what is left of its
    // budget, of its wall-clock bound and of the model's TimeLimit.
    double left() const;

private:
    static constexpr double kWallStretch = 10.0;

    VDLmodel* model_;
    double budget_;
    double cpuBegun_;
    std::chrono::steady_clock::time_point wallBegun_;
};

}  // namespace vdl
