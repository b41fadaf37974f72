// A quadratic row of the solver model recognised as a cone: a second-order
// cone sum a_i x_i^2 <= b t^2 or a rotated one sum a_i x_i^2 <= b y z, over
// apex columns with non-negative lower bounds that are none of the squares
// (as qconstrIsCone decides on the user's model).
#pragma once
#include <utility>
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

struct Cone {
    std::vector<std::pair<int, double>> squares;  // column, a_i > 0
    std::vector<int> apex;                        // t, or y and z
    double b = 0.0;
};

// The row `c`, its terms `merged` (mergedTerms), as a cone over the columns
// of `lp`; false when it is not of that form.
bool asCone(const QConstr& c, const QuadTerms& merged, const SolverLp& lp, Cone& cone);

// The cone's coordinates s = S x in which it is the second-order cone
// s0 >= |(s1, ...)|: (sqrt(b) t, sqrt(a_i) x_i), or for a rotated cone
// (b y + z, b y - z, 2 sqrt(a_i) x_i).  Each row of S as (column, value).
using SparseRow = std::vector<std::pair<int, double>>;
std::vector<SparseRow> coneRows(const Cone& cone);

}  // namespace vdl
