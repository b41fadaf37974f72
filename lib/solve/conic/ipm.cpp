#include "solve/conic/ipm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "solve/conic/cones.h"
#include "solve/conic/equilibrate.h"
#include "solve/conic/kkt.h"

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

bool allFinite(const Vec& v) {
    return std::all_of(v.begin(), v.end(), [](double e) { return std::isfinite(e); });
}

// The largest entry of v, each divided by scale[i] (times `by`).
double normInfOver(const Vec& v, const Vec& scale, double by = 1.0) {
    double m = 0.0;
    for (size_t i = 0; i < v.size(); ++i) m = std::max(m, std::fabs(v[i] / (scale[i] * by)));
    return m;
}

// The method's products with the (equilibrated) data.
struct Operators {
    const ConicProblem& p;
    void multiplyP(const Vec& x, Vec& y) const {
        std::fill(y.begin(), y.end(), 0.0);
        for (size_t k = 0; k < p.pVal.size(); ++k) {
            y[p.pRow[k]] += p.pVal[k] * x[p.pCol[k]];
            if (p.pRow[k] != p.pCol[k]) y[p.pCol[k]] += p.pVal[k] * x[p.pRow[k]];
        }
    }
    void multiplyG(const Vec& x, Vec& y) const {
        for (size_t i = 0; i < p.numRows(); ++i) {
            double v = 0.0;
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) v += p.gValue[k] * x[p.gIndex[k]];
            y[i] = v;
        }
    }
    void multiplyGt(const Vec& z, Vec& y) const {
        std::fill(y.begin(), y.end(), 0.0);
        for (size_t i = 0; i < p.numRows(); ++i)
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) y[p.gIndex[k]] += p.gValue[k] * z[i];
    }
};

// Steps are this share of the way to the cones' boundary.
constexpr double kStepShare = 0.99;
// Progress has ended when the best measure has not improved by a hundredth
// in this many iterations, or the step has been below kTinyStep this often.
constexpr int kIdleIterations = 10;
constexpr double kTinyStep = 1e-6;
constexpr int kTinySteps = 3;
// Iterates this large (in the equilibrated form) diverge: no optimum.
constexpr double kDiverged = 1e13;

}  // namespace

