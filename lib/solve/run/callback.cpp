// The callback protocol: registering the user callback, what a callback may
// query and hand back during an event, and stopping a solve.
#include "solve/run/callback.h"
#include "vordal_module.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "solve/model/row_activity.h"
#include "store/build.h"
#include "store/errors.h"
#include "solve/solve.h"

namespace vdl {
namespace {

// VDLgetcbwhatinfo hands these numbers to the caller as the item's type, and VDLcbget picks the
// pointer type it writes through by them.
enum ValueType : int { kInt = 1, kDouble = 2, kString = 3 };
// No event has this code, since the where codes start at 0, so it cannot be mistaken for a real
// event.
constexpr int kAnyWhere = -1;

// One row of the item table, which VDLcbget uses to refuse an item asked for in the wrong event
// and to choose how the value is written. An array item holds one double per variable of the
// model.
struct WhatInfo {
    int what;
    int where;  // the event that supplies it, or kAnyWhere
    int type;
    bool array;
};

// Every item a callback may ask for.  Items HiGHS does not report (node
// relaxations, infeasibility sums, cut counts, ...) are known here but come
// back as not available.
const WhatInfo kWhatTable[] = {
    {1000, 1, kInt, false}, {1001, 1, kInt, false}, {1002, 1, kInt, false}, {1003, 1, kInt, false},
    {1004, 1, kInt, false},
    {kSpxItrCnt, kSimplex, kDouble, false}, {kSpxObjVal, kSimplex, kDouble, false}, {2002, kSimplex, kDouble, false},
    {2003, kSimplex, kDouble, false}, {2004, kSimplex, kInt, false},
    {kMipObjBst, kMip, kDouble, false}, {kMipObjBnd, kMip, kDouble, false}, {kMipNodCnt, kMip, kDouble, false},
    {kMipSolCnt, kMip, kInt, false}, {3004, kMip, kInt, false}, {3005, kMip, kDouble, false},
    {kMipItrCnt, kMip, kDouble, false}, {3007, kMip, kInt, false}, {3008, kMip, kInt, false},
    {kMipSolSol, kMipSol, kDouble, true}, {kMipSolObj, kMipSol, kDouble, false},
    {kMipSolObjBst, kMipSol, kDouble, false}, {kMipSolObjBnd, kMipSol, kDouble, false},
    {kMipSolNodCnt, kMipSol, kDouble, false}, {kMipSolSolCnt, kMipSol, kInt, false}, {4007, kMipSol, kInt, false},
    {4008, kMipSol, kInt, false},
    {5001, 5, kInt, false}, {5002, 5, kDouble, true}, {5003, 5, kDouble, false}, {5004, 5, kDouble, false},
    {5005, 5, kDouble, false}, {5006, 5, kInt, false}, {5007, 5, kInt, false}, {5008, 5, kInt, false},
    {5009, 5, kInt, false},
    {kMsgString, kMessage, kString, false}, {kRuntime, kAnyWhere, kDouble, false}, {6003, kAnyWhere, kDouble, false},
    {kBarrierItrCnt, kBarrier, kInt, false}, {kBarrierPrimObj, kBarrier, kDouble, false},
    {7003, kBarrier, kDouble, false}, {7004, kBarrier, kDouble, false}, {7005, kBarrier, kDouble, false},
    {7006, kBarrier, kDouble, false},
    {8001, 8, kInt, false}, {8002, 8, kInt, false}, {8003, 8, kDouble, true},
    {kIISConstrMin, kIIS, kInt, false}, {kIISConstrMax, kIIS, kInt, false}, {kIISConstrGuess, kIIS, kInt, false},
    {kIISBoundMin, kIIS, kInt, false}, {kIISBoundMax, kIIS, kInt, false}, {kIISBoundGuess, kIIS, kInt, false},
};

// Returns null for a code that is not in the table; callers turn that into an "Unknown callback
// item" error, which differs from a known item that has no value now.
const WhatInfo* findWhat(int what) {
    for (const WhatInfo& w : kWhatTable)
        if (w.what == what) return &w;
    return nullptr;
}

// The event's callback data, or an error code (recorded on its model when
// the data is ours but its event is over).
int checkEvent(void* cbdata, CallbackData** out) {
    // Nothing is read through this pointer until the null and live checks have passed. Those two
    // failures return a bare code, as there is no model yet to record a message on.
    auto* cb = static_cast<CallbackData*>(cbdata);
    if (!cbdata) return VDL_ERROR_NULL_ARGUMENT;
    if (!live(cb)) return VDL_ERROR_INVALID_ARGUMENT;  // not ours, or its model is freed
    if (!cb->inEvent) {
        // A handle fetched with VDLgetcallbackdata before any event gets the first message; one
        // kept after its event ended gets the second.
        if (!cb->delivered)
            return fail(cb->model, VDL_ERROR_CALLBACK, "Callback data is available only during a callback event");
        return fail(cb->model, VDL_ERROR_CALLBACK,
                    "Callback data is valid only during the callback event that delivered it");
    }
    // The event's values are the solving thread's, which is in the callback.
    if (int rc = refuseOtherThreadWhileSolving(cb->model)) return rc;
    *out = cb;
    return 0;
}

// Tests x against the column bounds, the integrality of the columns and the rows, stopping at the
// first miss. x must have one entry per column.
bool solutionFeasible(const ModelState& s, const SolveSettings& settings, const std::vector<double>& x) {
    const double tol = settings.feasibilityTol;
    const double intTol = settings.intFeasTol;
    for (size_t j = 0; j < x.size(); ++j) {
        if (x[j] < s.cols.lb[j] - tol || x[j] > s.cols.ub[j] + tol) {
            // Semi-continuous ('S') and semi-integer ('N') columns may also be 0 outside their
            // bounds: with bounds 5 to 10, the values 0 and 7 pass and 3 fails.
            const bool semi = (s.cols.vtype[j] == 'S' || s.cols.vtype[j] == 'N') && std::fabs(x[j]) <= tol;
            if (!semi) return false;
        }
        // Types other than 'C' and 'S' must be within intTol of a whole number: with 1e-5,
        // 2.000001 passes and 2.1 does not.
        if (s.cols.vtype[j] != 'C' && s.cols.vtype[j] != 'S' && std::fabs(x[j] - std::round(x[j])) > intTol) return false;
    }
    for (size_t i = 0; i < s.kind(ElemKind::Constr).count; ++i) {
        const double act = rowActivity(s.rows, i, x).value;
        const double rhs = s.rows.rhs[i];
        const char sense = s.rows.sense[i];
        // An equality row takes both tests, an inequality only the one for its own side.
        if ((sense != '>' && act > rhs + tol) || (sense != '<' && act < rhs - tol)) return false;
        // The lower side of a two-sided row is kept in rangeLower, apart from rhs, so it needs a
        // test of its own.
        if (s.rows.twoSided(i) && act < s.rows.rangeLower[i] - tol) return false;
    }
    return true;
}

int refuse(CallbackData* cb, const char* what) {
    return fail(cb->model, VDL_ERROR_NOT_SUPPORTED, "%s from a callback are not supported by this solve", what);
}

// A row handed in by a callback, checked as the rows of VDLaddconstr are
// (the right-hand side must be finite too: a cut has no free side) and
// against the limits of the engine that takes it, then kept in `to`.
int takeRow(CallbackData* cb, std::vector<CallbackRow>& to, int len, const int* ind, const double* val, char sense,
            double rhs) {
    // Order matters here: the count and both arrays are checked before the loops below read len
    // entries from them, and each index is checked against the number of variables before the row
    // is kept.
    VDLmodel* model = cb->model;
    if (int rc = checkCount(model, len, "row entries")) return rc;
    if (int rc = checkArray(model, len, ind, "row entries")) return rc;
    if (int rc = checkArray(model, len, val, "row entries")) return rc;
    if (int rc = checkSense(model, sense)) return rc;
    const size_t n = model->state->kind(ElemKind::Var).count;
    for (int k = 0; k < len; ++k)
        if (int rc = checkIndex(model, ElemKind::Var, ind[k], n)) return rc;
    if (int rc = checkCoefficients(model, len, ind, val, "coefficient", "variable")) return rc;
    if (int rc = checkFinite(model, rhs, "right-hand side")) return rc;
    if (infiniteCoefficient(rhs)) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Infinity given as right-hand side");
    // The engine's limits come after the general rules, and a magnitude equal to a limit is
    // refused too. With a limit of 1e20, -1e20 fails and 9e19 passes.
    const CallbackData::RowLimits& limits = cb->rowLimits;
    for (int k = 0; k < len; ++k)
        if (std::fabs(val[k]) >= limits.coefficient)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT,
                        "Coefficient %g of variable %d is too large for a row of %s (limit %g)", val[k], ind[k],
                        limits.engine, limits.coefficient);
    if (std::fabs(rhs) >= limits.rhs)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT,
                    "Right-hand side %g is too large for a row of %s (limit %g)", rhs, limits.engine, limits.rhs);
    // The row is copied, so the caller may reuse its arrays afterwards. A failed allocation leaves
    // `to` as it was and becomes an error code, so no exception passes through the C entry points.
    try {
        to.push_back(CallbackRow{std::vector<int>(ind, ind + len), std::vector<double>(val, val + len), sense, rhs});
    } catch (const std::bad_alloc&) {
        return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    }
    return 0;
}

}  // namespace

}  // namespace vdl

