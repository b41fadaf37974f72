// The feasibility and ray LPs that check HiGHS's findings, each solved on a
// fresh instance without user events.
#include "solve/highs/unbounded.h"

#include <algorithm>
#include <cmath>

namespace vdl {
namespace {

bool infinite(double v) { return v <= -kHighsInf || v >= kHighsInf; }

// Solves `lp` as an LP within timeLimit seconds; its model status.
HighsModelStatus solveAuxiliary(VDLmodel* model, HighsLp lp, double timeLimit, double* objective) {
    lp.integrality_.clear();
    Highs highs;
    HighsModel hm;
    hm.lp_ = std::move(lp);
    if (loadHighs(model, highs, std::move(hm), ModelClass::LP, model->state->env)) return HighsModelStatus::kNotset;
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("time_limit", std::max(0.0, timeLimit));
    runHighs(model, highs, ModelClass::LP, model->state->env, false);
    if (objective) *objective = highs.getInfo().objective_function_value;
    return highs.getModelStatus();
}

}  // namespace

bool anyInfiniteColumnBound(const HighsLp& lp, bool integerOnly) {
    for (size_t j = 0; j < lp.col_lower_.size(); ++j) {
        if (integerOnly && (j >= lp.integrality_.size() || lp.integrality_[j] == HighsVarType::kContinuous)) continue;
        if (infinite(lp.col_lower_[j]) || infinite(lp.col_upper_[j])) return true;
    }
    return false;
}

void settlingOptions(Highs& highs, ModelClass kind) {
    highs.setOptionValue("presolve", "off");
    if (kind != ModelClass::LP) return;
    highs.setOptionValue("solver", "simplex");
    highs.setOptionValue("simplex_strategy", 4);
}

Verdict relaxationFeasible(VDLmodel* model, const HighsLp& lp, double timeLimit) {
    HighsLp feasibility = lp;
    std::fill(feasibility.col_cost_.begin(), feasibility.col_cost_.end(), 0.0);
    feasibility.offset_ = 0.0;
    switch (solveAuxiliary(model, std::move(feasibility), timeLimit, nullptr)) {
        case HighsModelStatus::kOptimal: return Verdict::Yes;
        case HighsModelStatus::kInfeasible: return Verdict::No;
        default: return Verdict::Unknown;
    }
}

Verdict improvingRay(VDLmodel* model, const HighsLp& lp, double timeLimit) {
    HighsLp ray = lp;
    ray.offset_ = 0.0;
    for (size_t j = 0; j < ray.col_lower_.size(); ++j) {
        ray.col_lower_[j] = infinite(lp.col_lower_[j]) ? -1.0 : 0.0;
        ray.col_upper_[j] = infinite(lp.col_upper_[j]) ? 1.0 : 0.0;
    }
    for (size_t i = 0; i < ray.row_lower_.size(); ++i) {
        ray.row_lower_[i] = infinite(lp.row_lower_[i]) ? -kHighsInf : 0.0;
        ray.row_upper_[i] = infinite(lp.row_upper_[i]) ? kHighsInf : 0.0;
    }
    double largest = 0.0;
    for (double c : lp.col_cost_) largest = std::max(largest, std::fabs(c));
    double objective = 0.0;
    if (solveAuxiliary(model, std::move(ray), timeLimit, &objective) != HighsModelStatus::kOptimal)
        return Verdict::Unknown;
    // Along the cone the objective moves away from 0 only by a real ray.
    const double gain = lp.sense_ == ObjSense::kMaximize ? objective : -objective;
    return gain > 1e-7 * std::max(1.0, largest) ? Verdict::Yes : Verdict::No;
}

}  // namespace vdl
