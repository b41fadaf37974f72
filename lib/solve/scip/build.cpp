/*
 * Builds a SCIP problem piece by piece. Each row method creates one constraint, with its arrays
 * sized by the vectors passed in, and ends in add(), which hands it to the problem and gives up
 * the creation's reference. Variables follow the same pattern in newVar(), so the returned
 * pointers are borrowed from the problem. The expression methods return an ExprRef that owns its
 * reference; they nest from leaves (var, index) through product, abs, power and sum, and the
 * result goes to nonlinear() or an NLP.
 */
#include <algorithm>
#include <cmath>

#include "solve/scip/build.h"

namespace vdl::scip {

// Takes over the creation's reference to cons, so callers must not use their pointer afterwards.
void ProblemBuilder::add(Cons* cons) {
    const Retcode added = api_.SCIPaddCons(scip_, cons);
    // Released before the result is checked, so that a failed SCIPaddCons does not leak the
    // constraint when check throws.
    VDL_SCIP_CALL(api_, SCIPreleaseCons, scip_, &cons);
    check(added, "SCIPaddCons");
}

Var* ProblemBuilder::newVar(const char* name, double lb, double ub, double cost, int type) {
    Var* v = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateVarBasic, scip_, &v, name, inst_.bound(lb), inst_.bound(ub), cost, type);
    const Retcode added = api_.SCIPaddVar(scip_, v);
    Var* handle = v;  // the problem's own reference keeps the variable alive
    // SCIPreleaseVar sets the pointer it is given to null, hence the copy: v itself is still
    // needed for the return.
    VDL_SCIP_CALL(api_, SCIPreleaseVar, scip_, &handle);
    check(added, "SCIPaddVar");
    return v;
}

void ProblemBuilder::linear(const char* name, std::vector<Var*> vars, std::vector<double> vals, double lo, double hi) {
    Cons* c = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateConsBasicLinear, scip_, &c, name, static_cast<int>(vars.size()), vars.data(),
                  vals.data(), inst_.bound(lo), inst_.bound(hi));
    add(c);
}

void ProblemBuilder::disjunction(std::vector<Var*> vars, std::vector<int> types, std::vector<double> bounds) {
    Cons* c = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateConsBasicBounddisjunction, scip_, &c, "", static_cast<int>(vars.size()), vars.data(),
                  types.data(), bounds.data());
    add(c);
}

void ProblemBuilder::quadratic(const char* name, std::vector<Var*> linVars, std::vector<double> linVals,
                               std::vector<Var*> q1, std::vector<Var*> q2, std::vector<double> qVals, double lo,
                               double hi) {
    Cons* c = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateConsBasicQuadraticNonlinear, scip_, &c, name, static_cast<int>(linVars.size()),
                  linVars.data(), linVals.data(), static_cast<int>(qVals.size()), q1.data(), q2.data(), qVals.data(),
                  inst_.bound(lo), inst_.bound(hi));
    add(c);
}

void ProblemBuilder::indicator(const char* name, Var* z, std::vector<Var*> vars, std::vector<double> vals, double rhs) {
    Cons* c = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateConsBasicIndicator, scip_, &c, name, z, static_cast<int>(vars.size()), vars.data(),
                  vals.data(), rhs);
    // SCIP makes the slack s of a'x - s <= rhs implied integral when a and
    // x are integral, whatever rhs is, and its propagation then rounds the
    // slack's upper bound max(a'x) - rhs down: with rhs fractional the points
    // where a'x is largest are cut off (a worse point reported optimal when
    // SCIP's presolve is off).  Such a slack stays continuous.
    const auto integral = [](double v) { return std::floor(v) == v; };
    // With x1 + x2 + x3 <= 2.5 over binaries the slack needs 0.5 at x = (1, 1, 1); an implied
    // integral slack would be rounded down to 0 and lose that point. Here integral(2.5) is false,
    // so the mark is taken off. This has to happen before add(), which gives up c.
    if (!integral(rhs) || !std::all_of(vals.begin(), vals.end(), integral)) {
        Bool infeasible = 0;
        const Retcode rc = api_.SCIPchgVarImplType(scip_, api_.SCIPgetSlackVarIndicator(c), kImplIntNone, &infeasible);
        // On failure add() is never reached, so the reference is dropped here before check throws.
        if (rc != kOkay) api_.SCIPreleaseCons(scip_, &c);
        check(rc, "SCIPchgVarImplType");
    }
    add(c);
}