ConicSolution solveConic(const ConicProblem& original, const ConicSettings& settings) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    ConicSolution out;
    auto timeUp = [&] {
        return std::chrono::duration<double>(Clock::now() - begun).count() > settings.timeLimit;
    };
    auto stopStatus = [&](ConicStatus& status) {
        if (timeUp()) {
            status = ConicStatus::TimeLimit;
            return true;
        }
        if (settings.stop && settings.stop()) {
            status = ConicStatus::Interrupted;
            return true;
        }
        return false;
    };
    ConicStatus stopped = ConicStatus::Failed;
    const std::function<bool()> stopFactor = [&] { return stopStatus(stopped); };

    ConicProblem p = original;
    const Equilibration eq = equilibrate(p);
    const size_t n = p.n, m = p.numRows(), first = p.zero;
    const Operators op{p};
    Cones cones(first, p.nonneg, p.socs);
    KktSystem kkt(p, cones);
    const double cs = eq.cost;

    Vec x(n, 0.0), s(m, 0.0), z(m, 0.0);
    // The start: [P G'; G -I] [x; z] = [-c; h], s = -z on the cone rows,
    // each moved inside the cones.
    if (!kkt.factor(stopFactor)) {
        out.status = stopped;
        return out;
    }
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
    for (size_t i = 0; i < first; ++i) s[i] = 0.0;

    // The sizes of the given (not equilibrated) data.
    const double hNorm = normInfOver(p.h, eq.e), cNorm = normInfOver(p.c, eq.d, cs);
    Vec px(n), gtz(n), rx(n), gx(m), rz(m), lambda(m, 0.0), dx(n), dz(m), ds(m), u(m), wdz(m), winvds(m), tmp(m),
        bs(m), second(m), squared(m);

    // Solves the Newton system for complementarity target bs (over the cone
    // rows: lambda o (W dz + W^-1 ds) = bs) and residuals rx, rz.
    auto newton = [&](const Vec& target) {
        cones.divide(lambda, target, u);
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
    auto stepTo = [&](double cap) { return std::min(cap, std::min(cones.maxStep(s, ds), cones.maxStep(z, dz))); };

    // The best iterate so far by its measure: where rounding ends the
    // progress, the answer is that iterate.
    struct Iterate {
        Vec x, s, z;
        double merit = std::numeric_limits<double>::infinity(), pres = 1e100;
    } best;
    int sinceBest = 0, tinySteps = 0;
    double measured = std::numeric_limits<double>::infinity();  // bestMerit when sinceBest was reset
    const double tol = settings.tolerance;
    for (int it = 0;; ++it) {
        out.iterations = it;
        op.multiplyP(x, px);
        op.multiplyG(x, gx);
        op.multiplyGt(z, gtz);
        for (size_t j = 0; j < n; ++j) rx[j] = px[j] + p.c[j] + gtz[j];
        for (size_t i = 0; i < m; ++i) rz[i] = gx[i] + s[i] - p.h[i];
        // Residuals of the given form, relative to the terms that make them.
        double xNorm = 0.0, sNorm = 0.0;
        for (size_t j = 0; j < n; ++j) xNorm = std::max(xNorm, std::fabs(x[j] * eq.d[j]));
        for (size_t i = 0; i < m; ++i) sNorm = std::max(sNorm, std::fabs(s[i] / eq.e[i]));
        const double pres = normInfOver(rz, eq.e) / (1.0 + std::max({hNorm, xNorm, sNorm}));
        const double dres = normInfOver(rx, eq.d, cs) /
                            (1.0 + std::max({cNorm, normInfOver(px, eq.d, cs), normInfOver(gtz, eq.d, cs)}));
        const double xpx = dot(x.data(), px.data(), n);
        const double pcost = (0.5 * xpx + dot(p.c.data(), x.data(), n)) / cs;
        const double dcost = (-0.5 * xpx - dot(p.h.data(), z.data(), m)) / cs;
        const double complementarity = dot(s.data() + first, z.data() + first, m - first);
        const double gapAbs = std::max(std::fabs(pcost - dcost), complementarity / cs);
        const double gapRel = gapAbs / std::max(1.0, std::min(std::fabs(pcost), std::fabs(dcost)));
        const double merit = std::max({pres, dres, std::min(gapAbs, gapRel)});
        out.primalResidual = normInfOver(rz, eq.e) / std::max(1.0, hNorm);
        // std::max passes over NaN: an iterate with one (a direction that
        // broke down) would measure as exact.
        if (!std::isfinite(merit) || !std::isfinite(pcost) || !std::isfinite(dcost) ||
            !std::isfinite(complementarity)) {
            out.status = ConicStatus::Failed;
            break;
        }
        if (merit < best.merit) {
            best.x = x;
            best.s = s;
            best.z = z;
            best.merit = merit;
            best.pres = out.primalResidual;
        }
        if (merit <= tol) {
            out.status = ConicStatus::Optimal;
            break;
        }
        if (best.merit < 0.99 * measured) {
            measured = best.merit;
            sinceBest = 0;
        } else if (++sinceBest >= kIdleIterations || tinySteps >= kTinySteps) {
            out.status = ConicStatus::ReducedAccuracy;
            break;
        }
        if (normInf(x) > kDiverged || normInf(z) > kDiverged) {
            out.status = ConicStatus::Failed;
            break;
        }
        if (it >= settings.maxIterations) {
            out.status = ConicStatus::IterationLimit;
            break;
        }
        if (stopStatus(out.status)) break;
        if (settings.progress && settings.progress(it, pcost)) {
            out.status = ConicStatus::Interrupted;
            break;
        }
        if (!cones.scale(s, z, lambda)) {
            out.status = ConicStatus::ReducedAccuracy;
            break;
        }
        if (!kkt.factor(stopFactor)) {
            out.status = stopped;
            break;
        }
        const double mu = complementarity / std::max(1.0, cones.degree());
        // Predictor: the affine direction, toward complementarity 0.
        cones.product(lambda, lambda, squared);
        for (size_t i = first; i < m; ++i) bs[i] = -squared[i];
        newton(bs);
        const double affine = stepTo(1.0);
        const double sigma = std::pow(1.0 - affine, 3.0);
        // Corrector: the second-order term and the centring.
        cones.applyW(ds, winvds, true);
        cones.applyW(dz, wdz, false);
        cones.product(winvds, wdz, second);
        for (size_t i = first; i < m; ++i) bs[i] = -squared[i] - second[i];
        cones.shift(bs, sigma * mu);
        newton(bs);
        const double step = std::min(1.0, kStepShare * stepTo(std::numeric_limits<double>::infinity()));
        tinySteps = step < kTinyStep ? tinySteps + 1 : 0;
        // A direction that overflowed (the factor broke down at the cones'
        // boundary) ends the progress: the best iterate is the answer.
        if (!(step > 0.0) || !allFinite(dx) || !allFinite(dz) || !allFinite(ds)) {
            out.status = ConicStatus::ReducedAccuracy;
            break;
        }
        for (size_t j = 0; j < n; ++j) x[j] += step * dx[j];
        for (size_t i = 0; i < m; ++i) {
            z[i] += step * dz[i];
            s[i] += step * ds[i];
        }
    }
    // Short of the tolerance, the best iterate is the answer: within the
    // reduced tolerance it counts, else the method failed (its point kept
    // for what its duals may prove).
    if (out.status != ConicStatus::Optimal && !best.x.empty()) {
        x = std::move(best.x);
        s = std::move(best.s);
        z = std::move(best.z);
        out.primalResidual = best.pres;
        if (out.status == ConicStatus::ReducedAccuracy && best.merit > settings.reducedTolerance)
            out.status = ConicStatus::Failed;
    }
    out.accuracy = best.merit;
    // Back to the given form.
    for (size_t j = 0; j < n; ++j) x[j] *= eq.d[j];
    for (size_t i = 0; i < m; ++i) {
        s[i] /= eq.e[i];
        z[i] *= eq.e[i] / cs;
    }
    out.x = std::move(x);
    out.s = std::move(s);
    out.z = std::move(z);
    return out;
}

}  // namespace vdl
