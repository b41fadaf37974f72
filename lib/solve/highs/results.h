// What a HiGHS solve reports, in the neutral form writeResults takes
// (highs/results.cpp).
#pragma once
#include "solve/engine_result.h"
#include "solve/highs/highs_run.h"
#include "solve/objectives/levels.h"

namespace vdl {

// The outcome of the run on `highs` under `status` (its VDL status code),
// read from HiGHS's info, solution and basis.
EngineResult highsResult(const ModelState& s, const Highs& highs, const Translation& t, const RunOutcome& run,
                         int status);

// The status of column j of the solved instance, with the bound a fixed
// column (lower == upper) sits at decided by its reduced cost: HiGHS marks
// such a column at either bound, but the one the cost holds it to is the
// bound whose move changes the optimum (HiGHS's mark where the cost is 0).
HighsBasisStatus columnStatus(const Highs& highs, size_t j);

}  // namespace vdl
