// The rows that keep SOS sets and general constraints along a ray
// (general_directions.h).
#include "solve/proof/general_directions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

// Whether the point x has a value for g's result and every argument.
bool coveredBy(const GenConstr& g, const std::vector<double>& x) {
    auto inside = [&](int j) { return j >= 0 && static_cast<size_t>(j) < x.size(); };
    return inside(g.resvar) && std::all_of(g.vars.begin(), g.vars.end(), inside);
}

// A column not to be chosen again (tried before).
bool isClosed(const GeneralDirections& how, int j) {
    return j >= 0 && how.closed && static_cast<size_t>(j) < how.closed->size() && (*how.closed)[j];
}

// v's entry for column j, 0 where v has none.
double entryOf(const std::vector<double>* v, int j) {
    return v && j >= 0 && static_cast<size_t>(j) < v->size() ? (*v)[j] : 0.0;
}

// An SOS set's members in weight order.
struct SosMembers {
    std::vector<int> cols;
    size_t width;  // how many adjacent members may be nonzero together

    explicit SosMembers(const Sos& set) {
        std::vector<size_t> order(set.ind.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return set.weight[a] < set.weight[b]; });
        for (size_t k : order) cols.push_back(set.ind[k]);
        width = std::min<size_t>(set.type == 2 ? 2 : 1, cols.size());
    }

    // Whether the point (if any) has a value for every member.
    bool within(const std::vector<double>* x) const {
        return !x || std::all_of(cols.begin(), cols.end(),
                                 [&](int j) { return j >= 0 && static_cast<size_t>(j) < x->size(); });
    }

    // The first positions of the windows of `width` adjacent members that
    // hold every member nonzero at the point and no closed member.
    std::vector<size_t> windows(const GeneralDirections& how) const {
        const size_t n = cols.size();
        auto closed = [&](int j) { return isClosed(how, j); };
        std::vector<size_t> open;
        for (size_t first = 0; first + width <= n && width > 0; ++first) {
            bool holds = std::none_of(cols.begin() + first, cols.begin() + first + width, closed);
            for (size_t k = 0; k < n && holds; ++k)
                holds = (k >= first && k < first + width) || std::fabs(entryOf(how.x, cols[k])) <= kTie;
            if (holds) open.push_back(first);
        }
        return open;
    }

    // How far the hint moves the window at `first`.
    double pull(const GeneralDirections& how, size_t first) const {
        double sum = 0.0;
        for (size_t k = first; k < first + width; ++k) sum += std::fabs(entryOf(how.hint, cols[k]));
        return sum;
    }

    // Of the open windows, the one the hint moves most (the first on a tie).
    size_t chosen(const GeneralDirections& how, const std::vector<size_t>& open) const {
        size_t best = open[0];
        for (size_t first : open)
            if (pull(how, first) > pull(how, best)) best = first;
        return best;
    }

    // The members that may move: the chosen window (outer: every open one).
    std::vector<bool> moving(const GeneralDirections& how) const {
        const std::vector<size_t> open = windows(how);
        std::vector<bool> moves(cols.size(), false);
        auto opened = [&](size_t first) { std::fill(moves.begin() + first, moves.begin() + first + width, true); };
        if (how.outer) std::for_each(open.begin(), open.end(), opened);
        else if (!open.empty()) opened(chosen(how, open));
        return moves;
    }
};

// Whether column j of lp has no finite bound in the direction of sign.
bool freeToward(const SolverLp& lp, int j, double sign) {
    return sign > 0.0 ? lp.colUpper[j] >= kInfinity : lp.colLower[j] <= -kInfinity;
}

// A norm other than the 0-, 1- and 2-norm: the infinity norm.
bool infinityNorm(const GenConstr& g) {
    const double which = normWhich(g);
    return which != 0.0 && which != 1.0 && which != 2.0;
}

// sign * r = max over the terms (MAX, MIN, ABS and the infinity norm).  The
// active terms are those as large as the result at the point (every one
// without a point); a ray keeps one of them active, the one the hint
// moves fastest among those not closed.
struct Extremum {
    int r;
    double sign;
    std::vector<Term> terms;

