// A multi-objective model solved level by level, whatever the engine: each
// level's blended objective optimised, its optimum z then kept within the
// level's allowed degradation,
//     max(absTol, relTol * |z|)   (the largest tolerances of the level),
// above z when minimising (below when maximising) by a row the engine adds,
// while the next levels are solved.  A MULTIOBJ event follows every level;
// the loop stops at the first level that does not end optimal (or stopped
// by cbStopOneMultiObj on a solution), or when the solve is terminated.  The
// solve's point is the last one a level found: a level that ends without
// one (a time limit hit first) leaves the earlier level's point standing,
// under the status of the level that ended.
#pragma once
#include <functional>
#include <vector>

#include "solve/engine_result.h"
#include "solve/solve.h"

namespace vdl {

// One level's run as the engine reports it.
struct LevelRun {
    int error = 0;           // an error code recorded on the model: the loop stops
    bool done = false;       // optimal, or stopped by cbStopOneMultiObj on a solution
    double runtime = 0.0;
    int incumbents = 0;      // solutions found by the run
    std::vector<double> x;   // the solver model's columns; empty without a solution
};

// The engine's side of the loop.
class LevelSolver {
public:
    virtual ~LevelSolver() = default;
    // Optimises the level's blended objective under the rows kept so far.
    virtual LevelRun solve(const ObjectiveLevel& level) = 0;
    // Adds the row lo <= the level's objective (without its offset) <= hi,
    // one side infinite; x is the level's solution (it holds the row), the
    // start of the next level.
    virtual void keep(const ObjectiveLevel& level, double lo, double hi, const std::vector<double>& x) = 0;
    // The least degradation the engine needs: a level solved to z within
    // the engine's tolerance on its rows may put z below what the next
    // level can reach.
    virtual double leastAllowed(double z) const {
        (void)z;
        return 0.0;
    }
};

// The levels solved by an engine that builds a fresh problem for each run:
// the translation with the level's objective and the rows kept so far (a
// quadratic level's row is a quadratic row), each level allowed at least ten
// times the engine's feasibility tolerance feasTol (relative to |z|).  Each
// run gets the last level's point (the solver model's columns) as its start,
// empty for the first.
class TranslatedLevels : public LevelSolver {
public:
    using SolveFn = std::function<LevelRun(Translation&, const std::vector<double>& start)>;
    TranslatedLevels(const Translation& base, double feasTol, SolveFn solve)
        : t_(base), feasTol_(feasTol), solve_(std::move(solve)) {}
    LevelRun solve(const ObjectiveLevel& level) override;
    void keep(const ObjectiveLevel& level, double lo, double hi, const std::vector<double>& x) override;
    double leastAllowed(double z) const override;

private:
    Translation t_;
    double feasTol_;
    SolveFn solve_;
    std::vector<double> start_;
};

// Runs the levels (by decreasing priority) with the model's callback; the
// run time of all levels and the solution of the last level that found one
// (the solver model's columns; empty when none did).
struct LevelsOutcome {
    int error = 0;
    double runtime = 0.0;
    std::vector<double> x;
};
LevelsOutcome solveLevels(VDLmodel* model, LevelSolver& solver, const std::vector<ObjectiveLevel>& levels, int sense);

// The level's objective at x (the solver model's columns), offset included.
double levelValue(const ObjectiveLevel& level, const std::vector<double>& x);

// With several objectives the last run optimised a blend of the last level
// under rows holding the earlier levels: `r` then reports the levels' point
// `solverX` (the solver model's columns, LevelsOutcome::x; none when empty,
// or when the last run found none and ended infeasible or unbounded) as its
// solution, every objective's value there, objective 0 as the
// objective, and none of the bound, gap, duals, basis and other solutions
// of the last run, which belong to no user objective.
void reportObjectiveValues(const ModelState& s, const Translation& t, const std::vector<double>& solverX,
                           EngineResult& r);

}  // namespace vdl
