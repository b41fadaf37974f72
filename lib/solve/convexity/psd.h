#pragma once
#include <vector>

#include "solve/linalg/symmetric.h"

namespace vdl {

// The Hessian of a quadratic objective 0.5 x'Hx: its lower triangle stored
// column-wise (column c holds rows >= c), as HiGHS takes it.
using Hessian = LowerCsc;

// The least curvature of sign * H over all directions, within tol: some
// negative, some (near) zero, or positive everywhere (definite).
enum class Curvature { Negative, Flat, Positive };
// *work, when given, receives about how many multiply-adds the test took.
Curvature hessianCurvature(const Hessian& h, double sign, double tol, double* work = nullptr);

}  // namespace vdl