    // The terms of a MAX or MIN (its constant included), an absolute value
    // or an infinity norm (each argument with either sign); none for
    // another kind.
    static Extremum of(const GenConstr& g) {
        Extremum e{g.resvar, g.type == kGenMin ? -1.0 : 1.0, {}};
        if (g.type == kGenMax || g.type == kGenMin) {
            for (int j : mergedOperands(g)) e.terms.push_back({j, e.sign});
            if (std::fabs(genConstant(g)) < kInfinity) e.terms.push_back({-1, e.sign * genConstant(g)});
        } else if (g.type == kGenAbs || (g.type == kGenNorm && infinityNorm(g))) {
            for (int j : g.type == kGenAbs ? std::vector<int>{g.vars[0]} : mergedOperands(g)) {
                e.terms.push_back({j, 1.0});
                e.terms.push_back({j, -1.0});
            }
        }
        return e;
    }

    std::vector<size_t> active(const GeneralDirections& how) const {
        const double result = sign * entryOf(how.x, r);
        const double tie = kTie * std::max(1.0, std::fabs(entryOf(how.x, r)));
        std::vector<size_t> found;
        for (size_t k = 0; k < terms.size(); ++k) {
            const double value = terms[k].col < 0 ? terms[k].coef : terms[k].coef * entryOf(how.x, terms[k].col);
            if (!how.x || std::fabs(value - result) <= tie) found.push_back(k);
        }
        return found;
    }

    // Of the active terms not closed (every active one when all are), the
    // hint's fastest, among equals one that may grow without limit (bounded
    // columns last).  The constant, which cannot be closed, comes only once
    // no column term is left open: a hint whose result grows past every
    // argument (a looser LP's) chooses it before an argument it moves away,
    // which would then never get its turn.
    size_t chosen(const SolverLp& lp, const GeneralDirections& how, const std::vector<size_t>& active) const {
        std::vector<size_t> open;
        for (size_t k : active)
            if (terms[k].col >= 0 && !isClosed(how, terms[k].col)) open.push_back(k);
        if (open.empty())
            for (size_t k : active)
                if (terms[k].col < 0) open.push_back(k);
        if (open.empty()) open = active;
        auto slope = [&](size_t k) { return terms[k].col < 0 ? 0.0 : terms[k].coef * entryOf(how.hint, terms[k].col); };
        auto grows = [&](size_t k) { return terms[k].col >= 0 && freeToward(lp, terms[k].col, terms[k].coef); };
        size_t best = open[0];
        for (size_t k : open)
            if (slope(k) > slope(best) || (slope(k) == slope(best) && grows(k) && !grows(best))) best = k;
        return best;
    }
};

class Writer {
public:
    Writer(DirectionRows& rows, const SolverLp& lp, const GeneralDirections& how)
        : rows_(rows), lp_(lp), how_(how), uses_(lp.numCols(), 0) {
        auto use = [&](int j) {
            if (j >= 0 && static_cast<size_t>(j) < uses_.size()) ++uses_[j];
        };
        for (size_t j = 0; j < lp.numCols(); ++j) uses_[j] += lp.start[j + 1] - lp.start[j];
        for (size_t k = 0; k < lp.quadratic.size(); ++k) use(lp.quadratic.row[k]), use(lp.quadratic.col[k]);
        for (const QConstr& c : lp.quadraticRows) {
            std::for_each(c.lind.begin(), c.lind.end(), use);
            std::for_each(c.q.row.begin(), c.q.row.end(), use);
            std::for_each(c.q.col.begin(), c.q.col.end(), use);
        }
        for (const Sos& set : lp.sos) std::for_each(set.ind.begin(), set.ind.end(), use);
        for (const auto& native : lp.genConstrs) {
            use(native.constraint.resvar);
            std::for_each(native.constraint.vars.begin(), native.constraint.vars.end(), use);
        }
    }

    void add(const GenConstr& g) {
        if (how_.x && !covered(g)) return holdAll(g);
        switch (g.type) {
            case kGenMax:
            case kGenMin: return minMax(g);
            case kGenAbs: return extremum(Extremum::of(g));
            case kGenNorm: return norm(g);
            case kGenIndicator: return indicator(g);
            default: return holdAll(g);
        }
    }

