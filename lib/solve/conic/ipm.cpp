#include "solve/conic/ipm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "solve/conic/sparse_ldl.h"

namespace vdl {
namespace {

using Vec = std::vector<double>;

double dot(const double* a, const double* b, size_t n) {
    double v = 0.0;
    for (size_t k = 0; k < n; ++k) v += a[k] * b[k];
    return v;
}

double normInf(const Vec& v) {
    double m = 0.0;
    for (double e : v) m = std::max(m, std::fabs(e));
    return m;
}

// The cone K over the rows of G past the equations: blocks of the
// orthant (size 1 each) and second-order cones, each with its Nesterov-Todd
// scaling W (W z = W^-1 s = lambda).
class Cones {
public:
    Cones(size_t first, size_t nonneg, const std::vector<int>& socs) : first_(first), orthant_(nonneg) {
        size_t at = first + nonneg;
        for (int k : socs) {
            soc_.push_back({at, static_cast<size_t>(k)});
            at += k;
        }
        end_ = at;
        w_.assign(nonneg, 1.0);
        scal_.resize(soc_.size());
    }

    size_t first() const { return first_; }
    size_t end() const { return end_; }
    double degree() const { return static_cast<double>(orthant_ + soc_.size()); }

    // The least "eigenvalue" of v over the cones: how far it is inside.
    double minEigen(const Vec& v) const {
        double m = std::numeric_limits<double>::infinity();
        for (size_t i = first_; i < first_ + orthant_; ++i) m = std::min(m, v[i]);
        for (const Block& b : soc_) m = std::min(m, v[b.at] - tailNorm(v, b));
        return m;
    }

    // v += a e (e the identity of the cones).
    void shift(Vec& v, double a) const {
        for (size_t i = first_; i < first_ + orthant_; ++i) v[i] += a;
        for (const Block& b : soc_) v[b.at] += a;
    }

