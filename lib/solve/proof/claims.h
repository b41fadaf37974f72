// The terminal claims of an engine checked before they become the model's
// status, as the solution check does for points: an optimum of a model
// along which the objective improves without limit is no optimum, and an
// unbounded verdict with no improving direction is none either.
//
// The question is put as an LP over the recession cone of the solver
// model's continuous relaxation (the ray LP, ray_lp.cpp), which cannot be
// unbounded:
// each direction within [-1, 1] and within its bounds' directions, each
// row's activity within its sides' directions, Q d = 0 for the quadratic
// objective, P d = 0 and a'd on the row's side for a convex quadratic row
// a'x + x'Px <= b, and for a cone sum a_i x_i^2 <= b t^2 (or b y z) an
// inner polyhedral cone (for a rotated cone the sum of several, one for
// each ratio of y to z), widened by the boundary ray through a claimed
// optimum.  A ray near a cone's boundary, which the inner cones miss, is
// looked for over outer polyhedral cones refined by tangent cuts at the
// LP's direction until it lies in the cones; the inner cones widened by
// the boundary ray through that direction then hold it, and the ray found
// is checked in the cones themselves.  A non-convex objective improves without limit along a
// direction d of that cone where sense * d'Qd < 0 (a maximised convex
// quadratic along a free direction): such a d is looked for from a few
// starts by linearising the form.
// Columns in SOS and general constraints, and in the quadratic terms of
// rows that are neither convex nor cones, keep direction 0, which keeps
// those constraints as they are along the ray (such a row's linear part
// then keeps its side, as a linear row does); general constraints whose
// results follow their arguments linearly along a ray move with rows of
// their own where a point settles their choices (general_directions.h).
#pragma once
#include "solve/engine.h"
#include "solve/proof/general_directions.h"
#include "solve/proof/solution_check.h"

namespace vdl {

enum class Verdict { Yes, No, Unknown };

// The engines' infinity: HiGHS and SCIP take 1e20 and beyond as infinite,
// and SCIP's epigraph of a quadratic objective stops there, so an objective
// or value that reaches it is where an engine ran out of numbers, not an
// optimum.
inline constexpr double kEnginesInfinity = 1e20;

// Whether the objective of `lp` improves without limit along a direction of
// its relaxation's recession cone (so a feasible relaxation is unbounded,
// and so is a model with a feasible point, its integers stepping along the
// ray's rational multiple).  No only when the ray LP is the cone itself (no
// cones approximated, no columns held at 0) and the objective is convex;
// Unknown when the LP was not solved within timeLimit seconds, or no ray of
// a non-convex objective was found.  With x (a claimed optimum over the user's columns), each cone's
// inner cone also takes the boundary ray through x's direction, and x's
// direction is a start for a non-convex objective.
Verdict improvingRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* x = nullptr);

// A direction of the ray LP of `lp` (as improvingRay builds it, its cones
// inner cones) along which the objective improves by more than rounding,
// over lp's columns; empty when none is found within timeLimit seconds.
std::vector<double> improvingDirection(VDLmodel* model, const SolverLp& lp, double timeLimit);

// A direction d of the same LP along which the objective does not worsen
// (its quadratic part constant, its linear part not against the sense) and
// as many bounds and rows with one finite side as it can move away from
// that side do (a bound counting up to 1, a row up to 1/2, d within [-1, 1]); empty when none
// moves any within timeLimit seconds.
std::vector<double> looseningDirection(VDLmodel* model, const SolverLp& lp, double timeLimit);

// With general constraints that move along a ray (general_directions.h),
// improvingRay with x looks for a ray that keeps them from x, or from a
// point far along one from x (checked on the model).  rayFarAlong: whether
// the objective improves along a direction that keeps them far enough along
// it from any point: a hint that the model is unbounded, which only
// improvingRay from a point of it settles.  `direction`, where given, gets
// that direction.
Verdict rayFarAlong(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>* direction = nullptr);

