// The sparse LDL' factor: each supernode's front factorised by the dense
// LDL' kernel and its columns kept as one dense block (its rows by its
// columns), which the solves then run through.
#include "solve/linalg/sparse_ldl.h"

#include "solve/linalg/amd_order.h"
#include "solve/linalg/dense_factor.h"
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace vdl {

void SparseLdl::analyse(const LowerCsc& a) {
    plan_ = planFactor(a, minimumDegreeOrder(graphOf(a)));
    const int supers = static_cast<int>(plan_.superStart.size()) - 1;
    blockStart_.assign(static_cast<size_t>(supers) + 1, 0);
    for (int s = 0; s < supers; ++s) {
        const size_t k = static_cast<size_t>(plan_.superStart[s + 1] - plan_.superStart[s]);
        blockStart_[s + 1] = blockStart_[s] + k * (plan_.rowStart[s + 1] - plan_.rowStart[s]);
    }
    factor_.assign(blockStart_.back(), 0.0);
    if (getenv("VDL_DEBUG_LDL")) {
        double front2 = 0, flops = 0; size_t maxm = 0;
        for (int s = 0; s < supers; ++s) {
            const double k = plan_.superStart[s + 1] - plan_.superStart[s];
            const double m = plan_.rowStart[s + 1] - plan_.rowStart[s];
            front2 += m * m; flops += partialCholeskyWork(m, k); maxm = std::max<size_t>(maxm, m);
        }
        std::vector<int> superOf(plan_.n), kids(supers, 0); double ea = 0; int bigk = 0;
        for (int s = 0; s < supers; ++s) for (int j = plan_.superStart[s]; j < plan_.superStart[s + 1]; ++j) superOf[j] = s;
        for (int s = 0; s < supers; ++s) { size_t k = plan_.superStart[s + 1] - plan_.superStart[s], m = plan_.rowStart[s + 1] - plan_.rowStart[s];
            if (m > k) { ++kids[superOf[plan_.rows[plan_.rowStart[s] + k]]]; ea += double(m-k)*(m-k)/2; }
            if (m > 300 && m < 304) { fprintf(stderr, "  super %d k %zu m %zu cols", s, k, m);
              for (size_t t = 0; t < std::min<size_t>(m, 8); ++t) fprintf(stderr, " %d", plan_.order[plan_.rows[plan_.rowStart[s] + t]]);
              fprintf(stderr, " parent super %d\n", m > k ? superOf[plan_.rows[plan_.rowStart[s] + k]] : -1); } }
        int maxkids = 0; for (int v : kids) maxkids = std::max(maxkids, v);
        fprintf(stderr, "extendadd %.3g maxkids %d\n", ea, maxkids);
        fprintf(stderr, "LDL: n %d nnz %zu supers %d L %zu front2 %.3g flops %.3g maxfront %zu\n", plan_.n, a.index.size(), supers, blockStart_.back(), front2, flops, maxm);
    }
    d_.assign(plan_.n, 0.0);
    sign_.assign(plan_.n, 1);
    work_.assign(plan_.n, 0.0);
}

int SparseLdl::factor(const LowerCsc& a, const std::vector<signed char>& sign, double eps, double delta,
                      const std::function<bool()>& stop) {
    for (int k = 0; k < plan_.n; ++k) sign_[k] = sign[plan_.order[k]];
    int replaced = 0;
    // The time is asked for after about this many multiply-adds.
    constexpr double kPollEvery = 2e7;
    double sincePoll = 0.0;
    bool stopped = false;
    factorFronts(a, plan_, 1.0, 0.0, scratch_,
                 [&](int s, double* front, size_t m, size_t k) {
                     const int first = plan_.superStart[s];
                     replaced += partialLdl(front, m, k, sign_.data() + first, eps, delta, scratch_.dense);
                     double* block = factor_.data() + blockStart_[s];
                     for (size_t c = 0; c < k; ++c) {
                         std::copy(front + c * m, front + (c + 1) * m, block + c * m);
                         d_[first + c] = front[c * m + c];
                     }
                     sincePoll += partialCholeskyWork(m, k) + static_cast<double>(m * m);
                     if (stop && sincePoll > kPollEvery) {
                         sincePoll = 0.0;
                         stopped = stop();
                     }
                     return !stopped;
                 },
                 nullptr);
    return stopped ? -1 : replaced;
}

void SparseLdl::solve(std::vector<double>& b) const {
    std::vector<double>& x = work_;
    const int n = plan_.n, supers = static_cast<int>(plan_.superStart.size()) - 1;
    for (int k = 0; k < n; ++k) x[k] = b[plan_.order[k]];
    // L y = b, one supernode's block at a time.
    for (int s = 0; s < supers; ++s) {
        const int first = plan_.superStart[s];
        const size_t k = static_cast<size_t>(plan_.superStart[s + 1] - first);
        const size_t m = plan_.rowStart[s + 1] - plan_.rowStart[s];
        const int* rows = plan_.rows.data() + plan_.rowStart[s];
        const double* block = factor_.data() + blockStart_[s];
        for (size_t c = 0; c < k; ++c) {
            const double v = x[first + static_cast<int>(c)];
            if (v == 0.0) continue;
            const double* l = block + c * m;
            for (size_t i = c + 1; i < m; ++i) x[rows[i]] -= l[i] * v;
        }
    }
    for (int k = 0; k < n; ++k) x[k] /= d_[k];
    // L' x = y, backwards.
    for (int s = supers - 1; s >= 0; --s) {
        const int first = plan_.superStart[s];
        const size_t k = static_cast<size_t>(plan_.superStart[s + 1] - first);
        const size_t m = plan_.rowStart[s + 1] - plan_.rowStart[s];
        const int* rows = plan_.rows.data() + plan_.rowStart[s];
        const double* block = factor_.data() + blockStart_[s];
        for (size_t c = k; c-- > 0;) {
            const double* l = block + c * m;
            double v = x[first + static_cast<int>(c)];
            for (size_t i = c + 1; i < m; ++i) v -= l[i] * x[rows[i]];
            x[first + static_cast<int>(c)] = v;
        }
    }
    for (int k = 0; k < n; ++k) b[plan_.order[k]] = x[k];
}

}  // namespace vdl
