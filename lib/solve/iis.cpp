// VDLcomputeIIS: an irreducible inconsistent subsystem of an infeasible
// model, made of linear constraints and variable bounds.
//
// LPs without IIS...Force settings use HiGHS's own IIS search.  MIPs, and LPs
// with forced inclusions or exclusions, use a deletion filter: each member in
// turn is dropped, and stays dropped while the rest is still infeasible.
// What remains is infeasible, and dropping any one member of it makes the
// rest feasible.  The objective plays no part.
#include <chrono>
#include <cmath>

#include "store/attrs.h"
#include "solve/callback.h"
#include "store/errors.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

// A member of the system: a row, or one bound of a column.
struct Member {
    enum Kind { Row, Lower, Upper } kind;
    int index;
    double lower, upper;  // the row's or column's bounds before dropping
};

// Each array holds 1.0 for a member of the IIS and 0.0 otherwise. computeIIS sizes them before
// either search runs, since mark and highsIis index them without a check. minimal starts true: the
// filter clears it when it stops early, highsIis overwrites it with HiGHS's verdict.
struct IisResult {
    std::vector<double> lb, ub, constr;
    bool minimal = true;
};

using Clock = std::chrono::steady_clock;

// A steady clock keeps changes of the system time from stretching or cutting the time limit.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The force setting of an element: -1 automatic, 0 excluded, 1 included.
int force(const ModelState& s, ElemKind k, const char* attr, int index) {
    const int id = attrId(attr);
    const auto& extras = s.kind(k).extras;
    auto it = extras.find(id);
    // The value array may be shorter than the element count: an index past its end counts as
    // automatic, so with 3 values stored, index 5 gives -1.
    if (it == extras.end() || static_cast<size_t>(index) >= it->second.num.size()) return -1;
    return static_cast<int>(it->second.num[index]);
}

// An explicit -1 equals the default, so only some other value sends an LP to the deletion filter.
bool anyForce(const ModelState& s) {
    for (const auto& [k, attr] : {std::pair{ElemKind::Constr, "IISConstrForce"}, {ElemKind::Var, "IISLBForce"},
                                  {ElemKind::Var, "IISUBForce"}}) {
        const auto& extras = s.kind(k).extras;
        auto it = extras.find(attrId(attr));
        if (it == extras.end()) continue;
        for (double v : it->second.num)
            if (v != -1.0) return true;
    }
    return false;
}

// Dropping opens the bounds to infinity and removes nothing, so the indices held by the other
// members stay valid.
void drop(HighsLp& lp, const Member& m) {
    switch (m.kind) {
        case Member::Row:
            lp.row_lower_[m.index] = -kHighsInf;
            lp.row_upper_[m.index] = kHighsInf;
            return;
        case Member::Lower: lp.col_lower_[m.index] = -kHighsInf; return;
        case Member::Upper: lp.col_upper_[m.index] = kHighsInf; return;
    }
}

// Only the member's own side is written back. For a column in [0, 10] whose lower bound was
// already dropped, restoring the upper bound sets 10 and leaves the lower one infinite, although
// the member also recorded 0.
void restore(HighsLp& lp, const Member& m) {
    if (m.kind == Member::Row) {
        lp.row_lower_[m.index] = m.lower;
        lp.row_upper_[m.index] = m.upper;
    } else if (m.kind == Member::Lower) {
        lp.col_lower_[m.index] = m.lower;
    } else {
        lp.col_upper_[m.index] = m.upper;
    }
}

void mark(IisResult& r, const Member& m) {
    (m.kind == Member::Row ? r.constr : m.kind == Member::Lower ? r.lb : r.ub)[m.index] = 1.0;
}

