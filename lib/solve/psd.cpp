// Convexity of a quadratic objective: is the Hessian positive semidefinite
// (negative for maximisation) within a tolerance?
//
// The Hessian splits into independent blocks (connected components of its
// sparsity graph); each block is factorised densely with symmetric
// diagonal pivoting, so separable and block-structured objectives stay cheap,
// and a large sparse block within its envelope (psd_envelope.h), so that a
// chain or a grid of 10^5 columns costs what its band holds.
// The factorisation works on a contiguous lower triangle, rows and columns
// swapped in place, and updates the trailing matrix a panel of columns at a
// time, so that a large dense block costs a sixth of n^3 multiply-adds read
// from cache rather than from memory.
#include "solve/psd.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "solve/psd_envelope.h"

namespace vdl {
namespace {

constexpr size_t kPanel = 32;  // columns factorised before the trailing matrix is updated
// Blocks up to this size are factorised densely, with pivoting; larger ones
// through their envelope when it is much smaller (psd_envelope.h).
constexpr size_t kDenseBlock = 1000;

// y[i] -= x0[i] w0 + x1[i] w1 + x2[i] w2 + x3[i] w3 for i in [from, to): the
// factorisation's inner loop, most of its time.
void subtractFour(double* y, const double* const x[4], const double w[4], size_t from, size_t to) {
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *x3 = x[3];
    const double w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    for (size_t i = from; i < to; ++i) y[i] -= x0[i] * w0 + x1[i] * w1 + x2[i] * w2 + x3[i] * w3;
}

int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// The symmetric matrix of one block: its lower triangle column-major
// (entry (i, j), i >= j, at j * n + i), the upper triangle unused.
struct LowerDense {
    size_t n = 0;
    std::vector<double> a;
    double& at(size_t i, size_t j) { return a[j * n + i]; }
    double* column(size_t j) { return a.data() + j * n; }
};

// The pivoted LDL' of one block, a panel of columns at a time: the columns
// of the panel in progress, unscaled (l_q) and scaled (l_q / d_q), are kept
// aside until the trailing matrix takes their update at the panel's end.
class PivotedLdl {
public:
    PivotedLdl(LowerDense& m, double tol) : m_(m), n_(m.n), tol_(tol) {
        diag_.resize(n_);
        for (size_t i = 0; i < n_; ++i) diag_[i] = m_.at(i, i);
        unscaled_.assign(n_ * std::min(n_, kPanel), 0.0);
        scaled_.assign(n_ * std::min(n_, kPanel), 0.0);
    }

    // A pivot below -tol, or a (near) zero largest pivot whose remaining
    // matrix still holds a value beyond tol, shows a direction of negative
    // curvature; a (near) zero largest pivot otherwise a flat direction.
    Curvature run() {
        for (size_t begin = 0; begin < n_; begin += kPanel) {
            const size_t end = std::min(n_, begin + kPanel);
            for (size_t k = begin; k < end; ++k) {
                pivotTo(k, begin);
                if (diag_[k] <= tol_) {
                    updateTrailing(k, begin, k);
                    return flatOrNegative(k);
                }
                eliminate(k, begin);
            }
            updateTrailing(end, begin, end);
        }
        return Curvature::Positive;
    }

private:
    double* unscaled(size_t q) { return unscaled_.data() + (q % kPanel) * n_; }
    double* scaled(size_t q) { return scaled_.data() + (q % kPanel) * n_; }

    // Brings the largest remaining diagonal to position k: rows and columns
    // k and p swapped in the remaining matrix and in the panel's columns.
    void pivotTo(size_t k, size_t begin) {
        const size_t p = static_cast<size_t>(std::max_element(diag_.begin() + k, diag_.end()) - diag_.begin());
        if (p == k) return;
        std::swap(diag_[k], diag_[p]);
        std::swap(m_.at(k, k), m_.at(p, p));
        for (size_t i = k + 1; i < p; ++i) std::swap(m_.at(i, k), m_.at(p, i));
        for (size_t i = p + 1; i < n_; ++i) std::swap(m_.at(i, k), m_.at(i, p));
        for (size_t q = begin; q < k; ++q) {
            std::swap(unscaled(q)[k], unscaled(q)[p]);
            std::swap(scaled(q)[k], scaled(q)[p]);
        }
    }

    // Column k of the factor from the matrix as of the panel's start and
    // the panel's columns before k; the remaining diagonal loses its share.
    void eliminate(size_t k, size_t begin) {
        double* l = unscaled(k);
        double* s = scaled(k);
        const double* source = m_.column(k);
        std::copy(source + k + 1, source + n_, l + k + 1);
        for (size_t q = begin; q < k; ++q) subtractScaled(l, scaled(q), unscaled(q)[k], k + 1);
        const double d = diag_[k];
        for (size_t i = k + 1; i < n_; ++i) {
            s[i] = l[i] / d;
            diag_[i] -= s[i] * l[i];
        }
    }

    // y[i] -= x[i] * w for i in [from, n).
    void subtractScaled(double* y, const double* x, double w, size_t from) const {
        if (w == 0.0) return;
        for (size_t i = from; i < n_; ++i) y[i] -= x[i] * w;
    }

