// Piecewise-linear objective terms f(x): breakpoints (x_k, y_k) with x
// non-decreasing, the first and last pieces continued beyond them (with
// slope 0 where the end piece is a jump); a repeated identical point counts
// once.  Two points with the same x make a jump: at that x the function
// takes the first or the last value given there.  A column t carries f(x)
// in objective 0.
//
// Convex in the direction the objective is optimised (convex when
// minimised, concave when maximised, no jumps): t lies above (below) every
// piece's line, t >= y_k + s_k (x - x_k), and the optimisation pushes t onto
// the function.  No binaries, and the variable may be unbounded.
//
// Otherwise, as for piecewise-linear constraints y = f(x) (addPwlGraph),
// the incremental form over the breakpoints, with the domain's ends
// [lb, ub] added as breakpoints where the bounds reach beyond the first or
// last one (so those bounds must be finite):
//     x = x_0 + sum d_k (x_(k+1) - x_k),  y = y_0 + sum d_k (y_(k+1) - y_k),
//     0 <= d_k <= 1,  d_(k+1) <= z_k <= d_k,  z_k binary,
// segment k + 1 starting only once segment k is full.  A jump is a segment of
// zero width whose d_k is itself binary, so y takes the first or the last
// value at its x (at an end of the domain too).  Its relaxation is the
// convex hull of the graph, so that branching halves the domain.
//
// Where x has no finite bound on a side, there is no such end: an engine
// that takes SOS sets (SCIP) gets the convex combination over the
// breakpoints with a column mu >= 0 on each open side continuing its end
// piece (slope s), outside the sum, all in one SOS2 set
// (mu_L, l_0, ..., l_k, mu_R):
//     x = sum l_i x_i - mu_L + mu_R,  y = sum l_i y_i - s_L mu_L + s_R mu_R,
//     sum l_i = 1,  l_i >= 0,
// so mu_R may be nonzero only beside l_k, which is then 1 (no big-M); the
// two points of a jump form an SOS1 set, so y takes one of their values.
// Without SOS sets the model is refused (the engine choice sends it to SCIP).  Through
// the weaker convex-combination form that objective terms had (x = sum l_k
// x_k, t = sum l_k y_k, l_k <= the binaries of the pieces at point k),
// SCIP's root cuts (Gomory, MIR, aggregation) or its propagation lost the
// optimum of small MIPs (tools/scip_faults/pwl_convex_combination.py).
#include <algorithm>
#include <utility>

#include "reform/solver_model.h"

namespace vdl {
namespace {

// The breakpoints with repeated identical points merged, and the slopes
// continued beyond the ends.
struct Pieces {
    std::vector<double> x, y;
    double slopeLeft = 0.0, slopeRight = 0.0;
    bool jumps = false;

    explicit Pieces(const PwlObj& f) {
        for (size_t k = 0; k < f.x.size(); ++k) {
            if (!x.empty() && x.back() == f.x[k] && y.back() == f.y[k]) continue;
            if (!x.empty() && x.back() == f.x[k]) jumps = true;
            x.push_back(f.x[k]);
            y.push_back(f.y[k]);
        }
        const size_t last = x.size() - 1;
        if (last > 0 && x[1] > x[0]) slopeLeft = slope(0);
        if (last > 0 && x[last] > x[last - 1]) slopeRight = slope(last - 1);
    }
    double slope(size_t k) const { return (y[k + 1] - y[k]) / (x[k + 1] - x[k]); }
    size_t size() const { return x.size(); }

