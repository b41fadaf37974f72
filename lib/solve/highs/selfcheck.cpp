// VDLselfcheck: a fixed two-variable LP solved by HiGHS inside the library.
#include <new>

#include "solve/highs/highs_run.h"
#include "vordal_module.h"

namespace {

int selfcheck(double* objvalP) {
    Highs highs;
    highs.setOptionValue("output_flag", false);
    HighsLp lp;
    lp.num_col_ = 2;
    lp.num_row_ = 2;
    lp.sense_ = ObjSense::kMaximize;
    lp.col_cost_ = {1.0, 1.0};
    lp.col_lower_ = {0.0, 0.0};
    lp.col_upper_ = {kHighsInf, kHighsInf};
    lp.row_lower_ = {-kHighsInf, -kHighsInf};
    lp.row_upper_ = {4.0, 6.0};
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    // Column by column this gives the rows x + 2y <= 4 and 3x + y <= 6, which meet at x = 1.6, y =
    // 1.2, so the optimum is 2.8.
    lp.a_matrix_.start_ = {0, 2, 4};
    lp.a_matrix_.index_ = {0, 1, 0, 1};
    lp.a_matrix_.value_ = {1.0, 3.0, 2.0, 1.0};
    vdl::ensureWorkerRoom(highs);
    // The chain stops at the first failure, so a refused model is not run; a warning status counts
    // as a failure too.
    if (highs.passModel(lp) != HighsStatus::kOk || highs.run() != HighsStatus::kOk ||
        highs.getModelStatus() != HighsModelStatus::kOptimal)
        return VDL_ERROR_INTERNAL;
    if (objvalP) *objvalP = highs.getInfo().objective_function_value;
    return 0;
}

}  // namespace

int VDLselfcheck(double* objvalP) {
    // Zeroed before the solve, so a failing check leaves 0 and no stale value; a null pointer is
    // accepted.
    if (objvalP) *objvalP = 0.0;
    try {
        return selfcheck(objvalP);
    } catch (const std::bad_alloc&) {
        return VDL_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        return VDL_ERROR_INTERNAL;
    }
}