// Progress of the filter for IIS callback events.
void reportProgress(VDLmodel* model, size_t confirmed, size_t open, size_t rowsConfirmed, size_t rowsOpen) {
    SolveState& st = solveState(model);
    if (!st.callback) return;
    CallbackData& cb = *st.cbdata;
    cb.values.clear();
    // Bounds are whatever is not a row. With 3 confirmed (2 rows) and 5 open (1 row), constraints
    // range from 2 to 3 and bounds from 1 to 3 - 2 + 5 - 1 = 5.
    cb.values[kIISConstrMin] = static_cast<double>(rowsConfirmed);
    cb.values[kIISConstrMax] = static_cast<double>(rowsConfirmed + rowsOpen);
    cb.values[kIISConstrGuess] = static_cast<double>(rowsConfirmed + rowsOpen);
    cb.values[kIISBoundMin] = static_cast<double>(confirmed - rowsConfirmed);
    cb.values[kIISBoundMax] = static_cast<double>(confirmed - rowsConfirmed + open - rowsOpen);
    cb.values[kIISBoundGuess] = cb.values[kIISBoundMax];
    // A nonzero callback result only raises the flag; the filter reads it before testing its next
    // member.
    if (deliverEvent(model, cb, kIIS) != 0) st.terminate.store(true);
}

// Works on its own copy of the LP. For a row x >= 5 with x in [0, 3], dropping the row leaves a
// feasible rest, so it is restored; the lower bound goes for good; the upper bound is restored.
// The IIS is the row and the upper bound. One pass is enough: a member needed once stays needed as
// the rest shrinks.
int deletionFilter(VDLmodel* model, HighsLp lp, ModelClass kind, IisResult& r) {
    const ModelState& s = *model->state;
    const auto start = Clock::now();
    const double limit = dblParam(s.env, ParamId::TimeLimit);
    std::vector<Member> tested, kept;
    auto consider = [&](Member m, int f) {
        // An excluded member is opened at once and recorded nowhere, so nothing can restore or
        // mark it.
        if (f == 0) drop(lp, m);
        else if (f == 1) kept.push_back(m);
        else tested.push_back(m);
    };
    // A row free on both sides constrains nothing and is no member; an equality or range row is a
    // single member.
    for (int i = 0; i < lp.num_row_; ++i)
        if (std::isfinite(lp.row_lower_[i]) || std::isfinite(lp.row_upper_[i]))
            consider({Member::Row, i, lp.row_lower_[i], lp.row_upper_[i]}, force(s, ElemKind::Constr, "IISConstrForce", i));
    for (int j = 0; j < lp.num_col_; ++j) {
        const double lo = lp.col_lower_[j], hi = lp.col_upper_[j];
        if (std::isfinite(lo)) consider({Member::Lower, j, lo, hi}, force(s, ElemKind::Var, "IISLBForce", j));
        if (std::isfinite(hi)) consider({Member::Upper, j, lo, hi}, force(s, ElemKind::Var, "IISUBForce", j));
    }
    int status;
    // The loop relies on the LP being infeasible at the start of each step, so this must be proven
    // before the first drop.
    if (!provenInfeasible(model, lp, kind, limit, &status)) {
        if (status == 2)
            return fail(model, VDL_ERROR_IIS_NOT_INFEASIBLE,
                        "Cannot compute IIS: the model is feasible without the excluded elements");
        return fail(model, VDL_ERROR_IIS_NOT_INFEASIBLE, "Cannot compute IIS: infeasibility not proven (status %d)",
                    status);
    }
    size_t rowsOpen = 0, rowsConfirmed = 0;
    for (const Member& m : tested) rowsOpen += m.kind == Member::Row;
    for (const Member& m : kept) rowsConfirmed += m.kind == Member::Row;
    size_t confirmed = kept.size();
    for (size_t k = 0; k < tested.size(); ++k) {
        const Member& m = tested[k];
        rowsOpen -= m.kind == Member::Row;
        // Checked before the drop, while the LP is still in its last proven state. Stopping at k =
        // 4 of 6 marks members 4 and 5 untested.
        if (solveState(model).terminate.load() || seconds(start) >= limit) {
            // Out of time: what is left is infeasible but may not be irreducible.
            r.minimal = false;
            for (size_t rest = k; rest < tested.size(); ++rest) mark(r, tested[rest]);
            break;
        }
        drop(lp, m);
        // Anything short of a proof, such as a solve that runs out of time, puts the member back.
        if (!provenInfeasible(model, lp, kind, limit - seconds(start), &status)) {
            restore(lp, m);
            mark(r, m);
            ++confirmed;
            rowsConfirmed += m.kind == Member::Row;
        }
        reportProgress(model, confirmed, tested.size() - k - 1, rowsConfirmed, rowsOpen);
    }
    // Forced members are marked after an early stop too.
    for (const Member& m : kept) mark(r, m);
    return 0;
}

