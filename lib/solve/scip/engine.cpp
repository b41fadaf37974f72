// SCIP behind the engine interface.  A fresh instance per solve (making one
// costs a few milliseconds); the continuous convex QCP goes to SCIP's
// interior-point NLP path, everything else to SCIPsolve's branch-and-bound,
// which solves non-convex models globally.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "store/errors.h"
#include "store/genconstr.h"
#include "solve/objectives/levels.h"
#include "solve/proof/check_clock.h"
#include "solve/proof/claims.h"
#include "solve/proof/dual_bound.h"
#include "solve/proof/general_directions.h"
#include "solve/proof/norm_lines.h"
#include "solve/scip/engine.h"
#include "solve/scip/term_sizes.h"
#include "solve/scip/plugins.h"

namespace vdl::scip {
namespace {

class ScipEngine : public Engine {
public:
    ScipEngine(VDLmodel* model, const EngineChoice& choice, bool safer)
        : model_(model), choice_(choice), safer_(safer), sink_(model, solveState(model), *solveState(model).cbdata) {}

    void prepare(Translation& t) const override { t.takes = scipTakes(); }

    int load(Translation& t) override {
        const char* why = nullptr;
        bool outOfMemory = false;
        const Api* api = scipApi(&why, &outOfMemory);
        if (!api && outOfMemory)
            return fail(model_, VDL_ERROR_OUT_OF_MEMORY, "Out of memory: %s", why);
        if (!api)
            return fail(model_, VDL_ERROR_NOT_SUPPORTED, "The model needs the SCIP engine, which is not available: %s",
                        why);
        t_ = base_ = &t;
        levels_ = objectiveLevels(*model_->state, t);
        if (remainingTime() <= 0.0) return timeSpent();
        // Ipopt cannot take a problem without variables; branch-and-bound settles it.
        nlp_ = !safer_ && !solveState(model_).noInteriorPoint && levels_.empty() && choice_.convex &&
               !choice_.integer() && !t.auxiliaries && t.lp.numCols() > 0;
        return calling([&] {
            inst_ = std::make_unique<Instance>(*api);
            if (improvesAlongRay()) {
                nlp_ = false;
                levels_.clear();  // a point settles every level: the model is unbounded
                return rowsInfeasible_ ? 0 : buildPointSearch();
            }
            return nlp_ || !levels_.empty() ? 0 : buildBranchAndBound();
        });
    }

    int run() override {
        return calling([&] {
            if (rowsInfeasible_) return 0;
            if (timeSpent_ || remainingTime() <= 0.0) return timeSpent();
            if (!levels_.empty()) return runLevels();
            if (nlp_) {
                bool decided = false;
                if (int rc = solveByNlp(model_, t_->lp, *inst_, remainingTime(), nlpResult_, &decided)) return rc;
                uncertified_ = decided && nlpResult_.status == VDL_NUMERIC;
                if (uncertified_) why_ = "the optimum of its interior-point path has no certificate";
                if (decided) return 0;
                nlp_ = false;
                if (int rc = buildBranchAndBound()) return rc;
            }
            if (int rc = runBranchAndBound()) return rc;
            return farRay_ ? settleFarRay() : searchAgainstInfeasible();
        });
    }

    void results(Solution& sol) override {
        if (rowsInfeasible_) return writeResults(*model_->state, rowsInfeasibleResult(), sol);
        if (timeSpent_) return writeResults(*model_->state, timeLimitResult(), sol);
        const bool levels = !levels_.empty();
        EngineResult r = levels ? levelsResult() : nlp_ ? std::move(nlpResult_) : branchAndBoundResult();
        // Branch-and-bound gives no multipliers: its optimum of a model
        // that takes certificates (one that came here from the conic road)
        // has one only from the LP linearised at its point.
        if (!levels && !nlp_ && r.status == VDL_OPTIMAL && choice_.road == Road::ConvexCones && !pointSearch_ &&
            !certifiedByLinearisation(model_, t_->lp, bestX_, std::min(remainingTime(), std::max(0.5, r.runtime)),
                                      "SCIP's branch-and-bound")) {
            logModel(model_, "SCIP's branch-and-bound optimum of a continuous convex model has no certificate");
            r.status = VDL_NUMERIC;
            uncertified_ = true;
            why_ = "its branch-and-bound optimum has no certificate";
        }
        if (rayCutShort_) notProvenAgainstRay(r);
        writeResults(*model_->state, std::move(r), sol);
    }

    // SCIP's optimum after a check for an improving ray that time cut
    // short is not proven: SUBOPTIMAL, without its bound (the safer road
    // then solves the model again where time is left).
    void notProvenAgainstRay(EngineResult& r) const {
        if (r.certified || r.status != VDL_OPTIMAL) return;
        logModel(model_, "The check for an improving ray of the model's relaxation ran out of time unsettled, so "
                         "SCIP's optimum is not proven: SUBOPTIMAL");
        r.status = VDL_SUBOPTIMAL;
        r.bound.reset();
    }

    // An optimum without a certificate.
    bool unsettled() const override { return uncertified_; }
    std::string unsettledReason() const override { return why_; }

private:
    double remainingTime() const { return timeLeft(model_); }
    // The time the running level has left, else the solve's.
    double runTimeLeft() const { return level_ ? level_->timeLeft() : remainingTime(); }
    // The parameters of the running level, of the last level once the
    // levels are over, else the model's.
    const VDLenv* paramEnv() const {
        if (level_) return level_->env();
        return levelsEnv_ ? levelsEnv_.get() : model_->state->env;
    }

