// The certificate of a continuous convex optimum: a lower bound on the
// objective (of the minimisation form) found by the library itself from an
// engine's multipliers, by Lagrangian duality.  For any multipliers of the
// right signs the bound is valid, so that inexact multipliers can only give
// a weaker bound, never a false one:
//
//   - a row's multiplier counts on the side it points to (positive: its
//     lower side, negative: its upper side), and not at all where that side
//     is infinite;
//   - a convex quadratic row's multiplier is taken at 0 or more, and the
//     objective plus those rows is linearised at the point, which
//     under-estimates it;
//   - a cone's dual is moved into the dual cone (its head raised);
//   - what remains, the reduced cost r_j of each column, is bounded over
//     the column's box by min(r_j l_j, r_j u_j).  Where the side it needs
//     is infinite, r_j must be zero within the dual tolerance relative to
//     the terms that make it, its term at the point negligible beside the
//     objective (that term is then taken), or the bound is -infinity.
//
// Computing it costs one pass over the matrix and the quadratic terms.
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

// Multipliers of a solver model in its minimisation form (the objective
// times its sense), by element.
struct Multipliers {
    // Per linear row: positive where its lower side binds, negative where
    // its upper side does.
    std::vector<double> row;
    // Per quadratic row: for a convex function on its side, the multiplier
    // of the row as written (mu for x'Qx + a'x <= r, the same for >= of a
    // concave one); for a cone (cone_rows.h), unused.
    std::vector<double> quadratic;
    // Per quadratic row that is a cone: its dual in the cone's coordinates,
    // (sqrt(b) t, sqrt(a_i) x_i) or (b y + z, b y - z, 2 sqrt(a_i) x_i);
    // empty for the others.  A convex quadratic row given by a factor as
    // the affine cone s = S x + e (affine[k], from the conic form) has its
    // dual here too, which bounds it exactly rather than linearised.
    std::vector<std::vector<double>> cone;
    struct AffineCone {
        std::vector<std::vector<std::pair<int, double>>> rows;  // S
        std::vector<double> constant;                          // e
    };
    std::vector<AffineCone> affine;
};

// The linear part of a model as spans over its owner's arrays (a solver
// model, or an engine's copy of it), with the objective at a point.
struct BoundInput {
    int sense = 1;
    size_t numCols = 0, numRows = 0;
    const double *colLower = nullptr, *colUpper = nullptr, *rowLower = nullptr, *rowUpper = nullptr;
    const int *start = nullptr, *index = nullptr;  // the matrix column-wise
    const double* value = nullptr;
    const SolverLp* quadraticRowsOf = nullptr;  // its quadraticRows, when any
    const double* x = nullptr;
    double objective = 0.0;         // at x, in the model's sense
    std::vector<double> gradient;   // of the objective at x, in the model's sense
};

// Whether the reduced cost r of a column (its terms' sizes summing to
// `size`) toward an infinite side is zero but for rounding, so that its term
// r x_j at the point x_j counts instead of -infinity: within 1e-9 of its
// terms (at least 1), and the term itself within 1e-9 of the objective
// (at least 1).  A point run far out has no rounding there: at x = 1e10 on
// x^2 <= y (unbounded) the multiplier 5e-11 left y the reduced cost
// -5e-11, whose term at y = 1e20 certified the point optimal.
bool reducedCostRounding(double r, double size, double xj, double objective);

// The input of `lp` at x (its objective and gradient computed).
BoundInput boundInput(const SolverLp& lp, const std::vector<double>& x);

// The Lagrangian bound on the minimisation form's optimum; -infinity
// (-kInfinity) when the multipliers prove nothing.  The reduced costs r (of
// the minimisation form) go to *reducedCosts when asked.
double lagrangianBound(const BoundInput& in, const Multipliers& m, std::vector<double>* reducedCosts = nullptr);

// The multipliers of a method whose optimality condition for the
// minimisation form's objective f is grad f + sum lambda_i grad g_i = (the
// bounds' duals), over the linear rows and then the quadratic rows as
// written (as the interior-point method behind SCIP gives them).
Multipliers gradientMultipliers(const SolverLp& lp, const std::vector<double>& x, const std::vector<double>& lambda);

// Whether x is certified optimal by multipliers found afresh: those of the
// LP of the objective's gradient at x over the rows, the bounds and each
// quadratic row linearised at x (valid cuts of a convex row, and of a cone
// at a point of its boundary other than its apex), solved on HiGHS within
// timeLimit seconds.  For a method whose own multipliers are too inexact.
bool certifiedByLinearisation(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit,
                              const char* engine);

// Whether the bound certifies x optimal: the minimisation form's objective
// at x is within optimalityTol (relative to its size, at least 1) of it.
// Logs the gap otherwise, naming `engine`.
bool optimumCertified(VDLmodel* model, const BoundInput& in, const Multipliers& m, const char* engine);

}  // namespace vdl