    // sign * f is convex: no jumps and sign * slopes non-decreasing.
    bool convexFor(int sign) const {
        if (jumps) return false;
        for (size_t k = 0; k + 2 < size(); ++k)
            if (sign * slope(k + 1) < sign * slope(k)) return false;
        return true;
    }
};

// sign * t >= sign * (y_k + s (x - x_k)) for the line of every piece.
void addEpigraph(SolverModel& sm, int col, int t, const Pieces& p, int sign) {
    auto line = [&](double s, double xk, double yk) {
        sm.addGreaterEqual({{t, static_cast<double>(sign)}, {col, -sign * s}}, sign * (yk - s * xk));
    };
    if (p.size() == 1) line(0.0, p.x[0], p.y[0]);
    for (size_t k = 0; k + 1 < p.size(); ++k) line(p.slope(k), p.x[k], p.y[k]);
}

// Adds the ends of the domain of `col` as breakpoints where they reach
// beyond the first or last one; 0 or the refusal of an infinite bound
// (with `openEnds`, an infinite bound is left to the caller).
int extendToDomain(SolverModel& sm, int col, Pieces& p, bool openEnds = false) {
    const double lo = sm.lower(col), hi = sm.upper(col);
    if (lo < p.x.front() && !(openEnds && SolverModel::infinite(lo))) {
        if (SolverModel::infinite(lo)) return sm.refuseUnbounded(col, false);
        p.y.insert(p.y.begin(), p.y.front() + p.slopeLeft * (lo - p.x.front()));
        p.x.insert(p.x.begin(), lo);
    }
    if (hi > p.x.back() && !(openEnds && SolverModel::infinite(hi))) {
        if (SolverModel::infinite(hi)) return sm.refuseUnbounded(col, true);
        p.y.push_back(p.y.back() + p.slopeRight * (hi - p.x.back()));
        p.x.push_back(hi);
    }
    return 0;
}

}  // namespace

double pwlValue(const PwlObj& f, double x) {
    const Pieces p(f);
    if (x <= p.x.front()) return p.y.front() + p.slopeLeft * (x - p.x.front());
    if (x >= p.x.back()) return p.y.back() + p.slopeRight * (x - p.x.back());
    const size_t k = static_cast<size_t>(std::upper_bound(p.x.begin(), p.x.end(), x) - p.x.begin()) - 1;
    return p.y[k] + p.slope(k) * (x - p.x[k]);
}

namespace {

// The breakpoints of p without those inside a jump: at an x given more
// than twice only the first and last values count.
void outerPoints(const Pieces& p, std::vector<double>& xs, std::vector<double>& ys) {
    for (size_t k = 0; k < p.size(); ++k) {
        const bool inner = k > 0 && k + 1 < p.size() && p.x[k - 1] == p.x[k] && p.x[k + 1] == p.x[k];
        if (inner) continue;
        xs.push_back(p.x[k]);
        ys.push_back(p.y[k]);
    }
}

// The SOS2 form over x's open sides (see the header comment).
void addOpenGraph(SolverModel& sm, int xcol, int ycol, const Pieces& p) {
    std::vector<double> xs, ys;
    outerPoints(p, xs, ys);
    std::vector<Term> xsum{{xcol, -1.0}}, ysum{{ycol, -1.0}}, weights;
    std::vector<int> set;
    auto open = [&](double direction, double slope) {
        const int mu = sm.addColumn(0.0, kInfinity, false);
        xsum.push_back({mu, direction});
        ysum.push_back({mu, direction * slope});
        set.push_back(mu);
    };
    if (SolverModel::infinite(sm.lower(xcol))) open(-1.0, p.slopeLeft);
    for (size_t k = 0; k < xs.size(); ++k) {
        const int weight = sm.addColumn(0.0, 1.0, false);
        xsum.push_back({weight, xs[k]});
        ysum.push_back({weight, ys[k]});
        weights.push_back({weight, 1.0});
        if (k > 0 && xs[k] == xs[k - 1]) sm.addSos(1, {set.back(), weight});
        set.push_back(weight);
    }
    if (SolverModel::infinite(sm.upper(xcol))) open(1.0, p.slopeRight);
    sm.addEqual(std::move(xsum), 0.0);
    sm.addEqual(std::move(ysum), 0.0);
    sm.addEqual(std::move(weights), 1.0);
    sm.addSos(2, std::move(set));
}

}  // namespace

int addPwlGraph(SolverModel& sm, int xcol, int ycol, const PwlObj& f) {
    Pieces p(f);
    const bool openEnds =
        sm.native.sos && (SolverModel::infinite(sm.lower(xcol)) || SolverModel::infinite(sm.upper(xcol)));
    if (int rc = extendToDomain(sm, xcol, p, openEnds)) return rc;
    if (openEnds) {
        addOpenGraph(sm, xcol, ycol, p);
        return 0;
    }
    std::vector<double> xs, ys;
    outerPoints(p, xs, ys);
    std::vector<Term> xsum{{xcol, -1.0}}, ysum{{ycol, -1.0}};
    int previousFull = -1;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const bool jump = xs[k + 1] == xs[k];
        const int fill = sm.addColumn(0.0, 1.0, jump);
        xsum.push_back({fill, xs[k + 1] - xs[k]});
        ysum.push_back({fill, ys[k + 1] - ys[k]});
        if (previousFull >= 0) sm.addLessEqual({{fill, 1.0}, {previousFull, -1.0}}, 0.0);
        if (k + 2 == xs.size()) break;
        const int full = jump ? fill : sm.addBinary();
        if (!jump) sm.addLessEqual({{full, 1.0}, {fill, -1.0}}, 0.0);
        previousFull = full;
    }
    sm.addEqual(std::move(xsum), -xs.front());
    sm.addEqual(std::move(ysum), -ys.front());
    return 0;
}

