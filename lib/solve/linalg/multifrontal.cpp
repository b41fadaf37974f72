// Each supernode's front is a dense matrix over its rows: its columns of
// the (scaled, shifted) matrix, plus the updates its children's fronts pass up
// (added at the rows they share), factorised on its own columns; what is
// left of it (the Schur complement on the rows below) is passed up in turn.
// Supernodes come children first, so the updates wait on a stack, the last
// child's on top.
#include "solve/linalg/multifrontal.h"

#include <algorithm>

namespace vdl {
namespace {

constexpr size_t kClearedWhole = 96;

// An update waiting on the stack: the supernode that passed it up and where
// it starts; it is square over that supernode's rows below its columns.
struct Pending {
    int super;
    size_t offset;
};

}  // namespace

bool factorFronts(const LowerCsc& h, const FactorPlan& plan, double sign, double shift, FrontalScratch& scratch,
                  const FrontFactor& factorFront, double* work) {
    const int supers = static_cast<int>(plan.superStart.size()) - 1;
    auto columns = [&](int s) { return static_cast<size_t>(plan.superStart[s + 1] - plan.superStart[s]); };
    auto height = [&](int s) { return plan.rowStart[s + 1] - plan.rowStart[s]; };
    // A supernode's parent holds the first row below its columns.
    std::vector<int> superOf(plan.n), children(supers, 0);
    for (int s = 0; s < supers; ++s)
        for (int j = plan.superStart[s]; j < plan.superStart[s + 1]; ++j) superOf[j] = s;
    for (int s = 0; s < supers; ++s)
        if (height(s) > columns(s)) ++children[superOf[plan.rows[plan.rowStart[s] + columns(s)]]];

    // The buffers take their largest size at once: growing them would copy
    // and touch fresh pages front after front.
    size_t largestFront = 0, stackPeak = 0, stackSize = 0;
    std::vector<size_t> sizes;  // the updates waiting, in a dry run of the stack
    for (int s = 0; s < supers; ++s) {
        largestFront = std::max(largestFront, height(s) * height(s));
        for (int taken = 0; taken < children[s]; ++taken) {
            stackSize -= sizes.back();
            sizes.pop_back();
        }
        const size_t below = height(s) - columns(s);
        sizes.push_back(below * below);
        stackSize += below * below;
        stackPeak = std::max(stackPeak, stackSize);
    }
    std::vector<double>& front = scratch.front;
    std::vector<double>& stack = scratch.stack;
    front.reserve(largestFront);
    stack.reserve(stackPeak);
    stack.clear();
    std::vector<int>& pos = scratch.position;
    pos.assign(plan.n, 0);
    std::vector<Pending> pending;
    double products = 0.0;
    for (int s = 0; s < supers; ++s) {
        const int first = plan.superStart[s];
        const size_t k = columns(s), m = height(s);
        const int* rows = plan.rows.data() + plan.rowStart[s];
        for (size_t t = 0; t < m; ++t) pos[rows[t]] = static_cast<int>(t);
        // The lower triangle starts at zero; a small front is cleared whole at once.
        front.resize(m * m);
        if (m <= kClearedWhole)
            std::fill(front.begin(), front.end(), 0.0);
        else
            for (size_t c = 0; c < m; ++c) std::fill(front.data() + c * m + c, front.data() + (c + 1) * m, 0.0);
        for (size_t c = 0; c < k; ++c) {
            const int j = first + static_cast<int>(c);
            double* column = front.data() + c * m;
            for (size_t e = plan.entryStart[j]; e < plan.entryStart[j + 1]; ++e)
                column[pos[plan.entryRow[e]]] += sign * h.value[plan.entrySource[e]];
            column[c] += shift;
        }
        for (int taken = 0; taken < children[s]; ++taken) {
            const Pending child = pending.back();
            pending.pop_back();
            const size_t below = height(child.super) - columns(child.super);
            const int* childRows = plan.rows.data() + plan.rowStart[child.super] + columns(child.super);
            for (size_t b = 0; b < below; ++b) {
                double* target = front.data() + static_cast<size_t>(pos[childRows[b]]) * m;
                const double* update = stack.data() + child.offset + b * below;
                for (size_t a = b; a < below; ++a) target[pos[childRows[a]]] += update[a];
            }
            products += static_cast<double>(below) * static_cast<double>(below + 1) / 2;
            stack.resize(child.offset);
        }
        products += partialCholeskyWork(m, k);
        if (!factorFront(s, front.data(), m, k)) {
            if (work) *work += products;
            return false;
        }
        if (m > k) {
            const size_t below = m - k, offset = stack.size();
            stack.resize(offset + below * below);  // within its capacity
            for (size_t b = 0; b < below; ++b) {
                const double* from = front.data() + (k + b) * m + k;
                std::copy(from + b, from + below, stack.data() + offset + b * below + b);
            }
            pending.push_back({s, offset});
        }
    }
    if (work) *work += products;
    return true;
}

bool shiftedPositiveDefinite(const LowerCsc& h, const FactorPlan& plan, double sign, double shift, bool semidefinite,
                             FrontalScratch& scratch, double* work) {
    return factorFronts(h, plan, sign, shift, scratch,
                        [&](int, double* front, size_t m, size_t k) {
                            return partialCholesky(front, m, k, semidefinite, scratch.dense);
                        },
                        work);
}

}  // namespace vdl
