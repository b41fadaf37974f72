// The cone K of the conic form past its equations: the non-negative
// orthant (blocks of size 1) and second-order cones, with the
// Nesterov-Todd scaling W of a primal-dual pair (W z = W^-1 s = lambda)
// and the Jordan algebra the interior-point method steps with.
#pragma once
#include <cstddef>
#include <vector>

namespace vdl {

class Cones {
public:
    using Vec = std::vector<double>;
    struct Block {
        size_t at, size;
    };
    // A second-order cone of more members than this enters the KKT system
    // in sparse form (kkt.h); smaller ones as a dense block.
    static constexpr size_t kDenseCone = 4;

    Cones(size_t first, size_t nonneg, const std::vector<int>& socs);

    size_t first() const { return first_; }
    size_t orthant() const { return orthant_; }
    size_t end() const { return end_; }
    const std::vector<Block>& socs() const { return soc_; }
    double degree() const { return static_cast<double>(orthant_ + soc_.size()); }

    // The least "eigenvalue" of v over the cones: how far it is inside.
    double minEigen(const Vec& v) const;
    // v += a e (e the identity of the cones).
    void shift(Vec& v, double a) const;
    // The largest step a with v + a d in the cones (infinity when any).
    double maxStep(const Vec& v, const Vec& d) const;
    // The scaling at (s, z), both inside the cones, and lambda = W z; false
    // when they are not inside.
    bool scale(const Vec& s, const Vec& z, Vec& lambda);
    // The scaling W = I.
    void identity();
    // out = W v (or W^-1 v) over the cone rows.
    void applyW(const Vec& v, Vec& out, bool inverse) const;
    // out = u o v (the Jordan product) over the cone rows.
    void product(const Vec& u, const Vec& v, Vec& out) const;
    // out solves lambda o out = v over the cone rows.
    void divide(const Vec& lambda, const Vec& v, Vec& out) const;

    // W'W of orthant row k (its k-th row).
    double orthantSquare(size_t k) const { return w_[k] * w_[k]; }
    // W'W of second-order cone c at (i, j) within the block.
    double socSquare(size_t c, size_t i, size_t j) const;
    // W'W of second-order cone c as eta2 (D + u u' - v v'), D = diag(d0, 1,
    // ..., 1), with D - v v' positive definite: u and v of the block's size.
    void socSparseSquare(size_t c, double& eta2, double& d0, double* u, double* v) const;

private:
    struct Scaling {
        double beta = 1.0;
        Vec v;  // W = beta (2 v v' - J)
    };
    static void applyBlock(const Scaling& w, const double* x, double* out, size_t n, bool inverse);

    size_t first_, orthant_, end_ = 0;
    std::vector<Block> soc_;
    Vec w_;
    std::vector<Scaling> scal_;
};

}  // namespace vdl
