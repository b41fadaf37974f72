#include "solve/proof/check_clock.h"

#include <algorithm>
#include <ctime>

#include "solve/engine.h"

namespace vdl {
namespace {

using Clock = std::chrono::steady_clock;

// The wall-clock deadline of the innermost check running on this thread;
// max() outside every check.
thread_local Clock::time_point tDeadline = Clock::time_point::max();

// Whether a step ran out of time since the innermost TimeRanOutWatch began.
thread_local bool tTimeRanOut = false;

double threadCpuSeconds() {
    timespec ts{};
    // CLOCK_THREAD_CPUTIME_ID cannot fail on Linux for the calling thread;
    // a failure leaves 0 and the wall-clock deadline still ends the check.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// now + seconds, max() where that is past what a time point holds.
Clock::time_point after(Clock::time_point now, double seconds) {
    const double room = std::chrono::duration<double>(Clock::time_point::max() - now).count();
    if (!(seconds < room)) return Clock::time_point::max();
    return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

}  // namespace

CheckClock::CheckClock(VDLmodel* model, double budget)
    : model_(model), budget_(budget), cpuBegun_(threadCpuSeconds()), enclosing_(tDeadline) {
    deadline_ = std::min(after(Clock::now(), kWallStretch * budget), enclosing_);
    tDeadline = deadline_;
}

CheckClock::~CheckClock() { tDeadline = enclosing_; }

double CheckClock::left() const {
    const double cpu = threadCpuSeconds() - cpuBegun_;
    const double wall = deadline_ == Clock::time_point::max()
                            ? budget_
                            : std::chrono::duration<double>(deadline_ - Clock::now()).count();
    const double left = std::max(0.0, std::min({budget_ - cpu, wall, timeLeft(model_)}));
    if (left <= 0.0) noteTimeRanOut();
    return left;
}

void noteTimeRanOut() { tTimeRanOut = true; }

TimeRanOutWatch::TimeRanOutWatch() : enclosing_(tTimeRanOut) { tTimeRanOut = false; }

TimeRanOutWatch::~TimeRanOutWatch() { tTimeRanOut = tTimeRanOut || enclosing_; }

bool TimeRanOutWatch::ranOut() const { return tTimeRanOut; }

}  // namespace vdl
