// A factor Q = F'F of a sparse positive semidefinite matrix, for the conic
// form of a convex quadratic row: a Cholesky factor in a fill-reducing
// order whose pivots near zero are dropped, so that F has as many rows as
// Q has rank and as many entries as the factor of its pattern.
#pragma once
#include <cstddef>
#include <vector>

#include "solve/linalg/symmetric.h"

namespace vdl {

// Rows of a sparse matrix: row r holds the columns index[start[r] ..
// start[r + 1]) with their values.
struct SparseRows {
    std::vector<int> start{0}, index;
    std::vector<double> value;
    size_t rows() const { return start.size() - 1; }
};

// F with F'F = Q (q its lower triangle), pivots at or below tol times Q's
// largest diagonal dropped; false when Q is not semidefinite within that.
bool semidefiniteFactor(const LowerCsc& q, double tol, SparseRows& f);

}  // namespace vdl
