// Adding linear rows, one at a time or a block at once: with a sense and a
// right-hand side each, or as ranges lower <= a x <= upper.  Every row of a
// call is checked before the first is stored, and a block is stored with one
// append per array.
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
    bool block = false;                  // a block call: its messages name the row

    int start(int i) const { return i >= count ? numnz : beg ? beg[i] : 0; }
};

// A refusal of row i of a block call names the row after the message the
// check left.
int inRow(VDLmodel* model, const RowBlock& b, int i, int rc) {
    if (rc && b.block) fail(model, rc, "%s in row %d", VDLgetmerrormsg(model), i);
    return rc;
}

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

int checkRows(VDLmodel* model, const RowBlock& b) {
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
    const size_t columns = model->state->referable(ElemKind::Var);
    for (int i = 0; i < b.count; ++i)
        if (int rc = checkRow(model, b, i, columns)) return inRow(model, b, i, rc);
    return 0;
}

void truncateRows(Rows& r, size_t n) {
    truncateAll(n, r.sense, r.rhs, r.rangeLower, r.name);
    r.beg.resize(n + 1);
    r.ind.resize(r.beg[n]);
    r.val.resize(r.beg[n]);
}

// Appends the checked rows: every array grows once; the entries go in as
// one block, and each row is merged where it lies and moved down behind the
// row before it.
void storeRows(Rows& r, const RowBlock& b) {
    const size_t before = r.size(), after = before + static_cast<size_t>(b.count);
    const size_t entries = r.ind.size();
    reserveAll(after, r.sense, r.rhs, r.rangeLower, r.name);
    reserveAll(after + 1, r.beg);
    reserveAll(entries + static_cast<size_t>(b.numnz), r.ind, r.val);
    const int first = b.start(0), last = b.start(b.count);
    if (last > first) {
        r.ind.insert(r.ind.end(), b.ind + first, b.ind + last);
        r.val.insert(r.val.end(), b.val + first, b.val + last);
    }
    r.beg.resize(after + 1);
    size_t out = entries;
    for (int i = 0; i < b.count; ++i) {
        const size_t from = entries + static_cast<size_t>(b.start(i) - first);
        const size_t kept = cleanSparse(r.ind.data() + from, r.val.data() + from,
                                        static_cast<size_t>(b.start(i + 1) - b.start(i)));
        if (out != from) {
            std::copy_n(r.ind.data() + from, kept, r.ind.data() + out);
            std::copy_n(r.val.data() + from, kept, r.val.data() + out);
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
    if (int rc = checkRows(model, b)) return rc;
    ModelState& s = *model->state;
    return guarded(model, [&] {
        const size_t before = s.rows.size(), ranges = s.pendingRangeRows.size();
        try {
            storeRows(s.rows, b);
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

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLaddconstr(VDLmodel* model, int numnz, const int* cind, const double* cval, char sense, double rhs,
                 const char* constrname) {
    const int beg = 0;
    RowBlock row;
    row.count = 1;
    row.numnz = numnz;
    row.beg = &beg;
    row.ind = cind;
    row.val = cval;
    row.sense = &sense;
    row.rhs = &rhs;
    row.names = &constrname;
    return addRows(model, row);
}

int VDLaddconstrs(VDLmodel* model, int numconstrs, int numnz, const int* cbeg, const int* cind, const double* cval,
                  const char* sense, const double* rhs, const char* const* constrnames) {
    RowBlock rows;
    rows.count = numconstrs;
    rows.numnz = numnz;
    rows.beg = cbeg;
    rows.ind = cind;
    rows.val = cval;
    rows.sense = sense;
    rows.rhs = rhs;
    rows.names = constrnames;
    rows.block = true;
    return addRows(model, rows);
}

int VDLaddrangeconstr(VDLmodel* model, int numnz, const int* cind, const double* cval, double lower, double upper,
                      const char* constrname) {
    if (std::isnan(upper) || std::isnan(lower)) {
        if (int rc = checkModel(model)) return rc;
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "NaN given as range bound");
    }
    const int beg = 0;
    RowBlock row;
    row.count = 1;
    row.numnz = numnz;
    row.beg = &beg;
    row.ind = cind;
    row.val = cval;
    row.ranges = true;
    row.lower = &lower;
    row.rhs = &upper;
    row.names = &constrname;
    return addRows(model, row);
}

int VDLaddrangeconstrs(VDLmodel* model, int numconstrs, int numnz, const int* cbeg, const int* cind,
                       const double* cval, const double* lower, const double* upper,
                       const char* const* constrnames) {
    RowBlock rows;
    rows.count = numconstrs;
    rows.numnz = numnz;
    rows.beg = cbeg;
    rows.ind = cind;
    rows.val = cval;
    rows.ranges = true;
    rows.lower = lower;
    rows.rhs = upper;
    rows.names = constrnames;
    rows.block = true;
    return addRows(model, rows);
}

}  // extern "C"
