// The bounds of a column as an engine is given them.  Binaries lie within
// [0, 1]; integer, binary and semi-integer columns have their bounds rounded
// inward (a bound within `intTol` of an integer counts as that integer), as
// an engine may otherwise report a fractional value for an integer column or
// miss integer points.  An empty rounded range stays empty (lower > upper):
// the engine reports the model infeasible; for a semi-integer column it
// leaves only 0.
#pragma once
#include <algorithm>
#include <cmath>
#include <utility>

#include "model.h"

namespace vdl {

inline std::pair<double, double> engineBounds(char vtype, double lb, double ub, double intTol) {
    if (vtype == 'C' || vtype == 'S') return {lb, ub};
    if (vtype == 'B') {
        lb = std::max(lb, 0.0);
        ub = std::min(ub, 1.0);
    }
    if (lb > -kInfinity) lb = std::ceil(lb - intTol);
    if (ub < kInfinity) ub = std::floor(ub + intTol);
    if (vtype == 'N' && lb > ub) return {0.0, 0.0};
    return {lb, ub};
}

}  // namespace vdl