// improvingRay over the whole solve of t: with several objectives each
// level's blended objective is checked in turn, over the model with rows
// that keep the levels before it (a direction may not worsen them): the
// first level with an improving ray is unbounded, and so is the model; No
// only when no level has one.
Verdict objectivesRay(VDLmodel* model, const Translation& t, double timeLimit, const std::vector<double>* x);

// Whether the linear rows and the bounds of `lp` admit a point (its
// integrality, quadratic rows, SOS and general constraints left out, the
// zero of a semi-continuous column kept), on HiGHS within timeLimit
// seconds; No only with a checked Farkas certificate, which proves the
// model has no point (highs/unbounded.cpp).
Verdict relaxationFeasible(VDLmodel* model, const SolverLp& lp, double timeLimit);

// Whether x is an optimum of the continuous convex QP `lp` (linear rows
// only): the LP of the objective's gradient g at x over the rows and bounds
// reaches no better than g'x (the first-order condition, sufficient for a
// convex objective).  No when it does by more than 1e-6 relative to g'x's
// terms; Unknown when it cannot tell within timeLimit seconds.
Verdict optimalAt(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit);

// Whether a curve of points of t's model (curve.h) through its checked
// point x (over the user's columns) proves it unbounded within timeLimit
// seconds.  The curve keeps the columns of SOS sets and general constraints
// at the point's values (fixLogicalColumns), and those of the elements a
// reformulation wrote with auxiliary columns (dropAuxiliaries): every point
// of it is then a point of the model.  Its max, min, 0-norm constraints and
// SOS sets move on their pieces at the point (generalsOnPieces).  Failing
// that, its norms and ABS constraints move along lines through the origin
// (normsOnLines), first along their largest argument, then through the
// point's arguments; then a 2-norm whose result may only fall is relaxed to
// its cone (normsAsCones: a curve may follow a parabola); then the norms
// move along sign vectors (SignLines).  With several objective levels the
// curve improves the first.  A ray is such a curve, its l^2 term 0: where
// the ray LP holds the columns of a non-convex row still, a curve's is
// found without that row and checked on it.
bool curveFromPoint(VDLmodel* model, const Translation& t, const std::vector<double>& x, bool convex,
                    double timeLimit);

// Whether x, a point of the model `lp` with a linear objective, attains the
// bound of its LP relaxation (integrality, quadratic rows, SOS and general
// constraints left out, the zero of a semi-continuous column kept): then no
// point of the model is better, whatever an engine made of the rest.  No
// when the relaxation reaches better by more than 1e-6 relative to the
// objective's terms at x; Unknown when it cannot tell within timeLimit
// seconds.
Verdict attainsRelaxationBound(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit);

// Checks the terminal claim of the solve in `sol` (its point already
// checked, `finding`) against the translated model: an OPTIMAL or
// SUBOPTIMAL quadratic model, or any model whose objective or point the
// engine reports at its infinity (1e20), with an improving ray becomes
// UNBOUNDED (INF_OR_UNBD when its point failed the check), its values
// dropped.  With several objectives the ray is one of a level's blended
// objective over the rows keeping the levels before it.  Returns true when
// the claim is refuted without a status to replace it (an UNBOUNDED
// quadratic model with no improving direction, an UNBOUNDED or
// INF_OR_UNBD MIP whose integer bounds past 2^53 HiGHS took as infinite
// with no improving direction that keeps them,
// an optimum at the engine's infinity without a ray, an optimum of HiGHS's
// QP method that fails optimalAt, an INFEASIBLE continuous model whose
// linear rows and bounds admit a point, or, on a convex model with
// quadratic rows, whose point within a box found by the conic method
// passes the solution check): the road's answer is then not the model's.
// An INFEASIBLE without a certificate of such a model becomes certified by
// a Farkas certificate of its rows and bounds, or UNBOUNDED with a point
// and an improving ray (or, with quadratic rows, a curve through the point).
bool checkClaim(VDLmodel* model, const Translation& t, const EngineChoice& choice, CheckFinding& finding,
                Solution& sol);

}  // namespace vdl
