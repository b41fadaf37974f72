/*
 * Tightens the column bounds by the rows that hold a single entry, which are bounds in disguise. A
 * first pass counts the entries per row, and a second intersects each such row's range with its
 * column's bounds.
 */
#include "solve/model/stated_bounds.h"

#include <algorithm>
#include <cmath>

namespace vdl {

std::vector<int> rowEntryCounts(const SolverLp& lp) {
    std::vector<int> entries(lp.numRows(), 0);
    for (int r : lp.index) ++entries[static_cast<size_t>(r)];
    return entries;
}

StatedBounds statedBounds(const SolverLp& lp) {
    StatedBounds b{lp.colLower, lp.colUpper};
    const std::vector<int> entries = rowEntryCounts(lp);
    for (size_t j = 0; j < lp.numCols() && j + 1 < lp.start.size(); ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) {
            const auto r = static_cast<size_t>(lp.index[static_cast<size_t>(k)]);
            const double a = lp.value[static_cast<size_t>(k)];
            // Stored zeros count as entries, so a row with one nonzero and one stored zero is
            // passed over.
            if (entries[r] != 1 || a == 0.0) continue;
            // lo <= a x <= hi; an infinite side stays infinite through the division.
            auto divided = [a](double side) {
                // Plain division would turn 1e100 / 1000 into 1e97, which looks finite.
                return std::fabs(side) >= kInfinity ? std::copysign(kInfinity, side * a) : side / a;
            };
            // A negative coefficient swaps the sides: -2 x <= 6 gives x >= -3.
            b.lower[j] = std::max(b.lower[j], divided(a > 0.0 ? lp.rowLower[r] : lp.rowUpper[r]));
            b.upper[j] = std::min(b.upper[j], divided(a > 0.0 ? lp.rowUpper[r] : lp.rowLower[r]));
        }
    return b;
}

}  // namespace vdl
