/*
 * Keeps a bounded list of solutions sorted best first while a run offers them, then builds the
 * final list with the reported solution in front.
 */
#include "solve/run/pool.h"

#include <algorithm>

namespace vdl {

void PoolCollector::offer(std::vector<double> x, double objective) {
    // After the solutions with an objective as good: among equals the first
    // found stays first.
    const auto at = std::upper_bound(kept_.begin(), kept_.end(), objective, [this](double value, const PoolSolution& p) {
        // When maximising, 5 and 3 compare as -5 and -3, so 5 sorts first.
        return sense_ * value < sense_ * p.objective;
    });
    // A full pool turns away an offer that would land past its end, so nothing is shifted for it.
    if (static_cast<size_t>(at - kept_.begin()) >= capacity_) return;
    kept_.insert(at, PoolSolution{std::move(x), objective});
    if (kept_.size() > capacity_) kept_.pop_back();
}

std::vector<PoolSolution> finalPool(PoolSolution reported, std::vector<PoolSolution> found, size_t capacity) {
    std::vector<PoolSolution> pool;
    pool.reserve(std::min(capacity, found.size() + 1));
    pool.push_back(std::move(reported));
    for (PoolSolution& p : found) {
        if (pool.size() >= capacity) break;
        // Only an exact copy of the reported point is dropped; the found points are not compared
        // with each other.
        if (p.x != pool.front().x) pool.push_back(std::move(p));
    }
    return pool;
}

}  // namespace vdl