    // SCIPsolve within what is left of the time limit; an error inside
    // SCIP's presolve reductions should not cost the answer: a fresh
    // instance without them.  What the failed run learnt carries over: it
    // starts from the failed run's best point, which that run had checked,
    // so its answer is never worse; and where the failed run met an LP
    // relaxation without a value, an optimum of the new run is not proven
    // either (the new run can prune that region without meeting it).
    int runBranchAndBound() {
        const double timeLimit = runTimeLeft();
        if (timeLimit < kInfinity)
            VDL_SCIP_CALL(inst_->api, SCIPsetRealParam, inst_->get(), "limits/time", inst_->bound(timeLimit));
        run_ = runScip(model_, *inst_, problem_, sink_);
        if (run_.solveCode != kOkay && intParam(paramEnv(), ParamId::Presolve) != 0 && !safer_ &&
            !stopRequested(sink_)) {
            logModel(model_, "SCIP stopped with error " + std::to_string(run_.solveCode) + ": " + run_.errorText +
                                 "; solving again without presolve");
            const std::vector<double> found = bestPoint();
            const RunResult failed = run_;
            if (int rc = rebuild(PresolveSide::Off)) return rc;
            passLevelStart(*inst_, problem_, t_->lp, found);
            run_ = runScip(model_, *inst_, problem_, sink_);
            countEarlier(run_, failed);
            run_.lpWithoutBound = run_.lpWithoutBound || failed.lpWithoutBound;
        }
        if (run_.solveCode != kOkay)
            logModel(model_, "SCIP stopped with error " + std::to_string(run_.solveCode) + ": " + run_.errorText);
        else if (!run_.errorText.empty())
            logModel(model_, run_.errorText);
        if (int rc = settleUnprovenOptimum()) return rc;
        return refuteWithinBox();
    }

    // SCIP's spatial branch-and-bound over columns without bounds has
    // called models optimal that are unbounded without an improving ray
    // (maximise x over x^2 <= y z with y free: an optimum at y = 9e13), and
    // the curve that would prove them unbounded is not always found.  Such
    // an optimum is put to the test: the model is solved again from its
    // point with every missing bound set at a hundred times the point's
    // largest value (for a point short of 1e15), within a quarter of the
    // time the run took (at least half a second).  The box only narrows the
    // model, so a point of it better than the claim's bound, out in the room
    // the box added (usesRoom), that passes the check refutes the claim:
    // the model ends SUBOPTIMAL on that point, without a bound.  Else the
    // claim stands.
    static constexpr double kFarthestClaim = 1e15;
    // The box's run takes a quarter of the claim's time (at least half a
    // second): from the claimed point SCIP's heuristics find a better one
    // within it, and the time left goes to the check for a curve.
    static constexpr double kBoxShare = 0.25;

    // Whether x goes past twice the claimed point's largest value on a column
    // without a bound that way: a better point that does so uses the room
    // the box added.  One that does not may be better only by what SCIP's
    // tolerances let it break (a cone at its apex).
    bool usesRoom(const std::vector<double>& x, double reach) const {
        const SolverLp& lp = t_->lp;
        for (size_t j = 0; j < x.size() && j < lp.numCols(); ++j)
            if (std::fabs(x[j]) > 2.0 * reach && std::fabs(x[j] > 0.0 ? lp.colUpper[j] : lp.colLower[j]) >= kInfinity)
                return true;
        return false;
    }

    int refuteWithinBox() {
        const SolverLp& lp = t_->lp;
        auto infinite = [](double v) { return std::fabs(v) >= kInfinity; };
        // Rows a callback handed in bind the first run's point only.
        const bool lazyRows = sink_.cb.takesLazy && settingsOf(model_).lazyConstraints == 1;
        if (level_ || pointSearch_ || lazyRows || runStatus() != VDL_OPTIMAL ||
            (lp.quadraticRows.empty() && !hasLineNorm(lp)) ||
            (std::none_of(lp.colLower.begin(), lp.colLower.end(), infinite) &&
             std::none_of(lp.colUpper.begin(), lp.colUpper.end(), infinite)))
            return 0;
        const double timeLimit = std::min(runTimeLeft(), std::max(0.5, kBoxShare * run_.runtime));
        if (stopRequested(sink_) || timeLimit <= 0.0) return 0;
        const Api& api = inst_->api;
        Sol* claimed = api.SCIPgetBestSol(inst_->get());
        if (!claimed) return 0;
        const std::vector<double> point = solutionValues(api, inst_->get(), claimed, problem_.vars, lp.numCols());
        double reach = 1.0;
        for (double v : point) reach = std::max(reach, std::fabs(v));
        // Farther out SCIP's arithmetic over the box fails as it did over the
        // model; the checks of huge values and terms take such points.
        if (reach > kFarthestClaim) return 0;
        // A point must beat the claim's bound, not only its value: within
        // the gap SCIP was allowed, a better point refutes nothing.
        const double claimedObjective = objectiveAt(lp, point);
        const double bound = inst_->fromScip(api.SCIPgetDualbound(inst_->get()));
        const double beat = std::fabs(bound) < kInfinity ? bound : claimedObjective;
        const double box = 100.0 * reach;
        Translation boxed = *t_;
        for (size_t j = 0; j < lp.numCols(); ++j) {
            if (infinite(boxed.lp.colLower[j])) boxed.lp.colLower[j] = -box;
            if (infinite(boxed.lp.colUpper[j])) boxed.lp.colUpper[j] = box;
        }
        AsideRun claim;
        try {
            claim = setAside();
        } catch (const CallFailed&) {
            return 0;  // no fresh instance: the claim stands
        }
        Translation* const given = t_;
        bool refuted = false;
        double found = claimedObjective;
        try {
            KeepErrorMessage keep(model_);  // a failed test leaves no error behind
            t_ = &boxed;
            const int built = buildBranchAndBound();
            t_ = given;
            if (built == 0) {
                passLevelStart(*inst_, problem_, boxed.lp, point);
                VDL_SCIP_CALL(api, SCIPsetRealParam, inst_->get(), "limits/time", inst_->bound(timeLimit));
                run_ = runScip(model_, *inst_, problem_, sink_);
                countEarlier(run_, claim.run);
                Sol* best = run_.solveCode == kOkay ? api.SCIPgetBestSol(inst_->get()) : nullptr;
                if (best) {
                    const std::vector<double> x = solutionValues(api, inst_->get(), best, problem_.vars, lp.numCols());
                    found = objectiveAt(lp, x);
                    const double slack = 1e-5 * std::max(1.0, std::fabs(claimedObjective));
                    refuted = t_->sense * (found - beat) < -slack && usesRoom(x, reach) && holds(x);
                }
            }
        } catch (const CallFailed&) {
        } catch (const TimeSpent&) {
        }
        t_ = given;
        if (!refuted) {
            restore(std::move(claim));
            return 0;
        }
        char line[256];
        std::snprintf(line, sizeof line,
                      "SCIP called the model optimal at %.10g, but with its missing bounds set at +-%.3g it found a "
                      "point at %.10g: the optimum is not proven",
                      claimedObjective, box, found);
        logModel(model_, line);
        boxRefuted_ = true;
        return 0;
    }

