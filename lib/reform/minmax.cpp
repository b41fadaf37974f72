// MAX and MIN, and the extremum of affine arguments that ABS and the norms
// share.
//
// r = max(v_1, ..., v_k) (MIN is the same with every value negated):
//     r >= v_i                                 for every argument
//     r <= v_i + M_i (1 - b_i),  sum b_i = 1   b_i binary: the argument r equals
// with M_i = U - L_i, U the largest value r can take (its own upper bound or
// the largest upper bound of the arguments, whichever is smaller) and L_i the
// lower bound of v_i: the smallest M the bounds allow.  An argument whose
// upper bound lies below the largest lower bound of the arguments can never
// be the maximum and gets neither row nor binary; a single remaining argument
// makes r equal to it without any binary.
#include <algorithm>

#include "store/errors.h"
#include "store/genconstr.h"
#include "reform/solver_model.h"

namespace vdl {
namespace {

struct Arg {
    int col;       // -1 for a constant
    double coef;   // value = coef * x_col (or coef alone), already times the sign
    double lo, hi; // bounds of the value
};

// Bounds of a * x for x in [lo, hi]; infinite bounds stay infinite whatever a is.
void scaledRange(double a, double lo, double hi, double& outLo, double& outHi) {
    auto times = [a](double v) { return SolverModel::infinite(v) ? std::copysign(kInfinity, a * v) : a * v; };
    outLo = a >= 0 ? times(lo) : times(hi);
    outHi = a >= 0 ? times(hi) : times(lo);
}

}  // namespace

int addExtremum(SolverModel& sm, int r, const std::vector<Term>& args, int sign) {
    if (args.empty()) return sm.refuse(VDL_ERROR_INVALID_ARGUMENT, "has neither arguments nor a finite constant");
    std::vector<Arg> v;
    for (const Term& t : args) {
        Arg a{t.col, sign * t.val, 0.0, 0.0};
        if (t.col < 0) a.lo = a.hi = a.coef;
        else scaledRange(a.coef, sm.lower(t.col), sm.upper(t.col), a.lo, a.hi);
        v.push_back(a);
    }
    const size_t best = static_cast<size_t>(
        std::max_element(v.begin(), v.end(), [](const Arg& a, const Arg& b) { return a.lo < b.lo; }) - v.begin());
    std::vector<Arg> kept;
    for (size_t i = 0; i < v.size(); ++i)
        if (i == best || v[i].hi > v[best].lo) kept.push_back(v[i]);

    // Rows in terms of rho = sign * r: rho - value_i {>=, <=} constant part.
    auto difference = [&](const Arg& a) {
        std::vector<Term> terms{{r, static_cast<double>(sign)}};
        if (a.col >= 0) terms.push_back({a.col, -a.coef});
        return terms;
    };
    auto constantPart = [](const Arg& a) { return a.col < 0 ? a.coef : 0.0; };

    if (kept.size() == 1) {
        sm.addEqual(difference(kept[0]), constantPart(kept[0]));
        return 0;
    }
    double rLo, rHi;
    scaledRange(sign, sm.lower(r), sm.upper(r), rLo, rHi);
    double largest = -kInfinity;
    for (const Arg& a : kept) largest = std::max(largest, a.hi);
    const double top = std::min(rHi, largest);
    if (SolverModel::infinite(top)) {
        for (const Arg& a : kept)
            if (SolverModel::infinite(a.hi)) return sm.refuseUnbounded(a.col, a.coef > 0);
    }
    for (const Arg& a : kept)
        if (SolverModel::infinite(a.lo)) return sm.refuseUnbounded(a.col, a.coef < 0);

    std::vector<Term> pick;
    for (const Arg& a : kept) {
        sm.addGreaterEqual(difference(a), constantPart(a));
        const double bigM = std::max(top - a.lo, 0.0);
        const int b = sm.addBinary();
        auto terms = difference(a);
        terms.push_back({b, bigM});
        sm.addLessEqual(std::move(terms), bigM + constantPart(a));
        pick.push_back({b, 1.0});
    }
    sm.addEqual(std::move(pick), 1.0);
    return 0;
}

int reformMinMax(SolverModel& sm, const GenConstr& g) {
    const bool isMax = g.type == kGenMax;
    std::vector<Term> args;
    for (int col : mergedOperands(g)) args.push_back({col, 1.0});
    const double c = genConstant(g);
    if (isMax ? c > -kInfinity : c < kInfinity) args.push_back({-1, c});
    return addExtremum(sm, g.resvar, args, isMax ? 1 : -1);
}

}  // namespace vdl
