// Norms and ABS constraints written as rows over a line through the origin
// (norm_lines.h).
#include "solve/proof/norm_lines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "store/genconstr.h"

namespace vdl {
namespace {

// Whether g is r = ||a|| for a norm homogeneous of degree 1.
bool homogeneousNorm(const GenConstr& g) {
    if (g.type == kGenAbs) return g.vars.size() == 1;
    if (g.type != kGenNorm || g.vars.empty()) return false;
    const double which = normWhich(g);
    return which == 1.0 || which == 2.0 || which >= kInfinity;
}

// The norm g states of the values v (per column) of its operands.
template <class ValueOf>
double normOfValues(const GenConstr& g, ValueOf valueOf) {
    const double which = g.type == kGenAbs ? 1.0 : normWhich(g);
    double total = 0.0;
    for (int j : mergedOperands(g)) {
        const double a = std::fabs(valueOf(j));
        total = which >= kInfinity ? std::max(total, a) : which == 2.0 ? total + a * a : total + a;
    }
    return which == 2.0 ? std::sqrt(total) : total;
}

double normOf(const GenConstr& g, const std::vector<double>& v) {
    return normOfValues(g, [&](int j) { return v[static_cast<size_t>(j)]; });
}

std::vector<int> distinct(std::vector<int> cols) {
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    return cols;
}

// Every column of a general constraint, each once.
std::vector<int> columnsOf(const GenConstr& g) {
    std::vector<int> cols = g.vars;
    cols.push_back(g.resvar);
    return distinct(std::move(cols));
}

// How many general constraints and SOS sets each column is in.
std::map<int, int> usesOf(const SolverLp& lp) {
    std::map<int, int> uses;
    for (const auto& native : lp.genConstrs)
        for (int j : columnsOf(native.constraint)) ++uses[j];
    for (const Sos& set : lp.sos)
        for (int j : distinct(set.ind)) ++uses[j];
    return uses;
}

// Whether g may be put on a line: a norm whose columns are columns of lp
// with finite values at x, its result not among its arguments, and in no
// other general constraint or SOS set (held at x, their columns keep x's
// values, which moving x onto the line would change).
bool movable(const GenConstr& g, const SolverLp& lp, const std::vector<double>& x, const std::map<int, int>& uses) {
    if (!homogeneousNorm(g) || std::find(g.vars.begin(), g.vars.end(), g.resvar) != g.vars.end()) return false;
    for (int j : columnsOf(g))
        if (j < 0 || static_cast<size_t>(j) >= lp.numCols() || static_cast<size_t>(j) >= x.size() ||
            !(std::fabs(x[static_cast<size_t>(j)]) < kInfinity) || uses.at(j) != 1)
            return false;
    return true;
}

// The unit vector of g's argument largest in size at x, with x moved onto
// its axis keeping x's norm (rounded up to a whole step of an integer
// argument), so that the rows on the result keep their sides; false
// (x unchanged) where the moved arguments would leave their bounds (a
// norm the curve need not move, held on its line through x instead).
bool alongAxis(const GenConstr& g, const SolverLp& lp, int largest, std::vector<double>& x, std::vector<double>& u) {
    const auto i = static_cast<size_t>(largest);
    u[i] = std::copysign(1.0, x[i]);
    double t = normOf(g, x) / normOf(g, u);
    if (lp.typeOf(i) == ColumnType::Integer || lp.typeOf(i) == ColumnType::SemiInteger)
        t = std::ceil(t - 1e-9 * std::max(1.0, t));
    for (int j : g.vars) {
        const auto k = static_cast<size_t>(j);
        if (t * u[k] < lp.colLower[k] || t * u[k] > lp.colUpper[k]) {
            u[i] = 0.0;
            return false;
        }
    }
    for (int j : g.vars) x[static_cast<size_t>(j)] = t * u[static_cast<size_t>(j)];
    return true;
}

// The line through x's arguments: u = x on them, save that where some
// argument (not 0) may grow without a bound in x's direction, each that may not
// (a bound on x's side) is set to 0 in u and x where 0 is within its
// bounds (far along the line it would leave them).
void throughPoint(const GenConstr& g, const SolverLp& lp, std::vector<double>& x, std::vector<double>& u) {
    auto bounded = [&](size_t j) {
        return x[j] == 0.0 || (x[j] > 0.0 ? lp.colUpper[j] < kInfinity : lp.colLower[j] > -kInfinity);
    };
    const bool grows =
        std::any_of(g.vars.begin(), g.vars.end(), [&](int j) { return !bounded(static_cast<size_t>(j)); });
    for (int j : g.vars) {
        const auto k = static_cast<size_t>(j);
        if (grows && bounded(k) && lp.colLower[k] <= 0.0 && lp.colUpper[k] >= 0.0) x[k] = 0.0;
        u[k] = x[k];
    }
}

// The line's direction u per column (0 off g's arguments, scaled to norm
// 1), x moved onto it; false (x unchanged) where x's arguments are all 0
// (no line).
bool lineOf(const GenConstr& g, const SolverLp& lp, NormLine line, std::vector<double>& x, std::vector<double>& u) {
    u.assign(x.size(), 0.0);
    int largest = g.vars.front();
    for (int j : g.vars)
        if (std::fabs(x[static_cast<size_t>(j)]) > std::fabs(x[static_cast<size_t>(largest)])) largest = j;
    if (x[static_cast<size_t>(largest)] == 0.0) return false;
    if (line == NormLine::Point || !alongAxis(g, lp, largest, x, u)) throughPoint(g, lp, x, u);
    x[static_cast<size_t>(g.resvar)] = normOf(g, x);
    const double size = normOf(g, u);
    for (double& v : u) v /= size;
    return true;
}

// The linear rows' activities at x.
std::vector<double> activities(const SolverLp& lp, const std::vector<double>& x) {
    std::vector<double> activity(lp.numRows(), 0.0);
    for (size_t j = 0; j < lp.numCols(); ++j)
        for (int e = lp.start[j]; e < lp.start[j + 1]; ++e)
            activity[static_cast<size_t>(lp.index[e])] += lp.value[e] * x[j];
    return activity;
}

// How far activity a lies outside row i's sides, relative to their size.
double rowViolation(const SolverLp& lp, size_t i, double a) {
    const double below = lp.rowLower[i] - a, above = a - lp.rowUpper[i];
    const double side = std::max(std::fabs(a), std::min(std::fabs(lp.rowLower[i]), std::fabs(lp.rowUpper[i])));
    return std::max({0.0, below, above}) / std::max(1.0, side);
}

// Whether moving g's columns `cols` from the values `was` to those in
// `moved` leaves every linear row over them as it was, or within 1e-9 of
// its sides relative to the moved terms (updating `activity`, the rows'
// activities before, where it does).  A line that breaks a row the curve
// does not move (an argument held in its range by rows) would make the
// curve fail where holding g at its point proves the model.  The terms
// count: an engine's point 1e5 out keeps y <= r to within 1e-9 of r's
// size, not of 1, and the line's exact norm moves it by that much.
bool keepsRows(const SolverLp& lp, const std::vector<int>& cols, const std::vector<double>& was,
               const std::vector<double>& moved, std::vector<double>& activity) {
    std::map<size_t, double> after, terms;
    for (size_t k = 0; k < cols.size(); ++k) {
        const auto j = static_cast<size_t>(cols[k]);
        for (int e = lp.start[j]; e < lp.start[j + 1]; ++e) {
            const auto i = static_cast<size_t>(lp.index[e]);
            after.try_emplace(i, activity[i]).first->second += lp.value[e] * (moved[j] - was[k]);
            double& term = terms[i];
            term = std::max({term, std::fabs(lp.value[e] * moved[j]), std::fabs(lp.value[e] * was[k])});
        }
    }
    for (const auto& [i, a] : after)
        if (rowViolation(lp, i, a) > std::max(1e-9 * std::max(1.0, terms[i]), rowViolation(lp, i, activity[i])))
            return false;
    for (const auto& [i, a] : after) activity[i] = a;
    return true;
}

// lp with each general constraint g for which direct(g, x, u) gives a line
// (its direction u per column, scaled to norm 1, x moved onto it) that
// keeps the linear rows (keepsRows) written as the rows a_j - u_j r = 0 and
// the bound r >= 0; the others kept.  False (lp and x unchanged) where no
// constraint is replaced.
template <class Direct>
bool lineNorms(SolverLp& lp, std::vector<double>& x, Direct direct) {
    SolverLp lined = lp;
    std::vector<double> moved = x;
    std::vector<double> activity = activities(lp, x);
    lined.genConstrs.clear();
    bool any = false;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        std::vector<double> u;
        const std::vector<int> cols = columnsOf(g);
        std::vector<double> was(cols.size());
        for (size_t k = 0; k < cols.size(); ++k)
            if (static_cast<size_t>(cols[k]) < moved.size()) was[k] = moved[static_cast<size_t>(cols[k])];
        if (!direct(g, moved, u) || !keepsRows(lp, cols, was, moved, activity)) {
            for (size_t k = 0; k < cols.size(); ++k)
                if (static_cast<size_t>(cols[k]) < moved.size()) moved[static_cast<size_t>(cols[k])] = was[k];
            lined.genConstrs.push_back(native);
            continue;
        }
        const auto r = static_cast<size_t>(g.resvar);
        for (int j : columnsOf(g)) {
            if (static_cast<size_t>(j) == r) continue;
            std::vector<double> row(lp.numCols(), 0.0);
            row[static_cast<size_t>(j)] = 1.0;
            row[r] = -u[static_cast<size_t>(j)];
            appendRow(lined, row, 0.0, 0.0);
        }
        lined.colLower[r] = std::max(lined.colLower[r], 0.0);
        any = true;
    }
    if (!any) return false;
    lp = std::move(lined);
    x = std::move(moved);
    return true;
}

// The norm g states of a sign vector `signs` over `args` (g's arguments,
// each once): its operands counted as g counts them.
double normOfSigns(const GenConstr& g, const std::vector<int>& args, const std::vector<double>& signs) {
    return normOfValues(g, [&](int j) {
        return signs[static_cast<size_t>(std::find(args.begin(), args.end(), j) - args.begin())];
    });
}

// The linear rows over g's columns that g's line alone moves: each with its
// entries on g's arguments and result; rows that a column outside g without
// a bound on a side may follow (and so keep) are left out.
struct MovedRow {
    size_t row;
    std::vector<double> onArgs;  // per argument of `args`
    double onResult = 0.0;
};

// Per row, how many of its columns have no bound on a side (and so may
// follow a line that moves the row).
std::vector<int> freeColumnsPerRow(const SolverLp& lp) {
    std::vector<int> count(lp.numRows(), 0);
    for (size_t j = 0; j < lp.numCols(); ++j) {
        if (lp.colLower[j] > -kInfinity && lp.colUpper[j] < kInfinity) continue;
        for (int e = lp.start[j]; e < lp.start[j + 1]; ++e) ++count[static_cast<size_t>(lp.index[e])];
    }
    return count;
}

std::vector<MovedRow> rowsMovedBy(const GenConstr& g, const std::vector<int>& args, const SolverLp& lp,
                                  const std::vector<int>& freeColumns) {
    const auto r = static_cast<size_t>(g.resvar);
    std::map<size_t, MovedRow> moved;
    for (size_t k = 0; k <= args.size(); ++k) {
        const auto j = k < args.size() ? static_cast<size_t>(args[k]) : r;
        for (int e = lp.start[j]; e < lp.start[j + 1]; ++e) {
            MovedRow& m = moved.try_emplace(static_cast<size_t>(lp.index[e]), MovedRow{}).first->second;
            m.row = static_cast<size_t>(lp.index[e]);
            m.onArgs.resize(args.size(), 0.0);
            if (k < args.size()) m.onArgs[k] += lp.value[e];
            else m.onResult += lp.value[e];
        }
    }
    // Rows with another column that may follow the line: more free columns
    // than g's own free ones in them.
    auto isFree = [&](size_t j) { return lp.colLower[j] <= -kInfinity || lp.colUpper[j] >= kInfinity; };
    std::vector<MovedRow> out;
    for (auto& [row, m] : moved) {
        int own = m.onResult != 0.0 && isFree(r) ? 1 : 0;
        for (size_t k = 0; k < args.size(); ++k) own += m.onArgs[k] != 0.0 && isFree(static_cast<size_t>(args[k]));
        if (freeColumns[row] == own) out.push_back(std::move(m));
    }
    return out;
}

// Whether moving g's arguments by `signs` (and its result by their norm)
// keeps the arguments' bounds and every row of `rows` on its side far
// along: the way a line through the origin must go.
bool keepsSides(const GenConstr& g, const std::vector<int>& args, const std::vector<double>& signs,
                const SolverLp& lp, const std::vector<MovedRow>& rows) {
    for (size_t k = 0; k < args.size(); ++k) {
        const auto j = static_cast<size_t>(args[k]);
        if (signs[k] > 0.0 ? lp.colUpper[j] < kInfinity
                           : signs[k] < 0.0 ? lp.colLower[j] > -kInfinity : lp.colLower[j] > 0.0 || lp.colUpper[j] < 0.0)
            return false;
    }
    const double result = normOfSigns(g, args, signs);
    const double tol = 1e-9 * (1.0 + result);
    for (const MovedRow& m : rows) {
        double along = m.onResult * result;
        for (size_t k = 0; k < args.size(); ++k) along += m.onArgs[k] * signs[k];
        if ((lp.rowUpper[m.row] < kInfinity && along > tol) || (lp.rowLower[m.row] > -kInfinity && along < -tol))
            return false;
    }
    return true;
}

// Every sign vector over args that keepsSides, those of more nonzero
// entries first.
std::vector<std::vector<double>> signLines(const GenConstr& g, const std::vector<int>& args, const SolverLp& lp,
                                           const std::vector<int>& freeColumns) {
    const std::vector<MovedRow> rows = rowsMovedBy(g, args, lp, freeColumns);
    std::vector<std::vector<double>> found;
    size_t count = 1;
    for (size_t i = 0; i < args.size(); ++i) count *= 3;
    for (size_t code = 0; code < count; ++code) {
        std::vector<double> signs(args.size());
        size_t rest = code;
        for (double& v : signs) {
            v = static_cast<double>(rest % 3) - 1.0;
            rest /= 3;
        }
        const bool moves = std::any_of(signs.begin(), signs.end(), [](double v) { return v != 0.0; });
        if (moves && keepsSides(g, args, signs, lp, rows)) found.push_back(std::move(signs));
    }
    auto nonzeros = [](const std::vector<double>& s) {
        return std::count_if(s.begin(), s.end(), [](double v) { return v != 0.0; });
    };
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return nonzeros(a) > nonzeros(b); });
    return found;
}

