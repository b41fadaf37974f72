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
#include "reform/solver_model.h"
#include "solve/services/iis.h"
#include "solve/services/private_solve.h"
#include "store/attrs.h"
#include "store/env.h"
#include "store/errors.h"
#include "store/genconstr_func.h"
#include "store/genconstr_kinds.h"

namespace vdl {
namespace {

struct Member {
    enum Kind { Row, Lower, Upper, QConstr, Sos, GenConstr } kind;
    size_t index;
    bool row() const { return kind != Lower && kind != Upper; }
};

enum class Answer { Infeasible, Feasible, Unknown };

using Clock = std::chrono::steady_clock;

Answer answerOf(const Solution& solution) {
    const auto& results = solution.model;
    const auto status = results.find(attrId("Status")), count = results.find(attrId("SolCount"));
    const int code = status == results.end() ? 0 : static_cast<int>(status->second);
    // Without an objective nothing is unbounded: INF_OR_UNBD is infeasible.
    if (code == VDL_INFEASIBLE || code == VDL_INF_OR_UNBD) return Answer::Infeasible;
    if (code == VDL_OPTIMAL || code == VDL_UNBOUNDED || (count != results.end() && count->second > 0))
        return Answer::Feasible;
    return Answer::Unknown;
}

// A piecewise-linear constraint continues its end pieces up to the bounds
// of x, which its exact form needs finite.  With a bound of x dropped, the
// model is the union of its parts: x within the breakpoints (the constraint
// kept), and beyond each end of them towards the missing bound, where the
// constraint is the end piece's line, a linear row.  The model is
// infeasible when every part is; at most 3^kMaxSplits parts.
constexpr size_t kMaxSplits = 4;

std::vector<ModelState> pwlDomainParts(ModelState whole) {
    struct Part {
        ModelState state;
        std::vector<size_t> lined;  // constraints replaced by a line
    };
    std::vector<Part> parts;
    parts.push_back({std::move(whole), {}});
    size_t splits = 0;
    const size_t count = parts.front().state.genconstrs.size();
    for (size_t i = 0; i < count; ++i) {
        const GenConstr& g = parts.front().state.genconstrs[i];
        if (g.type != kGenPwl || g.resvar < 0 || g.vars.empty() || g.params.size() < 2) continue;
        const PwlObj f = pwlBreakpoints(g);
        const int x = g.vars[0], y = g.resvar;
        const double first = f.x.front(), last = f.x.back();
        const bool anyOpen = std::any_of(parts.begin(), parts.end(), [x](const Part& p) {
            return p.state.cols.lb[x] <= -kInfinity || p.state.cols.ub[x] >= kInfinity;
        });
        if (!anyOpen) continue;
        if (splits++ == kMaxSplits) break;
        std::vector<Part> next;
        for (Part& p : parts) {
            Columns& c = p.state.cols;
            const bool left = c.lb[x] <= -kInfinity, right = c.ub[x] >= kInfinity;
            if (!left && !right) {
                next.push_back(std::move(p));
                continue;
            }
            // Beyond an end: y = f(end) + slope (x - end), a row y - slope x = f(end) - slope end.
            auto beyond = [&](bool leftSide) {
                Part q = p;
                const double end = leftSide ? first : last;
                const double slope = leftSide ? pwlValue(f, end) - pwlValue(f, end - 1.0)
                                              : pwlValue(f, end + 1.0) - pwlValue(f, end);
                (leftSide ? q.state.cols.ub[x] : q.state.cols.lb[x]) = end;
                appendRow(q.state, {y, x}, {1.0, -slope}, '=', pwlValue(f, end) - slope * end,
                          Name("PWLEnd_" + std::to_string(i)));
                q.lined.push_back(i);
                next.push_back(std::move(q));
            };
            if (left) beyond(true);
            if (right) beyond(false);
            if (left) c.lb[x] = first;
            if (right) c.ub[x] = last;
            next.push_back(std::move(p));
        }
        parts = std::move(next);
    }
    std::vector<ModelState> out;
    for (Part& p : parts) {
        for (size_t i : p.lined) p.state.kind(ElemKind::GenConstr).markDeleted(i, p.state.genconstrs.size());
        applyUpdate(p.state);
        out.push_back(std::move(p.state));
    }
    return out;
}

// The model without the dropped members, and the solves that ask about it.
class Oracle {
public:
    Oracle(VDLmodel* model, OwnedEnv env) : model_(model), env_(std::move(env)), base_(committedCopy(*model->state)) {
        clearObjectives(base_);
    }

    // Whether the model without `dropped` is infeasible, within `seconds`;
    // 0 or an error of the solve, recorded on the model.  A model that no
    // engine takes once members are dropped is undecided: its members stay.
    int ask(const std::vector<Member>& dropped, double seconds, Answer& answer) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(std::min(seconds, 1e9)));
        answer = Answer::Infeasible;
        for (ModelState& part : pwlDomainParts(without(dropped))) {
            const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            if (int rc = setParams(env_.get(), {{ParamId::TimeLimit, {std::max(0.0, left), {}}}}, false))
                return fail(model_, rc, "Could not limit the time of the IIS search's solves");
            // The interior-point path proves no infeasibility and may stop at
            // its iteration limit: SCIP answers by branch-and-bound.
            Solution solution;
            std::string message = model_->error;
            const int rc = solvePrivately(model_, std::move(part), env_.get(), true, solution);
            if (rc == VDL_ERROR_NOT_SUPPORTED && !dropped.empty()) {
                model_->error = std::move(message);
                answer = Answer::Unknown;
                continue;
            }
            if (rc) return rc;
            const Answer a = answerOf(solution);
            if (a == Answer::Feasible) {
                answer = a;
                return 0;
            }
            if (a == Answer::Unknown) answer = a;
        }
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
    const double limit = settingsOf(model).timeLimit;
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
