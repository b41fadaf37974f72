// The symbolic analysis: the elimination tree of the ordered pattern, its
// postorder (so that every subtree, and so every supernode's descendants,
// is a run of columns before it), the column counts of the factor, the
// supernodes, and the rows of each.
#include "solve/linalg/factor_plan.h"

#include <algorithm>
#include <numeric>

namespace vdl {
namespace {

// Column-wise pattern: rows index[start[j] .. start[j + 1]) of column j.
struct Pattern {
    std::vector<size_t> start;
    std::vector<int> index;
};

// The strict upper triangle of the matrix with its columns renumbered by
// position: column j lists the rows i < j with an entry (i, j).
Pattern upperPattern(const LowerCsc& h, const std::vector<int>& position) {
    const int n = h.dim;
    Pattern p;
    p.start.assign(static_cast<size_t>(n) + 1, 0);
    for (int c = 0; c < n; ++c)
        for (int e = h.start[c]; e < h.start[c + 1]; ++e)
            if (h.index[e] != c) ++p.start[std::max(position[h.index[e]], position[c]) + 1];
    std::partial_sum(p.start.begin(), p.start.end(), p.start.begin());
    p.index.resize(p.start[n]);
    std::vector<size_t> next(p.start.begin(), p.start.end() - 1);
    for (int c = 0; c < n; ++c)
        for (int e = h.start[c]; e < h.start[c + 1]; ++e) {
            const int a = position[h.index[e]], b = position[c];
            if (h.index[e] != c) p.index[next[std::max(a, b)]++] = std::min(a, b);
        }
    return p;
}

// The elimination tree: parent[j] is the first row below j in column j of
// the factor, -1 for a root.  Each column's rows are climbed from to the
// root found so far, the path pointed at the column as it goes.
std::vector<int> eliminationTree(const Pattern& upper, int n) {
    std::vector<int> parent(n, -1), ancestor(n, -1);
    for (int k = 0; k < n; ++k)
        for (size_t t = upper.start[k]; t < upper.start[k + 1]; ++t) {
            for (int i = upper.index[t]; i != -1 && i < k;) {
                const int next = ancestor[i];
                ancestor[i] = k;
                if (next == -1) parent[i] = k;
                i = next;
            }
        }
    return parent;
}

// A postorder of the forest: post[t] is the t-th node, children before
// their parent, and of a node's children the one of the largest subtree
// last, just before its parent, so that a chain of fronts can merge into
// one supernode (findSupernodes merges a child only where it comes last).
std::vector<int> postorder(const std::vector<int>& parent) {
    const int n = static_cast<int>(parent.size());
    std::vector<int> size(n, 1);
    for (int j = 0; j < n; ++j)
        if (parent[j] != -1) size[parent[j]] += size[j];  // parents come after their children
    // Children by parent, each list in ascending subtree size (counting sort by size, stable).
    std::vector<int> bySize(n), count(static_cast<size_t>(n) + 2, 0);
    for (int j = 0; j < n; ++j) ++count[size[j] + 1];
    for (int v = 0; v <= n; ++v) count[v + 1] += count[v];
    for (int j = 0; j < n; ++j) bySize[count[size[j]]++] = j;
    std::vector<int> head(n, -1), next(n, -1), post, stack;
    for (int t = 0; t < n; ++t) {  // pushed largest first, so listed smallest first
        const int j = bySize[n - 1 - t];
        if (parent[j] == -1) continue;
        next[j] = head[parent[j]];
        head[parent[j]] = j;
    }
    post.reserve(n);
    for (int root = 0; root < n; ++root) {
        if (parent[root] != -1) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const int j = stack.back();
            if (head[j] == -1) {
                stack.pop_back();
                post.push_back(j);
            } else {
                const int child = head[j];
                head[j] = next[child];
                stack.push_back(child);
            }
        }
    }
    return post;
}

// The number of entries of each column of the factor (the diagonal
// included) in a postordered numbering: row i of the factor spans the
// subtree of the elimination tree between i and the columns j < i of its
// entries; each such column that is a leaf of that subtree adds one along
// its path to i, each least common ancestor of consecutive leaves takes one
// off, and the sums over subtrees count the rows.
std::vector<int> columnCounts(const FactorPlan& plan, const std::vector<int>& parent) {
    const int n = plan.n;
    std::vector<int> first(n, -1), delta(n, 0), maxFirst(n, -1), previousLeaf(n, -1), ancestor(n);
    for (int t = 0; t < n; ++t) {
        if (first[t] == -1) delta[t] = 1;  // a leaf of the tree
        for (int j = t; j != -1 && first[j] == -1; j = parent[j]) first[j] = t;
    }
    std::iota(ancestor.begin(), ancestor.end(), 0);
    for (int j = 0; j < n; ++j) {
        if (parent[j] != -1) --delta[parent[j]];
        for (size_t t = plan.entryStart[j]; t < plan.entryStart[j + 1]; ++t) {
            const int i = plan.entryRow[t];
            if (i <= j || first[j] <= maxFirst[i]) continue;  // not a leaf of row i's subtree
            maxFirst[i] = first[j];
            const int previous = previousLeaf[i];
            previousLeaf[i] = j;
            ++delta[j];
            if (previous == -1) continue;
            int q = previous;
            while (q != ancestor[q]) q = ancestor[q];
            for (int s = previous; s != q;) {
                const int up = ancestor[s];
                ancestor[s] = q;
                s = up;
            }
            --delta[q];
        }
        if (parent[j] != -1) ancestor[j] = parent[j];
    }
    for (int j = 0; j < n; ++j)
        if (parent[j] != -1) delta[parent[j]] += delta[j];
    return delta;
}

// Whether a supernode of `columns` columns may hold `zeros` of its `stored`
// entries as explicit zeros: a front costs its square to assemble whatever
// it factorises, so small supernodes merge freely, larger ones while few
// of their entries are zeros.
bool worthMerging(double columns, double zeros, double stored) {
    return columns <= 4 || (columns <= 16 && zeros < 0.8 * stored) || (columns <= 48 && zeros < 0.1 * stored) ||
           zeros < 0.05 * stored;
}

// Leaf siblings merge only into fronts of at least this many rows: below,
// the zeros merging stores cost the solves more than the fewer fronts save.
constexpr double kTallFront = 64;

// Leaves of the supernode tree that share their parent and come one after
// the other merge where worthMerging allows: their columns are independent
// (no entry joins them), so one front factorises them all, and a parent
// with many children of nested rows (a dense block that many rows feed)
// takes few wide updates rather than many thin ones.
void mergeLeafSiblings(FactorPlan& plan, const std::vector<int>& parent) {
    const int n = plan.n, supers = static_cast<int>(plan.superStart.size()) - 1;
    if (supers < 2) return;
    std::vector<int> superOf(n);
    for (int s = 0; s < supers; ++s)
        for (int j = plan.superStart[s]; j < plan.superStart[s + 1]; ++j) superOf[j] = s;
    std::vector<char> leaf(supers, 1);
    for (int j = 0; j < n; ++j)
        if (parent[j] != -1 && superOf[parent[j]] != superOf[j]) leaf[superOf[parent[j]]] = 0;
    auto parentOf = [&](int s) {
        const int up = parent[plan.superStart[s + 1] - 1];
        return up == -1 ? -1 : superOf[up];
    };
    std::vector<int> mark(n, -1), seen(n, -1), merged(1, 0);
    int stamp = 0;
    // The rows of supernode s's entries below its columns: how many, and how
    // many of them are not yet the group g's (marked for it with `take`).
    auto rowsBelow = [&](int s, int g, bool take, double& own, double& added) {
        own = added = 0.0;
        ++stamp;
        for (int j = plan.superStart[s]; j < plan.superStart[s + 1]; ++j)
            for (size_t t = plan.entryStart[j]; t < plan.entryStart[j + 1]; ++t) {
                const int i = plan.entryRow[t];
                if (i < plan.superStart[s + 1] || seen[i] == stamp) continue;
                seen[i] = stamp;
                own += 1.0;
                if (mark[i] == g) continue;
                added += 1.0;
                if (take) mark[i] = g;
            }
    };
    // The group being merged: its first supernode, columns, rows below, entries.
    int group = 0;
    double columns = 0.0, below = 0.0, entries = 0.0;
    auto start = [&](int s) {
        group = s;
        columns = plan.superStart[s + 1] - plan.superStart[s];
        double own = 0.0;
        rowsBelow(s, s, true, own, below);
        entries = columns * (columns + below) - columns * (columns - 1) / 2;
    };
    start(0);
    for (int s = 1; s < supers; ++s) {
        const bool siblings = leaf[s] && leaf[group] && parentOf(s) != -1 && parentOf(s) == parentOf(group);
        if (siblings) {
            const double k = plan.superStart[s + 1] - plan.superStart[s];
            double own = 0.0, added = 0.0;
            rowsBelow(s, group, false, own, added);
            const double kk = columns + k, m = kk + below + added;
            const double stored = kk * m - kk * (kk - 1) / 2, kept = entries + k * (k + own) - k * (k - 1) / 2;
            if (m >= kTallFront && worthMerging(kk, stored - kept, stored)) {
                for (int j = plan.superStart[s]; j < plan.superStart[s + 1]; ++j)
                    for (size_t t = plan.entryStart[j]; t < plan.entryStart[j + 1]; ++t)
                        if (plan.entryRow[t] >= plan.superStart[s + 1]) mark[plan.entryRow[t]] = group;
                columns = kk;
                below += added;
                entries = kept;
                continue;
            }
        }
        merged.push_back(plan.superStart[s]);
        start(s);
    }
    merged.push_back(n);
    plan.superStart = std::move(merged);
}

// The fundamental supernodes first: column j + 1 continues j's where it is
// j's parent, j its only child, and its column has j's rows but j.  Then a
// supernode takes in the child just before it (the child's rows below its
// columns lie among the parent's rows) where worthMerging allows.
void findSupernodes(FactorPlan& plan, const std::vector<int>& parent, const std::vector<int>& count) {
    const int n = plan.n;
    std::vector<int> children(n, 0), fundamental(1, 0);
    for (int j = 0; j < n; ++j)
        if (parent[j] != -1) ++children[parent[j]];
    for (int j = 0; j + 1 < n; ++j)
        if (!(parent[j] == j + 1 && children[j + 1] == 1 && count[j] == count[j + 1] + 1)) fundamental.push_back(j + 1);
    fundamental.push_back(n);
    const int supers = static_cast<int>(fundamental.size()) - 1;
    // Per run of merged supernodes, by its last: columns, rows below them, true entries.
    std::vector<double> columns(supers), below(supers), entries(supers);
    std::vector<int> superOf(n), runStart(supers);
    for (int s = 0; s < supers; ++s) {
        const int f = fundamental[s], l = fundamental[s + 1];
        const double k = l - f, m = count[f];
        columns[s] = k;
        below[s] = m - k;
        entries[s] = k * m - k * (k - 1) / 2;
        runStart[s] = s;
        for (int j = f; j < l; ++j) superOf[j] = s;
    }
    for (int s = 1; s < supers; ++s) {
        const int c = s - 1;  // the run ending just before s
        if (parent[fundamental[s] - 1] == -1 || superOf[parent[fundamental[s] - 1]] != s) continue;
        const double k = columns[c] + columns[s], m = k + below[s];
        const double stored = k * m - k * (k - 1) / 2, kept = entries[c] + entries[s];
        if (!worthMerging(k, stored - kept, stored)) continue;
        columns[s] = k;
        entries[s] = kept;
        runStart[s] = runStart[c];
        runStart[c] = -1;
    }
    plan.superStart.clear();
    for (int s = 0; s < supers; ++s)
        if (runStart[s] != -1) plan.superStart.push_back(fundamental[runStart[s]]);
    if (n > 0) plan.superStart.push_back(n);
    mergeLeafSiblings(plan, parent);
}

// The rows of each supernode: its columns, the rows of its columns' entries
// below them, and the rows its children's fronts pass up.
void findRows(FactorPlan& plan, const std::vector<int>& parent) {
    const int n = plan.n, supers = static_cast<int>(plan.superStart.size()) - 1;
    std::vector<int> superOf(n), mark(n, -1), head(supers, -1), next(supers, -1);
    for (int s = 0; s < supers; ++s)
        for (int j = plan.superStart[s]; j < plan.superStart[s + 1]; ++j) superOf[j] = s;
    for (int s = supers - 1; s >= 0; --s) {
        const int up = parent[plan.superStart[s + 1] - 1];
        if (up == -1) continue;
        next[s] = head[superOf[up]];
        head[superOf[up]] = s;
    }
    plan.rowStart.assign(1, 0);
    std::vector<int> below;
    for (int s = 0; s < supers; ++s) {
        const int f = plan.superStart[s], l = plan.superStart[s + 1];
        below.clear();
        auto add = [&](int i) {
            if (i >= l && mark[i] != s) {
                mark[i] = s;
                below.push_back(i);
            }
        };
        for (int j = f; j < l; ++j)
            for (size_t t = plan.entryStart[j]; t < plan.entryStart[j + 1]; ++t) add(plan.entryRow[t]);
        for (int c = head[s]; c != -1; c = next[c])
            for (size_t t = plan.rowStart[c]; t < plan.rowStart[c + 1]; ++t) add(plan.rows[t]);
        std::sort(below.begin(), below.end());
        for (int j = f; j < l; ++j) plan.rows.push_back(j);
        plan.rows.insert(plan.rows.end(), below.begin(), below.end());
        plan.rowStart.push_back(plan.rows.size());
        plan.work += static_cast<double>(below.size()) * 4.0;
    }
}

}  // namespace

