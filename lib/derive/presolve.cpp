// VDLpresolvemodel: HiGHS's presolve of the model, read back as a model of
// ours, or SCIP's (solve/scip/presolve.h) for a model HiGHS's presolve cannot
// take.  Rows and columns that survive keep their names.
#include <cmath>
#include <string>

#include "derive/derive.h"
#include "solve/convexity/convexity.h"
#include "solve/highs/highs_run.h"
#include "solve/scip/presolve.h"
#include "solve/solve.h"
#include "store/errors.h"
#include "store/model_shape.h"

namespace vdl {
namespace {


char typeOf(const HighsLp& lp, size_t j) {
    if (lp.integrality_.size() <= j) return 'C';
    switch (lp.integrality_[j]) {
        case HighsVarType::kInteger: return 'I';
        case HighsVarType::kSemiContinuous: return 'S';
        case HighsVarType::kSemiInteger: return 'N';
        default: return 'C';
    }
}

// The original index of each surviving element, or none when presolve kept
// everything in place.
const Name& survivorName(const NameList& names, const HighsInt* orig, size_t k) {
    return names[orig ? static_cast<size_t>(orig[k]) : k];
}

void readHighs(const HighsModel& hm, const ModelState& s, const HighsInt* origCols, const HighsInt* origRows,
               ModelState& d) {
    const HighsLp& lp = hm.lp_;
    d.modelName = s.modelName;
    // HiGHS presolves a maximisation as the minimisation of its negation;
    // the presolved model keeps the original's sense and objective values.
    d.modelSense = s.modelSense == -1 ? -1 : 1;
    const double flip = (lp.sense_ == ObjSense::kMaximize ? -1 : 1) == d.modelSense ? 1.0 : -1.0;
    d.objCon = flip * lp.offset_;
    const size_t n = static_cast<size_t>(lp.num_col_), m = static_cast<size_t>(lp.num_row_);
    for (size_t j = 0; j < n; ++j)
        appendColumn(d, fromHighs(lp.col_lower_[j]), fromHighs(lp.col_upper_[j]), flip * lp.col_cost_[j], typeOf(lp, j),
                     survivorName(s.cols.name, origCols, j));

    HighsSparseMatrix a = lp.a_matrix_;
    a.ensureRowwise();
    std::vector<int> ind;
    std::vector<double> val;
    for (size_t i = 0; i < m; ++i) {
        ind.assign(a.index_.begin() + a.start_[i], a.index_.begin() + a.start_[i + 1]);
        val.assign(a.value_.begin() + a.start_[i], a.value_.begin() + a.start_[i + 1]);
        const double lo = fromHighs(lp.row_lower_[i]), hi = fromHighs(lp.row_upper_[i]);
        const bool hasLo = lo > -kInfinity, hasHi = hi < kInfinity;
        const char sense = lo == hi ? '=' : hasLo && !hasHi ? '>' : '<';
        appendRow(d, ind, val, sense, sense == '>' ? lo : hi, survivorName(s.rows.name, origRows, i));
        if (sense == '<' && hasLo) d.rows.rangeLower.back() = lo;
    }

    // The lower triangle of Q in x'Qx / 2: a diagonal entry h is h/2 x_j^2.
    const HighsHessian& h = hm.hessian_;
    for (HighsInt j = 0; j < h.dim_ && !h.start_.empty(); ++j) {
        for (HighsInt k = h.start_[j]; k < h.start_[j + 1]; ++k) {
            const int i = static_cast<int>(h.index_[k]);
            d.qobj.row.push_back(i);
            d.qobj.col.push_back(static_cast<int>(j));
            d.qobj.val.push_back(flip * (i == j ? h.value_[k] / 2.0 : h.value_[k]));
        }
    }
}

// HiGHS presolves linear rows over continuous and integer columns under one
// convex continuous or linear objective.  Semi-continuous columns go to
// SCIP: HiGHS's MIP presolve has cut off optima of models with them.
bool highsPresolves(const ModelState& s) {
    const ModelShape shape = shapeOf(s);
    if (shape.quadraticRows || shape.multipleObjectives || shape.pwlObjective || shape.logical || shape.semiColumns)
        return false;
    if (!shape.quadraticObjective) return true;
    return !shape.discreteColumns &&
           quadraticCurvature(mergedTerms(s.qobj), s.modelSense == -1 ? -1 : 1, dblParam(s.env, ParamId::PSDTol))
                   .curvature != Curvature::Negative;
}

int presolvedState(VDLmodel* model, ModelState& d) {
    ModelState& s = *model->state;
    if (!highsPresolves(s)) return presolveOnScip(model, d);
    Translation t;
    if (int rc = translate(model, t, Purpose::Presolve)) return rc;
    Highs highs;
    if (int rc = loadHighs(model, highs, t.lp, t.kind, s.env)) return rc;
    // Asked for explicitly: presolve runs whatever the Presolve parameter says.
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("presolve", "on");
    highs.presolve();
    const HighsPresolveStatus status = highs.getModelPresolveStatus();
    switch (status) {
        case HighsPresolveStatus::kNotReduced:
        case HighsPresolveStatus::kNotPresolved:  // HiGHS presolves no QP: the model as it is
            readHighs(highs.getModel(), s, nullptr, nullptr, d);
            return 0;
        case HighsPresolveStatus::kReduced:
        case HighsPresolveStatus::kReducedToEmpty:
            readHighs(highs.getPresolvedModel(), s, highs.getPresolveOrigColsIndex(), highs.getPresolveOrigRowsIndex(),
                      d);
            return 0;
        case HighsPresolveStatus::kInfeasible:
        case HighsPresolveStatus::kUnboundedOrInfeasible:
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Presolve found the model infeasible or unbounded");
        default:
            return fail(model, VDL_ERROR_INTERNAL, "HiGHS presolve failed (%s)",
                        highs.presolveStatusToString(status).c_str());
    }
}

std::string counted(size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

std::string sizeOf(const ModelState& s) {
    std::string text = counted(s.cols.size(), "column") + ", " + counted(s.rows.size(), "row");
    if (const size_t q = s.qconstrs.size()) text += ", " + counted(q, "quadratic row");
    if (const size_t n = s.sos.size() + s.genconstrs.size()) text += ", " + counted(n, "logical constraint");
    return text;
}

// The presolved model, and one line in the log that says what presolve made
// of the model, and which engine's presolve it was.
int loggedPresolve(VDLmodel* model, ModelState& d) {
    const char* engine = highsPresolves(*model->state) ? "HiGHS" : "SCIP";
    if (int rc = presolvedState(model, d)) return rc;
    logModel(model, std::string("Presolve (") + engine + "): " + sizeOf(*model->state) + " reduced to " + sizeOf(d));
    return 0;
}

}  // namespace
}  // namespace vdl

extern "C" int VDLpresolvemodel(VDLmodel* model, VDLmodel** presolvedP) {
    return vdl::deriveModel(model, presolvedP, vdl::loggedPresolve);
}
