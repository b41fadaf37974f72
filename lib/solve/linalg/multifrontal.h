// Multifrontal factorisation along a factor plan: one dense front per
// supernode, for the convexity test's Cholesky factor and the conic
// method's LDL' factor.
#pragma once
#include <functional>
#include <utility>

#include "solve/linalg/dense_factor.h"
#include "solve/linalg/factor_plan.h"
#include "solve/linalg/symmetric.h"

namespace vdl {

// The buffers of the factorisation, kept from one factorisation to the next.
struct FrontalScratch {
    DenseScratch dense;
    std::vector<double> front, root, stack;
    std::vector<int> position, rootPosition, mapped, superOf, parent, children;
    std::vector<size_t> sizes;
    std::vector<std::pair<int, size_t>> pending;  // (supernode, offset) of the updates waiting
};

// Factorises a front: the lower triangle of the m x m matrix `front`
// (column-major) over the rows of supernode s, whose first k columns it
// factorises, with `trailing` leaving their update of the others in the
// trailing block (else the caller adds it elsewhere, from the columns and
// `scaled`, the columns as the updates use them: scatterUpdate).  False
// stops the factorisation.
using FrontFactor = std::function<bool(int s, double* front, size_t m, size_t k, bool trailing,
                                       const double*& scaled)>;

// Factorises scale * A + shift * I along the plan: each front holds its
// columns of it plus the updates its children's fronts pass up, and passes
// its own up once `factorFront` has run.  False when that stopped it.
// *work grows by about the multiply-adds it took.
bool factorFronts(const LowerCsc& a, const FactorPlan& plan, double scale, double shift, FrontalScratch& scratch,
                  const FrontFactor& factorFront, double* work);

// Whether sign * H + shift * I is positive definite: its Cholesky
// factorisation along the plan meets no pivot that is not positive (with
// `semidefinite`, an exact zero pivot over a zero column passes, as
// semidefinite matrices have them in exact arithmetic).
bool shiftedPositiveDefinite(const LowerCsc& h, const FactorPlan& plan, double sign, double shift, bool semidefinite,
                             FrontalScratch& scratch, double* work);

}  // namespace vdl
