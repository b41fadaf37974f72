// The deletion filter over every element kind: linear, quadratic, SOS and
// general constraints and the finite bounds of variables (a semi-continuous
// variable's lower bound, and a binary's 0 and 1, belong to its type and
// are no members).  Each member
// in turn is dropped and stays dropped while the rest is still proven
// infeasible; the question is answered by a solve of the model without the
// dropped members and without objectives, on whichever engine takes it
// (SCIP for quadratic rows, for example), on a private model and
// environment.  Members with IIS...Force 1 are never dropped, those with 0
// are dropped from the start.  Within TimeLimit: once it runs out, the
// members not yet tested count as members and IISMinimal is 0, as when a
// solve could settle neither way.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "derive/derive.h"
#include "solve/iis.h"
#include "solve/private_solve.h"
#include "store/attrs.h"
#include "store/env.h"
#include "store/errors.h"

namespace vdl {
namespace {

struct Member {
    enum Kind { Row, Lower, Upper, QConstr, Sos, GenConstr } kind;
    size_t index;
    bool row() const { return kind != Lower && kind != Upper; }
};

enum class Answer { Infeasible, Feasible, Unknown };

using Clock = std::chrono::steady_clock;

// The model without the dropped members, and the solves that ask about it.
class Oracle {
public:
    Oracle(VDLmodel* model, OwnedEnv env) : model_(model), env_(std::move(env)), base_(committedCopy(*model->state)) {
        clearObjectives(base_);
    }

    // Whether the model without `dropped` is infeasible, within `seconds`;
    // 0 or an error of the solve, recorded on the model.
    int ask(const std::vector<Member>& dropped, double seconds, Answer& answer) {
        if (int rc = setParams(env_.get(), {{ParamId::TimeLimit, {std::max(0.0, seconds), {}}}}, false))
            return fail(model_, rc, "Could not limit the time of the IIS search's solves");
        // The interior-point path proves no infeasibility and may stop at
        // its iteration limit: SCIP answers by branch-and-bound.
        Solution solution;
        if (int rc = solvePrivately(model_, without(dropped), env_.get(), true, solution)) return rc;
        const auto& results = solution.model;
        const auto status = results.find(attrId("Status")), count = results.find(attrId("SolCount"));
        const int code = status == results.end() ? 0 : static_cast<int>(status->second);
        // Without an objective nothing is unbounded: INF_OR_UNBD is infeasible.
        if (code == VDL_INFEASIBLE || code == VDL_INF_OR_UNBD) answer = Answer::Infeasible;
        else if (code == VDL_OPTIMAL || code == VDL_UNBOUNDED || (count != results.end() && count->second > 0))
            answer = Answer::Feasible;
        else answer = Answer::Unknown;
        return 0;
    }

    const ModelState& base() const { return base_; }

private:
    ModelState without(const std::vector<Member>& dropped) const {
        ModelState d = base_;
        for (const Member& m : dropped) {
            switch (m.kind) {
                case Member::Row:
                    d.rows.sense[m.index] = '<';
                    d.rows.rhs[m.index] = kInfinity;
                    d.rows.rangeLower[m.index] = -HUGE_VAL;
                    break;
                case Member::Lower: d.cols.lb[m.index] = droppedBound(d.cols.vtype[m.index], -kInfinity); break;
                case Member::Upper: d.cols.ub[m.index] = droppedBound(d.cols.vtype[m.index], kInfinity); break;
                case Member::QConstr: d.kind(ElemKind::QConstr).markDeleted(m.index, d.qconstrs.size()); break;
                case Member::Sos: d.kind(ElemKind::Sos).markDeleted(m.index, d.sos.size()); break;
                case Member::GenConstr: d.kind(ElemKind::GenConstr).markDeleted(m.index, d.genconstrs.size()); break;
            }
        }
        applyUpdate(d);
        return d;
    }

