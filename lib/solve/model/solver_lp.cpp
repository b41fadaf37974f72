#include "solve/model/solver_lp.h"

#include <algorithm>
#include <cmath>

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
            r.ind[lp.index[k]].push_back(static_cast<int>(j));
            r.val[lp.index[k]].push_back(lp.value[k]);
        }
    return r;
}

void appendRow(SolverLp& lp, const std::vector<double>& coeffs, double lo, double hi) {
    const int row = static_cast<int>(lp.numRows());
    std::vector<int> start{0}, index;
    std::vector<double> value;
    for (size_t j = 0; j < lp.numCols(); ++j) {
        index.insert(index.end(), lp.index.begin() + lp.start[j], lp.index.begin() + lp.start[j + 1]);
        value.insert(value.end(), lp.value.begin() + lp.start[j], lp.value.begin() + lp.start[j + 1]);
        if (j < coeffs.size() && coeffs[j] != 0.0) {
            index.push_back(row);  // the largest row index: the column's order holds
            value.push_back(coeffs[j]);
        }
        start.push_back(static_cast<int>(index.size()));
    }
    lp.start = std::move(start);
    lp.index = std::move(index);
    lp.value = std::move(value);
    lp.rowLower.push_back(lo);
    lp.rowUpper.push_back(hi);
}

SolverLp withDiscreteFixed(const SolverLp& lp, const std::vector<double>& x, double feasTol) {
    SolverLp fixed = lp;
    for (size_t j = 0; j < lp.numCols(); ++j) {
        const ColumnType type = lp.typeOf(j);
        if (type == ColumnType::Integer || type == ColumnType::SemiInteger) {
            fixed.colLower[j] = fixed.colUpper[j] = std::round(x[j]);
        } else if (type == ColumnType::SemiContinuous) {
            if (std::fabs(x[j]) <= feasTol) fixed.colLower[j] = fixed.colUpper[j] = 0.0;
        }
    }
    fixed.type.clear();
    return fixed;
}

}  // namespace vdl
