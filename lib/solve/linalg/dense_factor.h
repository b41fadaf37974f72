// The dense kernels of the sparse factorisations: a Cholesky (the
// convexity test) or LDL' (the conic method's KKT systems) factorisation
// of the leading columns of a symmetric matrix, the front of one supernode
// or a whole dense matrix.
#pragma once
#include <cstddef>
#include <vector>

namespace vdl {

// The packed operands of the factorisation's updates, kept between calls.
struct DenseScratch {
    std::vector<double> left, right, scaled;
};

// Factorises the first k columns of the symmetric m x m matrix held in the
// lower triangle of `a` (column-major, leading dimension m): those columns
// become the columns of L, and the trailing (m - k) x (m - k) block takes
// their update (the Schur complement).  The strict upper triangle is
// scratch.  False at the first pivot that is not positive, unless
// `semidefinite` lets an exact zero pivot over a column of exact zeros pass
// (the column of a semidefinite matrix in exact arithmetic).
bool partialCholesky(double* a, size_t m, size_t k, bool semidefinite, DenseScratch& scratch);

// The same for a positive semidefinite matrix, whose pivots at or below
// `floor` (and above -10 floor, rounding's share) are dropped: their
// columns become zero.  False at a pivot below that: not semidefinite.
bool partialSemidefiniteCholesky(double* a, size_t m, size_t k, double floor, DenseScratch& scratch);

// The same as an LDL' factorisation: column j (< k) becomes d_j on the
// diagonal and the column of the unit lower factor below it.  Pivot j is
// taken with the sign sign[j] (+1 or -1); one that is below eps in that
// direction, or not a number, becomes sign[j] * delta (the dynamic
// regularisation of quasi-definite systems).  Returns how many did.
int partialLdl(double* a, size_t m, size_t k, const signed char* sign, double eps, double delta,
               DenseScratch& scratch);

// About how many multiply-adds partialCholesky or partialLdl takes for m and k.
double partialCholeskyWork(size_t m, size_t k);

}  // namespace vdl
