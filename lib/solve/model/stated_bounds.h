// The bounds a solver model states for each column: its own, tightened by
// the rows that hold that column alone (presolve makes such a row a bound,
// and the engines' reductions then treat it as one).
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

struct StatedBounds {
    std::vector<double> lower, upper;  // the library's infinity where none is stated
};

StatedBounds statedBounds(const SolverLp& lp);

// The number of entries of each row of lp's matrix (1: a row of one column).
std::vector<int> rowEntryCounts(const SolverLp& lp);

}  // namespace vdl
