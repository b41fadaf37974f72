// The sizes a model's nonlinear terms reach at the finite bounds each
// column states (statedBounds): SCIP's reasoning fails where they grow huge.
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl::scip {

// Whether a term of a product (in a quadratic row or the objective) or a
// Euclidean norm's operand, at the finite bounds of its columns, passes
// 1e6 as a factor (a finite bound, or the coefficient times one) or 1e12 as
// a whole.  Dual fixing sets a column at such a bound: SCIP's rows then
// pass its infinity (1.39 x^2 at 9e9) or ask the other factor for less than
// its epsilon (x y >= 1.28 at x = 5e9), whatever the scale of the
// coefficient.
bool hugeNonlinearTerm(const SolverLp& lp);

// The largest finite magnitude of a bound each column states, rows of one
// column counted (presolve makes such a row a bound, which dual fixing may
// then set); 0 with none.
std::vector<double> largestFiniteBounds(const SolverLp& lp);

// The largest size a quadratic row, the quadratic objective or a Euclidean
// norm's sum of squares reaches: the sum of its terms' sizes with each
// column j at size[j] (0 past its end).
double largestNonlinearSum(const SolverLp& lp, const std::vector<double>& size);

}  // namespace vdl::scip
