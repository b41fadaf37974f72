/*
 * Turns a continuous model into the conic form, rows G x + s = h with s in K, and reads the
 * method's duals back as multipliers of the model's rows. conicForm gathers equations, orthant
 * rows and cone rows in three separate blocks, since the model yields them interleaved, then joins
 * them in K's order and shifts the row numbers kept in the map. multipliersOf relies on that map
 * and on the cones standing in the order of their quadratic rows. InfiniteSides gives the bound
 * computation the same view of which sides are absent as conicForm has.
 */
#include "solve/conic/form.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "solve/convexity/convexity.h"
#include "solve/linalg/semidefinite_factor.h"
#include "solve/model/cone_rows.h"

namespace vdl {
namespace {

bool infinite(double v) { return std::fabs(v) >= kInfiniteSide; }

// Rows of G of one kind, flat, before they are put in K's order.
struct RowBlock {
    // Starts with one 0, so row r always spans start[r] to start[r + 1] and closing a row only
    // appends its end.
    std::vector<int> start{0}, index;
    std::vector<double> value, h;
    int rows() const { return static_cast<int>(h.size()); }
    void entry(int col, double v) {
        index.push_back(col);
        value.push_back(v);
    }
    // Closes the row of the entries added since the last; its number.
    int close(double rhs) {
        start.push_back(static_cast<int>(index.size()));
        h.push_back(rhs);
        return rows() - 1;
    }
};

// The matrix of `lp` row by row, built by counting.
struct RowMajor {
    std::vector<int> start, col;
    std::vector<double> value;
    // Counts go one place up, so the running sum turns them into row starts. The columns are then
    // walked in order, which leaves each row's entries in ascending column order.
    explicit RowMajor(const SolverLp& lp) : start(lp.numRows() + 1, 0), col(lp.index.size()), value(lp.index.size()) {
        for (int r : lp.index) ++start[r + 1];
        for (size_t i = 0; i < lp.numRows(); ++i) start[i + 1] += start[i];
        std::vector<int> next(start.begin(), start.end() - 1);
        for (size_t j = 0; j < lp.numCols(); ++j)
            for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) {
                const int at = next[lp.index[k]]++;
                col[at] = static_cast<int>(j);
                value[at] = lp.value[k];
            }
    }
};

// The cone rows of a quadratic row recognised as a cone, s = S x with G = -S:
// (sqrt(b) t, sqrt(a_i) x_i), or (b y + z, b y - z, 2 sqrt(a_i) x_i).
void addConeRows(const Cone& cone, RowBlock& rows) {
    // The two-column case rests on (b y + z)^2 - (b y - z)^2 = 4 b y z, so membership says sum a_i
    // x_i^2 <= b y z. With a = b = 1, y = 1, z = 4 and x = 2 the rows give (5, -3, 4), on the
    // boundary as 25 = 9 + 16. The right-hand sides are 0 because s is linear in x.
    if (cone.apex.size() == 2) {
        for (double side : {1.0, -1.0}) {
            rows.entry(cone.apex[0], -cone.b);
            rows.entry(cone.apex[1], -side);
            rows.close(0.0);
        }
    } else {
        rows.entry(cone.apex[0], -std::sqrt(cone.b));
        rows.close(0.0);
    }
    const double factor = cone.apex.size() == 2 ? 2.0 : 1.0;
    for (const auto& [col, a] : cone.squares) {
        rows.entry(col, -factor * std::sqrt(a));
        rows.close(0.0);
    }
}

// x'Qx + a'x <= r (Q = F'F positive semidefinite, given by merged terms)
// as the cone (r - a'x + 1, r - a'x - 1, 2 F x); false when Q is not
// semidefinite within tol.  `local` is -1 over all columns, and stays so.
bool addFactoredRows(const QuadTerms& q, const std::vector<std::pair<int, double>>& linear, double rhs, double tol,
                     std::vector<int>& local, RowBlock& rows) {
    // With t = r - a'x, (t + 1)^2 - (t - 1)^2 = 4 t, so the cone says |F x|^2 <= t. For x^2 <= 4
    // at x = 2 it holds (5, 3, 4), on the boundary. Only the columns Q touches get a local number,
    // which keeps the factored matrix small.
    std::vector<int> cols;
    for (size_t k = 0; k < q.size(); ++k)
        for (int c : {q.row[k], q.col[k]})
            if (local[c] < 0) {
                local[c] = static_cast<int>(cols.size());
                cols.push_back(c);
            }
    // Q's lower triangle over the local columns.
    LowerCsc lower;
    lower.dim = static_cast<int>(cols.size());
    lower.start.assign(cols.size() + 1, 0);
    // Lower and upper are decided by local numbers, which follow first appearance and not the
    // model's column order.
    for (size_t k = 0; k < q.size(); ++k) ++lower.start[std::min(local[q.row[k]], local[q.col[k]]) + 1];
    for (size_t c = 0; c < cols.size(); ++c) lower.start[c + 1] += lower.start[c];
    lower.index.resize(q.size());
    lower.value.resize(q.size());
    std::vector<int> next(lower.start.begin(), lower.start.end() - 1);
    for (size_t k = 0; k < q.size(); ++k) {
        const int i = local[q.row[k]], j = local[q.col[k]];
        const int at = next[std::min(i, j)]++;
        lower.index[at] = std::max(i, j);
        // A term carries the whole coefficient of x_i x_j, which the symmetric Q splits over two
        // entries: 6 x y is stored as 3.
        lower.value[at] = i == j ? q.val[k] : q.val[k] / 2.0;
    }
    // Restored before the factorisation can fail, so the scratch array is all -1 again on either
    // return and the next row can use it.
    for (int c : cols) local[c] = -1;
    SparseRows f;
    if (!semidefiniteFactor(lower, tol, f)) return false;
    for (double side : {1.0, -1.0}) {
        for (const auto& [col, v] : linear) rows.entry(col, v);
        rows.close(rhs + side);
    }
    for (size_t r = 0; r < f.rows(); ++r) {
        // The factor's columns are local numbers; cols takes them back to the model's.
        for (int e = f.start[r]; e < f.start[r + 1]; ++e) rows.entry(cols[f.index[e]], -2.0 * f.value[e]);
        rows.close(0.0);
    }
    return true;
}

// The rows of `blocks` one after the other into out, a column repeated
// within a row summed into its first entry.
void assemble(std::initializer_list<const RowBlock*> blocks, size_t n, ConicProblem& out) {
    size_t rows = 0, entries = 0;
    for (const RowBlock* b : blocks) {
        rows += b->h.size();
        entries += b->index.size();
    }
    out.gStart.assign(1, 0);
    out.gStart.reserve(rows + 1);
    out.gIndex.reserve(entries);
    out.gValue.reserve(entries);
    out.h.reserve(rows);
    std::vector<int> at(n, -1);  // where the current row holds a column
    for (const RowBlock* b : blocks)
        for (int r = 0; r < b->rows(); ++r) {
            const int rowStart = static_cast<int>(out.gIndex.size());
            for (int k = b->start[r]; k < b->start[r + 1]; ++k) {
                const int c = b->index[k];
                // A position before rowStart was left by an earlier row and counts as absent, so
                // the marker array needs no clearing between rows.
                if (at[c] >= rowStart) {
                    out.gValue[at[c]] += b->value[k];
                    continue;
                }
                at[c] = static_cast<int>(out.gIndex.size());
                out.gIndex.push_back(c);
                out.gValue.push_back(b->value[k]);
            }
            out.gStart.push_back(static_cast<int>(out.gIndex.size()));
            out.h.push_back(b->h[r]);
        }
}

// Uses the same test by which conicForm leaves out a side's row, so a side that got no row has no
// finite value in the bound either.
std::vector<double> infiniteBeyond(const std::vector<double>& sides) {
    std::vector<double> out(sides);
    for (double& v : out)
        if (infinite(v)) v = v > 0.0 ? kInfinity : -kInfinity;
    return out;
}

}  // namespace

