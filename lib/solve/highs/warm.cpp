// Loading a model into its kept HiGHS instance for the next solve.
//
// The instance keeps the model it last solved, with its basis, and we keep
// that model as the solver model it was given.  When the next solver model
// has the same shape (columns, rows, no quadratic objective) only the changed
// costs, bounds, types and coefficients are passed, so HiGHS starts from its
// last basis; otherwise the model is passed whole and the last basis
// handed back, extended over appended columns and rows.  LPWarmStart 0 asks
// for a cold start.  VBasis and CBasis written since the last solve (or read
// from a basis file) replace the kept basis, once.
#include "solve/highs/warm.h"

#include <limits>
#include <utility>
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

// The entries where the matrices of a and b (same shape, row indices
// ascending in each column) differ, with b's value; false when there are
// too many to pass one by one.
bool matrixChanges(const SolverLp& a, const SolverLp& b, std::vector<Coefficient>& out) {
    if (a.start == b.start && a.index == b.index && a.value == b.value) return true;
    const size_t limit = static_cast<size_t>(kMaxChangedShare * static_cast<double>(b.numNonzeros())) + 16;
    constexpr int kEnd = std::numeric_limits<int>::max();
    for (size_t j = 0; j < b.numCols(); ++j) {
        int p = a.start[j], q = b.start[j];
        const int pEnd = a.start[j + 1], qEnd = b.start[j + 1];
        const auto col = static_cast<HighsInt>(j);
        while (p < pEnd || q < qEnd) {
            const int ra = p < pEnd ? a.index[p] : kEnd, rb = q < qEnd ? b.index[q] : kEnd;
            if (ra == rb) {
                if (a.value[p] != b.value[q]) out.push_back({rb, col, b.value[q]});
                ++p;
                ++q;
            } else if (ra < rb) {
                out.push_back({ra, col, 0.0});
                ++p;
            } else {
                out.push_back({rb, col, b.value[q]});
                ++q;
            }
            if (out.size() > limit) return false;
        }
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

// Passes the differences between `now`, the model the instance holds, and
// `next`; false (with nothing or part of it passed) when the model must be
// passed whole.
bool passChanges(Highs& highs, const SolverLp& now, const SolverLp& next) {
    if (now.numCols() != next.numCols() || now.numRows() != next.numRows() || next.numCols() + next.numRows() == 0)
        return false;
    if (now.quadratic.size() > 0 || next.quadratic.size() > 0) return false;
    std::vector<Coefficient> coefficients;
    if (!matrixChanges(now, next, coefficients)) return false;

    const size_t n = next.numCols(), m = next.numRows();
    const auto costs = changed(n, [&](size_t j) { return now.cost[j] != next.cost[j]; });
    const auto bounds = changed(n, [&](size_t j) {
        return now.colLower[j] != next.colLower[j] || now.colUpper[j] != next.colUpper[j];
    });
    const auto types = changed(n, [&](size_t j) { return now.typeOf(j) != next.typeOf(j); });
    const auto rows = changed(m, [&](size_t i) {
        return now.rowLower[i] != next.rowLower[i] || now.rowUpper[i] != next.rowUpper[i];
    });
    bool passed = true;
    if (now.sense != next.sense)
        passed &= ok(highs.changeObjectiveSense(next.sense == -1 ? ObjSense::kMaximize : ObjSense::kMinimize));
    if (now.offset != next.offset) passed &= ok(highs.changeObjectiveOffset(next.offset));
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

int loadForResolve(VDLmodel* model, KeptHighs& kept, Translation& t) {
    ModelState& s = *model->state;
    Highs& highs = kept.highs;
    // A MIP search starts afresh anyway, and HiGHS's MIP solve on a changed
    // instance has reported a worse point optimal: a MIP is passed whole.
    const bool warm = intParam(s.env, ParamId::LPWarmStart) != 0 && t.kind != ModelClass::MIP;
    HighsBasis written;
    const bool userGiven = warm && userBasis(s, t, written);
    // Output stays off while the model changes, so only the run's own log is
    // routed (HiGHS reports bounds it takes as infinite, for one).
    highs.setOptionValue("output_flag", false);
    const bool changesPassed = warm && kept.sent && passChanges(highs, *kept.sent, t.lp);
    kept.sent.reset();
    if (changesPassed) {
        applyParams(highs, s.env, t.kind);
    } else {
        const HighsBasis last = warm && !userGiven ? extendedBasis(highs.getBasis(), t.lp) : HighsBasis();
        if (int rc = loadHighs(model, highs, t.lp, t.kind, s.env)) return rc;
        if (last.valid) highs.setBasis(last, "the last solve");
    }
    // A QP's changes are never passed (quadratic objectives are loaded
    // whole), and its checks read the solver model after the run.
    if (warm && t.kind != ModelClass::QP) kept.sent = std::move(t.lp);
    // A basis HiGHS finds inconsistent is refused and the solve starts cold.
    if (userGiven) highs.setBasis(written, "VBasis and CBasis");
    dropUserBasis(s);
    return 0;
}

}  // namespace vdl
