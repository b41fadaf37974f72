// The translated model as a SCIP problem.  Linear columns and rows
// (reformulations of the general constraints SCIP has no kind for
// included) come from the translation; quadratic constraints, the quadratic
// objective, SOS constraints, indicators and the 2-norm and 0-norm go to
// SCIP's own constraint kinds.
#include <algorithm>
#include <cmath>

#include "store/errors.h"
#include "store/genconstr.h"
#include "solve/scip/engine.h"
#include "reform/solver_model.h"

namespace vdl::scip {
namespace {

struct Builder {
    VDLmodel* model;
    const ModelState& s;
    const Translation& t;
    Instance& inst;
    Problem& p;
    const Api& api = inst.api;
    Scip* scip = inst.get();

    double inf() const { return inst.bound(kInfinity); }

    void add(Cons* cons) {
        VDL_SCIP_CALL(api, SCIPaddCons, scip, cons);
        VDL_SCIP_CALL(api, SCIPreleaseCons, scip, &cons);
    }

    Var* newVar(const char* name, double lb, double ub, double cost, int type) {
        Var* v = nullptr;
        VDL_SCIP_CALL(api, SCIPcreateVarBasic, scip, &v, name, inst.bound(lb), inst.bound(ub), cost, type);
        VDL_SCIP_CALL(api, SCIPaddVar, scip, v);
        Var* handle = v;  // the problem's own reference keeps the variable alive
        VDL_SCIP_CALL(api, SCIPreleaseVar, scip, &handle);
        return v;
    }

    // lo <= a'x <= hi over solver-model columns.
    void linear(const char* name, const std::vector<int>& cols, const std::vector<double>& vals, double lo, double hi) {
        std::vector<Var*> vs(cols.size());
        for (size_t k = 0; k < cols.size(); ++k) vs[k] = p.vars[cols[k]];
        std::vector<double> a(vals);
        Cons* c = nullptr;
        VDL_SCIP_CALL(api, SCIPcreateConsBasicLinear, scip, &c, name, static_cast<int>(vs.size()), vs.data(), a.data(),
                      inst.bound(lo), inst.bound(hi));
        add(c);
    }

    // OR over (column, upper side?, bound) literals: x <= b for upper, x >= b for lower.
    void disjunction(const char* name, std::vector<Var*> vs, std::vector<int> types, std::vector<double> bounds) {
        Cons* c = nullptr;
        VDL_SCIP_CALL(api, SCIPcreateConsBasicBounddisjunction, scip, &c, name, static_cast<int>(vs.size()),
                      vs.data(), types.data(), bounds.data());
        add(c);
    }

    // lo <= lin + quad <= hi.
    void quadratic(const char* name, const std::vector<int>& lind, const std::vector<double>& lval,
                   std::vector<Var*> extraVars, std::vector<double> extraVals, const QuadTerms& q, double lo,
                   double hi) {
        std::vector<Var*> lv = std::move(extraVars);
        std::vector<double> lc = std::move(extraVals);
        for (size_t k = 0; k < lind.size(); ++k) {
            lv.push_back(p.vars[lind[k]]);
            lc.push_back(lval[k]);
        }
        std::vector<Var*> q1(q.size()), q2(q.size());
        std::vector<double> qc(q.val);
        for (size_t k = 0; k < q.size(); ++k) {
            q1[k] = p.vars[q.row[k]];
            q2[k] = p.vars[q.col[k]];
        }
        Cons* c = nullptr;
        VDL_SCIP_CALL(api, SCIPcreateConsBasicQuadraticNonlinear, scip, &c, name, static_cast<int>(lv.size()),
                      lv.data(), lc.data(), static_cast<int>(q.size()), q1.data(), q2.data(), qc.data(),
                      inst.bound(lo), inst.bound(hi));
        add(c);
    }

