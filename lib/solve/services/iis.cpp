// VDLcomputeIIS: an irreducible inconsistent subsystem of an infeasible
// model.
//
// A model of linear rows and bounds goes to HiGHS: an LP without IIS...Force
// settings to HiGHS's own IIS search; MIPs, and LPs with forced inclusions
// or exclusions, to a deletion filter on the HiGHS model: each member in
// turn is dropped, and stays dropped while the rest is still infeasible.
// What remains is infeasible, and dropping any one member of it makes the
// rest feasible.  A model with quadratic, SOS or general constraints goes to
// the same filter over every element kind (iis_elements.cpp).  The objective
// plays no part.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "store/attrs.h"
#include "solve/run/callback.h"
#include "store/errors.h"
#include "solve/highs/highs_run.h"
#include "solve/services/iis.h"
#include "store/model_shape.h"

namespace vdl {
namespace {

// A member of the system: a row, or one bound of a column.
struct Member {
    enum Kind { Row, Lower, Upper } kind;
    int index;
    double lower, upper;  // the row's or column's bounds before dropping
    double none = 0.0;    // what a dropped bound becomes
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void drop(HighsLp& lp, const Member& m) {
    switch (m.kind) {
        case Member::Row:
            lp.row_lower_[m.index] = -kHighsInf;
            lp.row_upper_[m.index] = kHighsInf;
            return;
        case Member::Lower: lp.col_lower_[m.index] = m.none; return;
        case Member::Upper: lp.col_upper_[m.index] = m.none; return;
    }
}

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

int deletionFilter(VDLmodel* model, HighsLp lp, ModelClass kind, IisResult& r) {
    const ModelState& s = *model->state;
    const auto start = Clock::now();
    const double limit = settingsOf(model).timeLimit;
    std::vector<Member> tested, kept;
    auto consider = [&](Member m, int f) {
        if (f == 0) drop(lp, m);
        else if (f == 1) kept.push_back(m);
        else tested.push_back(m);
    };
    for (int i = 0; i < lp.num_row_; ++i)
        if (std::isfinite(lp.row_lower_[i]) || std::isfinite(lp.row_upper_[i]))
            consider({Member::Row, i, lp.row_lower_[i], lp.row_upper_[i]},
                     iisForce(s, ElemKind::Constr, "IISConstrForce", static_cast<size_t>(i)));
    for (int j = 0; j < lp.num_col_; ++j) {
        const double lo = lp.col_lower_[j], hi = lp.col_upper_[j];
        const size_t col = static_cast<size_t>(j);
        const char type = s.cols.vtype[col];
        if (std::isfinite(lo) && lowerIsMember(type, fromHighs(lo)))
            consider({Member::Lower, j, lo, hi, highsBound(droppedBound(type, -kInfinity))},
                     iisForce(s, ElemKind::Var, "IISLBForce", col));
        if (std::isfinite(hi) && fromHighs(hi) < droppedBound(type, kInfinity))
            consider({Member::Upper, j, lo, hi, highsBound(droppedBound(type, kInfinity))},
                     iisForce(s, ElemKind::Var, "IISUBForce", col));
    }
    int status;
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
        if (solveState(model).terminate.load() || seconds(start) >= limit) {
            // Out of time: what is left is infeasible but may not be irreducible.
            r.minimal = false;
            for (size_t rest = k; rest < tested.size(); ++rest) mark(r, tested[rest]);
            break;
        }
        drop(lp, m);
        if (!provenInfeasible(model, lp, kind, limit - seconds(start), &status)) {
            restore(lp, m);
            mark(r, m);
            ++confirmed;
            rowsConfirmed += m.kind == Member::Row;
        }
        const size_t open = tested.size() - k - 1;
        reportIisProgress(model, {rowsConfirmed, rowsOpen, confirmed - rowsConfirmed, open - rowsOpen});
    }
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
    r.minimal = iis.status_ == kIisModelStatusIrreducible;
    for (size_t k = 0; k < iis.col_index_.size(); ++k) {
        const int j = iis.col_index_[k], b = iis.col_bound_[k];
        if (b == kIisBoundStatusLower || b == kIisBoundStatusBoxed) r.lb[j] = 1.0;
        if (b == kIisBoundStatusUpper || b == kIisBoundStatusBoxed) r.ub[j] = 1.0;
    }
    for (size_t k = 0; k < iis.row_index_.size(); ++k)
        if (iis.row_bound_[k] != kIisBoundStatusDropped && iis.row_bound_[k] != kIisBoundStatusFree)
            r.constr[iis.row_index_[k]] = 1.0;
    return 0;
}

// The IIS of a model of linear rows and bounds, on HiGHS.
int linearIis(VDLmodel* model, IisResult& r) {
    Translation t;
    if (int rc = translate(model, t, Purpose::IIS)) return rc;
    const bool filter = t.kind == ModelClass::MIP || anyIisForce(*model->state);
    HighsModel hm = toHighs(t.lp);
    return filter ? deletionFilter(model, std::move(hm.lp_), t.kind, r) : highsIis(model, std::move(hm), r);
}

// The search's one line in the log: its members by kind, and whether the
// subsystem is proven irreducible.
void logIis(VDLmodel* model, const IisResult& r) {
    const std::pair<const std::vector<double>*, const char*> kinds[] = {
        {&r.constr, "linear constraint"}, {&r.qconstr, "quadratic constraint"}, {&r.sos, "SOS constraint"},
        {&r.genconstr, "general constraint"}, {&r.lb, "lower bound"}, {&r.ub, "upper bound"}};
    std::string members;
    for (const auto& [flags, what] : kinds) {
        const auto n = std::count(flags->begin(), flags->end(), 1.0);
        if (n) members += (members.empty() ? "" : ", ") + std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    }
    logModel(model, "IIS: " + (members.empty() ? std::string("no members") : members) +
                        (r.minimal ? " (irreducible)" : " (not proven irreducible)"));
}

int computeIIS(VDLmodel* model) {
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        ModelState& s = *model->state;
        IisResult r(s);
        const bool linear = !shapeOf(s).quadraticRows && !s.kind(ElemKind::Sos).count &&
                            !s.kind(ElemKind::GenConstr).count;
        if (int rc = linear ? linearIis(model, r) : elementIis(model, r)) return rc;
        logIis(model, r);
        s.solution.setModel("IISMinimal", r.minimal ? 1 : 0);
        s.solution.setElement("IISLB", std::move(r.lb));
        s.solution.setElement("IISUB", std::move(r.ub));
        s.solution.setElement("IISConstr", std::move(r.constr));
        s.solution.setElement("IISQConstr", std::move(r.qconstr));
        s.solution.setElement("IISSOS", std::move(r.sos));
        s.solution.setElement("IISGenConstr", std::move(r.genconstr));
        return 0;
    });
}

}  // namespace
}  // namespace vdl

extern "C" int VDLcomputeIIS(VDLmodel* model) {
    if (int rc = vdl::checkModel(model)) return rc;
    return vdl::computeIIS(model);
}
