// The ray LP over the recession cone of the solver model's relaxation, and
// the search along it for a direction in which the objective improves
// without limit (improvingRay, claims.h).
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "solve/proof/ray_lp.h"
#include "solve/proof/check_clock.h"
#include "solve/model/cone_rows.h"
#include "solve/convexity/convexity.h"

namespace vdl {
namespace {

bool infinite(double v) { return v <= -kInfinity || v >= kInfinity; }

// The ray LP as it is built: columns and rows added one by one, entries
// gathered as triplets and laid out column-wise at the end.
class RayLp : public DirectionRows {
public:
    int addColumn(double lower, double upper) override {
        lp_.cost.push_back(0.0);
        lp_.colLower.push_back(lower);
        lp_.colUpper.push_back(upper);
        return static_cast<int>(lp_.numCols()) - 1;
    }
    int addRow(double lower, double upper) override {
        lp_.rowLower.push_back(lower);
        lp_.rowUpper.push_back(upper);
        return static_cast<int>(lp_.numRows()) - 1;
    }
    // A row whose activity keeps within the directions of the sides [lower, upper].
    int addRecessionRow(double lower, double upper) {
        return addRow(infinite(lower) ? -kInfinity : 0.0, infinite(upper) ? kInfinity : 0.0);
    }
    void add(int row, int col, double value) override {
        if (value != 0.0) entries_.emplace_back(col, row, value);
    }
    // Rows (H d)_i = 0 for the Hessian of the merged terms: the directions
    // along which the quadratic function is constant.
    void addNullSpaceRows(const QuadTerms& merged) {
        std::vector<int> rowOf(lp_.numCols(), -1);
        auto rowFor = [&](int col) {
            if (rowOf[col] < 0) rowOf[col] = addRow(0.0, 0.0);
            return rowOf[col];
        };
        for (size_t k = 0; k < merged.size(); ++k) {
            const int i = merged.row[k], j = merged.col[k];
            const double v = merged.val[k];
            if (i == j) {
                add(rowFor(i), i, 2.0 * v);
            } else {
                add(rowFor(i), j, v);
                add(rowFor(j), i, v);
            }
        }
    }
    SolverLp& lp() { return lp_; }
    SolverLp finish() {
        std::sort(entries_.begin(), entries_.end());
        lp_.start.assign(lp_.numCols() + 1, 0);
        for (size_t k = 0; k < entries_.size(); ++k) {
            const auto& [col, row, value] = entries_[k];
            if (k > 0 && std::get<0>(entries_[k - 1]) == col && std::get<1>(entries_[k - 1]) == row) {
                lp_.value.back() += value;  // the same entry twice: summed
                continue;
            }
            lp_.index.push_back(row);
            lp_.value.push_back(value);
            ++lp_.start[col + 1];
        }
        for (size_t j = 0; j < lp_.numCols(); ++j) lp_.start[j + 1] += lp_.start[j];
        return std::move(lp_);
    }

private:
    SolverLp lp_;
    std::vector<std::tuple<int, int, double>> entries_;  // column, row, value
};

// How far inside its cone a boundary ray's squares are drawn (relative),
// tried in turn: a hair inside keeps most of an improvement found on the
// boundary, further inside the direction the LP returns (its rows met
// within 1e-7) still lies inside the cone as it is checked.
constexpr double kInside[] = {1e-9, 1e-6};

// The ray of the cone through x's direction (x a claimed optimum of huge
// size, whose direction may be the improving one), over the squares' then
// the apex columns, scaled to largest entry 1 and just inside the cone:
// a second-order cone's t set to the squares' norm, a rotated cone's
// squares scaled to meet b y z.  Empty when x gives none.
std::vector<double> boundaryRay(const Cone& cone, const std::vector<double>& x, double inside) {
    for (int col : cone.apex)
        if (static_cast<size_t>(col) >= x.size()) return {};
    for (const auto& sq : cone.squares)
        if (static_cast<size_t>(sq.first) >= x.size()) return {};
    double squares = 0.0;
    for (const auto& [col, a] : cone.squares) squares += a * x[col] * x[col];
    std::vector<double> g;
    for (const auto& sq : cone.squares) g.push_back(x[sq.first]);
    if (cone.apex.size() == 1) {
        g.push_back(std::sqrt(squares / cone.b));
    } else {
        const double y = x[cone.apex[0]], z = x[cone.apex[1]];
        if (!(y > 0.0 && z > 0.0)) return {};
        const double shrink = squares > 0.0 ? std::sqrt(cone.b * y * z / squares) : 1.0;
        for (size_t k = 0; k < cone.squares.size(); ++k) g[k] *= shrink;
        g.push_back(y);
        g.push_back(z);
    }
    double largest = 0.0;
    for (double v : g) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest)) return {};
    for (size_t k = 0; k < g.size(); ++k)
        g[k] /= k < cone.squares.size() ? largest * (1.0 + inside) : largest;
    return g;
}

