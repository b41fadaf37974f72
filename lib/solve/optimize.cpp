// VDLoptimize: the engine chosen for the updated model, the model translated
// for it, solved, and the results written back as attributes.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

#include "solve/run/callback.h"
#include "solve/proof/claims.h"
#include "solve/proof/contradiction.h"
#include "solve/engine.h"
#include "solve/model/integer_bounds.h"
#include "solve/model/row_scaling.h"
#include "solve/proof/lattice_rows.h"
#include "solve/proof/mip_infeasible.h"
#include "solve/scip/api.h"
#include "solve/proof/solution_check.h"
#include "store/errors.h"

namespace vdl {

const char* engineName(EngineId e) {
    return e == EngineId::Scip ? "SCIP" : e == EngineId::Conic ? "the conic interior-point method" : "HiGHS";
}

const char* statusWords(int status) {
    switch (status) {
        case VDL_OPTIMAL: return "optimal";
        case VDL_INFEASIBLE: return "infeasible";
        case VDL_INF_OR_UNBD: return "infeasible or unbounded";
        case VDL_UNBOUNDED: return "unbounded";
        case VDL_CUTOFF: return "cut off";
        case VDL_ITERATION_LIMIT: return "iteration limit";
        case VDL_NODE_LIMIT: return "node limit";
        case VDL_TIME_LIMIT: return "time limit";
        case VDL_SOLUTION_LIMIT: return "solution limit";
        case VDL_INTERRUPTED: return "interrupted";
        case VDL_NUMERIC: return "numerical trouble";
        case VDL_SUBOPTIMAL: return "suboptimal";
        case VDL_USER_OBJ_LIMIT: return "objective limit";
        case VDL_WORK_LIMIT: return "work limit";
        case VDL_MEM_LIMIT: return "memory limit";
        default: return "no answer";
    }
}

// One solve on the chosen engine, its outcome in `sol` with its point and
// its terminal claim checked; 0 or an error code.  *unsettled, when asked,
// tells that the road ended without an answer of the model's own (engine.h,
// claims.h), and *why, when asked, why in words.
int solveOnce(VDLmodel* model, const EngineChoice& choice, bool safer, Solution& sol, CheckFinding& finding,
              bool* unsettled, std::string* why) {
    // What the solve takes from its callback events: lazy rows by
    // re-solving on HiGHS; the SCIP engine's plugins say for themselves.
    CallbackData& cb = *solveState(model).cbdata;
    cb.takesLazy = choice.road == Road::LazyResolve;
    cb.takesCuts = cb.takesProceed = cb.proceed = false;
    cb.lazyRows.clear();
    cb.cuts.clear();
    cb.lazyRowsTaken = 0;
    std::unique_ptr<Engine> engine = choice.engine == EngineId::Scip    ? makeScipEngine(model, choice, safer)
                                     : choice.engine == EngineId::Conic ? makeConicEngine(model)
                                                                        : makeHighsEngine(model, choice, safer);
    Translation t;
    t.objectiveChecked = true;
    engine->prepare(t);
    if (int rc = translate(model, t, Purpose::Solve)) return rc;
    if (int rc = engine->load(t)) return rc;
    if (int rc = engine->run()) return rc;
    engine->results(sol);
    finding = settleSolution(*model->state, settingsOf(model), t.approximationError, sol);
    const int claimed = static_cast<int>(*sol.modelValue("Status"));
    const bool refuted = checkClaim(model, t, choice, finding, sol);
    // A status that carries its own proof settles the model, whatever the road.
    if (unsettled) *unsettled = !sol.statusCertified && (engine->unsettled() || refuted);
    if (why) {
        *why = engine->unsettled() ? engine->unsettledReason() : "";
        if (refuted) *why = std::string("the check refuted its claim (") + statusWords(claimed) + ")";
        if (why->empty()) *why = statusWords(static_cast<int>(*sol.modelValue("Status")));
    }
    return 0;
}

namespace {

// The road a model takes when its own road ends unsettled: a continuous
// convex LP or QP goes from HiGHS to the conic interior-point method (a QP
// at once, an LP once HiGHS's safer road failed too), or from the conic
// method to HiGHS where it started there, and from there to SCIP (its
// interior-point path, then branch-and-bound); a MIP with one objective
// goes to SCIP once HiGHS's safer road failed.  False when none remains.
bool nextRoad(const EngineChoice& choice, bool safer, EngineChoice& next) {
    if (choice.shape.multipleObjectives) return false;
    next = choice;
    const bool continuous = choice.road == Road::ConvexQuadratic || choice.road == Road::Linear;
    if (choice.interiorFirst && choice.engine == EngineId::Conic) {
        next.engine = EngineId::Highs;
        return true;
    }
    if (!choice.interiorFirst && choice.engine == EngineId::Highs && continuous &&
        (safer || choice.road == Road::ConvexQuadratic)) {
        next.engine = EngineId::Conic;
        return true;
    }
    const bool road = choice.engine == EngineId::Conic || (choice.interiorFirst && continuous) ||
                      (safer && choice.engine == EngineId::Highs && choice.road == Road::MixedIntegerLinear);
    if (!road || !scip::scipApi(nullptr)) return false;
    next.engine = EngineId::Scip;
    return true;
}

// `words` to begin a log line: its first letter upper-case.
std::string sentence(std::string words) {
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

int statusOf(const Solution& sol) { return static_cast<int>(*sol.modelValue("Status")); }

// Whether the solve holds a point that passed the check.
bool holdsCheckedPoint(const Solution& sol, const CheckFinding& finding) {
    const double* count = sol.modelValue("SolCount");
    return finding.feasible && count && *count > 0;
}

// A solve without an answer: NUMERIC, or ended of its own accord
// (optimal or suboptimal) on a point that fails the check.
bool noAnswer(int status, const CheckFinding& finding) {
    return status == VDL_NUMERIC || ((status == VDL_OPTIMAL || status == VDL_SUBOPTIMAL) && !finding.feasible);
}

// Whether TimeLimit has run out: no road starts then, and a road that
// ended without an answer ended for want of time.
bool timeLimitReached(VDLmodel* model) { return timeLeft(model) <= 0.0; }

// Whether a's reported objective is better than b's.
bool betterObjective(VDLmodel* model, const Solution& a, const Solution& b) {
    const double va = *a.modelValue("ObjVal"), vb = *b.modelValue("ObjVal");
    return model->state->modelSense == -1 ? va > vb : va < vb;
}

// Ends a solve that TimeLimit stopped: TIME_LIMIT, with the better of the
// checked points of `sol` and `earlier` (a road or solve before it; either
// may hold none), the run time being sol's.
void endAtTimeLimit(VDLmodel* model, Solution& sol, CheckFinding& finding, Solution* earlier,
                    const CheckFinding* earlierFinding) {
    const double runtime = *sol.modelValue("Runtime");
    const bool ours = holdsCheckedPoint(sol, finding);
    if (earlier && holdsCheckedPoint(*earlier, *earlierFinding) && (!ours || betterObjective(model, *earlier, sol))) {
        sol = std::move(*earlier);
        finding = *earlierFinding;
    } else if (!ours) {
        dropSolution(sol, VDL_TIME_LIMIT);
        finding = CheckFinding();
    }
    sol.setModel("Status", VDL_TIME_LIMIT);
    sol.setModel("Runtime", runtime);
}

// One solve, handed on to the next road while its road ends unsettled; the
// run times add up, and `used` is the road of the last solve.  When no road
// settles the model, its status is NUMERIC; when TimeLimit stops the roads,
// TIME_LIMIT with the best checked point any of them found.
int solveOnRoads(VDLmodel* model, const EngineChoice& choice, bool safer, Solution& sol, CheckFinding& finding,
                 EngineChoice& used) {
    used = choice;
    bool unsettled = false;
    std::string why;
    if (int rc = solveOnce(model, choice, safer, sol, finding, &unsettled, &why)) return rc;
    // The best point that passed the check on a road before the last.
    Solution best;
    CheckFinding bestFinding;
    EngineChoice next;
    while (unsettled && !timeLimitReached(model) && nextRoad(used, safer, next)) {
        logModel(model, sentence(engineName(used.engine)) + " did not settle the model: " + why + "; solving on " +
                            engineName(next.engine) + " instead");
        const double spent = *sol.modelValue("Runtime");
        if (holdsCheckedPoint(sol, finding) &&
            (!holdsCheckedPoint(best, bestFinding) || betterObjective(model, sol, best))) {
            best = std::move(sol);
            bestFinding = finding;
        }
        sol = Solution();
        used = next;
        if (int rc = solveOnce(model, next, safer, sol, finding, &unsettled, &why)) return rc;
        *sol.modelValue("Runtime") += spent;
    }
    const int status = statusOf(sol);
    if (status == VDL_TIME_LIMIT || (unsettled && timeLimitReached(model))) {
        if (unsettled)
            logModel(model, sentence(engineName(used.engine)) + " did not settle the model (" + why +
                                ") and TimeLimit has run out");
        endAtTimeLimit(model, sol, finding, &best, &bestFinding);
        return 0;
    }
    // No later road's uncertified INFEASIBLE stands beside a point that
    // passed the check on an earlier road.
    if (status == VDL_INFEASIBLE && !sol.statusCertified && holdsCheckedPoint(best, bestFinding)) {
        logModel(model, sentence(engineName(used.engine)) +
                            " called the model infeasible, but an earlier road found a point that passes the check");
        const double runtime = *sol.modelValue("Runtime");
        sol = std::move(best);
        sol.setModel("Status", VDL_NUMERIC);
        sol.setModel("Runtime", runtime);
        finding = bestFinding;
        return 0;
    }
    // A NUMERIC ending keeps a point that passed the check (the safer road
    // decides on it); any other unsettled status is no answer.
    if (unsettled && status != VDL_NUMERIC) {
        logModel(model, "No road settled the model: numerical trouble");
        dropSolution(sol, VDL_NUMERIC);
        finding = CheckFinding();
    }
    return 0;
}

void logViolation(VDLmodel* model, const CheckFinding& f) {
    char line[96];
    std::snprintf(line, sizeof line, " violated by %.3g", f.violation);
    logModel(model, "Solution check: " + f.element + line);
}

// Solves, and checks the solution reported.  A solve that ended of its own
// accord (optimal or suboptimal) on a point that violates the model, or that
// ended NUMERIC or SUBOPTIMAL, is solved again on the safer road; a point that still
// fails, or one found before a limit stopped the solve, is not reported
// (NUMERIC after a retry, the limit's status otherwise).  A solve that
// TimeLimit stopped, on any road, ends TIME_LIMIT with the best point that
// passed the check.
int solveChecked(VDLmodel* model, const EngineChoice& choice) {
    Solution sol;
    CheckFinding finding;
    // The road whose solve the status comes from, for a second opinion on it.
    EngineChoice used;
    bool usedSafer = false;
    if (int rc = solveOnRoads(model, choice, false, sol, finding, used)) return rc;
    if (!finding.feasible) logViolation(model, finding);
    // A solve's results always hold Status, Runtime and SolCount (writeResults).
    const int status = statusOf(sol);
    // An engine that could not finish its own way (NUMERIC, SUBOPTIMAL:
    // seen from warm starts that follow an unbounded solve) gets the safer
    // road too; the user's callback then sees the second solve's events.
    const bool saferDue = noAnswer(status, finding) || status == VDL_SUBOPTIMAL;
    if (saferDue && timeLimitReached(model)) {
        logModel(model, "TimeLimit has run out: no time to solve again on a safer road");
        endAtTimeLimit(model, sol, finding, nullptr, nullptr);
    } else if (saferDue) {
        logModel(model, std::string("Solving again on a safer road (a cold start, without presolve where that is safe): ") +
                            (finding.feasible ? statusWords(status) : "its point failed the check"));
        Solution first = std::move(sol);
        const CheckFinding firstFinding = finding;
        const bool firstUsable = holdsCheckedPoint(first, finding);
        sol = Solution();
        const EngineChoice saferRoad = finding.feasible ? choice : saferChoice(model, choice);
        EngineChoice saferUsed;
        if (int rc = solveOnRoads(model, saferRoad, true, sol, finding, saferUsed)) return rc;
        sol.setModel("Runtime", *first.modelValue("Runtime") + *sol.modelValue("Runtime"));
        if (!finding.feasible) logViolation(model, finding);
        // A checked point of the first solve stands unless the second one
        // settled the model: optimal on a point that passes, or unbounded.
        // The point refutes any claim that the model is infeasible.
        const int second = statusOf(sol);
        const bool secondBetter = (finding.feasible && second == VDL_OPTIMAL) || second == VDL_UNBOUNDED;
        if (second == VDL_TIME_LIMIT || (noAnswer(second, finding) && timeLimitReached(model))) {
            used = saferUsed;
            usedSafer = true;
            endAtTimeLimit(model, sol, finding, &first, &firstFinding);
        } else if (firstUsable && refutes(model, first, sol)) {
            const double runtime = *sol.modelValue("Runtime");
            endSuboptimal(model, first,
                          std::string(engineName(saferUsed.engine)) + " " + claimText(sol) +
                              " on the safer road; the first solve found " + pointText(first));
            sol = std::move(first);
            finding = firstFinding;
            sol.setModel("Runtime", runtime);
        } else if (firstUsable && !secondBetter) {
            const double runtime = *sol.modelValue("Runtime");
            sol = std::move(first);
            finding = firstFinding;
            sol.setModel("Runtime", runtime);
        } else {
            used = saferUsed;
            usedSafer = true;
            if (!finding.feasible) dropSolution(sol, VDL_NUMERIC);
        }
    } else if (!finding.feasible) {
        dropSolution(sol, status);
    }
    settleInfeasibleMip(model, used, usedSafer, sol);
    sol.qualityDue = true;
    model->state->solution = std::move(sol);
    return 0;
}

// A variable or row whose lower side is +infinity (or upper side -infinity),
// from 1e20 on as every road takes them (solverBound), admits no value, and
// neither does an integer or binary variable whose bounds as the engines
// get them (a binary's within [0, 1], rounded inward by IntFeasTol) hold no
// integer: the model is infeasible before any engine sees it (HiGHS refuses
// such a bound, SCIP such an integer variable).  Names the first
// one, or gives "".
std::string impossibleSide(const ModelState& s, const SolveSettings& settings) {
    auto aboveAll = [](double lower) { return solverBound(lower) >= kInfinity; };
    auto belowAll = [](double upper) { return solverBound(upper) <= -kInfinity; };
    for (size_t j = 0; j < s.kind(ElemKind::Var).count; ++j) {
        // A semi-continuous or semi-integer variable may still be 0.
        const char type = s.cols.vtype[j];
        if (type == 'S' || type == 'N') continue;
        const double lb = s.cols.lb[j], ub = s.cols.ub[j];
        auto variable = [&] { return "variable " + elementLabel(s.cols.name[j].view(), "C", j); };
        if (aboveAll(lb) || belowAll(ub))
            return variable() + (aboveAll(lb) ? " has lower bound +infinity" : " has upper bound -infinity");
        if (type != 'I' && type != 'B') continue;
        // The bounds an engine gets: a binary's within [0, 1], rounded inward.
        const auto [low, high] = engineBounds(s.cols, j, settings.intFeasTol);
        if (low > high) {
            char bounds[112];
            std::snprintf(bounds, sizeof bounds, " is %s, but no integer lies within its bounds [%.17g, %.17g]",
                          type == 'B' ? "binary" : "integer", lb, ub);
            return variable() + bounds;
        }
    }
    const std::string onlySide = " has an infinite right-hand side on its only side";
    for (size_t i = 0; i < s.kind(ElemKind::Constr).count; ++i) {
        const auto [lo, hi] = s.rows.interval(i);
        if (aboveAll(lo) || belowAll(hi)) return "constraint " + elementLabel(s.rows.name[i].view(), "R", i) + onlySide;
    }
    for (size_t i = 0; i < s.kind(ElemKind::QConstr).count; ++i) {
        const QConstr& c = s.qconstrs[i];
        if ((c.sense != '<' && aboveAll(c.rhs)) || (c.sense != '>' && belowAll(c.rhs)))
            return "quadratic constraint " + elementLabel(c.name, "QC", i) + onlySide;
    }
    return "";
}

}  // namespace

double timeLeft(VDLmodel* model) {
    const SolveState& st = solveState(model);
    const auto now = std::chrono::steady_clock::now();
    const double limit = settingsOf(model).timeLimit;
    double left = limit >= kInfinity ? kInfinity
                                     : limit - std::chrono::duration<double>(now - st.optimizeBegun).count();
    if (st.opinionEnd != std::chrono::steady_clock::time_point::max())
        left = std::min(left, std::chrono::duration<double>(st.opinionEnd - now).count());
    return std::max(0.0, left);
}

int optimizeModel(VDLmodel* model) {
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    solveState(model).optimizeBegun = std::chrono::steady_clock::now();
    solveState(model).cbdata->solveLazyRows.clear();
    return guarded(model, [&] {
        EngineChoice choice;
        if (int rc = chooseEngine(model, choice)) return rc;
        if (choice.integer()) warnBadScaling(model);
        // A hierarchical solve on HiGHS takes no lazy rows: rather than solve
        // without the rows the callback would hand in, refuse.
        SolveState& st = solveState(model);
        if (st.callback && settingsOf(model).lazyConstraints == 1 && choice.integer() &&
            choice.engine == EngineId::Highs && choice.road != Road::LazyResolve)
            return fail(model, VDL_ERROR_NOT_SUPPORTED,
                        "Lazy constraints (LazyConstraints=1) are not taken in a multi-objective solve");
        std::string why = impossibleSide(*model->state, settingsOf(model));
        if (why.empty()) why = latticeInfeasibleRow(*model->state, settingsOf(model));
        if (!why.empty()) {
            logModel(model, "Infeasible model: " + why);
            Solution sol;
            sol.setModel("Runtime", 0.0);
            dropSolution(sol, VDL_INFEASIBLE);
            model->state->solution = std::move(sol);
            return 0;
        }
        return solveChecked(model, choice);
    });
}

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLoptimize(VDLmodel* model) {
    if (int rc = checkModel(model)) return rc;
    return optimizeModel(model);
}

}  // extern "C"