    void columns() {
        const HighsLp& lp = t.highs.lp_;
        const size_t userCols = s.kind(ElemKind::Var).count;
        p.vars.resize(lp.num_col_);
        for (HighsInt j = 0; j < lp.num_col_; ++j) {
            const HighsVarType type = lp.integrality_.empty() ? HighsVarType::kContinuous : lp.integrality_[j];
            double lb = lp.col_lower_[j], ub = lp.col_upper_[j];
            const bool semi = type == HighsVarType::kSemiContinuous || type == HighsVarType::kSemiInteger;
            const bool integer = type == HighsVarType::kInteger || type == HighsVarType::kSemiInteger;
            const double low = lb, high = ub;
            if (semi) {  // 0 or within [low, high]: the hull, and a disjunction when 0 is apart
                lb = std::min(lb, 0.0);
                ub = std::max(ub, 0.0);
            }
            const int vt = !integer ? kContinuous : (lb >= 0.0 && ub <= 1.0 && !semi) ? kBinary : kInteger;
            const char* name = static_cast<size_t>(j) < userCols ? s.cols.name[j].c_str() : "";
            p.vars[j] = newVar(name, lb, ub, lp.col_cost_[j], vt);
            if (semi && low > 0.0) disjunction(name, {p.vars[j], p.vars[j]}, {kUpper, kLower}, {0.0, low});
            if (semi && high < 0.0) disjunction(name, {p.vars[j], p.vars[j]}, {kLower, kUpper}, {0.0, high});
        }
    }

    void rows() {
        const HighsLp& lp = t.highs.lp_;
        const RowWise r = rowWise(lp);
        const size_t userRows = s.kind(ElemKind::Constr).count;
        for (HighsInt i = 0; i < lp.num_row_; ++i)
            linear(static_cast<size_t>(i) < userRows ? s.rows.name[i].c_str() : "", r.ind[i], r.val[i],
                   lp.row_lower_[i], lp.row_upper_[i]);
    }

    // Minimise c'x + x'Qx + k as min c'x + z with x'Qx - z <= 0 (>= 0 when
    // maximising): SCIP has no quadratic objective.
    void quadraticObjective() {
        if (s.qobj.size() == 0) return;
        p.epigraph = newVar("", -kInfinity, kInfinity, 1.0, kContinuous);
        const bool maximise = t.sense == -1;
        quadratic("objective", {}, {}, {p.epigraph}, {-1.0}, s.qobj, maximise ? 0.0 : -kInfinity,
                  maximise ? kInfinity : 0.0);
    }

    void qconstrs() {
        for (size_t i = 0; i < s.kind(ElemKind::QConstr).count; ++i) {
            const QConstr& c = s.qconstrs[i];
            const double lo = c.sense == '<' ? -kInfinity : c.rhs, hi = c.sense == '>' ? kInfinity : c.rhs;
            quadratic(c.name.c_str(), c.lind, c.lval, {}, {}, c.q, lo, hi);
        }
    }

    void sos() {
        for (size_t k = 0; k < s.kind(ElemKind::Sos).count; ++k) {
            const Sos& set = s.sos[k];
            std::vector<Var*> vs;
            for (int j : set.ind) vs.push_back(p.vars[j]);
            std::vector<double> w(set.weight);
            Cons* c = nullptr;
            auto create = set.type == 2 ? api.SCIPcreateConsBasicSOS2 : api.SCIPcreateConsBasicSOS1;
            check(create(scip, &c, "sos", static_cast<int>(vs.size()), vs.data(), w.empty() ? nullptr : w.data()),
                  "SCIPcreateConsBasicSOS");
            add(c);
        }
    }


    // binary = trigger  =>  row, as SCIP's indicators: binary = 1 => a'x <= b
    // (a row >= negated, an equation as two; trigger 0 through the negated binary).
    void indicator(const GenConstr& g) {
        Var* z = p.vars[g.resvar];
        if (indicatorValue(g) == 0) VDL_SCIP_CALL(api, SCIPgetNegatedVar, scip, z, &z);
        std::vector<Var*> vs;
        for (int j : g.vars) vs.push_back(p.vars[j]);
        const double rhs = indicatorRhs(g);
        for (const double sign : {1.0, -1.0}) {
            if ((sign > 0 && g.sense == '>') || (sign < 0 && g.sense == '<')) continue;
            std::vector<double> a(g.coeffs);
            for (double& v : a) v *= sign;
            Cons* c = nullptr;
            VDL_SCIP_CALL(api, SCIPcreateConsBasicIndicator, scip, &c, g.name.c_str(), z, static_cast<int>(vs.size()),
                          vs.data(), a.data(), sign * rhs);
            add(c);
        }
    }