    // The largest step a with v + a d in the cones (infinity when any).
    double maxStep(const Vec& v, const Vec& d) const {
        double step = std::numeric_limits<double>::infinity();
        for (size_t i = first_; i < first_ + orthant_; ++i)
            if (d[i] < 0.0) step = std::min(step, -v[i] / d[i]);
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

    // The scaling at (s, z), both inside the cones, and lambda = W z.
    bool scale(const Vec& s, const Vec& z, Vec& lambda) {
        for (size_t k = 0; k < orthant_; ++k) {
            const size_t i = first_ + k;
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
            w.v.assign(b.size, 0.0);
            for (size_t k = 0; k < b.size; ++k)
                w.v[k] = (sv[k] / sn + (k == 0 ? 1.0 : -1.0) * zv[k] / zn) / (2.0 * gamma);
            const double norm = std::sqrt(2.0 * (w.v[0] + 1.0));
            w.v[0] += 1.0;
            for (double& e : w.v) e /= norm;
            applyBlock(w, zv, &lambda[b.at], b.size, false);
        }
        return true;
    }

    // out = W v (or W^-1 v) over the cone rows.
    void applyW(const Vec& v, Vec& out, bool inverse) const {
        for (size_t k = 0; k < orthant_; ++k) {
            const size_t i = first_ + k;
            out[i] = inverse ? v[i] / w_[k] : v[i] * w_[k];
        }
        for (size_t c = 0; c < soc_.size(); ++c) applyBlock(scal_[c], &v[soc_[c].at], &out[soc_[c].at], soc_[c].size, inverse);
    }

    // out = u o v (the Jordan product) over the cone rows.
    void product(const Vec& u, const Vec& v, Vec& out) const {
        for (size_t i = first_; i < first_ + orthant_; ++i) out[i] = u[i] * v[i];
        for (const Block& b : soc_) {
            const double* x = &u[b.at];
            const double* y = &v[b.at];
            const double head = dot(x, y, b.size);
            for (size_t k = 1; k < b.size; ++k) out[b.at + k] = x[0] * y[k] + y[0] * x[k];
            out[b.at] = head;
        }
    }

    // out solves lambda o out = v over the cone rows.
    void divide(const Vec& lambda, const Vec& v, Vec& out) const {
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

    // Visits W'W: f(row, col, value) for the upper triangle of each block.
    template <typename F>
    void forEachScalingSquare(F&& f) const {
        for (size_t k = 0; k < orthant_; ++k) f(first_ + k, first_ + k, w_[k] * w_[k]);
        for (size_t c = 0; c < soc_.size(); ++c) {
            const Block& b = soc_[c];
            const Scaling& w = scal_[c];
            // W = beta (2 v v' - J); W^2 = beta^2 (4 v v' (v'v) - 2 v v' J - 2 J v v' + I).
            const double vv = dot(w.v.data(), w.v.data(), b.size);
            for (size_t j = 0; j < b.size; ++j)
                for (size_t i = 0; i <= j; ++i) {
                    const double ji = j == 0 ? 1.0 : -1.0, ii = i == 0 ? 1.0 : -1.0;
                    double e = 4.0 * w.v[i] * w.v[j] * vv - 2.0 * w.v[i] * w.v[j] * (ji + ii);
                    if (i == j) e += 1.0;
                    f(b.at + i, b.at + j, w.beta * w.beta * e);
                }
        }
    }

    // The (row, column) of each entry forEachScalingSquare visits, in its order.
    template <typename F>
    void forEachScalingIndex(F&& f) const {
        for (size_t k = 0; k < orthant_; ++k) f(first_ + k, first_ + k);
        for (const Block& b : soc_)
            for (size_t j = 0; j < b.size; ++j)
                for (size_t i = 0; i <= j; ++i) f(b.at + i, b.at + j);
    }

    template <typename F>
    void forEachSocBlock(F&& f) const {
        for (const Block& b : soc_) f(b.at, b.size);
    }

private:
    struct Block {
        size_t at, size;
    };
    struct Scaling {
        double beta = 1.0;
        Vec v;
    };

    static double tailNorm(const Vec& v, const Block& b) {
        return std::sqrt(dot(&v[b.at + 1], &v[b.at + 1], b.size - 1));
    }
    static double jordanNorm(const double* v, size_t n) {
        const double t = std::sqrt(dot(v + 1, v + 1, n - 1));
        return std::sqrt(std::max(0.0, (v[0] - t) * (v[0] + t)));
    }
    // The first a > 0 where qa a^2 + qb a + qc (qc >= 0) reaches 0.
    static double smallestPositiveRoot(double qa, double qb, double qc, double x0, double y0) {
        const double inf = std::numeric_limits<double>::infinity();
        if (qc <= 0.0) return (y0 < 0.0 || x0 <= 0.0) ? 0.0 : inf;
        if (qa == 0.0) return qb < 0.0 ? -qc / qb : inf;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0) return inf;
        const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
        double best = inf;
        for (double r : {q / qa, q != 0.0 ? qc / q : inf})
            if (r > 0.0) best = std::min(best, r);
        return best;
    }
    // out = W x for one block (W^-1 with inverse): beta (2 v (v'x) - J x),
    // or (2 J v (v'J x) - J x) / beta.
    static void applyBlock(const Scaling& w, const double* x, double* out, size_t n, bool inverse) {
        Vec tmp(x, x + n);
        if (!inverse) {
            const double vx = dot(w.v.data(), tmp.data(), n);
            for (size_t k = 0; k < n; ++k) out[k] = w.beta * (2.0 * w.v[k] * vx - (k == 0 ? 1.0 : -1.0) * tmp[k]);
        } else {
            double vjx = w.v[0] * tmp[0];
            for (size_t k = 1; k < n; ++k) vjx -= w.v[k] * tmp[k];
            for (size_t k = 0; k < n; ++k) {
                const double jk = k == 0 ? 1.0 : -1.0;
                out[k] = (2.0 * jk * w.v[k] * vjx - jk * tmp[k]) / w.beta;
            }
        }
    }

    size_t first_, orthant_, end_ = 0;
    std::vector<Block> soc_;
    Vec w_;
    std::vector<Scaling> scal_;
};

// The KKT matrix [P G'; G -H] (H the scaling's W'W on the cone rows, 0 on
// the equations) with its pattern fixed, its factor, and solves refined
// against the unregularised matrix.
class Kkt {
public:
    Kkt(const ConicProblem& p, const Cones& cones) : n_(p.n), m_(p.numRows()), cones_(cones) {
        const size_t dim = n_ + m_;
        std::vector<std::vector<std::pair<int, int>>> cols(dim);  // (row, source) per column
        // Sources: >= 0 an entry of P, kG - k an entry of G, kH a scaling entry.
        for (size_t k = 0; k < p.pVal.size(); ++k)
            if (p.pRow[k] != p.pCol[k]) cols[p.pCol[k]].push_back({p.pRow[k], static_cast<int>(k)});
        for (size_t i = 0; i < m_; ++i)
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k)
                cols[n_ + i].push_back({p.gIndex[k], -2 - k});
        cones.forEachSocBlock([&](size_t at, size_t size) {
            for (size_t j = 0; j < size; ++j)
                for (size_t i = 0; i < j; ++i) cols[n_ + at + j].push_back({static_cast<int>(n_ + at + i), -1});
        });
        UpperCsc& a = matrix_;
        a.dim = static_cast<int>(dim);
        sign_.assign(dim, 1);
        for (size_t j = 0; j < dim; ++j) {
            auto& c = cols[j];
            std::sort(c.begin(), c.end());
            for (size_t k = 0; k < c.size(); ++k) {
                if (!a.index.empty() && a.start.back() < static_cast<int>(a.index.size()) &&
                    a.index.back() == c[k].first && source_.back() != -1 && c[k].second != -1) {
                    extra_.push_back({static_cast<int>(a.index.size()) - 1, c[k].second});
                    continue;  // a repeated entry adds to the first
                }
                a.index.push_back(c[k].first);
                source_.push_back(c[k].second);
            }
            a.index.push_back(static_cast<int>(j));
            source_.push_back(-1);
            diagonal_.push_back(static_cast<int>(a.index.size()) - 1);
            a.start.push_back(static_cast<int>(a.index.size()));
            if (j >= n_) sign_[j] = -1;
        }
        a.value.assign(a.index.size(), 0.0);
        // The fixed entries: P and G.
        fixed_.assign(a.index.size(), 0.0);
        auto sourceValue = [&](int src) {
            return src >= 0 ? p.pVal[src] : p.gValue[-2 - src];
        };
        for (size_t k = 0; k < source_.size(); ++k)
            if (source_[k] != -1) fixed_[k] = sourceValue(source_[k]);
        for (const auto& [k, src] : extra_) fixed_[k] += sourceValue(src);
        pDiagonal_.assign(n_, 0.0);
        for (size_t k = 0; k < p.pVal.size(); ++k)
            if (p.pRow[k] == p.pCol[k]) pDiagonal_[p.pRow[k]] += p.pVal[k];
        // Where each scaling entry goes, in the order forEachScalingSquare visits them.
        std::vector<int> position(dim, -1);
        size_t filled = dim;
        cones.forEachScalingIndex([&](size_t row, size_t col) {
            const size_t j = n_ + col;
            if (j != filled) {
                for (int k = a.start[j]; k < a.start[j + 1]; ++k) position[a.index[k]] = k;
                filled = j;
            }
            scalingSlot_.push_back(position[n_ + row]);
        });
        ldl_.analyse(a);
    }

