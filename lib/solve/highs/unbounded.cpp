// The LP relaxation of a MIP solved for its boundedness alone.
#include "solve/highs/unbounded.h"

#include <algorithm>

namespace vdl {

bool anyInfiniteColumnBound(const HighsLp& lp) {
    const auto infinite = [](double v) { return v <= -kHighsInf || v >= kHighsInf; };
    return std::any_of(lp.col_lower_.begin(), lp.col_lower_.end(), infinite) ||
           std::any_of(lp.col_upper_.begin(), lp.col_upper_.end(), infinite);
}

bool relaxationUnbounded(VDLmodel* model, const Highs& highs) {
    const HighsLp& lp = highs.getLp();
    if (!anyInfiniteColumnBound(lp)) return false;
    Highs relaxation;
    HighsModel hm;
    hm.lp_ = lp;
    hm.lp_.integrality_.clear();
    if (loadHighs(model, relaxation, std::move(hm), ModelClass::LP, model->state->env)) return false;
    relaxation.setOptionValue("output_flag", false);
    relaxation.setOptionValue("presolve", "off");
    runHighs(model, relaxation, ModelClass::LP, model->state->env, false);
    return relaxation.getModelStatus() == HighsModelStatus::kUnbounded;
}

}  // namespace vdl
