// SCIP's nonlinear rows after presolve: expressions of degree up to 2 as
// linear or quadratic rows, with a column of its own (and its defining row
// or general constraint) for every part of higher degree, absolute value or
// square root.  Other kinds of expressions cannot be stated exactly.
#include <cmath>

#include "solve/scip/readback.h"
#include "store/genconstr_kinds.h"

namespace vdl::scip {

void Readback::nonlinear(Cons* c, const std::string& name) {
    bounded(expression(api_.SCIPgetExprNonlinear(c)), fromScip(api_.SCIPgetLhsNonlinear(c)),
            fromScip(api_.SCIPgetRhsNonlinear(c)), name);
}

Quadratic Readback::expression(Expr* e) {
    const std::string kind = api_.SCIPexprhdlrGetName(api_.SCIPexprGetHdlr(e));
    const int n = api_.SCIPexprGetNChildren(e);
    Expr** children = api_.SCIPexprGetChildren(e);
    if (kind == "var") return fromAffine(resolve(api_.SCIPgetVarExprVar(e)));
    if (kind == "val") {
        Quadratic q;
        q.linear.constant = api_.SCIPgetValueExprValue(e);
        return q;
    }
    if (kind == "sum") {
        const Real* coefs = api_.SCIPgetCoefsExprSum(e);
        Quadratic q;
        q.linear.constant = api_.SCIPgetConstantExprSum(e);
        for (int k = 0; k < n; ++k) q.add(expression(children[k]), coefs[k]);
        return q;
    }
    if (kind == "prod") {
        Quadratic q;
        q.linear.constant = api_.SCIPgetCoefExprProduct(e);
        for (int k = 0; k < n; ++k) q = times(q, expression(children[k]));
        return q;
    }
    if (kind == "pow" && n == 1) return power(e, children[0]);
    if (kind == "abs" && n == 1) return absolute(expression(children[0]));
    throw Unreadable{"an expression of SCIP's kind '" + kind + "'"};
}

// Whole exponents as products, 0.5 as a square root.
Quadratic Readback::power(Expr* e, Expr* base) {
    const double p = api_.SCIPgetExponentExprPow(e);
    const Quadratic b = expression(base);
    if (p == 0.5) return squareRoot(b);
    if (p < 1.0 || p != std::floor(p) || p > 64.0)
        throw Unreadable{"a power with exponent " + std::to_string(p)};
    Quadratic q = b;
    for (int k = 1; k < static_cast<int>(p); ++k) q = times(q, b);
    return q;
}

// A constant factor scales the other; a factor with products of its own
// becomes a column first.
Quadratic Readback::times(const Quadratic& a, const Quadratic& b) {
    const bool aConstant = a.products.empty() && a.linear.terms.empty();
    if (aConstant || (b.products.empty() && b.linear.terms.empty())) {
        Quadratic q;
        q.add(aConstant ? b : a, aConstant ? a.linear.constant : b.linear.constant);
        return q;
    }
    const Affine x = a.products.empty() ? a.linear : ofColumn(lift(a)).linear;
    const Affine y = b.products.empty() ? b.linear : ofColumn(lift(b)).linear;
    return product(x, y);
}

Quadratic Readback::absolute(const Quadratic& arg) {
    const int u = lift(arg);
    const int r = newColumn(0.0, kInfinity, 'C');
    GenConstr g;
    g.type = kGenAbs;
    g.resvar = r;
    g.vars = {u};
    d_.genconstrs.push_back(std::move(g));
    return ofColumn(r);
}

// sqrt(sum c_i x_i^2) with c_i > 0 as the 2-norm of the columns
// sqrt(c_i) x_i; any other argument as r >= 0 with r^2 = arg.
Quadratic Readback::squareRoot(const Quadratic& arg) {
    bool squares = arg.linear.terms.empty() && arg.linear.constant == 0.0 && !arg.products.empty();
    for (const auto& [ij, v] : arg.products) squares = squares && ij.first == ij.second && v > 0.0;
    const int r = newColumn(0.0, kInfinity, 'C');
    if (squares) {
        GenConstr g;
        g.type = kGenNorm;
        g.resvar = r;
        g.params = {2.0};
        for (const auto& [ij, v] : arg.products) {
            Affine scaled;
            scaled.terms[ij.first] = std::sqrt(v);
            g.vars.push_back(lift(scaled));
        }
        d_.genconstrs.push_back(std::move(g));
        return ofColumn(r);
    }
    Quadratic gap = arg;
    gap.products[{r, r}] -= 1.0;
    bounded(gap, 0.0, 0.0, "");
    return ofColumn(r);
}

}  // namespace vdl::scip