// Gives the model's handle even outside an event; checkEvent then refuses the calls that need a
// running one.
void* VDLgetcallbackdata(VDLmodel* model) {
    return vdl::live(model) ? vdl::solveState(model).cbdata : nullptr;
}

// Needs a live handle but no running event, unlike the queries that go through checkEvent. The
// size is set to 0 first, so a refused call leaves 0 there.
int VDLcbvectorsize(void* cbdata, int* sizeP) {
    using namespace vdl;
    if (sizeP) *sizeP = 0;
    auto* cb = static_cast<CallbackData*>(cbdata);
    if (!live(cb)) return VDL_ERROR_INVALID_ARGUMENT;
    if (sizeP) *sizeP = static_cast<int>(cb->model->state->kind(ElemKind::Var).count);
    return 0;
}

namespace vdl {

// For x0 + 2 x1 <= 4, the point (1, 2) has activity 5 and violation 1, while (1, 1) has activity 3
// and violation -1. An equality row uses the absolute difference, so slack never shows as
// negative.
double CallbackRow::violation(const std::vector<double>& x) const {
    double activity = 0.0;
    for (size_t k = 0; k < ind.size(); ++k) activity += val[k] * x[static_cast<size_t>(ind[k])];
    if (sense == '<') return activity - rhs;
    if (sense == '>') return rhs - activity;
    return std::fabs(activity - rhs);
}

// A `from` past the end is cut back to the row count, which leaves an empty range and the answer
// false.
bool anyViolated(const std::vector<CallbackRow>& rows, const std::vector<double>& x, double tol, size_t from) {
    return std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(std::min(from, rows.size())), rows.end(),
                       [&](const CallbackRow& r) { return r.violation(x) > tol; });
}

