// A curve of points (curve.h) holds general constraints at a point.  Some
// are linear on each piece of their domain:
//   a max r = max(a_1, ..., a_k, c) where one operand attains it (a_i >= a_j
//   for every j, a_i >= c) is r = a_i, and a min likewise;
//   a 0-norm r = ||a||_0 where each operand keeps its side of 0 (or stays
//   at 0) is constant;
//   an SOS set holds wherever the members off 0 at a point are the only
//   ones that may leave it.
// Written as rows and bounds, such a piece moves along a curve with its
// result following its operands exactly.
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

// lp with each MAX, MIN and 0-norm, and each SOS set, replaced by its piece at the checked
// point x: for a max or min, the operand (or constant) that attains it
// there bounds the others (a_i - a_j >= 0, a_i >= c for a max) and equals
// the result; for a 0-norm, the operands within `zeroTol` of 0 fixed at 0,
// the others bounded on their side of 0 by their values, the result held;
// and each SOS set by its members within zeroTol of 0 at x fixed there.
// Every point of the new model is then one of lp.  False (lp unchanged)
// where none is replaced.
bool generalsOnPieces(SolverLp& lp, const std::vector<double>& x, double zeroTol);

}  // namespace vdl
