// The updated model handed to HiGHS in bulk: columns with bounds, costs and
// integrality, rows as two-sided bounds over the column-wise matrix, and the
// quadratic objective as a lower-triangular Hessian.  Model classes HiGHS
// cannot solve are refused here, before anything runs.
#include <algorithm>
#include <cmath>
#include <map>

#include "solve/convexity.h"
#include "solve/integer_bounds.h"
#include "solve/solve.h"
#include "store/attrs.h"
#include "store/errors.h"

namespace vdl {
namespace {

// The letters not listed, 'C' among them, become continuous.
HighsVarType varType(char t) {
    switch (t) {
        case 'B':
        case 'I': return HighsVarType::kInteger;
        case 'S': return HighsVarType::kSemiContinuous;
        case 'N': return HighsVarType::kSemiInteger;
        default: return HighsVarType::kContinuous;
    }
}

bool hasPwlObjective(const ModelState& s) {
    // The piecewise-linear list need not be as long as the variable count, so the scan stops at
    // the shorter of the two.
    const size_t n = std::min(s.pwlobj.size(), s.kind(ElemKind::Var).count);
    return std::any_of(s.pwlobj.begin(), s.pwlobj.begin() + n, [](const PwlObj& p) { return !p.empty(); });
}

// What HiGHS cannot take for this purpose, even reformulated; null when
// the model can go.
const char* unsupportedFeature(const ModelState& s, Purpose purpose, bool forScip) {
    if (s.kind(ElemKind::QConstr).count && !forScip) return "Quadratic constraints";
    const bool multi = s.objectives.size() > 1;
    switch (purpose) {
        // HiGHS gets several objectives as long as none has quadratic terms; with SCIP a second
        // objective is refused outright. SOS and general constraints pass here because reformulate
        // handles them in translate.
        case Purpose::Solve:
            if (multi && forScip) return "Multiple objectives";
            return multi && s.qobj.size() > 0 ? "Quadratic objectives in a multi-objective model" : nullptr;
        case Purpose::Tune: return multi ? "Multiple objectives" : nullptr;
        case Purpose::Presolve:
            if (multi) return "Multiple objectives";
            if (hasPwlObjective(s)) return "Piecewise-linear objectives";
            // Presolve does not reformulate either, so it shares the SOS and general constraint
            // refusals of the IIS case.
            [[fallthrough]];
        case Purpose::IIS:
            if (s.kind(ElemKind::Sos).count) return "SOS constraints";
            if (s.kind(ElemKind::GenConstr).count) return "General constraints";
            return nullptr;
    }
    return nullptr;
}

const char* purposeSuffix(Purpose purpose) {
    switch (purpose) {
        case Purpose::Tune: return " in tuning";
        case Purpose::IIS: return " in an IIS computation";
        case Purpose::Presolve: return " in presolve";
        default: return "";
    }
}

}  // namespace

// Fills t from the model state and returns 0, or the error code of the step that refused, with t
// then partly filled. The caller sets forScip, native and objectiveChecked in t beforehand, as
// they are read here. The order matters: the user's columns and rows come first, reformulation
// appends to them, and the quadratic checks need the outcome of both.
int translate(VDLmodel* model, Translation& t, Purpose purpose) {
    ModelState& s = *model->state;
    const bool forIIS = purpose == Purpose::IIS;
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    // Semi-continuous columns count as well, so a single 'S' makes the model a MIP.
    bool integer = std::any_of(s.cols.vtype.begin(), s.cols.vtype.begin() + n, [](char c) { return c != 'C'; });
    // An IIS depends on rows and bounds alone, so for that purpose the quadratic terms, the linear
    // costs and the constant are all left out.
    const bool quadratic = !forIIS && s.qobj.size() > 0;
    if (const char* feature = unsupportedFeature(s, purpose, t.forScip))
        return fail(model, VDL_ERROR_NOT_SUPPORTED, "%s are not supported by the %s engine%s", feature,
                    t.forScip ? "SCIP" : "HiGHS",
                    purposeSuffix(purpose));

    // Integrality wins over a quadratic objective: a model with both is a MIP here, which SCIP may
    // take and HiGHS is refused further down. The kind may still change after reformulation or
    // once the Hessian is built.
    t.kind = integer ? ModelClass::MIP : quadratic ? ModelClass::QP : ModelClass::LP;
    t.sense = s.modelSense == -1 ? -1 : 1;
    HighsLp& lp = t.highs.lp_;
    lp.num_col_ = static_cast<HighsInt>(n);
    lp.num_row_ = static_cast<HighsInt>(m);
    lp.sense_ = t.sense == -1 ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp.offset_ = forIIS ? 0.0 : s.objCon;
    lp.col_cost_.assign(n, 0.0);
    if (!forIIS) std::copy(s.cols.obj.begin(), s.cols.obj.begin() + n, lp.col_cost_.begin());
    lp.col_lower_.resize(n);
    lp.col_upper_.resize(n);
    const double intTol = dblParam(s.env, ParamId::IntFeasTol);
    for (size_t j = 0; j < n; ++j) {
        const auto [lo, hi] = engineBounds(s.cols, j, intTol);
        lp.col_lower_[j] = highsBound(lo);
        lp.col_upper_[j] = highsBound(hi);
    }
    if (integer) {
        // Left empty for a purely continuous model, so the array has either no entries or one for
        // each user column.
        lp.integrality_.resize(n);
        for (size_t j = 0; j < n; ++j) {
            lp.integrality_[j] = varType(s.cols.vtype[j]);
            if (!semiBelowZero(s, j)) continue;
            // HiGHS takes semi-continuous ranges from 0 up only: the column
            // spans the hull of 0 and its range (reformulated below when the
            // range excludes 0).
            lp.integrality_[j] = s.cols.vtype[j] == 'N' ? HighsVarType::kInteger : HighsVarType::kContinuous;
            // For example, an upper bound of -2 becomes 0, while one of 3 stays.
            lp.col_upper_[j] = std::max(lp.col_upper_[j], 0.0);
        }
    }

    lp.row_lower_.resize(m);
    lp.row_upper_.resize(m);
    for (size_t i = 0; i < m; ++i) {
        const auto [lo, hi] = s.rows.interval(i);
        lp.row_lower_[i] = highsBound(lo);
        lp.row_upper_[i] = highsBound(hi);
    }

    const ColumnView& cv = s.columnView();
    HighsSparseMatrix& a = lp.a_matrix_;
    a.format_ = MatrixFormat::kColwise;
    a.num_col_ = lp.num_col_;
    a.num_row_ = lp.num_row_;
    // The starts need one entry more than there are columns, the last being the number of
    // nonzeros: two columns of two entries each give 0, 2, 4.
    a.start_.assign(cv.beg.begin(), cv.beg.end());
    a.index_.assign(cv.ind.begin(), cv.ind.end());
    a.value_.assign(cv.val.begin(), cv.val.end());

    if (purpose == Purpose::Solve || purpose == Purpose::Tune) {
        SolverModel sm(model);
        sm.native = t.native;
        // Must follow the filling of lp, since appendTo extends it. Auxiliary columns go behind
        // the user's, so user indices stay valid and results can be cut to the first n values.
        if (int rc = reformulate(sm, pwlSign(s))) return rc;
        t.auxiliaries = sm.hasAuxiliaries();
        if (t.auxiliaries) sm.appendTo(lp);
        // Binaries from the reformulation turn a continuous model into a MIP, for which
        // highsResult reports no duals or basis.
        if (sm.addsIntegers()) {
            integer = true;
            t.kind = ModelClass::MIP;
        }
        t.pwl = std::move(sm.pwl);
        t.approximationError = std::move(sm.approximationError);
    }
    // Tested only now because the reformulation may just have added the integers; a continuous
    // model with a quadratic objective can fail here as well.
    if (integer && quadratic && !t.forScip)
        return fail(model, VDL_ERROR_NOT_SUPPORTED,
                    "Integer or semi-continuous variables with a quadratic objective are not supported by the HiGHS "
                    "engine%s",
                    t.auxiliaries ? " (general constraints, SOS constraints and piecewise-linear objectives may "
                                    "need binary variables)"
                                  : "");

    if (quadratic && !t.forScip) {
        // The column count is read after appendTo, so the Hessian's dimension covers the
        // auxiliaries too.
        buildHessian(s.qobj, lp.num_col_, t.highs.hessian_);
        // Without entries the objective is linear after all. The kind can only be QP at this
        // point, as integer models have already returned, so setting LP hides no MIP.
        if (t.highs.hessian_.index_.empty()) {
            t.highs.hessian_.clear();
            t.kind = ModelClass::LP;
        } else if (!t.objectiveChecked && !hessianConvex(t.highs.hessian_, t.sense, dblParam(s.env, ParamId::PSDTol))) {
            // Reached only when the caller has not already checked the objective; the test depends
            // on the sense, so x*x passes when minimised and fails when maximised.
            return fail(model, VDL_ERROR_Q_NOT_PSD, "%s", objectiveNotConvexMessage(t.sense));
        }
    }
    return 0;
}

}  // namespace vdl
