// The adding calls of variables and quadratic rows, the argument checks the
// adders share, and the sparse-vector cleaning helpers (linear rows:
// build_rows.cpp).
#include "store/build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "store/errors.h"

namespace vdl {

bool legalSense(char c) { return c == '<' || c == '>' || c == '='; }
bool legalVType(char c) { return c && std::strchr("CBISN", c); }

namespace {

struct KeyedPosition {
    unsigned long long key;
    size_t pos;
};

// The entries ordered by key, equal keys in position order: an LSD radix
// sort in as few passes as the largest key needs.  A digit has at most 18
// bits and about as many buckets as there are entries, so that a row of a
// few thousand terms over a million columns does not clear a table of the
// columns' size on every pass.
void sortByKey(std::vector<KeyedPosition>& entries) {
    unsigned long long largest = 0;
    for (const KeyedPosition& e : entries) largest = std::max(largest, e.key);
    int bits = 0;
    while (bits < 64 && (largest >> bits) != 0) ++bits;
    int digitBits = 8;
    while (digitBits < 18 && (size_t{1} << digitBits) < entries.size()) ++digitBits;
    const int passes = std::max(1, (bits + digitBits - 1) / digitBits);
    const int width = std::max(1, (bits + passes - 1) / passes);
    const unsigned long long mask = (1ULL << width) - 1;
    std::vector<KeyedPosition> scratch(entries.size());
    std::vector<size_t> start(size_t{1} << width);
    for (int shift = 0; shift < bits; shift += width) {
        auto digit = [&](const KeyedPosition& e) { return static_cast<size_t>((e.key >> shift) & mask); };
        std::fill(start.begin(), start.end(), size_t{0});
        for (const KeyedPosition& e : entries) ++start[digit(e)];
        size_t sum = 0;
        for (size_t& c : start) sum += std::exchange(c, sum);
        for (const KeyedPosition& e : entries) scratch[start[digit(e)]++] = e;
        entries.swap(scratch);
    }
}

// Entry k of a sparse vector merges into the first entry with the same key
// (keys non-negative); returns the number of entries left, in the order of
// their first occurrence.  Long vectors are grouped by a radix sort rather
// than a hash map: far fewer cache misses for the million-entry matrices of
// the matrix calls.
template <typename Key, typename Move>
size_t mergeByKey(size_t n, double* val, Key key, Move move) {
    constexpr size_t kSmall = 16;
    size_t out = 0;
    if (n <= kSmall) {
        for (size_t k = 0; k < n; ++k) {
            size_t j = 0;
            while (j < out && key(j) != key(k)) ++j;
            if (j < out) {
                val[j] += val[k];
            } else {
                move(out, k);
                ++out;
            }
        }
        return out;
    }
    std::vector<KeyedPosition> entries(n);
    for (size_t k = 0; k < n; ++k) entries[k] = {static_cast<unsigned long long>(key(k)), k};
    sortByKey(entries);
    std::vector<char> first(n, 0);
    for (size_t g = 0; g < n;) {
        const KeyedPosition& lead = entries[g];
        size_t h = g + 1;
        for (; h < n && entries[h].key == lead.key; ++h) val[lead.pos] += val[entries[h].pos];
        first[lead.pos] = 1;
        g = h;
    }
    for (size_t k = 0; k < n; ++k)
        if (first[k]) move(out++, k);
    return out;
}

template <typename Move>
size_t dropZeros(size_t n, const double* val, Move move) {
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k) {
        if (val[k] == 0.0) continue;
        move(kept, k);
        ++kept;
    }
    return kept;
}

}  // namespace

size_t cleanSparse(int* ind, double* val, size_t n) {
    auto move = [&](size_t to, size_t from) {
        ind[to] = ind[from];
        val[to] = val[from];
    };
    // Rows usually come with ascending indices and no zeros: nothing to
    // merge or drop then.
    if (std::is_sorted(ind, ind + n, std::less_equal<int>())) {
        if (std::find(val, val + n, 0.0) == val + n) return n;
        return dropZeros(n, val, move);
    }
    return dropZeros(mergeByKey(n, val, [&](size_t k) { return static_cast<long long>(ind[k]); }, move), val, move);
}

