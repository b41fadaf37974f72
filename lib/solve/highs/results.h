// What a HiGHS solve reports, in the neutral form writeResults takes
// (highs/results.cpp).
#pragma once
#include "solve/engine_result.h"
#include "solve/highs/highs_run.h"

namespace vdl {

// The outcome of the run on `highs` under `status` (its VDL status code),
// read from HiGHS's info, solution and basis.
EngineResult highsResult(const ModelState& s, const Highs& highs, const Translation& t, const RunOutcome& run,
                         int status);

// With several objectives the last run optimised a blend of the last level
// under rows holding the earlier levels: `r` then reports every objective's
// value at the solver model's solution `solverX`, objective 0 as the
// objective, and none of the bound, gap, duals, basis and other solutions
// of that run, which belong to no user objective.
void reportObjectiveValues(const ModelState& s, const Translation& t, const std::vector<double>& solverX,
                           EngineResult& r);

}  // namespace vdl
