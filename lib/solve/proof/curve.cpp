// The curve p(l) = p0 + l e + l^2 f that proves a continuous model
// unbounded without a ray (curve.h): found from two ray LPs, then checked
// term by term on the model itself.
#include "solve/proof/curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "solve/convexity/convexity.h"
#include "solve/engine.h"
#include "solve/model/cone_rows.h"
#include "solve/proof/check_clock.h"
#include "solve/proof/claims.h"
#include "store/env.h"

namespace vdl {
namespace {

bool infinite(double v) { return v <= -kInfinity || v >= kInfinity; }

// A direction's entry counts as moving a bound, row or term when it is more
// than this, relative to the sizes of what it moves.
constexpr double kMoves = 1e-6;

// The objective's leading term improves when it passes rounding by this
// much, relative to its terms' sizes (as an improving ray's objective must).
constexpr double kImproves = 1e-7;

struct Curve {
    const std::vector<double>& p0;
    std::vector<double> e, f;
    // The coefficient of l^k in column j's value.
    double at(size_t j, int k) const { return k == 0 ? p0[j] : k == 1 ? e[j] : f[j]; }
};

// A function along the curve: the coefficients of its polynomial in l
// (degree at most 4), each with the sum of its terms' sizes.
struct Along {
    double c[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double size[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

    void add(int k, double term) { add(k, term, std::fabs(term)); }
    void add(int k, double term, double termSize) {
        c[k] += term;
        size[k] += termSize;
    }
    void linear(const Curve& p, size_t j, double a) {
        for (int k = 0; k < 3; ++k) add(k, a * p.at(j, k));
    }
    // sum v x_i x_j over the terms.  Its terms in p0 and a direction are
    // summed through the gradient (Q + Q')p0 first: at a far point (1e5)
    // single products v p0_i f_j cancel to a gradient of order 1, and sized
    // one by one they buried a row's l^2 term (-2 against 5e6) in rounding.
    void quadratic(const Curve& p, const QuadTerms& q) {
        const size_t n = p.p0.size();
        std::vector<double> gradient(n, 0.0), gradientSize(n, 0.0);
        for (size_t k = 0; k < q.size(); ++k) {
            const size_t i = static_cast<size_t>(q.row[k]), j = static_cast<size_t>(q.col[k]);
            const double v = q.val[k];
            add(0, v * p.p0[i] * p.p0[j]);
            for (int a = 1; a < 3; ++a)
                for (int b = 1; b < 3; ++b) add(a + b, v * p.at(i, a) * p.at(j, b));
            gradient[i] += v * p.p0[j];
            gradient[j] += v * p.p0[i];
            gradientSize[i] += std::fabs(v * p.p0[j]);
            gradientSize[j] += std::fabs(v * p.p0[i]);
        }
        // Each gradient entry counts as known to kSumRounding of its terms'
        // sizes: far above the rounding of their sum, so that a term that is
        // 0 is not taken for a falling one, and far below the sizes of the
        // products, which buried a real term.
        constexpr double kSumRounding = 1e-4;
        for (size_t j = 0; j < n; ++j)
            for (int k = 1; k < 3; ++k) {
                const double d = p.at(j, k);
                if (d != 0.0)
                    add(k, gradient[j] * d, std::fabs(gradient[j] * d) + kSumRounding * gradientSize[j] * std::fabs(d));
            }
    }
    // The sign of the leading coefficient beyond `tol` of its terms' sizes
    // (l^4 down to l), 0 when every one is within rounding of 0.
    int leadingSign(double tol) const {
        for (int k = 4; k >= 1; --k) {
            if (c[k] > tol * size[k]) return 1;
            if (c[k] < -tol * size[k]) return -1;
        }
        return 0;
    }
    // Whether it falls (sense 1) or rises (-1) by more than `reach` from
    // its value at l = 0 at some l = 10^k, k = 0 .. 40, counting every
    // coefficient as it is, those within rounding of 0 too.
    bool passes(int sense, double reach) const {
        for (int k = 0; k <= 40; ++k) {
            const double l = std::pow(10.0, k);
            double change = 0.0;
            for (int d = 4; d >= 1; --d) change = (change + c[d]) * l;
            if (-sense * change >= reach) return true;
        }
        return false;
    }
    // Whether it stays within [lower, upper] for all large l: its leading
    // term keeps away from each finite side, or it has none and p0's value
    // (checked already) lies within.
    bool staysWithin(double lower, double upper, double tol) const {
        const int sign = leadingSign(tol);
        const double slack = kCheckSlack * tol * std::max({1.0, size[0]});
        if (!infinite(upper) && (sign > 0 || (sign == 0 && c[0] > upper + slack))) return false;
        if (!infinite(lower) && (sign < 0 || (sign == 0 && c[0] < lower - slack))) return false;
        return true;
    }
};

Along quadraticRowAlong(const QConstr& q, const Curve& p) {
    Along g;
    for (size_t k = 0; k < q.lind.size(); ++k) g.linear(p, static_cast<size_t>(q.lind[k]), q.lval[k]);
    g.quadratic(p, q.q);
    return g;
}

// Whether every point of the curve from some l on keeps every bound and
// row of `lp` (within tol of their terms' sizes), and the objective
// improves without limit along it.
bool curveHolds(const SolverLp& lp, const Curve& p, double tol) {
    const size_t n = lp.numCols();
    for (size_t j = 0; j < n; ++j) {
        Along x;
        x.linear(p, j, 1.0);
        if (!x.staysWithin(lp.colLower[j], lp.colUpper[j], tol)) return false;
    }
    std::vector<Along> rows(lp.numRows());
    for (size_t j = 0; j < n; ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) rows[static_cast<size_t>(lp.index[k])].linear(p, j, lp.value[k]);
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].staysWithin(lp.rowLower[i], lp.rowUpper[i], tol)) return false;
    for (const QConstr& q : lp.quadraticRows) {
        const Along g = quadraticRowAlong(q, p);
        if (!g.staysWithin(q.sense == '<' ? -kInfinity : q.rhs, q.sense == '>' ? kInfinity : q.rhs, tol)) return false;
    }
    Along objective;
    for (size_t j = 0; j < n; ++j) objective.linear(p, j, lp.cost[j]);
    objective.quadratic(p, lp.quadratic);
    // Its leading term beyond rounding improves; and should a term taken
    // as rounding be real, the objective still passes the engines' infinity
    // (1e20, relative to its value at p0) on the way.
    return objective.leadingSign(kImproves) == -lp.sense &&
           objective.passes(lp.sense, kEnginesInfinity * std::max(1.0, std::fabs(objective.c[0])));
}

// Entries of a direction within rounding of 0 (relative to its largest)
// set to 0: the LP's noise, which would move a bound or term by itself.
void dropNoise(std::vector<double>& d) {
    double largest = 0.0;
    for (double v : d) largest = std::max(largest, std::fabs(v));
    for (double& v : d)
        if (std::fabs(v) <= 1e-9 * largest) v = 0.0;
}

// A quadratic row (g(x) <= 0 after `orient`, -1 for a >= row) whose l^4
// term stays while its l^2 term's part grad g(p0)'f falls by `fall`: e
// keeps its l^3 term from rising and is scaled so that its own part of
// the l^2 term, e'Pe, stays below that fall.
struct Tangent {
    const QConstr* row;
    double orient;
    double fall;
};

// The model e is looked for in: each bound and row that f moves away from
// dropped (its l^2 term falls whatever e does), each quadratic row whose
// l^4 term falls dropped, and each that falls at l^2 replaced by its l^3
// row orient * ((P + P')f)'x <= 0 (for e, a direction of the ray LP,
// ((P + P')f)'e <= 0), noted in *tangents.  Equations keep.
SolverLp leftBehind(const SolverLp& lp, const Curve& p, std::vector<Tangent>& tangents) {
    SolverLp relaxed = lp;
    const size_t n = lp.numCols();
    for (size_t j = 0; j < n; ++j) {
        if (p.f[j] > kMoves && infinite(lp.colUpper[j])) relaxed.colLower[j] = -kInfinity;
        if (p.f[j] < -kMoves && infinite(lp.colLower[j])) relaxed.colUpper[j] = kInfinity;
    }
    std::vector<Along> rows(lp.numRows());
    for (size_t j = 0; j < n; ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) rows[static_cast<size_t>(lp.index[k])].linear(p, j, lp.value[k]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Along& a = rows[i];
        if (a.c[2] > kMoves * a.size[2] && infinite(lp.rowUpper[i])) relaxed.rowLower[i] = -kInfinity;
        if (a.c[2] < -kMoves * a.size[2] && infinite(lp.rowLower[i])) relaxed.rowUpper[i] = kInfinity;
    }
    relaxed.quadraticRows.clear();
    for (const QConstr& q : lp.quadraticRows) {
        if (q.sense == '=') {
            relaxed.quadraticRows.push_back(q);
            continue;
        }
        const double orient = q.sense == '<' ? 1.0 : -1.0;
        const Along g = quadraticRowAlong(q, p);
        const double quartic = orient * g.c[4], quadratic = orient * g.c[2];
        if (quartic < -kMoves * g.size[4]) continue;
        // grad g(p0)'f: the l^2 term without e's own part e'Pe (e is 0 here).
        if (quartic <= kMoves * g.size[4] && quadratic < -kMoves * g.size[2]) {
            std::vector<double> w(n, 0.0);
            for (size_t k = 0; k < q.q.size(); ++k) {
                const auto i = static_cast<size_t>(q.q.row[k]), j = static_cast<size_t>(q.q.col[k]);
                w[i] += orient * q.q.val[k] * p.f[j];
                w[j] += orient * q.q.val[k] * p.f[i];
            }
            appendRow(relaxed, w, -kInfinity, 0.0);
            tangents.push_back({&q, orient, -quadratic});
            continue;
        }
        relaxed.quadraticRows.push_back(q);
    }
    return relaxed;
}

// The largest scale of e (at most 1) that keeps each tangent row's l^2
// term falling: scale^2 e'Pe at most half the fall of grad g(p0)'f.
double scaleFor(const std::vector<Tangent>& tangents, const std::vector<double>& e) {
    double scale = 1.0;
    for (const Tangent& t : tangents) {
        double form = 0.0;
        const QuadTerms& q = t.row->q;
        for (size_t k = 0; k < q.size(); ++k)
            form += t.orient * q.val[k] * e[static_cast<size_t>(q.row[k])] * e[static_cast<size_t>(q.col[k])];
        if (form > 0.0) scale = std::min(scale, std::sqrt(0.5 * t.fall / form));
    }
    return scale;
}

// f scaled by the least k in 1 .. kMostSteps that makes its entries on the
// integer columns whole numbers (set exactly so), or else k over a unit of
// them: their smallest entry in size (one integer column, or several moving
// in whole ratios, however the LP scaled f), or the one largest in size
// over p0's (whole) value there, where it has the same sign (integer
// columns moving along the line through the origin and p0, as a norm's
// arguments held on that line do); false where none does.
bool wholeOnIntegers(std::vector<double>& f, const std::vector<bool>& integers, const std::vector<double>& p0) {
    constexpr int kMostSteps = 64;
    double smallest = 0.0, largest = 0.0, alongP0 = 0.0;
    for (size_t j = 0; j < f.size(); ++j) {
        if (!integers[j] || f[j] == 0.0) continue;
        if (smallest == 0.0 || std::fabs(f[j]) < smallest) smallest = std::fabs(f[j]);
        if (std::fabs(f[j]) > largest) {
            largest = std::fabs(f[j]);
            alongP0 = p0[j] != 0.0 ? std::max(0.0, f[j] / p0[j]) : 0.0;
        }
    }
    for (const double unit : {1.0, smallest, alongP0}) {
        if (unit == 0.0) continue;
        for (int k = 1; k <= kMostSteps; ++k) {
            const double scale = k / unit;
            bool whole = true;
            for (size_t j = 0; j < f.size() && whole; ++j) {
                const double v = scale * f[j];
                whole = !integers[j] || std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v));
            }
            if (!whole) continue;
            for (size_t j = 0; j < f.size(); ++j) f[j] = integers[j] ? std::round(scale * f[j]) : scale * f[j];
            return true;
        }
    }
    return false;
}

