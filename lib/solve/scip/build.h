// Adding to a SCIP problem: variables, rows of SCIP's constraint kinds and
// expressions, each call checked (a failure throws CallFailed).
#pragma once
#include <utility>
#include <vector>

#include "solve/scip/engine.h"

namespace vdl::scip {

// One reference to an expression, released with the object.
class ExprRef {
public:
    ExprRef(const Instance& inst, Expr* e) : inst_(&inst), e_(e) {}
    ExprRef(ExprRef&& o) noexcept : inst_(o.inst_), e_(std::exchange(o.e_, nullptr)) {}
    ExprRef(const ExprRef&) = delete;
    ExprRef& operator=(const ExprRef&) = delete;
    ExprRef& operator=(ExprRef&&) = delete;
    ~ExprRef() {
        if (e_) inst_->api.SCIPreleaseExpr(inst_->get(), &e_);
    }
    Expr* get() const { return e_; }

private:
    const Instance* inst_;
    Expr* e_;
};

class ProblemBuilder {
public:
    explicit ProblemBuilder(Instance& inst) : inst_(inst), api_(inst.api), scip_(inst.get()) {}

    Var* newVar(const char* name, double lb, double ub, double cost, int type);
    Var* newBinary() { return newVar("", 0.0, 1.0, 0.0, kBinary); }
    // lo <= a'x <= hi.
    void linear(const char* name, std::vector<Var*> vars, std::vector<double> vals, double lo, double hi);
    // OR of bound literals: var <= bound (kUpper) or var >= bound (kLower).
    void disjunction(std::vector<Var*> vars, std::vector<int> types, std::vector<double> bounds);
    // lo <= sum lin + sum quad coef * x1 * x2 <= hi.
    void quadratic(const char* name, std::vector<Var*> linVars, std::vector<double> linVals, std::vector<Var*> q1,
                   std::vector<Var*> q2, std::vector<double> qVals, double lo, double hi);
    // z = 1  =>  a'x <= rhs (z may be a negated binary).
    void indicator(const char* name, Var* z, std::vector<Var*> vars, std::vector<double> vals, double rhs);
    void sos(int type, std::vector<Var*> vars, std::vector<double> weights);
    // r = AND(vars) or r = OR(vars) over binaries.
    void logical(bool isAnd, const char* name, Var* r, std::vector<Var*> vars);
    // lo <= e <= hi.
    void nonlinear(const char* name, const ExprRef& e, double lo, double hi);
    // Keeps SCIP's presolve from replacing v by a sum of other variables.
    void forbidMultiAggregation(Var* v);
    // The negated binary 1 - z.
    Var* negated(Var* z);
    // Keeps presolve from replacing the variables by others (aggregation).
    void keepAsVariables(const std::vector<Var*>& vars);

    ExprRef var(Var* v);
    ExprRef index(int j);  // variable j of an NLP problem
    ExprRef product(const ExprRef& a, const ExprRef& b);
    ExprRef abs(const ExprRef& child);
    ExprRef power(const ExprRef& child, double exponent);
    // constant + sum coefs[i] * terms[i]
    ExprRef sum(const std::vector<ExprRef>& terms, std::vector<double> coefs, double constant = 0.0);

    Instance& instance() { return inst_; }

private:
    void add(Cons* cons);

    Instance& inst_;
    const Api& api_;
    Scip* scip_;
};

// The solver model's general constraints SCIP takes in its own kinds (or as
// expressions) over the problem's variables `vars` (the solver model's
// columns); 0 or a refusal recorded on the model.
int addNativeGenConstrs(VDLmodel* model, const SolverLp& lp, ProblemBuilder& b, const std::vector<Var*>& vars);

}  // namespace vdl::scip
