// The dense kernel of the convexity test: a Cholesky factorisation of the
// leading columns of a symmetric matrix, the front of one supernode or a
// whole dense Hessian.
#pragma once
#include <cstddef>
#include <vector>

namespace vdl {

// The packed operands of the factorisation's updates, kept between calls.
struct DenseScratch {
    std::vector<double> left, right;
};

// Factorises the first k columns of the symmetric m x m matrix held in the
// lower triangle of `a` (column-major, leading dimension m): those columns
// become the columns of L, and the trailing (m - k) x (m - k) block takes
// their update (the Schur complement).  The strict upper triangle is
// scratch.  False at the first pivot that is not positive, unless
// `semidefinite` lets an exact zero pivot over a column of exact zeros pass
// (the column of a semidefinite matrix in exact arithmetic).
bool partialCholesky(double* a, size_t m, size_t k, bool semidefinite, DenseScratch& scratch);

// About how many multiply-adds partialCholesky takes for m and k.
double partialCholeskyWork(size_t m, size_t k);

}  // namespace vdl
