// Loading a model into its kept HiGHS instance for the next solve.
//
// The instance keeps the model it last solved, with its basis.  When the
// model has the same shape (columns, rows, no quadratic objective) only the
// changed costs, bounds, types and coefficients are passed, so HiGHS starts
// from its last basis; otherwise the model is passed whole and the last basis
// handed back, extended over appended columns and rows.  LPWarmStart 0 asks
// for a cold start.  VBasis and CBasis written since the last solve (or read
// from a basis file) replace the kept basis, once.
#include "solve/highs/warm.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "store/attrs.h"
#include "store/env.h"

namespace vdl {
namespace {

// Above this share of the nonzeros, changing coefficients one by one costs
// more than passing the model again.
constexpr double kMaxChangedShare = 0.1;

HighsVarType integrality(const HighsLp& lp, size_t j) {
    return j < lp.integrality_.size() ? lp.integrality_[j] : HighsVarType::kContinuous;
}

struct Coefficient {
    HighsInt row, col;
    double value;
};

// One column of a column-wise matrix with its row indices ascending.
// HiGHS's changeCoeff appends a new nonzero at the end of its column, so the
// instance's columns need not be sorted: an unsorted one is sorted into a
// copy.
struct SortedColumn {
    const HighsInt* index = nullptr;
    const double* value = nullptr;
    HighsInt size = 0;

