// The second opinion an INFEASIBLE or INF_OR_UNBD of a MIP gets before it
// becomes the model's status (presolve reductions of both engines have cut off every
// feasible point of small MIPs), and the one solve both opinions run.
#pragma once
#include <string>

#include "solve/engine.h"
#include "solve/proof/solution_check.h"

namespace vdl {

// One solve on the chosen engine, its outcome in `sol` and the check of its
// reported point in `finding`; 0 or an error code.  *unsettled, when given,
// tells that the road ended without an answer of the model's own, and
// *why why, in words (optimize.cpp).
int solveOnce(VDLmodel* model, const EngineChoice& choice, bool safer, Solution& sol, CheckFinding& finding,
              bool* unsettled = nullptr, std::string* why = nullptr);

// A status in words for the log ("time limit", "numerical trouble").
const char* statusWords(int status);

// When `sol` says a MIP is INFEASIBLE or INF_OR_UNBD (from a solve on
// `choice`, on its safer side when `safer`), solves it again on other roads
// in turn (HiGHS's presolve has called feasible MILPs either): SCIP
// without and then with its presolve where HiGHS said it, HiGHS where SCIP
// said it of a MIP HiGHS takes (one sent to SCIP for its callback), else
// SCIP on the other side of its presolve (scipPresolveCutsOff), and then
// HiGHS without its presolve for a MILP HiGHS failed, each within
// as long as the first solve took (at least a second) and TimeLimit; where
// both SCIP roads confirm HiGHS's claim, HiGHS without its presolve looks
// for a point last.  A point that passes the check refutes the claim, be it
// a road's or the one HiGHS rejected on its own tolerances and handed in
// with its claim: every road then looks for a better one (solved on to the
// end of TimeLimit when its time ran out first), and the model ends
// SUBOPTIMAL on the best (contradiction.h), or UNBOUNDED for an
// "infeasible or unbounded" claim whose relaxation has an improving ray.  A
// road's INFEASIBLE (or CUTOFF) confirms when no road finds a point (and
// settles INF_OR_UNBD as INFEASIBLE); anything else (failures included)
// leaves INF_OR_UNBD, logged.  An integer column without an integer in its
// bounds, or a Farkas certificate of the rows and bounds, proves the claim
// without a second opinion (and drops a point handed in with it).
void settleInfeasibleMip(VDLmodel* model, const EngineChoice& choice, bool safer, Solution& sol);

}  // namespace vdl