size_t cleanTriples(int* row, int* col, double* val, size_t n) {
    auto low = [&](size_t k) { return std::min(row[k], col[k]); };
    auto high = [&](size_t k) { return std::max(row[k], col[k]); };
    auto move = [&](size_t to, size_t from) {
        row[to] = row[from];
        col[to] = col[from];
        val[to] = val[from];
    };
    int largest = 0;
    bool negative = false;
    for (size_t k = 0; k < n; ++k) {
        largest = std::max(largest, high(k));
        negative = negative || low(k) < 0;
    }
    // The counting pass below needs a table over the whole index range: only
    // worth it when the range is not much longer than the vector.
    if (n <= 16 || negative || static_cast<size_t>(largest) / 4 > n) {
        auto key = [&](size_t k) {
            return (static_cast<unsigned long long>(static_cast<unsigned>(low(k))) << 32) |
                   static_cast<unsigned>(high(k));
        };
        return dropZeros(mergeByKey(n, val, key, move), val, move);
    }
    // Grouped by the smaller index with one counting pass (positions in order
    // within a group), then each small group by the larger index, both read
    // from the group's own contiguous entries: the million-entry matrices of
    // the matrix calls merge in linear time.
    struct Entry {
        int high;
        int pos;  // n fits an int: the library's counts are ints
    };
    std::vector<size_t> start(static_cast<size_t>(largest) + 2, 0);
    for (size_t k = 0; k < n; ++k) ++start[static_cast<size_t>(low(k)) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<Entry> byLow(n);
    {
        std::vector<size_t> next(start.begin(), start.end() - 1);
        for (size_t k = 0; k < n; ++k)
            byLow[next[static_cast<size_t>(low(k))]++] = {high(k), static_cast<int>(k)};
    }
    auto before = [](const Entry& p, const Entry& q) { return p.high < q.high || (p.high == q.high && p.pos < q.pos); };
    std::vector<char> first(n, 0);
    for (size_t i = 0; i + 1 < start.size(); ++i) {
        auto begin = byLow.begin() + static_cast<std::ptrdiff_t>(start[i]);
        auto end = byLow.begin() + static_cast<std::ptrdiff_t>(start[i + 1]);
        if (!std::is_sorted(begin, end, before)) std::sort(begin, end, before);
        for (auto g = begin; g != end;) {
            const auto lead = static_cast<size_t>(g->pos);
            auto h = g + 1;
            for (; h != end && h->high == g->high; ++h) val[lead] += val[h->pos];
            first[lead] = 1;
            g = h;
        }
    }
    size_t out = 0;
    for (size_t k = 0; k < n; ++k)
        if (first[k]) move(out++, k);
    return dropZeros(out, val, move);
}

int checkArray(VDLmodel* model, int n, const void* array, const char* what) {
    if (n > 0 && !array) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No array of %s given", what);
    return 0;
}

int checkValues(VDLmodel* model, int n, const double* v, const char* what) {
    if (!v) return 0;
    for (int k = 0; k < n; ++k)
        if (int rc = checkFinite(model, v[k], what)) return rc;
    return 0;
}

// Coefficients must be finite (see infiniteCoefficient); the refusal names
// the element the coefficient belongs to: `noun` ind[k], or the k-th when
// there is no index array.
int checkCoefficients(VDLmodel* model, int n, const int* ind, const double* v, const char* what, const char* noun) {
    if (!v) return 0;
    for (int k = 0; k < n; ++k)
        if (infiniteCoefficient(v[k]))
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "%s given as %s of %s %d",
                        std::isnan(v[k]) ? "NaN" : "Infinity", what, noun, ind ? ind[k] : k);
    return 0;
}

