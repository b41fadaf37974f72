// The dual ray of an LP HiGHS called infeasible, found without disturbing
// the instance that made the claim.
#include <algorithm>

#include "solve/highs/unbounded.h"

namespace vdl {

std::optional<std::vector<double>> dualRayOf(VDLmodel* model, Highs& highs, double timeLimit) {
    const HighsLp& lp = highs.getLp();
    const auto m = static_cast<size_t>(lp.num_row_);
    if (m == 0) return std::nullopt;
    std::vector<double> y(m);
    bool has = false;
    // Asked without an array, HiGHS only says whether its simplex method
    // ended on a ray; then the ray is one solve with its factor.
    if (highs.getDualRay(has, nullptr) == HighsStatus::kOk && has) {
        if (highs.getDualRay(has, y.data()) == HighsStatus::kOk && has) return y;
        return std::nullopt;
    }
    // A presolved LP that ended infeasible leaves no ray of the user's LP
    // (HiGHS drops the reduced LP's simplex state).  HiGHS would find one by
    // solving the feasibility LP without presolve on the instance itself,
    // losing its status and basis: that solve runs on a copy instead.
    Highs copy;
    HighsModel hm;
    hm.lp_ = lp;
    hm.lp_.integrality_.clear();
    std::fill(hm.lp_.col_cost_.begin(), hm.lp_.col_cost_.end(), 0.0);
    hm.lp_.offset_ = 0.0;
    const VDLenv* env = model->state->env;
    if (loadHighs(model, copy, std::move(hm), ModelClass::LP, env)) return std::nullopt;
    copy.setOptionValue("output_flag", false);
    copy.setOptionValue("presolve", "off");
    copy.setOptionValue("solver", "simplex");
    copy.setOptionValue("time_limit", std::max(0.0, timeLimit));
    runHighs(model, copy, ModelClass::LP, env, false);
    // The ray is checked, not trusted: whatever status the run ended with
    // (its dual simplex has ended such LPs "Unknown" on a ray that proves
    // them infeasible), a ray it ended on is taken.  Where it ended on none,
    // asking would only solve again.
    if (copy.getDualRay(has, nullptr) != HighsStatus::kOk || !has) return std::nullopt;
    if (copy.getDualRay(has, y.data()) != HighsStatus::kOk || !has) return std::nullopt;
    return y;
}

}  // namespace vdl
