// A continuous convex solver model in the standard form of a conic
// interior-point method:
//
//   minimise 1/2 x'Px + c'x  subject to  Gx + s = h,  s in K,
//
// K the product of a zero cone (equations), the non-negative orthant and
// second-order cones {(s0, s1): s0 >= |s1|}.  Linear rows and finite bounds
// become rows of G; a cone sum a_i x_i^2 <= b t^2 becomes the second-order
// cone (sqrt(b) t, sqrt(a_i) x_i), a rotated one sum a_i x_i^2 <= b y z the
// cone (b y + z, b y - z, 2 sqrt(a_i) x_i), and a convex quadratic row
// x'Qx + a'x <= r, with Q = F'F (a sparse factor,
// linalg/semidefinite_factor.h), the cone (r - a'x + 1, r - a'x - 1, 2 F x).
// Cones of any size are taken.  Bounds and sides at or beyond 1e20 in size
// are infinite.  G is built flat, by counting and appending, in time linear
// in the model's nonzeros.  A maximisation is solved negated.  The map back tells which rows of G
// belong to each row of the solver model, so that the duals z give the
// multipliers of the solver model (dual_bound.h).
#pragma once
#include <string>
#include <vector>

#include "solve/proof/dual_bound.h"
#include "solve/model/solver_lp.h"

namespace vdl {

struct ConicProblem {
    size_t n = 0;
    std::vector<double> c;
    // P by its upper triangle (i <= j), each entry once.
    std::vector<int> pRow, pCol;
    std::vector<double> pVal;
    // G row-wise, its rows in the order of K: `zero` equations, `nonneg`
    // orthant rows, then the second-order cones of sizes `socs`.
    std::vector<int> gStart{0}, gIndex;
    std::vector<double> gValue;
    std::vector<double> h;
    size_t zero = 0, nonneg = 0;
    std::vector<int> socs;

    size_t numRows() const { return h.size(); }
};

// Where the rows of the solver model went: the row of G of each linear
// row's equation, upper and lower side (-1 for none), and for each quadratic
// row how it was formed with its (first) row.
struct ConicMap {
    std::vector<int> rowEqual, rowUpper, rowLower;
    enum class QuadKind : char { SecondOrder, Rotated, Factored, LinearEqual, LinearOrthant };
    std::vector<QuadKind> quadKind;
    std::vector<int> quadStart;
};

// A bound or side at or beyond this in size is infinite in the conic form
// and its certificate: models written for other solvers give infinity as
// 1e20.
inline constexpr double kInfiniteSide = 1e20;

// The sides of a model with those at or beyond kInfiniteSide made the
// library's infinity, for the certificate of the conic form's answer.
struct InfiniteSides {
    std::vector<double> colLower, colUpper, rowLower, rowUpper;
    explicit InfiniteSides(const SolverLp& lp);
    // `in`'s sides taken from here.
    void apply(BoundInput& in) const;
};

// The conic form of `lp` (continuous, convex: every quadratic row a cone or
// a convex function on its side); false when a part has no such form (an
// equation or a non-convex quadratic row, SOS or general constraints) or
// is larger than the method takes, which *why tells in words.
bool conicForm(const SolverLp& lp, double psdTol, ConicProblem& out, ConicMap& map, std::string* why = nullptr);

// The multipliers of the solver model from the duals z of its conic form.
// A convex quadratic row's multiplier is its cone's dual over the cone's
// affine map from `p`.
Multipliers multipliersOf(const SolverLp& lp, const ConicProblem& p, const ConicMap& map, const std::vector<double>& z);

}  // namespace vdl
