/*
 * Evaluates, extends and restricts a solver model whose matrix is stored column by column. Rows
 * are added through appendRows, which rebuilds the matrix. Columns are held by setting both bounds
 * to the value in x: withDiscreteFixed does so on a copy, whose equal bounds
 * withFixedColumnsFolded can then fold out of the quadratic rows. dropAuxiliaries and
 * fixLogicalColumns change lp in place, so they collect and check what they will fix before their
 * first write.
 */
#include "solve/model/solver_lp.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "store/genconstr.h"

namespace vdl {

bool SolverLp::discrete() const {
    return std::any_of(type.begin(), type.end(), [](ColumnType t) { return t != ColumnType::Continuous; });
}

double objectiveAt(const SolverLp& lp, const std::vector<double>& x) {
    double v = lp.offset;
    for (size_t j = 0; j < lp.numCols(); ++j) v += lp.cost[j] * x[j];
    const QuadTerms& q = lp.quadratic;
    for (size_t k = 0; k < q.size(); ++k) v += q.val[k] * x[q.row[k]] * x[q.col[k]];
    return v;
}

RowWise rowWise(const SolverLp& lp) {
    RowWise r;
    r.ind.resize(lp.numRows());
    r.val.resize(lp.numRows());
    for (size_t j = 0; j < lp.numCols(); ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) {
            // Columns are visited in ascending order, so each row's column indices come out
            // ascending without a sort.
            r.ind[lp.index[k]].push_back(static_cast<int>(j));
            r.val[lp.index[k]].push_back(lp.value[k]);
        }
    return r;
}

// Coefficients past the last column are ignored. Each call rebuilds the whole matrix, so several
// rows are better added by one appendRows.
void appendRow(SolverLp& lp, const std::vector<double>& coeffs, double lo, double hi) {
    AddedRow row{{}, {}, lo, hi};
    for (size_t j = 0; j < coeffs.size() && j < lp.numCols(); ++j)
        if (coeffs[j] != 0.0) row.ind.push_back(static_cast<int>(j)), row.val.push_back(coeffs[j]);
    appendRows(lp, {row});
}

void appendRows(SolverLp& lp, const std::vector<AddedRow>& rows) {
    // Each column's new entries, in row order: past every old row index,
    // so each column's order holds.
    std::vector<std::vector<std::pair<int, double>>> added(lp.numCols());
    for (size_t i = 0; i < rows.size(); ++i) {
        // numRows() is the length of rowLower, which grows only at the end, so it still counts the
        // old rows here: with 4 of them, two new rows get the indices 4 and 5.
        const int row = static_cast<int>(lp.numRows() + i);
        for (size_t k = 0; k < rows[i].ind.size(); ++k)
            if (rows[i].val[k] != 0.0) added[static_cast<size_t>(rows[i].ind[k])].push_back({row, rows[i].val[k]});
    }
    std::vector<int> start{0}, index;
    std::vector<double> value;
    index.reserve(lp.index.size() + rows.size());
    value.reserve(lp.value.size() + rows.size());
    for (size_t j = 0; j < lp.numCols(); ++j) {
        // The old start, index and value are read until the last column is copied, so the new
        // arrays are built apart and moved in afterwards.
        index.insert(index.end(), lp.index.begin() + lp.start[j], lp.index.begin() + lp.start[j + 1]);
        value.insert(value.end(), lp.value.begin() + lp.start[j], lp.value.begin() + lp.start[j + 1]);
        for (const auto& [row, v] : added[j]) index.push_back(row), value.push_back(v);
        start.push_back(static_cast<int>(index.size()));
    }
    lp.start = std::move(start);
    lp.index = std::move(index);
    lp.value = std::move(value);
    for (const AddedRow& row : rows) lp.rowLower.push_back(row.lo), lp.rowUpper.push_back(row.hi);
}

SolverLp withDiscreteFixed(const SolverLp& lp, const std::vector<double>& x, double feasTol) {
    SolverLp fixed = lp;
    for (size_t j = 0; j < lp.numCols(); ++j) {
        const ColumnType type = lp.typeOf(j);
        if (type == ColumnType::Integer || type == ColumnType::SemiInteger) {
            // Rounding removes the tolerance error of a solver's point: 2.9999999 fixes the column
            // at 3. A semi-integer column at 0 is fixed at 0, even if its lower bound is above
            // that.
            fixed.colLower[j] = fixed.colUpper[j] = std::round(x[j]);
        } else if (type == ColumnType::SemiContinuous) {
            // Away from 0 the column keeps its own bounds. Once the types are cleared below, these
            // bind as ordinary ones and 0 is no longer an extra choice.
            if (std::fabs(x[j]) <= feasTol) fixed.colLower[j] = fixed.colUpper[j] = 0.0;
        }
    }
    fixed.type.clear();
    return fixed;
}

SolverLp withFixedColumnsFolded(const SolverLp& lp) {
    SolverLp folded = lp;
    // The bounds are compared exactly, so a column with a narrow but nonempty range counts as
    // free.
    auto fixedAt = [&](int j, double& v) {
        v = lp.colLower[static_cast<size_t>(j)];
        return v == lp.colUpper[static_cast<size_t>(j)];
    };
    for (QConstr& c : folded.quadraticRows) {
        // Each column's place in the linear part, so that a row of many
        // terms folds in one pass.
        std::unordered_map<int, size_t> place;
        // A column listed twice keeps its first place, and folded terms are added to that entry.
        for (size_t k = 0; k < c.lind.size(); ++k) place.emplace(c.lind[k], k);
        auto addLinear = [&c, &place](int j, double v) {
            // The place offered is the end of lind, which is right only because a new column is
            // pushed there at once. The map and the two vectors must grow together.
            const auto [at, added] = place.emplace(j, c.lind.size());
            if (added) {
                c.lind.push_back(j);
                c.lval.push_back(0.0);
            }
            c.lval[at->second] += v;
        };
        QuadTerms kept;
        for (size_t k = 0; k < c.q.size(); ++k) {
            const int i = c.q.row[k], j = c.q.col[k];
            const double v = c.q.val[k];
            double xi = 0.0, xj = 0.0;
            const bool iFixed = fixedAt(i, xi), jFixed = fixedAt(j, xj);
            if (iFixed && jFixed) {
                // A constant moves to the other side with its sign turned: 2 x y with x = 3 and y
                // = 1 lowers rhs by 6. With x alone fixed at 3, the term becomes 6 y in the linear
                // part.
                c.rhs -= v * xi * xj;
            } else if (iFixed) {
                addLinear(j, v * xi);
            } else if (jFixed) {
                addLinear(i, v * xj);
            } else {
                kept.row.push_back(i);
                kept.col.push_back(j);
                kept.val.push_back(v);
            }
        }
        c.q = std::move(kept);
    }
    return folded;
}

bool dropAuxiliaries(SolverLp& lp, const std::vector<double>& x) {
    const size_t n = x.size();
    if (lp.numCols() < n) return false;
    auto auxiliary = [&](int j) { return j >= 0 && static_cast<size_t>(j) >= n; };
    for (size_t k = 0; k < lp.quadratic.size(); ++k)
        if (auxiliary(lp.quadratic.row[k]) || auxiliary(lp.quadratic.col[k])) return false;
    // The rows with an auxiliary column, then the user's columns to fix.
    std::vector<bool> rowDropped(lp.numRows(), false);
    for (size_t j = n; j < lp.numCols(); ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) rowDropped[static_cast<size_t>(lp.index[k])] = true;
    // A column may be listed here several times, which does no harm as the same value is written
    // each time.
    std::vector<int> fixed;
    for (size_t j = 0; j < n; ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k)
            if (rowDropped[static_cast<size_t>(lp.index[k])]) fixed.push_back(static_cast<int>(j));
    // Besides answering whether the element goes, this records its user columns in `fixed`, so it
    // has to run once for each element before the bounds are written.
    auto dropsWith = [&](const std::vector<int>& cols) {
        if (std::none_of(cols.begin(), cols.end(), auxiliary)) return false;
        for (int j : cols)
            if (!auxiliary(j)) fixed.push_back(j);
        return true;
    };
    std::vector<QConstr> rows;
    for (const QConstr& c : lp.quadraticRows) {
        std::vector<int> cols(c.lind.begin(), c.lind.end());
        cols.insert(cols.end(), c.q.row.begin(), c.q.row.end());
        cols.insert(cols.end(), c.q.col.begin(), c.q.col.end());
        if (!dropsWith(cols)) rows.push_back(c);
    }
    std::vector<Sos> sets;
    for (const Sos& set : lp.sos)
        if (!dropsWith(set.ind)) sets.push_back(set);
    std::vector<SolverLp::NativeGenConstr> generals;
    for (const auto& native : lp.genConstrs) {
        std::vector<int> cols = native.constraint.vars;
        cols.push_back(native.constraint.resvar);
        if (!dropsWith(cols)) generals.push_back(native);
    }
    // Up to here lp has only been read, which is what leaves it unchanged on this false and the
    // earlier ones.
    if (!std::all_of(fixed.begin(), fixed.end(), [&](int j) { return std::fabs(x[j]) < kInfinity; })) return false;
    for (int j : fixed) lp.colLower[j] = lp.colUpper[j] = x[j];
    // Dropped rows are freed rather than removed, so the other rows keep their indices.
    for (size_t i = 0; i < lp.numRows(); ++i)
        if (rowDropped[i]) lp.rowLower[i] = -kInfinity, lp.rowUpper[i] = kInfinity;
    lp.quadraticRows = std::move(rows);
    lp.sos = std::move(sets);
    lp.genConstrs = std::move(generals);
    // The user's columns come first, so cutting the arrays at start[n] removes just the auxiliary
    // entries. With n = 2 and start {0, 2, 3, 7}, three entries stay. The rows that lose entries
    // are those freed above.
    lp.start.resize(n + 1);
    lp.index.resize(static_cast<size_t>(lp.start[n]));
    lp.value.resize(static_cast<size_t>(lp.start[n]));
    for (auto* v : {&lp.cost, &lp.colLower, &lp.colUpper}) v->resize(n);
    if (!lp.type.empty()) lp.type.resize(n);
    return true;
}

namespace {

// Whether the indicator g's binary takes, at x, the value that imposes its row.
bool indicatorOn(const GenConstr& g, const std::vector<double>& x) {
    // The binary in x may be off by a tolerance, so 0.9999999 has to count as 1.
    return std::round(x[g.resvar]) == indicatorValue(g);
}

// The indicator g's row lo <= a'x <= hi over lp's columns.
void appendIndicatorRow(SolverLp& lp, const GenConstr& g) {
    std::vector<double> coeffs(lp.numCols(), 0.0);
    // Summing merges a column that the indicator lists twice, as a row may hold each column once.
    for (size_t k = 0; k < g.vars.size(); ++k) coeffs[g.vars[k]] += g.coeffs[k];
    const double rhs = indicatorRhs(g);
    // A sense other than '<' and '>' gets rhs on both sides, which makes the row an equation.
    appendRow(lp, coeffs, g.sense == '<' ? -kInfinity : rhs, g.sense == '>' ? kInfinity : rhs);
}

}  // namespace

bool fixLogicalColumns(SolverLp& lp, const std::vector<double>& x) {
    // An indicator needs only its binary held: where x leaves it off its row
    // binds nothing, and where x turns it on the row stays as a linear row
    // (it holds at x), so the row's columns keep their freedom.
    std::vector<int> cols;
    std::vector<const GenConstr*> indicators;
    for (const Sos& set : lp.sos) cols.insert(cols.end(), set.ind.begin(), set.ind.end());
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        cols.push_back(g.resvar);
        if (g.type == kGenIndicator)
            indicators.push_back(&g);
        else
            cols.insert(cols.end(), g.vars.begin(), g.vars.end());
    }
    auto inModel = [&](int j) { return j >= 0 && static_cast<size_t>(j) < lp.numCols(); };
    // x may be shorter than the model. A column without a value in x, or with one too large for a
    // bound, makes the whole call refuse.
    auto fixable = [&](int j) { return inModel(j) && static_cast<size_t>(j) < x.size() && std::fabs(x[j]) < kInfinity; };
    if (!std::all_of(cols.begin(), cols.end(), fixable)) return false;
    // The row's columns need no value in x, since they are not fixed, but they must exist for the
    // row to be written. These checks precede the first change to lp.
    for (const GenConstr* g : indicators)
        if (!std::all_of(g->vars.begin(), g->vars.end(), inModel) || g->coeffs.size() != g->vars.size() ||
            g->params.size() < 2)
            return false;
    for (int j : cols) lp.colLower[j] = lp.colUpper[j] = x[j];
    // The pointers lead into lp.genConstrs. They stay valid while rows are appended, which touches
    // only the matrix and the sides, so the constraints may be cleared only after this loop.
    for (const GenConstr* g : indicators)
        if (indicatorOn(*g, x)) appendIndicatorRow(lp, *g);
    lp.sos.clear();
    lp.genConstrs.clear();
    return true;
}

}  // namespace vdl
