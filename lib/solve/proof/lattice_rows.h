// Rows that integer values cannot meet.  A row sum a_j x_j over integer
// columns only takes values in the lattice g Z, where g is the greatest
// common divisor of its coefficients; when neither side's interval holds a
// point of that lattice, no integer point meets the row (4x - 6y = -5: every
// value is even).  Branch-and-bound cannot prove this where the columns are
// free (it branches without end), so it is settled before any engine runs.
#pragma once
#include <string>

#include "solve/run/settings.h"
#include "store/model.h"

namespace vdl {

// The first linear row with finite sides whose integer, binary and
// semi-integer columns' part cannot meet them: its interval, shifted by the
// values the row's continuous columns (all with finite bounds, a
// semi-continuous one's zero included) can take and widened by the model's
// tolerances (10 FeasibilityTol relative to its sides, IntFeasTol on every
// integer column, FeasibilityTol on every continuous one), holds no
// multiple of the integer coefficients' greatest common divisor; named with
// why, or "" when there is none.  The divisor is exact: a power of two scales
// every coefficient, as the binary fraction it is stored as, to an integer
// below 2^62 (rows where none does are passed over).  A decimal such as 0.1
// is such a fraction too; its divisor with other decimals is then tiny and
// the widened interval holds a multiple, unless the row's own structure
// (0.1 x + 0.2 y = 0.35) rules every integer point out.
std::string latticeInfeasibleRow(const ModelState& s, const SolveSettings& settings);

}  // namespace vdl
