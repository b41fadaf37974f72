// The rows that keep general constraints along a ray (general_directions.h).
#include "solve/proof/general_directions.h"

#include <algorithm>
#include <cmath>

#include "store/genconstr.h"

namespace vdl {
namespace {

// A value within this of another (relative to the result's size) ties with
// it: an argument as large as the result is active, one as small as 0 has
// no sign.
constexpr double kTie = 1e-5;

// One argument of an extremum: coef * x_col, or the constant coef (col -1).
struct Term {
    int col;
    double coef;
};

class Writer {
public:
    Writer(DirectionRows& rows, const GeneralDirections& how) : rows_(rows), how_(how) {}

    void add(const GenConstr& g) {
        if (how_.x && !covered(g)) return holdAll(g);
        switch (g.type) {
            case kGenMax:
            case kGenMin: return minMax(g);
            case kGenAbs: return extremum(g.resvar, 1.0, {{g.vars[0], 1.0}, {g.vars[0], -1.0}});
            case kGenNorm: return norm(g);
            case kGenIndicator: return indicator(g);
            default: return holdAll(g);
        }
    }

private:
    bool covered(const GenConstr& g) const {
        auto inside = [&](int j) { return j >= 0 && static_cast<size_t>(j) < how_.x->size(); };
        return inside(g.resvar) && std::all_of(g.vars.begin(), g.vars.end(), inside);
    }
    double at(int col) const { return how_.x ? (*how_.x)[col] : 0.0; }
    double hinted(int col) const {
        return how_.hint && static_cast<size_t>(col) < how_.hint->size() ? (*how_.hint)[col] : 0.0;
    }
    double tieOf(int result) const { return kTie * std::max(1.0, std::fabs(at(result))); }

    void hold(int col) {
        const int row = rows_.addRow(0.0, 0.0);
        rows_.add(row, col, 1.0);
    }
    void holdAll(const GenConstr& g) {
        if (g.resvar >= 0) hold(g.resvar);
        for (int j : g.vars) hold(j);
    }
    // sign * d_col >= 0: the argument keeps its sign along the ray.
    void keepSign(int col, double sign) {
        const int row = rows_.addRow(0.0, kInfinity);
        rows_.add(row, col, sign);
    }

    void minMax(const GenConstr& g) {
        const double sign = g.type == kGenMax ? 1.0 : -1.0;
        std::vector<Term> terms;
        for (int j : mergedOperands(g)) terms.push_back({j, sign});
        if (std::fabs(genConstant(g)) < kInfinity) terms.push_back({-1, sign * genConstant(g)});
        if (terms.empty()) return hold(g.resvar);
        extremum(g.resvar, sign, terms);
    }

    // sign * r = max over the terms: every term grows no faster than the
    // result, and one active term (the hint's fastest) as fast.
    void extremum(int r, double sign, const std::vector<Term>& terms) {
        const double result = sign * at(r);
        std::vector<size_t> active;
        for (size_t k = 0; k < terms.size(); ++k) {
            const double value = terms[k].col < 0 ? terms[k].coef : terms[k].coef * at(terms[k].col);
            if (!how_.x || std::fabs(value - result) <= tieOf(r)) active.push_back(k);
        }
        if (active.empty()) {  // the point does not hold the constraint as far as ties go
            hold(r);
            for (const Term& t : terms)
                if (t.col >= 0) hold(t.col);
            return;
        }
        auto termRow = [&](const Term& t, double lower, double upper) {
            const int row = rows_.addRow(lower, upper);
            rows_.add(row, r, sign);
            if (t.col >= 0) rows_.add(row, t.col, -t.coef);
        };
        for (const Term& t : terms) termRow(t, 0.0, kInfinity);
        if (how_.outer && active.size() > 1) return;
        auto slope = [&](size_t k) { return terms[k].col < 0 ? 0.0 : terms[k].coef * hinted(terms[k].col); };
        size_t chosen = active[0];
        for (size_t k : active)
            if (slope(k) > slope(chosen)) chosen = k;
        termRow(terms[chosen], 0.0, 0.0);
    }