    // Whether x (over the solver model's columns) passes the check on the
    // user's model.
    bool holds(std::vector<double> x) const {
        x.resize(model_->state->kind(ElemKind::Var).count);
        return checkSolution(*model_->state, settingsOf(model_), x, t_->approximationError).feasible;
    }

    // Whether the optimum of `run` is not proven: SCIP takes a node LP whose
    // value lies at or below its -infinity (a relaxation without a bound) as
    // solved to optimality, and its reduced-cost and indicator propagation
    // then prune nodes that hold better points (wrong optima of MIPs whose
    // result columns had no bounds, tools/scip_faults/unbounded_lp_optimum.py).
    bool unprovenBy(const RunResult& run) const { return run.lpWithoutBound && choice_.integer(); }

    // Whether SCIP's optimum lies where its nonlinear rows pass the range it
    // reasons in: a row can reach a tenth of SCIP's infinity at the finite
    // bounds SCIP holds for the columns at the end of its run (presolve and
    // propagation tighten the model's own), and reaches a hundredth of it at
    // the optimum's point.  SCIP takes a row past its infinity as infinite,
    // and its search has stopped short of such points (0.13 x^2 with x up to
    // 2.8e10 "solved" at x = 2.78e10, the row at 1e20, where x's bound is
    // optimal; at 2.7e10 it is found), so no run of it proves that optimum.
    // Any point is optimal for a constant objective, and a convex model's
    // optimum stands or falls by its certificate (results).
    bool optimumPastInfinity() const {
        const SolverLp& lp = t_->lp;
        if (choice_.road == Road::ConvexCones ||
            (lp.quadratic.size() == 0 && std::all_of(lp.cost.begin(), lp.cost.end(), [](double c) { return c == 0.0; })))
            return false;
        const Api& api = inst_->api;
        Scip* scip = inst_->get();
        const double infinity = api.SCIPinfinity(scip);
        Sol* best = api.SCIPgetBestSol(scip);
        if (!best) return false;
        std::vector<double> sizes = solutionValues(api, scip, best, problem_.vars, lp.numCols());
        for (double& v : sizes) v = std::fabs(v);
        if (largestNonlinearSum(lp, sizes) < 0.01 * infinity) return false;
        SolverLp held = lp;
        for (size_t j = 0; j < held.numCols() && j < problem_.vars.size(); ++j) {
            Var* v = nullptr;
            VDL_SCIP_CALL(api, SCIPgetTransformedVar, scip, problem_.vars[j], &v);
            if (!v) continue;
            held.colLower[j] = std::max(held.colLower[j], inst_->fromScip(api.SCIPvarGetLbGlobal(v)));
            held.colUpper[j] = std::min(held.colUpper[j], inst_->fromScip(api.SCIPvarGetUbGlobal(v)));
        }
        return largestNonlinearSum(held, largestFiniteBounds(held)) >= 0.1 * infinity;
    }

    // A model whose optimum is not proven (unprovenBy) is solved again, from
    // the run's point, on the other side of SCIP's presolve (whose
    // reductions often bound the relaxation) within as long as the run took
    // (at least a second): an optimum of that run stands where it is proven
    // and the first point does not beat its bound, and so does its verdict
    // that the model is unbounded; else the better point of the two is
    // reported SUBOPTIMAL, without a bound.  Not on the safer road, which
    // keeps presolve off, nor where the optimum lies past SCIP's infinity
    // (optimumPastInfinity): the point is reported SUBOPTIMAL.
    int settleUnprovenOptimum() {
        unproven_ = false;
        if (statusCode(*inst_, run_, paramEnv()) != VDL_OPTIMAL) return 0;
        const bool pastInfinity = optimumPastInfinity();
        if (!pastInfinity && !unprovenBy(run_)) return 0;
        unproven_ = true;
        if (pastInfinity) {
            logModel(model_, "SCIP's optimum lies where a nonlinear row nears its infinity, which the model's bounds "
                             "let it pass: the optimum is not proven by SCIP");
            Sol* best = inst_->api.SCIPgetBestSol(inst_->get());
            const std::vector<double> x =
                solutionValues(inst_->api, inst_->get(), best, problem_.vars, t_->lp.numCols());
            unproven_ = attainsRelaxationBound(model_, t_->lp, x, std::min(runTimeLeft(), std::max(0.5, run_.runtime))) !=
                        Verdict::Yes;
            if (!unproven_) logModel(model_, "Its point attains the bound of the model's LP relaxation: optimal");
            return 0;
        }
        logModel(model_, "SCIP took an LP relaxation without a finite value as solved: its optimum is not proven");
        const double timeLimit = std::min(runTimeLeft(), std::max(1.0, run_.runtime));
        if (safer_ || stopRequested(sink_) || timeLimit <= 0.0) return 0;
        const Api& api = inst_->api;
        Sol* firstBest = api.SCIPgetBestSol(inst_->get());
        const double firstObjective = api.SCIPgetSolOrigObj(inst_->get(), firstBest);
        const std::vector<double> firstPoint = solutionValues(api, inst_->get(), firstBest, problem_.vars, problem_.vars.size());
        const bool presolveWasOff = presolveOff_;
        AsideRun first = setAside();
        if (int rc = buildBranchAndBound(presolveWasOff ? PresolveSide::On : PresolveSide::Off)) return rc;
        passLevelStart(*inst_, problem_, t_->lp, firstPoint);
        VDL_SCIP_CALL(api, SCIPsetRealParam, inst_->get(), "limits/time", inst_->bound(timeLimit));
        logModel(model_, std::string("Solving it again ") + (presolveWasOff ? "with" : "without") + " presolve");
        run_ = runScip(model_, *inst_, problem_, sink_);
        countEarlier(run_, first.run);
        const int status = statusCode(*inst_, run_, paramEnv());
        Sol* best = run_.solveCode == kOkay ? api.SCIPgetBestSol(inst_->get()) : nullptr;
        const double sense = t_->sense;
        const double slack = 1e-6 * std::max(1.0, std::fabs(firstObjective));
        unproven_ = !best || unprovenBy(run_) || status != VDL_OPTIMAL ||
                    sense * (firstObjective - inst_->fromScip(api.SCIPgetDualbound(inst_->get()))) < -slack;
        if (!unproven_) {
            logModel(model_, "Its optimum is proven by a run whose LP relaxations all had a value");
            return 0;
        }
        // An unbounded verdict refutes the first optimum: it is checked as any.
        if (status == VDL_UNBOUNDED || status == VDL_INF_OR_UNBD) {
            logModel(model_, "That run found the MIP unbounded");
            return 0;
        }
        logModel(model_, "That run did not prove an optimum either: the better point is reported SUBOPTIMAL");
        if (!best || sense * (api.SCIPgetSolOrigObj(inst_->get(), best) - firstObjective) >= 0.0)
            restore(std::move(first));
        return 0;
    }

