// A sparse LDL' factorisation of symmetric quasi-definite matrices (the
// KKT systems of the conic interior-point method): a minimum-degree
// ordering and the elimination tree found once for a pattern, then the
// numeric factor for each new set of values.  Every symmetric permutation
// of a quasi-definite matrix has an LDL' factor with a diagonal D of known
// signs; a pivot of the wrong sign or too small for its magnitude is
// replaced by a small one of the right sign (dynamic regularisation), which
// iterative refinement against the true matrix then corrects.
#pragma once
#include <cstddef>
#include <vector>

namespace vdl {

// A symmetric matrix by its upper triangle, column-wise: the row indices
// of each column ascend and end with the diagonal, which every column has.
struct UpperCsc {
    int dim = 0;
    std::vector<int> start{0}, index;
    std::vector<double> value;
    // y += A x for the full symmetric matrix.
    void multiplyAdd(const std::vector<double>& x, std::vector<double>& y) const;
};

class SparseLdl {
public:
    // The ordering and the symbolic factor of the pattern of `a`.
    void analyse(const UpperCsc& a);
    // The numeric factor of `a` (the analysed pattern): pivot k is taken
    // with the sign sign[k] (+1 or -1), and set to sign[k] * delta when it
    // falls below eps in that direction.  Returns the count of such pivots.
    int factor(const UpperCsc& a, const std::vector<signed char>& sign, double eps, double delta);
    // b := A^-1 b with the factor.
    void solve(std::vector<double>& b) const;
    // Entries of L, for the cost of a factor.
    size_t factorSize() const { return li_.size(); }

private:
    int n_ = 0;
    std::vector<int> perm_, inverse_;  // new position k holds old index perm_[k]
    // The permuted upper triangle's pattern, and where each of its entries
    // comes from in the caller's value array.
    std::vector<int> cStart_, cIndex_, cSource_;
    std::vector<int> etree_, lStart_;
    std::vector<int> li_;
    std::vector<double> lx_, d_, dInverse_;
    mutable std::vector<double> work_;
};

// A minimum-degree ordering of the graph of `a` (its off-diagonal pattern):
// perm[k] is the index eliminated k-th.
std::vector<int> minimumDegreeOrder(const UpperCsc& a);

}  // namespace vdl