    // r = sqrt(sum x_i^2) as a nonlinear equation.
    void twoNorm(const GenConstr& g) {
        std::vector<Expr*> squares;
        for (int j : g.vars) {
            Expr* leaf = nullptr;
            Expr* sq = nullptr;
            VDL_SCIP_CALL(api, SCIPcreateExprVar, scip, &leaf, p.vars[j], nullptr, nullptr);
            VDL_SCIP_CALL(api, SCIPcreateExprPow, scip, &sq, leaf, 2.0, nullptr, nullptr);
            VDL_SCIP_CALL(api, SCIPreleaseExpr, scip, &leaf);
            squares.push_back(sq);
        }
        Expr *sum = nullptr, *norm = nullptr, *r = nullptr, *diff = nullptr;
        VDL_SCIP_CALL(api, SCIPcreateExprSum, scip, &sum, static_cast<int>(squares.size()), squares.data(), nullptr,
                      0.0, nullptr, nullptr);
        VDL_SCIP_CALL(api, SCIPcreateExprPow, scip, &norm, sum, 0.5, nullptr, nullptr);
        VDL_SCIP_CALL(api, SCIPcreateExprVar, scip, &r, p.vars[g.resvar], nullptr, nullptr);
        Expr* parts[2] = {norm, r};
        double coefs[2] = {1.0, -1.0};
        VDL_SCIP_CALL(api, SCIPcreateExprSum, scip, &diff, 2, parts, coefs, 0.0, nullptr, nullptr);
        Cons* c = nullptr;
        VDL_SCIP_CALL(api, SCIPcreateConsBasicNonlinear, scip, &c, g.name.c_str(), diff, 0.0, 0.0);
        add(c);
        for (Expr* e : squares) VDL_SCIP_CALL(api, SCIPreleaseExpr, scip, &e);
        for (Expr* e : {sum, norm, r, diff}) VDL_SCIP_CALL(api, SCIPreleaseExpr, scip, &e);
    }

    // r = number of nonzero x_i: r = sum b_i with binaries b_i and, as bound
    // disjunctions, b_i = 0 => x_i = 0 and b_i = 1 => |x_i| >= eps (1 for an
    // integer x_i; a continuous value within 10 FeasibilityTol of 0 counts as 0).
    void zeroNorm(const GenConstr& g) {
        const double feasTol = dblParam(s.env, ParamId::FeasibilityTol);
        std::vector<int> cols{g.resvar};
        std::vector<double> vals{-1.0};
        for (int j : g.vars) {
            Var* x = p.vars[j];
            Var* b = newVar("", 0.0, 1.0, 0.0, kBinary);
            const double eps = s.cols.vtype[j] == 'C' || s.cols.vtype[j] == 'S' ? 10.0 * feasTol : 1.0;
            disjunction("", {b, x}, {kLower, kUpper}, {1.0, 0.0});
            disjunction("", {b, x}, {kLower, kLower}, {1.0, 0.0});
            disjunction("", {b, x, x}, {kUpper, kUpper, kLower}, {0.0, -eps, eps});
            p.vars.push_back(b);
            cols.push_back(static_cast<int>(p.vars.size()) - 1);
            vals.push_back(1.0);
        }
        linear(g.name.c_str(), cols, vals, 0.0, 0.0);
    }

    // Refusals name the constraint as the reformulations do.
    int nativeGenConstrs() {
        SolverModel names(model);
        for (size_t k = 0; k < s.kind(ElemKind::GenConstr).count; ++k) {
            const GenConstr& g = s.genconstrs[k];
            if (!takesNatively(g)) continue;
            names.setSubject(genConstrSubject(g, k));
            if (lostVariable(g))
                return names.refuse(VDL_ERROR_NOT_SUPPORTED, "lost a variable it was defined by and cannot be solved");
            if (g.type == kGenIndicator) {
                if (int rc = names.needBinary(g.resvar)) return rc;
                indicator(g);
            } else if (normWhich(g) == 2.0) {
                twoNorm(g);
            } else {
                zeroNorm(g);
            }
        }
        return 0;
    }
};

}  // namespace

bool takesNatively(const GenConstr& g) {
    return g.type == kGenIndicator || (g.type == kGenNorm && (normWhich(g) == 2.0 || normWhich(g) == 0.0));
}

int buildProblem(VDLmodel* model, const Translation& t, Instance& inst, Problem& out) {
    Builder b{model, *model->state, t, inst, out};
    VDL_SCIP_CALL(inst.api, SCIPsetObjsense, inst.get(), t.sense == -1 ? kMaximize : kMinimize);
    if (t.highs.lp_.offset_ != 0.0) VDL_SCIP_CALL(inst.api, SCIPaddOrigObjoffset, inst.get(), t.highs.lp_.offset_);
    b.columns();
    b.rows();
    b.quadraticObjective();
    b.qconstrs();
    b.sos();
    return b.nativeGenConstrs();
}

}  // namespace vdl::scip
