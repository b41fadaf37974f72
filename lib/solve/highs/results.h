// What a HiGHS solve reports, in the neutral form writeResults takes
// (highs/results.cpp).
#pragma once
#include "solve/engine_result.h"
#include "solve/highs/highs_run.h"
#include "solve/levels.h"

namespace vdl {

// The outcome of the run on `highs` under `status` (its VDL status code),
// read from HiGHS's info, solution and basis.
EngineResult highsResult(const ModelState& s, const Highs& highs, const Translation& t, const RunOutcome& run,
                         int status);

}  // namespace vdl
