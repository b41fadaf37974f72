// SCIP's constraints after presolve, each in a constraint kind of ours of
// the same meaning: linear rows (SCIP's special kinds of linear rows among
// them); SOS; SCIP's indicator (binary = 1 => slack <= 0, the slack being in
// the indicator's linear row) as an indicator constraint; bound disjunctions
// as semi-continuous columns where they say "0 or within a range", else one
// indicator binary per literal; and, or.  Nonlinear rows: readback_expr.cpp.
#include <algorithm>

#include "solve/scip/readback.h"
#include "store/genconstr_kinds.h"

namespace vdl::scip {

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

}  // namespace vdl::scip
