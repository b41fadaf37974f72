// SOS constraints with big-M rows from the members' finite bounds:
//   type 1  x_i <= u_i b_i,  x_i >= l_i b_i,  sum b_i <= 1
//           (b_i binary: member i may be nonzero)
//   type 2  members ordered by weight; s_k binary for the pair (k, k+1),
//           sum s_k <= 1, and member i may be nonzero only when s_(i-1) or
//           s_i is set: x_i <= u_i (s_(i-1) + s_i), x_i >= l_i (s_(i-1) + s_i)
// A bound of 0 needs no row; a set of at most one member (type 1) or two
// (type 2) states nothing.
#include <algorithm>
#include <numeric>
#include <utility>

#include "reform/solver_model.h"

namespace vdl {
namespace {

// Member `col` may be nonzero only when the sum of `allow` is 1.
int allowNonzero(SolverModel& sm, int col, const std::vector<int>& allow) {
    const double lo = sm.lower(col), hi = sm.upper(col);
    for (const auto& [bound, upperSide] : {std::pair{hi, true}, std::pair{lo, false}}) {
        if (upperSide ? bound <= 0.0 : bound >= 0.0) continue;
        if (SolverModel::infinite(bound)) return sm.refuseUnbounded(col, upperSide);
        std::vector<Term> row{{col, 1.0}};
        for (int b : allow) row.push_back({b, -bound});
        if (upperSide) sm.addLessEqual(std::move(row), 0.0);
        else sm.addGreaterEqual(std::move(row), 0.0);
    }
    return 0;
}

}  // namespace

int reformSos(SolverModel& sm, const Sos& set) {
    const size_t n = set.ind.size();
    const size_t free = set.type == 1 ? 1 : 2;
    if (n <= free) return 0;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return set.weight[a] < set.weight[b]; });

    const size_t choices = set.type == 1 ? n : n - 1;
    std::vector<int> pick(choices);
    std::vector<Term> atMostOne;
    for (int& b : pick) {
        b = sm.addBinary();
        atMostOne.push_back({b, 1.0});
    }
    sm.addLessEqual(std::move(atMostOne), 1.0);
    for (size_t k = 0; k < n; ++k) {
        std::vector<int> allow;
        if (set.type == 1) {
            allow.push_back(pick[k]);
        } else {
            if (k > 0) allow.push_back(pick[k - 1]);
            if (k + 1 < n) allow.push_back(pick[k]);
        }
        if (int rc = allowNonzero(sm, set.ind[order[k]], allow)) return rc;
    }
    return 0;
}

}  // namespace vdl