// x's arguments of g moved to t s for the least t that keeps x's norm,
// their bounds, and each moving argument at least as far out as x has it
// (rows that x keeps through an argument's size, y <= a_j, keep it on the
// line too), a whole number where an argument is integer; u = s / ||s||
// per column.
void ontoSignLine(const GenConstr& g, const std::vector<int>& args, const std::vector<double>& signs,
                  const SolverLp& lp, std::vector<double>& x, std::vector<double>& u) {
    const double size = normOfSigns(g, args, signs);
    double t = std::max(1.0, normOf(g, x) / size);
    bool whole = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const auto j = static_cast<size_t>(args[k]);
        if (signs[k] != 0.0) t = std::max(t, std::fabs(x[j]));
        if (signs[k] > 0.0) t = std::max(t, lp.colLower[j]);
        if (signs[k] < 0.0) t = std::max(t, -lp.colUpper[j]);
        whole = whole || (signs[k] != 0.0 && (lp.typeOf(j) == ColumnType::Integer ||
                                              lp.typeOf(j) == ColumnType::SemiInteger));
    }
    if (whole) t = std::ceil(t);
    u.assign(x.size(), 0.0);
    for (size_t k = 0; k < args.size(); ++k) {
        const auto j = static_cast<size_t>(args[k]);
        x[j] = t * signs[k];
        u[j] = signs[k] / size;
    }
    x[static_cast<size_t>(g.resvar)] = normOf(g, x);
}

