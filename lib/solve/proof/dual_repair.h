// Row multipliers mended so that a column without the bound its reduced
// cost needs gets a reduced cost of zero.  An engine's duals hold only to
// its dual tolerance: a free column may keep a reduced cost of 1e-9 or so,
// and along such a column the Lagrangian bound is -infinity.  Moving the
// multiplier of one row through the column by r_j / a_ij zeroes that
// reduced cost and shifts the others of the row by as little.  The bound is
// then computed afresh from the model with the mended multipliers, so a
// mend can only weaken the bound, never make a false one.
#pragma once
#include <optional>

#include "solve/proof/dual_bound.h"

namespace vdl {

// The multipliers `m` with the row multipliers mended for every column
// whose reduced cost, at most `tolerance` relative to the terms that make
// it, points towards an infinite bound; none when no such column exists or
// one cannot be mended (no row through it whose side the new multiplier
// needs is finite).  One pass over the matrix, and a row-wise copy of the
// rows that are moved.
std::optional<Multipliers> mendedMultipliers(const BoundInput& in, const Multipliers& m, double tolerance);

}  // namespace vdl