// Within the cone: d = the sum of pieces e, each in an inner polyhedral
// cone sum sqrt(a_i) |e_i| <= sqrt(b) f_k e_k for each apex column k, plus
// lambda g (g the boundary ray through x, lambda >= 0).  Each piece lies in
// the cone (sum a_i e_i^2 <= b (f_k e_k)^2, and f_y f_z = 1 for a rotated
// cone's y z), and the cone is convex, so their sum does too.  A
// second-order cone has one piece (f = 1); a rotated cone one for each
// ratio f_y = 4^r, f_z = 4^-r, r = -3..3, which reach the rays far from
// y = z (x = k, y = 1, z = k^2 has d_y small beside d_x) that one piece
// misses.
void addInnerCone(RayLp& ray, const Cone& cone, const std::vector<double>* x, double inside) {
    std::vector<int> cols;  // the squares' columns, then the apex's
    for (const auto& sq : cone.squares) cols.push_back(sq.first);
    cols.insert(cols.end(), cone.apex.begin(), cone.apex.end());
    std::vector<int> link;  // d_j - the pieces' e_j - lambda g_j = 0
    for (int col : cols) {
        link.push_back(ray.addRow(0.0, 0.0));
        ray.add(link.back(), col, 1.0);
    }
    const std::vector<double> g = x ? boundaryRay(cone, *x, inside) : std::vector<double>();
    if (!g.empty()) {
        const int lambda = ray.addColumn(0.0, 1.0);
        for (size_t k = 0; k < cols.size(); ++k) ray.add(link[k], lambda, -g[k]);
    }
    const int pieces = cone.apex.size() == 1 ? 1 : 7;
    for (int piece = 0; piece < pieces; ++piece) {
        const double ratio = cone.apex.size() == 1 ? 1.0 : std::ldexp(1.0, 2 * (piece - pieces / 2));
        std::vector<int> inner;  // sum sqrt(a_i) u_i - sqrt(b) f_k e_k <= 0
        for (size_t k = 0; k < cone.apex.size(); ++k) {
            const int e = ray.addColumn(0.0, kInfinity);
            ray.add(link[cone.squares.size() + k], e, -1.0);
            inner.push_back(ray.addRow(-kInfinity, 0.0));
            ray.add(inner.back(), e, -std::sqrt(cone.b) * (k == 0 ? ratio : 1.0 / ratio));
        }
        for (size_t k = 0; k < cone.squares.size(); ++k) {
            const int e = ray.addColumn(-kInfinity, kInfinity), u = ray.addColumn(0.0, kInfinity);
            ray.add(link[k], e, -1.0);
            const int above = ray.addRow(0.0, kInfinity), below = ray.addRow(0.0, kInfinity);  // u >= |e|
            ray.add(above, u, 1.0);
            ray.add(above, e, -1.0);
            ray.add(below, u, 1.0);
            ray.add(below, e, 1.0);
            for (int row : inner) ray.add(row, u, std::sqrt(cone.squares[k].second));
        }
    }
}

// The value of a cone coordinate (coneRows) at d.
double coordinateAt(const SparseRow& row, const std::vector<double>& d) {
    double v = 0.0;
    for (const auto& [col, value] : row) v += value * d[col];
    return v;
}

// The outer polyhedral cone of a cone in its coordinates s0 >= |(s1, ...)|:
// s0 >= |s_k| for each k, which every point of the cone holds.
void addOuterCone(RayLp& ray, const std::vector<SparseRow>& s) {
    for (size_t k = 1; k < s.size(); ++k)
        for (double sign : {1.0, -1.0}) {
            const int row = ray.addRow(0.0, kInfinity);  // s0 - sign s_k >= 0
            for (const auto& [col, value] : s[0]) ray.add(row, col, value);
            for (const auto& [col, value] : s[k]) ray.add(row, col, -sign * value);
        }
}