// HiGHS's IIS of an LP.
int highsIis(VDLmodel* model, HighsModel&& hm, IisResult& r) {
    Highs highs;
    if (int rc = loadHighs(model, highs, std::move(hm), ModelClass::LP, model->state->env)) return rc;
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("iis_strategy", static_cast<HighsInt>(kIisStrategyFromLp + kIisStrategyIrreducible));
    const RunOutcome run = runHighs(model, highs, ModelClass::LP, model->state->env, false);
    const int status = statusCode(highs, run, ModelClass::LP, model->state->env);
    if (status == 2 || status == 5)
        return fail(model, VDL_ERROR_IIS_NOT_INFEASIBLE, "Cannot compute IIS on a feasible model");
    if (status != 3 && status != 4)
        return fail(model, VDL_ERROR_IIS_NOT_INFEASIBLE, "Cannot compute IIS: infeasibility not proven (status %d)",
                    status);
    HighsIis iis;
    if (highs.getIis(iis) == HighsStatus::kError || !iis.valid_)
        return fail(model, VDL_ERROR_INTERNAL, "HiGHS could not compute an IIS");
    // HiGHS may return a valid system that it has not reduced fully; it is still reported, with
    // minimal false.
    r.minimal = iis.status_ == kIisModelStatusIrreducible;
    for (size_t k = 0; k < iis.col_index_.size(); ++k) {
        const int j = iis.col_index_[k], b = iis.col_bound_[k];
        // A boxed column takes part with both bounds and sets both flags.
        if (b == kIisBoundStatusLower || b == kIisBoundStatusBoxed) r.lb[j] = 1.0;
        if (b == kIisBoundStatusUpper || b == kIisBoundStatusBoxed) r.ub[j] = 1.0;
    }
    // Rows listed as dropped or free are not part of the system. The flag does not tell which side
    // of a row takes part.
    for (size_t k = 0; k < iis.row_index_.size(); ++k)
        if (iis.row_bound_[k] != kIisBoundStatusDropped && iis.row_bound_[k] != kIisBoundStatusFree)
            r.constr[iis.row_index_[k]] = 1.0;
    return 0;
}

int computeIIS(VDLmodel* model) {
    return onTranslatedModel(model, Purpose::IIS, [&](Translation& t) {
        ModelState& s = *model->state;
        const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
        IisResult r;
        r.lb.assign(n, 0.0);
        r.ub.assign(n, 0.0);
        r.constr.assign(m, 0.0);
        const bool filter = t.kind == ModelClass::MIP || anyForce(s);
        HighsModel hm = toHighs(t.lp);
        const int rc = filter ? deletionFilter(model, std::move(hm.lp_), t.kind, r) : highsIis(model, std::move(hm), r);
        // A failed search returns before any IIS attribute is stored.
        if (rc) return rc;
        s.solution.setModel("IISMinimal", r.minimal ? 1 : 0);
        s.solution.setElement("IISLB", std::move(r.lb));
        s.solution.setElement("IISUB", std::move(r.ub));
        s.solution.setElement("IISConstr", std::move(r.constr));
        return 0;
    });
}

}  // namespace
}  // namespace vdl

extern "C" int VDLcomputeIIS(VDLmodel* model) {
    if (int rc = vdl::checkModel(model)) return rc;
    return vdl::computeIIS(model);
}