FactorPlan planFactor(const LowerCsc& h, const std::vector<int>& order) {
    FactorPlan plan;
    const int n = plan.n = h.dim;
    std::vector<int> position(n);
    for (int k = 0; k < n; ++k) position[order[k]] = k;
    const std::vector<int> treeParent = eliminationTree(upperPattern(h, position), n);
    const std::vector<int> post = postorder(treeParent);
    // The final position of each column: its place in the postorder.
    std::vector<int> finalOf(n), parent(n, -1);
    for (int t = 0; t < n; ++t) finalOf[post[t]] = t;
    for (int t = 0; t < n; ++t)
        if (treeParent[post[t]] != -1) parent[t] = finalOf[treeParent[post[t]]];
    for (int& p : position) p = finalOf[p];
    plan.order.resize(n);
    for (int c = 0; c < n; ++c) plan.order[position[c]] = c;

    plan.entryStart.assign(static_cast<size_t>(n) + 1, 0);
    for (int c = 0; c < n; ++c)
        for (int e = h.start[c]; e < h.start[c + 1]; ++e)
            ++plan.entryStart[std::min(position[h.index[e]], position[c]) + 1];
    std::partial_sum(plan.entryStart.begin(), plan.entryStart.end(), plan.entryStart.begin());
    plan.entryRow.resize(plan.entryStart[n]);
    plan.entrySource.resize(plan.entryStart[n]);
    std::vector<size_t> next(plan.entryStart.begin(), plan.entryStart.end() - 1);
    for (int c = 0; c < n; ++c)
        for (int e = h.start[c]; e < h.start[c + 1]; ++e) {
            const int a = position[h.index[e]], b = position[c];
            const size_t at = next[std::min(a, b)]++;
            plan.entryRow[at] = std::max(a, b);
            plan.entrySource[at] = e;
        }
    plan.work += 8.0 * static_cast<double>(h.start[n]) + 8.0 * n;
    findSupernodes(plan, parent, columnCounts(plan, parent));
    findRows(plan, parent);
    return plan;
}

}  // namespace vdl
