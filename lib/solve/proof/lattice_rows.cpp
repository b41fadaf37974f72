// The lattice test of rows over integer columns (lattice_rows.h).
#include "solve/proof/lattice_rows.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

#include "solve/proof/solution_check.h"
#include "store/env.h"

namespace vdl {
namespace {

// Integer magnitudes kept below 2^62, so that a sum of two stays in range.
constexpr double kLargest = 4611686018427387904.0;  // 2^62

bool integerValued(char vtype) { return vtype == 'B' || vtype == 'I' || vtype == 'N'; }

// The least e >= 0 with v 2^e an integer (v finite, not 0): v is m 2^k
// with m an odd integer, and e = max(0, -k).
int binaryPlaces(double v) {
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(v), &exponent);  // v = mantissa 2^exponent, mantissa in [0.5, 1)
    int places = 0;
    while (mantissa != std::floor(mantissa)) {  // at most 53 doublings, each exact
        mantissa *= 2.0;
        ++places;
    }
    return std::max(0, places - exponent);
}

// The exact integers 2^e a_j for the least common e, or none when one of
// them would reach 2^62.
std::optional<std::vector<std::int64_t>> scaledExactly(const std::vector<double>& a, int& places) {
    places = 0;
    for (double v : a) places = std::max(places, binaryPlaces(v));
    std::vector<std::int64_t> out;
    out.reserve(a.size());
    for (double v : a) {
        const double scaled = std::ldexp(v, places);  // exact: a power of two
        if (std::fabs(scaled) >= kLargest) return std::nullopt;
        out.push_back(static_cast<std::int64_t>(scaled));
    }
    return out;
}

// Why row i admits no integer point, or "".  A continuous column with
// finite bounds (a range's own variable, say) shifts the interval the
// integer columns' part must meet by the values its term takes; one with
// an infinite bound lets the row through.
std::string rowVerdict(const ModelState& s, size_t i, double feasTol, double intTol) {
    const Rows& r = s.rows;
    auto [lower, upper] = r.interval(i);
    if (lower <= -kInfinity || upper >= kInfinity) return "";
    const double sides = std::max({1.0, std::fabs(lower), std::fabs(upper)});
    std::vector<double> a;
    double weight = 0.0, continuous = 0.0;
    for (size_t k = r.beg[i]; k < r.beg[i + 1]; ++k) {
        const size_t j = static_cast<size_t>(r.ind[k]);
        const double v = r.val[k];
        if (v == 0.0) continue;
        if (integerValued(s.cols.vtype[j])) {
            a.push_back(v);
            weight += std::fabs(v);
            continue;
        }
        const auto [lb, ub] = s.cols.bounds(j);
        const double hullLow = s.cols.vtype[j] == 'S' ? std::min(lb, 0.0) : lb;
        const double hullHigh = s.cols.vtype[j] == 'S' ? std::max(ub, 0.0) : ub;
        if (hullLow <= -kInfinity || hullHigh >= kInfinity) return "";
        lower -= std::max(v * hullLow, v * hullHigh);
        upper -= std::min(v * hullLow, v * hullHigh);
        continuous += std::fabs(v);
    }
    if (a.empty()) return "";
    int places = 0;
    const auto scaled = scaledExactly(a, places);
    if (!scaled) return "";
    std::int64_t g = 0;
    for (std::int64_t v : *scaled) g = std::gcd(g, v < 0 ? -v : v);
    // The integer part's values are the multiples of step = g / 2^places; a
    // point integral within IntFeasTol moves them by at most IntFeasTol *
    // weight, and continuous columns within FeasibilityTol of their bounds
    // by FeasibilityTol times their coefficients.
    const double step = std::ldexp(static_cast<double>(g), -places);
    const double margin = 10.0 * feasTol * std::max({sides, std::fabs(lower), std::fabs(upper)}) +
                          intTol * weight + feasTol * continuous;
    const double low = (lower - margin) / step, high = (upper + margin) / step;
    if (!(std::fabs(low) < kLargest && std::fabs(high) < kLargest)) return "";
    if (std::ceil(low) <= std::floor(high)) return "";
    char text[200];
    std::snprintf(text, sizeof text,
                  " takes only multiples of %.17g over its integer columns, none within [%.17g, %.17g]", step,
                  lower, upper);
    return "constraint " + elementLabel(r.name[i].view(), "R", i) + text;
}

}  // namespace

std::string latticeInfeasibleRow(const ModelState& s, const SolveSettings& settings) {
    const double feasTol = settings.feasibilityTol, intTol = settings.intFeasTol;
    for (size_t i = 0; i < s.kind(ElemKind::Constr).count; ++i)
        if (std::string why = rowVerdict(s, i, feasTol, intTol); !why.empty()) return why;
    return "";
}

}  // namespace vdl
