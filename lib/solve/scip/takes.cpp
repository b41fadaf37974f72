// What SCIP takes as it is: quadratic rows, integers with a quadratic
// objective, non-convex objectives (solved globally), SOS, semi-continuous
// ranges of any sign and most general constraints in its own constraint
// kinds, and multiple objectives as levels of runs (a quadratic level kept by
// a quadratic row).  SOS1 sets over columns with small finite bounds go as
// big-M rows instead.
#include <algorithm>
#include <cmath>

#include "solve/engine.h"

namespace vdl {
namespace {

// Past this size a bound makes a poor big-M: a binary SCIP holds within
// its tolerance (1e-6) of 0 would let the member off 0 by 1e-2.
constexpr double kLargestBigM = 1e4;

// SCIP's SOS1 handler, once it fixes a member at 0 during the search (the
// set's other member cannot be 0 there), has let its propagation beside an
// absolute value, without presolve, cut off the root: a feasible model
// called infeasible, or a worse point optimal
// (tools/scip_faults/sos1_fixing_beside_abs.py).  Big-M rows over binaries
// state such a set without the handler.
bool sos1AsRows(const ModelState& s, const Sos& set) {
    return set.type == 1 && std::all_of(set.ind.begin(), set.ind.end(), [&](int j) {
               const size_t c = static_cast<size_t>(j);
               return std::max(std::fabs(s.cols.lb[c]), std::fabs(s.cols.ub[c])) <= kLargestBigM;
           });
}

}  // namespace

EngineTakes scipTakes() {
    EngineTakes takes;
    takes.engine = "SCIP";
    takes.quadraticRows = takes.discreteQuadratic = takes.nonConvexObjective = true;
    takes.native.sos = takes.native.semiContinuous = true;
    takes.native.sosAsRows = sos1AsRows;
    takes.native.genconstr = scipTakesNatively;
    return takes;
}

}  // namespace vdl
