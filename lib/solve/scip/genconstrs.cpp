// The general constraints in SCIP's own constraint kinds and expressions,
// without the big-M values the HiGHS reformulations need (so variables
// without finite bounds are fine):
//   MAX, MIN    r >= v_i (<= for MIN) and binaries b_i, one of them 1, with
//               the indicators b_i = 1 => r <= v_i (>= for MIN); the
//               constant is one more v_i; r held to the range that the
//               v_i's bounds imply
//   ABS         |x| - r = 0 as an expression
//   AND, OR     SCIP's and/or constraints over binaries
//   NORM        1-norm sum |x_i| - r = 0; 2-norm sqrt(sum x_i^2) - r = 0;
//               infinity-norm the MAX of a_i = |x_i|; 0-norm r = sum b_i
//               with, as bound disjunctions, b_i = 0 => x_i = 0 and b_i = 1
//               => |x_i| >= eps (1 for an integer x_i; a continuous value
//               within 10 FeasibilityTol of 0 counts as 0)
//   INDICATOR   SCIP's indicator: binary = 1 => a'x <= b, a row >= negated,
//               an equation as two, trigger 0 through the negated binary
#include <algorithm>
#include <cmath>

#include "reform/solver_model.h"
#include "solve/scip/build.h"
#include "store/errors.h"
#include "store/genconstr.h"

namespace vdl::scip {
namespace {

struct Range {
    double low, high;
};

struct Natives {
    VDLmodel* model;
    const ModelState& s;
    const SolverLp& lp;
    ProblemBuilder& b;
    const std::vector<Var*>& vars;
    SolverModel names{model};  // refusals name the constraint as the reformulations do

    std::vector<Var*> operands(const GenConstr& g) const {
        std::vector<Var*> v;
        for (int j : mergedOperands(g)) v.push_back(vars[j]);
        return v;
    }

    // The range of column j's values (a semi-continuous or semi-integer one may also be 0).
    Range range(int j) const {
        const ColumnType type = lp.typeOf(j);
        if (type != ColumnType::SemiContinuous && type != ColumnType::SemiInteger)
            return {lp.colLower[j], lp.colUpper[j]};
        return {std::min(lp.colLower[j], 0.0), std::max(lp.colUpper[j], 0.0)};
    }

    std::vector<Range> ranges(const GenConstr& g) const {
        std::vector<Range> r;
        for (int j : mergedOperands(g)) r.push_back(range(j));
        return r;
    }

    // r = max(args, constant) for sign 1, min for -1; a constant of
    // infinite size is none.  `within` holds the args' ranges.
    int extremum(Var* r, const std::vector<Var*>& args, std::vector<Range> within, double constant, int sign) {
        const bool hasConstant = std::fabs(constant) < kInfinity;
        if (args.empty() && !hasConstant)
            return names.refuse(VDL_ERROR_INVALID_ARGUMENT, "has neither arguments nor a finite constant");
        const double sg = sign;
        std::vector<Var*> picks;
        for (Var* v : args) {
            b.linear("", {r, v}, {sg, -sg}, 0.0, kInfinity);
            picks.push_back(b.newBinary());
            b.indicator("", picks.back(), {r, v}, {sg, -sg}, 0.0);
        }
        if (hasConstant) {
            b.linear("", {r}, {sg}, sg * constant, kInfinity);
            picks.push_back(b.newBinary());
            b.indicator("", picks.back(), {r}, {sg}, sg * constant);
            within.push_back({constant, constant});
        }
        b.linear("", picks, std::vector<double>(picks.size(), 1.0), 1.0, 1.0);
        impliedRange(r, within, sign);
        return 0;
    }

    // The range of max (min) of values within `within`, as a row on r:
    // SCIP's propagation never derives the side that only the indicators
    // hold (one at a time), and without it a product with r has no finite
    // relaxation (spatial branching without end on a model settled at once).
    void impliedRange(Var* r, const std::vector<Range>& within, int sign) {
        const double none = -sign * kInfinity;
        Range hull{none, none};
        for (const Range& w : within) {
            hull.low = sign > 0 ? std::max(hull.low, w.low) : std::min(hull.low, w.low);
            hull.high = sign > 0 ? std::max(hull.high, w.high) : std::min(hull.high, w.high);
        }
        if (std::fabs(hull.low) < kInfinity || std::fabs(hull.high) < kInfinity)
            b.linear("", {r}, {1.0}, std::max(hull.low, -kInfinity), std::min(hull.high, kInfinity));
    }

    // sum of f(x_i) - r = 0 with f the absolute value or the square root of the sum of squares.
    void normEquation(const GenConstr& g, bool euclidean) {
        std::vector<ExprRef> parts;
        for (Var* x : operands(g)) parts.push_back(euclidean ? b.power(b.var(x), 2.0) : b.abs(b.var(x)));
        ExprRef total = b.sum(parts, std::vector<double>(parts.size(), 1.0));
        std::vector<ExprRef> terms;
        terms.push_back(euclidean ? b.power(total, 0.5) : std::move(total));
        terms.push_back(b.var(vars[g.resvar]));
        b.nonlinear(g.name.c_str(), b.sum(terms, {1.0, -1.0}), 0.0, 0.0);
    }

