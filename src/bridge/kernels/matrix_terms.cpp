// Reading the quadratic part of a matrix objective or constraint (see
// matrix_terms.h).
#include "bridge/kernels/matrix_terms.h"

#include <algorithm>
#include <cmath>

namespace matrixterms {

namespace {

// Whether the two entries of each product may be merged as they are read:
// one vector of increasing codes on both sides, and values whose sums the
// library would have formed from the same entries (a value it refuses, NaN
// or an infinity, goes to it unmerged, so that it names that value).
bool mergeable(Codes left, Codes right, const double* values, Py_ssize_t count) {
    return left.size == right.size && std::equal(left.at, left.at + left.size, right.at) &&
           strictlyIncreasing(left.at, left.size) && std::all_of(values, values + count, [](double v) {
               return std::isfinite(v);
           });
}

// An entry of a quadratic part by its smaller and larger index.
struct Entry {
    int low, high;
    double value;
};

// The entries stably reordered by the field `key` (values in [0, range)):
// one counting pass, which reads them in order and writes them in order
// within each key.
std::vector<Entry> byKey(const std::vector<Entry>& entries, int Entry::*key, Py_ssize_t range) {
    std::vector<size_t> start(static_cast<size_t>(range) + 1, 0);
    for (const Entry& e : entries) ++start[static_cast<size_t>(e.*key) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<Entry> sorted(entries.size());
    for (const Entry& e : entries) sorted[start[static_cast<size_t>(e.*key)]++] = e;
    return sorted;
}

bool rowMajor(const buffers::Integers& qrow, const buffers::Integers& qcol) {
    for (Py_ssize_t k = 1; k < qrow.size(); ++k)
        if (qrow[k] < qrow[k - 1] || (qrow[k] == qrow[k - 1] && qcol[k] <= qcol[k - 1])) return false;
    return true;
}

// The entries ordered by (smaller, larger index), those of one product in
// their given order.  Entries in row-major order (as a CSR or COO matrix of
// SciPy lists them) come in two runs already ordered but for the lower
// triangle's, which one counting pass orders; the two are then merged, the
// upper entry of a product first, as it comes first in row-major order.
// Others take two counting passes.
std::vector<Entry> orderedEntries(const buffers::Integers& qrow, const buffers::Integers& qcol,
                                  const buffers::Typed<double>& qval, Py_ssize_t range) {
    const auto n = static_cast<size_t>(qval.size());
    auto entry = [&](size_t k) {
        const auto i = static_cast<int>(qrow[static_cast<Py_ssize_t>(k)]);
        const auto j = static_cast<int>(qcol[static_cast<Py_ssize_t>(k)]);
        return Entry{std::min(i, j), std::max(i, j), qval[static_cast<Py_ssize_t>(k)]};
    };
    if (!rowMajor(qrow, qcol)) {
        std::vector<Entry> entries(n);
        for (size_t k = 0; k < n; ++k) entries[k] = entry(k);
        return byKey(byKey(entries, &Entry::high, range), &Entry::low, range);
    }
    std::vector<Entry> upper, lower;
    for (size_t k = 0; k < n; ++k)
        (qrow[static_cast<Py_ssize_t>(k)] <= qcol[static_cast<Py_ssize_t>(k)] ? upper : lower).push_back(entry(k));
    lower = byKey(lower, &Entry::low, range);
    std::vector<Entry> merged(n);
    std::merge(upper.begin(), upper.end(), lower.begin(), lower.end(), merged.begin(), [](const Entry& p, const Entry& q) {
        return p.low < q.low || (p.low == q.low && p.high < q.high);
    });
    return merged;
}

}  // namespace

bool Quadratic::load(PyObject* const* a, Clean clean) {
    if (a[2] == Py_None) return true;
    buffers::View left, right;
    if (!loadCodes(a[3], left, "lcodes") || !loadCodes(a[4], right, "rcodes")) return false;
    const Codes L{static_cast<const int*>(left.data()), left.size()};
    const Codes R{static_cast<const int*>(right.data()), right.size()};
    if (!(a[0] == Py_None && a[1] == Py_None ? loadDense(a[2], L, R) : loadTriples(a, L, R))) return false;
    if (val.size() > INT_MAX) return fail("more quadratic terms than an int32 can count");
    count = static_cast<int>(val.size());
    if (!merged_ && (clean == Clean::Always || !strictlyIncreasing(L.at, L.size) || !strictlyIncreasing(R.at, R.size)))
        VDLclean3(&count, row.data(), col.data(), val.data());
    return true;
}

// The nonzeros of a dense matrix in C order; for one vector on both sides
// Q[i][j] + Q[j][i] (summed in that order, as a merge of the entries in C
// order would) for i < j, and the diagonal.
bool Quadratic::loadDense(PyObject* q, Codes left, Codes right) {
    buffers::Typed<double> matrix;
    if (!matrix.load(q, false, "qval")) return false;
    if (matrix.ndim() != 2 || matrix.extent(0) != left.size || matrix.extent(1) != right.size)
        return fail("qval must have one row per lcodes entry and one column per rcodes entry");
    const double* v = matrix.data();
    const Py_ssize_t n = right.size;
    merged_ = mergeable(left, right, v, matrix.size());
    for (Py_ssize_t i = 0; i < left.size; ++i) {
        const double* line = v + i * n;
        if (merged_) {
            if (line[i] != 0.0) push(left.at[i], left.at[i], line[i]);
            for (Py_ssize_t j = i + 1; j < n; ++j) {
                const double sum = line[j] + v[j * n + i];
                if (sum != 0.0) push(left.at[i], left.at[j], sum);
            }
        } else {
            for (Py_ssize_t j = 0; j < n; ++j)
                if (line[j] != 0.0) push(left.at[i], right.at[j], line[j]);
        }
    }
    return true;
}

// COO entries mapped onto the codes.  For one vector on both sides the
// entries of each product are merged in one linear pass: ordered by the
// larger index, then stably by the smaller, and summed in their given order.
bool Quadratic::loadTriples(PyObject* const* a, Codes left, Codes right) {
    buffers::Integers qrow, qcol;
    buffers::Typed<double> qval;
    if (!qrow.load(a[0], false, "qrow") || !qcol.load(a[1], false, "qcol") || !qval.load(a[2], false, "qval"))
        return false;
    const Py_ssize_t n = qval.size();
    if (qrow.size() != n || qcol.size() != n) return fail("qrow, qcol and qval differ in length");
    if (n > INT_MAX) return fail("more quadratic terms than an int32 can count");
    for (Py_ssize_t k = 0; k < n; ++k)
        if (qrow[k] < 0 || qrow[k] >= left.size || qcol[k] < 0 || qcol[k] >= right.size)
            return fail("quadratic entry outside the variable vectors");
    merged_ = mergeable(left, right, qval.data(), n);
    if (!merged_) {
        row.resize(static_cast<size_t>(n));
        col.resize(static_cast<size_t>(n));
        for (Py_ssize_t k = 0; k < n; ++k) {
            row[static_cast<size_t>(k)] = left.at[qrow[k]];
            col[static_cast<size_t>(k)] = right.at[qcol[k]];
        }
        val.assign(qval.data(), qval.data() + n);
        return true;
    }
    const std::vector<Entry> entries = orderedEntries(qrow, qcol, qval, left.size);
    reserve(entries.size());
    for (size_t p = 0; p < entries.size();) {
        const Entry& first = entries[p];
        double sum = first.value;
        while (++p < entries.size() && entries[p].low == first.low && entries[p].high == first.high)
            sum += entries[p].value;
        if (sum != 0.0) push(left.at[first.low], left.at[first.high], sum);
    }
    return true;
}

}  // namespace matrixterms
