#pragma once
#include "Highs.h"

namespace vdl {

// Whether sign * H is positive semidefinite within tol, for a Hessian in
// HiGHS's lower-triangular column-wise form.
bool hessianSemidefinite(const HighsHessian& h, double sign, double tol);

}  // namespace vdl
