#include "solve/proof/dual_repair.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "solve/solve.h"

namespace vdl {
namespace {

bool infinite(double v) { return std::fabs(v) >= kInfinity; }

// Whether a multiplier of value v on row i points to a side it may take.
bool sideFinite(const BoundInput& in, size_t i, double v) {
    return v == 0.0 || !infinite(v > 0.0 ? in.rowLower[i] : in.rowUpper[i]);
}

// The matrix row-wise: for each row, its (column, value) entries.
std::vector<std::vector<std::pair<size_t, double>>> rowWise(const BoundInput& in) {
    std::vector<std::vector<std::pair<size_t, double>>> rows(in.numRows);
    for (size_t j = 0; j < in.numCols; ++j)
        for (int k = in.start[j]; k < in.start[j + 1]; ++k)
            if (in.value[k] != 0.0) rows[static_cast<size_t>(in.index[k])].emplace_back(j, in.value[k]);
    return rows;
}

}  // namespace

std::optional<Multipliers> mendedMultipliers(const BoundInput& in, const Multipliers& m, double tolerance) {
    const size_t n = in.numCols;
    std::vector<double> r;
    lagrangianBound(in, m, &r);
    if (r.size() != n) return std::nullopt;
    // The row multipliers the bound uses: those on a side that is finite.
    std::vector<double> y(in.numRows, 0.0);
    for (size_t i = 0; i < in.numRows && i < m.row.size(); ++i)
        if (std::isfinite(m.row[i]) && sideFinite(in, i, m.row[i])) y[i] = m.row[i];
    std::vector<double> size(n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        size[j] = std::fabs(in.gradient[j]);
        for (int k = in.start[j]; k < in.start[j + 1]; ++k) size[j] += std::fabs(in.value[k] * y[in.index[k]]);
    }
    auto needsMend = [&](size_t j) {
        const double side = r[j] > 0.0 ? in.colLower[j] : in.colUpper[j];
        // A reduced cost that counts as rounding in the bound needs no mend.
        return r[j] != 0.0 && infinite(side) && !reducedCostRounding(r[j], size[j], in.x[j], in.objective);
    };
    std::vector<size_t> due;
    for (size_t j = 0; j < n; ++j) {
        if (!needsMend(j)) continue;
        if (std::fabs(r[j]) > tolerance * std::max(1.0, size[j])) return std::nullopt;  // not rounding: no optimum here
        due.push_back(j);
    }
    if (due.empty()) return std::nullopt;
    const auto rows = rowWise(in);
    std::vector<bool> mended(n, false);
    for (const size_t j : due) {
        if (!needsMend(j)) continue;  // an earlier mend moved it to zero
        // The row whose move is smallest in what it can shift the bound by,
        // among those whose side the moved multiplier needs is finite and
        // that cross no column mended before.
        size_t best = in.numRows;
        double bestDelta = 0.0, bestCost = 0.0;
        for (int k = in.start[j]; k < in.start[j + 1]; ++k) {
            const auto i = static_cast<size_t>(in.index[k]);
            if (in.value[k] == 0.0) continue;
            const double delta = r[j] / in.value[k], moved = y[i] + delta;
            if (!std::isfinite(moved) || !sideFinite(in, i, moved)) continue;
            bool crosses = false;
            for (const auto& [col, a] : rows[i]) crosses = crosses || (col != j && mended[col]);
            if (crosses) continue;
            const double side = moved > 0.0 ? in.rowLower[i] : moved < 0.0 ? in.rowUpper[i] : 0.0;
            const double cost = std::fabs(delta) * (1.0 + std::fabs(side));
            if (best == in.numRows || cost < bestCost) best = i, bestDelta = delta, bestCost = cost;
        }
        if (best == in.numRows) return std::nullopt;
        y[best] += bestDelta;
        for (const auto& [col, a] : rows[best]) r[col] -= a * bestDelta;
        r[j] = 0.0;
        mended[j] = true;
    }
    Multipliers out = m;
    out.row = std::move(y);
    return out;
}

}  // namespace vdl
