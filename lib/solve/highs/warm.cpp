// Loading a model into its kept HiGHS instance for the next solve.
//
// The instance keeps the model it last solved, with its basis.  When the
// next solver model has the same shape (columns, rows, no quadratic
// objective) only the costs, bounds, types and coefficients that differ from
// what the instance holds are passed, so HiGHS starts from its last basis;
// otherwise the model is passed whole and the last basis handed back,
// extended over appended columns and rows.  The diff reads HiGHS's own copy
// of the model, so no second copy is kept beside it.  LPWarmStart 0 asks for
// a cold start.  VBasis and CBasis written since the last solve (or read
// from a basis file) replace the kept basis, once.
#include "solve/highs/warm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "store/attrs.h"
#include "store/env.h"

namespace vdl {
namespace {

// Above this share of the nonzeros, changing coefficients one by one costs
// more than passing the model again.
constexpr double kMaxChangedShare = 0.1;

struct Coefficient {
    HighsInt row, col;
    double value;
};

// A value as HiGHS holds it: from `limit` on (its infinite bound or cost)
// infinite.
double asHeld(double v, double limit) {
    if (v >= limit) return kHighsInf;
    if (v <= -limit) return -kHighsInf;
    return v;
}

// The entries where the matrix HiGHS holds and next's (same shape) differ,
// with next's value; false when there are too many to pass one by one.
// HiGHS drops entries up to `small` in size, and appends an entry a change
// adds at the end of its column: each column's held entries are spread over
// a row-indexed array before next's are compared with them.
bool matrixChanges(const HighsSparseMatrix& held, const SolverLp& next, double small, std::vector<Coefficient>& out) {
    if (!held.isColwise()) return false;
    const size_t nnz = next.numNonzeros();
    if (held.start_ == next.start && std::equal(next.index.begin(), next.index.end(), held.index_.begin()) &&
        std::equal(next.value.begin(), next.value.end(), held.value_.begin()))
        return true;
    const size_t limit = static_cast<size_t>(kMaxChangedShare * static_cast<double>(nnz)) + 16;
    std::vector<double> heldValue(next.numRows());
    std::vector<HighsInt> heldIn(next.numRows(), -1);  // the column whose entry heldValue[row] is
    for (size_t j = 0; j < next.numCols(); ++j) {
        const auto col = static_cast<HighsInt>(j);
        for (HighsInt k = held.start_[j]; k < held.start_[j + 1]; ++k) {
            heldIn[held.index_[k]] = col;
            heldValue[held.index_[k]] = held.value_[k];
        }
        for (int q = next.start[j]; q < next.start[j + 1]; ++q) {
            const int row = next.index[q];
            const double value = next.value[q], was = heldIn[row] == col ? heldValue[row] : 0.0;
            heldIn[row] = -1;
            if ((std::fabs(value) <= small ? 0.0 : value) != was) out.push_back({row, col, value});
        }
        for (HighsInt k = held.start_[j]; k < held.start_[j + 1]; ++k)
            if (heldIn[held.index_[k]] == col) {
                heldIn[held.index_[k]] = -1;
                out.push_back({held.index_[k], col, 0.0});
            }
        if (out.size() > limit) return false;
    }
    return true;
}

// Index sets of the columns (rows) whose entries differ.
template <typename Differs>
std::vector<HighsInt> changed(size_t count, Differs differs) {
    std::vector<HighsInt> set;
    for (size_t k = 0; k < count; ++k)
        if (differs(k)) set.push_back(static_cast<HighsInt>(k));
    return set;
}

// The entries of `values` at `set`, as HiGHS takes them.
template <typename T, typename Convert>
auto pick(const std::vector<T>& values, const std::vector<HighsInt>& set, Convert convert) {
    std::vector<decltype(convert(values[0]))> out;
    out.reserve(set.size());
    for (HighsInt k : set) out.push_back(convert(values[static_cast<size_t>(k)]));
    return out;
}

double same(double v) { return v; }

bool ok(HighsStatus status) { return status != HighsStatus::kError; }

ObjSense highsSense(int sense) { return sense == -1 ? ObjSense::kMaximize : ObjSense::kMinimize; }

// Passes the differences between the model the instance holds and `next`;
// false (with nothing or part of it passed) when the model must be passed
// whole.  Every difference is found before the first is passed, as passing
// changes the held model.
bool passChanges(Highs& highs, const Translation& t) {
    const SolverLp& next = t.lp;
    const HighsLp& now = highs.getLp();
    const HighsOptions& options = highs.getOptions();
    const size_t n = next.numCols(), m = next.numRows();
    if (static_cast<size_t>(now.num_col_) != n || static_cast<size_t>(now.num_row_) != m || n + m == 0) return false;
    if (highs.getModel().isQp() || next.quadratic.size() > 0) return false;
    std::vector<Coefficient> coefficients;
    // A matrix the translation found equal to the held one was not built.
    if (!t.matrixHeld && !matrixChanges(now.a_matrix_, next, options.small_matrix_value, coefficients)) return false;

    const double bound = options.infinite_bound, cost = options.infinite_cost;
    const auto costs = changed(n, [&](size_t j) { return now.col_cost_[j] != asHeld(next.cost[j], cost); });
    const auto bounds = changed(n, [&](size_t j) {
        return now.col_lower_[j] != asHeld(next.colLower[j], bound) ||
               now.col_upper_[j] != asHeld(next.colUpper[j], bound);
    });
    const auto types = changed(n, [&](size_t j) {
        const HighsVarType held = now.integrality_.empty() ? HighsVarType::kContinuous : now.integrality_[j];
        return held != highsType(next.typeOf(j));
    });
    const auto rows = changed(m, [&](size_t i) {
        return now.row_lower_[i] != asHeld(next.rowLower[i], bound) ||
               now.row_upper_[i] != asHeld(next.rowUpper[i], bound);
    });
    const bool sense = now.sense_ != highsSense(next.sense), offset = now.offset_ != next.offset;
    bool passed = true;
    if (sense) passed &= ok(highs.changeObjectiveSense(highsSense(next.sense)));
    if (offset) passed &= ok(highs.changeObjectiveOffset(next.offset));
    if (!costs.empty())
        passed &= ok(highs.changeColsCost(static_cast<HighsInt>(costs.size()), costs.data(),
                                          pick(next.cost, costs, same).data()));
    if (!bounds.empty())
        passed &= ok(highs.changeColsBounds(static_cast<HighsInt>(bounds.size()), bounds.data(),
                                            pick(next.colLower, bounds, highsBound).data(),
                                            pick(next.colUpper, bounds, highsBound).data()));
    if (!types.empty()) {
        std::vector<HighsVarType> values;
        for (HighsInt j : types) values.push_back(highsType(next.typeOf(static_cast<size_t>(j))));
        passed &= ok(highs.changeColsIntegrality(static_cast<HighsInt>(types.size()), types.data(), values.data()));
    }
    if (!rows.empty())
        passed &= ok(highs.changeRowsBounds(static_cast<HighsInt>(rows.size()), rows.data(),
                                            pick(next.rowLower, rows, highsBound).data(),
                                            pick(next.rowUpper, rows, highsBound).data()));
    for (const Coefficient& c : coefficients) passed &= ok(highs.changeCoeff(c.row, c.col, c.value));
    return passed;
}

HighsBasisStatus atBound(double lower, double upper) {
    if (lower > -kInfinity) return HighsBasisStatus::kLower;
    if (upper < kInfinity) return HighsBasisStatus::kUpper;
    return HighsBasisStatus::kZero;
}

// The last basis over a model grown by appended columns and rows: new
// columns at a bound, new rows basic.  Invalid when the model shrank.
HighsBasis extendedBasis(HighsBasis basis, const SolverLp& lp) {
    const size_t n = lp.numCols(), m = lp.numRows();
    if (!basis.valid || basis.col_status.size() > n || basis.row_status.size() > m) return HighsBasis();
    for (size_t j = basis.col_status.size(); j < n; ++j)
        basis.col_status.push_back(atBound(lp.colLower[j], lp.colUpper[j]));
    basis.row_status.resize(m, HighsBasisStatus::kBasic);
    return basis;
}

// VBasis / CBasis codes as HiGHS's statuses: 0 basic, -1 at lower (a row:
// at its bound), -2 at upper, -3 superbasic.
bool columnStatus(double code, HighsBasisStatus& out) {
    switch (static_cast<int>(code)) {
        case 0: out = HighsBasisStatus::kBasic; return true;
        case -1: out = HighsBasisStatus::kLower; return true;
        case -2: out = HighsBasisStatus::kUpper; return true;
        case -3: out = HighsBasisStatus::kZero; return true;
        default: return false;
    }
}

bool rowStatus(double code, double lower, HighsBasisStatus& out) {
    if (code == 0.0) out = HighsBasisStatus::kBasic;
    else if (code == -1.0) out = lower > -kInfinity ? HighsBasisStatus::kLower : HighsBasisStatus::kUpper;
    else return false;
    return true;
}

// The VBasis / CBasis values written since the last solve; true with `out`
// set when they form a basis of the translated LP.
bool userBasis(const ModelState& s, const Translation& t, HighsBasis& out) {
    const auto& vars = s.kind(ElemKind::Var).extras;
    const auto& rows = s.kind(ElemKind::Constr).extras;
    const auto vit = vars.find(attrId("VBasis")), rit = rows.find(attrId("CBasis"));
    if (vit == vars.end() || rit == rows.end()) return false;
    const std::vector<double>& vb = vit->second.num;
    const std::vector<double>& cb = rit->second.num;
    const SolverLp& lp = t.lp;
    const size_t n = lp.numCols(), m = lp.numRows();
    if (t.kind != ModelClass::LP || t.auxiliaries || vb.size() < n || cb.size() < m) return false;
    out.col_status.resize(n);
    out.row_status.resize(m);
    for (size_t j = 0; j < n; ++j)
        if (!columnStatus(vb[j], out.col_status[j])) return false;
    for (size_t i = 0; i < m; ++i)
        if (!rowStatus(cb[i], lp.rowLower[i], out.row_status[i])) return false;
    out.valid = true;
    return true;
}

// A written basis starts one solve.
void dropUserBasis(ModelState& s) {
    s.kind(ElemKind::Var).extras.erase(attrId("VBasis"));
    s.kind(ElemKind::Constr).extras.erase(attrId("CBasis"));
}

}  // namespace

int loadForResolve(VDLmodel* model, KeptHighs& kept, Translation& t, bool handOver) {
    ModelState& s = *model->state;
    Highs& highs = kept.highs;
    // A MIP search starts afresh anyway, and HiGHS's MIP solve on a changed
    // instance has reported a worse point optimal: a MIP is passed whole.
    const bool warm = settingsOf(model).lpWarmStart != 0 && t.kind != ModelClass::MIP;
    HighsBasis written;
    const bool userGiven = warm && userBasis(s, t, written);
    // Output stays off while the model changes, so only the run's own log is
    // routed (HiGHS reports bounds it takes as infinite, for one).
    highs.setOptionValue("output_flag", false);
    const bool changesPassed = warm && kept.holdsGiven && passChanges(highs, t);
    kept.holdsGiven = false;
    if (changesPassed) {
        applyParams(highs, s.env, t.kind);
        if (handOver) releaseArrays(t.lp);
    } else {
        fillMatrix(s, t);  // the model goes whole
        const HighsBasis last = warm && !userGiven ? extendedBasis(highs.getBasis(), t.lp) : HighsBasis();
        // Only a model other than a QP is handed over: a QP's Hessian is
        // regularised by what its curvature needs (loadHighs of the solver model).
        const int rc = handOver ? loadHighs(model, highs, toHighs(std::move(t.lp)), t.kind, s.env)
                                : loadHighs(model, highs, t.lp, t.kind, s.env);
        if (rc) return rc;
        if (last.valid) highs.setBasis(last, "the last solve");
    }
    // A QP's changes are never passed: quadratic objectives are loaded whole.
    kept.holdsGiven = warm && t.kind != ModelClass::QP;
    // A basis HiGHS finds inconsistent is refused and the solve starts cold.
    if (userGiven) highs.setBasis(written, "VBasis and CBasis");
    dropUserBasis(s);
    return 0;
}

}  // namespace vdl