    // The matrix with the scaling H (identity on cone rows when `identity`)
    // factored.
    void factor(bool identity) {
        UpperCsc& a = matrix_;
        a.value = fixed_;
        for (size_t j = 0; j < n_; ++j) a.value[diagonal_[j]] = pDiagonal_[j];
        size_t slot = 0;
        if (identity) {
            for (size_t i = cones_.first(); i < m_; ++i) a.value[diagonal_[n_ + i]] = -1.0;
        } else {
            cones_.forEachScalingSquare([&](size_t, size_t, double v) { a.value[scalingSlot_[slot++]] -= v; });
        }
        true_ = a.value;
        // Static regularisation keeps the equations' zero block and a flat
        // objective factorable; refinement takes it out again.
        for (size_t j = 0; j < n_ + m_; ++j) a.value[diagonal_[j]] += sign_[j] * 1e-9;
        ldl_.factor(a, sign_, 1e-13, 1e-7);
        std::swap(a.value, true_);  // matrix_ holds the true values, true_ the regularised
    }

    // b := K^-1 b, refined.
    void solve(Vec& b) {
        const Vec rhs = b;
        ldl_.solve(b);
        Vec r(b.size());
        double last = std::numeric_limits<double>::infinity();
        for (int it = 0; it < 8; ++it) {
            std::fill(r.begin(), r.end(), 0.0);
            matrix_.multiplyAdd(b, r);
            for (size_t k = 0; k < r.size(); ++k) r[k] = rhs[k] - r[k];
            const double err = normInf(r);
            if (err <= 1e-13 * (1.0 + normInf(rhs)) || err >= last / 2.0) break;
            last = err;
            ldl_.solve(r);
            for (size_t k = 0; k < r.size(); ++k) b[k] += r[k];
        }
    }

private:
    size_t n_, m_;
    const Cones& cones_;
    UpperCsc matrix_;
    std::vector<int> source_, diagonal_, scalingSlot_;
    std::vector<std::pair<int, int>> extra_;
    std::vector<signed char> sign_;
    Vec fixed_, pDiagonal_, true_;
    SparseLdl ldl_;
};

// Rows of G scaled to unit largest entry (a cone's rows by one factor, so
// that the cone stays one): G and h scaled, and the factors.
Vec equilibrate(ConicProblem& p) {
    const size_t m = p.numRows();
    Vec d(m, 1.0);
    auto rowMax = [&](size_t i) {
        double v = 0.0;
        for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) v = std::max(v, std::fabs(p.gValue[k]));
        return v;
    };
    const size_t socStart = p.zero + p.nonneg;
    for (size_t i = 0; i < socStart; ++i) {
        const double v = rowMax(i);
        if (v > 0.0) d[i] = 1.0 / v;
    }
    size_t at = socStart;
    for (int size : p.socs) {
        double v = 0.0;
        for (int k = 0; k < size; ++k) v = std::max(v, rowMax(at + k));
        for (int k = 0; k < size; ++k) d[at + k] = v > 0.0 ? 1.0 / v : 1.0;
        at += size;
    }
    for (size_t i = 0; i < m; ++i) {
        for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) p.gValue[k] *= d[i];
        p.h[i] *= d[i];
    }
    return d;
}

