// Infinite column bounds, and the LP relaxation of a MIP solved for its
// boundedness alone.
#include "solve/highs/unbounded.h"

namespace vdl {

void settlingOptions(Highs& highs, ModelClass kind) {
    highs.setOptionValue("presolve", "off");
    if (kind != ModelClass::LP) return;
    highs.setOptionValue("solver", "simplex");
    highs.setOptionValue("simplex_strategy", 4);
}

bool anyInfiniteColumnBound(const HighsLp& lp, bool integerOnly) {
    for (size_t j = 0; j < lp.col_lower_.size(); ++j) {
        if (integerOnly && (j >= lp.integrality_.size() || lp.integrality_[j] == HighsVarType::kContinuous)) continue;
        if (lp.col_lower_[j] <= -kHighsInf || lp.col_upper_[j] >= kHighsInf) return true;
    }
    return false;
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
    settlingOptions(relaxation, ModelClass::LP);
    runHighs(model, relaxation, ModelClass::LP, model->state->env, false);
    return relaxation.getModelStatus() == HighsModelStatus::kUnbounded;
}

}  // namespace vdl