    // A run set aside while another runs on a fresh instance, brought back
    // where the other settles nothing.
    struct AsideRun {
        std::unique_ptr<Instance> inst;
        Problem problem;
        RunResult run;
    };

    AsideRun setAside() {
        // The fresh instance first: where making it fails, the run stays.
        auto fresh = std::make_unique<Instance>(inst_->api);
        AsideRun aside{std::move(inst_), std::move(problem_), run_};
        inst_ = std::move(fresh);
        problem_ = Problem{};
        return aside;
    }

    // The run set aside, with the time and counts of both runs (the one
    // now ending has counted the other's already).
    void restore(AsideRun&& aside) {
        const RunResult both = run_;
        inst_ = std::move(aside.inst);
        problem_ = std::move(aside.problem);
        run_ = aside.run;
        run_.runtime = both.runtime;
        run_.nodes = both.nodes;
        run_.iterations = both.iterations;
    }

    // The best point of a run that stopped on an error, over the problem's
    // columns; empty where it found none, or stopped outside presolve and
    // the search (asking SCIP for its solutions there aborts the process).
    std::vector<double> bestPoint() const {
        const Api& api = inst_->api;
        const int stage = api.SCIPgetStage(inst_->get());
        if ((stage != kStagePresolving && stage != kStageSolving) || api.SCIPgetNSols(inst_->get()) == 0) return {};
        return solutionValues(api, inst_->get(), api.SCIPgetBestSol(inst_->get()), problem_.vars, problem_.vars.size());
    }

    // The status of the last run, an optimum not proven (above) SUBOPTIMAL.
    int runStatus() const {
        // On the box's point, whatever ended its run (INTERRUPTED where the user stopped it).
        if (boxRefuted_) return sink_.stop == StopReason::Terminate ? VDL_INTERRUPTED : VDL_SUBOPTIMAL;
        const int status = statusCode(*inst_, run_, paramEnv());
        return unproven_ && status == VDL_OPTIMAL ? VDL_SUBOPTIMAL : status;
    }

    // The levels of several objectives, each on a fresh instance built from
    // the translation with the level's objective and the rows kept so far,
    // started from the last level's point, with the level's parameters.  A
    // level whose build the time limit stops ends without running.
    int runLevels() {
        const Api& api = inst_->api;
        // The last level's translation outlives the loop: the results read it.
        levelSolver_ = std::make_unique<TranslatedLevels>(
            *base_, settingsOf(model_).feasibilityTol,
            [this, &api](Translation& t, const SolverPoint& start, const LevelParams& params) {
            LevelRun level;
            level_ = &params;
            struct LevelOver {
                const LevelParams*& level;
                ~LevelOver() { level = nullptr; }
            } over{level_};
            t_ = &t;
            inst_.reset();
            inst_ = std::make_unique<Instance>(api);
            problem_ = Problem{};
            sink_.stop = StopReason::None;
            levelStart_ = &start;
            levelRan_ = false;
            try {
                if ((level.error = buildBranchAndBound())) return level;
            } catch (const TimeSpent&) {
                logModel(model_, "Time limit reached before SCIP started the level: it is not solved");
                level.status = VDL_TIME_LIMIT;
                return level;
            }
            if ((level.error = runBranchAndBound())) return level;
            levelRan_ = true;
            const int status = level.status = runStatus();
            Sol* best = api.SCIPgetBestSol(inst_->get());
            level.runtime = run_.runtime;
            level.incumbents = api.SCIPgetNSols(inst_->get());
            level.done = status == 2 || (sink_.stop == StopReason::StopLevel && best);
            if (best && status != 3 && status != 4 && status != 5 && status != 12)
                level.x = solutionValues(api, inst_->get(), best, problem_.vars, t.lp.numCols());
            return level;
        });
        LevelsOutcome outcome = solveLevels(model_, *levelSolver_, levels_, base_->sense);
        levelsX_ = std::move(outcome.x);
        levelsEnv_ = std::move(outcome.env);
        levelsStatus_ = outcome.status;
        run_.runtime = outcome.runtime;
        return outcome.error;
    }

    // The last level's outcome (a time limit when it did not run) with the
    // levels' point.
    EngineResult levelsResult() {
        EngineResult r = levelRan_ ? branchAndBoundResult() : timeLimitResult();
        r.runtime = run_.runtime;
        if (levelsStatus_) {
            r.status = levelsStatus_;
            r.certified = false;
        }
        reportObjectiveValues(*model_->state, *base_, levelsX_, r);
        return r;
    }

