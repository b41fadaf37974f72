/*
 * Builds F row by row out of a multifrontal Cholesky run. The largest diagonal entry sets the
 * floor for pivots, the plan sets the elimination order, and a callback turns the kept columns of
 * each factorised front into rows of F. Fronts come children first, so the rows of F follow the
 * elimination order.
 */
#include "solve/linalg/semidefinite_factor.h"

#include <algorithm>
#include <cmath>

#include "solve/linalg/amd_order.h"
#include "solve/linalg/factor_plan.h"
#include "solve/linalg/multifrontal.h"

namespace vdl {

bool semidefiniteFactor(const LowerCsc& q, double tol, SparseRows& f) {
    f = SparseRows();
    double largest = 0.0;
    for (int c = 0; c < q.dim; ++c)
        for (int e = q.start[c]; e < q.start[c + 1]; ++e)
            if (q.index[e] == c) largest = std::max(largest, std::fabs(q.value[e]));
    // A matrix with a zero diagonal takes 1e-300 as its scale.
    const double floor = tol * std::max(largest, 1e-300);
    const FactorPlan plan = planFactor(q, minimumDegreeOrder(graphOf(q)));
    FrontalScratch scratch;
    // Each front's columns of L are rows of F = L' (in the plan's order).
    return factorFronts(q, plan, 1.0, 0.0, scratch,
                        [&](int s, double* front, size_t m, size_t k, bool trailing, const double*& scaled) {
                            scaled = front;
                            // On false, f still holds the rows pushed by earlier fronts.
                            if (!partialSemidefiniteCholesky(front, m, k, floor, scratch.dense, trailing))
                                return false;
                            const int* rows = plan.rows.data() + plan.rowStart[s];
                            for (size_t c = 0; c < k; ++c) {
                                const double* l = front + c * m;
                                if (l[c] == 0.0) continue;  // a dropped pivot
                                for (size_t i = c; i < m; ++i)
                                    if (l[i] != 0.0) {
                                        // rows[i] is a position in the plan's order; mapped back
                                        // to q's own column, F'F gives Q unpermuted, but a row's
                                        // indices need not ascend.
                                        f.index.push_back(plan.order[rows[i]]);
                                        f.value.push_back(l[i]);
                                    }
                                f.start.push_back(static_cast<int>(f.index.size()));
                            }
                            return true;
                        },
                        nullptr);
}

}  // namespace vdl
