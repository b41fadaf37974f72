// The solver model builder: auxiliary columns and rows collected beside the
// translated user model and appended to it in one pass.
#include "reform/solver_model.h"

#include <algorithm>
#include <numeric>

#include "solve/solve.h"
#include "store/errors.h"

namespace vdl {

// Keeps user and auxiliary columns in one index space: indices below userCols are the user's, and
// auxiliary column k is userCols + k, so a row or set can name both kinds. addColumn hands out the
// index that later rows and sets use. Rows are stored row by row while reformulations run, and
// appendTo turns them into the column-wise layout of the LP, which must then hold exactly the
// user's columns and rows. The user ranges are derived once, here, so range() does not follow
// later changes to the state.
SolverModel::SolverModel(VDLmodel* m)
    : model(m),
      state(*m->state),
      userCols(m->state->kind(ElemKind::Var).count),
      userRows(m->state->kind(ElemKind::Constr).count),
      userRanges_(derivedRanges(*m->state, settingsOf(m))) {}

std::pair<double, double> SolverModel::range(int col) const {
    const size_t j = static_cast<size_t>(col);
    if (j >= userCols) return {auxLb_[j - userCols], auxUb_[j - userCols]};
    return {userRanges_.lo[j], userRanges_.hi[j]};
}

bool SolverModel::isBinary(int col) const {
    const size_t j = static_cast<size_t>(col);
    if (j >= userCols) return auxInteger_[j - userCols] != 0 && auxLb_[j - userCols] >= 0.0 && auxUb_[j - userCols] <= 1.0;
    const auto [lb, ub] = state.cols.bounds(j);
    return (state.cols.vtype[j] == 'B' || state.cols.vtype[j] == 'I') && lb >= 0.0 && ub <= 1.0;
}

// The four auxiliary arrays grow together, one entry per column. With 5 user columns the first
// call returns 5, the next 6.
int SolverModel::addColumn(double lb, double ub, bool integer, double cost) {
    auxLb_.push_back(lb);
    auxUb_.push_back(ub);
    auxCost_.push_back(cost);
    auxInteger_.push_back(integer ? 1 : 0);
    return static_cast<int>(userCols + auxLb_.size() - 1);
}

void SolverModel::addRow(double lo, double hi, std::vector<Term> terms) {
    // Sorting puts repeated columns side by side, so one pass can sum them: terms (3, 1), (1, 2),
    // (3, -1) leave only (1, 2).
    std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) { return a.col < b.col; });
    for (size_t k = 0; k < terms.size();) {
        double sum = 0.0;
        size_t next = k;
        for (; next < terms.size() && terms[next].col == terms[k].col; ++next) sum += terms[next].val;
        if (sum != 0.0) {
            rowInd_.push_back(terms[k].col);
            rowVal_.push_back(sum);
        }
        k = next;
    }
    // Row i spans rowBeg_[i] to rowBeg_[i + 1], the leading 0 being there from the start. A row
    // whose terms all cancel is still recorded, with an empty span and its bounds.
    rowBeg_.push_back(rowInd_.size());
    rowLo_.push_back(lo);
    rowHi_.push_back(hi);
}

bool SolverModel::addsIntegers() const {
    return std::any_of(auxInteger_.begin(), auxInteger_.end(), [](char c) { return c != 0; });
}

void SolverModel::addSos(int type, std::vector<int> cols) {
    Sos set;
    set.type = type;
    set.weight.resize(cols.size());
    // Weights 1, 2, 3, ... record the given order, which decides which members of an SOS2 set are
    // neighbours.
    std::iota(set.weight.begin(), set.weight.end(), 1.0);
    set.ind = std::move(cols);
    sos_.push_back(std::move(set));
}

void SolverModel::appendTo(SolverLp& lp) const {
    lp.sos.insert(lp.sos.end(), sos_.begin(), sos_.end());
    const size_t n = userCols, added = auxLb_.size(), total = n + added;
    const size_t m = userRows, newRows = rowLo_.size();
    lp.cost.insert(lp.cost.end(), auxCost_.begin(), auxCost_.end());
    lp.colLower.insert(lp.colLower.end(), auxLb_.begin(), auxLb_.end());
    lp.colUpper.insert(lp.colUpper.end(), auxUb_.begin(), auxUb_.end());
    // An empty type list stands for a purely continuous model. Once an auxiliary is integer, the
    // user columns need explicit entries first, or the auxiliary types would land on them.
    if (!lp.type.empty() || addsIntegers()) {
        lp.type.resize(n, ColumnType::Continuous);
        for (size_t k = 0; k < added; ++k)
            lp.type.push_back(auxInteger_[k] ? ColumnType::Integer : ColumnType::Continuous);
    }
    lp.rowLower.insert(lp.rowLower.end(), rowLo_.begin(), rowLo_.end());
    lp.rowUpper.insert(lp.rowUpper.end(), rowHi_.begin(), rowHi_.end());

    // Column-wise merge: each column keeps its user entries and gains the
    // entries of the auxiliary rows, which lie below every user row, so the
    // row indices of each column still ascend.
    std::vector<int> start(total + 1, 0);
    // Entry counts are held one place to the right, so the running sum turns them into column
    // starts: counts 2, 0, 3 give 0, 2, 2, 5.
    for (size_t j = 0; j < n; ++j) start[j + 1] = lp.start[j + 1] - lp.start[j];
    for (int col : rowInd_) ++start[static_cast<size_t>(col) + 1];
    for (size_t j = 0; j < total; ++j) start[j + 1] += start[j];
    std::vector<int> index(static_cast<size_t>(start[total]));
    std::vector<double> value(index.size());
    // The next free slot of each column, advanced by both fill loops; user entries must go in
    // first to stay ahead of the auxiliary rows.
    std::vector<int> next(start.begin(), start.end() - 1);
    for (size_t j = 0; j < n; ++j)
        for (int k = lp.start[j]; k < lp.start[j + 1]; ++k) {
            index[next[j]] = lp.index[k];
            value[next[j]++] = lp.value[k];
        }
    for (size_t i = 0; i < newRows; ++i)
        for (size_t k = rowBeg_[i]; k < rowBeg_[i + 1]; ++k) {
            const size_t j = static_cast<size_t>(rowInd_[k]);
            index[next[j]] = static_cast<int>(m + i);
            value[next[j]++] = rowVal_[k];
        }
    // Replaced only now, since the loops above still read the old arrays.
    lp.start = std::move(start);
    lp.index = std::move(index);
    lp.value = std::move(value);
}

std::string SolverModel::varLabel(int col) const {
    const size_t j = static_cast<size_t>(col);
    if (j < userCols && !state.cols.name[j].empty()) return "'" + state.cols.name[j].str() + "'";
    return "C" + std::to_string(col);
}

int SolverModel::refuseUnbounded(int col, bool upperSide) const {
    return fail(model, VDL_ERROR_NOT_SUPPORTED,
                "%s cannot be reformulated exactly: variable %s has no finite %s bound", subject_.c_str(),
                varLabel(col).c_str(), upperSide ? "upper" : "lower");
}

int SolverModel::refuse(int code, const char* why) const {
    return fail(model, code, "%s %s", subject_.c_str(), why);
}

int SolverModel::needBinary(int col) const {
    if (isBinary(col)) return 0;
    return fail(model, VDL_ERROR_NOT_SUPPORTED, "%s needs binary variables: variable %s is not binary",
                subject_.c_str(), varLabel(col).c_str());
}

}  // namespace vdl
