// Reading the stored model back (coefficients, rows, columns, quadratic
// rows) and queuing coefficient changes.  Reads see the model as of the last
// update; changes wait for the next one (applied in update.cpp).
#include <algorithm>
#include <climits>
#include <vector>

#include "store/build.h"
#include "store/errors.h"

namespace vdl {
namespace {

// T is deduced from both arguments, so their types must match exactly; this is why callers write
// size_t{0} for a size_t output.
template <typename T>
void put(T* out, T value) {
    if (out) *out = value;
}

// Elements first..first+len-1 of the last update: an element added since is
// not readable yet, anything else beyond the updated ones is out of range.
int checkUpdated(VDLmodel* model, ElemKind kind, int first, int len) {
    if (int rc = checkCount(model, len, "elements")) return rc;
    const ModelState& s = *model->state;
    const size_t count = s.kind(kind).count;
    // A negative first has to be dealt with before the cast below, which would turn it into a huge
    // unsigned number.
    if (first < 0) return checkIndex(model, kind, first, count);
    // The sum is formed in size_t so that two large ints cannot overflow. With 5 updated elements
    // and 7 in total, first 3 and len 2 give end 5 and pass; first 5 and len 1 give 6, not
    // available yet; first 6 and len 2 give 8, out of range. A len of 0 passes even when first
    // equals the count.
    const size_t end = static_cast<size_t>(first) + static_cast<size_t>(len);
    if (end <= count) return 0;
    if (end <= s.total(kind))
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE, "The %s %zu is not available before the next model update",
                    kindNoun(kind), end - 1);
    return fail(model, VDL_ERROR_INDEX_OUT_OF_RANGE, "Index %zu out of range for %ss (%zu available)", end - 1,
                kindNoun(kind), count);
}

// Sparse vectors start..start+len-1 of a CSR-like store: counts, starts and
// entries into the caller's arrays (each optional).
void readSparse(const std::vector<size_t>& beg, const std::vector<int>& ind, const std::vector<double>& val, int start,
                int len, size_t* numnzP, size_t* outBeg, int* outInd, double* outVal) {
    // Reading beg[start + len] relies on beg holding one entry more than there are vectors, the
    // last being the end of the final vector.
    const size_t first = beg[start], last = beg[start + len];
    // Starts are rebased to the copied part: with beg 0, 2, 5, 9, start 1 and len 2, the caller
    // gets starts 0 and 3 and a count of 7. No closing start is written, so the last vector ends
    // at the count.
    for (int i = 0; i < len && outBeg; ++i) outBeg[i] = beg[start + i] - first;
    if (outInd) std::copy(ind.begin() + first, ind.begin() + last, outInd);
    if (outVal) std::copy(val.begin() + first, val.begin() + last, outVal);
    put(numnzP, last - first);
}

// The columns start..start+len-1 gathered by one pass over the rows.  Used
// while a solve runs on another thread: the model's cached column view may
// be under construction there.
ColumnView scanColumns(const ModelState& s, int start, int len) {
    const size_t nrows = s.kind(ElemKind::Constr).count;
    const Rows& r = s.rows;
    ColumnView cv;
    // Sized from column 0, not from start, so that readSparse can use the model's own column
    // numbers on this view too. Columns before start simply stay empty.
    cv.beg.assign(static_cast<size_t>(start + len) + 1, 0);
    auto inRange = [&](int j) { return j >= start && j < start + len; };
    // Entries of column j are counted in slot j + 1, so that the running sum below turns counts
    // into starts. For start 1 and len 2, with two entries in column 1 and one in column 2, beg
    // goes from 0, 0, 2, 1 to 0, 0, 2, 3.
    for (size_t k = 0; k < r.beg[nrows]; ++k)
        if (inRange(r.ind[k])) ++cv.beg[r.ind[k] + 1];
    for (size_t j = 0; j + 1 < cv.beg.size(); ++j) cv.beg[j + 1] += cv.beg[j];
    cv.ind.resize(cv.beg.back());
    cv.val.resize(cv.beg.back());
    // Holds the next free slot of each column. It is a copy because beg must keep the starts while
    // the slots advance.
    std::vector<size_t> next(cv.beg.begin(), cv.beg.end() - 1);
    // Rows are visited in ascending order, so the row indices within a column come out ascending.
    for (size_t i = 0; i < nrows; ++i) {
        for (size_t k = r.beg[i]; k < r.beg[i + 1]; ++k) {
            if (!inRange(r.ind[k])) continue;
            const size_t at = next[r.ind[k]]++;
            cv.ind[at] = static_cast<int>(i);
            cv.val[at] = r.val[k];
        }
    }
    return cv;
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

// The output is zeroed before any check, so both a failed call and a coefficient that is not
// stored leave 0 there.
int VDLgetcoeff(VDLmodel* model, int constr, int var, double* valP) {
    put(valP, 0.0);
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkUpdated(model, ElemKind::Constr, constr, 1)) return rc;
    if (int rc = checkUpdated(model, ElemKind::Var, var, 1)) return rc;
    const Rows& r = model->state->rows;
    const auto first = r.ind.begin() + static_cast<std::ptrdiff_t>(r.beg[constr]);
    const auto last = r.ind.begin() + static_cast<std::ptrdiff_t>(r.beg[constr + 1]);
    // A linear search, which does not depend on the column indices of a row being sorted.
    const auto at = std::find(first, last, var);
    if (at != last) put(valP, r.val[static_cast<size_t>(at - r.ind.begin())]);
    return 0;
}

// All arguments are checked before the first change is queued, so one bad index or coefficient
// rejects the whole call and leaves the queue as it was.
int VDLchgcoeffs(VDLmodel* model, int cnt, const int* cind, const int* vind, const double* val) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkCount(model, cnt, "coefficient changes")) return rc;
    if (int rc = checkArray(model, cnt, cind, "constraint indices")) return rc;
    if (int rc = checkArray(model, cnt, vind, "variable indices")) return rc;
    if (int rc = checkArray(model, cnt, val, "coefficients")) return rc;
    if (int rc = checkIndices(model, ElemKind::Constr, cnt, cind)) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, cnt, vind)) return rc;
    for (int k = 0; k < cnt; ++k)
        if (infiniteCoefficient(val[k]))
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "%s given as coefficient of variable %d in constraint %d",
                        std::isnan(val[k]) ? "NaN" : "Infinity", vind[k], cind[k]);
    ModelState& s = *model->state;
    // The queue may already hold changes from earlier calls; this length marks where the new ones
    // begin.
    const size_t before = s.pendingCoeffs.size();
    return guarded(model, [&] {
        try {
            for (int k = 0; k < cnt; ++k) s.pendingCoeffs.push_back({cind[k], vind[k], clampInfinity(val[k])});
        } catch (...) {
            // If growing the queue throws halfway, the part already added is cut off again, so a
            // call queues all its changes or none. Shrinking needs no new memory.
            s.pendingCoeffs.resize(before);
            throw;
        }
        return 0;
    });
}