    void norm(const GenConstr& g) {
        const double which = normWhich(g);
        const std::vector<int> vars = mergedOperands(g);
        if (vars.empty()) return hold(g.resvar);
        if (which == 0.0) return zeroNorm(g.resvar, vars);
        if (which == 1.0) return sumOfSizes(g.resvar, vars);
        if (which == 2.0) return euclidean(g.resvar, vars);
        std::vector<Term> terms;
        for (int j : vars) {
            terms.push_back({j, 1.0});
            terms.push_back({j, -1.0});
        }
        extremum(g.resvar, 1.0, terms);
    }

    // The sign of an argument at the point, 0 where it is within `tie` of
    // 0 or there is no point.
    double signAt(int col, double tie) const {
        const double v = at(col);
        return !how_.x || std::fabs(v) <= tie ? 0.0 : v > 0.0 ? 1.0 : -1.0;
    }

    // d_r = sum sign_j d_j, each argument keeping its sign; an argument
    // without one gets the hint's, or (outer) a column p_j >= |d_j|.
    void sumOfSizes(int r, const std::vector<int>& vars) {
        const int sum = rows_.addRow(0.0, 0.0);
        rows_.add(sum, r, 1.0);
        for (int j : vars) {
            double sign = signAt(j, tieOf(r));
            if (sign == 0.0 && how_.outer) {
                const int size = rows_.addColumn(0.0, kInfinity);
                rows_.add(sum, size, -1.0);
                for (double s : {1.0, -1.0}) {
                    const int row = rows_.addRow(0.0, kInfinity);
                    rows_.add(row, size, 1.0);
                    rows_.add(row, j, -s);
                }
                continue;
            }
            if (sign == 0.0) sign = hinted(j) >= 0.0 ? 1.0 : -1.0;
            rows_.add(sum, j, -sign);
            keepSign(j, sign);
        }
    }

    // The arguments move on the line through the origin and their point
    // (or the hint's line where they are at 0), d_v = lambda u with
    // d_r = lambda >= 0: only there is the norm linear along the ray.
    // Outer: d_r >= |d_j| for each argument.
    void euclidean(int r, const std::vector<int>& vars) {
        std::vector<double> u;
        double size = 0.0;
        for (int j : vars) size += at(j) * at(j);
        size = std::sqrt(size);
        if (how_.x && size > tieOf(r)) {
            for (int j : vars) u.push_back(at(j) / size);
        } else if (how_.outer) {
            for (int j : vars)
                for (double s : {1.0, -1.0}) {
                    const int row = rows_.addRow(0.0, kInfinity);
                    rows_.add(row, r, 1.0);
                    rows_.add(row, j, -s);
                }
            return;
        } else {
            double hintSize = 0.0;
            for (int j : vars) hintSize += hinted(j) * hinted(j);
            hintSize = std::sqrt(hintSize);
            if (!(hintSize > 0.0)) {
                hold(r);
                for (int j : vars) hold(j);
                return;
            }
            for (int j : vars) u.push_back(hinted(j) / hintSize);
        }
        const int lambda = rows_.addColumn(0.0, kInfinity);
        const int result = rows_.addRow(0.0, 0.0);
        rows_.add(result, r, 1.0);
        rows_.add(result, lambda, -1.0);
        for (size_t k = 0; k < vars.size(); ++k) {
            const int row = rows_.addRow(0.0, 0.0);
            rows_.add(row, vars[k], 1.0);
            rows_.add(row, lambda, -u[k]);
        }
    }
    // The count stays: an argument at 0 stays there, the others keep their
    // sign.  Far along a ray from any point the count no longer changes.
    void zeroNorm(int r, const std::vector<int>& vars) {
        hold(r);
        if (!how_.x) return;
        for (int j : vars) {
            const double sign = signAt(j, kTie);
            if (sign == 0.0) hold(j);
            else keepSign(j, sign);
        }
    }

