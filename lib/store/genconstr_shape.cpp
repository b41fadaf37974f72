// Record layouts per general-constraint kind, as genconstr.h describes them.
#include "store/genconstr_shape.h"

#include <cmath>

#include "store/genconstr_func.h"
#include "store/genconstr_kinds.h"

namespace vdl {
namespace {

// Tests a constraint record in stages and returns the first fault as text. General checks of type
// and column ranges come first, then the counts from a per-kind table, and last the values. The
// order matters: the value stage indexes parameters whose presence the count stage has
// established.
constexpr int kAny = -1;

// What a kind's record holds.  Coefficients are either absent or one per
// variable.  The parameters of the one-argument kinds (PWL .. LOGISTIC) are
// checked by their own rule, oneArgumentFault.
struct Layout {
    int minVars, maxVars;  // operands (kAny: no limit)
    bool coeffPerVar;      // one coefficient per variable, else none
    int params;            // exact number of parameters (kAny: any)
    bool sense;            // carries a sense
};

// The default covers the one-argument kinds only because genConstrShapeFault rejects unknown types
// before asking for a layout.
Layout layoutOf(int kind) {
    switch (kind) {
        case kGenMax:
        case kGenMin: return {0, kAny, false, 1, false};
        case kGenAbs: return {1, 1, false, 0, false};
        case kGenAnd:
        case kGenOr: return {0, kAny, false, 0, false};
        case kGenNorm: return {0, kAny, false, 1, false};
        case kGenIndicator: return {0, kAny, true, 2, true};
        default: return {1, 1, false, kAny, false};  // PWL .. LOGISTIC
    }
}

std::string count(size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Compares sizes and the sense alone, so it never reads an element that might be absent.
std::string kindFault(const GenConstr& g) {
    const Layout l = layoutOf(g.type);
    const size_t nv = g.vars.size();
    if (static_cast<int>(nv) < l.minVars || (l.maxVars != kAny && static_cast<int>(nv) > l.maxVars)) {
        // Equal limits give the "exactly" wording: ABS with two operands yields "takes exactly 1
        // operand, not 2".
        if (l.minVars == l.maxVars) return "takes exactly " + count(l.minVars, "operand") + ", not " + std::to_string(nv);
        return "takes at least " + count(l.minVars, "operand") + ", not " + std::to_string(nv);
    }
    const size_t wantCoeffs = l.coeffPerVar ? nv : 0;
    if (g.coeffs.size() != wantCoeffs)
        return "needs " + count(wantCoeffs, "coefficient") + ", not " + std::to_string(g.coeffs.size());
    if (l.params != kAny && g.params.size() != static_cast<size_t>(l.params))
        return "needs " + count(l.params, "parameter") + ", not " + std::to_string(g.params.size());
    if (l.sense && !(g.sense == '<' || g.sense == '>' || g.sense == '='))
        return "needs a sense '<', '>' or '='";
    // For kinds without a sense the field must be 0, so a leftover '<' is an error.
    if (!l.sense && g.sense != 0) return "takes no sense";
    return {};
}

// Values each kind restricts.
std::string valueFault(const GenConstr& g) {
    if (isOneArgumentKind(g.type)) {
        const char* fault = oneArgumentFault(g);
        return fault ? fault : "";
    }
    // Only NaN is refused here, since an infinite parameter can be legal, as for the infinity
    // norm.
    for (double v : g.params)
        if (std::isnan(v)) return "has a NaN parameter";
    if (g.type == kGenNorm) {
        const double which = g.params[0];
        // Any value from kInfinity upwards counts as the infinity norm, while 3 is refused.
        if (!(which == 0.0 || which == 1.0 || which == 2.0 || which >= kInfinity))
            return "needs the norm 0, 1, 2 or infinity, not " + std::to_string(which);
    }
    if (g.type == kGenIndicator && !(g.params[1] == 0.0 || g.params[1] == 1.0))
        return "needs the value 0 or 1 for its binary";
    for (double c : g.coeffs)
        if (infiniteCoefficient(c)) return "has a coefficient that is not finite";
    return {};
}

}  // namespace

// Columns must lie in 0 to numCols - 1. The resultant is tested before the cast to size_t, which
// would turn -1 into a huge number.
std::string genConstrShapeFault(const GenConstr& g, size_t numCols) {
    if (!genKindName(g.type)) return "is of an unknown type";
    if (g.resvar < 0 || static_cast<size_t>(g.resvar) >= numCols) return "has no valid resultant variable";
    for (int j : g.vars)
        if (j < 0 || static_cast<size_t>(j) >= numCols) return "has an operand variable out of range";
    for (double v : g.coeffs)
        if (std::isnan(v)) return "has a NaN coefficient";
    std::string fault = kindFault(g);
    // valueFault runs only when the counts are right, as it reads params[0] for NORM and params[1]
    // for INDICATOR.
    return fault.empty() ? valueFault(g) : fault;
}

}  // namespace vdl
