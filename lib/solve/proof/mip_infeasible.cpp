#include "solve/proof/mip_infeasible.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "derive/derive.h"
#include "solve/proof/claims.h"
#include "solve/proof/contradiction.h"
#include "solve/model/integer_bounds.h"
#include "solve/services/private_solve.h"
#include "solve/scip/api.h"
#include "store/env.h"
#include "store/errors.h"

namespace vdl {
namespace {

int statusOf(const Solution& sol) { return static_cast<int>(*sol.modelValue("Status")); }

// One road of a second opinion: the choice solved again, on its safer side
// when `safer`.  A last resort runs only while no road has found a point.
struct OpinionRoad {
    EngineChoice choice;
    bool safer = false;
    bool lastResort = false;
};

// The roads of the second opinion, tried in turn: the other engine where it
// takes the model (HiGHS takes a MIP that went to SCIP for its callback,
// re-solving with the lazy rows), else SCIP on the other side of its
// presolve.  HiGHS's claim goes to SCIP without its presolve and then with
// it, since each side alone has confirmed HiGHS's wrong claims: SCIP's
// presolve reduces rows as HiGHS's presolve and root propagation do (a
// column fixed by one row and substituted into another leaves that row
// short sides, and a tolerance far below the original row's), and SCIP's
// propagation without presolve has cut off the points of other models.
// The search without presolve comes first: where HiGHS called a plain MILP
// infeasible, SCIP's presolve has also cut off its optimum, a worse point
// then reported optimal.  Where both confirm the claim, SCIP without
// presolve and propagation, then HiGHS's search without its presolve, look
// for a point last: the presolve of each and SCIP's propagation have cut off
// every point of MILPs whose equality rows mix coefficients from 1e-2 to 1e6
// (integer bounds rounded from sides that hold only within tolerance).
// A MILP whose road is HiGHS's came to SCIP only when HiGHS failed it
// (optimize.cpp): SCIP's claim then gets HiGHS without its presolve last as
// well.  SCIP's two sides share the form of its range rows (a row and a
// range column) and have both called a feasible MILP infeasible, one that
// HiGHS's presolve ended with "Solve error" and its search without
// presolve solves.
std::vector<OpinionRoad> opinionRoads(VDLmodel* model, const EngineChoice& first, bool firstSafer) {
    OpinionRoad second{first, false};
    EngineChoice plain = first;
    plain.engine = EngineId::Highs;
    plain.withoutPresolve = true;
    const OpinionRoad highsWithoutPresolve{plain, true, true};
    if (first.road == Road::CallbackMip) {
        second.choice.engine = EngineId::Highs;
        second.choice.road = Road::LazyResolve;
        return {second};
    }
    if (first.engine == EngineId::Scip) {
        // The other side of SCIP's presolve: off where it ran, on where the
        // model's elements, the safer road or the user's Presolve 0 turned it
        // off (its search without presolve has called feasible models
        // infeasible too: root propagation of linear rows and an abs
        // expression together).
        second.choice.fullPresolve = firstSafer || settingsOf(model).presolve == 0 ||
                                     scipPresolveCutsOff(*model->state, first.shape);
        second.safer = !second.choice.fullPresolve;
        if (first.road == Road::MixedIntegerLinear) return {second, highsWithoutPresolve};
        return {second};
    }
    // Where HiGHS's claim came from its search without presolve already,
    // that road would only repeat the claim, not confirm it (a MILP whose
    // bounds of 5e19 broke SCIP's LPs was called infeasible twice so).
    std::vector<OpinionRoad> roads;
    if (scip::scipApi(nullptr)) {
        second.choice.engine = EngineId::Scip;
        second.choice.fullPresolve = true;
        OpinionRoad withoutPresolve{second.choice, true};
        OpinionRoad withoutPropagation{second.choice, true, true};
        withoutPropagation.choice.withoutPropagation = true;
        roads = {withoutPresolve, second, withoutPropagation};
    }
    if (!first.withoutPresolve && settingsOf(model).presolve != 0) roads.push_back(highsWithoutPresolve);
    return roads;
}

// solveOnce on `choice`, ending within `seconds` (and TimeLimit); 0 or the
// failure's code, whose message is not left on the model.  A road that
// ends unsettled (its claim refuted) says nothing of the model: its status
// is NUMERIC, its checked point kept.
int solveWithin(VDLmodel* model, const EngineChoice& choice, bool safer, double seconds, Solution& sol,
                CheckFinding& finding) {
    // A road that fails only informs the verdict.
    KeepErrorMessage keep(model);
    SolveState& st = solveState(model);
    // Without an end of its own (seconds infinite) only TimeLimit bounds it.
    if (seconds < kInfinity)
        st.opinionEnd = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                               std::chrono::duration<double>(seconds));
    bool unsettled = false;
    const int rc = solveOnce(model, choice, safer, sol, finding, &unsettled);
    st.opinionEnd = std::chrono::steady_clock::time_point::max();
    if (rc == 0 && unsettled) sol.setModel("Status", VDL_NUMERIC);
    return rc;
}

// Whether any column's bounds, as its engines take them, meet `test`.
template <typename Test>
bool anyColumnBounds(const ModelState& s, const SolveSettings& settings, Test test) {
    for (size_t j = 0; j < s.kind(ElemKind::Var).count; ++j) {
        const auto [lb, ub] = engineBounds(s.cols, j, settings.intFeasTol);
        if (test(lb, ub)) return true;
    }
    return false;
}

// An integer column with no integer within its bounds proves the claim.
bool emptyIntegerRange(const ModelState& s, const SolveSettings& settings) {
    return anyColumnBounds(s, settings, [](double lb, double ub) { return lb > ub; });
}

// Whether a column states a finite bound past 1e15 in size.
bool hugeFiniteBound(const ModelState& s, const SolveSettings& settings) {
    auto huge = [](double v) { return std::fabs(v) >= 1e15 && std::fabs(v) < kInfinity; };
    return anyColumnBounds(s, settings, [&](double lb, double ub) { return huge(lb) || huge(ub); });
}

// The model without its objectives, solved within `seconds` on a silent
// copy of its environment, into `answer`; false where the solve failed.
// Its run time is added to `runtime`.
bool solveWithoutObjective(VDLmodel* model, double seconds, double& runtime, Solution& answer) {
    KeepErrorMessage keep(model);
    OwnedEnv env(copyEnv(model->state->env));
    if (!env || setParams(env.get(), {{ParamId::OutputFlag, {0.0, {}}}, {ParamId::TimeLimit, {seconds, {}}}}, false))
        return false;
    ModelState question = committedCopy(*model->state);
    clearObjectives(question);
    if (solvePrivately(model, std::move(question), env.get(), true, answer)) return false;
    runtime += *answer.modelValue("Runtime");
    return true;
}

// What `ask` says of the model's relaxation (its translation), asked within
// `seconds`; Unknown where the model cannot be translated.  Its run time is
// added to `runtime`.
template <typename Ask>
Verdict askRelaxation(VDLmodel* model, double seconds, double& runtime, Ask ask) {
    KeepErrorMessage keep(model);
    const auto begun = std::chrono::steady_clock::now();
    Translation t;
    const Verdict verdict = translate(model, t, Purpose::Solve) == 0 ? ask(t.lp, seconds) : Verdict::Unknown;
    runtime += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    return verdict;
}

// Whether the objective of the relaxation improves without limit along a
// ray from x (a point of the MIP): the MIP is then unbounded (its integers
// step along the ray's rational multiple).
bool relaxationImproves(VDLmodel* model, double seconds, double& runtime, const std::vector<double>* x) {
    return askRelaxation(model, seconds, runtime, [model, x](const SolverLp& lp, double limit) {
               return improvingRay(model, lp, limit, x);
           }) == Verdict::Yes;
}

// Whether the relaxation's rows and bounds admit no point by a checked
// Farkas certificate: then neither does the MIP.
bool relaxationInfeasible(VDLmodel* model, double seconds, double& runtime) {
    return askRelaxation(model, seconds, runtime, [model](const SolverLp& lp, double limit) {
               return relaxationFeasible(model, lp, limit);
           }) == Verdict::No;
}

// Whether an improving ray of the relaxation from x (a point of the MIP),
// with several objective levels each one's with the levels above it kept
// (objectivesRay), makes the MIP unbounded (its integers step along the
// ray's rational multiple).
bool objectivesImprove(VDLmodel* model, double seconds, double& runtime, const std::vector<double>* x) {
    KeepErrorMessage keep(model);
    const auto begun = std::chrono::steady_clock::now();
    Translation t;
    const bool found = translate(model, t, Purpose::Solve) == 0 && objectivesRay(model, t, seconds, x) == Verdict::Yes;
    runtime += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    return found;
}

// An engine's dual presolve answers "infeasible or unbounded" where an
// objective improves along a ray of the relaxation; without the objectives
// the question is the claim itself.  The model without them, solved within
// `seconds`: no point makes it INFEASIBLE, a point and an improving ray of
// the relaxation from it (objectivesImprove) UNBOUNDED; 0 where neither is
// found (or the model has no objective: the question was the one asked),
// with the point, where one was found and passes the check, in *point
// (its objectives valued).  The run times are added to `runtime`.
//
// A private solve runs no callback: where the user's callback adds lazy
// rows, only its INFEASIBLE speaks for the model (fewer rows, no point),
// not its point.
int settledWithoutObjectives(VDLmodel* model, double seconds, double& runtime, Solution* point = nullptr) {
    const ModelState& s = *model->state;
    const bool objective = s.objectives.size() > 1 || s.qobj.size() > 0 || !s.pwlobj.empty() ||
                           std::any_of(s.cols.obj.begin(), s.cols.obj.end(), [](double c) { return c != 0.0; });
    Solution answer;
    if (!objective || !solveWithoutObjective(model, seconds, runtime, answer)) return 0;
    const int status = statusOf(answer);
    if (status == VDL_INFEASIBLE) return VDL_INFEASIBLE;
    const bool lazyRows = settingsOf(model).lazyConstraints && solveState(model).callback;
    if (lazyRows || status != VDL_OPTIMAL || *answer.modelValue("SolCount") <= 0) return 0;
    if (objectivesImprove(model, std::min(timeLeft(model), seconds), runtime, answer.elementValues("X")))
        return VDL_UNBOUNDED;
    if (point && settleSolution(s, settingsOf(model), {}, answer).feasible) *point = std::move(answer);
    return 0;
}

// The model's status settled by settledWithoutObjectives (INFEASIBLE, or
// UNBOUNDED, which carries its proof), logged after `why`.
void endSettled(VDLmodel* model, const std::string& why, int settled, Solution& sol) {
    logModel(model, why + (settled == VDL_INFEASIBLE
                               ? "; without its objectives the model has no point: infeasible"
                               : "; it has a point, and an objective improves without limit along a ray of its "
                                 "relaxation: unbounded"));
    dropSolution(sol, settled);
    sol.statusCertified = settled == VDL_UNBOUNDED;
}

}  // namespace

