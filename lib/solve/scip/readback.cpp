// The transformed problem after SCIPpresolve as a model of ours.  Variables
// that presolve fixed, aggregated, negated or replaced by a sum of others
// are written out in the active variables (resolve).  A constraint kind of
// ours states each of SCIP's constraints: linear rows (SCIP's special kinds
// of linear rows among them); nonlinear rows as
// linear or quadratic rows, with a column of its own (and its defining row
// or general constraint) for every part of degree above 2, absolute value or
// square root; SOS; SCIP's indicator (binary = 1 => slack <= 0, the slack
// being in the indicator's linear row) as an indicator constraint; bound
// disjunctions as semi-continuous columns where they say "0 or within a
// range", else one indicator binary per literal; and, or.
#include <algorithm>
#include <cmath>

#include "derive/derive.h"
#include "solve/scip/readback.h"
#include "store/genconstr_kinds.h"

namespace vdl::scip {

void Affine::add(const Affine& a, double scale) {
    constant += scale * a.constant;
    for (const auto& [j, v] : a.terms) {
        double& t = terms[j];
        t += scale * v;
        if (t == 0.0) terms.erase(j);
    }
}

void Quadratic::add(const Quadratic& q, double scale) {
    linear.add(q.linear, scale);
    for (const auto& [ij, v] : q.products) {
        double& t = products[ij];
        t += scale * v;
        if (t == 0.0) products.erase(ij);
    }
}

namespace {

// The one column of `a` when it is that column with coefficient 1.
int soleColumn(const Affine& a) {
    if (a.constant != 0.0 || a.terms.size() != 1 || a.terms.begin()->second != 1.0) return -1;
    return a.terms.begin()->first;
}

Quadratic fromAffine(Affine a) {
    Quadratic q;
    q.linear = std::move(a);
    return q;
}

Quadratic ofColumn(int j) {
    Affine a;
    a.terms[j] = 1.0;
    return fromAffine(std::move(a));
}

}  // namespace

Quadratic Readback::product(const Affine& a, const Affine& b) {
    Quadratic q;
    q.linear.constant = a.constant * b.constant;
    for (const auto& [j, v] : b.terms) q.linear.terms[j] += a.constant * v;
    for (const auto& [j, v] : a.terms) q.linear.terms[j] += b.constant * v;
    for (auto it = q.linear.terms.begin(); it != q.linear.terms.end();)
        it = it->second == 0.0 ? q.linear.terms.erase(it) : std::next(it);
    for (const auto& [i, u] : a.terms)
        for (const auto& [j, v] : b.terms) q.products[{std::min(i, j), std::max(i, j)}] += u * v;
    return q;
}

// ------------------------------------------------------------------ columns

void Readback::columns(const std::unordered_map<Var*, std::string>& names, double objScale) {
    const int n = api_.SCIPgetNVars(scip_);
    Var** vars = api_.SCIPgetVars(scip_);
    for (int k = 0; k < n; ++k) {
        Var* v = vars[k];
        const int type = api_.SCIPvarGetType(v);
        const char vtype = type == kBinary ? 'B' : type == kContinuous ? 'C' : 'I';
        auto named = names.find(v);
        std::string name = named != names.end() ? named->second : "presolve_c" + std::to_string(k);
        column_[v] = appendColumn(d_, fromScip(api_.SCIPvarGetLbGlobal(v)), fromScip(api_.SCIPvarGetUbGlobal(v)),
                                  objScale * api_.SCIPvarGetObj(v), vtype, Name(name));
    }
}

Affine Readback::resolve(Var* v) const {
    Affine a;
    switch (api_.SCIPvarGetStatus(v)) {
        case kVarLoose:
        case kVarColumn: {
            auto it = column_.find(v);
            if (it == column_.end()) throw Unreadable{"a variable outside the presolved problem"};
            a.terms[it->second] = 1.0;
            return a;
        }
        case kVarFixed: a.constant = api_.SCIPvarGetLbGlobal(v); return a;
        case kVarAggregated:
            a.add(resolve(api_.SCIPvarGetAggrVar(v)), api_.SCIPvarGetAggrScalar(v));
            a.constant += api_.SCIPvarGetAggrConstant(v);
            return a;
        case kVarMultAggr: {
            Var** parts = api_.SCIPvarGetMultaggrVars(v);
            const Real* scalars = api_.SCIPvarGetMultaggrScalars(v);
            for (int k = 0; k < api_.SCIPvarGetMultaggrNVars(v); ++k) a.add(resolve(parts[k]), scalars[k]);
            a.constant += api_.SCIPvarGetMultaggrConstant(v);
            return a;
        }
        case kVarNegated:
            a.add(resolve(api_.SCIPvarGetNegationVar(v)), -1.0);
            a.constant += api_.SCIPvarGetNegationConstant(v);
            return a;
        default: throw Unreadable{"a variable of the original problem"};
    }
}

int Readback::newColumn(double lb, double ub, char type) {
    return appendColumn(d_, lb, ub, 0.0, type, Name("presolve_aux" + std::to_string(made_++)));
}

int Readback::lift(const Affine& a, bool binary) {
    const int sole = soleColumn(a);
    if (sole >= 0 && (!binary || d_.cols.vtype[static_cast<size_t>(sole)] == 'B')) return sole;
    const int w = binary ? newColumn(0.0, 1.0, 'B') : newColumn(-kInfinity, kInfinity, 'C');
    Affine gap = a;
    gap.terms[w] -= 1.0;
    row(gap, 0.0, 0.0, "");
    return w;
}

int Readback::lift(const Quadratic& q) {
    if (q.products.empty()) return lift(q.linear);
    const int w = newColumn(-kInfinity, kInfinity, 'C');
    Quadratic gap = q;
    gap.linear.terms[w] -= 1.0;
    bounded(gap, 0.0, 0.0, "");
    return w;
}

// -------------------------------------------------------------------- rows

void Readback::row(const Affine& a, double lo, double hi, const std::string& name) {
    lo -= a.constant;
    hi -= a.constant;
    const bool hasLo = lo > -kInfinity, hasHi = hi < kInfinity;
    if (!hasLo && !hasHi) return;
    std::vector<int> ind;
    std::vector<double> val;
    for (const auto& [j, v] : a.terms) {
        ind.push_back(j);
        val.push_back(v);
    }
    const char sense = lo == hi ? '=' : hasHi ? '<' : '>';
    appendRow(d_, ind, val, sense, sense == '>' ? lo : hi, Name(name));
    if (sense == '<' && hasLo) d_.rows.rangeLower.back() = lo;
}

void Readback::bounded(const Quadratic& q, double lo, double hi, const std::string& name) {
    if (q.products.empty()) return row(q.linear, lo, hi, name);
    QConstr c;
    for (const auto& [j, v] : q.linear.terms) {
        c.lind.push_back(j);
        c.lval.push_back(v);
    }
    for (const auto& [ij, v] : q.products) {
        c.q.row.push_back(ij.first);
        c.q.col.push_back(ij.second);
        c.q.val.push_back(v);
    }
    c.name = name;
    lo -= q.linear.constant;
    hi -= q.linear.constant;
    auto add = [&](char sense, double rhs) {
        c.sense = sense;
        c.rhs = rhs;
        d_.qconstrs.push_back(c);
    };
    if (lo == hi) return add('=', lo);
    if (lo > -kInfinity) add('>', lo);
    if (hi < kInfinity) add('<', hi);
}

// ------------------------------------------------------------- constraints

void Readback::constraints() {
    const int m = api_.SCIPgetNConss(scip_);
    Cons** conss = api_.SCIPgetConss(scip_);
    for (int k = 0; k < m; ++k) {
        Cons* c = conss[k];
        const std::string kind = api_.SCIPconshdlrGetName(api_.SCIPconsGetHdlr(c));
        const char* given = api_.SCIPconsGetName(c);
        const std::string name = given ? given : "";
        if (kind == "linear") linear(c, name);
        else if (kind == "setppc") setppc(c, name);
        else if (kind == "logicor") logicor(c, name);
        else if (kind == "knapsack") knapsack(c, name);
        else if (kind == "varbound") varbound(c, name);
        else if (kind == "nonlinear") nonlinear(c, name);
        else if (kind == "SOS1") sos(c, 1);
        else if (kind == "SOS2") sos(c, 2);
        else if (kind == "indicator") indicator(c, name);
        else if (kind == "bounddisjunction") disjunction(c);
        else if (kind == "and" || kind == "or") logical(c, kind == "and", name);
        else throw Unreadable{"a constraint of SCIP's kind '" + kind + "'"};
    }
}

void Readback::linear(Cons* c, const std::string& name) {
    Var** vars = api_.SCIPgetVarsLinear(scip_, c);
    const Real* vals = api_.SCIPgetValsLinear(scip_, c);
    Affine a;
    for (int k = 0; k < api_.SCIPgetNVarsLinear(scip_, c); ++k) a.add(resolve(vars[k]), vals[k]);
    row(a, fromScip(api_.SCIPgetLhsLinear(scip_, c)), fromScip(api_.SCIPgetRhsLinear(scip_, c)), name);
}

Affine Readback::sum(Var** vars, int n) const {
    Affine a;
    for (int k = 0; k < n; ++k) a.add(resolve(vars[k]), 1.0);
    return a;
}

void Readback::setppc(Cons* c, const std::string& name) {
    const int type = api_.SCIPgetTypeSetppc(scip_, c);
    row(sum(api_.SCIPgetVarsSetppc(scip_, c), api_.SCIPgetNVarsSetppc(scip_, c)), type == kPacking ? -kInfinity : 1.0,
        type == kCovering ? kInfinity : 1.0, name);
}

void Readback::logicor(Cons* c, const std::string& name) {
    row(sum(api_.SCIPgetVarsLogicor(scip_, c), api_.SCIPgetNVarsLogicor(scip_, c)), 1.0, kInfinity, name);
}

void Readback::knapsack(Cons* c, const std::string& name) {
    Var** vars = api_.SCIPgetVarsKnapsack(scip_, c);
    const Longint* weights = api_.SCIPgetWeightsKnapsack(scip_, c);
    Affine a;
    for (int k = 0; k < api_.SCIPgetNVarsKnapsack(scip_, c); ++k)
        a.add(resolve(vars[k]), static_cast<double>(weights[k]));
    row(a, -kInfinity, static_cast<double>(api_.SCIPgetCapacityKnapsack(scip_, c)), name);
}

void Readback::varbound(Cons* c, const std::string& name) {
    Affine a = resolve(api_.SCIPgetVarVarbound(scip_, c));
    a.add(resolve(api_.SCIPgetVbdvarVarbound(scip_, c)), api_.SCIPgetVbdcoefVarbound(scip_, c));
    row(a, fromScip(api_.SCIPgetLhsVarbound(scip_, c)), fromScip(api_.SCIPgetRhsVarbound(scip_, c)), name);
}

void Readback::nonlinear(Cons* c, const std::string& name) {
    bounded(expression(api_.SCIPgetExprNonlinear(c)), fromScip(api_.SCIPgetLhsNonlinear(c)),
            fromScip(api_.SCIPgetRhsNonlinear(c)), name);
}

// A member that is a multiple of a column is that column (one is non-zero
// where the other is); any other member, or a column met twice, gets a
// column of its own.
void Readback::sos(Cons* c, int type) {
    const bool one = type == 1;
    const int n = one ? api_.SCIPgetNVarsSOS1(scip_, c) : api_.SCIPgetNVarsSOS2(scip_, c);
    Var** vars = one ? api_.SCIPgetVarsSOS1(scip_, c) : api_.SCIPgetVarsSOS2(scip_, c);
    const Real* weights = one ? api_.SCIPgetWeightsSOS1(scip_, c) : api_.SCIPgetWeightsSOS2(scip_, c);
    Sos set;
    set.type = type;
    for (int k = 0; k < n; ++k) {
        Affine a = resolve(vars[k]);
        int j = a.constant == 0.0 && a.terms.size() == 1 ? a.terms.begin()->first : -1;
        if (j < 0 || std::find(set.ind.begin(), set.ind.end(), j) != set.ind.end()) j = lift(a);
        set.ind.push_back(j);
        set.weight.push_back(weights ? weights[k] : k + 1.0);
    }
    d_.sos.push_back(std::move(set));
}

void Readback::indicator(Cons* c, const std::string& name) {
    const Affine z = resolve(api_.SCIPgetBinaryVarIndicator(c));
    const Affine slack = resolve(api_.SCIPgetSlackVarIndicator(c));
    if (z.terms.empty()) {
        if (z.constant > 0.5) row(slack, -kInfinity, 0.0, name);
        return;
    }
    int binary = -1, value = 1;
    const int j = z.terms.begin()->first;
    const bool isBinary = z.terms.size() == 1 && d_.cols.vtype[static_cast<size_t>(j)] == 'B';
    if (isBinary && z.constant == 0.0 && z.terms.begin()->second == 1.0) binary = j;
    if (isBinary && z.constant == 1.0 && z.terms.begin()->second == -1.0) binary = j, value = 0;
    if (binary < 0) binary = lift(z, true);
    GenConstr g;
    g.type = kGenIndicator;
    g.name = name;
    g.resvar = binary;
    for (const auto& [k, v] : slack.terms) {
        g.vars.push_back(k);
        g.coeffs.push_back(v);
    }
    g.sense = '<';
    g.params = {-slack.constant, static_cast<double>(value)};
    if (g.vars.empty()) {
        // The slack is fixed: a positive one rules the trigger out.
        if (slack.constant > 0.0) row(ofColumn(binary).linear, value ? 0.0 : 1.0, value ? 0.0 : 1.0, name);
        return;
    }
    d_.genconstrs.push_back(std::move(g));
}

// x <= 0 or x >= l (x >= 0 or x <= h) over a column x within [0, u]
// ([u, 0]) is the semi-continuous (semi-integer) column of range [l, u]
// ([u, h]).  Anything else: one binary b_k per literal, b_k = 1 => literal,
// and sum b_k >= 1.
void Readback::disjunction(Cons* c) {
    const int n = api_.SCIPgetNVarsBounddisjunction(scip_, c);
    Var** vars = api_.SCIPgetVarsBounddisjunction(scip_, c);
    const int* types = api_.SCIPgetBoundtypesBounddisjunction(scip_, c);
    const Real* bounds = api_.SCIPgetBoundsBounddisjunction(scip_, c);
    std::vector<Affine> literal;
    for (int k = 0; k < n; ++k) literal.push_back(resolve(vars[k]));
    if (n == 2 && soleColumn(literal[0]) >= 0 && soleColumn(literal[0]) == soleColumn(literal[1])) {
        const size_t j = static_cast<size_t>(soleColumn(literal[0]));
        Columns& cols = d_.cols;
        const bool plain = cols.vtype[j] == 'C' || cols.vtype[j] == 'I';
        for (int zero = 0; plain && zero < 2; ++zero) {
            const int other = 1 - zero;
            if (bounds[zero] != 0.0) continue;
            const bool above = types[zero] == kUpper && types[other] == kLower && bounds[other] > 0.0 &&
                               cols.lb[j] == 0.0;
            const bool below = types[zero] == kLower && types[other] == kUpper && bounds[other] < 0.0 &&
                               cols.ub[j] == 0.0;
            if (!above && !below) continue;
            (above ? cols.lb[j] : cols.ub[j]) = bounds[other];
            cols.vtype[j] = cols.vtype[j] == 'C' ? 'S' : 'N';
            return;
        }
    }
    std::vector<int> picks;
    for (int k = 0; k < n; ++k) {
        const bool upper = types[k] == kUpper;
        const Affine& a = literal[k];
        if (a.terms.empty()) {
            if (upper ? a.constant <= bounds[k] : a.constant >= bounds[k]) return;  // holds: the whole disjunction does
            continue;
        }
        const int b = newColumn(0.0, 1.0, 'B');
        picks.push_back(b);
        GenConstr g;
        g.type = kGenIndicator;
        g.resvar = b;
        for (const auto& [j, v] : a.terms) {
            g.vars.push_back(j);
            g.coeffs.push_back(v);
        }
        g.sense = upper ? '<' : '>';
        g.params = {bounds[k] - a.constant, 1.0};
        d_.genconstrs.push_back(std::move(g));
    }
    Affine chosen;
    for (int b : picks) chosen.terms[b] = 1.0;
    row(chosen, 1.0, kInfinity, "");
}

void Readback::logical(Cons* c, bool isAnd, const std::string& name) {
    Var* r = isAnd ? api_.SCIPgetResultantAnd(scip_, c) : api_.SCIPgetResultantOr(scip_, c);
    const int n = isAnd ? api_.SCIPgetNVarsAnd(scip_, c) : api_.SCIPgetNVarsOr(scip_, c);
    Var** vars = isAnd ? api_.SCIPgetVarsAnd(scip_, c) : api_.SCIPgetVarsOr(scip_, c);
    GenConstr g;
    g.type = isAnd ? kGenAnd : kGenOr;
    g.name = name;
    g.resvar = lift(resolve(r), true);
    for (int k = 0; k < n; ++k) g.vars.push_back(lift(resolve(vars[k]), true));
    d_.genconstrs.push_back(std::move(g));
}

// ------------------------------------------------------------- expressions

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

// A factor with products of its own becomes a column first.
Quadratic Readback::times(const Quadratic& a, const Quadratic& b) {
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