// The tangent cut of a cone at a direction d outside it: with w its tail
// (s1, ...) at d, w's' <= |w| s0 holds at every point of the cone
// (Cauchy-Schwarz) and cuts d off.
void addTangentCut(RayLp& ray, const std::vector<SparseRow>& s, const std::vector<double>& d) {
    double norm = 0.0;
    std::vector<double> w(s.size(), 0.0);
    for (size_t k = 1; k < s.size(); ++k) {
        w[k] = coordinateAt(s[k], d);
        norm += w[k] * w[k];
    }
    norm = std::sqrt(norm);
    if (!(norm > 0.0)) return;
    const int row = ray.addRow(-kInfinity, 0.0);
    for (const auto& [col, value] : s[0]) ray.add(row, col, -value);
    for (size_t k = 1; k < s.size(); ++k)
        for (const auto& [col, value] : s[k]) ray.add(row, col, value * w[k] / norm);
}

// How far d lies outside the cone: |(s1, ...)| - s0 relative to the
// coordinates' size (at most 0 within it).
double coneExcess(const std::vector<SparseRow>& s, const std::vector<double>& d) {
    double tail = 0.0, size = 0.0;
    for (size_t k = 1; k < s.size(); ++k) {
        const double v = coordinateAt(s[k], d);
        tail += v * v;
        size = std::max(size, std::fabs(v));
    }
    const double head = coordinateAt(s[0], d);
    size = std::max(size, std::fabs(head));
    return size > 0.0 ? (std::sqrt(tail) - head) / size : 0.0;
}

// The columns the solver model's SOS and native general constraints touch,
// but for the SOS sets and general constraints that move along a ray
// (`generalsMove`).
std::vector<bool> heldColumns(const SolverLp& lp, bool generalsMove) {
    std::vector<bool> held(lp.numCols(), false);
    auto hold = [&](int j) {
        if (j >= 0 && static_cast<size_t>(j) < held.size()) held[j] = true;
    };
    if (!generalsMove)
        for (const Sos& s : lp.sos) std::for_each(s.ind.begin(), s.ind.end(), hold);
    for (const auto& g : lp.genConstrs) {
        if (generalsMove && movesAlongRay(g.constraint)) continue;
        hold(g.constraint.resvar);
        std::for_each(g.constraint.vars.begin(), g.constraint.vars.end(), hold);
    }
    return held;
}