void settleInfeasibleMip(VDLmodel* model, const EngineChoice& choice, bool firstSafer, Solution& sol) {
    const int claimed = statusOf(sol);
    if (claimed != VDL_INFEASIBLE && claimed != VDL_INF_OR_UNBD) return;
    // The best checked point against the claim: HiGHS hands in with it the
    // point it rejected on its own tolerances when that passed the check.
    Solution best;
    const bool held = *sol.modelValue("SolCount") > 0;
    if (held) {
        best = sol;
        dropSolution(sol, claimed);
    }
    if (sol.statusCertified || !choice.integer()) return;
    // The second opinion's roads compare points by one objective: several
    // objective levels that a level's run left "infeasible or unbounded" are
    // settled by the question without them alone.
    if (choice.shape.multipleObjectives) {
        double runtime = *sol.modelValue("Runtime");
        const int settled = claimed == VDL_INF_OR_UNBD
                                ? settledWithoutObjectives(model, std::min(timeLeft(model), std::max(1.0, runtime)),
                                                           runtime)
                                : 0;
        if (settled) endSettled(model, "An objective level left the MIP infeasible or unbounded", settled, sol);
        sol.setModel("Runtime", runtime);
        return;
    }
    if (emptyIntegerRange(*model->state, settingsOf(model))) {
        if (claimed == VDL_INF_OR_UNBD) dropSolution(sol, VDL_INFEASIBLE);
        return;
    }
    double runtime = *sol.modelValue("Runtime");
    // Each check and road may take as long as the first solve took (at
    // least a second), within TimeLimit.
    const double perRoad = std::max(1.0, runtime);
    const auto checkTime = [&] { return std::min(timeLeft(model), perRoad); };
    if (relaxationInfeasible(model, checkTime(), runtime)) {
        logModel(model, std::string(engineName(choice.engine)) +
                            " called the MIP infeasible; its rows and bounds admit no point (Farkas certificate)");
        if (claimed == VDL_INF_OR_UNBD) dropSolution(sol, VDL_INFEASIBLE);
        sol.statusCertified = true;
        sol.setModel("Runtime", runtime);
        return;
    }
    const std::vector<OpinionRoad> roads = opinionRoads(model, choice, firstSafer);
    // "HiGHS called the MIP infeasible" (or "infeasible or unbounded").
    const std::string first = std::string(engineName(choice.engine)) + " called the MIP infeasible" +
                              (claimed == VDL_INF_OR_UNBD ? " or unbounded" : "");
    // Any road's checked point refutes the claim: the model ends SUBOPTIMAL
    // on the best of them, after the roads that remain looked for better
    // ones.  A road that confirms the claim leaves the next one to look for
    // a point all the same.
    std::string pointsBy = held ? std::string(engineName(choice.engine)) + " itself" : "";
    size_t roadsWithPoints = held ? 1 : 0;
    std::string confirmedBy, undecided;
    Solution confirmation;
    const auto leftUndecided = [&](const std::string& road, const std::string& why) {
        undecided += (undecided.empty() ? "" : ", ") + road + " (" + why + ")";
    };
    bool infeasibleOrUnbounded = false;
    for (const OpinionRoad& second : roads) {
        if (second.lastResort && !pointsBy.empty()) continue;
        const std::string road = std::string(engineName(second.choice.engine)) +
                                 (second.choice.withoutPropagation ? " without presolve and propagation"
                                  : second.safer                   ? " without presolve"
                                  : second.choice.fullPresolve     ? " with presolve"
                                                                   : "");
        // TimeLimit bounds the second opinion too: a road without time left
        // is not started.
        if (timeLeft(model) <= 0.0) {
            leftUndecided(road, "no time left");
            continue;
        }
        logModel(model, "Second opinion: " + first + "; " + road + " solves it again");
        Solution opinion;
        CheckFinding finding;
        const bool failed =
            solveWithin(model, second.choice, second.safer, perRoad, opinion, finding) != 0;
        runtime += failed ? 0.0 : *opinion.modelValue("Runtime");
        const int verdict = failed ? VDL_NUMERIC : statusOf(opinion);
        const bool point = !failed && finding.feasible && *opinion.modelValue("SolCount") > 0;
        // Under a Cutoff, "no point better than it" confirms.
        if (!point && (verdict == VDL_INFEASIBLE || verdict == VDL_CUTOFF)) {
            confirmedBy = road;
            confirmation = std::move(opinion);
            continue;
        }
        // A certified UNBOUNDED (a point and an improving ray) refutes an
        // infeasible claim as a point does.
        if (!failed && verdict == VDL_UNBOUNDED && opinion.statusCertified) {
            logModel(model, first + ", but " + road + " found a point and an improving ray: unbounded");
            sol = std::move(opinion);
            sol.setModel("Runtime", runtime);
            return;
        }
        if (point) {
            logModel(model, first + ", but " + road + " found a point that passes the check");
            const bool settled = verdict == VDL_OPTIMAL || verdict == VDL_UNBOUNDED;
            if (!settled && claimed == VDL_INF_OR_UNBD &&
                relaxationImproves(model, checkTime(), runtime, opinion.elementValues("X"))) {
                logModel(model, "The objective improves without limit along a ray of the relaxation: unbounded");
                sol = std::move(opinion);
                sol.setModel("Status", VDL_UNBOUNDED);
                sol.setModel("Runtime", runtime);
                return;
            }
            if (!settled && verdict != VDL_INFEASIBLE && timeLeft(model) > 0.0) {
                // The second opinion's own time ran out: the model is feasible, so
                // it is solved on that road for what TimeLimit leaves.
                Solution onward;
                CheckFinding onwardFinding;
                if (solveWithin(model, second.choice, second.safer, kInfinity, onward, onwardFinding) == 0) {
                    runtime += *onward.modelValue("Runtime");
                    if (onwardFinding.feasible && *onward.modelValue("SolCount") > 0) opinion = std::move(onward);
                }
            }
            pointsBy += (pointsBy.empty() ? "" : ", ") + road;
            ++roadsWithPoints;
            keepBetter(model, best, std::move(opinion));
            continue;
        }
        infeasibleOrUnbounded = infeasibleOrUnbounded || verdict == VDL_INF_OR_UNBD;
        leftUndecided(road, failed ? "the road failed" : statusWords(verdict));
    }
    if (!pointsBy.empty()) {
        // A point answers only the "infeasible" half of "infeasible or
        // unbounded": where TimeLimit stopped the road that found it before
        // either half was settled, the model ends TIME_LIMIT at the best
        // point, as any solve the time limit stops.
        if (claimed == VDL_INF_OR_UNBD && statusOf(best) == VDL_TIME_LIMIT && timeLeft(model) <= 0.0) {
            logModel(model, first + "; " + pointsBy + " found " + pointText(best) +
                                " before TimeLimit ran out: time limit");
            sol = std::move(best);
            sol.setModel("Runtime", runtime);
            return;
        }
        endSuboptimal(model, best,
                      first + "; " + pointsBy + " found " +
                          (roadsWithPoints > 1 ? "points, the best " : "") + pointText(best));
        sol = std::move(best);
        sol.setModel("Runtime", runtime);
        return;
    }
    if (roads.empty()) return;
    if (!confirmedBy.empty()) {
        // A road's INFEASIBLE against "infeasible or unbounded" (SCIP, calling a
        // feasible MIP unbounded at its infinity, with presolve called it
        // infeasible) is asked once more without the objectives: a point
        // refutes it.  So is a confirmed INFEASIBLE where quadratic rows let
        // an objective improve without limit along a curve: SCIP's spatial
        // search calls such a feasible model infeasible with presolve and
        // without, and finds its points once the objectives are gone.
        Solution point;
        const bool askAgain = claimed == VDL_INF_OR_UNBD || choice.shape.quadraticRows;
        const int settled = askAgain && !confirmation.statusCertified
                                ? settledWithoutObjectives(model, checkTime(), runtime, &point)
                                : 0;
        if (settled == VDL_UNBOUNDED) {
            endSettled(model, first + "; " + confirmedBy + " found it infeasible", settled, sol);
            sol.setModel("Runtime", runtime);
            return;
        }
        if (point.elementValues("X")) {
            endSuboptimal(model, point,
                          first + "; " + confirmedBy + " found it infeasible, but without its objectives it has " +
                              pointText(point));
            sol = std::move(point);
            sol.setModel("Runtime", runtime);
            return;
        }
        // Beside bounds past 1e15, a lone INFEASIBLE where other roads said
        // "infeasible or unbounded" settles nothing: SCIP's presolve has
        // called such a feasible MIP (a ray beside bounds of 5e19)
        // infeasible.
        if (claimed == VDL_INF_OR_UNBD && infeasibleOrUnbounded && hugeFiniteBound(*model->state, settingsOf(model))) {
            logModel(model, first + "; " + confirmedBy + " found it infeasible, but " + undecided +
                                " could not tell beside bounds past 1e15: infeasible or unbounded");
            sol.setModel("Runtime", runtime);
            return;
        }
        if (!undecided.empty())
            logModel(model, first + "; " + confirmedBy + " found it infeasible, " + undecided + " found no point");
        // A claim of "infeasible or unbounded" is settled as the road's INFEASIBLE.
        if (claimed == VDL_INF_OR_UNBD) sol = std::move(confirmation);
        sol.setModel("Runtime", runtime);
        return;
    }
    if (const int settled = infeasibleOrUnbounded ? settledWithoutObjectives(model, checkTime(), runtime) : 0) {
        endSettled(model, first + "; " + undecided + " said infeasible or unbounded", settled, sol);
        sol.setModel("Runtime", runtime);
        return;
    }
    // An INFEASIBLE that TimeLimit left unchecked, with no road saying
    // "infeasible or unbounded" either, gives no ground for that answer: the
    // model ends TIME_LIMIT, as a feasible MIP that the first engine called
    // infeasible must.  (An engine's own "infeasible or unbounded" stands.)
    const bool unchecked = claimed == VDL_INFEASIBLE && !infeasibleOrUnbounded && timeLeft(model) <= 0.0;
    logModel(model, first + ", and " + undecided + " neither confirmed it nor found a point" +
                        (unchecked ? " before TimeLimit ran out: time limit" : ": infeasible or unbounded"));
    dropSolution(sol, unchecked ? VDL_TIME_LIMIT : VDL_INF_OR_UNBD);
    sol.setModel("Runtime", runtime);
}

}  // namespace vdl