// Whether some argument of g has no bound on a side.
bool unboundedArgument(const GenConstr& g, const SolverLp& lp) {
    return std::any_of(g.vars.begin(), g.vars.end(), [&](int j) {
        return lp.colLower[static_cast<size_t>(j)] <= -kInfinity || lp.colUpper[static_cast<size_t>(j)] >= kInfinity;
    });
}

// Whether lowering column r keeps every linear row over it on its sides
// and leaves lp's objective no worse.
bool mayOnlyFall(const SolverLp& lp, size_t r) {
    if (lp.sense * lp.cost[r] < 0.0) return false;
    for (int e = lp.start[r]; e < lp.start[r + 1]; ++e) {
        const auto i = static_cast<size_t>(lp.index[e]);
        if (lp.value[e] > 0.0 ? lp.rowLower[i] > -kInfinity : lp.value[e] < 0.0 && lp.rowUpper[i] < kInfinity)
            return false;
    }
    return true;
}

// Per column, whether it is in lp's quadratic objective or a quadratic row.
std::vector<bool> quadraticColumns(const SolverLp& lp) {
    std::vector<bool> in(lp.numCols(), false);
    auto mark = [&](int j) {
        if (j >= 0 && static_cast<size_t>(j) < in.size()) in[static_cast<size_t>(j)] = true;
    };
    auto markTerms = [&](const QuadTerms& q) {
        std::for_each(q.row.begin(), q.row.end(), mark);
        std::for_each(q.col.begin(), q.col.end(), mark);
    };
    markTerms(lp.quadratic);
    for (const QConstr& c : lp.quadraticRows) {
        markTerms(c.q);
        std::for_each(c.lind.begin(), c.lind.end(), mark);
    }
    return in;
}