// The recession cone of the relaxation of `lp` written into `ray` over its
// columns (the directions d), auxiliary columns after them: each direction
// within [-1, 1] and its bounds' directions, each row's activity within its
// sides' directions, a convex quadratic row's P d = 0 and a'd on its side,
// a cone's inner cone.  Columns in SOS and general constraints, and in the
// quadratic terms of rows that are neither convex nor cones, keep direction
// 0, which keeps those constraints as they are (such a row's linear part
// keeps its side).  *exact false when the rows are less
// than the cone itself.  With `outer`, each cone's outer polyhedral cone
// (addOuterCone) in place of its inner one, its coordinates kept in *outer.
// `inside`: how far within its cone the boundary ray through x lies.
// `oneSided`, when given, receives each ray row of a row (linear, or a
// quadratic row's linear part) with one finite side, with the direction
// its activity moves away from that side (+1 up, -1 down).
// `generals`: the general constraints that move along a ray get the rows
// that keep them (general_directions.h) in place of direction 0.
void addRecessionCone(const SolverLp& lp, double psdTol, const std::vector<double>* x, RayLp& ray, bool& exact,
                      std::vector<std::vector<SparseRow>>* outer = nullptr, double inside = kInside[0],
                      const GeneralDirections* generals = nullptr,
                      std::vector<std::pair<int, double>>* oneSided = nullptr) {
    auto recessionRow = [&](double lower, double upper) {
        const int row = ray.addRecessionRow(lower, upper);
        if (oneSided && infinite(lower) != infinite(upper)) oneSided->emplace_back(row, infinite(upper) ? 1.0 : -1.0);
        return row;
    };
    std::vector<bool> held = heldColumns(lp, generals != nullptr);
    std::vector<QuadTerms> merged;
    std::vector<Cone> cones(lp.quadraticRows.size());
    std::vector<bool> convex(lp.quadraticRows.size(), true);
    for (size_t i = 0; i < lp.quadraticRows.size(); ++i) {
        const QConstr& c = lp.quadraticRows[i];
        merged.push_back(mergedTerms(c.q));
        if (merged[i].size() == 0 || qconstrFunctionConvex(c, psdTol)) continue;
        convex[i] = false;
        if (Cone cone; asCone(c, merged[i], lp, cone)) {
            cones[i] = std::move(cone);
            continue;
        }
        // Its quadratic terms' columns held still, the row is linear in
        // the others along d: its linear part keeps its side.
        for (size_t k = 0; k < merged[i].size(); ++k) held[merged[i].row[k]] = held[merged[i].col[k]] = true;
    }
    for (size_t j = 0; j < lp.numCols(); ++j) {
        const double lower = infinite(lp.colLower[j]) ? -1.0 : 0.0, upper = infinite(lp.colUpper[j]) ? 1.0 : 0.0;
        exact = exact && (!held[j] || lower == upper);
        ray.addColumn(held[j] ? 0.0 : lower, held[j] ? 0.0 : upper);
    }
    for (size_t i = 0; i < lp.numRows(); ++i) recessionRow(lp.rowLower[i], lp.rowUpper[i]);
    for (size_t j = 0; j < lp.numCols(); ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) ray.add(lp.index[k], static_cast<int>(j), lp.value[k]);
    if (generals) {
        addGeneralDirections(ray, lp, *generals);
        exact = exact && lp.sos.empty() &&
                std::none_of(lp.genConstrs.begin(), lp.genConstrs.end(),
                             [](const auto& g) { return movesAlongRay(g.constraint); });
    }
    for (size_t i = 0; i < lp.quadraticRows.size(); ++i) {
        const QConstr& c = lp.quadraticRows[i];
        if (!cones[i].apex.empty()) {
            exact = false;
            if (!outer) {
                addInnerCone(ray, cones[i], x, inside);
                continue;
            }
            outer->push_back(coneRows(cones[i]));
            addOuterCone(ray, outer->back());
        } else {
            if (convex[i]) ray.addNullSpaceRows(merged[i]);
            const int row = recessionRow(c.sense == '<' ? -kInfinity : c.rhs, c.sense == '>' ? kInfinity : c.rhs);
            for (size_t k = 0; k < c.lind.size(); ++k) ray.add(row, c.lind[k], c.lval[k]);
        }
    }
}

// d'Qd for merged terms, and the sum of its terms' sizes.
std::pair<double, double> formAt(const QuadTerms& q, const std::vector<double>& d) {
    double value = 0.0, size = 0.0;
    for (size_t k = 0; k < q.size(); ++k) {
        const double term = q.val[k] * d[q.row[k]] * d[q.col[k]];
        value += term;
        size += std::fabs(term);
    }
    return {value, size};
}