    // A model whose objective improves along a ray of its relaxation (or a
    // non-convex objective that grows along one) is unbounded or infeasible,
    // where the interior-point method runs to its cap, spatial
    // branch-and-bound may search without end and SCIP's LP has failed on
    // bounds near its infinity; a search for any point of the model tells
    // which.
    bool improvesAlongRay() {
        const SolverLp& lp = t_->lp;
        auto infinite = [](double v) { return std::fabs(v) >= kInfinity; };
        if (sink_.cb.takesLazy ||
            (std::none_of(lp.colLower.begin(), lp.colLower.end(), infinite) &&
             std::none_of(lp.colUpper.begin(), lp.colUpper.end(), infinite)))
            return false;
        const Clock::time_point begun = Clock::now();
        const TimeRanOutWatch watch;
        const CheckClock clock(model_, choice_.convex ? 10.0 : 2.0);
        Verdict verdict = objectivesRay(model_, *t_, clock.left(), nullptr);
        if (verdict != Verdict::Yes && levels_.empty() && generalsMove(lp)) {
            verdict = rayFarAlong(model_, lp, clock.left(), &farDirection_);
            farRay_ = verdict == Verdict::Yes;
        }
        rayRuntime_ = std::chrono::duration<double>(Clock::now() - begun).count();
        // SCIP has called models unbounded along such a ray optimal (the
        // result of a min() falling with a free operand), and the check of
        // its optimum, from its point, often cannot tell: where time cut this
        // check short (a slow build, a busy machine), SCIP's optimum of a
        // model with quadratic terms or general constraints that move is not
        // proven (results()).
        const bool guards = lp.quadratic.size() > 0 || !lp.quadraticRows.empty() || generalsMove(lp);
        rayCutShort_ = guards && verdict == Verdict::Unknown && watch.ranOut();
        if (verdict != Verdict::Yes) return false;
        // A search for a point of a model whose rows and bounds admit none
        // runs to the time limit where integrality or a semi-continuous
        // column's zero makes the branching endless: a Farkas certificate
        // settles it first.
        rowsInfeasible_ = relaxationFeasible(model_, lp, clock.left()) == Verdict::No;
        rayRuntime_ = std::chrono::duration<double>(Clock::now() - begun).count();
        logModel(model_, rowsInfeasible_ ? "Infeasible: the rows and bounds admit no point (Farkas certificate)"
                                         : "The objective improves without limit along a ray of the model's "
                                           "relaxation: searching for any point of the model");
        return pointSearch_ = true;
    }

    EngineResult rowsInfeasibleResult() const {
        EngineResult r;
        r.status = VDL_INFEASIBLE;
        r.certified = true;
        r.runtime = rayRuntime_;
        return r;
    }

    // Branch-and-bound over the model without its objective, stopped at
    // its first point.
    int buildPointSearch() {
        pointModel_ = *t_;
        SolverLp& lp = pointModel_.lp;
        std::fill(lp.cost.begin(), lp.cost.end(), 0.0);
        lp.quadratic = QuadTerms();
        lp.offset = 0.0;
        if (windowed_) holdOutsideWindows(lp, farDirection_);
        applyParams(*inst_, model_->state->env);
        // Without an objective, dual fixing may set every column that no
        // row locks one way: the search meets SCIP's faults as the solve does.
        avoidKnownFaults(lp);
        if (safer_) presolveOff(*inst_);
        if (safer_ || intParam(model_->state->env, ParamId::Presolve) == 0) avoidFaultsWithoutPresolve(*inst_, lp);
        VDL_SCIP_CALL(inst_->api, SCIPsetIntParam, inst_->get(), "limits/solutions", 1);
        return buildProblem(model_, pointModel_, *inst_, problem_);
    }

    // A ray far along which the general constraints hold (rayFarAlong)
    // proves nothing from the point the search found: a ray from that point
    // (or from one far along it) does.  Else the point is searched for again
    // with the SOS members outside the windows the ray moves held at 0 (the
    // first point may use a window the ray cannot leave it by), a ray from
    // the point found there settles it; else branch-and-bound solves the
    // model (a search so narrowed that finds no point proves nothing).
    int settleFarRay() {
        const Api& api = inst_->api;
        Sol* best = api.SCIPgetBestSol(inst_->get());
        if (!best && !windowed_) return 0;
        if (best && rayFromPoint(best)) return 0;
        if (!windowed_ && narrowsWindows()) {
            logModel(model_, "No improving ray from the point found keeps the general constraints: searching "
                             "for a point within the SOS windows the ray moves");
            windowed_ = true;
            const RunResult searched = run_;  // the ray checks' time stays in rayRuntime_
            freshInstance();
            if (int rc = buildPointSearch()) return rc;
            if (int rc = runBranchAndBound()) return rc;
            countEarlier(run_, searched);
            return settleFarRay();
        }
        RunResult spent = run_;
        spent.runtime += rayRuntime_;
        logModel(model_, "No improving ray from the point found keeps the general constraints: solving the model");
        pointSearch_ = farRay_ = false;
        freshInstance();
        if (int rc = buildBranchAndBound()) return rc;
        if (int rc = runBranchAndBound()) return rc;
        countEarlier(run_, spent);
        // The ray stands against an optimum of that run: SCIP has called
        // such a model (the result of a min() falling with a free operand)
        // optimal where a point further along proves it unbounded.
        if (statusCode(*inst_, run_, paramEnv()) == VDL_OPTIMAL) {
            logModel(model_, "SCIP called the model optimal, but the objective improves without limit along a ray "
                             "of its relaxation that keeps the general constraints far along: not proven optimal");
            unproven_ = true;
        }
        return 0;
    }

