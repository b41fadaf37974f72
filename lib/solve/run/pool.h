// The solution pool: the solutions a MIP solve found, best first, at most
// PoolSolutions of them; SolutionNumber selects the one Xn and PoolObjVal
// read.
#pragma once
#include <vector>

#include "store/model.h"

namespace vdl {

// Collects the improving solutions of one run.  `sense` is 1 when
// minimising, -1 when maximising.
class PoolCollector {
public:
    PoolCollector(size_t capacity, int sense) : capacity_(capacity), sense_(sense) {}
    void offer(std::vector<double> x, double objective);
    std::vector<PoolSolution> take() { return std::move(kept_); }

private:
    size_t capacity_;
    int sense_;
    std::vector<PoolSolution> kept_;
};

// The pool of a finished solve: its reported solution first, then the other
// solutions found (a copy of the reported one dropped), at most `capacity`.
std::vector<PoolSolution> finalPool(PoolSolution reported, std::vector<PoolSolution> found, size_t capacity);

}  // namespace vdl