InfiniteSides::InfiniteSides(const SolverLp& lp)
    : colLower(infiniteBeyond(lp.colLower)), colUpper(infiniteBeyond(lp.colUpper)),
      rowLower(infiniteBeyond(lp.rowLower)), rowUpper(infiniteBeyond(lp.rowUpper)) {}

// Hands out pointers into this object's own vectors, so it must outlive each use of the bound
// input.
void InfiniteSides::apply(BoundInput& in) const {
    in.colLower = colLower.data();
    in.colUpper = colUpper.data();
    in.rowLower = rowLower.data();
    in.rowUpper = rowUpper.data();
}

// Fills out and map together, and they are only meaningful as a pair. A refusal can come after
// some rows were gathered, so after false neither may be used.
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
    // Multiplying by the sense makes a maximisation a minimisation. The objective's constant is
    // not carried over, so whoever reports a value adds it.
    for (size_t j = 0; j < n; ++j) out.c[j] = sense * lp.cost[j];
    const QuadTerms objective = mergedTerms(lp.quadratic);
    out.pRow.reserve(objective.size());
    out.pCol.reserve(objective.size());
    out.pVal.reserve(objective.size());
    for (size_t k = 0; k < objective.size(); ++k) {
        const int i = objective.row[k], j = objective.col[k];
        out.pRow.push_back(std::min(i, j));
        out.pCol.push_back(std::max(i, j));
        // The form's objective is half of x'Px, with one triangle stored: 3 x^2 becomes a diagonal
        // entry 6, while 3 x y stays 3 because the symmetric matrix counts it twice.
        out.pVal.push_back(sense * objective.val[k] * (i == j ? 2.0 : 1.0));
    }

    RowBlock equal, orthant, cones;
    const RowMajor rm(lp);
    // -1 marks a side that has no row in G; multipliersOf reads its dual as 0.
    map.rowEqual.assign(m, -1);
    map.rowUpper.assign(m, -1);
    map.rowLower.assign(m, -1);
    auto addRow = [&](RowBlock& block, size_t i, double side, double rhs) {
        for (int k = rm.start[i]; k < rm.start[i + 1]; ++k) block.entry(rm.col[k], side * rm.value[k]);
        return block.close(rhs);
    };
    for (size_t i = 0; i < m; ++i) {
        const double lo = lp.rowLower[i], hi = lp.rowUpper[i];
        // Equal sides become one equation. Otherwise each finite side gets its own orthant row: 2
        // <= a'x <= 5 gives a'x + s = 5 and -a'x + s = -2. A row with both sides infinite adds
        // nothing.
        if (lo == hi) {
            map.rowEqual[i] = addRow(equal, i, 1.0, lo);
            continue;
        }
        if (!infinite(hi)) map.rowUpper[i] = addRow(orthant, i, 1.0, hi);
        if (!infinite(lo)) map.rowLower[i] = addRow(orthant, i, -1.0, -lo);
    }
    for (size_t j = 0; j < n; ++j) {
        const int col = static_cast<int>(j);
        const double lo = lp.colLower[j], hi = lp.colUpper[j];
        // Bounds follow the constraint rows within their blocks and are not entered in the map, so
        // their duals do not appear among the multipliers.
        if (lo == hi) {
            equal.entry(col, 1.0);
            equal.close(lo);
            continue;
        }
        if (!infinite(hi)) {
            orthant.entry(col, 1.0);
            orthant.close(hi);
        }
        if (!infinite(lo)) {
            orthant.entry(col, -1.0);
            orthant.close(-lo);
        }
    }
    std::vector<int> local(n, -1);
    std::vector<std::pair<int, double>> linear;
    for (const QConstr& c : lp.quadraticRows) {
        const QuadTerms merged = mergedTerms(c.q);
        const double side = c.sense == '>' ? -1.0 : 1.0;
        linear.clear();
        for (size_t k = 0; k < c.lind.size(); ++k) linear.emplace_back(c.lind[k], side * c.lval[k]);
        // Row numbers are relative to the block until all blocks are complete, as the counts of
        // equations and orthant rows are not final before then.
        const int coneStart = cones.rows();
        Cone found;
        if (merged.size() > 0 && asCone(c, merged, lp, found)) {
            addConeRows(found, cones);
            map.quadKind.push_back(found.apex.size() == 2 ? ConicMap::QuadKind::Rotated : ConicMap::QuadKind::SecondOrder);
        } else if (merged.size() == 0) {
            // A linear row: an equation or an orthant row, its multiplier z.
            const bool equation = c.sense == '=';
            // A row whose quadratic terms are gone must not add to out.socs, hence its own
            // quadStart entry here and the jump past the cone bookkeeping.
            RowBlock& block = equation ? equal : orthant;
            for (const auto& [col, v] : linear) block.entry(col, v);
            map.quadKind.push_back(equation ? ConicMap::QuadKind::LinearEqual : ConicMap::QuadKind::LinearOrthant);
            map.quadStart.push_back(block.close(equation ? c.rhs : side * c.rhs));
            continue;
        } else {
            if (c.sense == '=') return refuse("a quadratic equality constraint has no conic form");
            // x'Qx + a'x <= r with Q PSD: a concave row >= is negated.
            QuadTerms q = merged;
            // A row -x^2 >= -4 becomes x^2 <= 4 here; its linear part was already negated above.
            for (double& v : q.val) v *= side;
            if (!addFactoredRows(q, linear, side * c.rhs, psdTol, local, cones))
                return refuse("a quadratic constraint is not convex within PSDTol, so it has no conic form");
            map.quadKind.push_back(ConicMap::QuadKind::Factored);
        }
        map.quadStart.push_back(coneStart);  // within the cones; placed below
        // One size for each row kept as a cone, in row order, which multipliersOf counts through.
        out.socs.push_back(cones.rows() - coneStart);
    }

    // K's order: equations, orthant, cones.
    assemble({&equal, &orthant, &cones}, n, out);
    out.zero = equal.h.size();
    out.nonneg = orthant.h.size();
    // Equations come first in G, so rowEqual and the LinearEqual starts are already right. With 3
    // equations and 5 orthant rows, orthant row 0 becomes row 3 and cone row 0 becomes row 8.
    const int offset = static_cast<int>(out.zero), coneOffset = static_cast<int>(out.zero + out.nonneg);
    for (int& r : map.rowUpper)
        if (r >= 0) r += offset;
    for (int& r : map.rowLower)
        if (r >= 0) r += offset;
    for (size_t k = 0; k < map.quadKind.size(); ++k) {
        switch (map.quadKind[k]) {
            case ConicMap::QuadKind::LinearEqual: break;
            case ConicMap::QuadKind::LinearOrthant: map.quadStart[k] += offset; break;
            default: map.quadStart[k] += coneOffset;
        }
    }
    return true;
}