    // SCIP's spatial search has called feasible models with quadratic rows
    // infeasible (an objective that improves without limit along a curve:
    // node LPs without a bound, branched domains cut off at SCIP's
    // infinity).  The second opinion then asks for any point of the model
    // without its objectives, but on a private copy that runs no callback,
    // whose point lazy rows might cut off.  Where the callback takes lazy
    // rows, that search runs here instead, with the rows handed in so far
    // and its candidates shown to the callback, within as long as the run
    // took (at least a second): a point that passes the check refutes the
    // claim, and the model ends SUBOPTIMAL on it.  The search only checks
    // the claim: where it fails or finds nothing, the claim's run stands;
    // where the user stopped it, the solve ends INTERRUPTED.
    int searchAgainstInfeasible() {
        const int claimed = statusCode(*inst_, run_, paramEnv());
        if (!sink_.cb.takesLazy || pointSearch_ || t_->lp.quadraticRows.empty() || stopRequested(sink_) ||
            (claimed != VDL_INFEASIBLE && claimed != VDL_INF_OR_UNBD))
            return 0;
        const double limit = std::min(remainingTime(), std::max(1.0, run_.runtime));
        if (limit <= 0.0) return 0;
        const std::string first =
            std::string("SCIP called the model infeasible") + (claimed == VDL_INF_OR_UNBD ? " or unbounded" : "");
        logModel(model_, first + ": searching for any point of it that the callback's lazy rows keep");
        AsideRun claim = setAside();
        try {
            KeepErrorMessage keep(model_);  // a failed search leaves no error behind
            if (buildPointSearch() == 0) {
                VDL_SCIP_CALL(inst_->api, SCIPsetRealParam, inst_->get(), "limits/time", inst_->bound(limit));
                run_ = runScip(model_, *inst_, problem_, sink_);
                countEarlier(run_, claim.run);
                refuted_ = run_.solveCode == kOkay && searchedPointHolds();
            }
        } catch (const CallFailed&) {
        } catch (const TimeSpent&) {
        }
        if (refuted_) {
            logModel(model_, first + ", but a search without its objective found a point that passes the check "
                                     "and the callback's lazy rows keep: the model is feasible");
            return 0;
        }
        restore(std::move(claim));
        stoppedSearch_ = sink_.stop != StopReason::None;
        return 0;
    }

    // Whether the point search found a point that passes the check.
    bool searchedPointHolds() const {
        const Api& api = inst_->api;
        if (api.SCIPgetNSols(inst_->get()) == 0) return false;
        return holds(
            solutionValues(api, inst_->get(), api.SCIPgetBestSol(inst_->get()), problem_.vars, t_->lp.numCols()));
    }

    // The point that refuted SCIP's INFEASIBLE (searchAgainstInfeasible),
    // valued by the model's objective: SUBOPTIMAL (INTERRUPTED where the
    // user stopped the search), without a bound.
    EngineResult refutedResult() {
        const Api& api = inst_->api;
        Scip* scip = inst_->get();
        EngineResult r = runOutcome(sink_.stop == StopReason::Terminate ? VDL_INTERRUPTED : VDL_SUBOPTIMAL);
        std::vector<double> x =
            solutionValues(api, scip, api.SCIPgetBestSol(scip), problem_.vars, t_->lp.numCols());
        r.primal = true;
        r.objective = objectiveAt(t_->lp, x);
        bestX_ = x;
        x.resize(model_->state->kind(ElemKind::Var).count);
        r.x = std::move(x);
        return r;
    }

    // Whether the point `best` passes the check and an improving ray that
    // keeps the general constraints leaves it.
    bool rayFromPoint(Sol* best) {
        const SolverLp& lp = t_->lp;
        std::vector<double> x = solutionValues(inst_->api, inst_->get(), best, problem_.vars, lp.numCols());
        x.resize(model_->state->kind(ElemKind::Var).count);
        const Clock::time_point begun = Clock::now();
        const bool ray = checkSolution(*model_->state, settingsOf(model_), x, {}).feasible &&
                         improvingRay(model_, lp, std::min(remainingTime(), 10.0), &x) == Verdict::Yes;
        rayRuntime_ += std::chrono::duration<double>(Clock::now() - begun).count();
        return ray;
    }

    // Whether holding the SOS members outside the far ray's windows at 0
    // fixes a column the search left free.
    bool narrowsWindows() const {
        SolverLp held = t_->lp;
        holdOutsideWindows(held, farDirection_);
        return held.colLower != t_->lp.colLower || held.colUpper != t_->lp.colUpper;
    }

    void freshInstance() {
        const Api& api = inst_->api;
        inst_.reset();
        inst_ = std::make_unique<Instance>(api);
        problem_ = Problem{};
    }

    // The point search's outcome: a point makes the model unbounded, none
    // infeasible; unsettled, it is one or the other.
    EngineResult pointSearchResult() {
        EngineResult r;
        const int status = statusCode(*inst_, run_, model_->state->env);
        const bool found = inst_->api.SCIPgetNSols(inst_->get()) > 0;
        r.status = found ? VDL_UNBOUNDED : status == VDL_INFEASIBLE ? VDL_INFEASIBLE : VDL_INF_OR_UNBD;
        r.certified = found;  // a point, and the improving ray the search was started on
        r.runtime = run_.runtime + rayRuntime_;
        r.nodes = run_.nodes;
        r.iterations = run_.iterations;
        return r;
    }

    // The time limit ran out before SCIP could start: the solve stops with
    // TIME_LIMIT and no point, whatever is built stays unsolved.
    int timeSpent() {
        if (!timeSpent_) logModel(model_, "Time limit reached before SCIP started: the problem is not solved");
        timeSpent_ = true;
        return 0;
    }

    EngineResult timeLimitResult() const {
        EngineResult r;
        r.status = VDL_TIME_LIMIT;
        // This engine's own time: the solves before it count their own.
        r.runtime = std::chrono::duration<double>(Clock::now() - made_).count();
        return r;
    }

    // The last run's status, time and counts; its gap follows from the
    // objective and bound the caller sets.
    EngineResult runOutcome(int status) const {
        EngineResult r;
        r.status = status;
        r.gap = true;
        r.runtime = run_.runtime;
        r.iterations = run_.iterations;
        r.nodes = run_.nodes;
        r.quadraticRows = true;
        return r;
    }

