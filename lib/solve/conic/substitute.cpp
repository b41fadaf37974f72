#include "solve/conic/substitute.h"

#include <algorithm>
#include <cmath>

namespace vdl {
namespace {

// A defining equation's coefficient of its column is at least this share of
// its largest: dividing by it keeps the rows' sizes.
constexpr double kLeastPivot = 1e-2;

// The entry of row `row` at column `col` (0 when none).
double entry(const ConicProblem& p, int row, int col) {
    for (int e = p.gStart[row]; e < p.gStart[row + 1]; ++e)
        if (p.gIndex[e] == col) return p.gValue[e];
    return 0.0;
}

// Columns defined by an equation, chosen so that no choice spoils another:
// an equation defines one column, and the other columns of a defining
// equation (which move into the defined column's other row) are defined by
// none.
void chooseDefinitions(const ConicProblem& p, DefinedColumns& d) {
    const size_t n = p.n, m = p.numRows();
    const int zero = static_cast<int>(p.zero);
    // Each column's rows: how many, and the first two.
    std::vector<int> count(n, 0), first(n, -1), second(n, -1);
    for (size_t i = 0; i < m; ++i)
        for (int e = p.gStart[i]; e < p.gStart[i + 1]; ++e) {
            const int c = p.gIndex[e];
            if (count[c] == 0)
                first[c] = static_cast<int>(i);
            else if (count[c] == 1)
                second[c] = static_cast<int>(i);
            ++count[c];
        }
    std::vector<char> quadratic(n, 0), blocked(n, 0), used(m, 0);
    for (size_t k = 0; k < p.pVal.size(); ++k) quadratic[p.pRow[k]] = quadratic[p.pCol[k]] = 1;
    for (size_t c = 0; c < n; ++c) {
        if (quadratic[c] || blocked[c] || count[c] < 1 || count[c] > 2) continue;
        // Rows come in K's order: an equation is the first of the column's rows.
        const int equation = first[c], other = count[c] == 2 ? second[c] : -1;
        if (equation >= zero || (other >= 0 && other < zero) || used[equation]) continue;
        double largest = 0.0;
        for (int e = p.gStart[equation]; e < p.gStart[equation + 1]; ++e)
            largest = std::max(largest, std::fabs(p.gValue[e]));
        if (std::fabs(entry(p, equation, static_cast<int>(c))) < kLeastPivot * largest) continue;
        used[equation] = 1;
        for (int e = p.gStart[equation]; e < p.gStart[equation + 1]; ++e) blocked[p.gIndex[e]] = 1;
        d.defined.push_back({static_cast<int>(c), equation, other});
    }
}

}  // namespace

bool substituteDefinedColumns(const ConicProblem& p, ConicProblem& reduced, DefinedColumns& d) {
    d = DefinedColumns();
    chooseDefinitions(p, d);
    if (d.defined.empty()) return false;
    const size_t n = p.n, m = p.numRows();
    d.keptColumn.assign(n, 0);
    d.keptRow.assign(m, 0);
    // The definitions each row takes in (by index into d.defined), by counting.
    std::vector<int> intoStart(m + 1, 0), into(d.defined.size());
    for (const auto& def : d.defined) {
        d.keptColumn[def.column] = -1;
        d.keptRow[def.equation] = -1;
        if (def.other >= 0) ++intoStart[def.other + 1];
    }
    for (size_t i = 0; i < m; ++i) intoStart[i + 1] += intoStart[i];
    {
        std::vector<int> next(intoStart.begin(), intoStart.end() - 1);
        for (size_t t = 0; t < d.defined.size(); ++t)
            if (d.defined[t].other >= 0) into[next[d.defined[t].other]++] = static_cast<int>(t);
    }
    int columns = 0, rows = 0;
    for (int& c : d.keptColumn)
        if (c == 0) c = columns++;
    for (int& r : d.keptRow)
        if (r == 0) r = rows++;

    reduced = ConicProblem();
    reduced.n = static_cast<size_t>(columns);
    reduced.c.assign(reduced.n, 0.0);
    for (size_t j = 0; j < n; ++j)
        if (d.keptColumn[j] >= 0) reduced.c[d.keptColumn[j]] = p.c[j];
    // The cost of a defined column y = (h_r - G_r x) / g moves to the others.
    for (const auto& def : d.defined) {
        const double cost = p.c[def.column];
        if (cost == 0.0) continue;
        const double pivot = entry(p, def.equation, def.column);
        for (int e = p.gStart[def.equation]; e < p.gStart[def.equation + 1]; ++e)
            if (p.gIndex[e] != def.column) reduced.c[d.keptColumn[p.gIndex[e]]] -= cost * p.gValue[e] / pivot;
    }
    reduced.pRow.reserve(p.pVal.size());
    for (size_t k = 0; k < p.pVal.size(); ++k) {
        reduced.pRow.push_back(d.keptColumn[p.pRow[k]]);
        reduced.pCol.push_back(d.keptColumn[p.pCol[k]]);
        reduced.pVal.push_back(p.pVal[k]);
    }
    // Rows: each kept row with its defined columns replaced, a column
    // repeated summed into its first entry.
    reduced.gIndex.reserve(p.gIndex.size());
    reduced.gValue.reserve(p.gValue.size());
    reduced.h.reserve(static_cast<size_t>(rows));
    std::vector<int> at(reduced.n, -1);
    auto add = [&](int col, double v, int rowStart) {
        const int c = d.keptColumn[col];
        if (at[c] >= rowStart) {
            reduced.gValue[at[c]] += v;
            return;
        }
        at[c] = static_cast<int>(reduced.gIndex.size());
        reduced.gIndex.push_back(c);
        reduced.gValue.push_back(v);
    };
    for (size_t i = 0; i < m; ++i) {
        if (d.keptRow[i] < 0) continue;
        const int rowStart = static_cast<int>(reduced.gIndex.size());
        double h = p.h[i];
        for (int e = p.gStart[i]; e < p.gStart[i + 1]; ++e)
            if (d.keptColumn[p.gIndex[e]] >= 0) add(p.gIndex[e], p.gValue[e], rowStart);
        for (int t = intoStart[i]; t < intoStart[i + 1]; ++t) {
            const auto& def = d.defined[into[t]];
            const double ratio = entry(p, static_cast<int>(i), def.column) / entry(p, def.equation, def.column);
            for (int e = p.gStart[def.equation]; e < p.gStart[def.equation + 1]; ++e)
                if (p.gIndex[e] != def.column) add(p.gIndex[e], -ratio * p.gValue[e], rowStart);
            h -= ratio * p.h[def.equation];
        }
        reduced.gStart.push_back(static_cast<int>(reduced.gIndex.size()));
        reduced.h.push_back(h);
    }
    reduced.zero = p.zero - d.defined.size();
    reduced.nonneg = p.nonneg;
    reduced.socs = p.socs;
    return true;
}

void expandSolution(const ConicProblem& p, const DefinedColumns& d, ConicSolution& sol) {
    if (sol.x.size() != static_cast<size_t>(std::count_if(d.keptColumn.begin(), d.keptColumn.end(),
                                                           [](int c) { return c >= 0; })))
        return;  // no point to expand
    const size_t n = p.n, m = p.numRows();
    std::vector<double> x(n, 0.0), s(m, 0.0), z(m, 0.0);
    for (size_t j = 0; j < n; ++j)
        if (d.keptColumn[j] >= 0) x[j] = sol.x[d.keptColumn[j]];
    for (size_t i = 0; i < m; ++i)
        if (d.keptRow[i] >= 0) {
            s[i] = sol.s[d.keptRow[i]];
            z[i] = sol.z[d.keptRow[i]];
        }
    // The defining equations' other columns are kept: each definition reads
    // only kept values.
    for (const auto& def : d.defined) {
        const double pivot = entry(p, def.equation, def.column);
        double rest = p.h[def.equation];
        for (int e = p.gStart[def.equation]; e < p.gStart[def.equation + 1]; ++e)
            if (p.gIndex[e] != def.column) rest -= p.gValue[e] * x[p.gIndex[e]];
        x[def.column] = rest / pivot;
        // Stationarity of the column: c_y + g z_r + G_ky z_k = 0.
        const double other = def.other >= 0 ? entry(p, def.other, def.column) * z[def.other] : 0.0;
        z[def.equation] = -(p.c[def.column] + other) / pivot;
    }
    sol.x = std::move(x);
    sol.s = std::move(s);
    sol.z = std::move(z);
}

}  // namespace vdl
