// The sparse LDL' factor: an up-looking factorisation over the elimination
// tree (each row of L found by a sparse triangular solve along the tree),
// after a minimum-degree ordering on the explicit elimination graph.
#include "solve/conic/sparse_ldl.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace vdl {

// Each stored entry above the diagonal stands for itself and its mirror image, so it is applied
// twice, while a diagonal entry is applied once. The product is added to what y already holds, and
// y must not be the same vector as x, whose entries are still read after y changes.
void UpperCsc::multiplyAdd(const std::vector<double>& x, std::vector<double>& y) const {
    for (int j = 0; j < dim; ++j)
        for (int k = start[j]; k < start[j + 1]; ++k) {
            const int i = index[k];
            y[i] += value[k] * x[j];
            if (i != j) y[j] += value[k] * x[i];
        }
}

std::vector<int> minimumDegreeOrder(const UpperCsc& a) {
    const int n = a.dim;
    std::vector<std::vector<int>> adj(n);
    for (int j = 0; j < n; ++j)
        for (int k = a.start[j]; k < a.start[j + 1]; ++k)
            if (a.index[k] != j) {
                // Both directions are recorded, as the elimination below relies on every neighbour
                // list being symmetric.
                adj[j].push_back(a.index[k]);
                adj[a.index[k]].push_back(j);
            }
    // Ordered by degree, then index, so ties go to the lowest index. For a star with centre 0 and
    // leaves 1, 2, 3 the order is 1, 2, 0, 3: removing two leaves brings the centre down to degree
    // 1.
    std::set<std::pair<int, int>> byDegree;
    for (int j = 0; j < n; ++j) {
        std::sort(adj[j].begin(), adj[j].end());
        adj[j].erase(std::unique(adj[j].begin(), adj[j].end()), adj[j].end());
        byDegree.insert({static_cast<int>(adj[j].size()), j});
    }
    std::vector<int> order;
    order.reserve(n);
    std::vector<int> merged;
    while (!byDegree.empty()) {
        const int p = byDegree.begin()->second;
        byDegree.erase(byDegree.begin());
        order.push_back(p);
        const std::vector<int> clique = std::move(adj[p]);
        adj[p].clear();
        // The neighbours of p become a clique without p.
        for (int u : clique) {
            // The key holds the old degree, so it must be erased before adj[u] changes.
            byDegree.erase({static_cast<int>(adj[u].size()), u});
            merged.clear();
            std::set_union(adj[u].begin(), adj[u].end(), clique.begin(), clique.end(), std::back_inserter(merged));
            // The clique contains u itself, and p is gone from the graph. Dropping both keeps each
            // list to live neighbours, so its size is the current degree.
            merged.erase(std::remove_if(merged.begin(), merged.end(), [&](int v) { return v == u || v == p; }),
                         merged.end());
            adj[u].swap(merged);
            byDegree.insert({static_cast<int>(adj[u].size()), u});
        }
    }
    return order;
}

void SparseLdl::analyse(const UpperCsc& a) {
    n_ = a.dim;
    perm_ = minimumDegreeOrder(a);
    inverse_.assign(n_, 0);
    for (int k = 0; k < n_; ++k) inverse_[perm_[k]] = k;
    // The permuted upper triangle: entry (i, j) goes to column max(pi, pj).
    std::vector<int> count(n_ + 1, 0);
    for (int j = 0; j < n_; ++j)
        for (int k = a.start[j]; k < a.start[j + 1]; ++k)
            ++count[std::max(inverse_[a.index[k]], inverse_[j]) + 1];
    cStart_.assign(n_ + 1, 0);
    for (int j = 0; j < n_; ++j) cStart_[j + 1] = cStart_[j] + count[j + 1];
    std::vector<int> next(cStart_.begin(), cStart_.end() - 1);
    cIndex_.assign(a.index.size(), 0);
    cSource_.assign(a.index.size(), 0);
    for (int j = 0; j < n_; ++j)
        for (int k = a.start[j]; k < a.start[j + 1]; ++k) {
            const int pi = inverse_[a.index[k]], pj = inverse_[j];
            const int col = std::max(pi, pj), pos = next[col]++;
            cIndex_[pos] = std::min(pi, pj);
            // Remembers the entry's place in the caller's arrays, so factor can read new values
            // without permuting again.
            cSource_[pos] = k;
        }
    // Elimination tree and column counts of L.
    etree_.assign(n_, -1);
    std::vector<int> mark(n_, -1), lnz(n_, 0);
    for (int j = 0; j < n_; ++j) {
        mark[j] = j;
        for (int k = cStart_[j]; k < cStart_[j + 1]; ++k) {
            int i = cIndex_[k];
            // Row j of L is nonzero at each column passed on the climb from i towards j; the mark
            // stops it where an earlier climb went. With entries (0,1) and (0,2), column 1 makes 1
            // the parent of 0, and column 2 then climbs 0, 1, counting the fill entry L(2,1).
            while (i < j && mark[i] != j) {
                if (etree_[i] == -1) etree_[i] = j;
                ++lnz[i];
                mark[i] = j;
                i = etree_[i];
            }
        }
    }
    lStart_.assign(n_ + 1, 0);
    for (int j = 0; j < n_; ++j) lStart_[j + 1] = lStart_[j] + lnz[j];
    li_.assign(lStart_[n_], 0);
    lx_.assign(lStart_[n_], 0.0);
    d_.assign(n_, 0.0);
    dInverse_.assign(n_, 0.0);
    work_.assign(n_, 0.0);
}