    // Whether SCIP's claim that a MIP is unbounded is proven: a point SCIP
    // stored passes the check on the model, and the objective improves
    // along a ray or a curve from it (curveFromPoint: the ray LP holds the
    // columns of a non-convex row still).  A MIP is unbounded only with a
    // point; SCIP's best is its unbounded one, at its infinity.
    bool unboundedWithPoint() {
        const Api& api = inst_->api;
        Scip* scip = inst_->get();
        Sol** sols = api.SCIPgetSols(scip);
        const int count = sols ? api.SCIPgetNSols(scip) : 0;
        bool found = false;
        std::vector<double> point;
        for (int k = 0; k < count && !found; ++k) {
            point = solutionValues(api, scip, sols[k], problem_.vars, t_->lp.numCols());
            // Values short of 1e15, as the checks of claims ask: SCIP's
            // unbounded point lies along its ray at its infinity.
            found = std::all_of(point.begin(), point.end(), [](double v) { return std::fabs(v) < 1e15; }) &&
                    holds(point);
        }
        if (!found) return false;
        point.resize(model_->state->kind(ElemKind::Var).count);  // the user's columns, as the curve takes them
        const CheckClock clock(model_, std::max(0.5, run_.runtime));
        if (objectivesRay(model_, *t_, clock.left(), nullptr) != Verdict::Yes &&
            !(clock.left() > 0.0 && curveFromPoint(model_, *t_, point, choice_.convex, clock.left())))
            return false;
        logModel(model_, "SCIP called the MIP unbounded: a point it found passes the check, and the objective "
                         "improves without limit from it");
        return true;
    }

    // The outcome of SCIPsolve's run.
    EngineResult branchAndBoundResult() {
        if (pointSearch_) return pointSearchResult();
        if (refuted_) return refutedResult();
        if (stoppedSearch_) return runOutcome(VDL_INTERRUPTED);  // no point, and the claim's bound says nothing
        const ModelState& s = *model_->state;
        const Api& api = inst_->api;
        Scip* scip = inst_->get();
        const int status = runStatus();
        EngineResult r = runOutcome(status);
        // No values for an unbounded or failed solve, whatever points SCIP stored.
        Sol* best = status == 3 || status == 4 || status == 5 || status == 6 || status == 12 ? nullptr
                                                                                            : api.SCIPgetBestSol(scip);
        double bound = inst_->fromScip(api.SCIPgetDualbound(scip));
        if (!best) {
            if (std::fabs(bound) < kInfinity && status != 5 && status != 12) r.bound = bound;
            if (status == VDL_UNBOUNDED && choice_.integer()) r.certified = unboundedWithPoint();
            return r;
        }
        const SolverLp& lp = t_->lp;
        std::vector<double> x = solutionValues(api, scip, best, problem_.vars, lp.numCols());
        double objective = api.SCIPgetSolOrigObj(scip, best);
        if (problem_.epigraph || !lp.quadraticRows.empty()) {
            // The objective at the point itself, not at SCIP's epigraph column;
            // a bound past it is a bound on what the tolerance allowed.
            std::vector<double> polished = x;
            if (polishable() && polishContinuous(model_, *t_, bound, remainingTime(), polished) &&
                keptByLazyRows(polished, x, bound)) {
                x = std::move(polished);
                logModel(model_, lp.quadraticRows.empty()
                                     ? "Continuous part solved again on HiGHS with the discrete values fixed"
                                     : "Continuous part solved again by the interior-point method with the "
                                       "discrete values fixed");
            }
            objective = objectiveAt(lp, x);
            if (t_->sense * (bound - objective) > 0.0) bound = objective;
        }
        r.primal = true;
        r.objective = objective;
        r.bound = status == 2 && std::fabs(bound) >= kInfinity ? objective : bound;
        if (unproven_ || boxRefuted_) r.bound.reset();
        bestX_ = x;
        x.resize(s.kind(ElemKind::Var).count);
        r.x = std::move(x);
        r.found = otherSolutions(best);
        return r;
    }

    // The solutions SCIP stored besides `best`, best first, over the user's
    // columns, as many as the pool can take.
    std::vector<PoolSolution> otherSolutions(Sol* best) const {
        const Api& api = inst_->api;
        Scip* scip = inst_->get();
        const ModelState& s = *model_->state;
        const size_t capacity = static_cast<size_t>(
            std::min(intParam(paramEnv(), ParamId::PoolSolutions), intParam(paramEnv(), ParamId::SolutionLimit)));
        std::vector<PoolSolution> found;
        Sol** sols = api.SCIPgetSols(scip);
        const int count = sols ? api.SCIPgetNSols(scip) : 0;
        for (int k = 0; k < count && found.size() + 1 < capacity; ++k) {
            if (sols[k] == best) continue;
            std::vector<double> x = solutionValues(api, scip, sols[k], problem_.vars, t_->lp.numCols());
            const double objective = objectiveAt(t_->lp, x);
            x.resize(s.kind(ElemKind::Var).count);
            found.push_back(PoolSolution{std::move(x), objective});
        }
        return found;
    }

    // The model left once the discrete values and the columns of SOS sets
    // and general constraints are fixed holds every constraint and is
    // convex.
    bool polishable() const { return levels_.empty() && choice_.integer() && choice_.convex; }

    // A point the search never produced (its continuous part solved again)
    // is a new solution to a callback that takes lazy rows, as a final
    // solution of HiGHS's is: it is shown as a MIPSOL event, and stands only
    // where no row handed in then cuts it off (the search is over, so such
    // a row can no longer be enforced; SCIP's point, which the callback
    // has accepted, stands instead).  Where it is SCIP's point over the
    // user's columns, the callback has seen and accepted it already.
    bool keptByLazyRows(const std::vector<double>& x, const std::vector<double>& scips, double bound) {
        if (!sink_.cb.takesLazy || !sink_.wantsEvents()) return true;
        const auto n = static_cast<std::ptrdiff_t>(model_->state->kind(ElemKind::Var).count);
        if (std::equal(x.begin(), x.begin() + n, scips.begin())) return true;
        const std::vector<double> users(x.begin(), x.begin() + n);
        // The solve of the continuous part knew none of the rows handed in.
        std::vector<CallbackRow>& rows = sink_.cb.solveLazyRows;
        const double tol = settingsOf(model_).feasibilityTol;
        bool kept = !anyViolated(rows, users, tol);
        if (kept) {
            Incumbent shown{users, objectiveAt(t_->lp, x), bound,
                            static_cast<double>(inst_->api.SCIPgetNNodes(inst_->get()))};
            deliverIncumbent(sink_, shown);
            const size_t from = rows.size();
            std::move(sink_.cb.lazyRows.begin(), sink_.cb.lazyRows.end(), std::back_inserter(rows));
            sink_.cb.lazyRows.clear();
            kept = !anyViolated(rows, users, tol, from);
        }
        if (!kept) logModel(model_, "The callback's lazy rows cut off the point with the continuous part solved "
                                    "again: SCIP's point stands");
        return kept;
    }

