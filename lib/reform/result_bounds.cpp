// The ranges general constraints imply for the columns they define
// (result_bounds.h): one rule per kind, applied in rounds until nothing
// narrows.
#include "reform/result_bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "reform/solver_model.h"
#include "solve/model/integer_bounds.h"
#include "store/env.h"
#include "store/genconstr.h"
#include "store/genconstr_func.h"

namespace vdl {
namespace {

// A chain of results stated in the model's order settles in one round, and
// each constraint stated before the one defining its operand costs one more;
// a cycle of continuous results may narrow a little in every round.
constexpr int kMaxRounds = 8;

struct Range {
    double lo, hi;
};

constexpr Range kFree{-kInfinity, kInfinity};

// The range of |v| for v within r.
Range absRange(Range r) {
    if (r.lo >= 0.0) return r;
    if (r.hi <= 0.0) return {-r.hi, -r.lo};
    return {0.0, std::max(-r.lo, r.hi)};
}

// The range of the largest (sign 1) or least (sign -1) of values within
// `values`; free for none.
Range extremeOf(const std::vector<Range>& values, int sign) {
    if (values.empty()) return kFree;
    Range out = values.front();
    for (const Range& v : values) {
        out.lo = sign > 0 ? std::max(out.lo, v.lo) : std::min(out.lo, v.lo);
        out.hi = sign > 0 ? std::max(out.hi, v.hi) : std::min(out.hi, v.hi);
    }
    return out;
}

class Derivation {
public:
    Derivation(const ModelState& s, const SolveSettings& settings, ColumnRanges& ranges)
        : s_(s), r_(ranges), intTol_(settings.intFeasTol), feasTol_(settings.feasibilityTol) {}

    // One round over the general constraints; whether any range narrowed.
    bool round() {
        bool narrowed = false;
        for (size_t k = 0; k < s_.kind(ElemKind::GenConstr).count; ++k) {
            const GenConstr& g = s_.genconstrs[k];
            if (lostVariable(g)) continue;
            narrowed |= g.type == kGenIndicator ? indicator(g) : narrow(g.resvar, implied(g));
        }
        return narrowed;
    }

private:
    Range of(int col) const { return {r_.lo[col], r_.hi[col]}; }

    bool binary(int col) const {
        const char type = s_.cols.vtype[col];
        return (type == 'B' || type == 'I') && r_.lo[col] >= 0.0 && r_.hi[col] <= 1.0;
    }

    // What g implies for its result column; free where nothing.
    Range implied(const GenConstr& g) const {
        switch (g.type) {
            case kGenMax: return extremum(g, 1);
            case kGenMin: return extremum(g, -1);
            case kGenAbs: return absRange(of(g.vars[0]));
            case kGenAnd: return logical(g, -1);  // the least operand
            case kGenOr: return logical(g, 1);    // the greatest
            case kGenNorm: return norm(g);
            case kGenPwl: return oneArgumentFault(g) ? kFree : pwl(g);
            default: return kFree;
        }
    }

    // MAX (sign 1) or MIN (-1) of the operands and the constant, a constant
    // at infinity on the other side being none.
    Range extremum(const GenConstr& g, int sign) const {
        std::vector<Range> values;
        for (int j : g.vars) values.push_back(of(j));
        const double c = genConstant(g);
        if (std::fabs(c) < kInfinity) values.push_back({c, c});
        else if (sign * c > 0.0) return kFree;
        return extremeOf(values, sign);
    }

    // AND and OR of binaries (anything else is refused when solved); of none
    // they are 1 and 0.
    Range logical(const GenConstr& g, int sign) const {
        std::vector<Range> values;
        for (int j : g.vars) {
            if (!binary(j)) return kFree;
            values.push_back(of(j));
        }
        if (values.empty()) return sign < 0 ? Range{1.0, 1.0} : Range{0.0, 0.0};
        return extremeOf(values, sign);
    }

    Range norm(const GenConstr& g) const {
        const double which = normWhich(g);
        if (which == 0.0) return zeroNorm(g);
        const bool maximum = which >= kInfinity;
        if (!maximum && which != 1.0 && which != 2.0) return kFree;
        std::vector<Range> sizes;
        for (int j : maximum ? mergedOperands(g) : g.vars) sizes.push_back(absRange(of(j)));
        if (sizes.empty()) return {0.0, 0.0};  // the norm of nothing
        if (maximum) return extremeOf(sizes, 1);
        // Sums in long double, their bounds rounded outward.
        const bool euclidean = which == 2.0;
        long double low = 0.0L, high = 0.0L;
        for (const Range& a : sizes) {
            low += euclidean ? static_cast<long double>(a.lo) * a.lo : a.lo;
            high += euclidean ? static_cast<long double>(a.hi) * a.hi : a.hi;
        }
        if (euclidean) {
            low = std::sqrt(low);
            high = std::sqrt(high);
        }
        return {roundOutward(low, -1), roundOutward(high, 1)};
    }

