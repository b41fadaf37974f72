// The piecewise-linear approximation of a function y = f(x) on a finite
// interval, chosen by the FuncPiece* settings:
//   FuncPieces >= 2      that many pieces of equal width
//   FuncPieces == 1      pieces of width FuncPieceLength (the last may be shorter)
//   FuncPieces <= 0      as few pieces as bisection needs to keep the largest
//                        error within FuncPieceError (0: the automatic choice,
//                        which is this rule)
// The breakpoints always include the points where f turns between convex
// and concave.  FuncPieceRatio -1 interpolates f at the breakpoints; a value
// r in [0, 1] shifts the whole interpolant by one constant so that it lies
// below f (0), above f (1) or in between, the error rule then keeping the
// shifted error within FuncPieceError.
#pragma once
#include <string>

#include "reform/func_values.h"
#include "store/genconstr_func.h"

namespace vdl {

struct Approximation {
    PwlObj points;
    double error = 0.0;  // largest |f(x) - approximation(x)| over the interval
};

// Most pieces an approximation may have.
constexpr size_t kMaxFuncPieces = 100000;

// 0 and the approximation of f on [lo, hi] (finite, lo <= hi), or non-zero
// with the reason in *why (too many pieces, values too large).
int approximate(const UnivariateFunction& f, double lo, double hi, const FuncSettings& settings, Approximation* out,
                std::string* why);

}  // namespace vdl
