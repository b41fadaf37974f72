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
// A root front of at most this many rows is kept open for its children's
// updates (its square in memory beside the other fronts).
constexpr size_t kDirectRoot = 8192;

// An update waiting on the stack: the supernode that passed it up and where
// it starts; it is the packed lower triangle over that supernode's rows below its columns.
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
    std::vector<int>& superOf = scratch.superOf;
    std::vector<int>& parent = scratch.parent;
    superOf.assign(plan.n, 0);
    parent.assign(supers, -1);
    for (int s = 0; s < supers; ++s)
        for (int j = plan.superStart[s]; j < plan.superStart[s + 1]; ++j) superOf[j] = s;
    for (int s = 0; s < supers; ++s)
        if (height(s) > columns(s)) parent[s] = superOf[plan.rows[plan.rowStart[s] + columns(s)]];
    // A root's children add their updates straight into its front, kept
    // open from its first child on (one root at a time: each subtree is a
    // run of supernodes): the dense block that many rows feed takes them
    // without a copy on the stack.
    auto direct = [&](int s) { return parent[s] >= 0 && parent[parent[s]] < 0 && height(parent[s]) <= kDirectRoot; };
    std::vector<int>& children = scratch.children;
    children.assign(supers, 0);
    for (int s = 0; s < supers; ++s)
        if (parent[s] >= 0 && !direct(s)) ++children[parent[s]];

    // The buffers take their largest size at once: growing them would copy
    // and touch fresh pages front after front.
    // An update is stored as its packed lower triangle.
    auto packed = [](size_t below) { return below * (below + 1) / 2; };
    size_t largestFront = 0, largestRoot = 0, stackPeak = 0, stackSize = 0;
    std::vector<size_t>& sizes = scratch.sizes;  // the updates waiting, in a dry run of the stack
    sizes.clear();
    for (int s = 0; s < supers; ++s) {
        const bool rootTaking = parent[s] < 0 && height(s) <= kDirectRoot;
        (rootTaking ? largestRoot : largestFront) = std::max(rootTaking ? largestRoot : largestFront, height(s) * height(s));
        for (int taken = 0; taken < children[s]; ++taken) {
            stackSize -= sizes.back();
            sizes.pop_back();
        }
        if (parent[s] < 0 || direct(s)) continue;
        const size_t below = height(s) - columns(s);
        sizes.push_back(packed(below));
        stackSize += packed(below);
        stackPeak = std::max(stackPeak, stackSize);
    }
    std::vector<double>& front = scratch.front;
    std::vector<double>& root = scratch.root;
    std::vector<double>& stack = scratch.stack;
    // Sized once, never value-initialised again: only what a front uses is cleared.
    if (front.size() < largestFront) front.resize(largestFront);
    if (root.size() < largestRoot) root.resize(largestRoot);
    if (stack.size() < stackPeak) stack.resize(stackPeak);
    size_t stackTop = 0;
    std::vector<int>& pos = scratch.position;
    std::vector<int>& rootPos = scratch.rootPosition;
    pos.assign(plan.n, 0);
    rootPos.assign(plan.n, 0);
    std::vector<std::pair<int, size_t>>& pending = scratch.pending;
    pending.clear();
    int open = -1;  // the root whose front is open
    auto clearLower = [](double* a, size_t m) {
        if (m <= kClearedWhole)
            std::fill(a, a + m * m, 0.0);
        else
            for (size_t c = 0; c < m; ++c) std::fill(a + c * m + c, a + (c + 1) * m, 0.0);
    };
    auto openRoot = [&](int r) {
        if (open == r) return;
        open = r;
        const size_t m = height(r);
        const int* rows = plan.rows.data() + plan.rowStart[r];
        for (size_t t = 0; t < m; ++t) rootPos[rows[t]] = static_cast<int>(t);
        clearLower(root.data(), m);
    };
    double products = 0.0;
    for (int s = 0; s < supers; ++s) {
        const int first = plan.superStart[s];
        const size_t k = columns(s), m = height(s);
        const int* rows = plan.rows.data() + plan.rowStart[s];
        const bool isRoot = parent[s] < 0 && m <= kDirectRoot;
        // A root's child keeps only its own columns: what lands below them
        // goes straight to the root.
        const bool toRoot = direct(s);
        double* f = front.data();
        for (size_t t = 0; t < m; ++t) pos[rows[t]] = static_cast<int>(t);
        if (isRoot) {
            openRoot(s);
            f = root.data();
        } else if (toRoot) {
            openRoot(parent[s]);
            std::fill(f, f + m * k, 0.0);
        } else {
            clearLower(f, m);
        }
        const size_t rootRows = toRoot ? height(parent[s]) : 0;
        for (size_t c = 0; c < k; ++c) {
            const int j = first + static_cast<int>(c);
            double* column = f + c * m;
            for (size_t e = plan.entryStart[j]; e < plan.entryStart[j + 1]; ++e)
                column[pos[plan.entryRow[e]]] += sign * h.value[plan.entrySource[e]];
            column[c] += shift;
        }
        for (int taken = 0; taken < children[s]; ++taken) {
            const Pending child{pending.back().first, pending.back().second};
            pending.pop_back();
            const size_t below = height(child.super) - columns(child.super);
            const int* childRows = plan.rows.data() + plan.rowStart[child.super] + columns(child.super);
            const double* update = stack.data() + child.offset;
            // The rows ascend in both: where the child's land on a run of
            // the front's, each column of the update adds to a run too.
            const bool run = below > 0 && pos[childRows[below - 1]] - pos[childRows[0]] == static_cast<int>(below) - 1;
            for (size_t b = 0; b < below; ++b) {
                const size_t at = static_cast<size_t>(pos[childRows[b]]);
                if (toRoot && at >= k) {
                    double* target = root.data() + static_cast<size_t>(rootPos[childRows[b]]) * rootRows;
                    for (size_t a = b; a < below; ++a) target[rootPos[childRows[a]]] += *update++;
                    continue;
                }
                double* target = f + at * m;
                if (run) {
                    double* to = target + at;
                    for (size_t a = 0; a < below - b; ++a) to[a] += update[a];
                    update += below - b;
                    continue;
                }
                for (size_t a = b; a < below; ++a) target[pos[childRows[a]]] += *update++;
            }
            products += static_cast<double>(packed(below));
            stackTop = child.offset;
        }
        products += partialCholeskyWork(m, k);
        const double* scaled = nullptr;
        if (!factorFront(s, f, m, k, !toRoot, scaled)) {
            if (work) *work += products;
            return false;
        }
        if (toRoot) {
            std::vector<int>& mapped = scratch.mapped;
            mapped.resize(m);
            for (size_t t = k; t < m; ++t) mapped[t] = rootPos[rows[t]];
            scatterUpdate(f, scaled, m, k, mapped.data(), root.data(), rootRows, scratch.dense);
        } else if (m > k) {
            const size_t below = m - k, offset = stackTop;
            double* to = stack.data() + offset;
            for (size_t b = 0; b < below; ++b) {
                const double* from = f + (k + b) * m + k;
                to = std::copy(from + b, from + below, to);
            }
            stackTop = offset + packed(below);
            pending.emplace_back(s, offset);
        }
    }
    if (work) *work += products;
    return true;
}

bool shiftedPositiveDefinite(const LowerCsc& h, const FactorPlan& plan, double sign, double shift, bool semidefinite,
                             FrontalScratch& scratch, double* work) {
    return factorFronts(h, plan, sign, shift, scratch,
                        [&](int, double* front, size_t m, size_t k, bool trailing, const double*& scaled) {
                            scaled = front;
                            return partialCholesky(front, m, k, semidefinite, scratch.dense, trailing);
                        },
                        work);
}

}  // namespace vdl
