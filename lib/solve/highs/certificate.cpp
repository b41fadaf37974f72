// The certificate of HiGHS's optimum of a continuous LP or convex QP: the
// Lagrangian bound (dual_bound.h) from its row duals over the model it
// holds, in one pass over the matrix and the Hessian.
#include <type_traits>

#include "solve/proof/dual_bound.h"
#include "solve/highs/highs_run.h"

namespace vdl {

static_assert(std::is_same_v<HighsInt, int>, "the matrix indices are read as int");

bool highsOptimumCertified(VDLmodel* model, const Highs& highs) {
    const HighsLp& lp = highs.getLp();
    const HighsSolution& sol = highs.getSolution();
    const size_t n = static_cast<size_t>(lp.num_col_), m = static_cast<size_t>(lp.num_row_);
    // Without columns the objective is its constant: nothing to bound.
    if (n == 0) return true;
    if (!lp.a_matrix_.isColwise() || !sol.value_valid || !sol.dual_valid || sol.col_value.size() < n ||
        sol.row_dual.size() < m) {
        logModel(model, "HiGHS's optimum has no certificate: it gave no duals");
        return false;
    }
    const std::vector<double>& x = sol.col_value;
    BoundInput in;
    in.sense = lp.sense_ == ObjSense::kMaximize ? -1 : 1;
    in.numCols = n;
    in.numRows = m;
    in.colLower = lp.col_lower_.data();
    in.colUpper = lp.col_upper_.data();
    in.rowLower = lp.row_lower_.data();
    in.rowUpper = lp.row_upper_.data();
    in.start = lp.a_matrix_.start_.data();
    in.index = lp.a_matrix_.index_.data();
    in.value = lp.a_matrix_.value_.data();
    in.x = x.data();
    in.gradient = lp.col_cost_;
    in.objective = lp.offset_;
    for (size_t j = 0; j < n; ++j) in.objective += lp.col_cost_[j] * x[j];
    // 0.5 x'Hx over the lower triangle, column-wise.
    const HighsHessian& h = highs.getModel().hessian_;
    if (h.dim_ > 0) {
        for (HighsInt j = 0; j < h.dim_; ++j)
            for (HighsInt k = h.start_[j]; k < h.start_[j + 1]; ++k) {
                const HighsInt i = h.index_[k];
                const double v = h.value_[k];
                in.gradient[i] += v * x[j];
                if (i != j) in.gradient[j] += v * x[i];
                in.objective += (i == j ? 0.5 : 1.0) * v * x[i] * x[j];
            }
    }
    // HiGHS's row duals y satisfy c - A'y = reduced costs in the model's
    // sense; in the minimisation form they change sign with it.
    Multipliers mult;
    mult.row.resize(m);
    for (size_t i = 0; i < m; ++i) mult.row[i] = in.sense * sol.row_dual[i];
    return optimumCertified(model, in, mult, "HiGHS");
}

}  // namespace vdl
