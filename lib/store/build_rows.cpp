// Adding linear rows: with a sense and a right-hand side, or as ranges
// lower <= a x <= upper.  A row is stored with one append per array and
// checked on the way, and taken back out when it fails.
#include <algorithm>
#include <cmath>
#include <vector>

#include "store/build.h"
#include "store/errors.h"

namespace vdl {
namespace {

// The rows of one adding call: row i holds the entries start(i) up to
// start(i + 1) of ind and val (the last row up to numnz).
struct RowBlock {
    int count = 0;
    int numnz = 0;
    const int* beg = nullptr;            // may be null when there are no entries
    const int* ind = nullptr;
    const double* val = nullptr;
    bool ranges = false;                 // lower <= a x <= rhs, stored with sense '<'
    const char* sense = nullptr;         // per row, for rows with a sense
    const double* rhs = nullptr;         // per row: the right-hand side, or a range's upper bound
    const double* lower = nullptr;       // per row, for ranges
    const char* const* names = nullptr;  // null, or per row (a null entry: no name)

    int start(int i) const { return i >= count ? numnz : beg ? beg[i] : 0; }
};

// Row i's own checks: its entries (a variable that may be referred to, a
// finite coefficient), then its sense and sides.
int checkRow(VDLmodel* model, const RowBlock& b, int i, size_t columns) {
    for (int k = b.start(i); k < b.start(i + 1); ++k)
        if (b.ind[k] < 0 || static_cast<size_t>(b.ind[k]) >= columns)
            return checkIndex(model, ElemKind::Var, b.ind[k], columns);
    for (int k = b.start(i); k < b.start(i + 1); ++k)
        if (infiniteCoefficient(b.val[k]))
            return checkCoefficients(model, 1, b.ind + k, b.val + k, "coefficient", "variable");
    if (b.ranges) {
        if (std::isnan(b.lower[i]) || std::isnan(b.rhs[i]))
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "NaN given as range bound");
        return 0;
    }
    if (int rc = checkSense(model, b.sense[i])) return rc;
    return checkFinite(model, b.rhs[i], "right-hand side");
}

// The block's shape: counts, arrays, row starts.
int checkShape(VDLmodel* model, const RowBlock& b) {
    if (int rc = checkCount(model, b.count, "constraints")) return rc;
    if (int rc = checkCount(model, b.numnz, "row entries")) return rc;
    if (b.count > 0 && b.numnz > 0) {
        if (int rc = checkArray(model, b.count, b.beg, "row starts")) return rc;
        if (int rc = checkArray(model, b.numnz, b.ind, "row entries")) return rc;
        if (int rc = checkArray(model, b.numnz, b.val, "row entries")) return rc;
    }
    if (b.ranges) {
        if (int rc = checkArray(model, b.count, b.lower, "lower bounds")) return rc;
        if (int rc = checkArray(model, b.count, b.rhs, "upper bounds")) return rc;
    } else {
        if (int rc = checkArray(model, b.count, b.sense, "senses")) return rc;
        if (int rc = checkArray(model, b.count, b.rhs, "right-hand sides")) return rc;
    }
    for (int i = 0; i < b.count; ++i)
        if (b.start(i) < 0 || b.start(i) > b.start(i + 1) || b.start(i + 1) > b.numnz)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Row starts not ascending within 0..%d", b.numnz);
    return 0;
}

// The refusal of the first row that fails checkRow.
int firstBadRow(VDLmodel* model, const RowBlock& b, size_t columns) {
    for (int i = 0; i < b.count; ++i)
        if (int rc = checkRow(model, b, i, columns)) return rc;
    return 0;
}

// Whether every row's sense and sides pass checkRow, in one sweep (the
// entries are checked while they are stored).
bool legalSides(const RowBlock& b) {
    bool legal = true;
    for (int i = 0; i < b.count; ++i)
        legal &= b.ranges ? !std::isnan(b.lower[i]) && !std::isnan(b.rhs[i])
                          : legalSense(b.sense[i]) && !std::isnan(b.rhs[i]);
    return legal;
}

void truncateRows(Rows& r, size_t n) {
    truncateAll(n, r.sense, r.rhs, r.rangeLower, r.name);
    r.beg.resize(n + 1);
    r.ind.resize(r.beg[n]);
    r.val.resize(r.beg[n]);
}

// Appends the rows, whose sides are legal: every array grows once, the
// entries go in as one block, and one pass over them checks each entry (a
// column below `columns`, a finite coefficient) and merges a row where it
// lies unless it is strictly ascending without zeros, moving it down behind
// the row before it.  False, with nothing appended, when an entry fails.
bool storeRows(Rows& r, const RowBlock& b, size_t columns) {
    const size_t before = r.size(), after = before + static_cast<size_t>(b.count);
    const size_t entries = r.ind.size();
    reserveAll(after, r.sense, r.rhs, r.rangeLower);
    reserveAll(after + 1, r.beg);
    reserveAll(entries + static_cast<size_t>(b.numnz), r.ind, r.val);
    const int first = b.start(0), last = b.start(b.count);
    if (last > first) {
        r.ind.insert(r.ind.end(), b.ind + first, b.ind + last);
        r.val.insert(r.val.end(), b.val + first, b.val + last);
    }
    r.beg.resize(after + 1);
    int* ind = r.ind.data();
    double* val = r.val.data();
    size_t out = entries;
    for (int i = 0; i < b.count; ++i) {
        const size_t from = entries + static_cast<size_t>(b.start(i) - first);
        const size_t to = entries + static_cast<size_t>(b.start(i + 1) - first);
        bool legal = true, plain = true;
        for (size_t k = from; k < to; ++k) {
            legal &= static_cast<size_t>(static_cast<unsigned>(ind[k])) < columns && !infiniteCoefficient(val[k]);
            plain &= val[k] != 0.0 && (k == from || ind[k] > ind[k - 1]);
        }
        if (!legal) {
            truncateRows(r, before);
            return false;
        }
        const size_t kept = plain ? to - from : cleanSparse(ind + from, val + from, to - from);
        if (out != from) {
            std::copy_n(ind + from, kept, ind + out);
            std::copy_n(val + from, kept, val + out);
        }
        out += kept;
        r.beg[before + 1 + static_cast<size_t>(i)] = out;
    }
    r.ind.resize(out);
    r.val.resize(out);
    if (b.ranges)
        r.sense.resize(after, '<');
    else
        r.sense.insert(r.sense.end(), b.sense, b.sense + b.count);
    appendClamped(r.rhs, static_cast<size_t>(b.count), b.rhs, 0.0);
    appendClamped(r.rangeLower, static_cast<size_t>(b.count), b.lower, -HUGE_VAL);
    appendNames(r.name, static_cast<size_t>(b.count), b.names);
    return true;
}

// Under UpdateMode 1, a range whose bounds are both finite or both infinite
// gets a range variable at the update (the module counts its pending ranges
// by the same test on the bounds given).
void queueRangeVariables(ModelState& s, const RowBlock& b, size_t firstRow) {
    if (!b.ranges || s.latchedUpdateMode != 1) return;
    auto withVariable = [&](int i) { return (b.lower[i] <= -kRangeInfinity) == (b.rhs[i] >= kRangeInfinity); };
    size_t added = 0;
    for (int i = 0; i < b.count; ++i) added += withVariable(i);
    reserveAll(s.pendingRangeRows.size() + added, s.pendingRangeRows);
    for (int i = 0; i < b.count; ++i)
        if (withVariable(i)) s.pendingRangeRows.push_back(static_cast<int>(firstRow) + i);
}

int addRows(VDLmodel* model, const RowBlock& b) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkShape(model, b)) return rc;
    ModelState& s = *model->state;
    const size_t columns = s.referable(ElemKind::Var);
    if (!legalSides(b)) return firstBadRow(model, b, columns);
    return guarded(model, [&] {
        const size_t before = s.rows.size(), ranges = s.pendingRangeRows.size();
        try {
            if (!storeRows(s.rows, b, columns)) return firstBadRow(model, b, columns);
            latchUpdateMode(model);
            queueRangeVariables(s, b, before);
        } catch (...) {
            truncateRows(s.rows, before);
            s.pendingRangeRows.resize(ranges);
            throw;
        }
        return 0;
    });
}

// One row's entries, its sides still to be set.
RowBlock singleRow(int numnz, const int* cind, const double* cval, const char* const* name) {
    static const int kStart = 0;
    RowBlock row;
    row.count = 1;
    row.numnz = numnz;
    row.beg = &kStart;
    row.ind = cind;
    row.val = cval;
    row.names = name;
    return row;
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLaddconstr(VDLmodel* model, int numnz, const int* cind, const double* cval, char sense, double rhs,
                 const char* constrname) {
    RowBlock row = singleRow(numnz, cind, cval, &constrname);
    row.sense = &sense;
    row.rhs = &rhs;
    return addRows(model, row);
}

int VDLaddrangeconstr(VDLmodel* model, int numnz, const int* cind, const double* cval, double lower, double upper,
                      const char* constrname) {
    if (std::isnan(upper) || std::isnan(lower)) {
        if (int rc = checkModel(model)) return rc;
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "NaN given as range bound");
    }
    RowBlock row = singleRow(numnz, cind, cval, &constrname);
    row.ranges = true;
    row.lower = &lower;
    row.rhs = &upper;
    return addRows(model, row);
}

}  // extern "C"
