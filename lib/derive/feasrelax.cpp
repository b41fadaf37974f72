// VDLfeasrelax: the feasibility relaxation of a model, applied in place.
//
// Every relaxed row side gets a violation variable v >= 0 (a x + v >= lo,
// a x - v <= hi); every relaxed finite bound gets one and a row
// (x + v >= l, x - v <= u) while the bound itself goes.  The penalty is
// sum p v (type 0), sum p v^2 (type 1) or sum p b with a binary b per
// violation and the indicator b = 0 -> v <= 0 (type 2; a violation that
// nothing bounds is kept within FeasRelaxBigM).  The model is built
// in a copy and swapped in only when everything succeeded.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "store/attrs.h"
#include "derive/derive.h"
#include "store/errors.h"
#include "store/genconstr_kinds.h"
#include "solve/solve.h"

namespace vdl {
namespace {

struct Penalty {
    int column;
    double weight;
};

bool relaxed(const double* penalties, size_t i) { return penalties && penalties[i] < kInfinity; }

int checkPenalties(VDLmodel* model, const double* penalties, size_t n) {
    for (size_t i = 0; penalties && i < n; ++i) {
        if (std::isnan(penalties[i])) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "NaN given as penalty");
        if (penalties[i] < 0.0)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Negative penalty %g at index %zu", penalties[i], i);
    }
    return 0;
}

// Bound relaxations.  A binary whose bound is relaxed becomes an integer
// with its [0, 1] box stated; a semi-continuous lower bound is not a bound
// that a violation variable can relax.
int relaxBounds(VDLmodel* model, ModelState& r, const double* lbpen, const double* ubpen, std::vector<Penalty>& out) {
    const size_t n = r.kind(ElemKind::Var).count;
    Columns& c = r.cols;
    for (size_t j = 0; j < n; ++j) {
        const bool lower = relaxed(lbpen, j) && c.lb[j] > -kInfinity, upper = relaxed(ubpen, j) && c.ub[j] < kInfinity;
        if (!lower && !upper) continue;
        if (lower && (c.vtype[j] == 'S' || c.vtype[j] == 'N'))
            return fail(model, VDL_ERROR_NOT_SUPPORTED,
                        "Relaxing the lower bound of a semi-continuous variable is not supported");
        if (c.vtype[j] == 'B') {
            std::tie(c.lb[j], c.ub[j]) = c.bounds(j);
            c.vtype[j] = 'I';
        }
        const std::string name = nameOr(c.name, j, "C");
        const int x = static_cast<int>(j);
        if (lower) {
            const int v = appendColumn(r, 0.0, kInfinity, 0.0, 'C', "ArtLB_" + name);
            appendRow(r, {x, v}, {1.0, 1.0}, '>', c.lb[j], "ArtLBRow_" + name);
            c.lb[j] = -kInfinity;
            out.push_back({v, lbpen[j]});
        }
        if (upper) {
            const int v = appendColumn(r, 0.0, kInfinity, 0.0, 'C', "ArtUB_" + name);
            appendRow(r, {x, v}, {1.0, -1.0}, '<', c.ub[j], "ArtUBRow_" + name);
            c.ub[j] = kInfinity;
            out.push_back({v, ubpen[j]});
        }
    }
    return 0;
}

// The least and greatest activity of row i over the column bounds.
std::pair<double, double> activityRange(const ModelState& r, size_t i) {
    double least = 0.0, greatest = 0.0;
    for (size_t k = r.rows.beg[i]; k < r.rows.beg[i + 1]; ++k) {
        const double a = r.rows.val[k], lb = r.cols.lb[r.rows.ind[k]], ub = r.cols.ub[r.rows.ind[k]];
        least += a > 0 ? a * lb : a * ub;
        greatest += a > 0 ? a * ub : a * lb;
    }
    return {least <= -kInfinity ? -kInfinity : least, greatest >= kInfinity ? kInfinity : greatest};
}

// A row side's violation never needs to exceed the distance from the side to
// the row's activity range, which bounds its variable.
void relaxRows(ModelState& r, const double* rhspen, std::vector<Penalty>& out) {
    const size_t m = r.kind(ElemKind::Constr).count;
    for (size_t i = 0; i < m; ++i) {
        if (!relaxed(rhspen, i)) continue;
        const Rows& rows = r.rows;
        const auto [lo, hi] = rows.interval(i);
        const auto [least, greatest] = activityRange(r, i);
        const std::string name = nameOr(rows.name, i, "R");
        for (const bool lowerSide : {true, false}) {
            if (lowerSide ? lo <= -kInfinity : hi >= kInfinity) continue;
            const double most = lowerSide ? lo - least : greatest - hi;
            const int v = appendColumn(r, 0.0, std::isfinite(most) && most < kInfinity ? std::max(most, 0.0) : kInfinity,
                                       0.0, 'C', (lowerSide ? "ArtL_" : "ArtU_") + name);
            r.pendingEntries.push_back({static_cast<int>(i), v, lowerSide ? 1.0 : -1.0});
            out.push_back({v, rhspen[i]});
        }
    }
}

// Type 2: the penalty counts violations, through a binary per violation.
// The indicator is solved as v <= M b, so a violation without a bound of
// its own is kept within FeasRelaxBigM.
void countViolations(ModelState& r, std::vector<Penalty>& penalties) {
    const double bigM = dblParam(r.env, ParamId::FeasRelaxBigM);
    for (Penalty& p : penalties) {
        if (r.cols.ub[p.column] >= kInfinity) r.cols.ub[p.column] = bigM;
        const int b = appendColumn(r, 0.0, 1.0, 0.0, 'B', "ArtB_" + r.cols.name[p.column].str());
        GenConstr g;
        g.type = kGenIndicator;
        g.resvar = b;
        g.vars = {p.column};
        g.coeffs = {1.0};
        g.sense = '<';
        g.params = {0.0, 0.0};  // right-hand side 0, active when b = 0
        r.genconstrs.push_back(std::move(g));
        p.column = b;
    }
}

void setPenaltyObjective(ModelState& s, const std::vector<Penalty>& penalties, bool squared) {
    clearObjectives(s);
    s.modelSense = 1;
    for (const Penalty& p : penalties) {
        if (!squared) {
            s.cols.obj[p.column] = p.weight;
            continue;
        }
        s.qobj.row.push_back(p.column);
        s.qobj.col.push_back(p.column);
        s.qobj.val.push_back(p.weight);
    }
}

// Minimises the penalty over a copy of the relaxed model on a private model
// handle; *minimum receives the optimum.
int minimisePenalty(VDLmodel* model, const ModelState& relaxedState, const std::vector<Penalty>& penalties,
                    bool squared, double* minimum) {
    // The helper model shares the caller's environment, detached before the
    // model goes, whatever happens in between.
    struct Phase1 {
        _VDLmodel* model = new _VDLmodel();
        ~Phase1() {
            model->state->env = nullptr;
            retire(model);
        }
    } guard;
    _VDLmodel* phase1 = guard.model;
    ModelState& p = *phase1->state;
    p = relaxedState;
    p.solution.clear();
    setPenaltyObjective(p, penalties, squared);
    int rc = optimizeModel(phase1);
    const auto& results = p.solution.model;
    const auto status = results.find(attrId("Status")), objective = results.find(attrId("ObjVal"));
    if (rc) {
        rc = fail(model, rc, "%s", phase1->error.c_str());
    } else if (status == results.end() || status->second != VDL_OPTIMAL || objective == results.end()) {
        rc = fail(model, VDL_ERROR_INVALID_ARGUMENT,
                  "Unable to find the minimum relaxation (the relaxed model ended with status %d)",
                  status == results.end() ? 0 : static_cast<int>(status->second));
    } else {
        *minimum = objective->second;
    }
    return rc;
}

// The penalty held at its minimum, under the model's own objective.
void boundPenalty(ModelState& r, const std::vector<Penalty>& penalties, bool squared, double minimum) {
    if (squared) {
        QConstr q;
        for (const Penalty& p : penalties) {
            q.q.row.push_back(p.column);
            q.q.col.push_back(p.column);
            q.q.val.push_back(p.weight);
        }
        // A convex quadratic row held at exactly its minimum touches the
        // relaxation's points in a sliver that SCIP's presolve has lost,
        // calling the relaxation infeasible (with 1e-9 of the minimum more;
        // 1e-8 kept the points): the row allows a tenth of a feasibility
        // tolerance more, relative to the minimum, which moves the optimum
        // of the model's own objective by about the square root of that.
        q.sense = '<';
        q.rhs = minimum + 0.1 * dblParam(r.env, ParamId::FeasibilityTol) * std::max(1.0, std::fabs(minimum));
        q.name = "FeasRelaxObj";
        r.qconstrs.push_back(std::move(q));
        return;
    }
    std::vector<int> ind;
    std::vector<double> val;
    for (const Penalty& p : penalties) {
        ind.push_back(p.column);
        val.push_back(p.weight);
    }
    appendRow(r, ind, val, '<', minimum, "FeasRelaxObj");
}

int relax(VDLmodel* model, int type, bool minrelax, const double* lbpen, const double* ubpen, const double* rhspen,
          double* feasobj) {
    ModelState r = *model->state;
    std::vector<Penalty> penalties;
    if (int rc = relaxBounds(model, r, lbpen, ubpen, penalties)) return rc;
    relaxRows(r, rhspen, penalties);
    if (type == 2) countViolations(r, penalties);
    applyUpdate(r);
    const bool squared = type == 1;
    double minimum = 0.0;
    if (minrelax) {
        if (int rc = minimisePenalty(model, r, penalties, squared, &minimum)) return rc;
        boundPenalty(r, penalties, squared, minimum);
        applyUpdate(r);
    } else {
        setPenaltyObjective(r, penalties, squared);
    }
    r.solution.clear();
    *model->state = std::move(r);
    *feasobj = minimum;
    return 0;
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" int VDLfeasrelax(VDLmodel* model, int relaxobjtype, int minrelax, const double* lbpen, const double* ubpen,
                            const double* rhspen, double* feasobjP) {
    if (feasobjP) *feasobjP = 0.0;
    if (int rc = checkModel(model)) return rc;
    if (relaxobjtype < 0 || relaxobjtype > 2)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid relaxation objective type %d (use 0, 1 or 2)",
                    relaxobjtype);
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    ModelState& s = *model->state;
    if (s.hasPending())
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "The model has pending changes: update it before relaxing it");
    if (int rc = checkPenalties(model, lbpen, s.kind(ElemKind::Var).count)) return rc;
    if (int rc = checkPenalties(model, ubpen, s.kind(ElemKind::Var).count)) return rc;
    if (int rc = checkPenalties(model, rhspen, s.kind(ElemKind::Constr).count)) return rc;
    double value = 0.0;
    const int rc = guarded(model, [&] { return relax(model, relaxobjtype, minrelax != 0, lbpen, ubpen, rhspen, &value); });
    if (rc == 0 && feasobjP) *feasobjP = value;
    return rc;
}
