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
// (the column of a semidefinite matrix in exact arithmetic).  Without
// `trailing` the trailing block is left as it was: scatterUpdate adds the
// update elsewhere.
bool partialCholesky(double* a, size_t m, size_t k, bool semidefinite, DenseScratch& scratch, bool trailing = true);

// The same for a positive semidefinite matrix, whose pivots at or below
// `floor` (and above -10 floor, rounding's share) are dropped: their
// columns become zero.  False at a pivot below that: not semidefinite.
bool partialSemidefiniteCholesky(double* a, size_t m, size_t k, double floor, DenseScratch& scratch,
                                 bool trailing = true);

// The same as an LDL' factorisation: column j (< k) becomes d_j on the
// diagonal and the column of the unit lower factor below it.  Pivot j is
// taken with the sign sign[j] (+1 or -1); one that is below eps in that
// direction, or not a number, becomes sign[j] * delta (the dynamic
// regularisation of quasi-definite systems).  Returns how many did.
// The columns as the updates use them, L D, are in scratch.scaled (m x k).
int partialLdl(double* a, size_t m, size_t k, const signed char* sign, double eps, double delta,
               DenseScratch& scratch, bool trailing = true);

// The update of the trailing block of an m x m front whose first k columns
// are factorised (a: L, scaled: L D, or L again for a Cholesky factor, both
// m x k column-major), added to another matrix c (leading dimension ldc)
// at c(pos[i], pos[j]) for its rows k <= j <= i < m (pos ascending).
void scatterUpdate(const double* a, const double* scaled, size_t m, size_t k, const int* pos, double* c,
                   size_t ldc, DenseScratch& scratch);

// About how many multiply-adds partialCholesky or partialLdl takes for m and k.
double partialCholeskyWork(size_t m, size_t k);

}  // namespace vdl
