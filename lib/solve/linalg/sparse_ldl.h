// A sparse LDL' factorisation of symmetric quasi-definite matrices (the
// KKT systems of the conic interior-point method): an approximate
// minimum-degree order and the supernodal plan found once for a pattern
// (amd_order.h, factor_plan.h), then the numeric factor, one dense front
// per supernode (multifrontal.h), for each new set of values.  Every
// symmetric permutation of a quasi-definite matrix has an LDL' factor with
// a diagonal D of known signs; a pivot of the wrong sign or too small for
// its magnitude is replaced by a small one of the right sign (dynamic
// regularisation), which iterative refinement against the true matrix then
// corrects.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "solve/linalg/factor_plan.h"
#include "solve/linalg/multifrontal.h"
#include "solve/linalg/symmetric.h"

namespace vdl {

class SparseLdl {
public:
    // The order and the plan of the pattern of `a`.
    void analyse(const LowerCsc& a);
    // The numeric factor of `a` (the analysed pattern): pivot k is taken
    // with the sign sign[k] (+1 or -1), and set to sign[k] * delta when it
    // falls below eps in that direction.  Returns the count of such pivots,
    // or -1 when `stop` (polled between fronts, when set) asked to stop.
    int factor(const LowerCsc& a, const std::vector<signed char>& sign, double eps, double delta,
               const std::function<bool()>& stop = {});
    // b := A^-1 b with the factor.
    void solve(std::vector<double>& b) const;
    // Entries of L, for the cost of a factor.
    size_t factorSize() const { return factor_.size(); }

private:
    FactorPlan plan_;
    std::vector<size_t> blockStart_;  // supernode s's columns of L, m x k column-major
    std::vector<double> factor_, d_;
    std::vector<signed char> sign_;   // by position in the plan's order
    FrontalScratch scratch_;
    mutable std::vector<double> work_, gathered_;
};

}  // namespace vdl