// With null arrays the call just reports the number of entries, which lets a caller size cind and
// cval before a second call.
int VDLXgetconstrs(VDLmodel* model, size_t* numnzP, size_t* cbeg, int* cind, double* cval, int start, int len) {
    put(numnzP, size_t{0});
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkUpdated(model, ElemKind::Constr, start, len)) return rc;
    const Rows& r = model->state->rows;
    readSparse(r.beg, r.ind, r.val, start, len, numnzP, cbeg, cind, cval);
    return 0;
}

int VDLgetconstrs(VDLmodel* model, int* numnzP, int* cbeg, int* cind, double* cval, int start, int len) {
    put(numnzP, 0);
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkUpdated(model, ElemKind::Constr, start, len)) return rc;
    const Rows& r = model->state->rows;
    // The total is worked out before anything is copied, so a range too large for an int count
    // fails with the arrays untouched. Starts relative to the range cannot exceed this total,
    // which keeps the narrowing casts below exact.
    const size_t first = r.beg[static_cast<size_t>(start)];
    const size_t total = r.beg[static_cast<size_t>(start) + static_cast<size_t>(len)] - first;
    if (total > static_cast<size_t>(INT_MAX))
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "%zu entries do not fit an int count: use VDLXgetconstrs",
                    total);
    return guarded(model, [&] {
        size_t numnz = 0;
        // Starts are read as size_t and narrowed afterwards. Without cbeg the vector is empty and
        // the narrowing loop does nothing. It is allocated before the copying, so running out of
        // memory here leaves the caller's arrays unwritten.
        std::vector<size_t> beg(cbeg ? static_cast<size_t>(len) : 0);
        readSparse(r.beg, r.ind, r.val, start, len, &numnz, cbeg ? beg.data() : nullptr, cind, cval);
        for (size_t i = 0; i < beg.size(); ++i) cbeg[i] = static_cast<int>(beg[i]);
        put(numnzP, static_cast<int>(numnz));
        return 0;
    });
}

int VDLXgetvars(VDLmodel* model, size_t* numnzP, size_t* vbeg, int* vind, double* vval, int start, int len) {
    put(numnzP, size_t{0});
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkUpdated(model, ElemKind::Var, start, len)) return rc;
    ModelState& s = *model->state;
    return guarded(model, [&] {
        // The matrix is stored by rows, so columns need a derived view. The scan during a solve
        // touches no shared cache but walks the entries of all updated rows twice, however few
        // columns are asked for; otherwise the model's own view is used.
        if (solveRunning(model)) {
            const ColumnView cv = scanColumns(s, start, len);
            readSparse(cv.beg, cv.ind, cv.val, start, len, numnzP, vbeg, vind, vval);
        } else {
            const ColumnView& cv = s.columnView();
            readSparse(cv.beg, cv.ind, cv.val, start, len, numnzP, vbeg, vind, vval);
        }
        return 0;
    });
}

// Both counts are zeroed first and set at the end, so a failed check leaves them at 0. Null arrays
// are skipped, so a first call can fetch the two counts for sizing.
int VDLgetqconstr(VDLmodel* model, int qc, int* numlnzP, int* lind, double* lval, int* numqnzP, int* qrow,
                  int* qcol, double* qval) {
    put(numlnzP, 0);
    put(numqnzP, 0);
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkUpdated(model, ElemKind::QConstr, qc, 1)) return rc;
    const QConstr& q = model->state->qconstrs[static_cast<size_t>(qc)];
    if (lind) std::copy(q.lind.begin(), q.lind.end(), lind);
    if (lval) std::copy(q.lval.begin(), q.lval.end(), lval);
    // The quadratic part is held as parallel arrays: entry k is the row, column and value at
    // position k, so the three outputs share the length reported in numqnzP.
    if (qrow) std::copy(q.q.row.begin(), q.q.row.end(), qrow);
    if (qcol) std::copy(q.q.col.begin(), q.q.col.end(), qcol);
    if (qval) std::copy(q.q.val.begin(), q.q.val.end(), qval);
    put(numlnzP, static_cast<int>(q.lind.size()));
    put(numqnzP, static_cast<int>(q.q.size()));
    return 0;
}

}  // extern "C"