// Type 2 makes an SOS2 set, any other value an SOS1 set.
void ProblemBuilder::sos(int type, std::vector<Var*> vars, std::vector<double> weights) {
    Cons* c = nullptr;
    auto create = type == 2 ? api_.SCIPcreateConsBasicSOS2 : api_.SCIPcreateConsBasicSOS1;
    // Without weights SCIP gets null and keeps the members in the order of vars.
    double* w = weights.empty() ? nullptr : weights.data();
    check(create(scip_, &c, "sos", static_cast<int>(vars.size()), vars.data(), w),
          "SCIPcreateConsBasicSOS");
    add(c);
}

void ProblemBuilder::logical(bool isAnd, const char* name, Var* r, std::vector<Var*> vars) {
    // r = and(x) = or(x) = x.  SCIP's or-constraint of one operand, without
    // presolve, has accepted r = 1 with x = 0 (a point that violates it
    // reported optimal); the equation says the same exactly.
    if (vars.size() == 1) return linear(name, {r, vars[0]}, {1.0, -1.0}, 0.0, 0.0);
    Cons* c = nullptr;
    auto create = isAnd ? api_.SCIPcreateConsBasicAnd : api_.SCIPcreateConsBasicOr;
    check(create(scip_, &c, name, r, static_cast<int>(vars.size()), vars.data()), "SCIPcreateConsBasicAnd/Or");
    add(c);
}

void ProblemBuilder::nonlinear(const char* name, const ExprRef& e, double lo, double hi) {
    Cons* c = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateConsBasicNonlinear, scip_, &c, name, e.get(), inst_.bound(lo), inst_.bound(hi));
    add(c);
}

void ProblemBuilder::forbidMultiAggregation(Var* v) { VDL_SCIP_CALL(api_, SCIPmarkDoNotMultaggrVar, scip_, v); }

// The result is not released, unlike in newVar: SCIPgetNegatedVar gives the caller no reference of
// its own.
Var* ProblemBuilder::negated(Var* z) {
    Var* n = nullptr;
    VDL_SCIP_CALL(api_, SCIPgetNegatedVar, scip_, z, &n);
    return n;
}

void ProblemBuilder::keepAsVariables(const std::vector<Var*>& vars) {
    for (Var* v : vars) {
        // SCIP keeps separate marks for replacement by one variable and by a sum of several, so
        // both are set.
        VDL_SCIP_CALL(api_, SCIPmarkDoNotAggrVar, scip_, v);
        forbidMultiAggregation(v);
    }
}

ExprRef ProblemBuilder::var(Var* v) {
    Expr* e = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateExprVar, scip_, &e, v, nullptr, nullptr);
    return ExprRef(inst_, e);
}

// Leaf for an NLP, which knows its variables by position; rows of the problem itself take var()
// instead.
ExprRef ProblemBuilder::index(int j) {
    Expr* e = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateExprVaridx, scip_, &e, j, nullptr, nullptr);
    return ExprRef(inst_, e);
}

ExprRef ProblemBuilder::product(const ExprRef& a, const ExprRef& b) {
    // A local array is enough: SCIP copies the child pointers and takes its own reference to each
    // child, so a and b may be released once the product exists.
    Expr* factors[2] = {a.get(), b.get()};
    Expr* e = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateExprProduct, scip_, &e, 2, factors, 1.0, nullptr, nullptr);
    return ExprRef(inst_, e);
}

ExprRef ProblemBuilder::abs(const ExprRef& child) {
    Expr* e = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateExprAbs, scip_, &e, child.get(), nullptr, nullptr);
    return ExprRef(inst_, e);
}

ExprRef ProblemBuilder::power(const ExprRef& child, double exponent) {
    Expr* e = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateExprPow, scip_, &e, child.get(), exponent, nullptr, nullptr);
    return ExprRef(inst_, e);
}

// coefs needs at least one entry per term, as the count passed to SCIP comes from terms alone.
ExprRef ProblemBuilder::sum(const std::vector<ExprRef>& terms, std::vector<double> coefs, double constant) {
    std::vector<Expr*> children;
    for (const ExprRef& t : terms) children.push_back(t.get());
    Expr* e = nullptr;
    VDL_SCIP_CALL(api_, SCIPcreateExprSum, scip_, &e, static_cast<int>(children.size()), children.data(), coefs.data(),
                  constant, nullptr, nullptr);
    return ExprRef(inst_, e);
}

}  // namespace vdl::scip
