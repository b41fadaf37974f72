#include "solve/proof/check_clock.h"

#include <algorithm>
#include <ctime>

#include "solve/engine.h"

namespace vdl {
namespace {

double threadCpuSeconds() {
    timespec ts{};
    // CLOCK_THREAD_CPUTIME_ID cannot fail on Linux for the calling thread;
    // a failure leaves 0 and the wall-clock bound still ends the check.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace

CheckClock::CheckClock(VDLmodel* model, double budget)
    : model_(model), budget_(budget), cpuBegun_(threadCpuSeconds()), wallBegun_(std::chrono::steady_clock::now()) {}

double CheckClock::left() const {
    const double cpu = threadCpuSeconds() - cpuBegun_;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBegun_).count();
    const double left = std::min({budget_ - cpu, kWallStretch * budget_ - wall, timeLeft(model_)});
    return std::max(0.0, left);
}

}  // namespace vdl
