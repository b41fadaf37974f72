// The solver model at HiGHS's edge: our infinity becomes HiGHS's, column
// types become HiGHS's, the quadratic objective its lower-triangular Hessian.
#include <algorithm>
#include <type_traits>

#include "solve/convexity.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

std::vector<double> highsBounds(const std::vector<double>& values) {
    std::vector<double> out(values.size());
    std::transform(values.begin(), values.end(), out.begin(), highsBound);
    return out;
}

}  // namespace

HighsVarType highsType(ColumnType type) {
    switch (type) {
        case ColumnType::Integer: return HighsVarType::kInteger;
        case ColumnType::SemiContinuous: return HighsVarType::kSemiContinuous;
        case ColumnType::SemiInteger: return HighsVarType::kSemiInteger;
        default: return HighsVarType::kContinuous;
    }
}

HighsModel toHighs(const SolverLp& in) {
    HighsModel hm;
    HighsLp& lp = hm.lp_;
    const auto n = static_cast<HighsInt>(in.numCols()), m = static_cast<HighsInt>(in.numRows());
    lp.num_col_ = n;
    lp.num_row_ = m;
    lp.sense_ = in.sense == -1 ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp.offset_ = in.offset;
    lp.col_cost_ = in.cost;
    lp.col_lower_ = highsBounds(in.colLower);
    lp.col_upper_ = highsBounds(in.colUpper);
    lp.row_lower_ = highsBounds(in.rowLower);
    lp.row_upper_ = highsBounds(in.rowUpper);
    if (in.discrete()) {
        lp.integrality_.resize(in.numCols());
        std::transform(in.type.begin(), in.type.end(), lp.integrality_.begin(), highsType);
    }
    HighsSparseMatrix& a = lp.a_matrix_;
    a.format_ = MatrixFormat::kColwise;
    a.num_col_ = n;
    a.num_row_ = m;
    a.start_.assign(in.start.begin(), in.start.end());
    a.index_.assign(in.index.begin(), in.index.end());
    a.value_ = in.value;
    if (in.quadratic.size() > 0) {
        Hessian h = hessianOf(in.quadratic, n);
        static_assert(std::is_same_v<HighsInt, int>, "the Hessian's indices are moved over as they are");
        hm.hessian_.dim_ = h.dim;
        hm.hessian_.format_ = HessianFormat::kTriangular;
        hm.hessian_.start_ = std::move(h.start);
        hm.hessian_.index_ = std::move(h.index);
        hm.hessian_.value_ = std::move(h.value);
    }
    return hm;
}

}  // namespace vdl
