#include "solve/conic/form.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "solve/model/cone_rows.h"
#include "solve/convexity/convexity.h"

namespace vdl {
namespace {

bool infinite(double v) { return std::fabs(v) >= kInfinity; }

// A cone's scaling enters the KKT system as a dense block: a cone of more
// members, or a quadratic row whose factor spans more columns, is left to
// the other roads.
constexpr size_t kLargestCone = 400;

// Rows of G collected by kind before they are put in K's order.
struct RowSet {
    std::vector<std::vector<std::pair<int, double>>> rows;
    std::vector<double> h;
    int add(std::vector<std::pair<int, double>> row, double rhs) {
        rows.push_back(std::move(row));
        h.push_back(rhs);
        return static_cast<int>(h.size()) - 1;
    }
};

// The rows F of Q = F'F for a positive semidefinite Q given by merged terms
// (v x_i x_j), over the columns `cols` they use: a Cholesky factor with
// diagonal pivoting that stops at pivots below tol times the largest
// diagonal.  False when what is left is not (near) zero: Q is not PSD.
bool factorRows(const QuadTerms& merged, double tol, std::vector<int>& cols,
                std::vector<std::vector<double>>& f) {
    std::map<int, int> at;
    for (size_t k = 0; k < merged.size(); ++k) {
        at.emplace(merged.row[k], 0);
        at.emplace(merged.col[k], 0);
    }
    cols.clear();
    for (auto& [col, pos] : at) {
        pos = static_cast<int>(cols.size());
        cols.push_back(col);
    }
    const size_t k = cols.size();
    if (k > kLargestCone) return false;
    std::vector<double> a(k * k, 0.0);
    for (size_t t = 0; t < merged.size(); ++t) {
        const int i = at[merged.row[t]], j = at[merged.col[t]];
        if (i == j) {
            a[i * k + j] += merged.val[t];
        } else {
            a[i * k + j] += merged.val[t] / 2.0;
            a[j * k + i] += merged.val[t] / 2.0;
        }
    }
    double largest = 0.0;
    for (size_t i = 0; i < k; ++i) largest = std::max(largest, std::fabs(a[i * k + i]));
    const double floor = tol * std::max(largest, 1e-300);
    f.clear();
    for (size_t step = 0; step < k; ++step) {
        size_t p = 0;
        for (size_t i = 1; i < k; ++i)
            if (a[i * k + i] > a[p * k + p]) p = i;
        const double pivot = a[p * k + p];
        if (pivot <= floor) break;
        std::vector<double> l(k);
        for (size_t i = 0; i < k; ++i) l[i] = a[i * k + p] / std::sqrt(pivot);
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < k; ++j) a[i * k + j] -= l[i] * l[j];
        f.push_back(std::move(l));
    }
    for (size_t i = 0; i < k; ++i)
        if (a[i * k + i] < -floor * 10.0) return false;
    return true;
}

}  // namespace

