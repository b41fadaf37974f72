// The check of an engine's terminal claim against the solver model: the
// ray LP's verdict (ray_lp.cpp), the engines' infinity, the levels of
// several objectives and the Farkas certificate of an
// infeasible-or-unbounded ending (claims.h).
#include "solve/proof/claims.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "solve/model/stated_bounds.h"
#include "solve/objectives/levels.h"
#include "solve/proof/check_clock.h"
#include "solve/proof/contradiction.h"
#include "solve/proof/curve.h"
#include "solve/proof/norm_lines.h"
#include "solve/proof/pieces.h"
#include "solve/run/callback.h"
#include "store/errors.h"

namespace vdl {
namespace {

bool infinite(double v) { return v <= -kInfinity || v >= kInfinity; }

double secondsSince(std::chrono::steady_clock::time_point begun) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

// A claimed optimum worth the ray LP: one of huge magnitude, or any on a
// model small enough that the LP costs little next to the solve.
bool optimumSuspect(const Solution& sol, const SolverLp& lp) {
    if (lp.numCols() + lp.numRows() <= 5000) return true;
    const std::vector<double>* x = sol.elementValues("X");
    return x && std::any_of(x->begin(), x->end(), [](double v) { return std::fabs(v) >= 1e5; });
}

// HiGHS's active-set QP method has ended on NaN and called the point it
// stopped at optimal: an optimum of a continuous convex QP on HiGHS is
// checked by its first-order condition (optimalAt), within as long as the
// solve took.
bool refutedOptimum(VDLmodel* model, const SolverLp& lp, Solution& sol) {
    const std::vector<double>* x = sol.elementValues("X");
    if (!x || lp.quadratic.size() == 0) return false;
    const auto begun = std::chrono::steady_clock::now();
    double* runtime = sol.modelValue("Runtime");
    const double budget = std::min(timeLeft(model), std::max(0.5, runtime ? *runtime : 0.0));
    const bool refuted = optimalAt(model, lp, *x, budget) == Verdict::No;
    if (runtime) *runtime += secondsSince(begun);
    if (refuted)
        logModel(model, "The point claimed optimal is not: a direction within the model improves its objective");
    return refuted;
}

// The translated model a claim is checked on.  HiGHS takes the arrays of
// an LP's or MIP's solver model over (highs/warm.cpp), leaving fewer columns
// than the user's; the model, unchanged while it is solved, is then
// translated again into `again`.  Null when that fails.
const Translation* checkedTranslation(VDLmodel* model, const Translation& t, std::optional<Translation>& again) {
    if (t.lp.numCols() >= model->state->kind(ElemKind::Var).count) return &t;
    again.emplace();
    again->takes = t.takes;
    again->objectiveChecked = true;
    return translate(model, *again, Purpose::Solve) == 0 ? &*again : nullptr;
}

// An engine that leaves the model infeasible-or-unbounded (SCIP's presolve,
// HiGHS's levels), or ends without an answer or a point (SCIP's LP failing
// beyond repair), has said nothing of its rows: when they and the bounds
// admit no point by a checked Farkas certificate, the model is infeasible,
// whatever its objectives, integers or nonlinear parts.  Within as long as
// the solve took (at least half a second) and TimeLimit.  Whether it did;
// `claim` names what the engine said, in the log.
bool infeasibleByFarkas(VDLmodel* model, const SolverLp& lp, Solution& sol, const char* claim) {
    const auto begun = std::chrono::steady_clock::now();
    double* runtime = sol.modelValue("Runtime");
    const double budget = std::min(timeLeft(model), std::max(0.5, runtime ? *runtime : 0.0));
    const bool infeasible = relaxationFeasible(model, lp, budget) == Verdict::No;
    if (runtime) *runtime += secondsSince(begun);
    if (!infeasible) return false;
    logModel(model, std::string("The engine ") + claim + "; its rows and bounds admit no point (Farkas certificate)");
    dropSolution(sol, VDL_INFEASIBLE);
    sol.statusCertified = true;
    return true;
}

// Whether HiGHS's MIP search solves a relaxation of `lp`: an integer
// column's bound past 2^53 is handed over as infinite (engine.h).  The
// relaxation's unboundedness says nothing of the model's.  (Bounds and
// sides from 1e20 on are infinite on every road: the translation wrote
// them so.)
bool integerBoundsLeftOut(const SolverLp& lp) {
    auto past = [](double v) { return std::fabs(v) >= kLargestIntegerBound && !infinite(v); };
    for (size_t j = 0; j < lp.numCols(); ++j)
        if (lp.typeOf(j) == ColumnType::Integer && (past(lp.colLower[j]) || past(lp.colUpper[j]))) return true;
    return false;
}

// The engines' infinity, where an objective or value that reaches it is
// where an engine ran out of numbers (SCIP's epigraph of a quadratic
// objective stops there), not an optimum.
bool atEnginesInfinity(const Solution& sol) {
    for (const char* attr : {"ObjVal", "ObjBound"})
        if (const double* v = sol.modelValue(attr); v && beyondSolverInfinity(*v)) return true;
    const std::vector<double>* x = sol.elementValues("X");
    return x && std::any_of(x->begin(), x->end(), beyondSolverInfinity);
}

// A point with a value past SCIP's huge value (1e15, where its tolerances
// no longer hold) that an engine called optimal: SCIP has stopped a
// column just short of its infinity (9.99999999736e19) on a model that is
// unbounded without a ray.
constexpr double kHugeValue = 1e15;

// Whether column j has no finite bound on the side of v, its own or one a
// row of that column alone states.
bool unboundedToward(const StatedBounds& b, size_t j, double v) {
    return j >= b.lower.size() || infinite(v > 0.0 ? b.upper[j] : b.lower[j]);
}

// A product of two values that meet in a term of a quadratic row past the
// huge value, over a column that no bound holds that way, where the term
// also passes a million times the row's side: SCIP has stopped spatial
// branch-and-bound where such a row's activity neared its infinity (x^2 <=
// y z with y free, y at 9e13 and z at 1e6) and called that optimal, with
// every value short of 1e15.  A term of the size of the row's side (y^2 <=
// 1e16 at y = 1e8) is the model's own.
bool hugeRowTerm(const SolverLp& lp, const std::vector<double>& x) {
    if (lp.quadraticRows.empty()) return false;
    const StatedBounds stated = statedBounds(lp);
    for (const QConstr& row : lp.quadraticRows) {
        const QuadTerms& q = row.q;
        const double sideScale = 1e6 * std::max(1.0, std::fabs(row.rhs));
        for (size_t k = 0; k < q.size(); ++k) {
            const auto r = static_cast<size_t>(q.row[k]), c = static_cast<size_t>(q.col[k]);
            if (r >= x.size() || c >= x.size()) continue;
            const double product = std::fabs(x[r] * x[c]);
            if (!(product >= kHugeValue) || !(std::fabs(q.val[k]) * product >= sideScale)) continue;
            if (unboundedToward(stated, r, x[r]) || unboundedToward(stated, c, x[c])) return true;
        }
    }
    return false;
}

bool nearEnginesInfinity(const Solution& sol) {
    const std::vector<double>* x = sol.elementValues("X");
    return x && std::any_of(x->begin(), x->end(), [](double v) { return std::fabs(v) >= kHugeValue; });
}

// Whether a huge value of x lies on a column of `lp` without a finite
// bound that way: only the engine's infinity stopped it there (SCIP has
// stopped an SOS member and the columns its rows tie to it just short of
// 1e20 beside a model's cone, and called that optimal), so its optimum
// proves nothing.  A huge value at a finite bound is the model's own.
bool hugeWithoutBound(const SolverLp& lp, const std::vector<double>& x) {
    if (std::none_of(x.begin(), x.end(), [](double v) { return std::fabs(v) >= kHugeValue; })) return false;
    const StatedBounds stated = statedBounds(lp);
    for (size_t j = 0; j < x.size(); ++j)
        if (std::fabs(x[j]) >= kHugeValue && unboundedToward(stated, j, x[j])) return true;
    return false;
}

// A point of the continuous convex model of t (its columns the user's)
// within a box (moderatePoint, curve.h) that passes the solution check on
// the user's model; empty when none is found within timeLimit seconds.
std::vector<double> checkedModeratePoint(VDLmodel* model, const Translation& t, double timeLimit) {
    std::vector<double> x = moderatePoint(model, t.lp, timeLimit);
    if (x.empty() || !checkSolution(*model->state, settingsOf(model), x, t.approximationError).feasible) return {};
    return x;
}

// t's solver model with the objective that decides whether it is
// unbounded: with several objective levels the first (highest priority)
// one, as a model whose first level improves without limit is unbounded
// whatever the levels below it ask.
SolverLp decidingObjective(const ModelState& s, const Translation& t) {
    SolverLp lp = t.lp;
    const std::vector<ObjectiveLevel> levels = objectiveLevels(s, t);
    if (!levels.empty()) setLevelObjective(lp, levels.front());
    return lp;
}

// An engine's INFEASIBLE without a certificate, on a continuous model whose
// only constraints are its linear rows, bounds and (on a convex model)
// quadratic rows, is settled by the feasibility LP of its rows and bounds
// (HiGHS has called a feasible QP infeasible with and without presolve): a
// Farkas certificate proves the claim.  With quadratic rows a point of the
// model refutes it (SCIP has called a convex model with points infeasible,
// with and without presolve): the conic method's for the objective 0
// within a box, checked on the user's model.  A model with a point is
// unbounded when its objective improves along a ray, or along a curve
// through that point (curve.h; the first level's objective where there
// are several).  Within as long as the
// solve took (at least half a second) and TimeLimit.  Whether the claim was
// refuted without a status to replace it.
bool refutedInfeasible(VDLmodel* model, const Translation& t, bool convex, Solution& sol) {
    const SolverLp& lp = t.lp;
    const bool quadratic = !lp.quadraticRows.empty();
    if (lp.discrete() || !lp.sos.empty() || !lp.genConstrs.empty() ||
        (quadratic && (!convex || t.auxiliaries || lp.numCols() != model->state->kind(ElemKind::Var).count)))
        return false;
    const auto begun = std::chrono::steady_clock::now();
    double* runtime = sol.modelValue("Runtime");
    const CheckClock clock(model, std::max(0.5, runtime ? *runtime : 0.0));
    const Verdict feasible = relaxationFeasible(model, lp, clock.left());
    const std::vector<double> point =
        feasible == Verdict::Yes && quadratic ? checkedModeratePoint(model, t, clock.left()) : std::vector<double>();
    const bool refuted = feasible == Verdict::Yes && (!quadratic || !point.empty());
    if (refuted)
        logModel(model, quadratic ? "The engine called the model infeasible, but a point of it passes the check: "
                                    "not infeasible"
                                  : "The engine called the model infeasible, but its rows and bounds admit a "
                                    "point: not infeasible");
    const Verdict ray = refuted ? objectivesRay(model, t, clock.left(), nullptr) : Verdict::Unknown;
    const bool curve = refuted && ray != Verdict::Yes && !point.empty() &&
                       unboundedAlongCurve(model, decidingObjective(*model->state, t), point, convex, clock.left());
    // sol's values are replaced below: the run time is added first.
    if (runtime) *runtime += secondsSince(begun);
    if (feasible == Verdict::No) {
        logModel(model, "Infeasible: the rows and bounds admit no point (Farkas certificate)");
        sol.statusCertified = true;
        return false;
    }
    if (!refuted) return false;
    if (ray == Verdict::Yes) logModel(model, "The model's objective improves without limit along a ray: unbounded");
    if (ray != Verdict::Yes && !curve) return true;
    dropSolution(sol, VDL_UNBOUNDED);
    sol.statusCertified = true;
    return false;
}

// Bounds and sides past this size are a model's far fences rather than a
// range a moderate point should keep near.
constexpr double kHugeBound = 1e6;

// lp with its column bounds drawn in to a box of a hundred times its
// largest row side, constant or column bound up to 1e6 in size (at least
// 100), where they lie farther out and drawing them in keeps them in order:
// a huge bound (-1e8) sets the conic method's box so far out that its
// centre lies where a row's terms swamp the fall a curve needs.  Every
// point of the result is one of lp.  False (lp unchanged) where no bound
// moves.
bool drawnIn(SolverLp& lp) {
    const double box = 100.0 * largestFinite(lp, kHugeBound);
    bool moved = false;
    for (size_t j = 0; j < lp.numCols(); ++j) {
        double& lower = lp.colLower[j];
        double& upper = lp.colUpper[j];
        if (lower < -box && -box <= upper) lower = -box, moved = true;
        if (upper > box && box >= lower) upper = box, moved = true;
    }
    return moved;
}

// lp without the rows whose columns are all fixed (a linear row left free,
// a quadratic row dropped): held at a checked point's values they hold,
// but only to within rounding, and a row that holds with no room to spare
// keeps the conic method from any point strictly inside.
SolverLp withoutFixedRows(const SolverLp& lp) {
    auto fixed = [&](int j) { return lp.colLower[static_cast<size_t>(j)] == lp.colUpper[static_cast<size_t>(j)]; };
    SolverLp out = lp;
    std::vector<bool> moves(lp.numRows(), false);
    for (size_t j = 0; j < lp.numCols(); ++j)
        for (int e = lp.start[j]; e < lp.start[j + 1]; ++e)
            if (lp.value[e] != 0.0 && !fixed(static_cast<int>(j))) moves[static_cast<size_t>(lp.index[e])] = true;
    for (size_t i = 0; i < lp.numRows(); ++i)
        if (!moves[i]) out.rowLower[i] = -kInfinity, out.rowUpper[i] = kInfinity;
    out.quadraticRows.clear();
    for (const QConstr& q : lp.quadraticRows)
        if (!std::all_of(q.lind.begin(), q.lind.end(), fixed) || !std::all_of(q.q.row.begin(), q.q.row.end(), fixed) ||
            !std::all_of(q.q.col.begin(), q.q.col.end(), fixed))
            out.quadraticRows.push_back(q);
    return out;
}

// A moderate point (curve.h) of the continuous model lp, its fixed columns'
// terms folded into the rows' linear parts and sides (a row non-convex only
// through columns held at a point's values is convex, or linear, once they
// are folded), or else as it stands (a cone over a held column is no cone
// once folded: x0^2 + x1^2 <= r^2 with x0 = 9 becomes x1^2 + 81 <= r^2);
// the conic method refuses a model that is convex neither way, and then
// the rows that are neither convex nor cones are left out (the point only
// starts a curve, which is checked on every row).  Within a box drawn in
// (drawnIn) first, rows over fixed columns alone left out
// (withoutFixedRows).  Empty where none is found.
std::vector<double> moderateFoldedOrNot(VDLmodel* model, const SolverLp& lp, const CheckClock& clock) {
    SolverLp drawn = lp;
    const bool inner = drawnIn(drawn);
    std::vector<double> point;
    auto within = [&](const SolverLp& box) {
        for (const bool fold : {true, false}) {
            if (!point.empty() || clock.left() <= 0.0) return;
            point = moderatePoint(model, withoutFixedRows(fold ? withFixedColumnsFolded(box) : box), clock.left());
        }
    };
    if (inner) within(drawn);
    within(lp);
    const SolverLp& box = inner ? drawn : lp;
    if (point.empty()) {
        const SolverLp convexPart = withoutNonconvexRows(box, settingsOf(model).psdTol);
        if (convexPart.quadraticRows.size() != box.quadraticRows.size()) within(convexPart);
    }
    for (size_t j = 0; j < point.size(); ++j)
        if (lp.colLower[j] == lp.colUpper[j]) point[j] = lp.colLower[j];
    return point;
}

// A moderate point of lp with its discrete columns held at whole values:
// x's, or, where that model has no point within the box (x's integers so
// far out that the rest must go farther), those of a moderate point of
// lp's continuous relaxation rounded (lp's discrete columns all integer;
// those within bounds of 1e6 held at x's values).
// Empty where none is found within timeLimit seconds.
std::vector<double> moderateWithDiscreteHeld(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x,
                                             double timeLimit) {
    const CheckClock clock(model, timeLimit);
    const double tol = settingsOf(model).feasibilityTol;
    auto heldAt = [&](const std::vector<double>& values) {
        return moderateFoldedOrNot(model, withDiscreteFixed(lp, values, tol), clock);
    };
    const std::vector<double> atX = heldAt(x);
    const bool integerOnly = std::all_of(lp.type.begin(), lp.type.end(), [](ColumnType type) {
        return type == ColumnType::Continuous || type == ColumnType::Integer;
    });
    if (!atX.empty() || !integerOnly || clock.left() <= 0.0) return atX;
    // Integer columns within moderate bounds keep x's values: only those that
    // may step without a bound, or lie out at a huge one, need other ones
    // (and x's values keep the rows over the rest, which the relaxation
    // might meet only on a side).
    SolverLp relaxation = lp;
    relaxation.type.clear();
    for (size_t j = 0; j < lp.numCols(); ++j)
        if (lp.typeOf(j) == ColumnType::Integer && std::fabs(lp.colLower[j]) <= kHugeBound &&
            std::fabs(lp.colUpper[j]) <= kHugeBound)
            relaxation.colLower[j] = relaxation.colUpper[j] = std::round(x[j]);
    std::vector<double> rounded = moderateFoldedOrNot(model, relaxation, clock);
    if (rounded.empty() || clock.left() <= 0.0) return {};
    // A column held at a point's value of 2.9999999 still holds 3.
    for (size_t j = 0; j < lp.numCols(); ++j) {
        if (lp.typeOf(j) != ColumnType::Integer) continue;
        const double low = std::ceil(lp.colLower[j] - tol), high = std::floor(lp.colUpper[j] + tol);
        if (low > high) return {};
        rounded[j] = std::clamp(std::round(rounded[j]), low, high);
    }
    return heldAt(rounded);
}

// Whether a curve (curve.h) through the checked point x of lp, a model
// without SOS sets or general constraints, proves it unbounded within
// timeLimit seconds.  A continuous model's curve starts at x or else at a
// moderate point (an engine's far point can lie where a row's terms swamp
// the fall the curve needs).  A MIP's curve keeps its discrete columns at
// x's values, or else moves its integer columns (and semi-integer ones away
// from their zero) without a bound by whole steps, from x or from a
// moderate point with whole discrete values.
bool curveThrough(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, bool convex, double timeLimit) {
    const CheckClock clock(model, timeLimit);
    if (!lp.discrete()) {
        if (unboundedAlongCurve(model, lp, x, convex, timeLimit)) return true;
        if (clock.left() <= 0.0) return false;
        const std::vector<double> moderate = moderateFoldedOrNot(model, lp, clock);
        return !moderate.empty() && clock.left() > 0.0 &&
               unboundedAlongCurve(model, lp, moderate, convex, clock.left());
    }
    const SolverLp fixed = withDiscreteFixed(lp, x, settingsOf(model).feasibilityTol);
    if (unboundedAlongCurve(model, fixed, x, convex, timeLimit)) return true;
    std::vector<bool> integers(lp.numCols(), false);
    SolverLp stepping = fixed;
    bool free = false;
    for (size_t j = 0; j < lp.numCols(); ++j) {
        // A semi-integer column away from its zero moves as an integer
        // column within its range: every such value is one of its domain.
        const ColumnType type = lp.typeOf(j);
        if (type != ColumnType::Integer && (type != ColumnType::SemiInteger || std::round(x[j]) == 0.0)) continue;
        integers[j] = true;
        stepping.colLower[j] = lp.colLower[j];
        stepping.colUpper[j] = lp.colUpper[j];
        free = free || infinite(lp.colLower[j]) || infinite(lp.colUpper[j]);
    }
    if (clock.left() <= 0.0) return false;
    if (free && unboundedAlongCurve(model, stepping, x, convex, clock.left(), &integers)) return true;
    // x may sit where a column the curve needs is at a bound (z = 0 in
    // w^2 <= y z), or so far out that a row's l^2 term is lost among its
    // terms' sizes: from a moderate point with whole discrete values.
    if (clock.left() <= 0.0) return false;
    const std::vector<double> moderate = moderateWithDiscreteHeld(model, lp, x, clock.left());
    return !moderate.empty() && clock.left() > 0.0 &&
           unboundedAlongCurve(model, stepping, moderate, convex, clock.left(), &integers);
}

// lp (over the user's columns) with the lazy rows the solve's callback
// handed in added as rows: they belong to the model, and a curve must keep
// them.  (Rows the callback would hand in only at the curve's far points,
// which it never sees, are beyond any check.)  False where a row names a
// column lp does not have.
bool withLazyRows(VDLmodel* model, SolverLp& lp) {
    const CallbackData* cb = solveState(model).cbdata;
    if (!cb) return true;
    for (const std::vector<CallbackRow>* rows : {&cb->solveLazyRows, &cb->lazyRows})
        for (const CallbackRow& row : *rows) {
            std::vector<double> coeffs(lp.numCols(), 0.0);
            for (size_t k = 0; k < row.ind.size(); ++k) {
                if (row.ind[k] < 0 || static_cast<size_t>(row.ind[k]) >= lp.numCols()) return false;
                coeffs[static_cast<size_t>(row.ind[k])] += row.val[k];
            }
            appendRow(lp, coeffs, row.sense == '<' ? -kInfinity : row.rhs, row.sense == '>' ? kInfinity : row.rhs);
        }
    return true;
}

// A model that a road left without an answer (NUMERIC, or an optimum at
// or near the engines' infinity) on a checked point may be unbounded with
// no improving ray: a curve of its points through that point proves it
// (curveFromPoint), within as long as the solve took (at least half a
// second) and TimeLimit.  Whether it did; the status is then UNBOUNDED.
bool unboundedWithoutRay(VDLmodel* model, const Translation& t, bool convex, const CheckFinding& finding,
                         Solution& sol) {
    const std::vector<double>* x = sol.elementValues("X");
    if (!x || !finding.feasible) return false;
    const auto begun = std::chrono::steady_clock::now();
    double* runtime = sol.modelValue("Runtime");
    const bool proven = curveFromPoint(model, t, *x, convex, std::max(0.5, runtime ? *runtime : 0.0));
    if (runtime) *runtime += secondsSince(begun);
    if (!proven) return false;
    dropSolution(sol, VDL_UNBOUNDED);
    sol.statusCertified = true;
    return true;
}

// Whether the LP relaxation of `linear` (a linear objective without its
// constant) reaches no better than that objective at x: No when it does by
// more than 1e-6 relative to the objective's terms at x, Unknown when it
// cannot tell within timeLimit seconds.
Verdict noBetterThan(VDLmodel* model, const SolverLp& linear, const std::vector<double>& x, double timeLimit) {
    const std::vector<double>& g = linear.cost;
    double at = 0.0, size = 1.0;
    for (size_t j = 0; j < x.size(); ++j) {
        at += g[j] * x[j];
        size += std::fabs(g[j] * x[j]);
    }
    double best = 0.0;
    if (solveAuxiliaryLp(model, linear, timeLimit, &best) != VDL_OPTIMAL) return Verdict::Unknown;
    const double gain = linear.sense == -1 ? best - at : at - best;
    return gain > 1e-6 * size ? Verdict::No : Verdict::Yes;
}

}  // namespace

bool curveFromPoint(VDLmodel* model, const Translation& t, const std::vector<double>& point, bool convex,
                    double timeLimit) {
    const std::vector<double>* x = &point;  // the attempts below read it as the solution's X
    const SolverLp& given = t.lp;
    if (std::none_of(given.colLower.begin(), given.colLower.end(), infinite) &&
        std::none_of(given.colUpper.begin(), given.colUpper.end(), infinite))
        return false;
    SolverLp lp = decidingObjective(*model->state, t);
    if ((t.auxiliaries && !dropAuxiliaries(lp, *x)) || x->size() != lp.numCols() || !withLazyRows(model, lp))
        return false;
    generalsOnPieces(lp, *x, settingsOf(model).feasibilityTol);
    // Rows of one column are bounds: a cone over a column that only such a
    // row keeps from 0 (x1 >= 1.86 in 2.98 x0^2 <= 2.62 x1 x2) is one only
    // where its bounds say so.
    StatedBounds stated = statedBounds(lp);
    lp.colLower = std::move(stated.lower);
    lp.colUpper = std::move(stated.upper);
    const CheckClock clock(model, timeLimit);
    // One attempt: lp and x rewritten by `rewrite` (false where it rewrites
    // nothing), the other general constraints held at the point.
    auto curveAfter = [&](auto rewrite) {
        if (clock.left() <= 0.0) return false;
        SolverLp held = lp;
        std::vector<double> start = *x;
        return rewrite(held, start) && fixLogicalColumns(held, start) &&
               curveThrough(model, held, start, convex, clock.left());
    };
    auto onLines = [](NormLine line) {
        return [line](SolverLp& held, std::vector<double>& start) { return normsOnLines(held, start, line); };
    };
    bool proven = curveAfter([](SolverLp&, std::vector<double>&) { return true; }) ||
                  curveAfter(onLines(NormLine::Axis)) || curveAfter(onLines(NormLine::Point)) ||
                  curveAfter([](SolverLp& held, std::vector<double>&) { return normsAsCones(held); });
    if (!proven && clock.left() > 0.0) {
        const SignLines signLines(lp, *x);
        // A combination whose lines break a row (a norm moved the wrong way
        // for a row it shares with another column) leaves the next to try.
        for (size_t choice = 0; !proven && choice < signLines.combinations(); ++choice)
            proven = curveAfter([&](SolverLp& held, std::vector<double>& start) {
                return signLines.apply(choice, held, start);
            });
    }
    return proven;
}

Verdict optimalAt(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit) {
    if (x.size() != lp.numCols() || !lp.quadraticRows.empty() || lp.discrete()) return Verdict::Unknown;
    SolverLp linear = lp;
    linear.quadratic = QuadTerms();
    linear.offset = 0.0;
    std::vector<double>& g = linear.cost;  // the objective's gradient at x
    const QuadTerms& q = lp.quadratic;
    for (size_t k = 0; k < q.size(); ++k) {
        g[q.row[k]] += q.val[k] * x[q.col[k]];
        g[q.col[k]] += q.val[k] * x[q.row[k]];
    }
    return noBetterThan(model, linear, x, timeLimit);
}

Verdict attainsRelaxationBound(VDLmodel* model, const SolverLp& lp, const std::vector<double>& x, double timeLimit) {
    if (x.size() != lp.numCols() || lp.quadratic.size() != 0) return Verdict::Unknown;
    SolverLp linear = lp;
    linear.offset = 0.0;
    return noBetterThan(model, linear, x, timeLimit);
}

Verdict objectivesRay(VDLmodel* model, const Translation& t, double timeLimit, const std::vector<double>* x) {
    const std::vector<ObjectiveLevel> levels = objectiveLevels(*model->state, t);
    if (levels.empty()) return improvingRay(model, t.lp, timeLimit, x);
    const CheckClock clock(model, timeLimit);
    SolverLp lp = t.lp;
    Verdict verdict = Verdict::No;
    for (const ObjectiveLevel& level : levels) {
        setLevelObjective(lp, level);
        const Verdict found = improvingRay(model, lp, clock.left(), x);
        if (found == Verdict::Yes) return found;
        if (found == Verdict::Unknown) verdict = found;
        // Only the side of a kept row counts for a direction, not its value.
        keepLevel(lp, level, lp.sense == 1 ? -kInfinity : 0.0, lp.sense == 1 ? 0.0 : kInfinity);
    }
    return verdict;
}

bool checkClaim(VDLmodel* model, const Translation& given, const EngineChoice& choice, CheckFinding& finding,
                Solution& sol) {
    int status = static_cast<int>(*sol.modelValue("Status"));
    if (status == VDL_INFEASIBLE && !sol.statusCertified) {
        std::optional<Translation> again;
        const Translation* t = checkedTranslation(model, given, again);
        return t && refutedInfeasible(model, *t, choice.convex, sol);
    }
    if (status == VDL_NUMERIC) {
        std::optional<Translation> again;
        const Translation* t = checkedTranslation(model, given, again);
        const bool point = finding.feasible && sol.elementValues("X");
        if (t && (point ? unboundedWithoutRay(model, *t, choice.convex, finding, sol)
                        : infeasibleByFarkas(model, t->lp, sol, "ended without an answer or a point")))
            finding = CheckFinding();
        return false;
    }
    // A ray of the relaxation says nothing of integer points: a MIP is
    // unbounded only with a point that passes the check (SCIP has called
    // MIPs without an integer point unbounded).
    if (status == VDL_UNBOUNDED && choice.integer() && !sol.statusCertified &&
        !(finding.feasible && *sol.modelValue("SolCount") > 0)) {
        logModel(model, "The engine called the MIP unbounded without a point of it: infeasible or unbounded");
        dropSolution(sol, VDL_INF_OR_UNBD);
        finding = CheckFinding();
        status = VDL_INF_OR_UNBD;
    }
    const bool optimum = status == VDL_OPTIMAL || status == VDL_SUBOPTIMAL;
    const bool unbounded = status == VDL_UNBOUNDED || status == VDL_INF_OR_UNBD;
    if (!optimum && !unbounded) return false;
    const bool atInfinity = optimum && atEnginesInfinity(sol);
    // Short of the engines' infinity, a huge optimum (a huge value, or an
    // uncertified one with a huge product in a quadratic row) stands unless
    // a curve proves the model unbounded, or its huge values or products lie
    // where the model sets no bound (hugeWithoutBound, hugeRowTerm).
    const bool hugeTerms = optimum && !atInfinity && !sol.statusCertified && sol.elementValues("X") &&
                           hugeRowTerm(given.lp, *sol.elementValues("X"));
    const bool huge = optimum && !atInfinity && (nearEnginesInfinity(sol) || hugeTerms);
    const bool quadratic = given.lp.quadratic.size() > 0 || !given.lp.quadraticRows.empty();
    // SCIP has called models optimal that are unbounded along a ray moving
    // the free columns of SOS sets or general constraints (general_ray.cpp).
    const bool generals = optimum && generalsMove(given.lp);
    // An engine's claim that the model is unbounded holds for the model
    // only with a ray that keeps the bounds it left out (integerBoundsLeftOut).
    // An optimum its duals certify has no improving ray.
    const bool certified = optimum && sol.statusCertified;
    if (!unbounded && ((!quadratic && !generals) || certified) && !atInfinity && !huge) return false;
    std::optional<Translation> again;
    const Translation* t = checkedTranslation(model, given, again);
    if (!t) return false;
    const SolverLp& lp = t->lp;
    if (status == VDL_INF_OR_UNBD && infeasibleByFarkas(model, lp, sol, "left the model infeasible or unbounded"))
        return false;
    const bool relaxed =
        unbounded && choice.engine == EngineId::Highs && choice.integer() && integerBoundsLeftOut(lp);
    if (status == VDL_INF_OR_UNBD ? !relaxed : !quadratic && !atInfinity && !huge && !relaxed && !generals)
        return false;
    // A model whose columns all have finite bounds has no ray.
    const bool bounded = std::none_of(lp.colLower.begin(), lp.colLower.end(), infinite) &&
                         std::none_of(lp.colUpper.begin(), lp.colUpper.end(), infinite);
    Verdict ray = bounded ? Verdict::No : Verdict::Unknown;
    const bool checked = !bounded && (unbounded || optimumSuspect(sol, lp));
    // Whether the check ended unsettled because time ran out, not because
    // nothing settles it.
    bool cutShort = false;
    if (checked) {
        const auto begun = std::chrono::steady_clock::now();
        double* runtime = sol.modelValue("Runtime");
        // The check may take as long as the solve took (at least half a
        // second), within TimeLimit.
        const double budget = std::min(timeLeft(model), std::max(0.5, runtime ? *runtime : 0.0));
        const TimeRanOutWatch watch;
        ray = objectivesRay(model, *t, budget, optimum ? sol.elementValues("X") : nullptr);
        cutShort = ray == Verdict::Unknown && watch.ranOut();
        if (runtime) *runtime += secondsSince(begun);
    }
    if (unbounded) {
        if (ray != Verdict::No) return false;
        logModel(model, status == VDL_UNBOUNDED
                            ? "The engine called the model unbounded, but no direction improves its objective"
                            : "The engine called the model infeasible or unbounded, but no Farkas certificate "
                              "proves it infeasible and no direction improves its objective");
        return true;
    }
    if (ray == Verdict::Yes) {
        const int claimed = finding.feasible ? VDL_UNBOUNDED : VDL_INF_OR_UNBD;
        logModel(model, claimed == VDL_UNBOUNDED
                            ? "The objective improves without limit along a ray of the model: unbounded, not optimal"
                            : "The objective improves without limit along a ray of the relaxation: not optimal");
        dropSolution(sol, claimed);
        // A point that passes the check and an improving ray prove it.
        sol.statusCertified = claimed == VDL_UNBOUNDED;
        finding = CheckFinding();
        return false;
    }
    // Whether the search for a curve ended unsettled because time ran out.
    bool curveCutShort = false;
    auto alongCurve = [&] {
        const TimeRanOutWatch watch;
        const bool proven = unboundedWithoutRay(model, *t, choice.convex, finding, sol);
        curveCutShort = !proven && watch.ranOut();
        if (proven) finding = CheckFinding();
        return proven;
    };
    // An optimum of a model with quadratic rows or norms and columns
    // without a bound may be a point where the engine stopped on a model
    // unbounded without a ray (SCIP's spatial branch-and-bound, at 1e5 or
    // 1e9; a norm off the origin follows its arguments only asymptotically):
    // a curve through it settles that; a search that finds none lets the
    // optimum stand, one that time cut short leaves it unproven (below).
    if (!atInfinity && !huge && !bounded && (!lp.quadraticRows.empty() || hasLineNorm(lp)) && alongCurve())
        return false;
    // The time limit cut the check of an optimum short: nothing is settled,
    // and the solve ends as one that ran out of time, on the engine's point.
    if ((checked || curveCutShort) && timeLeft(model) <= 0.0) {
        logModel(model, "Time limit reached while the engine's optimum was being checked: it is not proven");
        *sol.modelValue("Status") = VDL_TIME_LIMIT;
        sol.statusCertified = false;
        return false;
    }
    // An optimum whose ray check time cut short is not proven: on a slow
    // build or a busy machine, an engine's optimum of a model unbounded
    // along a ray stood.  A check that cannot tell lets the optimum stand;
    // one cut short makes it SUBOPTIMAL on the engine's point, without its
    // bound (the safer road then solves the model again where time is left).
    if (cutShort && status == VDL_OPTIMAL && !atInfinity && !huge) {
        endSuboptimal(model, sol, "The check for an improving ray ran out of time unsettled, so the engine's "
                                  "optimum is not proven");
        return false;
    }
    // The same holds for the search for a curve: where time cut it short,
    // a model unbounded without a ray would otherwise keep the engine's
    // false optimum.
    auto curveUnsettled = [&] {
        if (!curveCutShort || status != VDL_OPTIMAL) return false;
        endSuboptimal(model, sol, "The search for a curve along which the objective improves without limit ran "
                                  "out of time unsettled, so the engine's optimum is not proven");
        return true;
    };
    if (curveUnsettled()) return false;
    if (atInfinity || huge) {
        if (alongCurve()) return false;
        const bool hugeValue = huge && hugeWithoutBound(lp, *sol.elementValues("X"));
        if (huge && !hugeValue && !hugeTerms) {
            curveUnsettled();
            return false;
        }
        logModel(model, hugeValue ? "The engine reported an optimum past 1e15 on a column without a bound that way, "
                                    "which proves nothing"
                    : huge ? "The engine reported an optimum where a product in a quadratic row passes 1e15 over "
                             "a column without a bound that way, which proves nothing"
                           : "The engine reported an optimum at its infinity (1e20), which proves nothing");
        sol.statusCertified = false;
        return true;
    }
    return finding.feasible && choice.engine == EngineId::Highs && choice.convex && quadratic &&
           refutedOptimum(model, lp, sol);
}

}  // namespace vdl
