/*
 * Removes zero-cost continuous columns that appear in a single equality row by turning that row
 * into a range, then recovers their values from a solution. RangeFold::apply edits the model and
 * records each fold in folds_. RangeFold::complete reads those records, so it must follow on the
 * same object, with a model whose folded coefficients are zero.
 */
#include "solve/highs/range_fold.h"

#include <algorithm>
#include <cmath>

namespace vdl {

bool RangeFold::apply(Highs& highs, size_t userColumns) {
    folds_.clear();
    const HighsLp& lp = highs.getLp();
    const HighsSparseMatrix& a = lp.a_matrix_;
    if (!a.isColwise()) return true;
    const auto n = static_cast<HighsInt>(std::min(userColumns, static_cast<size_t>(lp.num_col_)));
    // A row holding an auxiliary column has no value computable from the
    // user's columns alone; a row folds at most one column.
    std::vector<char> blocked(static_cast<size_t>(lp.num_row_), 0);
    for (HighsInt j = n; j < lp.num_col_; ++j)
        for (HighsInt k = a.start_[j]; k < a.start_[j + 1]; ++k) blocked[a.index_[k]] = 1;
    for (HighsInt j = 0; j < n; ++j) {
        if (a.start_[j + 1] - a.start_[j] != 1 || lp.col_cost_[j] != 0.0) continue;
        if (!lp.integrality_.empty() && lp.integrality_[j] != HighsVarType::kContinuous) continue;
        const HighsInt k = a.start_[j], i = a.index_[k];
        const double coef = a.value_[k], rhs = lp.row_lower_[i];
        // A finite rhs keeps the range ends below from becoming infinity minus infinity.
        if (std::fabs(coef) != 1.0 || blocked[i] || rhs != lp.row_upper_[i] || std::fabs(rhs) >= kHighsInf) continue;
        blocked[i] = 1;
        folds_.push_back({j, i, coef, rhs, lp.col_lower_[j], lp.col_upper_[j]});
    }
    // lp and a refer to the live model, so edits wait until the scan ends.
    for (const Fold& f : folds_) {
        // a x + c r = rhs with lower <= r <= upper: a x between rhs - c r at r's bounds.
        const double atLower = f.rhs - f.coef * f.lower, atUpper = f.rhs - f.coef * f.upper;
        // x + r = 10 with 0 <= r <= 4 gives 6 <= x <= 10; the sign of c decides which end is
        // lower.
        const double lo = std::min(atLower, atUpper), hi = std::max(atLower, atUpper);
        if (highs.changeCoeff(f.row, f.col, 0.0) == HighsStatus::kError ||
            highs.changeRowBounds(f.row, lo, hi) == HighsStatus::kError)
            return false;
    }
    return true;
}

void RangeFold::complete(const HighsLp& lp, std::vector<double>& x) const {
    if (folds_.empty()) return;
    const HighsSparseMatrix& a = lp.a_matrix_;
    std::vector<double> activity(static_cast<size_t>(lp.num_row_), 0.0);
    const auto n = static_cast<HighsInt>(std::min(x.size(), static_cast<size_t>(lp.num_col_)));
    for (HighsInt j = 0; j < n; ++j)
        for (HighsInt k = a.start_[j]; k < a.start_[j + 1]; ++k) activity[a.index_[k]] += a.value_[k] * x[j];
    for (const Fold& f : folds_) {
        if (f.col >= n) continue;
        const double r = (f.rhs - activity[f.row]) / f.coef;
        // If x misses the range slightly, clamping keeps r within its bounds and leaves the miss
        // in the row.
        x[f.col] = std::min(std::max(r, f.lower), f.upper);
    }
}

}  // namespace vdl
