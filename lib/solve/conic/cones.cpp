/*
 * Arithmetic for a product of one nonnegative orthant and a run of second-order cones, stored back
 * to back in a larger vector from first_ on; entries outside that range are left alone. scale()
 * derives from an interior pair s, z the scaling W with W z = W^-1 s = lambda and keeps it in w_
 * and scal_. applyW, socSquare and socSparseSquare read that state, so they reflect the latest
 * scale() or identity(). The remaining methods depend on the layout and their arguments alone.
 */
#include "solve/conic/cones.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdl {
namespace {

double dot(const double* a, const double* b, size_t n) {
    double v = 0.0;
    for (size_t k = 0; k < n; ++k) v += a[k] * b[k];
    return v;
}

// sqrt(v0^2 - |v1|^2), factored so that little is lost to cancellation near the boundary, where
// both squares are almost equal. A negative product counts as 0, which scale() then refuses.
double jordanNorm(const double* v, size_t n) {
    const double t = std::sqrt(dot(v + 1, v + 1, n - 1));
    return std::sqrt(std::max(0.0, (v[0] - t) * (v[0] + t)));
}

// The first a > 0 where qa a^2 + qb a + qc (qc >= 0) reaches 0.
double smallestPositiveRoot(double qa, double qb, double qc, double x0, double y0) {
    const double inf = std::numeric_limits<double>::infinity();
    if (qc <= 0.0) return (y0 < 0.0 || x0 <= 0.0) ? 0.0 : inf;
    if (qa == 0.0) return qb < 0.0 ? -qc / qb : inf;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0) return inf;
    // Giving the root the sign of qb avoids subtracting nearly equal numbers; the second root
    // follows from the product of the roots, qc / qa. For a^2 - 3a + 2, q = 2 and the roots are 2
    // and 1, so 1 is returned.
    const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
    double best = inf;
    for (double r : {q / qa, q != 0.0 ? qc / q : inf})
        if (r > 0.0) best = std::min(best, r);
    return best;
}

}  // namespace

// With first = 2, nonneg = 3 and socs {3, 4}, the blocks start at 5 and 8 and end_ is 12. Each
// size must be at least 1, since identity() writes the head entry.
Cones::Cones(size_t first, size_t nonneg, const std::vector<int>& socs) : first_(first), orthant_(nonneg) {
    size_t at = first + nonneg;
    for (int k : socs) {
        soc_.push_back({at, static_cast<size_t>(k)});
        at += static_cast<size_t>(k);
    }
    end_ = at;
    w_.assign(nonneg, 1.0);
    scal_.resize(soc_.size());
    // Must follow the resize: this call gives each v its length, and scale() later writes into v
    // without resizing it.
    identity();
}

// The smallest eigenvalue, v0 - |v1| for a block: positive exactly when v is interior, infinity
// when there are no cones.
double Cones::minEigen(const Vec& v) const {
    double m = std::numeric_limits<double>::infinity();
    for (size_t i = first_; i < first_ + orthant_; ++i) m = std::min(m, v[i]);
    for (const Block& b : soc_) m = std::min(m, v[b.at] - std::sqrt(dot(&v[b.at + 1], &v[b.at + 1], b.size - 1)));
    return m;
}

// Adds a times the cone's identity element, which raises minEigen by a. The block (1, 3, 4) has
// minEigen -4; a shift by 5 makes it 1.
void Cones::shift(Vec& v, double a) const {
    for (size_t i = first_; i < first_ + orthant_; ++i) v[i] += a;
    for (const Block& b : soc_) v[b.at] += a;
}

double Cones::maxStep(const Vec& v, const Vec& d) const {
    double step = std::numeric_limits<double>::infinity();
    for (size_t i = first_; i < first_ + orthant_; ++i)
        if (d[i] < 0.0) step = std::min(step, -v[i] / d[i]);
    // Along v + a d the block's squared Jordan norm is qa a^2 + qb a + qc. For x = (2, 0), y =
    // (-1, 1) these are 0, -4 and 4, so the step is 1, ending at (1, 1) on the boundary.
    for (const Block& b : soc_) {
        const double* x = &v[b.at];
        const double* y = &d[b.at];
        const double qa = y[0] * y[0] - dot(y + 1, y + 1, b.size - 1);
        const double qb = 2.0 * (x[0] * y[0] - dot(x + 1, y + 1, b.size - 1));
        const double qc = std::max(0.0, x[0] * x[0] - dot(x + 1, x + 1, b.size - 1));
        step = std::min(step, smallestPositiveRoot(qa, qb, qc, x[0], y[0]));
    }
    return step;
}