// Opens the window in which checkEvent accepts the handle: inEvent is true just while the user
// function runs. With no callback registered, or when called from inside an event, it returns 0
// without calling anything.
int deliverEvent(VDLmodel* model, CallbackData& cb, int where) {
    SolveState& st = solveState(model);
    if (!st.callback || cb.inEvent) return 0;  // no events inside an event
    cb.where = where;
    cb.inEvent = true;
    cb.delivered = true;
    const int result = st.callback(model, &cb, where, st.callbackUser);
    cb.inEvent = false;
    return result;
}

}  // namespace vdl

using namespace vdl;

extern "C" {

// A null cb unregisters the callback and drops its user pointer as well; deliverEvent then
// delivers nothing.
int VDLsetcallbackfunc(VDLmodel* model, VDLcallback cb, void* usrdata) {
    if (int rc = checkModel(model)) return rc;
    SolveState& st = solveState(model);
    st.callback = cb;
    st.callbackUser = cb ? usrdata : nullptr;
    return 0;
}

// Describes an item whatever the current event is, so a callback can ask about items of other
// events. *sizeP is a flag, 1 for an array and 0 for a scalar; the array's length comes from
// VDLcbvectorsize.
int VDLgetcbwhatinfo(void* cbdata, int what, int* typeP, int* sizeP) {
    if (typeP) *typeP = 0;
    if (sizeP) *sizeP = 0;
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    const WhatInfo* info = findWhat(what);
    if (!info) return fail(cb->model, VDL_ERROR_INVALID_ARGUMENT, "Unknown callback item %d", what);
    if (typeP) *typeP = info->type;
    if (sizeP) *sizeP = info->array ? 1 : 0;
    return 0;
}

int VDLcbget(void* cbdata, int where, int what, void* resultP) {
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    if (!resultP) return fail(cb->model, VDL_ERROR_NULL_ARGUMENT, "No place to store the callback value");
    // The caller names the event it believes it is in, and a mismatch is refused before the item
    // is looked up.
    if (where != cb->where)
        return fail(cb->model, VDL_ERROR_INVALID_ARGUMENT, "Callback event is where=%d, not %d", cb->where, where);
    const WhatInfo* info = findWhat(what);
    if (!info) return fail(cb->model, VDL_ERROR_INVALID_ARGUMENT, "Unknown callback item %d", what);
    if (info->where != kAnyWhere && info->where != where)
        return fail(cb->model, VDL_ERROR_INVALID_ARGUMENT, "Callback item %d is not available where=%d", what, where);
    // The caller receives a pointer into cb->message, not a copy, so the text must be copied if it
    // is needed after that string changes.
    if (info->type == kString) {
        *static_cast<const char**>(resultP) = cb->message.c_str();
        return 0;
    }
    if (info->array) {
        // A vector whose length differs from the variable count was not filled for this model, so
        // it is reported as unavailable instead of copied in part. The caller's buffer must hold n
        // doubles.
        const size_t n = cb->model->state->kind(ElemKind::Var).count;
        const std::vector<double>& values = what == kMipNodeRel ? cb->nodeRel : cb->solution;
        if (values.size() != n)
            return fail(cb->model, VDL_ERROR_DATA_NOT_AVAILABLE, "Callback item %d is not available", what);
        std::copy(values.begin(), values.end(), static_cast<double*>(resultP));
        return 0;
    }
    // Scalars are kept as doubles whatever their type, so an int item is converted when it is
    // written out. A missing key means that the solve did not report the item.
    auto it = cb->values.find(what);
    if (it == cb->values.end())
        return fail(cb->model, VDL_ERROR_DATA_NOT_AVAILABLE, "Callback item %d is not reported by this solve",
                    what);
    if (info->type == kInt)
        *static_cast<int*>(resultP) = static_cast<int>(it->second);
    else
        *static_cast<double*>(resultP) = it->second;
    return 0;
}

// The solution waits until HiGHS next asks for one; its objective comes back
// at once when it is complete and feasible, else VDL_INFINITY.
int VDLcbsolution(void* cbdata, const double* solution, double* objvalP) {
    // Set before any check, so a refused call also leaves infinity here.
    if (objvalP) *objvalP = kInfinity;
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    if (!solution) return fail(cb->model, VDL_ERROR_NULL_ARGUMENT, "No solution given");
    if (cb->where != kMip && cb->where != kMipNode && cb->where != kMipSol)
        return fail(cb->model, VDL_ERROR_CALLBACK, "Solutions are accepted in MIP, MIPNODE and MIPSOL callbacks only");
    const ModelState& s = *cb->model->state;
    const size_t n = s.kind(ElemKind::Var).count;
    // Reads exactly n values, one per variable; entries at or above kUndefined count as not given.
    std::vector<double> x(solution, solution + n);
    bool complete = true;
    for (double v : x) complete = complete && v < kUndefined;
    // Must run before the undefined entries are replaced by 0 below, or a partial solution would
    // be judged as if those zeros had been given.
    if (complete && solutionFeasible(s, settingsOf(cb->model), x)) {
        // With constant 2, coefficients (3, 1) and x = (1, 4) the objective is 2 + 3 + 4 = 9.
        double obj = s.objCon;
        for (size_t j = 0; j < n; ++j) obj += s.cols.obj[j] * x[j];
        if (objvalP) *objvalP = obj;
    }
    // HiGHS completes a partial solution; entries not given start at 0 there
    // and count as 0 with SCIP.
    for (double& v : x)
        if (v >= kUndefined) v = 0.0;
    // Kept even when the feasibility test failed, and it replaces a solution still waiting, so the
    // last one handed in wins.
    cb->userSolution = std::move(x);
    cb->hasUserSolution = true;
    return 0;
}

int VDLcbcut(void* cbdata, int cutlen, const int* cutind, const double* cutval, char cutsense, double cutrhs) {
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    // Whether the solve takes cuts at all is tested before the event, so a solve without cuts
    // answers "not supported" in each event.
    if (!cb->takesCuts) return refuse(cb, "Cuts");
    if (cb->where != kMipNode) return fail(cb->model, VDL_ERROR_CALLBACK, "Cuts are accepted in MIPNODE callbacks only");
    return takeRow(cb, cb->cuts, cutlen, cutind, cutval, cutsense, cutrhs);
}

int VDLcblazy(void* cbdata, int lazylen, const int* lazyind, const double* lazyval, char lazysense, double lazyrhs) {
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    if (!cb->takesLazy) return refuse(cb, "Lazy constraints");
    if (cb->where != kMipNode && cb->where != kMipSol)
        return fail(cb->model, VDL_ERROR_CALLBACK, "Lazy constraints are accepted in MIPNODE and MIPSOL callbacks only");
    const int rc = takeRow(cb, cb->lazyRows, lazylen, lazyind, lazyval, lazysense, lazyrhs);
    // Counts only rows that were kept; a refused row leaves both the list and the count unchanged.
    if (rc == 0) ++cb->lazyRowsTaken;
    return rc;
}

int VDLcbproceed(void* cbdata) {
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    // SCIP reads its presolve round limit each round; its cut loops read
    // theirs once, so presolve is the one phase a request can end.
    if (!cb->takesProceed || cb->where != kPresolve)
        return refuse(cb, "Requests to proceed to the next phase (outside presolve)");
    // Only records the request; this call does not itself end the phase.
    cb->proceed = true;
    return 0;
}

int VDLcbstoponemultiobj(VDLmodel* model, void* cbdata, int objnum) {
    if (int rc = checkModel(model)) return rc;
    CallbackData* cb = nullptr;
    if (int rc = checkEvent(cbdata, &cb)) return rc;
    // The handle may be valid and in its event yet belong to another model, so both arguments must
    // agree.
    if (cb->model != model) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Callback data of another model");
    if (cb->levelObjectives.empty())
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "No multi-objective optimization is running");
    const auto& level = cb->levelObjectives;
    // Naming any one objective of the running level is enough to stop the whole level: with
    // objectives 0 and 2 running, 2 is accepted and 1 is refused.
    if (std::find(level.begin(), level.end(), objnum) == level.end())
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Objective %d is not being optimized", objnum);
    cb->stopLevel = true;
    return 0;
}

// Raises a flag and returns without waiting for the solve to stop. A handle that is not live is
// ignored, as there is no return value to report it in.
void VDLterminate(VDLmodel* model) {
    if (live(model)) solveState(model).terminate.store(true);
}

// Stays on for the model once set; this call has no argument to turn it off.
int VDLsetsignal(VDLmodel* model) {
    if (int rc = checkModel(model)) return rc;
    solveState(model).signalHandling = true;
    return 0;
}

}  // extern "C"