// e and f fitted to the tangent rows, so that each one's l^2 term still
// falls (scaleFor): e scaled down, or, where e moves the integer columns
// flagged in `integers` (made whole numbers there first, as f is), f
// grown by a whole factor instead, which keeps both whole.  The curve
// p0 + l e + l^2 K f is the same curve's kind: the check decides.  False
// where e cannot be made whole on those columns.
bool fitTangents(Curve& p, const std::vector<Tangent>& tangents, const std::vector<bool>* integers) {
    if (!integers) {
        const double scale = scaleFor(tangents, p.e);
        for (double& v : p.e) v *= scale;
        return true;
    }
    if (!wholeOnIntegers(p.e, *integers, p.p0)) return false;
    const double scale = scaleFor(tangents, p.e);
    // A factor past 1e12 leaves f's steps beyond any size the check trusts.
    if (scale < 1e-6) return false;
    const double grow = std::ceil(1.0 / (scale * scale) - 1e-9);
    for (double& v : p.f) v *= grow;
    return true;
}

}  // namespace

double largestFinite(const SolverLp& lp, double upTo) {
    double largest = 1.0;
    auto note = [&](double v) {
        if (!infinite(v) && std::fabs(v) <= upTo) largest = std::max(largest, std::fabs(v));
    };
    std::for_each(lp.colLower.begin(), lp.colLower.end(), note);
    std::for_each(lp.colUpper.begin(), lp.colUpper.end(), note);
    std::for_each(lp.rowLower.begin(), lp.rowLower.end(), note);
    std::for_each(lp.rowUpper.begin(), lp.rowUpper.end(), note);
    for (const QConstr& q : lp.quadraticRows) note(q.rhs);
    return largest;
}

