// The ranges general constraints imply for the columns they define, derived
// from their operands' ranges before any engine sees the model: the result
// of MAX, MIN, ABS, AND, OR, NORM and PWL constraints, and the binary of an
// indicator whose row the bounds never let hold.  A result column the user
// left free is then bounded wherever its operands are: without that, SCIP's
// relaxation of such a model is unbounded below the result (its LP "below
// -infinity") and its search has ended with wrong optima, a feasible model
// called infeasible and time limits, and the big-M forms of the HiGHS
// reformulations need bounds on what they constrain.
#pragma once
#include <vector>

#include "solve/run/settings.h"
#include "store/model.h"

namespace vdl {

// Per user column, the range of its values: its bounds as an engine takes
// them (integer bounds rounded inward, binaries within [0, 1]), a
// semi-continuous or semi-integer column's with its 0, narrowed by what the
// general constraints imply, each constraint in turn until nothing narrows
// (a few rounds at most).  Exact: no point that meets the constraints is cut
// off (constants and infinite operand bounds counted, a semi-continuous
// operand's 0 kept); integer results rounded inward.  Semi-continuous and
// semi-integer results keep their own range, and a derived range that
// misses a column's own (a model without points) is not taken: the engine
// tells that the model is infeasible.
struct ColumnRanges {
    std::vector<double> lo, hi;
    // The result of a piecewise-linear constraint: its graph's rows (over
    // fills within [0, 1]) hold it to its range in every relaxation, so the
    // solver model needs no bound of its own for it.
    std::vector<char> heldByRows;
};
ColumnRanges derivedRanges(const ModelState& s, const SolveSettings& settings);

// v as a double bound on its lower (direction -1) or upper (+1) side: v
// itself where a double holds it exactly, else the next double outward, so
// that a bound computed in long double never cuts off the value.
double roundOutward(long double v, int direction);

}  // namespace vdl
