// The terminal claims of an engine checked before they become the model's
// status, as the solution check does for points: an optimum of a model
// along which the objective improves without limit is no optimum, and an
// unbounded verdict with no improving direction is none either.
//
// The question is put as an LP over the recession cone of the solver
// model's continuous relaxation (the ray LP), which cannot be unbounded:
// each direction within [-1, 1] and within its bounds' directions, each
// row's activity within its sides' directions, Q d = 0 for the quadratic
// objective, P d = 0 and a'd on the row's side for a convex quadratic row
// a'x + x'Px <= b, and for a cone sum a_i x_i^2 <= b t^2 (or b y z) the
// inner polyhedral cone sum sqrt(a_i) |d_i| <= sqrt(b) d_t (d_y and d_z),
// widened by the boundary ray through a claimed optimum.
// Columns in SOS and general constraints keep direction 0, which keeps
// those constraints as they are along the ray.
#pragma once
#include "solve/engine.h"
#include "solve/solution_check.h"

namespace vdl {

enum class Verdict { Yes, No, Unknown };

// Whether the objective of `lp` improves without limit along a direction of
// its relaxation's recession cone (so a feasible relaxation is unbounded,
// and so is a model with a feasible point, its integers stepping along the
// ray's rational multiple).  No only when the ray LP is the cone itself (no
// cones approximated, no columns held at 0); Unknown when the LP was not
// solved within timeLimit seconds or the model is not convex.
// With x (a claimed optimum), each second-order cone's inner cone also takes
// the boundary ray through x's direction.
Verdict improvingRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* x = nullptr);

// Whether x is an optimum of the continuous convex QP `lp` (linear rows
// only): the LP of the objective's gradient g at x over the rows and bounds
// reaches no better than g'x (the first-order condition, sufficient for a
// convex objective).  No when it does by more than 1e-6 relative to g'x's
// terms; Unknown when it cannot tell within timeLimit seconds.
Verdict optimalAt(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit);

// Checks the terminal claim of the solve in `sol` (its point already
// checked, `finding`) against the translated model: an OPTIMAL or
// SUBOPTIMAL convex quadratic model with an improving ray becomes UNBOUNDED
// (INF_OR_UNBD when its point failed the check), its values dropped.
// Returns true when the claim is refuted without a status to replace it (an
// UNBOUNDED convex quadratic model with no improving direction, an optimum
// of HiGHS's QP method that fails optimalAt): the road's answer is then not
// the model's.
bool checkClaim(VDLmodel* model, const Translation& t, const EngineChoice& choice, CheckFinding& finding,
                Solution& sol);

}  // namespace vdl