    // Presolve as the engine chooses it (off on the safer road and where it
    // cuts off optima of the model's kind, on with fullPresolve, else as
    // the parameters say), or turned off or on at SCIP's default.
    enum class PresolveSide { Chosen, Off, On };

    // The settings that keep SCIP clear of the faults known on lp's kind of
    // model (params.cpp).
    void avoidKnownFaults(const SolverLp& lp) {
        avoidFaultsOnSos(*inst_, lp);
        avoidProbingFaults(*inst_, lp);
        avoidHeuristicFaults(*inst_, lp);
        avoidPropagationFaults(*inst_, lp);
        avoidDualReductionFaults(*inst_, lp);
    }

    int buildBranchAndBound(PresolveSide side = PresolveSide::Chosen) {
        if (pointSearch_) return buildPointSearch();
        applyParams(*inst_, paramEnv());
        avoidKnownFaults(t_->lp);
        if (!choice_.convex) floorGapOfSpatialSearch(*inst_, paramEnv());
        const bool chosenOff = safer_ || (!choice_.fullPresolve && scipPresolveCutsOff(*model_->state, choice_.shape));
        const bool off = side == PresolveSide::Off || (side == PresolveSide::Chosen && chosenOff);
        if (off) presolveOff(*inst_);
        else if (choice_.fullPresolve || side == PresolveSide::On) presolveDefault(*inst_);
        presolveOff_ = off || (side == PresolveSide::Chosen && !choice_.fullPresolve &&
                               intParam(paramEnv(), ParamId::Presolve) == 0);
        if (presolveOff_) avoidFaultsWithoutPresolve(*inst_, t_->lp);
        if (choice_.withoutPropagation) propagationOff(*inst_);
        if (int rc = buildProblem(model_, *t_, *inst_, problem_)) return rc;
        if (levelStart_ && *levelStart_) passLevelStart(*inst_, problem_, t_->lp, **levelStart_);
        return 0;
    }

    // A new instance with presolve on `side` and what is left of the time limit.
    int rebuild(PresolveSide side) {
        const Api& api = inst_->api;
        inst_.reset();
        inst_ = std::make_unique<Instance>(api);
        problem_ = Problem{};
        if (int rc = buildBranchAndBound(side)) return rc;
        const double limit = runTimeLeft();
        if (limit < kInfinity) VDL_SCIP_CALL(api, SCIPsetRealParam, inst_->get(), "limits/time", inst_->bound(limit));
        return 0;
    }

    // Runs body, turning a failed SCIP call into an error recorded on the model.
    template <typename F>
    int calling(F&& body) {
        try {
            return body();
        } catch (const TimeSpent&) {
            return timeSpent();
        } catch (const CallFailed& e) {
            if (e.code == kNoMemory) return fail(model_, VDL_ERROR_OUT_OF_MEMORY, "Out of memory (SCIP, in %s)", e.call);
            return fail(model_, VDL_ERROR_INTERNAL, "SCIP failed in %s (code %d)", e.call, e.code);
        }
    }

    VDLmodel* model_;
    EngineChoice choice_;
    bool safer_;
    EventSink sink_;  // outlives the instance, whose handlers point to it
    Translation* t_ = nullptr;     // what the instance was built from
    Translation* base_ = nullptr;  // the model's translation
    std::vector<ObjectiveLevel> levels_;
    SolverPoint levelsX_;  // the levels' point (LevelsOutcome::x), all columns
    std::unique_ptr<TranslatedLevels> levelSolver_;
    const LevelParams* level_ = nullptr;  // the running level's parameters
    OwnedEnv levelsEnv_;                  // the last level's parameters
    int levelsStatus_ = 0;                // the levels' status in place of the last run's (0: none)
    const SolverPoint* levelStart_ = nullptr;  // the running level's start (none for the first)
    bool levelRan_ = false;                           // the last level's SCIPsolve ran
    bool nlp_ = false;
    bool presolveOff_ = false;  // the instance runs without presolve
    bool rayCutShort_ = false;  // improvesAlongRay ran out of time unsettled
    bool unproven_ = false;     // its optimum is not proven (settleUnprovenOptimum)
    bool boxRefuted_ = false;   // a point within a box beat SCIP's optimum (refuteWithinBox)
    bool uncertified_ = false;  // an optimum without a certificate (NUMERIC)
    std::string why_;           // which one (unsettledReason)
    std::vector<double> bestX_;  // branch-and-bound's best point over every column of the solver model
    bool pointSearch_ = false;  // the model has an improving ray: any point of it is searched for
    bool rowsInfeasible_ = false;  // ... but its rows and bounds admit none (Farkas certificate)
    bool refuted_ = false;      // a search for any point found one against SCIP's INFEASIBLE
    bool stoppedSearch_ = false;  // the user stopped that search before it found one
    bool farRay_ = false;       // that ray holds the general constraints only far along it
    std::vector<double> farDirection_;  // that ray
    bool windowed_ = false;     // the search holds SOS members outside its windows at 0
    Translation pointModel_;    // the model without its objective, for that search
    double rayRuntime_ = 0.0;
    bool timeSpent_ = false;
    const Clock::time_point made_ = Clock::now();
    Problem problem_;
    RunResult run_;
    EngineResult nlpResult_;
    std::unique_ptr<Instance> inst_;
};

}  // namespace
}  // namespace vdl::scip

namespace vdl {

bool scipPresolveCutsOff(const ModelState& s, const ModelShape& shape) {
    bool nonlinear = shape.quadraticRows || shape.quadraticObjective;
    for (size_t k = 0; !nonlinear && k < s.kind(ElemKind::GenConstr).count; ++k)
        nonlinear = s.genconstrs[k].type == kGenAbs || s.genconstrs[k].type == kGenNorm;
    return nonlinear && (shape.logical || shape.pwlObjective || shape.semiColumns);
}

std::unique_ptr<Engine> makeScipEngine(VDLmodel* model, const EngineChoice& choice, bool safer) {
    return std::make_unique<scip::ScipEngine>(model, choice, safer);
}

}  // namespace vdl
