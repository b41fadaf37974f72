// The numeric factorisation of the sparse convexity test, one dense front
// per supernode (multifrontal): only whether it runs through is kept.
#pragma once
#include "solve/convexity/psd.h"
#include "solve/convexity/psd_dense.h"
#include "solve/convexity/psd_symbolic.h"

namespace vdl {

// The buffers of the factorisation, kept from one factorisation to the next.
struct FrontalScratch {
    DenseScratch dense;
    std::vector<double> front, stack;
};

// Whether sign * H + shift * I is positive definite: its Cholesky
// factorisation along the plan meets no pivot that is not positive (with
// `semidefinite`, an exact zero pivot over a zero column passes, as
// semidefinite matrices have them in exact arithmetic).  *work grows by
// about the multiply-adds it took.
bool shiftedPositiveDefinite(const Hessian& h, const FactorPlan& plan, double sign, double shift, bool semidefinite,
                             FrontalScratch& scratch, double* work);

}  // namespace vdl