    // The row holds along the ray where the point switches it on (or,
    // without a point, always): its activity moves toward its side only.
    void indicator(const GenConstr& g) {
        if (how_.x && std::round(at(g.resvar)) != indicatorValue(g)) return;
        const int row = rows_.addRow(g.sense == '<' ? -kInfinity : 0.0, g.sense == '>' ? kInfinity : 0.0);
        for (size_t k = 0; k < g.vars.size(); ++k) rows_.add(row, g.vars[k], g.coeffs[k]);
    }

    DirectionRows& rows_;
    const GeneralDirections& how_;
};

// The result of g at y, or NaN for a kind whose result stays as it is.
double resultAt(const GenConstr& g, const std::vector<double>& y) {
    const std::vector<int> vars = mergedOperands(g);
    switch (g.type) {
        case kGenMax:
        case kGenMin: {
            const bool isMax = g.type == kGenMax;
            double r = std::fabs(genConstant(g)) < kInfinity ? genConstant(g) : isMax ? -kInfinity : kInfinity;
            for (int j : vars) r = isMax ? std::max(r, y[j]) : std::min(r, y[j]);
            return r;
        }
        case kGenAbs: return std::fabs(y[g.vars[0]]);
        case kGenNorm: {
            const double which = normWhich(g);
            double r = 0.0;
            for (int j : vars) {
                if (which == 0.0) r += y[j] != 0.0;
                else if (which == 1.0) r += std::fabs(y[j]);
                else if (which == 2.0) r += y[j] * y[j];
                else r = std::max(r, std::fabs(y[j]));
            }
            return which == 2.0 ? std::sqrt(r) : r;
        }
        default: return NAN;
    }
}

}  // namespace

bool movesAlongRay(const GenConstr& g) {
    switch (g.type) {
        case kGenMax:
        case kGenMin:
        case kGenAbs:
        case kGenNorm:
        case kGenIndicator: return !lostVariable(g);
        default: return false;
    }
}

bool generalsMove(const SolverLp& lp) {
    auto infinite = [&](int j) {
        return j >= 0 && static_cast<size_t>(j) < lp.numCols() &&
               (lp.colLower[j] <= -kInfinity || lp.colUpper[j] >= kInfinity);
    };
    return std::any_of(lp.genConstrs.begin(), lp.genConstrs.end(), [&](const SolverLp::NativeGenConstr& native) {
        const GenConstr& g = native.constraint;
        return movesAlongRay(g) && (infinite(g.resvar) || std::any_of(g.vars.begin(), g.vars.end(), infinite));
    });
}

void addGeneralDirections(DirectionRows& rows, const SolverLp& lp, const GeneralDirections& how) {
    Writer writer(rows, how);
    for (const auto& native : lp.genConstrs)
        if (movesAlongRay(native.constraint)) writer.add(native.constraint);
}

std::vector<double> pointAlong(const SolverLp& lp, const std::vector<double>& x, const std::vector<double>& d,
                               double t) {
    std::vector<double> y(x);
    for (size_t j = 0; j < y.size() && j < d.size(); ++j) {
        y[j] += t * d[j];
        const ColumnType type = lp.typeOf(j);
        if (type == ColumnType::Integer || type == ColumnType::SemiInteger) y[j] = std::round(y[j]);
    }
    auto inside = [&](int j) { return j >= 0 && static_cast<size_t>(j) < y.size(); };
    // A result may be another's argument: passes until nothing changes.
    for (size_t pass = 0; pass <= lp.genConstrs.size(); ++pass) {
        bool changed = false;
        for (const auto& native : lp.genConstrs) {
            const GenConstr& g = native.constraint;
            if (!movesAlongRay(g) || !inside(g.resvar) || !std::all_of(g.vars.begin(), g.vars.end(), inside))
                continue;
            const double r = resultAt(g, y);
            if (std::isnan(r) || r == y[g.resvar]) continue;
            y[g.resvar] = r;
            changed = true;
        }
        if (!changed) break;
    }
    return y;
}

}  // namespace vdl
