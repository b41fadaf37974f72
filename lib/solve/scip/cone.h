// Cones written for the interior-point method.  A cone
//     sum a_k x_k^2 <= b t^2      or      sum a_k x_k^2 <= b y z
// over t, y, z >= 0 is a convex set, but its quadratic function is not
// convex, and its gradient vanishes at the apex, where the method starts
// (it then ends at its iteration limit).  The same set as a convex function:
//     sqrt(sum a_k x_k^2) - sqrt(b) t <= 0
//     sqrt(sum a_k x_k^2 + b/4 (y - z)^2) - sqrt(b)/2 (y + z) <= 0.
#pragma once
#include <optional>
#include <vector>

#include "solve/scip/build.h"

namespace vdl::scip {

struct Cone {
    // Under the root: sum coef * (the linear form)^2.
    struct Square {
        std::vector<int> cols;
        std::vector<double> vals;
        double coef;
    };
    std::vector<Square> squares;
    // Beside it: the linear part, over columns with lower bound 0 or more.
    std::vector<int> linearCols;
    std::vector<double> linearVals;
};

// The cone form of quadratic row c of lp, or none when c is no cone
// (a linear part, a right-hand side other than 0, a negative term over a
// column that may be negative).
std::optional<Cone> coneOf(const QConstr& c, const SolverLp& lp);

// The root of the cone over the NLP problem's variables.
ExprRef coneRoot(ProblemBuilder& b, const Cone& cone);

// The root's value at x.
double coneRootAt(const Cone& cone, const std::vector<double>& x);

}  // namespace vdl::scip
