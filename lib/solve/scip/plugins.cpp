// The user callback inside SCIP's search.  Candidate solutions reach the
// callback as MIPSOL events from a constraint handler (checked and enforced
// after every built-in kind), which rejects a candidate that a lazy row cuts
// off and adds the rows as global linear constraints; node relaxations reach
// it as MIPNODE events from a separator, which adds the cuts it hands back;
// an event handler gives PRESOLVE and SIMPLEX events.  Objective values are
// taken in the model's own sense and scale (SCIP's transformed values are
// converted back).  A heuristic solution handed in during an event is tried
// once the event is over, never while SCIP checks a candidate.
#include "solve/scip/plugins.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vdl::scip {
namespace {

// The handler is checked and enforced after every built-in kind, so that
// the callback sees only candidates that every other constraint accepts.
constexpr int kAfterEveryKind = -1000000000;
enum Result : int { kDidNotFind = 3, kFeasible = 4, kInfeasible = 5, kCutoff = 7, kSeparated = 8, kConsAdded = 11 };

struct Plugins {
    const Api& api;
    Instance& inst;
    std::vector<Var*> vars;  // the user's columns, original variables
    EventSink& sink;
    std::vector<CallbackRow>& pool;  // every lazy row handed in during the solve (CallbackData::solveLazyRows)
    size_t inScip = 0;               // pool rows before this are constraints in this instance
    // The candidates shown to the callback, each with whether its lazy rows
    // cut it off: SCIP checks a solution more than once (in the LP, when it
    // stores it, in the original problem).
    std::map<std::vector<double>, bool> shown;
};

std::vector<double> values(Plugins& d, Scip* scip, Sol* sol) {
    return solutionValues(d.api, scip, sol, d.vars, d.vars.size());
}

std::vector<Var*> transformed(Plugins& d, Scip* scip, const std::vector<int>& ind) {
    std::vector<Var*> out(ind.size());
    for (size_t k = 0; k < ind.size(); ++k)
        VDL_SCIP_CALL(d.api, SCIPgetTransformedVar, scip, d.vars[static_cast<size_t>(ind[k])], &out[k]);
    return out;
}

void sides(Scip* scip, const Api& api, const CallbackRow& r, double* lhs, double* rhs) {
    const double inf = api.SCIPinfinity(scip);
    *lhs = r.sense == '<' ? -inf : r.rhs;
    *rhs = r.sense == '>' ? inf : r.rhs;
}

// Makes the pool's new rows global linear constraints; how many were added.
size_t addPendingRows(Plugins& d, Scip* scip) {
    const size_t before = d.inScip;
    for (; d.inScip < d.pool.size(); ++d.inScip) {
        CallbackRow& r = d.pool[d.inScip];
        std::vector<Var*> tv = transformed(d, scip, r.ind);
        double lhs, rhs;
        sides(scip, d.api, r, &lhs, &rhs);
        Cons* cons = nullptr;
        VDL_SCIP_CALL(d.api, SCIPcreateConsBasicLinear, scip, &cons, "lazy", static_cast<int>(tv.size()), tv.data(),
                      r.val.data(), lhs, rhs);
        const Retcode added = d.api.SCIPaddCons(scip, cons);
        VDL_SCIP_CALL(d.api, SCIPreleaseCons, scip, &cons);
        check(added, "SCIPaddCons");
    }
    return d.inScip - before;
}

// The lazy rows of the event just delivered join the pool; whether one of
// them cuts off x.
bool takeLazyRows(Plugins& d, const std::vector<double>& x, double tol) {
    std::vector<CallbackRow>& rows = d.sink.cb.lazyRows;
    const size_t from = d.pool.size();
    std::move(rows.begin(), rows.end(), std::back_inserter(d.pool));
    rows.clear();
    return anyViolated(d.pool, x, tol, from);
}

// What follows every event: a request to proceed ends presolve, a
// heuristic solution handed in is tried, and a stop request interrupts the
// search.
Retcode afterEvent(Plugins& d, Scip* scip) {
    CallbackData& cb = d.sink.cb;
    if (cb.proceed) {
        cb.proceed = false;
        VDL_SCIP_CALL(d.api, SCIPsetIntParam, scip, "presolving/maxrounds", 0);
    }
    if (cb.hasUserSolution) {
        cb.hasUserSolution = false;
        Sol* sol = nullptr;
        VDL_SCIP_CALL(d.api, SCIPcreateOrigSol, scip, &sol, nullptr);
        for (size_t j = 0; j < d.vars.size() && j < cb.userSolution.size(); ++j) {
            const Retcode rc = d.api.SCIPsetSolVal(scip, sol, d.vars[j], d.inst.bound(cb.userSolution[j]));
            if (rc != kOkay) {
                d.api.SCIPfreeSol(scip, &sol);
                check(rc, "SCIPsetSolVal");
            }
        }
        Bool stored = 0;
        VDL_SCIP_CALL(d.api, SCIPtrySolFree, scip, &sol, 0, 0, 1, 1, 1, &stored);
    }
    if (d.sink.stop == StopReason::None && stopRequested(d.sink)) return d.api.SCIPinterruptSolve(scip);
    return kOkay;
}

// Whether a candidate of this objective would be a new incumbent.
bool improves(const Plugins& d, Scip* scip, double objective) {
    const double best = d.inst.fromScip(d.api.SCIPgetPrimalbound(scip));
    if (std::fabs(best) >= kInfinity) return true;
    const int sense = d.api.SCIPgetObjsense(scip);  // 1 minimising, -1 maximising
    return sense * (best - objective) > 1e-9 * std::max(1.0, std::fabs(best));
}

// Whether x is SCIP's incumbent (within its tolerance), which SCIP may
// check again, in the original problem.
bool isIncumbent(Plugins& d, Scip* scip, const std::vector<double>& x) {
    Sol* best = d.api.SCIPgetBestSol(scip);
    if (!best) return false;
    const std::vector<double> incumbent = values(d, scip, best);
    const double tol = d.api.SCIPfeastol(scip);
    for (size_t j = 0; j < x.size() && j < incumbent.size(); ++j)
        if (std::fabs(x[j] - incumbent[j]) > tol * std::max(1.0, std::fabs(x[j]))) return false;
    return true;
}

// Shows the candidate x (sol null: the current LP or pseudo solution),
// which every other constraint accepts, to the callback as a MIPSOL event
// once; whether the lazy rows handed in cut it off.  MIPSOL is for new
// incumbents: a heuristic's candidate no better than the incumbent is not
// shown and is turned away, since lazy rows the callback never had the
// chance to hand in might cut it off (an optimum is no worse without it);
// the incumbent itself, checked again, stands.
// An LP solution at a node is always shown: turning it away would leave the
// node unresolved.
bool rejectedByCallback(Plugins& d, Scip* scip, Sol* sol, const std::vector<double>& x) {
    if (!d.sink.wantsEvents()) return false;
    if (auto seen = d.shown.find(x); seen != d.shown.end()) return seen->second;
    const double objective = d.api.SCIPgetSolOrigObj(scip, sol);
    const bool improving = improves(d, scip, objective);
    if (sol && !improving) return !isIncumbent(d, scip, x);
    EventSink& c = d.sink;
    startEvent(c);
    c.cb.solution = x;
    c.cb.values[kMipSolObj] = objective;
    // The best with this one, unless lazy rows cut it off, as on HiGHS.
    c.cb.values[kMipSolObjBst] = improving ? objective : d.inst.fromScip(d.api.SCIPgetPrimalbound(scip));
    c.cb.values[kMipSolObjBnd] = d.inst.fromScip(d.api.SCIPgetDualbound(scip));
    c.cb.values[kMipSolNodCnt] = static_cast<double>(d.api.SCIPgetNNodes(scip));
    // With this one, unless lazy rows cut it off.
    c.cb.values[kMipSolSolCnt] = static_cast<double>(d.api.SCIPgetNSolsFound(scip) + 1);
    deliver(c, kMipSol);
    c.cb.solution.clear();
    const bool rejected = takeLazyRows(d, x, d.api.SCIPfeastol(scip));
    d.shown.emplace(x, rejected);
    return rejected;
}

Plugins& data(Conshdlr* h) { return *static_cast<Plugins*>(scipApi(nullptr)->SCIPconshdlrGetData(h)); }

// Runs a plugin's body; a failure inside is handed back to SCIP as its
// error code, which ends SCIPsolve with that error (never as a stop nobody
// asked for), instead of crossing SCIP's frames.
template <typename F>
Retcode shielded(F&& body) {
    try {
        return body();
    } catch (const CallFailed& e) {
        return e.code;
    } catch (...) {
        return kNoMemory;
    }
}

extern "C" Retcode lazyCheck(Scip* scip, Conshdlr* h, Cons**, int, Sol* sol, Bool, Bool, Bool, Bool, int* result) {
    Plugins& d = data(h);
    *result = kFeasible;
    return shielded([&] {
        const std::vector<double> x = values(d, scip, sol);
        const double tol = d.api.SCIPfeastol(scip);
        if (anyViolated(d.pool, x, tol) || rejectedByCallback(d, scip, sol, x)) *result = kInfeasible;
        return kOkay;
    });
}

// Enforcement of an LP or pseudo solution that every other kind accepts.
Retcode enforce(Scip* scip, Conshdlr* h, Bool solinfeasible, int* result) {
    Plugins& d = data(h);
    *result = kFeasible;
    return shielded([&] {
        const std::vector<double> x = values(d, scip, nullptr);
        const double tol = d.api.SCIPfeastol(scip);
        size_t added = addPendingRows(d, scip);
        bool cutOff = anyViolated(d.pool, x, tol);
        if (!cutOff && !solinfeasible) {
            cutOff = rejectedByCallback(d, scip, nullptr, x);
            added += addPendingRows(d, scip);
        }
        if (cutOff) *result = added ? kConsAdded : kInfeasible;
        return afterEvent(d, scip);
    });
}

extern "C" Retcode lazyEnfoLp(Scip* scip, Conshdlr* h, Cons**, int, int, Bool solinfeasible, int* result) {
    return enforce(scip, h, solinfeasible, result);
}

extern "C" Retcode lazyEnfoPs(Scip* scip, Conshdlr* h, Cons**, int, int, Bool solinfeasible, Bool, int* result) {
    return enforce(scip, h, solinfeasible, result);
}

// Lazy rows may hold any column with either sign: every column is locked
// both ways, so that no reduction relies on rows SCIP has not seen yet.
extern "C" Retcode lazyLock(Scip* scip, Conshdlr* h, Cons* cons, int locktype, int nlockspos, int nlocksneg) {
    Plugins& d = data(h);
    const bool original = d.api.SCIPconsIsOriginal(cons) != 0;
    const int locks = nlockspos + nlocksneg;
    for (Var* v : d.vars) {
        Var* target = v;
        if (!original) {
            target = nullptr;
            if (Retcode rc = d.api.SCIPgetTransformedVar(scip, v, &target); rc != kOkay) return rc;
        }
        if (!target) continue;
        if (Retcode rc = d.api.SCIPaddVarLocksType(scip, target, locktype, locks, locks); rc != kOkay) return rc;
    }
    return kOkay;
}

extern "C" Retcode lazyFree(Scip*, Conshdlr* h) {
    delete &data(h);
    return kOkay;
}

int nodeStatus(int lpSolStat) {
    switch (lpSolStat) {
        case kLpOptimal: return 2;
        case kLpInfeasible: return 3;
        case kLpUnbounded: return 5;
        case kLpObjLimit: return 6;
        case kLpIterLimit: return 7;
        case kLpTimeLimit: return 9;
        default: return 1;
    }
}

// One cut from the callback as a row of this round; false when SCIP finds
// the node infeasible with it.
bool addCut(Plugins& d, Scip* scip, Sepa* sepa, CallbackRow& r) {
    std::vector<Var*> tv = transformed(d, scip, r.ind);
    double lhs, rhs;
    sides(scip, d.api, r, &lhs, &rhs);
    Row* row = nullptr;
    VDL_SCIP_CALL(d.api, SCIPcreateEmptyRowSepa, scip, &row, sepa, "cut", lhs, rhs, 0, 0, 1);
    Bool infeasible = 0;
    Retcode rc = d.api.SCIPaddVarsToRow(scip, row, static_cast<int>(tv.size()), tv.data(), r.val.data());
    if (rc == kOkay) rc = d.api.SCIPaddRow(scip, row, 0, &infeasible);
    VDL_SCIP_CALL(d.api, SCIPreleaseRow, scip, &row);
    check(rc, "SCIPaddRow");
    return !infeasible;
}

extern "C" Retcode cutsExec(Scip* scip, Sepa* sepa, int* result, Bool, int) {
    Plugins& d = *static_cast<Plugins*>(scipApi(nullptr)->SCIPsepaGetData(sepa));
    *result = kDidNotFind;
    if (!d.sink.wantsEvents()) return kOkay;
    return shielded([&] {
        EventSink& c = d.sink;
        const int lpStatus = d.api.SCIPgetLPSolstat(scip);
        startEvent(c);
        if (lpStatus == kLpOptimal) c.cb.nodeRel = values(d, scip, nullptr);
        c.cb.values[kMipNodeStatus] = nodeStatus(lpStatus);
        c.cb.values[kMipNodeObjBst] = d.inst.fromScip(d.api.SCIPgetPrimalbound(scip));
        c.cb.values[kMipNodeObjBnd] = d.inst.fromScip(d.api.SCIPgetDualbound(scip));
        c.cb.values[kMipNodeNodCnt] = static_cast<double>(d.api.SCIPgetNNodes(scip));
        c.cb.values[kMipNodeSolCnt] = static_cast<double>(d.api.SCIPgetNSolsFound(scip));
        deliver(c, kMipNode);
        c.cb.nodeRel.clear();
        bool feasible = true;
        for (CallbackRow& r : c.cb.cuts) feasible = addCut(d, scip, sepa, r) && feasible;
        const bool separated = !c.cb.cuts.empty();
        c.cb.cuts.clear();
        std::move(c.cb.lazyRows.begin(), c.cb.lazyRows.end(), std::back_inserter(d.pool));
        c.cb.lazyRows.clear();
        const size_t added = addPendingRows(d, scip);
        *result = !feasible ? kCutoff : added ? kConsAdded : separated ? kSeparated : kDidNotFind;
        return afterEvent(d, scip);
    });
}

extern "C" Retcode progressExec(Scip* scip, Eventhdlr* h, Event* ev, void*) {
    Plugins& d = *static_cast<Plugins*>(scipApi(nullptr)->SCIPeventhdlrGetData(h));
    if (!d.sink.wantsEvents()) return kOkay;
    return shielded([&] {
        EventSink& c = d.sink;
        const EventType type = d.api.SCIPeventGetType(ev);
        if (type & kEventPresolveRound) {
            startEvent(c);
            c.cb.values[kPreColDel] = std::max(0, d.api.SCIPgetNOrigVars(scip) - d.api.SCIPgetNVars(scip));
            c.cb.values[kPreRowDel] = std::max(0, d.api.SCIPgetNOrigConss(scip) - d.api.SCIPgetNConss(scip));
            deliver(c, kPresolve);
        } else if ((type & kEventLpEvent) && d.api.SCIPgetLPSolstat(scip) == kLpOptimal) {
            startEvent(c);
            c.cb.values[kSpxItrCnt] = static_cast<double>(d.api.SCIPgetNLPIterations(scip));
            c.cb.values[kSpxObjVal] = d.api.SCIPretransformObj(scip, d.api.SCIPgetLPObjval(scip));
            deliver(c, kSimplex);
        }
        return afterEvent(d, scip);
    });
}

extern "C" Retcode progressInit(Scip* scip, Eventhdlr* h) {
    return scipApi(nullptr)->SCIPcatchEvent(scip, kEventPresolveRound | kEventLpEvent | kEventNodeSolved, h,
                                            nullptr, nullptr);
}

}  // namespace

