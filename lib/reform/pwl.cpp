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
// Otherwise the convex-combination formulation over the breakpoints, with
// the domain's ends [lb, ub] added as breakpoints where the bounds reach
// beyond the first or last one (so those bounds must be finite):
//     x = sum l_k x_k,  t = sum l_k y_k,  sum l_k = 1,  l_k >= 0,
//     sum z_s = 1 over the pieces s of positive width, z_s binary, and
//     l_k <= sum of z_s over the pieces that have point k as an end.
// A jump is no piece, so at its x the first or the last value there is
// taken (values between them are not); where a jump lies at an end of the
// domain, its outer value is a choice of its own beside the pieces.
#include <algorithm>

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

int addConvexCombination(SolverModel& sm, int col, int t, Pieces p) {
    const double lo = sm.lower(col), hi = sm.upper(col);
    if (lo < p.x.front()) {
        if (SolverModel::infinite(lo)) return sm.refuseUnbounded(col, false);
        p.y.insert(p.y.begin(), p.y.front() + p.slopeLeft * (lo - p.x.front()));
        p.x.insert(p.x.begin(), lo);
    }
    if (hi > p.x.back()) {
        if (SolverModel::infinite(hi)) return sm.refuseUnbounded(col, true);
        p.y.push_back(p.y.back() + p.slopeRight * (hi - p.x.back()));
        p.x.push_back(hi);
    }
    const size_t n = p.size();
    std::vector<int> piece(n, -1);  // binary of the piece from point k to k + 1, -1 for a jump
    std::vector<Term> oneChoice;
    for (size_t k = 0; k + 1 < n; ++k)
        if (p.x[k + 1] > p.x[k]) {
            piece[k] = sm.addBinary();
            oneChoice.push_back({piece[k], 1.0});
        }
    std::vector<Term> weights, xs{{col, -1.0}}, ts{{t, -1.0}};
    for (size_t k = 0; k < n; ++k) {
        const int l = sm.addColumn(0.0, 1.0, false);
        weights.push_back({l, 1.0});
        xs.push_back({l, p.x[k]});
        ts.push_back({l, p.y[k]});
        std::vector<Term> link{{l, 1.0}};
        if (k > 0 && piece[k - 1] >= 0) link.push_back({piece[k - 1], -1.0});
        if (k + 1 < n && piece[k] >= 0) link.push_back({piece[k], -1.0});
        // A point on no piece is a jump's value at an end of the domain: a
        // choice of its own when it is the first or last value at its x.
        const bool firstAtX = k == 0 || p.x[k - 1] < p.x[k], lastAtX = k + 1 == n || p.x[k + 1] > p.x[k];
        if (link.size() == 1 && (firstAtX || lastAtX)) {
            const int alone = sm.addBinary();
            oneChoice.push_back({alone, 1.0});
            link.push_back({alone, -1.0});
        }
        sm.addLessEqual(std::move(link), 0.0);
    }
    sm.addEqual(std::move(weights), 1.0);
    sm.addEqual(std::move(xs), 0.0);
    sm.addEqual(std::move(ts), 0.0);
    sm.addEqual(std::move(oneChoice), 1.0);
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

int reformPwlObjective(SolverModel& sm, int col, const PwlObj& f, int sign) {
    const Pieces p(f);
    const bool convex = p.convexFor(sign >= 0 ? 1 : -1);
    const int t = sm.addColumn(-kInfinity, kInfinity, false, 1.0);
    sm.pwl.push_back({col, t, convex});
    if (convex) {
        addEpigraph(sm, col, t, p, sign >= 0 ? 1 : -1);
        return 0;
    }
    return addConvexCombination(sm, col, t, p);
}

}  // namespace vdl
