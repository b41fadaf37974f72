// Convexity of the quadratic parts of a model: the objective and the
// quadratic constraints, as the engine choice and the HiGHS translation need.
#pragma once
#include "solve/convexity/psd.h"
#include "store/model.h"

namespace vdl {

// The terms v x_i x_j with duplicates and (i, j) / (j, i) summed, each pair
// once as i <= j, zeros dropped, in the order of (i, j).
QuadTerms mergedTerms(const QuadTerms& q);

// The lower-triangular Hessian of x'Qx over n columns (v off the diagonal,
// 2v on it) for terms merged as above.
Hessian hessianOf(const QuadTerms& merged, int n);

// The least curvature of sign * x'Qx (terms merged as above) over the
// columns the terms use, within psdTol relative to the largest entry of its
// Hessian (at least 1), how many columns those are, and about how many
// multiply-adds finding it took.
struct QuadraticCurvature {
    Curvature curvature = Curvature::Positive;
    int columns = 0;
    double work = 0.0;
};
QuadraticCurvature quadraticCurvature(const QuadTerms& merged, int sign, double psdTol);

// The last curvature asked for, kept with the merged terms, sign and
// tolerance it was found for: asked again for the same, it is not found
// again.  Only a curvature that took far more work than comparing the terms
// is kept, so that a large separable objective is not held twice.  A model
// keeps one for its objective, which the engine choice, the translation and
// the HiGHS hand-over all ask about on every solve, and one per quadratic
// constraint.
class CurvatureMemo {
public:
    const QuadraticCurvature& of(const QuadTerms& merged, int sign, double psdTol);

private:
    bool known_ = false;
    QuadTerms terms_;
    int sign_ = 0;
    double tol_ = 0.0;
    QuadraticCurvature result_;
};

// Whether a quadratic constraint's function is convex where it is bounded
// above (concave where bounded below); an equation only when linear.  The
// curvature is found through `memo` when one is given.
bool qconstrFunctionConvex(const QConstr& c, double psdTol, CurvatureMemo* memo = nullptr);

// Whether a quadratic constraint is a second-order cone (sum a_i x_i^2 <=
// b t^2 with t >= 0) or a rotated cone (sum a_i x_i^2 <= b y z with y, z >=
// 0): convex sets on the domain their bounds give, though their functions
// are not convex.
bool qconstrIsCone(const QConstr& c, const Columns& cols);

// The refusal text of a non-convex objective (sense 1 minimise, -1 maximise).
const char* objectiveNotConvexMessage(int sense);

}  // namespace vdl