void installCallbackPlugins(Instance& inst, const Problem& p, EventSink& sink) {
    if (!sink.wantsEvents()) return;
    const Api& api = inst.api;
    Scip* scip = inst.get();
    const size_t n = sink.model->state->kind(ElemKind::Var).count;
    auto owned = std::make_unique<Plugins>(
        Plugins{api, inst, std::vector<Var*>(p.vars.begin(), p.vars.begin() + n), sink, sink.cb.solveLazyRows, 0, {}});
    Plugins* d = owned.get();
    // Reductions that rest on the rows SCIP knows (symmetry, restarts with a
    // new problem) could drop solutions the lazy rows accept.
    VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "misc/usesymmetry", 0);
    VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "presolving/maxrestarts", 0);
    Conshdlr* handler = nullptr;
    VDL_SCIP_CALL(api, SCIPincludeConshdlrBasic, scip, &handler, "vordal_lazy", "lazy rows of the user callback",
                  kAfterEveryKind, kAfterEveryKind, -1, 1, lazyEnfoLp, lazyEnfoPs, lazyCheck, lazyLock, d);
    VDL_SCIP_CALL(api, SCIPsetConshdlrFree, scip, handler, lazyFree);
    owned.release();  // freed by lazyFree when the instance is
    // Without one constraint the handler is never called.
    Cons* holder = nullptr;
    VDL_SCIP_CALL(api, SCIPcreateCons, scip, &holder, "lazyholder", handler, nullptr, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0);
    const Retcode added = api.SCIPaddCons(scip, holder);
    VDL_SCIP_CALL(api, SCIPreleaseCons, scip, &holder);
    check(added, "SCIPaddCons");
    Sepa* sepa = nullptr;
    VDL_SCIP_CALL(api, SCIPincludeSepaBasic, scip, &sepa, "vordal_cuts", "cuts of the user callback", 100000, 1, 1.0,
                  0, 0, cutsExec, nullptr, d);
    Eventhdlr* events = nullptr;
    VDL_SCIP_CALL(api, SCIPincludeEventhdlrBasic, scip, &events, "vordal_progress", "presolve and simplex events",
                  progressExec, d);
    VDL_SCIP_CALL(api, SCIPsetEventhdlrInit, scip, events, progressInit);
    sink.cb.takesLazy = true;
    sink.cb.takesCuts = true;
    sink.cb.takesProceed = true;
    // SCIP refuses a coefficient at its infinity and reads such a side as
    // no side at all.
    const double infinity = api.SCIPinfinity(scip);
    sink.cb.rowLimits = {"SCIP", infinity, infinity};
}

}  // namespace vdl::scip
