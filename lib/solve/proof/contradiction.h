// Where one road's claim is refuted by another road (a checked point against
// INFEASIBLE, a better checked point against an OPTIMAL), or two roads end
// with different optima, neither claim is the model's: it ends SUBOPTIMAL on
// the best checked point, with a log line that names the contradiction.
// Badly scaled MILPs (coefficients from 1e-2 to 1e6 in one row) have shown
// each engine contradicting itself and the other.
#pragma once
#include <string>

#include "solve/solve.h"

namespace vdl {

// Whether `point` (a solution with a checked point) refutes the claim of
// `claim`: an uncertified INFEASIBLE, or an OPTIMAL whose objective the
// point beats by more than the gap an optimum may leave.  (A point leaves
// INF_OR_UNBD possibly unbounded: settleInfeasibleMip looks for the ray.)
bool refutes(VDLmodel* model, const Solution& point, const Solution& claim);

// Keeps in `best` the better of it and `candidate` (each empty, or holding a
// checked point), by the model's sense; whether the candidate was kept.
bool keepBetter(VDLmodel* model, Solution& best, Solution candidate);

// "called the model infeasible", "called a point of objective 4448.91
// optimal", ...: what `claim`'s status says, for the log.
std::string claimText(const Solution& claim);

// "a point of objective 4448.91"
std::string pointText(const Solution& point);

// Ends the solve on `best` (holding a checked point) as SUBOPTIMAL, logging
// "<contradiction>: SUBOPTIMAL".  The bound that came with the point is
// dropped: a road that was contradicted proves none.
void endSuboptimal(VDLmodel* model, Solution& best, const std::string& contradiction);

}  // namespace vdl