    VDLmodel* model_;
    OwnedEnv env_;
    ModelState base_;
};

// The members to test, in order, and the forced ones.
void collectMembers(const ModelState& s, std::vector<Member>& tested, std::vector<Member>& kept,
                    std::vector<Member>& excluded) {
    auto consider = [&](Member m, ElemKind k, const char* attr) {
        const int f = iisForce(s, k, attr, m.index);
        (f == 0 ? excluded : f == 1 ? kept : tested).push_back(m);
    };
    for (size_t i = 0; i < s.kind(ElemKind::GenConstr).count; ++i)
        consider({Member::GenConstr, i}, ElemKind::GenConstr, "IISGenConstrForce");
    for (size_t i = 0; i < s.kind(ElemKind::Sos).count; ++i) consider({Member::Sos, i}, ElemKind::Sos, "IISSOSForce");
    for (size_t i = 0; i < s.kind(ElemKind::QConstr).count; ++i)
        consider({Member::QConstr, i}, ElemKind::QConstr, "IISQConstrForce");
    for (size_t i = 0; i < s.kind(ElemKind::Constr).count; ++i) {
        const auto [lo, hi] = s.rows.interval(i);
        if (lo > -kInfinity || hi < kInfinity) consider({Member::Row, i}, ElemKind::Constr, "IISConstrForce");
    }
    for (size_t j = 0; j < s.kind(ElemKind::Var).count; ++j) {
        const char type = s.cols.vtype[j];
        const auto [lo, hi] = s.cols.bounds(j);
        if (lowerIsMember(type, lo)) consider({Member::Lower, j}, ElemKind::Var, "IISLBForce");
        if (hi < droppedBound(type, kInfinity)) consider({Member::Upper, j}, ElemKind::Var, "IISUBForce");
    }
}

void mark(IisResult& r, const Member& m) {
    std::vector<double>* arrays[] = {&r.constr, &r.lb, &r.ub, &r.qconstr, &r.sos, &r.genconstr};
    (*arrays[m.kind])[m.index] = 1.0;
}

}  // namespace

int elementIis(VDLmodel* model, IisResult& r) {
    const ModelState& s = *model->state;
    OwnedEnv env(copyEnv(s.env));
    if (!env) return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    if (int rc = setParams(env.get(), {{ParamId::OutputFlag, {0.0, {}}}}, false))
        return fail(model, rc, "Could not silence the IIS search's solves");
    Oracle oracle(model, std::move(env));
    std::vector<Member> tested, kept, dropped;
    collectMembers(oracle.base(), tested, kept, dropped);

    const auto start = Clock::now();
    const double limit = dblParam(s.env, ParamId::TimeLimit);
    auto left = [&] { return limit - std::chrono::duration<double>(Clock::now() - start).count(); };
    Answer answer;
    if (int rc = oracle.ask(dropped, left(), answer)) return rc;
    if (answer == Answer::Feasible)
        return fail(model, VDL_ERROR_IIS_NOT_INFEASIBLE,
                    dropped.empty() ? "Cannot compute IIS on a feasible model"
                                    : "Cannot compute IIS: the model is feasible without the excluded elements");
    if (answer == Answer::Unknown)
        return fail(model, VDL_ERROR_IIS_NOT_INFEASIBLE, "Cannot compute IIS: infeasibility not proven");

    IisProgress progress;
    for (const Member& m : kept) (m.row() ? progress.rowsConfirmed : progress.boundsConfirmed) += 1;
    for (const Member& m : tested) (m.row() ? progress.rowsOpen : progress.boundsOpen) += 1;
    for (size_t k = 0; k < tested.size(); ++k) {
        const Member& m = tested[k];
        (m.row() ? progress.rowsOpen : progress.boundsOpen) -= 1;
        if (solveState(model).terminate.load() || left() <= 0.0) {
            // Out of time: what is left is infeasible but may not be irreducible.
            r.minimal = false;
            for (size_t rest = k; rest < tested.size(); ++rest) mark(r, tested[rest]);
            break;
        }
        dropped.push_back(m);
        if (int rc = oracle.ask(dropped, left(), answer)) return rc;
        if (answer != Answer::Infeasible) {
            // Needed (or not proven droppable): it stays.
            dropped.pop_back();
            mark(r, m);
            (m.row() ? progress.rowsConfirmed : progress.boundsConfirmed) += 1;
            if (answer == Answer::Unknown) r.minimal = false;
        }
        reportIisProgress(model, progress);
    }
    for (const Member& m : kept) mark(r, m);
    return 0;
}

}  // namespace vdl