int checkIndices(VDLmodel* model, ElemKind kind, int n, const int* ind) {
    const size_t limit = model->state->referable(kind);
    for (int k = 0; k < n; ++k)
        if (int rc = checkIndex(model, kind, ind[k], limit)) return rc;
    return 0;
}

// A sparse vector over variables: count, indices in range, no NaN.
int checkTerms(VDLmodel* model, int n, const int* ind, const double* val, const char* what) {
    if (int rc = checkCount(model, n, what)) return rc;
    if (int rc = checkArray(model, n, ind, what)) return rc;
    if (int rc = checkArray(model, n, val, what)) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, n, ind)) return rc;
    return checkCoefficients(model, n, ind, val, "coefficient", "variable");
}

int checkSense(VDLmodel* model, char sense) {
    if (legalSense(sense)) return 0;
    return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid sense '%c' (use '<', '>' or '=')", sense);
}

void appendClamped(std::vector<double>& v, size_t n, const double* values, double fallback) {
    if (!values) {
        v.resize(v.size() + n, fallback);
        return;
    }
    const size_t before = v.size();
    v.insert(v.end(), values, values + n);
    std::transform(v.begin() + static_cast<std::ptrdiff_t>(before), v.end(), v.begin() + static_cast<std::ptrdiff_t>(before),
                   clampInfinity);
}

void appendNames(NameList& v, size_t n, const char* const* names) {
    const size_t before = v.size();
    v.resize(before + n);
    for (size_t k = 0; names && k < n; ++k)
        if (names[k] && *names[k]) v.set(before + k, names[k]);
}

namespace {

void truncateColumns(Columns& c, size_t n) { truncateAll(n, c.lb, c.ub, c.obj, c.vtype, c.name); }

}  // namespace

int appendVars(VDLmodel* model, int n, int numnz, const int* vbeg, const int* vind, const double* vval,
               const double* obj, const double* lb, const double* ub, const char* vtype,
               const char* const* names) {
    if (int rc = checkCount(model, n, "variables")) return rc;
    if (int rc = checkCount(model, numnz, "column entries")) return rc;
    if (numnz > 0) {
        if (int rc = checkArray(model, n, vbeg, "column starts")) return rc;
        if (int rc = checkArray(model, numnz, vind, "column entries")) return rc;
        if (int rc = checkArray(model, numnz, vval, "column entries")) return rc;
        for (int j = 0; j < n; ++j) {
            const int end = j + 1 < n ? vbeg[j + 1] : numnz;
            if (vbeg[j] < 0 || vbeg[j] > end || end > numnz)
                return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Column starts not ascending within 0..%d", numnz);
        }
        if (int rc = checkIndices(model, ElemKind::Constr, numnz, vind)) return rc;
        if (int rc = checkCoefficients(model, numnz, vind, vval, "coefficient", "constraint")) return rc;
    }
    if (int rc = checkCoefficients(model, n, nullptr, obj, "objective coefficient", "new variable")) return rc;
    if (int rc = checkValues(model, n, lb, "lower bound")) return rc;
    if (int rc = checkValues(model, n, ub, "upper bound")) return rc;
    for (int j = 0; vtype && j < n; ++j)
        if (!legalVType(vtype[j]))
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid variable type '%c' (use C, B, I, S or N)",
                        vtype[j]);

    ModelState& s = *model->state;
    Columns& c = s.cols;
    const size_t before = c.size(), entriesBefore = s.pendingEntries.size();
    const auto count = static_cast<size_t>(n);
    try {
        const size_t after = before + count;
        reserveAll(after, c.lb, c.ub, c.obj, c.vtype);
        appendClamped(c.lb, count, lb, 0.0);
        appendClamped(c.ub, count, ub, kInfinity);
        appendClamped(c.obj, count, obj, 0.0);
        if (vtype) {
            c.vtype.insert(c.vtype.end(), vtype, vtype + n);
            // A binary variable's upper bound is 1 unless one was given.
            for (size_t j = before; j < after; ++j)
                if (c.vtype[j] == 'B' && c.ub[j] >= kInfinity) c.ub[j] = 1.0;
        } else {
            c.vtype.resize(after, 'C');
        }
        appendNames(c.name, count, names);
        if (numnz > 0) {
            reserveAll(entriesBefore + static_cast<size_t>(numnz), s.pendingEntries);
            for (int j = 0; j < n; ++j) {
                const int end = j + 1 < n ? vbeg[j + 1] : numnz;
                for (int k = vbeg[j]; k < end; ++k)
                    if (vval[k] != 0.0)
                        s.pendingEntries.push_back({vind[k], static_cast<int>(before) + j, vval[k]});
            }
        }
    } catch (...) {
        truncateColumns(c, before);
        s.pendingEntries.resize(entriesBefore);
        throw;
    }
    return 0;
}

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLaddvar(VDLmodel* model, int numnz, const int* vind, const double* vval, double obj, double lb, double ub,
              char vtype, const char* varname) {
    if (int rc = checkModel(model)) return rc;
    const int beg = 0;
    return guarded(model, [&] {
        int rc = appendVars(model, 1, numnz, &beg, vind, vval, &obj, &lb, &ub, &vtype, &varname);
        if (rc == 0) latchUpdateMode(model);
        return rc;
    });
}

