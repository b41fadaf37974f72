// VDLsetobjective: replaces the whole objective (sense, constant, linear and
// quadratic terms) at the next update, like every other model change.
#include <algorithm>
#include <cmath>

#include "errors.h"
#include "model.h"

using namespace vdl;

// Checks every argument before anything is queued, so a rejected call leaves the pending edits as
// they were. The objective itself changes only when the queued edit runs.
extern "C" int VDLsetobjective(VDLmodel* model, int sense, double constant, int lnz, const int* lind,
                               const double* lval, int qnz, const int* qrow, const int* qcol, const double* qval) {
    if (int rc = checkModel(model)) return rc;
    // Sense 0 is valid and keeps the model's current sense; see the queued edit.
    if (sense < -1 || sense > 1) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid objective sense %d", sense);
    if (int rc = checkCount(model, lnz, "linear terms")) return rc;
    if (int rc = checkCount(model, qnz, "quadratic terms")) return rc;
    // Null arrays are accepted when their count is 0.
    if ((lnz > 0 && (!lind || !lval)) || (qnz > 0 && (!qrow || !qcol || !qval)))
        return fail(model, VDL_ERROR_NULL_ARGUMENT, "No terms given");
    if (int rc = checkFinite(model, constant, "objective constant")) return rc;
    ModelState& s = *model->state;
    latchUpdateMode(model);
    const size_t limit = s.referable(ElemKind::Var);
    for (int k = 0; k < lnz; ++k) {
        if (int rc = checkIndex(model, ElemKind::Var, lind[k], limit)) return rc;
        if (int rc = checkFinite(model, lval[k], "objective coefficient")) return rc;
    }
    for (int k = 0; k < qnz; ++k) {
        if (int rc = checkIndex(model, ElemKind::Var, qrow[k], limit)) return rc;
        if (int rc = checkIndex(model, ElemKind::Var, qcol[k], limit)) return rc;
        if (int rc = checkFinite(model, qval[k], "objective coefficient")) return rc;
    }
    return guarded(model, [&] {
        // The terms are copied because the edit runs after this call has returned, when the
        // caller's arrays may be gone.
        std::vector<std::pair<int, double>> linear;
        for (int k = 0; k < lnz; ++k) linear.emplace_back(lind[k], lval[k]);
        QuadTerms quad;
        quad.row.assign(qrow, qrow + qnz);
        quad.col.assign(qcol, qcol + qnz);
        quad.val.assign(qval, qval + qnz);
        // Sense and constant are captured by value, and the model state comes in as a parameter
        // when the edit is applied.
        s.pendingEdits.push_back([=, linear = std::move(linear), quad = std::move(quad)](ModelState& st) {
            if (sense != 0) st.modelSense = sense;
            st.objCon = clampInfinity(constant);
            // Clearing all coefficients first drops the old ones of columns that the new terms
            // don't name.
            std::fill(st.cols.obj.begin(), st.cols.obj.end(), 0.0);
            // Repeated indices add up: indices 2, 2 with values 1, 3 give column 2 the coefficient
            // 4. Quadratic terms are stored as given, with repeats unmerged.
            for (const auto& [j, v] : linear) st.cols.obj[j] += clampInfinity(v);
            st.qobj = quad;
        });
        s.editsTouchSolution = true;
        return 0;
    });
}
