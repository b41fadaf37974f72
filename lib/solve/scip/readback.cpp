// SCIP's transformed problem read back: the active variables as columns,
// any other variable written out in them (resolve), and the rows and
// columns the readback adds of its own.
#include <cmath>

#include "derive/derive.h"
#include "solve/scip/readback.h"

namespace vdl::scip {

// A coefficient that cancels to exactly zero is erased, because other code reads an empty map as a
// constant and a single entry as a lone column: x + 2y plus -1 times x must leave just y. The
// argument has to be a different object, since entries are erased while its terms are being
// walked.
void Affine::add(const Affine& a, double scale) {
    constant += scale * a.constant;
    for (const auto& [j, v] : a.terms) {
        double& t = terms[j];
        t += scale * v;
        if (t == 0.0) terms.erase(j);
    }
}

// Products that cancel are dropped too, so an expression whose quadratic part vanishes is taken by
// bounded() and lift() as linear.
void Quadratic::add(const Quadratic& q, double scale) {
    linear.add(q.linear, scale);
    for (const auto& [ij, v] : q.products) {
        double& t = products[ij];
        t += scale * v;
        if (t == 0.0) products.erase(ij);
    }
}

// Multiplies out term by term: (2 + x)(3 + y) gives 6 + 3x + 2y + xy.
Quadratic Readback::product(const Affine& a, const Affine& b) {
    Quadratic q;
    q.linear.constant = a.constant * b.constant;
    for (const auto& [j, v] : b.terms) q.linear.terms[j] += a.constant * v;
    for (const auto& [j, v] : a.terms) q.linear.terms[j] += b.constant * v;
    // A zero constant in either factor leaves zero entries, and (x + 1)(x - 1) cancels x, so they
    // are swept out here.
    for (auto it = q.linear.terms.begin(); it != q.linear.terms.end();)
        it = it->second == 0.0 ? q.linear.terms.erase(it) : std::next(it);
    // Ordering the pair makes xy and yx share one key: (x + y)(x + y) gets a single entry of 2 for
    // xy.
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
        // resolve() looks active variables up in this map, so columns() has to run before any
        // constraint or objective is read.
        column_[v] = appendColumn(d_, fromScip(api_.SCIPvarGetLbGlobal(v)), fromScip(api_.SCIPvarGetUbGlobal(v)),
                                  objScale * api_.SCIPvarGetObj(v), vtype, Name(name));
    }
}

// Follows aggregations and negations recursively until only active columns remain: x = 2y + 3 with
// y = 1 - z comes out as 5 - 2z.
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
        // Both bounds of a fixed variable agree, so the lower one is its value.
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

// With `binary`, a lone column that is not of type 'B' still gets a new binary, and the equality
// then restricts the form to 0 or 1.
int Readback::lift(const Affine& a, bool binary) {
    const int sole = soleColumn(a);
    if (sole >= 0 && (!binary || d_.cols.vtype[static_cast<size_t>(sole)] == 'B')) return sole;
    const int w = binary ? newColumn(0.0, 1.0, 'B') : newColumn(-kInfinity, kInfinity, 'C');
    // States a - w = 0; row() moves the constant across, so 2x + 3 gives 2x - w = -3.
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
    // Only a row free on both sides is dropped. One without terms is still appended, so that an
    // impossible 0 >= 1 is not lost.
    if (!hasLo && !hasHi) return;
    std::vector<int> ind;
    std::vector<double> val;
    for (const auto& [j, v] : a.terms) {
        ind.push_back(j);
        val.push_back(v);
    }
    // A row with two different finite sides becomes '<' with its lower side in rangeLower: 1 <= x
    // + 3 <= 5 is stored as x <= 2 with lower side -2.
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
    // Differing finite sides yield two constraints with the same terms and name, one per side;
    // equal sides yield one equality.
    auto add = [&](char sense, double rhs) {
        c.sense = sense;
        c.rhs = rhs;
        d_.qconstrs.push_back(c);
    };
    if (lo == hi) return add('=', lo);
    if (lo > -kInfinity) add('>', lo);
    if (hi < kInfinity) add('<', hi);
}

}  // namespace vdl::scip
