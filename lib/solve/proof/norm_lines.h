// A curve of points (curve.h) moves only the columns of linear and
// quadratic rows: general constraints are held at a point.  A norm (1-, 2-
// or infinity-norm) and ABS r = ||a|| is positively homogeneous, so on a
// line through the origin it is linear: with a = t u and t >= 0,
// ||a|| = t ||u||.  Written as rows over that line it can move along the
// curve, its result following it exactly.
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

// Where each norm's line runs, from a checked point x:
//   Axis   along the argument largest in size at x (its sign's unit
//          vector), x's other arguments set to 0 and that one to keep x's
//          norm (rounded up to a whole step of an integer column); where
//          that leaves an argument's bounds, as Point;
//   Point  through x's arguments themselves, those held by a bound on
//          their side set to 0 (within their bounds) where another may
//          grow without a bound.
enum class NormLine { Axis, Point };

// lp with each NORM of 1, 2 or infinity and each ABS whose columns are in
// no other general constraint or SOS set, and whose arguments are not all 0
// at x, replaced by the rows a_j - u_j r = 0 (one per argument column j,
// ||u|| = 1) and the bound r >= 0: a = r u, where ||a|| = r holds exactly.
// Every point of the new model is then one of lp.  x is moved onto each
// such line (its arguments and result set to t u and t).  False (lp and x
// unchanged) where no constraint is replaced.
bool normsOnLines(SolverLp& lp, std::vector<double>& x, NormLine line);

// lp with each 2-norm r = ||a|| whose result may only fall written as the
// cone ||a|| <= r: the quadratic row sum_j a_j^2 - r^2 <= 0 and r >= 0.  A
// norm qualifies where r is continuous, may be 0 by its lower bound, is in
// no other general constraint, SOS set, quadratic row or quadratic term,
// and no linear row or the objective gets worse as r falls: every point of
// the cone's model then gives a point of lp (r lowered to ||a||) whose
// objective is as good, so a curve of the cone's model proves lp
// unbounded.  It may follow a parabola where no line through the origin
// does: x0 -> -infinity with r - x1 <= c.  False (lp unchanged) where no
// norm qualifies.
bool normsAsCones(SolverLp& lp);

// Whether lp has a norm (1, 2 or infinity) or ABS constraint with an
// argument without a bound on a side, whose result may follow it along a
// curve that no ray of the model gives (a norm off the origin is only
// asymptotically linear).
bool hasLineNorm(const SolverLp& lp);

// Where neither line through x moves a norm the way its model is unbounded
// (x at a row's boundary, the row's terms along x cancelling), lines whose
// directions are sign vectors: u_j in {-1, 0, 1} over the arguments, nonzero
// only where the argument has no bound that way.  Each norm that may move
// (as for normsOnLines) with such an argument and at most kMaxSignArguments
// arguments gets every sign vector that keeps the linear rows over its
// columns alone (and columns bounded on both sides) on their sides far
// along.  Found once for lp (which must outlive it) and x.
class SignLines {
public:
    SignLines(const SolverLp& lp, const std::vector<double>& x);

    // How many combinations apply takes (at most kMaxSignLines).
    size_t combinations() const { return combinations_; }

    // lp and x (copies of those given) with the norms on the lines of one
    // combination of their sign vectors (`choice` 0, 1, ...), the other
    // norms on their lines through x; false (lp and x unchanged) where
    // `choice` is past the last combination, or its lines break a row that
    // the norms' columns share with others.
    bool apply(size_t choice, SolverLp& lp, std::vector<double>& x) const;

private:
    struct NormSigns {
        int result;                             // the norm's result column (in no other constraint)
        std::vector<int> args;                  // its arguments, each once
        std::vector<std::vector<double>> signs;  // sign vectors over args
    };
    const SolverLp& lp_;
    std::vector<NormSigns> norms_;
    size_t combinations_ = 0;
};

constexpr size_t kMaxSignArguments = 4;
constexpr size_t kMaxSignLines = 64;

}  // namespace vdl