SolverLp withoutNonconvexRows(const SolverLp& lp, double psdTol) {
    SolverLp freer = lp;
    freer.quadraticRows.clear();
    for (const QConstr& c : lp.quadraticRows) {
        const QuadTerms merged = mergedTerms(c.q);
        Cone cone;
        if (merged.size() == 0 || qconstrFunctionConvex(c, psdTol) || asCone(c, merged, lp, cone))
            freer.quadraticRows.push_back(c);
    }
    return freer;
}

std::vector<double> moderatePoint(VDLmodel* model, const SolverLp& lp, double timeLimit) {
    const double box = 100.0 * largestFinite(lp);
    SolverLp centre = lp;
    std::fill(centre.cost.begin(), centre.cost.end(), 0.0);
    centre.quadratic = QuadTerms();
    centre.offset = 0.0;
    for (size_t j = 0; j < lp.numCols(); ++j) {
        if (infinite(centre.colLower[j])) centre.colLower[j] = -box;
        if (infinite(centre.colUpper[j])) centre.colUpper[j] = box;
    }
    std::vector<double> x;
    if (!solveConvexByConic(model, centre, timeLimit, x) || x.size() != lp.numCols()) return {};
    return x;
}

bool unboundedAlongCurve(VDLmodel* model, const SolverLp& lp, const std::vector<double>& p0, bool convex,
                         double timeLimit, const std::vector<bool>* integers) {
    const size_t n = lp.numCols();
    if (p0.size() != n || lp.discrete() || !lp.sos.empty() || !lp.genConstrs.empty() ||
        (integers && integers->size() != n))
        return false;
    const CheckClock clock(model, timeLimit);
    const double tol = settingsOf(model).feasibilityTol;
    // The ray LP holds a non-convex row's quadratic columns still, so f
    // could not move a column that only such a row ties (a concave side
    // that falls away from its bound as the column grows); an f found
    // without them is checked on them with the rest of the curve
    // (curveHolds).
    const SolverLp freer = withoutNonconvexRows(lp, settingsOf(model).psdTol);
    bool logged = false;
    std::vector<double> moderate;
    // f from the model's ray LP, then from the one without its non-convex rows.
    for (const SolverLp* loosened : {&lp, &freer}) {
        if (loosened == &freer && freer.quadraticRows.size() == lp.quadraticRows.size()) break;
        std::vector<double> f = looseningDirection(model, *loosened, clock.left());
        if (f.empty()) continue;
        dropNoise(f);
        if (integers && !wholeOnIntegers(f, *integers, p0)) continue;
        if (!logged) {
            logModel(model, "No ray improves the objective: looking for a curve of points that does");
            // Through a moderate point first, then through the one given.
            if (convex && !integers) moderate = moderatePoint(model, lp, clock.left());
            logged = true;
        }
        for (const std::vector<double>* start : {static_cast<const std::vector<double>*>(&moderate), &p0}) {
            if (start->size() != n) continue;
            // e first keeps the integer columns, which move by whole steps
            // of f; failing that, it moves them by whole steps too.
            for (const bool eSteps : {false, true}) {
                if (eSteps && !integers) break;
                Curve p{*start, std::vector<double>(n, 0.0), f};
                std::vector<Tangent> tangents;
                SolverLp relaxed = leftBehind(lp, p, tangents);
                for (size_t j = 0; integers && !eSteps && j < n; ++j)
                    if ((*integers)[j]) relaxed.colLower[j] = relaxed.colUpper[j] = p.p0[j];
                // Without an improving e, f itself may improve the objective
                // (a ray once integer columns move by whole steps only).
                p.e = improvingDirection(model, relaxed, clock.left());
                if (p.e.empty()) p.e.assign(n, 0.0);
                dropNoise(p.e);
                if (!fitTangents(p, tangents, eSteps ? integers : nullptr) || !curveHolds(lp, p, tol)) continue;
                logModel(model, "Unbounded: from a point of the model, the points p + l e + l^2 f keep every bound "
                                "and row for all large l while the objective improves without limit along them (no "
                                "ray improves it)");
                return true;
            }
        }
    }
    return false;
}

}  // namespace vdl
