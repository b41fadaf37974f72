// Checks of what HiGHS 1.15.1 says about a model's feasibility and
// boundedness.  Its presolve has called unbounded LPs and MIPs infeasible and
// unbounded MIPs optimal, and its dual simplex ends such LPs "Unknown".  The
// checks solve small auxiliary LPs that cannot be unbounded, so HiGHS's
// presolve can be trusted on them:
//   - the feasibility LP (the rows and bounds, no objective);
//   - the ray LP of claims.h.
#pragma once
#include "solve/proof/claims.h"
#include "solve/highs/highs_run.h"

namespace vdl {

// Whether some column of `lp` (some integer column, with integerOnly) has
// an infinite bound.
bool anyInfiniteColumnBound(const HighsLp& lp, bool integerOnly = false);

// Options under which HiGHS settles a model it has mis-called most reliably:
// no presolve and, for an LP, the primal simplex method (its phase 1 finds a
// feasible point where there is one, then a ray where the objective is
// unbounded).
void settlingOptions(Highs& highs, ModelClass kind);

// The dual ray HiGHS holds (or computes) for an LP it called infeasible,
// checked as a Farkas certificate: multipliers y of the rows for which
// y'Ax, bounded through the row bounds, and (A'y)'x, bounded through the
// column bounds, have no value in common, by more than violations of
// feasTol in every row and bound could bridge.  y is signed so that every
// point of the rows has y'Ax <= h (y >= 0 on rows with only an upper side,
// <= 0 on rows with only a lower side) while every point of the bounds has
// y'Ax >= h + violation.  None without a ray or when it proves nothing.
struct FarkasCertificate {
    std::vector<double> y;
    double violation;
};
std::optional<FarkasCertificate> farkasCertificate(Highs& highs, double feasTol);
bool rayProvesInfeasible(Highs& highs, double feasTol);
// The same with the ray of dualRayOf: the instance keeps its status and basis.
std::optional<FarkasCertificate> farkasCertificate(VDLmodel* model, Highs& highs, double feasTol, double timeLimit);
// The check alone, of multipliers y of the rows of `lp`: one pass over the matrix.
std::optional<FarkasCertificate> checkedFarkas(const HighsLp& lp, std::vector<double> y, double feasTol);

// The dual ray of an LP the instance called infeasible: its own, when its
// simplex method ended on one; else (a presolved LP ended infeasible, which
// leaves none) that of the feasibility LP solved without presolve on a copy
// within timeLimit seconds, as HiGHS would solve it on the instance itself.
// None when neither run has one (dual_ray.cpp).
std::optional<std::vector<double>> dualRayOf(VDLmodel* model, Highs& highs, double timeLimit);

// The primal ray HiGHS holds (or computes) for an LP it called unbounded,
// scaled to a largest entry of 1 and checked: no entry moves against a
// finite bound (one within feasTol of it is taken as 0), every row holds
// along it within feasTol relative to the size of its terms, and the
// objective improves along it.  None without a ray or when it fails.
std::optional<std::vector<double>> checkedPrimalRay(Highs& highs, double feasTol);

// An LP run that started from a basis (a warm re-solve) and ended
// unbounded, checked: HiGHS's simplex ray from a kept basis has kept a
// bound only within its tolerances, on a model the change since the last
// solve had made bounded.  When the instance holds no ray that passes
// checkedPrimalRay, the model is solved again from no basis, HiGHS's
// time_limit option set to `timeLimit` more seconds.  Returns whether it
// was (`run` then that run's; its run time is both runs').
bool confirmUnbounded(VDLmodel* model, Highs& highs, const VDLenv* env, RunOutcome& run, double timeLimit);

// Whether the rows and bounds of `lp` (integrality ignored, the zero of a
// semi-continuous or semi-integer column kept) admit a point;
// No only with a Farkas certificate (rayProvesInfeasible).
Verdict relaxationFeasible(VDLmodel* model, const HighsLp& lp, double timeLimit);

// A continuous model's run that HiGHS ended infeasible, checked: a dual ray
// (dualRayOf) that proves it settles the question at once, and goes to
// *proof when asked; else, when the rows and bounds admit a point after
// all, the model is solved again under settlingOptions, HiGHS's time_limit
// option set to `timeLimit`.  Returns whether it was solved again (`run`
// then that run's); its run time is the whole check's.
bool confirmInfeasible(VDLmodel* model, Highs& highs, ModelClass kind, const VDLenv* env, RunOutcome& run,
                       double timeLimit, std::optional<FarkasCertificate>* proof = nullptr);

}  // namespace vdl
