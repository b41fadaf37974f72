// HiGHS's MIP solver can report an optimum for a MIP whose LP relaxation is
// unbounded (seen with presolve on).  A MIP with a feasible point and an
// unbounded relaxation is itself unbounded (rational data), so an optimum
// HiGHS reports for a MIP with an infinite bound is confirmed by solving the
// relaxation.
#pragma once
#include "solve/solve.h"

namespace vdl {

// Options under which HiGHS settles whether a model is feasible and bounded
// most reliably: no presolve and, for an LP, the primal simplex method (its
// phase 1 finds a feasible point where there is one, then a ray where the
// objective is unbounded).
void settlingOptions(Highs& highs, ModelClass kind);

// Whether some column of `lp` (some integer column, with integerOnly) has
// an infinite bound.
bool anyInfiniteColumnBound(const HighsLp& lp, bool integerOnly = false);

// Whether the LP relaxation of the MIP loaded in `highs` is unbounded; false
// for a model without infinite bounds (its relaxation is bounded) and when
// the relaxation does not solve.
bool relaxationUnbounded(VDLmodel* model, const Highs& highs);

}  // namespace vdl