// An iterate whose residuals and gap are within this (relative) is worth
// returning when the method stops short of its tolerance.
constexpr double kUsefulMerit = 1e-6;

}  // namespace

ConicSolution solveConic(const ConicProblem& original, const ConicSettings& settings) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    ConicProblem p = original;
    const Vec scale = equilibrate(p);
    const size_t n = p.n, m = p.numRows(), first = p.zero;
    Cones cones(first, p.nonneg, p.socs);
    ConicSolution out;
    Kkt kkt(p, cones);

    auto multiplyP = [&](const Vec& x, Vec& y) {
        std::fill(y.begin(), y.end(), 0.0);
        for (size_t k = 0; k < p.pVal.size(); ++k) {
            y[p.pRow[k]] += p.pVal[k] * x[p.pCol[k]];
            if (p.pRow[k] != p.pCol[k]) y[p.pCol[k]] += p.pVal[k] * x[p.pRow[k]];
        }
    };
    // y = G x, and x' = G' z added to y2.
    auto multiplyG = [&](const Vec& x, Vec& y) {
        for (size_t i = 0; i < m; ++i) {
            double v = 0.0;
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) v += p.gValue[k] * x[p.gIndex[k]];
            y[i] = v;
        }
    };
    auto addGt = [&](const Vec& z, Vec& y) {
        for (size_t i = 0; i < m; ++i)
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) y[p.gIndex[k]] += p.gValue[k] * z[i];
    };

    Vec x(n, 0.0), s(m, 0.0), z(m, 0.0);
    // The start: [P G'; G -I] [x; z] = [-c; h] (0 for the equations'
    // block), s = -z, each moved inside the cones.
    kkt.factor(true);
    {
        Vec rhs(n + m);
        for (size_t j = 0; j < n; ++j) rhs[j] = -p.c[j];
        for (size_t i = 0; i < m; ++i) rhs[n + i] = p.h[i];
        kkt.solve(rhs);
        std::copy(rhs.begin(), rhs.begin() + n, x.begin());
        std::copy(rhs.begin() + n, rhs.end(), z.begin());
        for (size_t i = first; i < m; ++i) s[i] = -z[i];
        for (Vec* v : {&s, &z}) {
            const double t = -cones.minEigen(*v);
            if (t >= -1e-8 * std::max(1.0, normInf(*v))) cones.shift(*v, 1.0 + t);
        }
    }
    const double hNorm = std::max(1.0, normInf(p.h)), cNorm = std::max(1.0, normInf(p.c));
    Vec px(n), rx(n), gx(m), rz(m), lambda(m, 0.0), dx(n), dz(m), ds(m), u(m), wdz(m), winvds(m), tmp(m), rhs(n + m);

    // Solves the Newton system for complementarity target bs (over the cone
    // rows: lambda o (W dz + W^-1 ds) = bs) and residuals rx, rz.
    auto newton = [&](const Vec& bs) {
        cones.divide(lambda, bs, u);
        cones.applyW(u, tmp, false);
        for (size_t j = 0; j < n; ++j) rhs[j] = -rx[j];
        for (size_t i = 0; i < m; ++i) rhs[n + i] = -rz[i] - (i >= first ? tmp[i] : 0.0);
        kkt.solve(rhs);
        std::copy(rhs.begin(), rhs.begin() + n, dx.begin());
        std::copy(rhs.begin() + n, rhs.end(), dz.begin());
        // ds = W (u - W dz)
        cones.applyW(dz, wdz, false);
        for (size_t i = first; i < m; ++i) tmp[i] = u[i] - wdz[i];
        cones.applyW(tmp, ds, false);
        for (size_t i = 0; i < first; ++i) ds[i] = 0.0;
    };
    auto stepTo = [&](double cap) {
        const double a = std::min(cones.maxStep(s, ds), cones.maxStep(z, dz));
        return std::min(cap, a);
    };

    // The best iterate so far, by its largest relative residual or gap:
    // where rounding ends the progress, the answer is that iterate.
    struct Iterate {
        Vec x, s, z;
        double pres = 1e100;
    } best;
    double bestMerit = std::numeric_limits<double>::infinity();
    int sinceBest = 0;
    for (int it = 0;; ++it) {
        out.iterations = it;
        multiplyP(x, px);
        multiplyG(x, gx);
        rx = px;
        for (size_t j = 0; j < n; ++j) rx[j] += p.c[j];
        addGt(z, rx);
        for (size_t i = 0; i < m; ++i) rz[i] = gx[i] + s[i] - p.h[i];
        const double gap = dot(s.data() + first, z.data() + first, m - first);
        const double pcost = 0.5 * dot(x.data(), px.data(), n) + dot(p.c.data(), x.data(), n);
        const double dcost = -0.5 * dot(x.data(), px.data(), n) - dot(p.h.data(), z.data(), m);
        const double pres = normInf(rz) / hNorm, dres = normInf(rx) / cNorm;
        const double size = std::max(1.0, std::min(std::fabs(pcost), std::fabs(dcost)));
        const double relgap = std::max(gap, std::fabs(pcost - dcost)) / size;
        const double tol = settings.tolerance;
        out.primalResidual = pres;
        if (!std::isfinite(pres + dres + relgap)) {
            out.status = ConicStatus::Failed;
            break;
        }
        if (pres <= tol && dres <= tol && relgap <= tol) {
            out.status = ConicStatus::Optimal;
            break;
        }
        const double merit = std::max({pres, dres, relgap});
        if (merit < bestMerit) {
            best = {x, s, z, pres};
            sinceBest = merit < bestMerit * 0.99 ? 0 : sinceBest + 1;
            bestMerit = merit;
        } else if (++sinceBest >= 8) {
            out.status = ConicStatus::Stalled;
            break;
        }
        if (normInf(x) > 1e13 || normInf(z) > 1e13) {
            out.status = ConicStatus::Failed;
            break;
        }
        if (it >= settings.maxIterations) {
            out.status = ConicStatus::IterationLimit;
            break;
        }
        if (std::chrono::duration<double>(Clock::now() - begun).count() > settings.timeLimit) {
            out.status = ConicStatus::TimeLimit;
            break;
        }
        if (settings.stop && settings.stop()) {
            out.status = ConicStatus::Interrupted;
            break;
        }
        if (!cones.scale(s, z, lambda)) {
            out.status = ConicStatus::Failed;
            break;
        }
        kkt.factor(false);
        const double mu = gap / std::max(1.0, cones.degree());
        // Predictor: the affine direction, toward complementarity 0.
        Vec bs(m, 0.0);
        cones.product(lambda, lambda, bs);
        for (size_t i = first; i < m; ++i) bs[i] = -bs[i];
        newton(bs);
        const double affine = stepTo(1.0);
        const double sigma = std::pow(1.0 - affine, 3.0);
        // Corrector: the second-order term and the centring.
        cones.applyW(ds, winvds, true);
        cones.applyW(dz, wdz, false);
        Vec second(m, 0.0), squared(m, 0.0);
        cones.product(winvds, wdz, second);
        cones.product(lambda, lambda, squared);
        for (size_t i = first; i < m; ++i) bs[i] = -squared[i] - second[i];
        cones.shift(bs, sigma * mu);
        newton(bs);
        const double step = std::min(1.0, 0.99 * stepTo(std::numeric_limits<double>::infinity()));
        if (!(step > 0.0)) {
            out.status = ConicStatus::Stalled;
            break;
        }
        for (size_t j = 0; j < n; ++j) x[j] += step * dx[j];
        for (size_t i = 0; i < m; ++i) {
            z[i] += step * dz[i];
            s[i] += step * ds[i];
        }
    }
    const bool stopped = out.status == ConicStatus::TimeLimit || out.status == ConicStatus::Interrupted ||
                         out.status == ConicStatus::IterationLimit;
    if (out.status != ConicStatus::Optimal && !stopped && bestMerit <= kUsefulMerit) {
        out.status = ConicStatus::Stalled;
        x = std::move(best.x);
        s = std::move(best.s);
        z = std::move(best.z);
        out.primalResidual = best.pres;
    }
    // Back to the rows as given: s_i = s~_i / d_i, z_i = d_i z~_i.
    for (size_t i = 0; i < m; ++i) {
        s[i] /= scale[i];
        z[i] *= scale[i];
    }
    out.x = std::move(x);
    out.s = std::move(s);
    out.z = std::move(z);
    return out;
}

}  // namespace vdl
