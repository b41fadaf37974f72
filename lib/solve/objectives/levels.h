// A multi-objective model solved level by level, whatever the engine: each
// level's blended objective optimised, its optimum z then kept within the
// level's allowed degradation,
//     max(absTol, relTol * |z|)   (the largest tolerances of the level),
// above z when minimising (below when maximising) by a row the engine adds,
// while the next levels are solved.  The next levels run with feasibility
// tolerances (FeasibilityTol, IntFeasTol) of at most a tenth of that width
// relative to |z|, so that the row holds as the user asked and its width is
// ten tolerances (a sliver one tolerance wide has led engines astray); the
// finest tolerance is kFinestRowTol, so a row is at least ten of those wide.
// A level the kept rows leave without a point (a level's optimum found
// within the engine's tolerance may lie past what the next level can reach
// at a finer one) runs again with the kept rows widened by the model's
// FeasibilityTol, relative to their values.  A MULTIOBJ event follows every level;
// the loop stops at the first level that does not end optimal (or stopped
// by cbStopOneMultiObj on a solution), or when the solve is terminated.  The
// solve's point is the last one a level found: a level that ends without
// one (a time limit hit first) leaves the earlier level's point standing,
// under the status of the level that ended.  A level after the first that
// ends infeasible does not make the model so: the earlier level's point
// holds every kept row, and the levels end SUBOPTIMAL there.
//
// Each level runs with its own parameters (LevelParams): those set on the
// multi-objective environment of its number replace the model's.  A level
// that such a parameter's limit stops (its own TimeLimit, SolutionLimit,
// ...) is over with its best point, and the next level runs.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "solve/engine_result.h"
#include "solve/solve.h"

namespace vdl {

// A point of the solver model's columns, or none.  A model without columns
// has the empty point: "no point" cannot be told by size.
using SolverPoint = std::optional<std::vector<double>>;

// The parameters of one level, the levels numbered in the order they run:
// the model's, with the parameters set on the multi-objective environment
// of that number (VDLgetmultiobjenv; EnvState::setHere) in their place.
// The level's own TimeLimit counts from its start, within what the solve's
// TimeLimit leaves.
class LevelParams {
public:
    LevelParams(VDLmodel* model, size_t level);
    // The parameters the level's runs take.
    const VDLenv* env() const { return env_.get(); }
    OwnedEnv takeEnv() { return std::move(env_); }
    // Whether any parameter is the level's own.
    bool anyOwn() const { return anyOwn_; }
    // The seconds the level has left.
    double timeLeft() const;
    // Whether a run ending with this status was stopped by one of the
    // level's own limits (its TimeLimit only when it ends before the solve's).
    bool ownLimit(int status) const;
    // Lowers the level's FeasibilityTol and IntFeasTol to `tol` where they
    // are larger (the tolerance the kept rows need).
    void holdRowsWithin(double tol);

private:
    bool own(ParamId id) const { return own_[static_cast<int>(id)]; }

    VDLmodel* model_;
    OwnedEnv env_;
    std::vector<bool> own_;
    bool anyOwn_ = false;
    bool ownTimeFirst_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

// One level's run as the engine reports it.
struct LevelRun {
    int error = 0;           // an error code recorded on the model: the loop stops
    int status = 0;          // the run's status code (VDL_OPTIMAL, VDL_TIME_LIMIT, ...)
    bool done = false;       // optimal, or stopped by cbStopOneMultiObj on a solution
    double runtime = 0.0;
    int incumbents = 0;      // solutions found by the run
    SolverPoint x;           // none without a solution
};

// The engine's side of the loop.
class LevelSolver {
public:
    virtual ~LevelSolver() = default;
    // Optimises the level's blended objective under the rows kept so far,
    // with the level's parameters, within params.timeLeft().
    virtual LevelRun solve(const ObjectiveLevel& level, const LevelParams& params) = 0;
    // Adds the row lo <= the level's objective (without its offset) <= hi,
    // one side infinite; x is the level's solution (it holds the row), the
    // start of the next level.
    virtual void keep(const ObjectiveLevel& level, double lo, double hi, const std::vector<double>& x) = 0;
};

// The finest feasibility tolerance the kept rows are held to.
constexpr double kFinestRowTol = 1e-9;

// The levels solved by an engine that builds a fresh problem for each run:
// the translation with the level's objective and the rows kept so far (a
// quadratic level's row is a quadratic row).  Each run gets the last level's
// point (the solver model's columns) as its start, none for the first; a
// run the kept rows leave infeasible runs again with them widened by feasTol
// (the model's FeasibilityTol) relative to their values.
class TranslatedLevels : public LevelSolver {
public:
    using SolveFn = std::function<LevelRun(Translation&, const SolverPoint& start, const LevelParams&)>;
    TranslatedLevels(const Translation& base, double feasTol, SolveFn solve)
        : t_(base), feasTol_(feasTol), solve_(std::move(solve)) {}
    LevelRun solve(const ObjectiveLevel& level, const LevelParams& params) override;
    void keep(const ObjectiveLevel& level, double lo, double hi, const std::vector<double>& x) override;

private:
    void widenKeptRows();

    Translation t_;
    double feasTol_;
    SolveFn solve_;
    SolverPoint start_;
    std::vector<size_t> keptRows_, keptQuadraticRows_;  // indices in t_.lp
};

// Runs the levels (by decreasing priority) with the model's callback; the
// run time of all levels, the solution of the last level that found one
// (none when none did), the parameters of the last level run, by which
// its status is read, and the status that replaces it (0: none).
struct LevelsOutcome {
    int error = 0;
    double runtime = 0.0;
    SolverPoint x;
    OwnedEnv env;
    int status = 0;
};
LevelsOutcome solveLevels(VDLmodel* model, LevelSolver& solver, const std::vector<ObjectiveLevel>& levels, int sense);

// The level's blended objective made the objective of `lp`.
void setLevelObjective(SolverLp& lp, const ObjectiveLevel& level);

// Adds to `lp` the row lo <= the level's objective (without its offset) <=
// hi, one side infinite: a linear row, or a quadratic row for a level with
// quadratic terms.
void keepLevel(SolverLp& lp, const ObjectiveLevel& level, double lo, double hi);

// The level's objective at x (the solver model's columns), offset included.
double levelValue(const ObjectiveLevel& level, const std::vector<double>& x);

// With several objectives the last run optimised a blend of the last level
// under rows holding the earlier levels: `r` then reports the levels' point
// `solverX` (LevelsOutcome::x; none when it is none, or when the last run
// found none and ended infeasible or unbounded) as its
// solution, every objective's value there, objective 0 as the
// objective, and none of the bound, gap, duals, basis and other solutions
// of the last run, which belong to no user objective.
void reportObjectiveValues(const ModelState& s, const Translation& t, const SolverPoint& solverX,
                           EngineResult& r);

}  // namespace vdl