// Directions from which to look for one along which sense * d'Qd falls: the
// claimed optimum's own, each column, or pair of columns of a term, whose
// form falls there and whose bounds let it go that way, and a few random
// ones (drawn the same on every run) for forms whose falling directions
// mix more columns.
std::vector<std::vector<double>> curvedStarts(const SolverLp& lp, const QuadTerms& q, const std::vector<double>* x) {
    constexpr size_t kMostStarts = 16, kRandomStarts = 6;
    const size_t n = lp.numCols();
    std::vector<std::vector<double>> starts;
    if (x && x->size() <= n) {  // the user's columns, the auxiliaries' 0 after them
        double largest = 0.0;
        for (double v : *x) largest = std::max(largest, std::fabs(v));
        if (largest > 0.0 && std::isfinite(largest)) {
            starts.emplace_back(n, 0.0);
            for (size_t j = 0; j < x->size(); ++j) starts.back()[j] = (*x)[j] / largest;
        }
    }
    std::vector<double> diagonal(n, 0.0);
    for (size_t k = 0; k < q.size(); ++k)
        if (q.row[k] == q.col[k]) diagonal[q.row[k]] = q.val[k];
    auto free = [&](int j, double sign) { return infinite(sign > 0.0 ? lp.colUpper[j] : lp.colLower[j]); };
    for (size_t k = 0; k < q.size() && starts.size() < kMostStarts; ++k) {
        const int i = q.row[k], j = q.col[k];
        for (double si : {1.0, -1.0})
            for (double sj : {1.0, -1.0}) {
                if ((i == j && si != sj) || !free(i, si) || !free(j, sj) || starts.size() == kMostStarts) continue;
                const double form = i == j ? diagonal[i] : diagonal[i] + diagonal[j] + si * sj * q.val[k];
                if (lp.sense * form >= 0.0) continue;
                starts.emplace_back(n, 0.0);
                starts.back()[i] = si;
                starts.back()[j] = sj;
            }
    }
    std::mt19937 draw(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    for (size_t k = 0; k < kRandomStarts; ++k) {
        starts.emplace_back(n);
        for (double& v : starts.back()) v = entry(draw);
    }
    return starts;
}

// Whether d (in [-1, 1]) improves the objective's quadratic part by more
// than rounding: sense * d'Qd below 0 by more than 1e-7 of its terms' sizes,
// which are not far below Q's own (a direction of an LP's rounding).
bool formImproves(const QuadTerms& q, int sense, double largest, const std::vector<double>& d) {
    const auto [form, size] = formAt(q, d);
    return sense * form < -1e-7 * size && size > 1e-6 * largest;
}

// The point of the segment from d to v (both in the cone) where
// sense * F falls most, F(x) = x'Qx: along d + a (v - d) it is a quadratic
// in a, whose least value on [0, 1] is at an end or, where it curves up,
// at its vertex.
std::vector<double> bestOnSegment(const QuadTerms& q, int sense, const std::vector<double>& d,
                                  const std::vector<double>& v) {
    std::vector<double> step(d.size());
    for (size_t j = 0; j < d.size(); ++j) step[j] = v[j] - d[j];
    double slope = 0.0;
    for (size_t k = 0; k < q.size(); ++k)
        slope += q.val[k] * (d[q.row[k]] * step[q.col[k]] + step[q.row[k]] * d[q.col[k]]);
    slope *= sense;
    const double curve = sense * formAt(q, step).first;
    auto fall = [&](double a) { return a * slope + a * a * curve; };
    double best = 1.0;
    if (curve > 0.0) {
        const double vertex = std::clamp(-slope / (2.0 * curve), 0.0, 1.0);
        if (fall(vertex) < fall(best)) best = vertex;
    }
    if (!(fall(best) < 0.0)) return d;
    std::vector<double> point(d);
    for (size_t j = 0; j < d.size(); ++j) point[j] += best * step[j];
    return point;
}

// Whether a non-convex objective improves without limit along a direction
// d of the cone `cone` (the recession cone's LP, its first columns d):
// along x + t d the objective is f(x) + t grad f(x)'d + t^2 d'Qd, so once
// sense * d'Qd < 0 it improves without limit from any point x.  A start d0
// that improves is tried as it is (the LP with d fixed at d0 tells whether
// the cone holds it); from each start the LP min sense * grad(d0'Qd0)'d
// over the cone is then solved a few times over, each next d the best point
// of the segment from the last one to the LP's (a conditional gradient
// step: the LP's points alone went round two vertices of an indefinite
// form, past the falling directions between them).  Yes at a d that
// improves, else Unknown.
Verdict curvedRay(VDLmodel* model, const SolverLp& lp, SolverLp cone, double timeLimit, const std::vector<double>* x) {
    constexpr int kSteps = 12;
    const CheckClock clock(model, timeLimit);
    const QuadTerms q = mergedTerms(lp.quadratic);
    const size_t n = lp.numCols();
    double largest = 0.0;
    for (double v : q.val) largest = std::max(largest, std::fabs(v));
    auto solve = [&](SolverLp& aux, std::vector<double>* point) {
        const double left = clock.left();
        return left > 0.0 && solveAuxiliaryLp(model, aux, left, nullptr, point) == VDL_OPTIMAL;
    };
    cone.sense = 1;
    for (std::vector<double> d : curvedStarts(lp, q, x)) {
        // The start is tried within each direction's own bounds: the
        // claimed optimum's direction also moves, by its small values,
        // columns whose bounds hold them, which no direction can.
        std::vector<double> clipped(d);
        for (size_t j = 0; j < n; ++j) clipped[j] = std::max(cone.colLower[j], std::min(d[j], cone.colUpper[j]));
        if (formImproves(q, lp.sense, largest, clipped)) {
            SolverLp fixed = cone;
            std::copy(clipped.begin(), clipped.end(), fixed.colLower.begin());
            std::copy(clipped.begin(), clipped.end(), fixed.colUpper.begin());
            if (solve(fixed, nullptr)) return Verdict::Yes;
        }
        for (int step = 0; step < kSteps; ++step) {
            std::fill(cone.cost.begin(), cone.cost.end(), 0.0);
            for (size_t k = 0; k < q.size(); ++k) {
                cone.cost[q.row[k]] += lp.sense * q.val[k] * d[q.col[k]];
                cone.cost[q.col[k]] += lp.sense * q.val[k] * d[q.row[k]];
            }
            std::vector<double> point;
            if (!solve(cone, &point) || point.size() < n) break;
            point.resize(n);
            if (formImproves(q, lp.sense, largest, point)) return Verdict::Yes;
            // The start itself need not lie in the cone; each later d does.
            std::vector<double> next = step == 0 ? point : bestOnSegment(q, lp.sense, d, point);
            if (formImproves(q, lp.sense, largest, next)) return Verdict::Yes;
            if (next == d) break;
            d = std::move(next);
        }
        if (clock.left() <= 0.0) return Verdict::Unknown;
    }
    return Verdict::Unknown;
}

// The objective's part of the ray LP: its costs, and Q d = 0 for a convex
// quadratic objective (along d it is then linear).
void addObjective(RayLp& ray, const SolverLp& lp) {
    ray.lp().sense = lp.sense;
    ray.addNullSpaceRows(mergedTerms(lp.quadratic));
    std::copy(lp.cost.begin(), lp.cost.end(), ray.lp().cost.begin());
}

// Whether the ray LP `aux` of `lp` reaches a direction along which the
// objective improves by more than 1e-7 of the largest cost: only a real
// ray moves it away from 0.  *solved false when the LP ends without an
// optimum; *d its direction over lp's columns, when asked for, whose
// objective is then computed from d itself.
bool rayImproves(VDLmodel* model, const SolverLp& aux, const SolverLp& lp, double timeLimit, bool* solved,
                 std::vector<double>* d = nullptr) {
    double largest = 0.0;
    for (double c : lp.cost) largest = std::max(largest, std::fabs(c));
    double objective = 0.0;
    *solved = timeLimit > 0.0 && solveAuxiliaryLp(model, aux, timeLimit, &objective, d) == VDL_OPTIMAL;
    if (!*solved || (d && d->size() < lp.numCols())) return false;
    if (d) {
        d->resize(lp.numCols());
        objective = 0.0;
        for (size_t j = 0; j < lp.numCols(); ++j) objective += lp.cost[j] * (*d)[j];
    }
    const double gain = lp.sense == -1 ? objective : -objective;
    return gain > 1e-7 * std::max(1.0, largest);
}

// A direction along which the objective of `lp` may improve without limit,
// found over the recession cone with each cone's outer polyhedral cone,
// refined by tangent cuts at the LP's direction (addTangentCut) until that
// direction lies in every cone to within kConeSlack.  Such a direction lies
// near the cone's boundary, where the inner cones miss it.  Empty when the
// outer cone has no improving direction, or none is settled within
// kRounds LPs and timeLimit seconds.  *cones: the cones' coordinates.
std::vector<double> outerDirection(VDLmodel* model, const SolverLp& lp, double psdTol, double timeLimit,
                                   std::vector<std::vector<SparseRow>>& cones, const GeneralDirections* generals) {
    constexpr int kRounds = 60;
    constexpr double kConeSlack = 1e-6;
    const CheckClock clock(model, timeLimit);
    RayLp ray;
    bool exact = true;
    addRecessionCone(lp, psdTol, nullptr, ray, exact, &cones, kInside[0], generals);
    if (cones.empty()) return {};
    addObjective(ray, lp);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<double> d;
        bool solved = false;
        if (!rayImproves(model, RayLp(ray).finish(), lp, clock.left(), &solved, &d)) return {};
        bool inside = true;
        for (const std::vector<SparseRow>& s : cones)
            if (coneExcess(s, d) > kConeSlack) {
                addTangentCut(ray, s, d);
                inside = false;
            }
        if (inside) return d;
    }
    return {};
}

