// Record layouts per general-constraint kind, as genconstr.h describes them.
#include "store/genconstr_shape.h"

#include <cmath>

#include "store/genconstr_kinds.h"

namespace vdl {
namespace {

constexpr int kAny = -1;

// What a kind's record holds.  Coefficients are either absent or one per
// variable.  The piecewise-linear and function kinds have no adder and no
// solver here; their records only need columns in range and numbers.
struct Layout {
    int minVars, maxVars;  // operands (kAny: no limit)
    bool coeffPerVar;      // one coefficient per variable, else none
    int params;            // exact number of parameters (kAny: any)
    bool sense;            // carries a sense
};

Layout layoutOf(int kind) {
    switch (kind) {
        case kGenMax:
        case kGenMin: return {0, kAny, false, 1, false};
        case kGenAbs: return {1, 1, false, 0, false};
        case kGenAnd:
        case kGenOr: return {0, kAny, false, 0, false};
        case kGenNorm: return {0, kAny, false, 1, false};
        case kGenIndicator: return {0, kAny, true, 2, true};
        default: return {0, kAny, false, kAny, false};
    }
}

bool known(int kind) { return kind >= kGenMax && kind <= kGenIndicator; }

std::string count(size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string kindFault(const GenConstr& g) {
    const Layout l = layoutOf(g.type);
    const std::string kind = genKindName(g.type);
    const size_t nv = g.vars.size();
    if (static_cast<int>(nv) < l.minVars || (l.maxVars != kAny && static_cast<int>(nv) > l.maxVars)) {
        if (l.minVars == l.maxVars) return kind + " takes exactly " + count(l.minVars, "operand") + ", not " +
                                           std::to_string(nv);
        return kind + " takes at least " + count(l.minVars, "operand") + ", not " + std::to_string(nv);
    }
    if (known(g.type)) {
        const size_t wantCoeffs = l.coeffPerVar ? nv : 0;
        if (g.coeffs.size() != wantCoeffs)
            return kind + " needs " + count(wantCoeffs, "coefficient") + ", not " + std::to_string(g.coeffs.size());
    }
    if (l.params != kAny && g.params.size() != static_cast<size_t>(l.params))
        return kind + " needs " + count(l.params, "parameter") + ", not " + std::to_string(g.params.size());
    if (l.sense && !(g.sense == '<' || g.sense == '>' || g.sense == '='))
        return kind + " needs a sense '<', '>' or '='";
    if (!l.sense && known(g.type) && g.sense != 0) return kind + " takes no sense";
    return {};
}

// Values each known kind restricts.
std::string valueFault(const GenConstr& g) {
    if (g.type == kGenNorm) {
        const double which = g.params[0];
        if (!(which == 0.0 || which == 1.0 || which == 2.0 || which >= kInfinity))
            return "NORM needs the norm 0, 1, 2 or infinity, not " + std::to_string(which);
    }
    if (g.type == kGenIndicator && !(g.params[1] == 0.0 || g.params[1] == 1.0))
        return "INDICATOR needs the value 0 or 1 for its binary";
    for (double c : g.coeffs)
        if (!std::isfinite(c) || std::fabs(c) >= kInfinity) return "coefficients must be finite";
    return {};
}

}  // namespace

std::string genConstrShapeFault(const GenConstr& g, size_t numCols) {
    if (!genKindName(g.type)) return "unknown general constraint type " + std::to_string(g.type);
    if (g.resvar < 0 || static_cast<size_t>(g.resvar) >= numCols) return "missing or invalid resultant variable";
    for (int j : g.vars)
        if (j < 0 || static_cast<size_t>(j) >= numCols) return "operand variable out of range";
    for (double v : g.params)
        if (std::isnan(v)) return "NaN parameter";
    for (double v : g.coeffs)
        if (std::isnan(v)) return "NaN coefficient";
    std::string fault = kindFault(g);
    if (fault.empty() && known(g.type)) fault = valueFault(g);
    return fault;
}

}  // namespace vdl