// Needs z over all rows of p, the form conicForm built, not one with columns or rows taken out. A
// row's multiplier is positive when its lower side pushes and negative when its upper side does: a
// dual of 0.5 on the upper side alone gives -0.5.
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
    size_t cone = 0;  // the cones come in the order of their rows
    for (size_t k = 0; k < q; ++k) {
        const int first = map.quadStart[k];
        switch (map.quadKind[k]) {
            case ConicMap::QuadKind::LinearEqual:
            case ConicMap::QuadKind::LinearOrthant: mult.quadratic[k] = z[first]; break;
            default: {
                // The counter moves only here, because the linear kinds have no entry in socs.
                const size_t end = static_cast<size_t>(first) + static_cast<size_t>(p.socs[cone++]);
                mult.cone[k].assign(z.begin() + first, z.begin() + static_cast<std::ptrdiff_t>(end));
                // A recognised cone needs no more than its dual vector. In a factored one the
                // first two rows both carry the linear part a, so G'z holds it z0 + z1 times, and
                // that sum is the row's multiplier. It is not negative while z lies in the cone,
                // where z0 >= |z1|.
                if (map.quadKind[k] != ConicMap::QuadKind::Factored) break;
                // s = h - G x over the cone's rows.
                mult.quadratic[k] = z[first] + z[first + 1];
                for (size_t r = static_cast<size_t>(first); r < end; ++r) {
                    SparseRow row;
                    // The sign turns G's entries into the coefficients of s, with h as the
                    // constant, so that the bound can evaluate the cone's slack at a point.
                    for (int e = p.gStart[r]; e < p.gStart[r + 1]; ++e) row.emplace_back(p.gIndex[e], -p.gValue[e]);
                    mult.affine[k].rows.push_back(std::move(row));
                    mult.affine[k].constant.push_back(p.h[r]);
                }
            }
        }
    }
    return mult;
}

}  // namespace vdl