    // The matrix from row and column `from` on takes the update of the
    // panel's columns [begin, end): A(i, j) -= sum l_q(i) l_q(j) / d_q,
    // four columns of the panel at a time.
    void updateTrailing(size_t from, size_t begin, size_t end) {
        for (size_t j = from; j < n_; ++j) {
            double* y = m_.column(j);
            size_t q = begin;
            for (; q + 4 <= end; q += 4) {
                const double* x[4] = {scaled(q), scaled(q + 1), scaled(q + 2), scaled(q + 3)};
                const double w[4] = {unscaled(q)[j], unscaled(q + 1)[j], unscaled(q + 2)[j], unscaled(q + 3)[j]};
                subtractFour(y, x, w, j, n_);
            }
            for (; q < end; ++q) subtractScaled(y, scaled(q), unscaled(q)[j], j);
        }
    }

    // Every remaining diagonal is at most tol: the remaining matrix is flat
    // within tol or shows negative curvature.
    Curvature flatOrNegative(size_t k) {
        for (size_t j = k; j < n_; ++j) {
            if (m_.at(j, j) < -tol_) return Curvature::Negative;
            for (size_t i = j + 1; i < n_; ++i)
                if (std::fabs(m_.at(i, j)) > tol_) return Curvature::Negative;
        }
        return Curvature::Flat;
    }

    LowerDense& m_;
    const size_t n_;
    const double tol_;
    std::vector<double> diag_;              // the remaining matrix's diagonal, kept up to date
    std::vector<double> unscaled_, scaled_;  // the panel's columns l_q and l_q / d_q
};

// The columns of h grouped by block (connected component), each block's
// columns ascending; blockStart delimits the groups.
void groupBlocks(const Hessian& h, std::vector<int>& columns, std::vector<int>& blockStart) {
    const int n = h.dim;
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (int c = 0; c < n; ++c)
        for (int k = h.start[c]; k < h.start[c + 1]; ++k) parent[findRoot(parent, h.index[k])] = findRoot(parent, c);
    std::vector<int> count(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) ++count[(parent[i] = findRoot(parent, i)) + 1];
    std::partial_sum(count.begin(), count.end(), count.begin());
    columns.resize(n);
    std::vector<int> next(count.begin(), count.end() - 1);
    for (int i = 0; i < n; ++i) columns[next[parent[i]]++] = i;
    blockStart.clear();
    for (int r = 0; r <= n; ++r)
        if (r == n || count[r] != count[r + 1]) blockStart.push_back(count[r]);
}

// The curvature of sign * H on the block of its m columns `first`, numbered
// within the block by `local`; `dense` is the scratch of the dense path.
Curvature blockCurvature(const Hessian& h, const int* first, size_t m, const std::vector<int>& local, double sign,
                         double tol, LowerDense& dense, double& work) {
    size_t stored = 0;
    for (size_t k = 0; k < m; ++k) stored += static_cast<size_t>(h.start[first[k] + 1] - h.start[first[k]]);
    if (m > kDenseBlock && stored <= m * m / 8) {  // sparse enough for its envelope to be small
        std::vector<BlockEntry> entries;
        entries.reserve(stored);
        for (size_t k = 0; k < m; ++k)
            for (int e = h.start[first[k]]; e < h.start[first[k] + 1]; ++e)
                entries.push_back({local[h.index[e]], static_cast<int>(k), sign * h.value[e]});
        if (const std::optional<Curvature> c = envelopeCurvature(entries, static_cast<int>(m), tol, &work)) return *c;
    }
    work += static_cast<double>(m) * static_cast<double>(m) * static_cast<double>(m) / 6;
    dense.n = m;
    dense.a.assign(m * m, 0.0);
    for (size_t k = 0; k < m; ++k)
        for (int e = h.start[first[k]]; e < h.start[first[k] + 1]; ++e)
            dense.at(static_cast<size_t>(local[h.index[e]]), k) = sign * h.value[e];  // row >= column within the block
    return PivotedLdl(dense, tol).run();
}

}  // namespace

Curvature hessianCurvature(const Hessian& h, double sign, double tol, double* work) {
    double products = 0.0;
    std::vector<int> columns, blockStart;
    groupBlocks(h, columns, blockStart);
    std::vector<int> local(h.dim, -1);
    Curvature worst = Curvature::Positive;
    LowerDense dense;
    for (size_t b = 0; b + 1 < blockStart.size() && worst != Curvature::Negative; ++b) {
        const int* first = columns.data() + blockStart[b];
        const size_t m = static_cast<size_t>(blockStart[b + 1] - blockStart[b]);
        if (m == 1) {  // a lone column: its diagonal alone
            const int c = *first;
            const double v = h.start[c] < h.start[c + 1] ? sign * h.value[h.start[c]] : 0.0;
            worst = std::min(worst, v < -tol ? Curvature::Negative : v <= tol ? Curvature::Flat : Curvature::Positive);
            products += 1;
            continue;
        }
        for (size_t k = 0; k < m; ++k) local[first[k]] = static_cast<int>(k);
        worst = std::min(worst, blockCurvature(h, first, m, local, sign, tol, dense, products));
    }
    if (work) *work = products;
    return worst;
}

}  // namespace vdl