// Whether g is a 2-norm that normsAsCones may write as a cone.
bool fallingNorm(const GenConstr& g, const SolverLp& lp, const std::map<int, int>& uses,
                 const std::vector<bool>& quadratic) {
    auto column = [&](int j) { return j >= 0 && static_cast<size_t>(j) < lp.numCols(); };
    if (g.type != kGenNorm || g.vars.empty() || normWhich(g) != 2.0 || !column(g.resvar) ||
        !std::all_of(g.vars.begin(), g.vars.end(), column) ||
        std::find(g.vars.begin(), g.vars.end(), g.resvar) != g.vars.end())
        return false;
    const auto r = static_cast<size_t>(g.resvar);
    return uses.at(g.resvar) == 1 && lp.typeOf(r) == ColumnType::Continuous && lp.colLower[r] <= 0.0 &&
           !quadratic[r] && mayOnlyFall(lp, r);
}

// The cone ||a|| <= r of g: a repeated argument counts once per appearance.
QConstr coneOf(const GenConstr& g) {
    std::map<int, double> squares;
    for (int j : mergedOperands(g)) squares[j] += 1.0;
    QConstr cone;
    for (const auto& [j, times] : squares) {
        cone.q.row.push_back(j);
        cone.q.col.push_back(j);
        cone.q.val.push_back(times);
    }
    cone.q.row.push_back(g.resvar);
    cone.q.col.push_back(g.resvar);
    cone.q.val.push_back(-1.0);
    cone.sense = '<';
    cone.rhs = 0.0;
    return cone;
}

}  // namespace

