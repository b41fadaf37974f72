// The solver model at HiGHS's edge: our infinity becomes HiGHS's, column
// types become HiGHS's, the quadratic objective its lower-triangular Hessian.
#include <algorithm>
#include <type_traits>
#include <utility>

#include "solve/convexity/convexity.h"
#include "solve/engine.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

// The vector's elements, leaving it empty.
template <typename T>
std::vector<T> take(std::vector<T>& values) {
    // The swap hands the buffer over without copying an element, and the source gives up its
    // memory too.
    std::vector<T> out;
    out.swap(values);
    return out;
}

std::vector<double> highsBounds(std::vector<double>& values) {
    // Converted in place before the buffer moves on, so no second array is needed; a bound of
    // 1e100 leaves as kHighsInf.
    std::transform(values.begin(), values.end(), values.begin(), highsBound);
    return take(values);
}

// HiGHS's model of the columns, rows and matrix of `in`, which it takes
// over, and of the quadratic objective `quadratic`.
HighsModel highsModel(SolverLp& in, const QuadTerms& quadratic) {
    HighsModel hm;
    HighsLp& lp = hm.lp_;
    // The sizes are read first, because the takes below empty the arrays.
    const auto n = static_cast<HighsInt>(in.numCols()), m = static_cast<HighsInt>(in.numRows());
    lp.num_col_ = n;
    lp.num_row_ = m;
    lp.sense_ = in.sense == -1 ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp.offset_ = in.offset;
    // A model without discrete columns leaves integrality_ empty, which HiGHS reads as every
    // column being continuous.
    if (in.discrete()) {
        lp.integrality_.resize(in.numCols());
        std::transform(in.type.begin(), in.type.end(), lp.integrality_.begin(), highsType);
    }
    // The result is dropped at once, which frees the types; this must come after their conversion
    // above.
    take(in.type);
    lp.col_cost_ = take(in.cost);
    lp.col_lower_ = highsBounds(in.colLower);
    lp.col_upper_ = highsBounds(in.colUpper);
    lp.row_lower_ = highsBounds(in.rowLower);
    lp.row_upper_ = highsBounds(in.rowUpper);
    HighsSparseMatrix& a = lp.a_matrix_;
    a.format_ = MatrixFormat::kColwise;
    a.num_col_ = n;
    a.num_row_ = m;
    // Column j's entries run from start_[j] up to, not including, start_[j + 1]; equal starts mean
    // a column in no row.
    a.start_ = take(in.start);
    a.index_ = take(in.index);
    a.value_ = take(in.value);
    // Without quadratic terms the Hessian keeps dimension 0 and the objective stays linear.
    if (quadratic.size() > 0) {
        Hessian h = hessianOf(quadratic, n);
        hm.hessian_.dim_ = h.dim;
        hm.hessian_.format_ = HessianFormat::kTriangular;
        static_assert(std::is_same_v<HighsInt, int>, "the Hessian's indices are moved over as they are");
        hm.hessian_.start_ = std::move(h.start);
        hm.hessian_.index_ = std::move(h.index);
        hm.hessian_.value_ = std::move(h.value);
    }
    return hm;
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

// The named parameter is an lvalue, so highsModel empties the caller's own arrays; the quadratic
// objective is only read and stays with the caller.
HighsModel toHighs(SolverLp&& in) { return highsModel(in, in.quadratic); }

HighsModel toHighs(const SolverLp& in) {
    // highsModel empties what it is given, so it gets copies here; the quadratic terms are read
    // straight from `in`, which spares copying them.
    SolverLp arrays;
    arrays.sense = in.sense;
    arrays.offset = in.offset;
    arrays.cost = in.cost;
    arrays.colLower = in.colLower;
    arrays.colUpper = in.colUpper;
    arrays.type = in.type;
    arrays.rowLower = in.rowLower;
    arrays.rowUpper = in.rowUpper;
    arrays.start = in.start;
    arrays.index = in.index;
    arrays.value = in.value;
    return highsModel(arrays, in.quadratic);
}

void relaxHugeIntegerBounds(Highs& highs) {
    const HighsLp& lp = highs.getLp();
    for (size_t j = 0; j < lp.integrality_.size(); ++j) {
        if (lp.integrality_[j] != HighsVarType::kInteger) continue;
        // A bound equal to the limit stays, and each side is judged alone: [0, 1e18] becomes [0,
        // infinity).
        const double lower = lp.col_lower_[j] < -kLargestIntegerBound ? -kHighsInf : lp.col_lower_[j];
        const double upper = lp.col_upper_[j] > kLargestIntegerBound ? kHighsInf : lp.col_upper_[j];
        if (lower != lp.col_lower_[j] || upper != lp.col_upper_[j])
            highs.changeColBounds(static_cast<HighsInt>(j), lower, upper);
    }
}

// The sense, the offset and the quadratic objective are left as they were.
void releaseArrays(SolverLp& lp) {
    for (std::vector<double>* values : {&lp.cost, &lp.colLower, &lp.colUpper, &lp.rowLower, &lp.rowUpper, &lp.value})
        take(*values);
    take(lp.type);
    take(lp.start);
    take(lp.index);
}

}  // namespace vdl
