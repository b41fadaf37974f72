// VDLoptimize: the engine chosen for the updated model, the model translated
// for it, solved, and the results written back as attributes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "solve/run/callback.h"
#include "solve/proof/claims.h"
#include "solve/engine.h"
#include "solve/proof/lattice_rows.h"
#include "solve/proof/mip_infeasible.h"
#include "solve/scip/api.h"
#include "solve/proof/solution_check.h"
#include "store/errors.h"

namespace vdl {

// One solve on the chosen engine, its outcome in `sol` with its point and
// its terminal claim checked; 0 or an error code.  *unsettled, when asked,
// tells that the road ended without an answer of the model's own (engine.h,
// claims.h).
int solveOnce(VDLmodel* model, const EngineChoice& choice, bool safer, Solution& sol, CheckFinding& finding,
              bool* unsettled) {
    // What the solve takes from its callback events: lazy rows by
    // re-solving on HiGHS; the SCIP engine's plugins say for themselves.
    CallbackData& cb = *solveState(model).cbdata;
    cb.takesLazy = choice.road == Road::LazyResolve;
    cb.takesCuts = cb.takesProceed = cb.proceed = false;
    cb.lazyRows.clear();
    cb.cuts.clear();
    std::unique_ptr<Engine> engine = choice.engine == EngineId::Scip    ? makeScipEngine(model, choice, safer)
                                     : choice.engine == EngineId::Conic ? makeConicEngine(model)
                                                                        : makeHighsEngine(model, safer);
    Translation t;
    t.objectiveChecked = true;
    engine->prepare(t);
    if (int rc = translate(model, t, Purpose::Solve)) return rc;
    if (int rc = engine->load(t)) return rc;
    if (int rc = engine->run()) return rc;
    engine->results(sol);
    finding = settleSolution(*model->state, t.approximationError, sol);
    const bool refuted = checkClaim(model, t, choice, finding, sol);
    if (unsettled) *unsettled = engine->unsettled() || refuted;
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

// The status an unsettled road ended with, in words.
std::string endedWith(int status) {
    switch (status) {
        case VDL_OPTIMAL: return "an optimum its check refuted";
        case VDL_INFEASIBLE: return "INFEASIBLE, not proven";
        case VDL_INF_OR_UNBD: return "INF_OR_UNBD, not proven";
        case VDL_UNBOUNDED: return "UNBOUNDED, not proven";
        case VDL_NUMERIC: return "no answer it could certify (NUMERIC)";
        case VDL_SUBOPTIMAL: return "SUBOPTIMAL";
        default: return "status " + std::to_string(status);
    }
}

const char* engineName(EngineId e) {
    return e == EngineId::Scip ? "SCIP" : e == EngineId::Conic ? "the conic interior-point method" : "HiGHS";
}

// One solve, handed on to the next road while its road ends unsettled; the
// run times add up, and `used` is the road of the last solve.  When no road
// settles the model, its status is NUMERIC.
int solveOnRoads(VDLmodel* model, const EngineChoice& choice, bool safer, Solution& sol, CheckFinding& finding,
                 EngineChoice& used) {
    used = choice;
    bool unsettled = false;
    if (int rc = solveOnce(model, choice, safer, sol, finding, &unsettled)) return rc;
    EngineChoice next;
    while (unsettled && nextRoad(used, safer, next)) {
        logModel(model, std::string(engineName(used.engine)) + " did not settle the model (it ended with " +
                            endedWith(static_cast<int>(*sol.modelValue("Status"))) + "): solving on " +
                            engineName(next.engine) + " instead");
        const double spent = *sol.modelValue("Runtime");
        sol = Solution();
        used = next;
        if (int rc = solveOnce(model, next, safer, sol, finding, &unsettled)) return rc;
        *sol.modelValue("Runtime") += spent;
    }
    // A NUMERIC ending keeps a point that passed the check (the safer road
    // decides on it); any other unsettled status is no answer.
    if (unsettled && static_cast<int>(*sol.modelValue("Status")) != VDL_NUMERIC) {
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
// (NUMERIC after a retry, the limit's status otherwise).
int solveChecked(VDLmodel* model, const EngineChoice& choice) {
    Solution sol;
    CheckFinding finding;
    // The road whose solve the status comes from, for a second opinion on it.
    EngineChoice used;
    bool usedSafer = false;
    if (int rc = solveOnRoads(model, choice, false, sol, finding, used)) return rc;
    if (!finding.feasible) logViolation(model, finding);
    // A solve's results always hold Status, Runtime and SolCount (writeResults).
    const int status = static_cast<int>(*sol.modelValue("Status"));
    const bool finished = status == VDL_OPTIMAL || status == VDL_SUBOPTIMAL;
    // An engine that could not finish its own way (NUMERIC, SUBOPTIMAL:
    // seen from warm starts that follow an unbounded solve) gets the safer
    // road too; the user's callback then sees the second solve's events.
    if ((!finding.feasible && finished) || status == VDL_NUMERIC || status == VDL_SUBOPTIMAL) {
        logModel(model, "Solving again on a safer road (a cold start, without presolve where that is safe)");
        Solution first = std::move(sol);
        const bool firstUsable = finding.feasible && *first.modelValue("SolCount") > 0;
        sol = Solution();
        const EngineChoice saferRoad = finding.feasible ? choice : saferChoice(model, choice);
        EngineChoice saferUsed;
        if (int rc = solveOnRoads(model, saferRoad, true, sol, finding, saferUsed)) return rc;
        const double runtime = *first.modelValue("Runtime") + *sol.modelValue("Runtime");
        if (!finding.feasible) logViolation(model, finding);
        // A checked point of the first solve stands unless the second one
        // settled the model: optimal on a point that passes, or proven
        // infeasible or unbounded.
        const int second = static_cast<int>(*sol.modelValue("Status"));
        const bool secondBetter = (finding.feasible && second == VDL_OPTIMAL) || second == VDL_INFEASIBLE ||
                                  second == VDL_INF_OR_UNBD || second == VDL_UNBOUNDED;
        if (firstUsable && !secondBetter) {
            sol = std::move(first);
        } else {
            used = saferUsed;
            usedSafer = true;
            if (!finding.feasible) dropSolution(sol, VDL_NUMERIC);
        }
        sol.setModel("Runtime", runtime);
    } else if (!finding.feasible) {
        dropSolution(sol, status);
    }
    settleInfeasibleMip(model, used, usedSafer, sol);
    sol.qualityDue = true;
    model->state->solution = std::move(sol);
    return 0;
}

// A variable or row whose lower side is +infinity (or upper side -infinity)
// admits no value: the model is infeasible before any engine sees it (HiGHS
// refuses such a bound).  Names the first one, or gives "".
std::string impossibleSide(const ModelState& s) {
    for (size_t j = 0; j < s.kind(ElemKind::Var).count; ++j) {
        // A semi-continuous or semi-integer variable may still be 0.
        if (s.cols.vtype[j] == 'S' || s.cols.vtype[j] == 'N') continue;
        if (s.cols.lb[j] >= kInfinity || s.cols.ub[j] <= -kInfinity)
            return "variable " + elementLabel(s.cols.name[j].view(), "C", j) +
                   (s.cols.lb[j] >= kInfinity ? " has lower bound +infinity" : " has upper bound -infinity");
    }
    for (size_t i = 0; i < s.kind(ElemKind::Constr).count; ++i) {
        const auto [lo, hi] = s.rows.interval(i);
        if (lo >= kInfinity || hi <= -kInfinity)
            return "constraint " + elementLabel(s.rows.name[i].view(), "R", i) +
                   " has an infinite right-hand side on its only side";
    }
    return "";
}

}  // namespace

double timeLeft(VDLmodel* model) {
    const SolveState& st = solveState(model);
    const auto now = std::chrono::steady_clock::now();
    const double limit = dblParam(model->state->env, ParamId::TimeLimit);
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
    return guarded(model, [&] {
        EngineChoice choice;
        if (int rc = chooseEngine(model, choice)) return rc;
        // A hierarchical solve on HiGHS takes no lazy rows: rather than solve
        // without the rows the callback would hand in, refuse.
        SolveState& st = solveState(model);
        if (st.callback && intParam(model->state->env, ParamId::LazyConstraints) == 1 && choice.integer() &&
            choice.engine == EngineId::Highs && choice.road != Road::LazyResolve)
            return fail(model, VDL_ERROR_NOT_SUPPORTED,
                        "Lazy constraints (LazyConstraints=1) are not taken in a multi-objective solve");
        std::string why = impossibleSide(*model->state);
        if (why.empty()) why = latticeInfeasibleRow(*model->state);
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
