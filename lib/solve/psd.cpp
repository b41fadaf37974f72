// Convexity of a quadratic objective: is the Hessian positive semidefinite
// (negative for maximisation) within a tolerance?
//
// The Hessian splits into independent blocks (connected components of its
// sparsity graph); each block is factorised densely with symmetric
// diagonal pivoting, so separable and block-structured objectives stay cheap.
#include "solve/psd.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vdl {
namespace {

int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Dense LDL' with the largest remaining diagonal as pivot.  A pivot below
// -tol, or a (near) zero pivot whose row still holds a value beyond tol,
// shows a direction of negative curvature; another (near) zero pivot a flat
// direction.
Curvature denseCurvature(std::vector<double>& a, size_t n, double tol) {
    Curvature worst = Curvature::Positive;
    std::vector<size_t> left(n);
    std::iota(left.begin(), left.end(), 0);
    for (size_t step = 0; step < n; ++step) {
        size_t best = step;
        for (size_t k = step + 1; k < n; ++k)
            if (a[left[k] * n + left[k]] > a[left[best] * n + left[best]]) best = k;
        std::swap(left[step], left[best]);
        const size_t p = left[step];
        const double d = a[p * n + p];
        if (d < -tol) return Curvature::Negative;
        if (d <= tol) {
            for (size_t k = step + 1; k < n; ++k)
                if (std::fabs(a[p * n + left[k]]) > tol) return Curvature::Negative;
            worst = Curvature::Flat;
            continue;
        }
        for (size_t i = step + 1; i < n; ++i) {
            const size_t r = left[i];
            const double f = a[r * n + p] / d;
            if (f == 0.0) continue;
            for (size_t j = step + 1; j < n; ++j) a[r * n + left[j]] -= f * a[p * n + left[j]];
        }
    }
    return worst;
}

}  // namespace

Curvature hessianCurvature(const Hessian& h, double sign, double tol) {
    const int n = h.dim;
    Curvature worst = Curvature::Positive;
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (int c = 0; c < n; ++c)
        for (int k = h.start[c]; k < h.start[c + 1]; ++k) parent[findRoot(parent, h.index[k])] = findRoot(parent, c);

    std::vector<std::vector<int>> blocks(n);
    for (int i = 0; i < n; ++i) blocks[findRoot(parent, i)].push_back(i);
    std::vector<int> local(n, -1);
    for (const auto& block : blocks) {
        if (block.empty()) continue;
        const size_t m = block.size();
        for (size_t k = 0; k < m; ++k) local[block[k]] = static_cast<int>(k);
        std::vector<double> a(m * m, 0.0);
        for (int c : block) {
            for (int k = h.start[c]; k < h.start[c + 1]; ++k) {
                const size_t i = local[h.index[k]], j = local[c];
                const double v = sign * h.value[k];
                a[i * m + j] = v;
                a[j * m + i] = v;
            }
        }
        worst = std::min(worst, denseCurvature(a, m, tol));
        if (worst == Curvature::Negative) break;
    }
    return worst;
}

bool hessianSemidefinite(const Hessian& h, double sign, double tol) {
    return hessianCurvature(h, sign, tol) != Curvature::Negative;
}

}  // namespace vdl
