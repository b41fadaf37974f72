/*
 * Supplies the numbers behind the approximation of y = f(x): values, second derivatives, turning
 * points and domain checks, chosen by the constraint's type. In func.cpp, domainFault() runs first
 * on the finite bounds of x, since the other methods evaluate without checking their argument.
 * approximate() then takes the list from inflections() to cut the interval, value() for the
 * heights of the breakpoints, and the sign of curvature() to decide which way a stretch bends. The
 * object is filled once by its constructor, and its methods are const.
 */
#include "reform/func_values.h"

#include <cmath>

#include "store/genconstr_kinds.h"
#include "store/params.h"

namespace vdl {
namespace {

constexpr double kPi = 3.14159265358979323846;
// At most this many inflection points are listed; a domain holding more
// needs more pieces than any approximation is allowed.
constexpr size_t kMaxInflections = 200000;
// A polynomial's f'' is sampled this often to find where it changes sign.
constexpr int kPolySamples = 4096;
// Beyond this size x values lie too far apart to tell the periods of sin,
// cos and tan apart (and the count of periods stops being exact).
constexpr double kLargestPeriodicX = 1e15;

// Saturates at the extremes: at x = -1000 exp overflows to infinity and the quotient is 0, at x =
// 1000 it is 1.
double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// offset + k * period strictly inside (lo, hi).
std::vector<double> periodic(double lo, double hi, double offset, double period) {
    std::vector<double> out;
    // The first k gives a point at or just below lo, which the strict test drops. For sin on [1,
    // 7], k starts at 0: 0 is dropped, 3.14 and 6.28 are listed, and 9.42 ends the loop. The size
    // test ends it at kMaxInflections + 1 points, a count approximate() refuses.
    for (double k = std::floor((lo - offset) / period); out.size() <= kMaxInflections; ++k) {
        const double x = offset + k * period;
        if (x >= hi) break;
        if (x > lo) out.push_back(x);
    }
    return out;
}

bool isWhole(double a) { return a == std::floor(a); }

}  // namespace

// A polynomial keeps its whole parameter list; other types keep just the first parameter, the base
// or exponent a. Without parameters a_ stays 0.
UnivariateFunction::UnivariateFunction(const GenConstr& g) : type_(g.type) {
    if (type_ == kGenPoly) p_ = g.params;
    else if (!g.params.empty()) a_ = g.params[0];
}

double UnivariateFunction::value(double x) const {
    switch (type_) {
        case kGenPoly: {
            double v = 0.0;
            // Horner's rule: coefficients 2, -3, 1 at x = 2 give 2, then 1, then 3.
            for (double c : p_) v = v * x + c;
            return v;
        }
        case kGenExp: return std::exp(x);
        case kGenExpA: return std::pow(a_, x);
        case kGenLog: return std::log(x);
        case kGenLogA: return std::log(x) / std::log(a_);
        case kGenPow: return std::pow(x, a_);
        case kGenSin: return std::sin(x);
        case kGenCos: return std::cos(x);
        case kGenTan: return std::tan(x);
        // Any type without a case above is evaluated as logistic too, so a new kind needs its own
        // case here and in curvature().
        default: return logistic(x);
    }
}

double UnivariateFunction::curvature(double x) const {
    switch (type_) {
        case kGenPoly: {
            // Horner's rule for f and its first two derivatives together.
            double v = 0.0, d1 = 0.0, d2 = 0.0;
            for (double c : p_) {
                // The order matters: d2 needs the old d1, and d1 the old v. For x^3 at x = 2 the
                // loop ends with v = 8, d1 = 12, d2 = 12.
                d2 = d2 * x + 2.0 * d1;
                d1 = d1 * x + v;
                v = v * x + c;
            }
            return d2;
        }
        case kGenExp: return std::exp(x);
        case kGenExpA: return std::log(a_) * std::log(a_) * std::pow(a_, x);
        case kGenLog: return -1.0 / (x * x);
        // A base below 1 has a negative logarithm, which makes f convex instead of concave.
        case kGenLogA: return -1.0 / (x * x * std::log(a_));
        case kGenPow: return a_ * (a_ - 1.0) * std::pow(x, a_ - 2.0);
        case kGenSin: return -std::sin(x);
        case kGenCos: return -std::cos(x);
        case kGenTan: {
            const double c = std::cos(x);
            return 2.0 * std::tan(x) / (c * c);
        }
        default: {
            const double s = logistic(x);
            return s * (1.0 - s) * (1.0 - 2.0 * s);
        }
    }
}

std::vector<double> UnivariateFunction::inflections(double lo, double hi) const {
    switch (type_) {
        case kGenSin:
        case kGenTan: return periodic(lo, hi, 0.0, kPi);
        case kGenCos: return periodic(lo, hi, kPi / 2, kPi);
        case kGenPow:
        // For these two kinds f'' can change sign only at 0.
        case kGenLogistic: return lo < 0.0 && hi > 0.0 ? std::vector<double>{0.0} : std::vector<double>{};
        case kGenPoly: break;
        // Exponentials and logarithms bend one way on their whole domain.
        default: return {};
    }
    // A polynomial: sign changes of f'' on a fine grid, each narrowed down
    // by bisection.
    std::vector<double> out;
    // Fewer than four coefficients mean degree 2 at most, where f'' is constant.
    if (p_.size() < 4) return out;
    const double step = (hi - lo) / kPolySamples;
    double left = lo, fl = curvature(lo);
    for (int k = 1; k <= kPolySamples; ++k) {
        const double right = k == kPolySamples ? hi : lo + k * step, fr = curvature(right);
        if ((fl < 0.0 && fr > 0.0) || (fl > 0.0 && fr < 0.0)) {
            double a = left, b = right, fa = fl;
            // Keeps f'' at a on its starting side of zero while the bracket halves, up to 80
            // times.
            for (int it = 0; it < 80 && b - a > 0.0; ++it) {
                const double m = 0.5 * (a + b), fm = curvature(m);
                if ((fa < 0.0) == (fm < 0.0)) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                }
            }
            const double x = 0.5 * (a + b);
            // The ends stay out because bisected() adds lo and hi itself.
            if (x > lo && x < hi) out.push_back(x);
        }
        left = right;
        fl = fr;
    }
    return out;
}