// Needs analyse first, and `a` with its entries in the same positions. Row k is solved against the
// finished rows: for [[4,2],[2,3]] in pivot order, d is 4, then l = 2/4 = 0.5 and d = 3 - 2*0.5 =
// 2.
int SparseLdl::factor(const UpperCsc& a, const std::vector<signed char>& sign, double eps, double delta) {
    std::vector<double> y(n_, 0.0);
    std::vector<char> used(n_, 0);
    std::vector<int> pattern, stack;
    // The next free slot of each column of L; rows are appended in ascending k, so slots before it
    // hold rows already computed.
    std::vector<int> fill(lStart_.begin(), lStart_.end() - 1);
    int regularised = 0;
    for (int k = 0; k < n_; ++k) {
        // The pattern of row k of L: the tree paths from each entry of column k.
        pattern.clear();
        d_[k] = 0.0;
        for (int p = cStart_[k]; p < cStart_[k + 1]; ++p) {
            const int i = cIndex_[p];
            const double v = a.value[cSource_[p]];
            if (i == k) {
                d_[k] += v;
                continue;
            }
            y[i] += v;
            stack.clear();
            for (int t = i; t != -1 && t < k && !used[t]; t = etree_[t]) {
                used[t] = 1;
                stack.push_back(t);
            }
            // Unstacking puts each path in root end first, so the reversed walk below meets every
            // column before its ancestors, and later paths before the earlier ones they join.
            while (!stack.empty()) {
                pattern.push_back(stack.back());
                stack.pop_back();
            }
        }
        // Columns in topological order: the reverse of the collected paths.
        for (auto it = pattern.rbegin(); it != pattern.rend(); ++it) {
            const int c = *it;
            const double yc = y[c];
            for (int q = lStart_[c]; q < fill[c]; ++q) y[li_[q]] -= lx_[q] * yc;
            const double l = yc * dInverse_[c];
            li_[fill[c]] = k;
            lx_[fill[c]] = l;
            ++fill[c];
            d_[k] -= yc * l;
            // Clearing only the touched entries leaves y and used zero for the next row without a
            // full sweep.
            y[c] = 0.0;
            used[c] = 0;
        }
        // sign is in the caller's order, hence the lookup through perm_.
        const int s = sign[perm_[k]];
        // A NaN pivot fails the comparison with eps, so it takes the separate finiteness test to
        // catch it.
        if (s * d_[k] < eps || !std::isfinite(d_[k])) {
            d_[k] = s * delta;
            ++regularised;
        }
        dInverse_[k] = 1.0 / d_[k];
    }
    return regularised;
}

// Solves with L, D and L' in turn, between permuting b in and out. The scratch vector belongs to
// the object, so solves on one object must not overlap.
void SparseLdl::solve(std::vector<double>& b) const {
    std::vector<double>& x = work_;
    for (int k = 0; k < n_; ++k) x[k] = b[perm_[k]];
    for (int j = 0; j < n_; ++j)
        for (int q = lStart_[j]; q < lStart_[j + 1]; ++q) x[li_[q]] -= lx_[q] * x[j];
    for (int j = 0; j < n_; ++j) x[j] *= dInverse_[j];
    // Column j of L is row j of L', and its row indices all exceed j, so going downwards reads
    // only finished values.
    for (int j = n_ - 1; j >= 0; --j)
        for (int q = lStart_[j]; q < lStart_[j + 1]; ++q) x[j] -= lx_[q] * x[li_[q]];
    for (int k = 0; k < n_; ++k) b[perm_[k]] = x[k];
}

}  // namespace vdl
