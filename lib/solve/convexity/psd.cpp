// Convexity of a quadratic objective: is the Hessian positive semidefinite
// (negative for maximisation) within a tolerance?
//
// sign * H is semidefinite within tol exactly when sign * H + tol I is
// positive definite, which its Cholesky factorisation decides: it runs
// through without pivoting just when the matrix is definite.  The curvature
// is positive everywhere (definite beyond tol) when sign * H - tol I is
// definite too; that one is factorised first, as most convex objectives
// pass it and then need no second factorisation.
//
// A column without entries off the diagonal is judged by its diagonal
// alone.  The others are factorised densely when their Hessian is dense,
// else in a fill-reducing order (linalg/amd_order.h) one supernode at a
// time (linalg/factor_plan.h, linalg/multifrontal.h), so that chains, grids and sparse
// products cost what their factors hold.
#include "solve/convexity/psd.h"

#include <algorithm>
#include <numeric>

#include "solve/linalg/amd_order.h"
#include "solve/linalg/dense_factor.h"
#include "solve/linalg/factor_plan.h"
#include "solve/linalg/multifrontal.h"

namespace vdl {
namespace {

// A Hessian is factorised densely where its lower triangle holds at least
// this share of the dense one: its factor fills in nearly whole anyway.
constexpr double kDenseShare = 0.25;

Curvature diagonalCurvature(double v, double tol) {
    return v + tol < 0.0 ? Curvature::Negative : v - tol <= 0.0 ? Curvature::Flat : Curvature::Positive;
}

// The Hessian over the columns that have entries off the diagonal,
// renumbered in order, into *part unless that is every column; the
// others' curvature goes into *lone.  Returns the part.
const Hessian& coupledPart(const Hessian& h, double sign, double tol, Hessian* part, Curvature* lone) {
    std::vector<char> coupled(h.dim, 0);
    for (int c = 0; c < h.dim; ++c)
        for (int e = h.start[c]; e < h.start[c + 1]; ++e)
            if (h.index[e] != c) coupled[c] = coupled[h.index[e]] = 1;
    std::vector<int> local(h.dim, -1);
    for (int c = 0; c < h.dim; ++c) {
        if (coupled[c]) {
            local[c] = part->dim++;
            continue;
        }
        const bool stored = h.start[c] < h.start[c + 1];
        *lone = std::min(*lone, diagonalCurvature(stored ? sign * h.value[h.start[c]] : 0.0, tol));
    }
    if (part->dim == h.dim) return h;
    part->start.push_back(0);
    for (int c = 0; c < h.dim; ++c) {
        if (!coupled[c]) continue;
        for (int e = h.start[c]; e < h.start[c + 1]; ++e) {
            part->index.push_back(local[h.index[e]]);
            part->value.push_back(h.value[e]);
        }
        part->start.push_back(static_cast<int>(part->index.size()));
    }
    return *part;
}

// Whether sign * H + shift I is definite, factorised as one dense front.
bool denseShiftedDefinite(const Hessian& h, double sign, double shift, bool semidefinite, FrontalScratch& scratch,
                          double* work) {
    const size_t m = static_cast<size_t>(h.dim);
    std::vector<double>& dense = scratch.front;
    dense.assign(m * m, 0.0);
    for (size_t c = 0; c < m; ++c) {
        for (int e = h.start[c]; e < h.start[c + 1]; ++e) dense[c * m + static_cast<size_t>(h.index[e])] = sign * h.value[e];
        dense[c * m + c] += shift;
    }
    *work += partialCholeskyWork(m, m);
    return partialCholesky(dense.data(), m, m, semidefinite, scratch.dense);
}

}  // namespace

Curvature hessianCurvature(const Hessian& h, double sign, double tol, double* work) {
    double products = static_cast<double>(h.dim) + static_cast<double>(h.index.size());
    Curvature lone = Curvature::Positive;
    Hessian kept;
    const Hessian& part = coupledPart(h, sign, tol, &kept, &lone);
    Curvature coupled = Curvature::Positive;
    if (part.dim > 0 && lone != Curvature::Negative) {
        const double m = part.dim, stored = static_cast<double>(part.start[part.dim]);
        FrontalScratch scratch;
        FactorPlan plan;
        const bool denseFront = stored >= kDenseShare * m * (m + 1) / 2;
        if (!denseFront) {
            plan = planFactor(part, minimumDegreeOrder(graphOf(part)));
            products += plan.work + 16.0 * stored;
        }
        auto definite = [&](double shift, bool semidefinite) {
            return denseFront ? denseShiftedDefinite(part, sign, shift, semidefinite, scratch, &products)
                              : shiftedPositiveDefinite(part, plan, sign, shift, semidefinite, scratch, &products);
        };
        coupled = definite(-tol, false) ? Curvature::Positive
                  : definite(tol, true) ? Curvature::Flat
                                        : Curvature::Negative;
    }
    if (work) *work = products;
    return std::min(lone, coupled);
}

}  // namespace vdl