bool conicForm(const SolverLp& lp, double psdTol, ConicProblem& out, ConicMap& map, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (lp.discrete() || !lp.sos.empty() || !lp.genConstrs.empty())
        return refuse("the model has discrete columns, SOS or general constraints, which have no conic form");
    const size_t n = lp.numCols(), m = lp.numRows();
    const double sense = lp.sense;
    out = ConicProblem();
    map = ConicMap();
    out.n = n;
    out.c.resize(n);
    for (size_t j = 0; j < n; ++j) out.c[j] = sense * lp.cost[j];
    const QuadTerms objective = mergedTerms(lp.quadratic);
    for (size_t k = 0; k < objective.size(); ++k) {
        const int i = objective.row[k], j = objective.col[k];
        out.pRow.push_back(std::min(i, j));
        out.pCol.push_back(std::max(i, j));
        out.pVal.push_back(sense * objective.val[k] * (i == j ? 2.0 : 1.0));
    }

    RowSet equal, orthant;
    std::vector<RowSet> cones;
    const RowWise rw = rowWise(lp);
    map.rowEqual.assign(m, -1);
    map.rowUpper.assign(m, -1);
    map.rowLower.assign(m, -1);
    for (size_t i = 0; i < m; ++i) {
        std::vector<std::pair<int, double>> row, negated;
        for (size_t k = 0; k < rw.ind[i].size(); ++k) {
            row.emplace_back(rw.ind[i][k], rw.val[i][k]);
            negated.emplace_back(rw.ind[i][k], -rw.val[i][k]);
        }
        const double lo = lp.rowLower[i], hi = lp.rowUpper[i];
        if (lo == hi) {
            map.rowEqual[i] = equal.add(row, lo);
            continue;
        }
        if (!infinite(hi)) map.rowUpper[i] = orthant.add(row, hi);
        if (!infinite(lo)) map.rowLower[i] = orthant.add(negated, -lo);
    }
    for (size_t j = 0; j < n; ++j) {
        const int col = static_cast<int>(j);
        const double lo = lp.colLower[j], hi = lp.colUpper[j];
        if (lo == hi) {
            equal.add({{col, 1.0}}, lo);
            continue;
        }
        if (!infinite(hi)) orthant.add({{col, 1.0}}, hi);
        if (!infinite(lo)) orthant.add({{col, -1.0}}, -lo);
    }
    for (const QConstr& c : lp.quadraticRows) {
        const QuadTerms merged = mergedTerms(c.q);
        RowSet cone;
        Cone found;
        if (merged.size() > 0 && asCone(c, merged, lp, found)) {
            if (found.squares.size() > kLargestCone)
                return refuse("a cone has more members than the method takes in its dense blocks");
            const bool rotated = found.apex.size() == 2;
            for (SparseRow row : coneRows(found)) {
                for (auto& entry : row) entry.second = -entry.second;
                cone.add(std::move(row), 0.0);
            }
            map.quadKind.push_back(rotated ? ConicMap::QuadKind::Rotated : ConicMap::QuadKind::SecondOrder);
        } else if (merged.size() == 0) {
            // A linear row: an equation or an orthant row, its multiplier z.
            const double side = c.sense == '>' ? -1.0 : 1.0;
            std::vector<std::pair<int, double>> linear;
            for (size_t k = 0; k < c.lind.size(); ++k) linear.emplace_back(c.lind[k], side * c.lval[k]);
            const bool equation = c.sense == '=';
            map.quadKind.push_back(equation ? ConicMap::QuadKind::LinearEqual : ConicMap::QuadKind::LinearOrthant);
            map.quadStart.push_back(equation ? equal.add(linear, c.rhs) : orthant.add(linear, side * c.rhs));
            continue;
        } else {
            if (c.sense == '=') return refuse("a quadratic equality constraint has no conic form");
            // x'Qx + a'x <= r with Q PSD: a concave row >= is negated.
            const double side = c.sense == '>' ? -1.0 : 1.0;
            QuadTerms q = merged;
            for (double& v : q.val) v *= side;
            std::vector<int> cols;
            std::vector<std::vector<double>> f;
            if (!factorRows(q, psdTol, cols, f))
                return refuse(cols.size() > kLargestCone
                                  ? "a quadratic constraint spans more columns than the method takes in its dense blocks"
                                  : "a quadratic constraint is not convex within PSDTol, so it has no conic form");
            std::vector<std::pair<int, double>> linear;
            for (size_t k = 0; k < c.lind.size(); ++k) linear.emplace_back(c.lind[k], side * c.lval[k]);
            const double rhs = side * c.rhs;
            cone.add(linear, rhs + 1.0);
            cone.add(linear, rhs - 1.0);
            for (const std::vector<double>& row : f) {
                std::vector<std::pair<int, double>> g;
                for (size_t k = 0; k < cols.size(); ++k)
                    if (row[k] != 0.0) g.emplace_back(cols[k], -2.0 * row[k]);
                cone.add(g, 0.0);
            }
            map.quadKind.push_back(ConicMap::QuadKind::Factored);
        }
        map.quadStart.push_back(-1);  // set once the cones are placed
        cones.push_back(std::move(cone));
    }

    // K's order: equations, orthant, cones.
    auto append = [&](const RowSet& set) {
        for (size_t r = 0; r < set.rows.size(); ++r) {
            for (const auto& [col, v] : set.rows[r]) {
                out.gIndex.push_back(col);
                out.gValue.push_back(v);
            }
            out.gStart.push_back(static_cast<int>(out.gIndex.size()));
            out.h.push_back(set.h[r]);
        }
    };
    append(equal);
    out.zero = equal.h.size();
    append(orthant);
    out.nonneg = orthant.h.size();
    const int offset = static_cast<int>(out.zero);
    for (int& r : map.rowUpper)
        if (r >= 0) r += offset;
    for (int& r : map.rowLower)
        if (r >= 0) r += offset;
    size_t next = 0;
    for (size_t k = 0; k < map.quadKind.size(); ++k) {
        switch (map.quadKind[k]) {
            case ConicMap::QuadKind::LinearEqual: break;
            case ConicMap::QuadKind::LinearOrthant: map.quadStart[k] += offset; break;
            default:
                map.quadStart[k] = static_cast<int>(out.h.size());
                out.socs.push_back(static_cast<int>(cones[next].h.size()));
                append(cones[next++]);
        }
    }
    return true;
}

Multipliers multipliersOf(const SolverLp& lp, const ConicProblem& p, const ConicMap& map, const std::vector<double>& z) {
    Multipliers mult;
    const size_t m = lp.numRows();
    mult.row.assign(m, 0.0);
    auto at = [&](int r) { return r >= 0 ? z[r] : 0.0; };
    for (size_t i = 0; i < m; ++i) mult.row[i] = at(map.rowLower[i]) - at(map.rowUpper[i]) - at(map.rowEqual[i]);
    const size_t q = lp.quadraticRows.size();
    mult.quadratic.assign(q, 0.0);
    mult.cone.resize(q);
    mult.affine.resize(q);
    for (size_t k = 0; k < q; ++k) {
        const int first = map.quadStart[k];
        switch (map.quadKind[k]) {
            case ConicMap::QuadKind::LinearEqual:
            case ConicMap::QuadKind::LinearOrthant: mult.quadratic[k] = z[first]; break;
            default: {
                // A cone's rows run to the next cone's first row, or to the end.
                size_t end = z.size();
                for (size_t later = k + 1; later < q; ++later)
                    if (map.quadKind[later] != ConicMap::QuadKind::LinearEqual &&
                        map.quadKind[later] != ConicMap::QuadKind::LinearOrthant) {
                        end = static_cast<size_t>(map.quadStart[later]);
                        break;
                    }
                mult.cone[k].assign(z.begin() + first, z.begin() + static_cast<std::ptrdiff_t>(end));
                if (map.quadKind[k] != ConicMap::QuadKind::Factored) break;
                // s = h - G x over the cone's rows.
                mult.quadratic[k] = z[first] + z[first + 1];
                for (size_t r = static_cast<size_t>(first); r < end; ++r) {
                    SparseRow row;
                    for (int q = p.gStart[r]; q < p.gStart[r + 1]; ++q) row.emplace_back(p.gIndex[q], -p.gValue[q]);
                    mult.affine[k].rows.push_back(std::move(row));
                    mult.affine[k].constant.push_back(p.h[r]);
                }
            }
        }
    }
    return mult;
}

}  // namespace vdl
