// The updated model as the solver model an engine takes (solver_lp.h):
// columns with bounds, costs and types, rows as two-sided bounds over the
// column-wise matrix, the quadratic objective as merged terms, and the
// reformulations of what the engine has no form for.  Model classes the
// engine cannot solve are refused here, before anything runs.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "solve/convexity/convexity.h"
#include "solve/model/integer_bounds.h"
#include "solve/solve.h"
#include "store/attrs.h"
#include "store/errors.h"
#include "store/model_shape.h"

namespace vdl {
namespace {

ColumnType columnType(char t) {
    switch (t) {
        case 'B':
        case 'I': return ColumnType::Integer;
        case 'S': return ColumnType::SemiContinuous;
        case 'N': return ColumnType::SemiInteger;
        default: return ColumnType::Continuous;
    }
}

// What the engine cannot take for this purpose, even reformulated; null
// when the model can go.
const char* unsupportedFeature(const ModelState& s, const ModelShape& shape, Purpose purpose,
                               const EngineTakes& takes) {
    if (shape.quadraticRows && !takes.quadraticRows) return "Quadratic constraints";
    const bool multi = shape.multipleObjectives;
    switch (purpose) {
        case Purpose::Solve:
        case Purpose::Tune:  // a tuning trial is a solve
            if (multi && !takes.multipleObjectives) return "Multiple objectives";
            // A quadratic level is kept by a quadratic row.
            return multi && shape.quadraticObjective && !takes.quadraticRows
                       ? "Quadratic objectives in a multi-objective model"
                       : nullptr;
        case Purpose::Presolve:
            if (multi) return "Multiple objectives";
            if (shape.pwlObjective) return "Piecewise-linear objectives";
            [[fallthrough]];
        case Purpose::IIS:
            if (s.kind(ElemKind::Sos).count) return "SOS constraints";
            if (s.kind(ElemKind::GenConstr).count) return "General constraints";
            return nullptr;
    }
    return nullptr;
}

// The rows' matrix column by column, into the solver model itself rather
// than through the store's cached column view, which would stay beside the
// engine's copy: rows are visited in order, so each column's row indices
// ascend.
void setColumnwise(const Rows& rows, size_t n, size_t m, SolverLp& lp) {
    const size_t nnz = rows.beg[m];
    lp.start.assign(n + 1, 0);
    for (size_t k = 0; k < nnz; ++k) ++lp.start[static_cast<size_t>(rows.ind[k]) + 1];
    for (size_t j = 0; j < n; ++j) lp.start[j + 1] += lp.start[j];
    lp.index.resize(nnz);
    lp.value.resize(nnz);
    std::vector<int> next(lp.start.begin(), lp.start.end() - 1);
    for (size_t i = 0; i < m; ++i)
        for (size_t k = rows.beg[i]; k < rows.beg[i + 1]; ++k) {
            const auto at = static_cast<size_t>(next[static_cast<size_t>(rows.ind[k])]++);
            lp.index[at] = static_cast<int>(i);
            lp.value[at] = rows.val[k];
        }
}

// Whether the rows hold exactly the entries of the held column-wise matrix,
// in the order setColumnwise would give them: the rows are walked in order
// with a cursor per column, so no matrix is built.
bool sameMatrix(const Rows& rows, size_t n, size_t m, const Translation::HeldMatrix& held) {
    const size_t nnz = rows.beg[m];
    if (held.cols != n || held.rows != m || static_cast<size_t>(held.start[n]) != nnz) return false;
    std::vector<int> next(held.start, held.start + n);
    for (size_t i = 0; i < m; ++i)
        for (size_t k = rows.beg[i]; k < rows.beg[i + 1]; ++k) {
            const auto j = static_cast<size_t>(rows.ind[k]);
            const int at = next[j]++;
            if (at >= held.start[j + 1] || held.index[at] != static_cast<int>(i) || held.value[at] != rows.val[k])
                return false;
        }
    return true;
}

// Bounds and sides from 1e20 on are infinite on every road (solverBound),
// the reformulations' auxiliary columns and rows included.  A quadratic
// row whose only side is so is no constraint: the engines get it as the
// row 0 <= 1, which keeps its place (and an interior for the conic method).
// One whose side is infinite the other way is refused before (optimize.cpp).
void takeSolverInfinity(SolverLp& lp) {
    for (std::vector<double>* side : {&lp.colLower, &lp.colUpper, &lp.rowLower, &lp.rowUpper})
        for (double& v : *side) v = solverBound(v);
    for (QConstr& c : lp.quadraticRows)
        if (c.sense != '=' && beyondSolverInfinity(c.rhs) && (c.rhs > 0) == (c.sense == '<')) {
            c.lind.clear();
            c.lval.clear();
            c.q = QuadTerms();
            c.sense = '<';
            c.rhs = 1.0;
        }
}

// The user columns' bounds narrowed to the ranges that the general
// constraints imply for the columns they define (result_bounds.h), which
// the reformulations' big-M values take too; a semi-continuous column
// keeps its own, and so does one whose defining rows hold it already (a
// bound there only changes the engine's path).
void narrowToDerivedRanges(const SolverModel& sm, SolverLp& lp) {
    for (size_t j = 0; j < sm.userCols; ++j) {
        const ColumnType type = lp.typeOf(j);
        if (type == ColumnType::SemiContinuous || type == ColumnType::SemiInteger) continue;
        if (sm.heldByRows(static_cast<int>(j))) continue;
        const auto [lo, hi] = sm.range(static_cast<int>(j));
        lp.colLower[j] = std::max(lp.colLower[j], lo);
        lp.colUpper[j] = std::min(lp.colUpper[j], hi);
    }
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

void fillMatrix(const ModelState& s, Translation& t) {
    if (!t.matrixHeld) return;
    setColumnwise(s.rows, s.kind(ElemKind::Var).count, s.kind(ElemKind::Constr).count, t.lp);
    t.matrixHeld = false;
}

int translate(VDLmodel* model, Translation& t, Purpose purpose) {
    ModelState& s = *model->state;
    const EngineTakes& takes = t.takes;
    const bool forIIS = purpose == Purpose::IIS;
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    const ModelShape shape = shapeOf(s);
    bool integer = shape.discreteColumns;
    const bool quadratic = !forIIS && shape.quadraticObjective;
    if (const char* feature = unsupportedFeature(s, shape, purpose, takes))
        return fail(model, VDL_ERROR_NOT_SUPPORTED, "%s are not supported by the %s engine%s", feature, takes.engine,
                    purposeSuffix(purpose));

    t.kind = integer ? ModelClass::MIP : quadratic ? ModelClass::QP : ModelClass::LP;
    t.sense = s.modelSense == -1 ? -1 : 1;
    SolverLp& lp = t.lp;
    lp.sense = t.sense;
    lp.offset = forIIS ? 0.0 : s.objCon;
    lp.cost.assign(n, 0.0);
    if (!forIIS) std::copy(s.cols.obj.begin(), s.cols.obj.begin() + n, lp.cost.begin());
    lp.colLower.resize(n);
    lp.colUpper.resize(n);
    const double intTol = settingsOf(model).intFeasTol;
    for (size_t j = 0; j < n; ++j) std::tie(lp.colLower[j], lp.colUpper[j]) = engineBounds(s.cols, j, intTol);
    if (integer) {
        lp.type.resize(n);
        for (size_t j = 0; j < n; ++j) {
            lp.type[j] = columnType(s.cols.vtype[j]);
            if (takes.native.semiContinuous || !semiBelowZero(s, j)) continue;
            // Without its own form for semi-continuous ranges below 0 the
            // column spans the hull of 0 and its range (reformulated when
            // the range excludes 0).
            lp.type[j] = s.cols.vtype[j] == 'N' ? ColumnType::Integer : ColumnType::Continuous;
            lp.colUpper[j] = std::max(lp.colUpper[j], 0.0);
        }
    }

    lp.rowLower.resize(m);
    lp.rowUpper.resize(m);
    for (size_t i = 0; i < m; ++i) std::tie(lp.rowLower[i], lp.rowUpper[i]) = s.rows.interval(i);

    // A plain LP whose matrix the engine holds already (a warm re-solve)
    // is not copied again: the engine takes only what changed.
    t.matrixHeld = t.held && t.kind == ModelClass::LP && purpose == Purpose::Solve && !shape.reformulated() &&
                   !shape.multipleObjectives && !shape.quadraticRows && sameMatrix(s.rows, n, m, *t.held);
    if (!t.matrixHeld) setColumnwise(s.rows, n, m, lp);

    if (takes.quadraticRows)
        lp.quadraticRows.assign(s.qconstrs.begin(), s.qconstrs.begin() + s.kind(ElemKind::QConstr).count);
    // Only a solve's translation reformulates the sets the engine takes as rows.
    const bool reformulated = purpose == Purpose::Solve || purpose == Purpose::Tune;
    for (size_t k = 0; takes.native.sos && k < s.kind(ElemKind::Sos).count; ++k)
        if (!reformulated || takesSosNatively(takes.native, s, s.sos[k])) lp.sos.push_back(s.sos[k]);
    for (size_t k = 0; takes.native.genconstr && k < s.kind(ElemKind::GenConstr).count; ++k)
        if (takes.native.genconstr(s.genconstrs[k])) lp.genConstrs.push_back({k, s.genconstrs[k]});

    if (reformulated) {
        SolverModel sm(model);
        sm.native = takes.native;
        if (int rc = reformulate(sm, pwlSign(s))) return rc;
        t.auxiliaries = sm.hasAuxiliaries();
        if (t.auxiliaries) sm.appendTo(lp);
        if (sm.addsIntegers()) {
            integer = true;
            t.kind = ModelClass::MIP;
        }
        // A continuous model keeps its bounds: what the ranges imply its rows
        // state exactly, and a bound of their own would take the duals the
        // rows should have.
        if (integer || !lp.genConstrs.empty()) narrowToDerivedRanges(sm, lp);
        t.pwl = std::move(sm.pwl);
        t.approximationError = std::move(sm.approximationError);
    }
    takeSolverInfinity(lp);
    if (integer && quadratic && !takes.discreteQuadratic)
        return fail(model, VDL_ERROR_NOT_SUPPORTED,
                    "Integer or semi-continuous variables with a quadratic objective are not supported by the %s "
                    "engine%s",
                    takes.engine,
                    t.auxiliaries ? " (general constraints, SOS constraints and piecewise-linear objectives may "
                                    "need binary variables)"
                                  : "");

    if (quadratic) {
        lp.quadratic = mergedTerms(s.qobj);
        if (lp.quadratic.size() == 0) {
            if (t.kind == ModelClass::QP) t.kind = ModelClass::LP;
        } else if (!t.objectiveChecked && !takes.nonConvexObjective &&
                   solveState(model).objectiveCurvature.of(lp.quadratic, t.sense, settingsOf(model).psdTol)
                           .curvature == Curvature::Negative) {
            return fail(model, VDL_ERROR_Q_NOT_PSD, "%s", objectiveNotConvexMessage(t.sense));
        }
    }
    return 0;
}

}  // namespace vdl