bool Cones::scale(const Vec& s, const Vec& z, Vec& lambda) {
    for (size_t k = 0; k < orthant_; ++k) {
        const size_t i = first_ + k;
        // Negated so that NaN is refused too. On false, w_, scal_ and lambda may be partly
        // overwritten, so the scaling is not usable until a later success or identity().
        if (!(s[i] > 0.0 && z[i] > 0.0)) return false;
        w_[k] = std::sqrt(s[i] / z[i]);
        lambda[i] = std::sqrt(s[i] * z[i]);
    }
    for (size_t c = 0; c < soc_.size(); ++c) {
        const Block& b = soc_[c];
        Scaling& w = scal_[c];
        const double* sv = &s[b.at];
        const double* zv = &z[b.at];
        const double sn = jordanNorm(sv, b.size), zn = jordanNorm(zv, b.size);
        if (!(sn > 0.0 && zn > 0.0)) return false;
        w.beta = std::sqrt(sn / zn);
        const double gamma = std::sqrt(std::max(0.0, (1.0 + dot(sv, zv, b.size) / (sn * zn)) / 2.0));
        if (!(gamma > 0.0)) return false;
        // wbar = (s/|s| + J z/|z|) / (2 gamma); v = (wbar + e) / sqrt(2 (wbar0 + 1)).
        for (size_t k = 0; k < b.size; ++k)
            w.v[k] = (sv[k] / sn + (k == 0 ? 1.0 : -1.0) * zv[k] / zn) / (2.0 * gamma);
        // Here w.v still holds wbar, so the norm must be taken before e is added to the head.
        // Dividing by it gives v'Jv = 1, on which the inverse in applyBlock relies.
        const double norm = std::sqrt(2.0 * (w.v[0] + 1.0));
        w.v[0] += 1.0;
        for (double& e : w.v) e /= norm;
        applyBlock(w, zv, &lambda[b.at], b.size, false);
    }
    return true;
}

void Cones::identity() {
    std::fill(w_.begin(), w_.end(), 1.0);
    for (size_t c = 0; c < soc_.size(); ++c) {
        scal_[c].beta = 1.0;
        scal_[c].v.assign(soc_[c].size, 0.0);
        scal_[c].v[0] = 1.0;  // 2 e e' - J = I
    }
}

void Cones::applyW(const Vec& v, Vec& out, bool inverse) const {
    for (size_t k = 0; k < orthant_; ++k) {
        const size_t i = first_ + k;
        out[i] = inverse ? v[i] / w_[k] : v[i] * w_[k];
    }
    for (size_t c = 0; c < soc_.size(); ++c) applyBlock(scal_[c], &v[soc_[c].at], &out[soc_[c].at], soc_[c].size, inverse);
}

void Cones::product(const Vec& u, const Vec& v, Vec& out) const {
    for (size_t i = first_; i < first_ + orthant_; ++i) out[i] = u[i] * v[i];
    for (const Block& b : soc_) {
        const double* x = &u[b.at];
        const double* y = &v[b.at];
        // The head is computed first and stored last, so out may be the same vector as u or v.
        const double head = dot(x, y, b.size);
        for (size_t k = 1; k < b.size; ++k) out[b.at + k] = x[0] * y[k] + y[0] * x[k];
        out[b.at] = head;
    }
}

// Solves lambda o out = v, the inverse of product(); lambda must be interior, or det or l[0] may
// be 0. For l = (2, 1), y = (5, 4): det = 3, head = 2, tail = 1.
void Cones::divide(const Vec& lambda, const Vec& v, Vec& out) const {
    for (size_t i = first_; i < first_ + orthant_; ++i) out[i] = v[i] / lambda[i];
    for (const Block& b : soc_) {
        const double* l = &lambda[b.at];
        const double* y = &v[b.at];
        const double det = l[0] * l[0] - dot(l + 1, l + 1, b.size - 1);
        const double head = (l[0] * y[0] - dot(l + 1, y + 1, b.size - 1)) / det;
        for (size_t k = 1; k < b.size; ++k) out[b.at + k] = (y[k] - head * l[k]) / l[0];
        out[b.at] = head;
    }
}

