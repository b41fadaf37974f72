// The HiGHS instance a model keeps between solves, with the solver model it
// was last given: the next solve diffs its own solver model against that
// copy and passes only the changes (warm.cpp).
#pragma once
#include <optional>

#include "solve/highs/highs_run.h"

namespace vdl {

struct KeptHighs {
    Highs highs;
    // What the instance holds, as the solver model; empty when unknown (a
    // MIP, which is passed whole anyway, or after rows added by the levels
    // of objectives or the lazy loop, or a change HiGHS refused).
    std::optional<SolverLp> sent;
};

// The model's kept instance, made on first need.
KeptHighs& keptHighs(SolveState& state);

}  // namespace vdl
