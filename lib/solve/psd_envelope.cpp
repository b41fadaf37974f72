#include "solve/psd_envelope.h"

#include <algorithm>
#include <numeric>

namespace vdl {
namespace {

// The block's graph: the neighbours of each column, by start and index.
struct Graph {
    std::vector<int> start, index;
    int degree(int v) const { return start[v + 1] - start[v]; }
};

Graph graphOf(const std::vector<BlockEntry>& entries, int m) {
    Graph g;
    g.start.assign(static_cast<size_t>(m) + 1, 0);
    for (const BlockEntry& e : entries)
        if (e.row != e.col) ++g.start[e.row + 1], ++g.start[e.col + 1];
    std::partial_sum(g.start.begin(), g.start.end(), g.start.begin());
    g.index.resize(g.start[m]);
    std::vector<int> next(g.start.begin(), g.start.end() - 1);
    for (const BlockEntry& e : entries) {
        if (e.row == e.col) continue;
        g.index[next[e.row]++] = e.col;
        g.index[next[e.col]++] = e.row;
    }
    return g;
}

// Breadth-first order from `root`, neighbours by ascending degree.
std::vector<int> cuthillMcKee(const Graph& g, int root, int m) {
    std::vector<int> order;
    order.reserve(m);
    std::vector<char> seen(m, 0);
    order.push_back(root);
    seen[root] = 1;
    std::vector<int> batch;
    for (size_t head = 0; head < order.size(); ++head) {
        const int v = order[head];
        batch.clear();
        for (int k = g.start[v]; k < g.start[v + 1]; ++k)
            if (!seen[g.index[k]]) {
                seen[g.index[k]] = 1;
                batch.push_back(g.index[k]);
            }
        std::sort(batch.begin(), batch.end(), [&](int a, int b) { return g.degree(a) < g.degree(b); });
        order.insert(order.end(), batch.begin(), batch.end());
    }
    return order;
}

// Reverse Cuthill-McKee from a column far from the others: a search from a
// column of least degree, then from the last column it reached.
std::vector<int> bandOrder(const Graph& g, int m) {
    int root = 0;
    for (int v = 1; v < m; ++v)
        if (g.degree(v) < g.degree(root)) root = v;
    std::vector<int> order = cuthillMcKee(g, root, m);
    order = cuthillMcKee(g, order.back(), m);
    std::reverse(order.begin(), order.end());
    return order;
}

}  // namespace

std::optional<Curvature> envelopeCurvature(const std::vector<BlockEntry>& entries, int m, double tol, double* work) {
    const std::vector<int> order = bandOrder(graphOf(entries, m), m);
    std::vector<int> position(m);
    for (int r = 0; r < m; ++r) position[order[r]] = r;

    // Row r holds columns first[r] .. r, at offset[r] on.
    std::vector<int> first(m);
    std::iota(first.begin(), first.end(), 0);
    for (const BlockEntry& e : entries) {
        const int a = position[e.row], b = position[e.col];
        first[std::max(a, b)] = std::min(first[std::max(a, b)], std::min(a, b));
    }
    std::vector<size_t> offset(static_cast<size_t>(m) + 1, 0);
    double products = 0.0;  // within row r, a product per pair of its band's columns
    for (int r = 0; r < m; ++r) {
        const double band = r - first[r];
        offset[r + 1] = offset[r] + static_cast<size_t>(band) + 1;
        products += band * band / 2 + band;
    }
    const size_t dense = static_cast<size_t>(m) * static_cast<size_t>(m);
    if (offset[m] > dense / 4) return std::nullopt;
    *work += products;

    std::vector<double> env(offset[m], 0.0);
    for (const BlockEntry& e : entries) {
        const int a = position[e.row], b = position[e.col], r = std::max(a, b), c = std::min(a, b);
        env[offset[r] + static_cast<size_t>(c - first[r])] = e.value;
    }
    // Finished rows hold L(r, k) and d_r; the row in progress its unscaled
    // entries u(r, k) = L(r, k) d_k until its pivot is known.
    std::vector<double> pivot(m);
    Curvature worst = Curvature::Positive;
    for (int r = 0; r < m; ++r) {
        double* row = env.data() + offset[r];
        const int fr = first[r];
        for (int c = fr; c < r; ++c) {
            const double* other = env.data() + offset[c];
            const int from = std::max(fr, first[c]);
            double s = row[c - fr];
            for (int k = from; k < c; ++k) s -= row[k - fr] * other[k - first[c]];
            row[c - fr] = s;
        }
        double d = row[r - fr] + tol;
        for (int k = fr; k < r; ++k) {
            const double l = row[k - fr] / pivot[k];
            d -= l * row[k - fr];
            row[k - fr] = l;
        }
        if (d <= 0.0) return Curvature::Negative;
        if (d <= 2.0 * tol) worst = Curvature::Flat;
        pivot[r] = row[r - fr] = d;
    }
    return worst;
}

}  // namespace vdl
