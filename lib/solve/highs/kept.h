// The HiGHS instance a model keeps between solves: the next solve diffs its
// own solver model against the model the instance holds and passes only the
// changes (warm.cpp).
#pragma once
#include "solve/highs/highs_run.h"

namespace vdl {

struct KeptHighs {
    Highs highs;
    // Whether the instance holds the solver model it was last given and
    // nothing else, so that the next solve may pass changes to it: false
    // for a MIP (passed whole anyway) and a QP (its objective is loaded
    // whole), after rows added by the levels of objectives or the lazy
    // loop, and after a change HiGHS refused.
    bool holdsGiven = false;
};

// The model's kept instance, made on first need.
KeptHighs& keptHighs(SolveState& state);

}  // namespace vdl
