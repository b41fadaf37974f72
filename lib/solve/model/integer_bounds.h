// The bounds of a column as an engine is given them: from 1e20 on infinite
// (solverBound).  Integer, binary and
// semi-integer columns have their bounds rounded inward (a bound within
// `intTol` of an integer counts as that integer), as an engine may otherwise
// report a fractional value for an integer column or miss integer points.
// An empty rounded range stays empty (lower > upper): the engine reports the
// model infeasible; for a semi-integer column it leaves only 0.
#pragma once
#include <cmath>
#include <utility>

#include "solve/model/solver_lp.h"
#include "store/model.h"

namespace vdl {

inline std::pair<double, double> engineBounds(const Columns& c, size_t j, double intTol) {
    auto [lb, ub] = c.bounds(j);
    lb = solverBound(lb);
    ub = solverBound(ub);
    const char vtype = c.vtype[j];
    if (vtype == 'C' || vtype == 'S') return {lb, ub};
    if (lb > -kInfinity) lb = std::ceil(lb - intTol);
    if (ub < kInfinity) ub = std::floor(ub + intTol);
    if (vtype == 'N' && lb > ub) return {0.0, 0.0};
    return {lb, ub};
}

}  // namespace vdl