// Whether d lies in every cone, given by its coordinates: checked as it
// is, with no tolerance (the widened inner cones hold their boundary rays
// kInside within the cone).
bool withinCones(const std::vector<std::vector<SparseRow>>& cones, const std::vector<double>& d) {
    return std::all_of(cones.begin(), cones.end(),
                       [&](const std::vector<SparseRow>& s) { return coneExcess(s, d) <= 0.0; });
}

}  // namespace

std::vector<double> improvingDirection(VDLmodel* model, const SolverLp& lp, double timeLimit) {
    RayLp ray;
    bool exact = true;
    addRecessionCone(lp, settingsOf(model).psdTol, nullptr, ray, exact);
    addObjective(ray, lp);
    bool solved = false;
    std::vector<double> d;
    if (!rayImproves(model, ray.finish(), lp, timeLimit, &solved, &d)) return {};
    return d;
}

std::vector<double> looseningDirection(VDLmodel* model, const SolverLp& lp, double timeLimit) {
    RayLp ray;
    bool exact = true;
    std::vector<std::pair<int, double>> oneSided;
    addRecessionCone(lp, settingsOf(model).psdTol, nullptr, ray, exact, nullptr, kInside[0],
                     nullptr, &oneSided);
    const size_t n = lp.numCols();
    // The objective does not worsen along d: its quadratic part stays,
    // its linear part does not move against the sense.
    ray.addNullSpaceRows(mergedTerms(lp.quadratic));
    const int objective = lp.sense == 1 ? ray.addRow(-kInfinity, 0.0) : ray.addRow(0.0, kInfinity);
    for (size_t j = 0; j < n; ++j) ray.add(objective, static_cast<int>(j), lp.cost[j]);
    // Each one-sided bound counts up to 1 for moving away from its side,
    // each one-sided row up to 1/2: a column held by a row (y <= x) moves
    // with the column that holds it rather than stay for the row's sake
    // (a cone's y must grow along f for its x to grow along e).
    SolverLp& aux = ray.lp();
    aux.sense = -1;
    for (size_t j = 0; j < n; ++j)
        if (infinite(lp.colLower[j]) != infinite(lp.colUpper[j])) aux.cost[j] = infinite(lp.colUpper[j]) ? 1.0 : -1.0;
    for (const auto& [row, away] : oneSided) {
        const int slack = ray.addColumn(0.0, 1.0);
        aux.cost[slack] = 0.5;
        ray.add(row, slack, -away);
    }
    std::vector<double> d;
    double loosened = 0.0;
    if (solveAuxiliaryLp(model, ray.finish(), timeLimit, &loosened, &d) != VDL_OPTIMAL || d.size() < n ||
        !(loosened > 1e-6))
        return {};
    d.resize(n);
    return d;
}