namespace {

// f(x) computed in long double, for bounds rounded outward from it: the
// piece that holds x (an end piece continued beyond the breakpoints, flat
// where it is a jump).
long double preciseValue(const Pieces& p, double x) {
    const size_t last = p.size() - 1;
    size_t k;  // the piece's left breakpoint
    if (x <= p.x.front()) {
        if (p.slopeLeft == 0.0) return p.y.front();
        k = 0;
    } else if (x >= p.x.back()) {
        if (p.slopeRight == 0.0) return p.y.back();
        k = last - 1;
    } else {
        k = static_cast<size_t>(std::upper_bound(p.x.begin(), p.x.end(), x) - p.x.begin()) - 1;
    }
    const long double x0 = p.x[k], y0 = p.y[k];
    return y0 + (p.y[k + 1] - y0) * (x - x0) / (p.x[k + 1] - x0);
}

}  // namespace

std::pair<double, double> pwlRange(const PwlObj& f, double lo, double hi) {
    const Pieces p(f);
    double least = kInfinity, greatest = -kInfinity;
    auto take = [&](double low, double high) {
        least = std::min(least, low);
        greatest = std::max(greatest, high);
    };
    auto takeAt = [&](double x) {
        const long double v = preciseValue(p, x);
        take(roundOutward(v, -1), roundOutward(v, 1));
    };
    // Where the domain reaches without limit beyond an end, the end piece's
    // slope (outward) decides which side f has no bound on; a flat end piece
    // keeps the end breakpoint's value, taken with the breakpoints.
    auto endless = [&](double outwardSlope) {
        if (outwardSlope > 0.0) greatest = kInfinity;
        if (outwardSlope < 0.0) least = -kInfinity;
    };
    if (SolverModel::infinite(lo)) endless(-p.slopeLeft);
    else takeAt(lo);
    if (SolverModel::infinite(hi)) endless(p.slopeRight);
    else takeAt(hi);
    for (size_t k = 0; k < p.size(); ++k)
        if (p.x[k] >= lo && p.x[k] <= hi) take(p.y[k], p.y[k]);
    return {least, greatest};
}

int reformPwlObjective(SolverModel& sm, int col, const PwlObj& f, int sign) {
    const Pieces p(f);
    const bool convex = p.convexFor(sign >= 0 ? 1 : -1);
    // The column t carrying f(x) gets the range of f: HiGHS's root cuts have
    // cut off the optimum of a small MIP through a free column t (without
    // presolve), and bounds also tighten the relaxation.
    const auto [least, greatest] = pwlRange(f, sm.lower(col), sm.upper(col));
    const int t = sm.addColumn(least, greatest, false, 1.0);
    sm.pwl.push_back({col, t, convex});
    if (convex) {
        addEpigraph(sm, col, t, p, sign >= 0 ? 1 : -1);
        return 0;
    }
    return addPwlGraph(sm, col, t, f);
}

}  // namespace vdl
