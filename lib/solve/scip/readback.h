// SCIP's transformed problem read back as a model of ours: the active
// variables become columns, the constraints rows, quadratic rows, SOS and
// general constraints of the same meaning.  Whatever cannot be stated
// exactly throws Unreadable: the caller refuses rather than hand out a model
// that differs from SCIP's.
#pragma once
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solve/scip/engine.h"

namespace vdl::scip {

struct Unreadable {
    std::string what;
};

// constant + sum coef * column over the presolved model's columns.
struct Affine {
    std::map<int, double> terms;
    double constant = 0.0;
    void add(const Affine& a, double scale);
};

// A polynomial of degree at most 2 over the presolved model's columns.
struct Quadratic {
    Affine linear;
    std::map<std::pair<int, int>, double> products;  // (i, j) with i <= j
    void add(const Quadratic& q, double scale);
};

// The one column of `a` when it is that column with coefficient 1, else -1.
inline int soleColumn(const Affine& a) {
    if (a.constant != 0.0 || a.terms.size() != 1 || a.terms.begin()->second != 1.0) return -1;
    return a.terms.begin()->first;
}

inline Quadratic fromAffine(Affine a) {
    Quadratic q;
    q.linear = std::move(a);
    return q;
}

inline Quadratic ofColumn(int j) {
    Affine a;
    a.terms[j] = 1.0;
    return fromAffine(std::move(a));
}

class Readback {
public:
    Readback(Instance& inst, ModelState& d) : inst_(inst), api_(inst.api), scip_(inst.get()), d_(d) {}

    // The active variables as columns, named by `names` where a variable is
    // an original one's image, with objective coefficients times objScale.
    void columns(const std::unordered_map<Var*, std::string>& names, double objScale);
    // Every constraint of the transformed problem.
    void constraints();

    // Any variable of the transformed problem (fixed, aggregated, negated,
    // ...) in the presolved columns.
    Affine resolve(Var* v) const;
    // The product of two affine forms.
    static Quadratic product(const Affine& a, const Affine& b);

private:
    void linear(Cons* c, const std::string& name);
    // SCIP's special kinds of linear rows: set partitioning, packing and
    // covering, clauses, knapsacks and variable bounds.
    void setppc(Cons* c, const std::string& name);
    void logicor(Cons* c, const std::string& name);
    void knapsack(Cons* c, const std::string& name);
    void varbound(Cons* c, const std::string& name);
    Affine sum(Var** vars, int n) const;
    void nonlinear(Cons* c, const std::string& name);
    void sos(Cons* c, int type);
    void indicator(Cons* c, const std::string& name);
    void disjunction(Cons* c);
    void logical(Cons* c, bool isAnd, const std::string& name);

    // lo <= q <= hi as a linear row or quadratic rows.
    void bounded(const Quadratic& q, double lo, double hi, const std::string& name);
    void row(const Affine& a, double lo, double hi, const std::string& name);
    // A column equal to `a`: the column itself when `a` is one, else a new
    // column (binary when `binary`) held to it by a row.
    int lift(const Affine& a, bool binary = false);
    int lift(const Quadratic& q);
    int newColumn(double lb, double ub, char type);

    // Expressions of SCIP's nonlinear constraints.
    Quadratic expression(Expr* e);
    Quadratic power(Expr* e, Expr* base);
    Quadratic times(const Quadratic& a, const Quadratic& b);
    Quadratic absolute(const Quadratic& arg);
    Quadratic squareRoot(const Quadratic& arg);

    double fromScip(double v) const { return inst_.fromScip(v); }

    Instance& inst_;
    const Api& api_;
    Scip* scip_;
    ModelState& d_;
    std::unordered_map<Var*, int> column_;
    int made_ = 0;  // columns and rows of the readback's own
};

}  // namespace vdl::scip