// W = beta (2 v v' - J) = beta Wbar, Wbar^2 = 2 wbar wbar' - J with
// wbar = Wbar e = 2 v0 v - e.
double Cones::socSquare(size_t c, size_t i, size_t j) const {
    const Scaling& w = scal_[c];
    const double v0 = w.v[0];
    const double wi = 2.0 * v0 * w.v[i] - (i == 0 ? 1.0 : 0.0), wj = 2.0 * v0 * w.v[j] - (j == 0 ? 1.0 : 0.0);
    double e = 2.0 * wi * wj;
    // Subtracting J takes 1 from the head and adds 1 along the rest of the diagonal. With v = e
    // the head is 2 - 1 = 1, giving the identity.
    if (i == j) e -= i == 0 ? 1.0 : -1.0;
    return w.beta * w.beta * e;
}

// With wbar = (a, w1), a^2 - |w1|^2 = 1: 2 wbar wbar' - J = D + u u' - v v'
// for u = (u0, u1 w1), v = (0, v1 w1) where u1^2 - v1^2 = 2, u0 u1 = 2 a,
// u0^2 = 2 a^2 - 1 - d0.  d0 > 0 needs v1^2 > L = 2 / (2 a^2 - 1), and
// D - v v' definite needs v1^2 |w1|^2 < 1: v1^2 = L + g with g half the
// room between (at most 1), and then d0 = (2 a^2 - 1) g / (2 + v1^2).
void Cones::socSparseSquare(size_t c, double& eta2, double& d0, double* u, double* v) const {
    const Scaling& w = scal_[c];
    const size_t n = soc_[c].size;
    const double v0 = w.v[0];
    const double a = 2.0 * v0 * v0 - 1.0;
    const double tail2 = 4.0 * v0 * v0 * dot(w.v.data() + 1, w.v.data() + 1, n - 1);  // |w1|^2
    const double twoA2 = 2.0 * a * a - 1.0;
    // The gap 1 / |w1|^2 - L in closed form: as a^2 = 1 + |w1|^2, its numerator 2 a^2 - 1 - 2
    // |w1|^2 is exactly 1.
    const double room = tail2 > 0.0 ? 1.0 / (tail2 * twoA2) : std::numeric_limits<double>::infinity();
    const double g = std::min(0.5 * room, 1.0);
    const double v1sq = 2.0 / twoA2 + g;
    const double u1 = std::sqrt(2.0 + v1sq), v1 = std::sqrt(v1sq);
    eta2 = w.beta * w.beta;
    // A quotient of positive terms, so d0 avoids the cancellation in 2 a^2 - 1 - u0^2. For W = I:
    // g = 1, v1sq = 3, d0 = 0.2 and u0^2 = 0.8, which add up to 1.
    d0 = twoA2 * g / (2.0 + v1sq);
    u[0] = 2.0 * a / u1;
    v[0] = 0.0;
    for (size_t k = 1; k < n; ++k) {
        const double w1 = 2.0 * v0 * w.v[k];
        u[k] = u1 * w1;
        v[k] = v1 * w1;
    }
}

// out = W x for one block (W^-1 with inverse): beta (2 v (v'x) - J x),
// or (2 J v (v'J x) - J x) / beta.
void Cones::applyBlock(const Scaling& w, const double* x, double* out, size_t n, bool inverse) {
    if (!inverse) {
        const double vx = dot(w.v.data(), x, n);
        for (size_t k = 0; k < n; ++k) out[k] = w.beta * (2.0 * w.v[k] * vx - (k == 0 ? 1.0 : -1.0) * x[k]);
    } else {
        // v'J x must be complete before out is written, which lets out and x be the same array.
        double vjx = w.v[0] * x[0];
        for (size_t k = 1; k < n; ++k) vjx -= w.v[k] * x[k];
        for (size_t k = 0; k < n; ++k) {
            const double jk = k == 0 ? 1.0 : -1.0;
            out[k] = (2.0 * jk * w.v[k] * vjx - jk * x[k]) / w.beta;
        }
    }
}

}  // namespace vdl