Verdict coneRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* x,
                const GeneralDirections* generals, std::vector<double>* direction) {
    const CheckClock clock(model, timeLimit);
    const double psdTol = settingsOf(model).psdTol;
    RayLp ray;
    bool exact = true;
    addRecessionCone(lp, psdTol, x, ray, exact, nullptr, kInside[0], generals);
    ray.lp().sense = lp.sense;
    // A non-convex objective also improves without limit along a direction
    // of Q's null space along which its linear part does.
    if (solveState(model).objectiveCurvature.of(lp.quadratic, lp.sense, psdTol).curvature == Curvature::Negative) {
        if (curvedRay(model, lp, RayLp(ray).finish(), timeLimit, x) == Verdict::Yes) return Verdict::Yes;
        exact = false;
    }
    addObjective(ray, lp);
    bool solved = false;
    if (rayImproves(model, ray.finish(), lp, clock.left(), &solved, direction)) return Verdict::Yes;
    if (!solved) return Verdict::Unknown;
    if (exact) return Verdict::No;
    // The inner cones may miss a ray near a cone's boundary: the outer
    // cones find its direction, and the inner cones widened by the
    // boundary ray through it (addInnerCone) hold it, or one near it.
    std::vector<std::vector<SparseRow>> cones;
    const std::vector<double> d = outerDirection(model, lp, psdTol, clock.left(), cones, generals);
    if (d.empty()) return Verdict::Unknown;
    for (double inside : kInside) {
        RayLp widened;
        addRecessionCone(lp, psdTol, &d, widened, exact, nullptr, inside, generals);
        addObjective(widened, lp);
        std::vector<double> along;
        if (!rayImproves(model, widened.finish(), lp, clock.left(), &solved, &along)) break;
        if (!withinCones(cones, along)) continue;
        if (direction) *direction = std::move(along);
        return Verdict::Yes;
    }
    return Verdict::Unknown;
}

}  // namespace vdl
