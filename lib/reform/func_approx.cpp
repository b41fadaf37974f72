#include "reform/func_approx.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "store/params.h"

namespace vdl {
namespace {

// HiGHS takes values from 1e20 on as infinite.
constexpr double kLargestValue = 1e20;

// The range [low, high] of f(t) minus the chord of one piece.
struct Deviation {
    double low = 0.0, high = 0.0;
    void include(double d) {
        low = std::min(low, d);
        high = std::max(high, d);
    }
    void include(const Deviation& d) {
        include(d.low);
        include(d.high);
    }
};

class Measure {
public:
    Measure(const UnivariateFunction& f, std::vector<double> inflections)
        : f_(f), inflections_(std::move(inflections)) {}

    const std::vector<double>& inflections() const { return inflections_; }

    // The deviation of f from its chord over [a, b].  Between inflection
    // points f - chord is convex or concave, so its extremes are at the ends
    // or at the one inner optimum that a golden-section search finds.
    Deviation piece(double a, double fa, double b, double fb) const {
        Deviation dev;
        if (!(b > a)) return dev;
        const double slope = (fb - fa) / (b - a);
        auto d = [&](double t) { return f_.value(t) - (fa + slope * (t - a)); };
        double s = a;
        auto next = std::upper_bound(inflections_.begin(), inflections_.end(), a);
        while (s < b) {
            const double e = next != inflections_.end() && *next < b ? *next++ : b;
            dev.include(d(s));
            dev.include(d(e));
            // Concave f: look for the largest deviation, convex: the smallest.
            const double sign = f_.curvature(0.5 * (s + e)) < 0.0 ? 1.0 : -1.0;
            dev.include(sign * goldenMax([&](double t) { return sign * d(t); }, s, e));
            s = e;
        }
        return dev;
    }

private:
    template <typename G>
    static double goldenMax(G&& g, double a, double b) {
        const double r = 0.5 * (std::sqrt(5.0) - 1.0);
        double x1 = b - r * (b - a), x2 = a + r * (b - a), g1 = g(x1), g2 = g(x2);
        for (int it = 0; it < 100 && x2 - x1 > 0.0; ++it) {
            if (g1 < g2) {
                a = x1;
                x1 = x2;
                g1 = g2;
                x2 = a + r * (b - a);
                g2 = g(x2);
            } else {
                b = x2;
                x2 = x1;
                g2 = g1;
                x1 = b - r * (b - a);
                g1 = g(x1);
            }
        }
        return std::max(g1, g2);
    }

    const UnivariateFunction& f_;
    std::vector<double> inflections_;
};

// 0 when f(x) is a usable number at every x, else the refusal.
int checkValues(const UnivariateFunction& f, const std::vector<double>& xs, std::string* why) {
    for (double x : xs) {
        const double v = f.value(x);
        if (std::fabs(v) < kLargestValue) continue;
        *why = "takes the value " + formatDouble(v) + " at x = " + formatDouble(x) + ", too large to approximate";
        return VDL_ERROR_NOT_SUPPORTED;
    }
    return 0;
}

int tooManyPieces(std::string* why, const char* rule) {
    *why = std::string("needs more than ") + std::to_string(kMaxFuncPieces) + " pieces " + rule;
    return VDL_ERROR_NOT_SUPPORTED;
}

// `n` pieces of equal width, the last one ending exactly at hi.
std::vector<double> uniform(double lo, double hi, size_t n) {
    std::vector<double> xs(n + 1);
    for (size_t k = 0; k <= n; ++k) xs[k] = k == n ? hi : lo + (hi - lo) * static_cast<double>(k) / n;
    return xs;
}

// Bisects every piece (between inflection points first) until its
// deviation stays within `tol`.
int bisected(const UnivariateFunction& f, const Measure& m, double lo, double hi, double tol, std::vector<double>* xs,
             std::string* why) {
    std::vector<double> ends{lo};
    ends.insert(ends.end(), m.inflections().begin(), m.inflections().end());
    ends.push_back(hi);
    xs->assign(1, lo);
    for (size_t k = 0; k + 1 < ends.size(); ++k) {
        std::vector<std::pair<double, double>> todo{{ends[k + 1], f.value(ends[k + 1])}};
        double a = ends[k], fa = f.value(a);
        while (!todo.empty()) {
            const auto [b, fb] = todo.back();
            const Deviation d = m.piece(a, fa, b, fb);
            const bool tiny = b - a <= 1e-12 * (1.0 + std::fabs(a));
            if (std::max(-d.low, d.high) > tol && !tiny) {
                const double mid = 0.5 * (a + b);
                todo.push_back({mid, f.value(mid)});
                continue;
            }
            xs->push_back(b);
            if (xs->size() > kMaxFuncPieces + 1) return tooManyPieces(why, "to keep the error within FuncPieceError");
            a = b;
            fa = fb;
            todo.pop_back();
        }
    }
    return 0;
}

}  // namespace

int approximate(const UnivariateFunction& f, double lo, double hi, const FuncSettings& settings, Approximation* out,
                std::string* why) {
    const Measure measure(f, f.inflections(lo, hi));
    if (measure.inflections().size() > kMaxFuncPieces) return tooManyPieces(why, "on the bounds of x");
    // Values too large are refused before any piece is chosen: the ends,
    // the inflection points and a grid catch them on every function here.
    std::vector<double> probes = uniform(lo, hi, 1024);
    probes.insert(probes.end(), measure.inflections().begin(), measure.inflections().end());
    if (int rc = checkValues(f, probes, why)) return rc;
    const bool shifted = settings.ratio >= 0.0;
    std::vector<double> xs;
    if (settings.pieces >= 2 || settings.pieces == 1) {
        const double n = settings.pieces >= 2 ? settings.pieces : std::max(1.0, std::ceil((hi - lo) / settings.length));
        if (n > static_cast<double>(kMaxFuncPieces)) return tooManyPieces(why, "of length FuncPieceLength");
        xs = uniform(lo, hi, static_cast<size_t>(n));
    } else if (int rc = bisected(f, measure, lo, hi, shifted ? 0.5 * settings.error : settings.error, &xs, why)) {
        return rc;
    }
    if (xs.size() < 2) xs.push_back(hi);

    if (int rc = checkValues(f, xs, why)) return rc;
    std::vector<double> ys(xs.size());
    for (size_t k = 0; k < xs.size(); ++k) ys[k] = f.value(xs[k]);
    Deviation all;
    for (size_t k = 0; k + 1 < xs.size(); ++k) all.include(measure.piece(xs[k], ys[k], xs[k + 1], ys[k + 1]));
    const double shift = shifted ? all.low + settings.ratio * (all.high - all.low) : 0.0;
    for (double& y : ys) y += shift;
    out->error = std::max(all.high - shift, shift - all.low);
    out->points.x = std::move(xs);
    out->points.y = std::move(ys);
    return 0;
}

}  // namespace vdl