bool normsOnLines(SolverLp& lp, std::vector<double>& x, NormLine line) {
    const std::map<int, int> uses = usesOf(lp);
    return lineNorms(lp, x, [&](const GenConstr& g, std::vector<double>& moved, std::vector<double>& u) {
        return movable(g, lp, moved, uses) && lineOf(g, lp, line, moved, u);
    });
}

bool hasLineNorm(const SolverLp& lp) {
    return std::any_of(lp.genConstrs.begin(), lp.genConstrs.end(), [&](const auto& native) {
        return homogeneousNorm(native.constraint) && unboundedArgument(native.constraint, lp);
    });
}

bool normsAsCones(SolverLp& lp) {
    const std::map<int, int> uses = usesOf(lp);
    const std::vector<bool> quadratic = quadraticColumns(lp);
    SolverLp coned = lp;
    coned.genConstrs.clear();
    bool any = false;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        if (!fallingNorm(g, lp, uses, quadratic)) {
            coned.genConstrs.push_back(native);
            continue;
        }
        coned.quadraticRows.push_back(coneOf(g));
        coned.colLower[static_cast<size_t>(g.resvar)] = 0.0;
        any = true;
    }
    if (any) lp = std::move(coned);
    return any;
}

SignLines::SignLines(const SolverLp& lp, const std::vector<double>& x) : lp_(lp) {
    const std::map<int, int> uses = usesOf(lp);
    const std::vector<int> freeColumns = freeColumnsPerRow(lp);
    size_t combinations = 1;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        std::vector<int> args = distinct(g.vars);
        if (args.size() > kMaxSignArguments || !movable(g, lp, x, uses) || !unboundedArgument(g, lp)) continue;
        std::vector<std::vector<double>> signs = signLines(g, args, lp, freeColumns);
        if (signs.empty()) continue;
        combinations *= signs.size();
        norms_.push_back({g.resvar, std::move(args), std::move(signs)});
        if (combinations > kMaxSignLines) break;
    }
    combinations_ = norms_.empty() ? 0 : std::min(combinations, kMaxSignLines);
}

bool SignLines::apply(size_t choice, SolverLp& lp, std::vector<double>& x) const {
    if (choice >= combinations_) return false;
    const std::map<int, int> uses = usesOf(lp_);
    size_t rest = choice;
    return lineNorms(lp, x, [&](const GenConstr& g, std::vector<double>& moved, std::vector<double>& u) {
        const auto own =
            std::find_if(norms_.begin(), norms_.end(), [&](const NormSigns& n) { return n.result == g.resvar; });
        if (own == norms_.end()) return movable(g, lp_, moved, uses) && lineOf(g, lp_, NormLine::Point, moved, u);
        ontoSignLine(g, own->args, own->signs[rest % own->signs.size()], lp_, moved, u);
        rest /= own->signs.size();
        return true;
    });
}

}  // namespace vdl
