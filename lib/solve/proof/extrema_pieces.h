// A curve of points (curve.h) holds general constraints at a point.  A max
// r = max(a_1, ..., a_k, c) is linear on each piece of its domain where one
// operand attains it: where a_i >= a_j for every j and a_i >= c, r = a_i
// (and a min likewise).  Written as rows, that piece moves along a curve
// with its result following its operand exactly.
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

// lp with each MAX and MIN replaced by the rows of its piece at the checked
// point x: the operand (or constant) that attains it there bounds the
// others (a_i - a_j >= 0, a_i >= c for a max) and equals the result.  Every
// point of the new model is then one of lp.  False (lp unchanged) where
// none is replaced.
bool extremaOnPieces(SolverLp& lp, const std::vector<double>& x);

}  // namespace vdl