int VDLaddvars(VDLmodel* model, int numvars, int numnz, const int* vbeg, const int* vind, const double* vval,
               const double* obj, const double* lb, const double* ub, const char* vtype,
               const char* const* varnames) {
    if (int rc = checkModel(model)) return rc;
    return guarded(model, [&] {
        int rc = appendVars(model, numvars, numnz, vbeg, vind, vval, obj, lb, ub, vtype, varnames);
        if (rc == 0) latchUpdateMode(model);
        return rc;
    });
}

int VDLaddqconstr(VDLmodel* model, int numlnz, const int* lind, const double* lval, int numqnz, const int* qrow,
                  const int* qcol, const double* qval, char sense, double rhs, const char* qcname) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkTerms(model, numlnz, lind, lval, "linear terms")) return rc;
    if (int rc = checkTerms(model, numqnz, qrow, qval, "quadratic terms")) return rc;
    if (int rc = checkArray(model, numqnz, qcol, "quadratic terms")) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, numqnz, qcol)) return rc;
    if (int rc = checkSense(model, sense)) return rc;
    if (int rc = checkFinite(model, rhs, "right-hand side")) return rc;
    ModelState& s = *model->state;
    return guarded(model, [&] {
        QConstr q;
        q.lind.assign(lind, lind + numlnz);
        q.lval.assign(lval, lval + numlnz);
        q.lind.resize(cleanSparse(q.lind.data(), q.lval.data(), q.lind.size()));
        q.lval.resize(q.lind.size());
        q.q.row.assign(qrow, qrow + numqnz);
        q.q.col.assign(qcol, qcol + numqnz);
        q.q.val.assign(qval, qval + numqnz);
        size_t kept = cleanTriples(q.q.row.data(), q.q.col.data(), q.q.val.data(), q.q.size());
        q.q.row.resize(kept);
        q.q.col.resize(kept);
        q.q.val.resize(kept);
        q.sense = sense;
        q.rhs = clampInfinity(rhs);
        q.name = qcname ? qcname : "";
        s.qconstrs.push_back(std::move(q));
        return 0;
    });
}

int VDLclean2(int* lenP, int* ind, double* val) {
    if (!lenP || *lenP <= 0 || !ind || !val) return 0;
    *lenP = static_cast<int>(cleanSparse(ind, val, static_cast<size_t>(*lenP)));
    return 0;
}

int VDLclean3(int* lenP, int* ind0, int* ind1, double* val) {
    if (!lenP || *lenP <= 0 || !ind0 || !ind1 || !val) return 0;
    *lenP = static_cast<int>(cleanTriples(ind0, ind1, val, static_cast<size_t>(*lenP)));
    return 0;
}

}  // extern "C"
