// The continuous part of a SCIP solution to a model with a quadratic
// objective, made exact.  SCIP carries x'Qx in an epigraph column held to
// its feasibility tolerance, so its point can sit off the continuous optimum
// for the integer values it chose; with those values fixed, what remains is
// a convex QP that HiGHS solves to its own, much tighter, tolerances.
#include <cmath>

#include "solve/convexity.h"
#include "solve/scip/engine.h"

namespace vdl::scip {

double objectiveAt(const ModelState& s, const HighsLp& lp, const std::vector<double>& x) {
    double v = lp.offset_;
    for (HighsInt j = 0; j < lp.num_col_; ++j) v += lp.col_cost_[j] * x[j];
    const QuadTerms& q = s.qobj;
    for (size_t k = 0; k < q.size(); ++k) v += q.val[k] * x[q.row[k]] * x[q.col[k]];
    return v;
}

namespace {

// The translation's columns with every discrete one fixed at its value in x
// (a semi-continuous column at 0 when x puts it there, else within its range).
HighsLp withIntegersFixed(const HighsLp& lp, const std::vector<double>& x, double feasTol) {
    HighsLp fixed = lp;
    for (HighsInt j = 0; j < lp.num_col_ && !lp.integrality_.empty(); ++j) {
        const HighsVarType type = lp.integrality_[j];
        const bool integer = type == HighsVarType::kInteger || type == HighsVarType::kSemiInteger;
        if (integer) fixed.col_lower_[j] = fixed.col_upper_[j] = std::round(x[j]);
        else if (type == HighsVarType::kSemiContinuous && std::fabs(x[j]) <= feasTol)
            fixed.col_lower_[j] = fixed.col_upper_[j] = 0.0;
    }
    fixed.integrality_.clear();
    return fixed;
}

}  // namespace

bool polishContinuous(VDLmodel* model, const Translation& t, double timeLimit, std::vector<double>& x) {
    const ModelState& s = *model->state;
    const HighsLp& lp = t.highs.lp_;
    const VDLenv* env = s.env;
    HighsModel hm;
    hm.lp_ = withIntegersFixed(lp, x, dblParam(env, ParamId::FeasibilityTol));
    buildHessian(s.qobj, lp.num_col_, hm.hessian_);
    Highs highs;
    if (loadHighs(model, highs, std::move(hm), ModelClass::QP, env)) return false;
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("time_limit", std::max(timeLimit, 0.0));
    // HiGHS's active-set method can cycle on a degenerate QP; SCIP's point stands then.
    const HighsInt size = lp.num_col_ + lp.num_row_;
    highs.setOptionValue("qp_iteration_limit", std::max<HighsInt>(10000, 20 * size));
    const RunOutcome run = runHighs(model, highs, ModelClass::QP, env, false);
    if (statusCode(highs, run, ModelClass::QP, env) != 2) return false;
    const std::vector<double>& polished = highs.getSolution().col_value;
    if (polished.size() != x.size() || t.sense * (objectiveAt(s, lp, polished) - objectiveAt(s, lp, x)) > 0.0)
        return false;
    x = polished;
    return true;
}

}  // namespace vdl::scip
