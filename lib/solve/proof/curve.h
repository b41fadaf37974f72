// A continuous model can be unbounded with no improving ray: maximise x over
// x^2 <= y z with 1 <= z <= 1000 and y >= 0 has x = sqrt(1000 y), which
// grows without limit, while every direction of its recession cone keeps x
// (d_x^2 <= d_y d_z with d_z = 0).  Such a model is proven unbounded by a
// curve of its points instead, p(l) = p0 + l e + l^2 f: along it every
// bound, row and quadratic row is a polynomial in l of degree at most 4,
// and when the leading term of each (beyond rounding) keeps its sides while
// the objective's leading term improves, every p(l) from some l on is a
// point of the model and the objective passes any bound on it.
#pragma once
#include <vector>

#include "solve/solve.h"

namespace vdl {

// Whether such a curve through the checked point p0 (a value for each
// column of `lp`, a continuous model without SOS or general constraints)
// is found within timeLimit seconds: f a direction of the recession cone
// that does not worsen the objective and moves away from as many one-sided
// bounds and rows as it can (looseningDirection, claims.h), p0 first
// replaced by the conic method's centre of a convex model within a box
// (an engine's far point leaves rounding-size margins), e an improving
// direction of the model with the constraints f leaves behind dropped (its
// l^2 term falls whatever e does) and, for a quadratic row whose l^4 term
// f'Pf stays while grad g(p0)'f falls, its l^3 term (P + P')f'e kept from
// rising, scaled so that its l^2 term still falls (e = 0 where there is
// none: f may improve the objective itself).  The curve found is
// checked term by term as above, rows and bounds within FeasibilityTol of
// their terms' size (as a ray's are), the objective's leading term beyond
// 1e-7 of its terms, and the objective passing 1e20 (relative to its value
// at p0) along the curve with every term as it is, should a term taken as
// rounding be real; a curve that fails proves nothing.
//
// With `integers` (a flag per column; lp's columns all continuous), the
// flagged columns are integer columns of the model that the curve may move
// only by whole steps: f scaled so that its entries there are whole
// numbers, e kept at 0 there or, failing that, made whole there too (f
// then grown by a whole factor, rather than e shrunk, to keep the tangent
// rows falling); every p(l) of a whole l then keeps them integral where
// p0 has them so.
bool unboundedAlongCurve(VDLmodel* model, const SolverLp& lp, const std::vector<double>& p0, bool convex,
                         double timeLimit, const std::vector<bool>* integers = nullptr);

// A point of the model of moderate size, strictly inside its rows where
// they have an inside: the conic method's point for the objective 0 (the
// centre its path leads to) over the continuous convex model `lp` with
// every infinite bound replaced by a hundred times the largest finite
// bound, side or constant (at least 100), within timeLimit seconds.  A far
// point (an engine's at 1e10) leaves a row's l^2 term falling by a unit
// among terms of 1e9, which rounding hides.  Empty when none is found (the
// box cuts every point off, or the model has none).
std::vector<double> moderatePoint(VDLmodel* model, const SolverLp& lp, double timeLimit);

// lp without its quadratic rows that are neither convex (within psdTol)
// nor cones.
SolverLp withoutNonconvexRows(const SolverLp& lp, double psdTol);

// The largest finite column bound, row side or quadratic row constant of lp
// in size, of those up to `upTo` (at least 1): the scale of moderatePoint's
// box.
double largestFinite(const SolverLp& lp, double upTo = kInfinity);

}  // namespace vdl