    int maxNorm(const GenConstr& g) {
        std::vector<Var*> a;
        std::vector<Range> within;
        for (int j : mergedOperands(g)) {
            Var* x = vars[j];
            const Range xs = range(j);
            within.push_back({0.0, std::max(std::fabs(xs.low), std::fabs(xs.high))});
            a.push_back(b.newVar("", 0.0, within.back().high, 0.0, kContinuous));
            std::vector<ExprRef> terms;
            terms.push_back(b.abs(b.var(x)));
            terms.push_back(b.var(a.back()));
            b.nonlinear("", b.sum(terms, {1.0, -1.0}), 0.0, 0.0);
        }
        return extremum(vars[g.resvar], a, std::move(within), 0.0, 1);  // the norm of nothing is 0
    }

    void zeroNorm(const GenConstr& g) {
        const double feasTol = dblParam(s.env, ParamId::FeasibilityTol);
        std::vector<Var*> sum{vars[g.resvar]};
        std::vector<double> coefs{-1.0};
        for (int j : g.vars) {
            Var* x = vars[j];
            Var* z = b.newBinary();
            const double eps = s.cols.vtype[j] == 'C' || s.cols.vtype[j] == 'S' ? 10.0 * feasTol : 1.0;
            b.disjunction({z, x}, {kLower, kUpper}, {1.0, 0.0});
            b.disjunction({z, x}, {kLower, kLower}, {1.0, 0.0});
            b.disjunction({z, x, x}, {kUpper, kUpper, kLower}, {0.0, -eps, eps});
            sum.push_back(z);
            coefs.push_back(1.0);
        }
        b.linear(g.name.c_str(), sum, coefs, 0.0, 0.0);
    }

    int norm(const GenConstr& g) {
        const double which = normWhich(g);
        if (which == 0.0) {
            zeroNorm(g);
            return 0;
        }
        if (which >= kInfinity) return maxNorm(g);
        if (g.vars.empty()) {
            b.linear(g.name.c_str(), {vars[g.resvar]}, {1.0}, 0.0, 0.0);
            return 0;
        }
        normEquation(g, which == 2.0);
        return 0;
    }

    int indicator(const GenConstr& g) {
        if (int rc = names.needBinary(g.resvar)) return rc;
        Var* z = indicatorValue(g) == 0 ? b.negated(vars[g.resvar]) : vars[g.resvar];
        const double rhs = indicatorRhs(g);
        for (const double sign : {1.0, -1.0}) {
            if ((sign > 0 && g.sense == '>') || (sign < 0 && g.sense == '<')) continue;
            std::vector<double> a(g.coeffs);
            for (double& v : a) v *= sign;
            b.indicator(g.name.c_str(), z, operands(g), std::move(a), sign * rhs);
        }
        return 0;
    }

    int logical(const GenConstr& g) {
        if (int rc = names.needBinary(g.resvar)) return rc;
        for (int j : g.vars)
            if (int rc = names.needBinary(j)) return rc;
        b.logical(g.type == kGenAnd, g.name.c_str(), vars[g.resvar], operands(g));
        return 0;
    }

    int add(const GenConstr& g) {
        switch (g.type) {
            case kGenMax:
            case kGenMin:
                return extremum(vars[g.resvar], operands(g), ranges(g), genConstant(g), g.type == kGenMax ? 1 : -1);
            case kGenAbs: normEquation(g, false); return 0;
            case kGenAnd:
            case kGenOr: return logical(g);
            case kGenNorm: return norm(g);
            case kGenIndicator: return indicator(g);
            default: return 0;
        }
    }
};

}  // namespace
}  // namespace vdl::scip

namespace vdl {

bool scipTakesNatively(const GenConstr& g) {
    switch (g.type) {
        case kGenMax:
        case kGenMin:
        case kGenAbs:
        case kGenAnd:
        case kGenOr:
        case kGenNorm:
        case kGenIndicator: return true;
        default: return false;
    }
}

}  // namespace vdl

namespace vdl::scip {

int addNativeGenConstrs(VDLmodel* model, const SolverLp& lp, ProblemBuilder& b, const std::vector<Var*>& vars) {
    Natives n{model, *model->state, lp, b, vars};
    for (const auto& [index, g] : lp.genConstrs) {
        n.names.setSubject(genConstrSubject(g, index));
        if (lostVariable(g))
            return n.names.refuse(VDL_ERROR_NOT_SUPPORTED, "lost a variable it was defined by and cannot be solved");
        if (int rc = n.add(g)) return rc;
    }
    return 0;
}

}  // namespace vdl::scip