    // The count of operands that are not 0: at least those whose range keeps
    // clear of what the solve counts as 0 (a continuous value within 10
    // FeasibilityTol of it, scip/genconstrs.cpp), at most those whose range
    // is not 0 alone.
    Range zeroNorm(const GenConstr& g) const {
        Range count{0.0, 0.0};
        for (int j : g.vars) {
            const Range v = of(j);
            const char type = s_.cols.vtype[j];
            const double zero = type == 'C' || type == 'S' ? 10.0 * feasTol_ : 0.0;
            if (v.lo > zero || v.hi < -zero) count.lo += 1.0;
            if (v.lo < 0.0 || v.hi > 0.0) count.hi += 1.0;
        }
        return count;
    }

    Range pwl(const GenConstr& g) const {
        const Range x = of(g.vars[0]);
        if (x.lo > x.hi) return kFree;
        const auto [least, greatest] = pwlRange(pwlBreakpoints(g), x.lo, x.hi);
        return {least, greatest};
    }

    // An indicator binary z whose row the bounds never let hold (by more
    // than the feasibility tolerance) when z equals its value takes the
    // other value.
    bool indicator(const GenConstr& g) {
        const int z = g.resvar, value = indicatorValue(g);
        const double rhs = indicatorRhs(g);
        if (!binary(z) || SolverModel::infinite(rhs)) return false;
        double least = 0.0, most = 0.0;  // of the row's activity
        for (size_t k = 0; k < g.vars.size(); ++k) {
            const Range x = of(g.vars[k]);
            const double a = g.coeffs[k];
            const double low = a > 0 ? x.lo : x.hi, high = a > 0 ? x.hi : x.lo;
            least = SolverModel::infinite(low) ? -kInfinity : least + a * low;
            most = SolverModel::infinite(high) ? kInfinity : most + a * high;
        }
        const double margin = feasTol_ * std::max(1.0, std::fabs(rhs));
        const bool never = (g.sense != '>' && least > rhs + margin) || (g.sense != '<' && most < rhs - margin);
        return never && narrow(z, {1.0 - value, 1.0 - value});
    }

    // Narrows col's range to what it has within d, rounded inward for an
    // integer column; not a semi-continuous column's, nor where d misses it.
    bool narrow(int col, Range d) {
        const char type = s_.cols.vtype[col];
        if (type == 'S' || type == 'N') return false;
        double lo = SolverModel::infinite(d.lo) ? -kInfinity : d.lo;
        double hi = SolverModel::infinite(d.hi) ? kInfinity : d.hi;
        if (type == 'B' || type == 'I') {
            if (lo > -kInfinity) lo = std::ceil(lo - intTol_);
            if (hi < kInfinity) hi = std::floor(hi + intTol_);
        }
        lo = std::max(lo, r_.lo[col]);
        hi = std::min(hi, r_.hi[col]);
        if (!(lo <= hi) || (lo == r_.lo[col] && hi == r_.hi[col])) return false;
        r_.lo[col] = lo;
        r_.hi[col] = hi;
        return true;
    }

    const ModelState& s_;
    ColumnRanges& r_;
    const double intTol_, feasTol_;
};

}  // namespace

ColumnRanges derivedRanges(const ModelState& s, const SolveSettings& settings) {
    const size_t n = s.kind(ElemKind::Var).count;
    const double intTol = settings.intFeasTol;
    ColumnRanges ranges;
    ranges.lo.resize(n);
    ranges.hi.resize(n);
    ranges.heldByRows.assign(n, 0);
    for (size_t k = 0; k < s.kind(ElemKind::GenConstr).count; ++k)
        if (s.genconstrs[k].type == kGenPwl && s.genconstrs[k].resvar >= 0) ranges.heldByRows[s.genconstrs[k].resvar] = 1;
    for (size_t j = 0; j < n; ++j) {
        auto [lb, ub] = engineBounds(s.cols, j, intTol);
        if (s.cols.vtype[j] == 'S' || s.cols.vtype[j] == 'N') {
            lb = std::min(lb, 0.0);
            ub = std::max(ub, 0.0);
        }
        ranges.lo[j] = lb;
        ranges.hi[j] = ub;
    }
    Derivation derivation(s, settings, ranges);
    for (int k = 0; k < kMaxRounds && derivation.round(); ++k) {
    }
    return ranges;
}

double roundOutward(long double v, int direction) {
    const double d = static_cast<double>(v);
    // Where long double is no wider than double, nothing shows the rounding.
    const bool exact = LDBL_MANT_DIG > DBL_MANT_DIG && static_cast<long double>(d) == v;
    if (exact || std::isinf(d) || std::isnan(d)) return d;
    return std::nextafter(d, direction > 0 ? HUGE_VAL : -HUGE_VAL);
}

}  // namespace vdl