    void load(const HighsSparseMatrix& m, HighsInt j) {
        const HighsInt begin = m.start_[j], end = m.start_[j + 1];
        size = end - begin;
        index = m.index_.data() + begin;
        value = m.value_.data() + begin;
        if (std::is_sorted(index, index + size)) return;
        scratch.clear();
        for (HighsInt k = 0; k < size; ++k) scratch.emplace_back(index[k], value[k]);
        std::sort(scratch.begin(), scratch.end());
        sortedIndex.resize(scratch.size());
        sortedValue.resize(scratch.size());
        for (size_t k = 0; k < scratch.size(); ++k) std::tie(sortedIndex[k], sortedValue[k]) = scratch[k];
        index = sortedIndex.data();
        value = sortedValue.data();
    }

private:
    std::vector<std::pair<HighsInt, double>> scratch;
    std::vector<HighsInt> sortedIndex;
    std::vector<double> sortedValue;
};

// The entries where matrices a and b (column-wise, same shape) differ, with
// b's value; false when there are too many to pass one by one.
bool matrixChanges(const HighsSparseMatrix& a, const HighsSparseMatrix& b, std::vector<Coefficient>& out) {
    if (a.start_ == b.start_ && a.index_ == b.index_ && a.value_ == b.value_) return true;
    const size_t limit = static_cast<size_t>(kMaxChangedShare * static_cast<double>(b.numNz())) + 16;
    SortedColumn ca, cb;
    for (HighsInt j = 0; j < b.num_col_; ++j) {
        ca.load(a, j);
        cb.load(b, j);
        HighsInt p = 0, q = 0;
        while (p < ca.size || q < cb.size) {
            const HighsInt ra = p < ca.size ? ca.index[p] : kHighsIInf, rb = q < cb.size ? cb.index[q] : kHighsIInf;
            if (ra == rb) {
                if (ca.value[p] != cb.value[q]) out.push_back({rb, j, cb.value[q]});
                ++p;
                ++q;
            } else if (ra < rb) {
                out.push_back({ra, j, 0.0});
                ++p;
            } else {
                out.push_back({rb, j, cb.value[q]});
                ++q;
            }
            if (out.size() > limit) return false;
        }
    }
    return true;
}

// Index sets of the columns (rows) whose entries in the given arrays differ.
template <typename Differs>
std::vector<HighsInt> changed(HighsInt count, Differs differs) {
    std::vector<HighsInt> set;
    for (HighsInt k = 0; k < count; ++k)
        if (differs(k)) set.push_back(k);
    return set;
}

template <typename T>
std::vector<T> pick(const std::vector<T>& values, const std::vector<HighsInt>& set) {
    std::vector<T> out;
    out.reserve(set.size());
    for (HighsInt k : set) out.push_back(values[static_cast<size_t>(k)]);
    return out;
}

bool ok(HighsStatus status) { return status != HighsStatus::kError; }

// Passes the differences between the instance's model and `next`; false
// (with nothing or part of it passed) when the model must be passed whole.
bool passChanges(Highs& highs, const HighsModel& next) {
    const HighsLp& lp = next.lp_;
    if (highs.getNumCol() != lp.num_col_ || highs.getNumRow() != lp.num_row_ || highs.getNumCol() + highs.getNumRow() == 0)
        return false;
    if (highs.getModel().hessian_.dim_ > 0 || next.hessian_.dim_ > 0) return false;
    if (!ok(highs.ensureColwise())) return false;
    const HighsLp& now = highs.getLp();
    std::vector<Coefficient> coefficients;
    if (!matrixChanges(now.a_matrix_, lp.a_matrix_, coefficients)) return false;

    const auto costs = changed(lp.num_col_, [&](HighsInt j) { return now.col_cost_[j] != lp.col_cost_[j]; });
    const auto bounds = changed(lp.num_col_, [&](HighsInt j) {
        return now.col_lower_[j] != lp.col_lower_[j] || now.col_upper_[j] != lp.col_upper_[j];
    });
    const auto types = changed(lp.num_col_, [&](HighsInt j) {
        return integrality(now, static_cast<size_t>(j)) != integrality(lp, static_cast<size_t>(j));
    });
    const auto rows = changed(lp.num_row_, [&](HighsInt i) {
        return now.row_lower_[i] != lp.row_lower_[i] || now.row_upper_[i] != lp.row_upper_[i];
    });
    // Copies first: each change below may move the instance's arrays.
    const ObjSense sense = now.sense_;
    const double offset = now.offset_;
    bool passed = true;
    if (sense != lp.sense_) passed &= ok(highs.changeObjectiveSense(lp.sense_));
    if (offset != lp.offset_) passed &= ok(highs.changeObjectiveOffset(lp.offset_));
    if (!costs.empty())
        passed &= ok(highs.changeColsCost(static_cast<HighsInt>(costs.size()), costs.data(), pick(lp.col_cost_, costs).data()));
    if (!bounds.empty())
        passed &= ok(highs.changeColsBounds(static_cast<HighsInt>(bounds.size()), bounds.data(),
                                            pick(lp.col_lower_, bounds).data(), pick(lp.col_upper_, bounds).data()));
    if (!types.empty()) {
        std::vector<HighsVarType> values;
        for (HighsInt j : types) values.push_back(integrality(lp, static_cast<size_t>(j)));
        passed &= ok(highs.changeColsIntegrality(static_cast<HighsInt>(types.size()), types.data(), values.data()));
    }
    if (!rows.empty())
        passed &= ok(highs.changeRowsBounds(static_cast<HighsInt>(rows.size()), rows.data(),
                                            pick(lp.row_lower_, rows).data(), pick(lp.row_upper_, rows).data()));
    for (const Coefficient& c : coefficients) passed &= ok(highs.changeCoeff(c.row, c.col, c.value));
    return passed;
}

HighsBasisStatus atBound(double lower, double upper) {
    if (lower > -kHighsInf) return HighsBasisStatus::kLower;
    if (upper < kHighsInf) return HighsBasisStatus::kUpper;
    return HighsBasisStatus::kZero;
}

// The last basis over a model grown by appended columns and rows: new
// columns at a bound, new rows basic.  Invalid when the model shrank.
HighsBasis extendedBasis(HighsBasis basis, const HighsLp& lp) {
    const auto n = static_cast<size_t>(lp.num_col_), m = static_cast<size_t>(lp.num_row_);
    if (!basis.valid || basis.col_status.size() > n || basis.row_status.size() > m) return HighsBasis();
    for (size_t j = basis.col_status.size(); j < n; ++j)
        basis.col_status.push_back(atBound(lp.col_lower_[j], lp.col_upper_[j]));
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
    else if (code == -1.0) out = lower > -kHighsInf ? HighsBasisStatus::kLower : HighsBasisStatus::kUpper;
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
    const HighsLp& lp = t.highs.lp_;
    const auto n = static_cast<size_t>(lp.num_col_), m = static_cast<size_t>(lp.num_row_);
    if (t.kind != ModelClass::LP || t.auxiliaries || vb.size() < n || cb.size() < m) return false;
    out.col_status.resize(n);
    out.row_status.resize(m);
    for (size_t j = 0; j < n; ++j)
        if (!columnStatus(vb[j], out.col_status[j])) return false;
    for (size_t i = 0; i < m; ++i)
        if (!rowStatus(cb[i], lp.row_lower_[i], out.row_status[i])) return false;
    out.valid = true;
    return true;
}

// A written basis starts one solve.
void dropUserBasis(ModelState& s) {
    s.kind(ElemKind::Var).extras.erase(attrId("VBasis"));
    s.kind(ElemKind::Constr).extras.erase(attrId("CBasis"));
}

}  // namespace

int loadForResolve(VDLmodel* model, Highs& highs, Translation& t) {
    ModelState& s = *model->state;
    // A MIP search starts afresh anyway, and HiGHS's MIP solve on a changed
    // instance has reported a worse point optimal: a MIP is passed whole.
    const bool warm = intParam(s.env, ParamId::LPWarmStart) != 0 && t.kind != ModelClass::MIP;
    HighsBasis written;
    const bool userGiven = warm && userBasis(s, t, written);
    // Output stays off while the model changes, so only the run's own log is
    // routed (HiGHS reports bounds it takes as infinite, for one).
    highs.setOptionValue("output_flag", false);
    if (warm && passChanges(highs, t.highs)) {
        applyParams(highs, s.env, t.kind);
    } else {
        const HighsBasis last = warm && !userGiven ? extendedBasis(highs.getBasis(), t.highs.lp_) : HighsBasis();
        if (int rc = loadHighs(model, highs, std::move(t.highs), t.kind, s.env)) return rc;
        if (last.valid) highs.setBasis(last, "the last solve");
    }
    // A basis HiGHS finds inconsistent is refused and the solve starts cold.
    if (userGiven) highs.setBasis(written, "VBasis and CBasis");
    dropUserBasis(s);
    return 0;
}

}  // namespace vdl