std::string UnivariateFunction::domainFault(double lo, double hi) const {
    const bool periodicKind = type_ == kGenSin || type_ == kGenCos || type_ == kGenTan;
    // Written as a negated "within" test so that a NaN bound is refused as well.
    if (periodicKind && !(std::fabs(lo) <= kLargestPeriodicX && std::fabs(hi) <= kLargestPeriodicX)) {
        const char* name = type_ == kGenSin ? "sin" : type_ == kGenCos ? "cos" : "tan";
        return std::string(name) + " needs the bounds of x within [-1e15, 1e15], but they are [" + formatDouble(lo) +
               ", " + formatDouble(hi) + "]";
    }
    switch (type_) {
        case kGenLog:
        case kGenLogA:
            if (lo <= 0.0) return "the logarithm needs x > 0, but the lower bound of x is " + formatDouble(lo);
            return "";
        case kGenPow:
            // Whole negative exponents work on either side of 0: x^-2 passes on [1, 3] and [-3,
            // -1] but not on [-1, 1]. Fractional ones need x > 0, or x >= 0 when positive, because
            // pow gives NaN for a negative base.
            if (a_ < 0.0 && isWhole(a_) && lo <= 0.0 && hi >= 0.0)
                return "x^" + formatDouble(a_) + " needs x other than 0, but the bounds of x include 0";
            if (a_ < 0.0 && !isWhole(a_) && lo <= 0.0)
                return "x^" + formatDouble(a_) + " needs x > 0, but the lower bound of x is " + formatDouble(lo);
            if (a_ > 0.0 && !isWhole(a_) && lo < 0.0)
                return "x^" + formatDouble(a_) + " needs x >= 0, but the lower bound of x is " + formatDouble(lo);
            return "";
        case kGenTan: {
            // The first pole at or above lo: for lo = 2 it is 4.71, so [2, 4] passes and [2, 5] is
            // refused.
            const double pole = kPi / 2 + std::ceil((lo - kPi / 2) / kPi) * kPi;
            if (pole <= hi) return "tan has a pole at x = " + formatDouble(pole) + " within the bounds of x";
            return "";
        }
        default: return "";
    }
}

}  // namespace vdl
