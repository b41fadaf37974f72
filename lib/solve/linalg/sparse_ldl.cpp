// The sparse LDL' factor: each supernode's front factorised by the dense
// LDL' kernel and its columns kept as one dense block (its rows by its
// columns), which the solves then run through.
#include "solve/linalg/sparse_ldl.h"

#include "solve/linalg/amd_order.h"
#include "solve/linalg/dense_factor.h"

namespace vdl {

// Must run before factor and solve, as it sizes their arrays. The plan finds values by their place
// in a.value, so factor needs a matrix with the same pattern as this one.
void SparseLdl::analyse(const LowerCsc& a) {
    plan_ = planFactor(a, minimumDegreeOrder(graphOf(a)));
    const int supers = static_cast<int>(plan_.superStart.size()) - 1;
    blockStart_.assign(static_cast<size_t>(supers) + 1, 0);
    for (int s = 0; s < supers; ++s) {
        const size_t k = static_cast<size_t>(plan_.superStart[s + 1] - plan_.superStart[s]);
        // A block is k full columns of m rows: 2 columns over 5 rows take 10 doubles, and column c
        // starts c * m into the block.
        blockStart_[s + 1] = blockStart_[s] + k * (plan_.rowStart[s + 1] - plan_.rowStart[s]);
    }
    factor_.assign(blockStart_.back(), 0.0);
    d_.assign(plan_.n, 0.0);
    sign_.assign(plan_.n, 1);
    work_.assign(plan_.n, 0.0);
}

// Returns the sum of partialLdl's counts, or -1 when stop ended the run. After -1 the blocks may
// mix new and old columns, so solve has to wait for a factor call that completes.
int SparseLdl::factor(const LowerCsc& a, const std::vector<signed char>& sign, double eps, double delta,
                      const std::function<bool()>& stop) {
    // Put in the plan's order, the signs of a supernode's columns lie side by side, so the kernel
    // can take them from sign_.data() + first.
    for (int k = 0; k < plan_.n; ++k) sign_[k] = sign[plan_.order[k]];
    int replaced = 0;
    // The time is asked for after about this many multiply-adds.
    constexpr double kPollEvery = 2e7;
    double sincePoll = 0.0;
    bool stopped = false;
    factorFronts(a, plan_, 1.0, 0.0, scratch_,
                 [&](int s, double* front, size_t m, size_t k, bool trailing, const double*& scaled) {
                     const int first = plan_.superStart[s];
                     replaced += partialLdl(front, m, k, sign_.data() + first, eps, delta, scratch_.dense, trailing);
                     // factorFronts reads this after the callback returns, when it scatters a root
                     // child's update, so the buffer must stay untouched until then.
                     scaled = scratch_.dense.scaled.data();
                     double* block = factor_.data() + blockStart_[s];
                     for (size_t c = 0; c < k; ++c) {
                         // The front's buffer is reused by later supernodes, so its columns are
                         // copied out here. The diagonal is D, not L's: solve starts below it and
                         // takes L's diagonal as one.
                         std::copy(front + c * m, front + (c + 1) * m, block + c * m);
                         d_[first + c] = front[c * m + c];
                     }
                     sincePoll += partialCholeskyWork(m, k) + static_cast<double>(m * m);
                     // The question comes only between fronts, so one large front runs to its end
                     // first. An empty stop is never asked.
                     if (stop && sincePoll > kPollEvery) {
                         sincePoll = 0.0;
                         stopped = stop();
                     }
                     return !stopped;
                 },
                 nullptr);
    return stopped ? -1 : replaced;
}

// Overwrites b, given in the matrix's own column order, with the solution. Although const, it
// works in work_ and gathered_, so solves on one object must not overlap.
void SparseLdl::solve(std::vector<double>& b) const {
    std::vector<double>& x = work_;
    std::vector<double>& below = gathered_;
    const int n = plan_.n, supers = static_cast<int>(plan_.superStart.size()) - 1;
    for (int k = 0; k < n; ++k) x[k] = b[plan_.order[k]];
    // L y = b, one supernode's block at a time: its triangle, then the rows
    // below it summed over its columns and scattered once.
    for (int s = 0; s < supers; ++s) {
        const int first = plan_.superStart[s];
        const size_t k = static_cast<size_t>(plan_.superStart[s + 1] - first);
        const size_t m = plan_.rowStart[s + 1] - plan_.rowStart[s];
        const int* rows = plan_.rows.data() + plan_.rowStart[s];
        const double* block = factor_.data() + blockStart_[s];
        double* own = x.data() + first;
        for (size_t c = 0; c < k; ++c) {
            const double* l = block + c * m;
            // Earlier columns have already been subtracted, so own[c] is final here.
            const double v = own[c];
            for (size_t i = c + 1; i < k; ++i) own[i] -= l[i] * v;
        }
        if (m == k) continue;
        below.assign(m - k, 0.0);
        for (size_t c = 0; c < k; ++c) {
            const double* l = block + c * m + k;
            const double v = own[c];
            if (v == 0.0) continue;
            for (size_t i = 0; i < m - k; ++i) below[i] += l[i] * v;
        }
        // These rows belong to later supernodes, which therefore see the finished sums. With k = 2
        // and m = 5 this makes 3 indexed subtractions instead of 6.
        for (size_t i = 0; i < m - k; ++i) x[rows[k + i]] -= below[i];
    }
    for (int k = 0; k < n; ++k) x[k] /= d_[k];
    // L' x = y, backwards: the rows below gathered once, then the triangle.
    for (int s = supers - 1; s >= 0; --s) {
        const int first = plan_.superStart[s];
        const size_t k = static_cast<size_t>(plan_.superStart[s + 1] - first);
        const size_t m = plan_.rowStart[s + 1] - plan_.rowStart[s];
        const int* rows = plan_.rows.data() + plan_.rowStart[s];
        const double* block = factor_.data() + blockStart_[s];
        double* own = x.data() + first;
        if (m > k) {
            below.resize(m - k);
            // The rows below lie in later supernodes, already solved because s runs downwards.
            for (size_t i = 0; i < m - k; ++i) below[i] = x[rows[k + i]];
            for (size_t c = 0; c < k; ++c) {
                const double* l = block + c * m + k;
                double v = 0.0;
                for (size_t i = 0; i < m - k; ++i) v += l[i] * below[i];
                own[c] -= v;
            }
        }
        // The test comes before the decrement, so the unsigned c runs from k - 1 to 0 and stops
        // without wrapping into the body.
        for (size_t c = k; c-- > 0;) {
            const double* l = block + c * m;
            double v = own[c];
            for (size_t i = c + 1; i < k; ++i) v -= l[i] * own[i];
            own[c] = v;
        }
    }
    for (int k = 0; k < n; ++k) b[plan_.order[k]] = x[k];
}

}  // namespace vdl