    // The members outside the window that may move keep direction 0.
    void sos(const Sos& set) {
        const SosMembers members(set);
        if (!members.within(how_.x)) {
            for (int j : members.cols) hold(j);
            return;
        }
        const std::vector<bool> moves = members.moving(how_);
        for (size_t k = 0; k < moves.size(); ++k)
            if (!moves[k]) hold(members.cols[k]);
    }

private:
    bool covered(const GenConstr& g) const { return coveredBy(g, *how_.x); }
    double at(int col) const { return how_.x ? (*how_.x)[col] : 0.0; }
    double hinted(int col) const {
        return how_.hint && static_cast<size_t>(col) < how_.hint->size() ? (*how_.hint)[col] : 0.0;
    }
    bool freeToward(int j, double sign) const { return vdl::freeToward(lp_, j, sign); }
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
        const Extremum e = Extremum::of(g);
        if (e.terms.empty()) return hold(g.resvar);
        extremum(e);
    }

    // Every term grows no faster than the result, and one active term (the
    // chosen one) as fast.
    void extremum(const Extremum& e) {
        const std::vector<size_t> active = e.active(how_);
        if (active.empty()) {  // the point does not hold the constraint as far as ties go
            hold(e.r);
            for (const Term& t : e.terms)
                if (t.col >= 0) hold(t.col);
            return;
        }
        auto termRow = [&](const Term& t, double lower, double upper) {
            const int row = rows_.addRow(lower, upper);
            rows_.add(row, e.r, e.sign);
            if (t.col >= 0) rows_.add(row, t.col, -t.coef);
        };
        for (const Term& t : e.terms) termRow(t, 0.0, kInfinity);
        if (how_.outer && active.size() > 1) return;
        termRow(e.terms[e.chosen(lp_, how_, active)], 0.0, 0.0);
    }

    void norm(const GenConstr& g) {
        const double which = normWhich(g);
        const std::vector<int> vars = mergedOperands(g);
        if (vars.empty()) return hold(g.resvar);
        if (which == 0.0) return zeroNorm(g.resvar, vars);
        if (which == 1.0) return sumOfSizes(g.resvar, vars);
        if (which == 2.0) return euclidean(g.resvar, vars);
        extremum(Extremum::of(g));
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
            if (sign == 0.0) {
                const double h = hinted(j);
                sign = h > 0.0 ? 1.0 : h < 0.0 ? -1.0 : freeToward(j, 1.0) || !freeToward(j, -1.0) ? 1.0 : -1.0;
            }
            rows_.add(sum, j, -sign);
            keepSign(j, sign);
        }
    }

    // The arguments move on the line through the origin and their point
    // (or the hint's line where they are at 0), d_v = lambda u with
    // d_r = lambda >= 0: only there is the norm linear along the ray.
    // Outer: d_r >= |d_j| for each argument.  A continuous result that
    // nothing else holds (no row, no other constraint) may take the hint's
    // line from any point: along x + t d with r the norm of its arguments,
    // r stays within a constant of t lambda (the triangle inequality), so
    // the objective still falls without limit.
    void euclidean(int r, const std::vector<int>& vars) {
        std::vector<double> u;
        double size = 0.0;
        for (int j : vars) size += at(j) * at(j);
        size = std::sqrt(size);
        const bool alone = uses_[r] == 1 && lp_.typeOf(r) == ColumnType::Continuous;
        if (how_.x && size > tieOf(r) && !alone) {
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
            if (hintSize > 0.0) {
                for (int j : vars) u.push_back(hinted(j) / hintSize);
            } else {
                u = cheapestAxis(vars);
                if (u.empty()) {
                    hold(r);
                    for (int j : vars) hold(j);
                    return;
                }
            }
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

    // Where the hint leaves the arguments still: the axis of one argument
    // that may move that way without limit, the one whose cost gains most;
    // empty when none may.
    std::vector<double> cheapestAxis(const std::vector<int>& vars) const {
        std::vector<double> u;
        double best = kInfinity;
        for (size_t k = 0; k < vars.size(); ++k)
            for (double sign : {1.0, -1.0}) {
                const double cost = lp_.sense * sign * lp_.cost[vars[k]];
                if (!freeToward(vars[k], sign) || cost >= best) continue;
                best = cost;
                u.assign(vars.size(), 0.0);
                const double times = static_cast<double>(std::count(vars.begin(), vars.end(), vars[k]));
                for (size_t i = 0; i < vars.size(); ++i)
                    if (vars[i] == vars[k]) u[i] = sign / std::sqrt(times);
            }
        return u;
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

private:
    DirectionRows& rows_;
    const SolverLp& lp_;
    const GeneralDirections& how_;
    std::vector<int> uses_;  // per column: its matrix entries and places in other parts
};

// The members of `set` in y that d does not move set to 0 where d moves
// some: one (SOS1), or (SOS2) a moving pair, or a moving member and its
// larger neighbour, stay.
void settleSos(const Sos& set, const std::vector<double>& d, std::vector<double>& y) {
    const std::vector<int> members = SosMembers(set).cols;
    auto inside = [&](int j) { return j >= 0 && static_cast<size_t>(j) < y.size() && static_cast<size_t>(j) < d.size(); };
    if (!std::all_of(members.begin(), members.end(), inside)) return;
    std::vector<bool> keep(members.size(), false);
    size_t moving = 0;
    for (size_t k = 0; k < members.size(); ++k)
        if (d[members[k]] != 0.0) {
            keep[k] = true;
            ++moving;
        }
    if (moving == 0) return;
    if (set.type == 2 && moving == 1) {
        const size_t k = static_cast<size_t>(std::find(keep.begin(), keep.end(), true) - keep.begin());
        const double left = k > 0 ? std::fabs(y[members[k - 1]]) : -1.0;
        const double right = k + 1 < members.size() ? std::fabs(y[members[k + 1]]) : -1.0;
        if (left >= 0.0 || right >= 0.0) keep[left >= right ? k - 1 : k + 1] = true;
    }
    for (size_t k = 0; k < members.size(); ++k)
        if (!keep[k]) y[members[k]] = 0.0;
}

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
    if (std::any_of(lp.sos.begin(), lp.sos.end(),
                    [&](const Sos& set) { return std::any_of(set.ind.begin(), set.ind.end(), infinite); }))
        return true;
    return std::any_of(lp.genConstrs.begin(), lp.genConstrs.end(), [&](const SolverLp::NativeGenConstr& native) {
        const GenConstr& g = native.constraint;
        return movesAlongRay(g) && (infinite(g.resvar) || std::any_of(g.vars.begin(), g.vars.end(), infinite));
    });
}

void addGeneralDirections(DirectionRows& rows, const SolverLp& lp, const GeneralDirections& how) {
    Writer writer(rows, lp, how);
    for (const Sos& set : lp.sos) writer.sos(set);
    for (const auto& native : lp.genConstrs)
        if (movesAlongRay(native.constraint)) writer.add(native.constraint);
}

bool closeChosenWindows(const SolverLp& lp, const GeneralDirections& how, std::vector<bool>& closed) {
    bool any = false;
    for (const Sos& set : lp.sos) {
        const SosMembers members(set);
        const GeneralDirections settled{how.x, how.hint, false, &closed};
        const std::vector<size_t> open = members.windows(settled);
        if (!members.within(how.x) || open.size() < 2) continue;
        const size_t first = members.chosen(settled, open);
        if (members.pull(settled, first) == 0.0) continue;
        for (size_t k = first; k < first + members.width; ++k) closed[members.cols[k]] = true;
        any = true;
    }
    // The chosen term of a MAX, MIN, absolute value or infinity norm, where
    // an active term of another column is left: a bounded argument the hint
    // chose (it barely moves) may stop a ray that a free one carries.
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        const Extremum e = Extremum::of(g);
        if (!movesAlongRay(g) || e.terms.empty() || (how.x && !coveredBy(g, *how.x))) continue;
        const GeneralDirections settled{how.x, how.hint, false, &closed};
        const std::vector<size_t> active = e.active(settled);
        if (active.empty()) continue;
        const int col = e.terms[e.chosen(lp, settled, active)].col;
        const bool other = std::any_of(active.begin(), active.end(), [&](size_t k) {
            return e.terms[k].col != col && !isClosed(settled, e.terms[k].col);
        });
        if (col < 0 || !other) continue;
        closed[col] = true;
        any = true;
    }
    return any;
}

void holdOutsideWindows(SolverLp& lp, const std::vector<double>& hint) {
    const GeneralDirections how{nullptr, &hint, false};
    for (const Sos& set : lp.sos) {
        const SosMembers members(set);
        const std::vector<bool> moves = members.moving(how);
        for (size_t k = 0; k < moves.size(); ++k)
            if (!moves[k]) lp.colLower[members.cols[k]] = lp.colUpper[members.cols[k]] = 0.0;
    }
}

std::vector<double> pointAlong(const SolverLp& lp, const std::vector<double>& x, const std::vector<double>& d,
                               double t) {
    std::vector<double> y(x);
    for (size_t j = 0; j < y.size() && j < d.size(); ++j) {
        y[j] += t * d[j];
        const ColumnType type = lp.typeOf(j);
        if (type == ColumnType::Integer || type == ColumnType::SemiInteger) y[j] = std::round(y[j]);
    }
    for (const Sos& set : lp.sos) settleSos(set, d, y);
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
