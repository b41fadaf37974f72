// The check every reported solution passes: the point evaluated on the
// user's model (bounds, linear and quadratic rows, integrality, SOS, general
// constraints) and the objective recomputed from it with the user's
// objective, so that what a solve reports never rests on an engine's word
// alone.  One pass over the model per solution checked.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "solve/run/settings.h"
#include "store/model.h"

namespace vdl {

// Engines hold their tolerances on a scaled and presolved model, so a point
// may miss the model's own tolerance by a little after unscaling: the check
// allows this many times the tolerance, relative to the size of what it
// measures (a row's largest term, a bound's magnitude).
inline constexpr double kCheckSlack = 10.0;

struct CheckFinding {
    bool feasible = true;
    std::string element;     // the worst violated element, as a log names it
    double violation = 0.0;  // by how much (absolute)
    double ratio = 0.0;      // violation over what the check allows, > 1 when infeasible
};

// Evaluates `x` (the user's columns) on the updated model `s`.
// `approximationError` gives, per general constraint, the largest error of
// the piecewise-linear approximation that solved it (function constraints;
// absent entries are 0).
CheckFinding checkSolution(const ModelState& s, const SolveSettings& settings, const std::vector<double>& x,
                           const std::vector<double>& approximationError);

// How the check's log lines name an element: its name quoted, or the generic
// name (`generic` and its index) of an unnamed one.
std::string elementLabel(std::string_view name, const char* generic, size_t index);

// The value of objective k of the user's model at x: its constant and
// linear part, and for objective 0 its quadratic and piecewise-linear terms.
double userObjective(const ModelState& s, const SolveSettings& settings, size_t k, const std::vector<double>& x);

}  // namespace vdl

namespace vdl {

// Checks the solve's reported solution (X) and the pool's other solutions
// on the updated model, drops pool solutions that fail, and recomputes
// ObjVal, ObjNVal, the pool's objectives and MIPGap from the values.  The
// finding is the reported solution's (feasible when there is none).
CheckFinding settleSolution(const ModelState& s, const SolveSettings& settings,
                            const std::vector<double>& approximationError, Solution& sol);

// Drops every value of the solve's solution under `status`, keeping its
// counters (run time, iterations, nodes).
void dropSolution(Solution& sol, int status);

}  // namespace vdl
