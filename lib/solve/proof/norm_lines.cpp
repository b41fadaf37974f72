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
double normOf(const GenConstr& g, const std::vector<double>& v) {
    const double which = g.type == kGenAbs ? 1.0 : normWhich(g);
    double total = 0.0;
    for (int j : mergedOperands(g)) {
        const double a = std::fabs(v[static_cast<size_t>(j)]);
        total = which >= kInfinity ? std::max(total, a) : which == 2.0 ? total + a * a : total + a;
    }
    return which == 2.0 ? std::sqrt(total) : total;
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

// lp with each general constraint g for which direct(g, x, u) gives a line
// (its direction u per column, scaled to norm 1, x moved onto it) written
// as the rows a_j - u_j r = 0 and the bound r >= 0; the others kept.
// False (lp and x unchanged) where no constraint is replaced.
template <class Direct>
bool lineNorms(SolverLp& lp, std::vector<double>& x, Direct direct) {
    SolverLp lined = lp;
    std::vector<double> moved = x;
    lined.genConstrs.clear();
    bool any = false;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        std::vector<double> u;
        if (!direct(g, moved, u)) {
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

// A sign vector over g's arguments (per column, 0 elsewhere).
using Signs = std::vector<double>;

// Whether moving g's arguments by s (and its result by ||s||) keeps every
// bound of its columns and every linear row over its columns alone, or
// beside columns bounded on both sides (which cannot follow), on its side
// far along: the way a line through the origin must go.
bool keepsSides(const GenConstr& g, const SolverLp& lp, const RowWise& rows, const Signs& s) {
    for (int j : distinct(g.vars)) {
        const auto k = static_cast<size_t>(j);
        if (s[k] > 0.0 ? lp.colUpper[k] < kInfinity
                       : s[k] < 0.0 ? lp.colLower[k] > -kInfinity : lp.colLower[k] > 0.0 || lp.colUpper[k] < 0.0)
            return false;
    }
    std::vector<double> d = s;
    const auto r = static_cast<size_t>(g.resvar);
    d[r] = normOf(g, s);
    if (lp.colUpper[r] < kInfinity) return false;
    const double tol = 1e-9 * (1.0 + d[r]);
    for (size_t i = 0; i < lp.numRows(); ++i) {
        double along = 0.0;
        bool followed = false;
        for (size_t k = 0; k < rows.ind[i].size() && !followed; ++k) {
            const auto j = static_cast<size_t>(rows.ind[i][k]);
            along += rows.val[i][k] * d[j];
            followed = d[j] == 0.0 && j != r && (lp.colLower[j] <= -kInfinity || lp.colUpper[j] >= kInfinity) &&
                       std::find(g.vars.begin(), g.vars.end(), static_cast<int>(j)) == g.vars.end();
        }
        if (!followed && ((lp.rowUpper[i] < kInfinity && along > tol) || (lp.rowLower[i] > -kInfinity && along < -tol)))
            return false;
    }
    return true;
}

// Every sign vector over g's arguments that keepsSides, those of more
// nonzero entries first.
std::vector<Signs> signLines(const GenConstr& g, const SolverLp& lp, const RowWise& rows) {
    const std::vector<int> args = distinct(g.vars);
    std::vector<Signs> found;
    size_t count = 1;
    for (size_t i = 0; i < args.size(); ++i) count *= 3;
    for (size_t code = 0; code < count; ++code) {
        Signs s(lp.numCols(), 0.0);
        size_t rest = code;
        bool moves = false;
        for (int j : args) {
            s[static_cast<size_t>(j)] = static_cast<double>(rest % 3) - 1.0;
            moves = moves || rest % 3 != 1;
            rest /= 3;
        }
        if (moves && keepsSides(g, lp, rows, s)) found.push_back(std::move(s));
    }
    auto nonzeros = [](const Signs& s) { return std::count_if(s.begin(), s.end(), [](double v) { return v != 0.0; }); };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Signs& a, const Signs& b) { return nonzeros(a) > nonzeros(b); });
    return found;
}

// x's arguments of g moved to t s for the least t that keeps x's norm,
// their bounds, and each moving argument at least as far out as x has it
// (rows that x keeps through an argument's size, y <= a_j, keep it on the
// line too), a whole number where an argument is integer; u = s / ||s||.
void ontoSignLine(const GenConstr& g, const SolverLp& lp, const Signs& s, std::vector<double>& x,
                  std::vector<double>& u) {
    double t = std::max(1.0, normOf(g, x) / normOf(g, s));
    bool whole = false;
    for (int j : g.vars) {
        const auto k = static_cast<size_t>(j);
        if (s[k] != 0.0) t = std::max(t, std::fabs(x[k]));
        if (s[k] > 0.0) t = std::max(t, lp.colLower[k]);
        if (s[k] < 0.0) t = std::max(t, -lp.colUpper[k]);
        whole = whole || (s[k] != 0.0 && (lp.typeOf(k) == ColumnType::Integer ||
                                          lp.typeOf(k) == ColumnType::SemiInteger));
    }
    if (whole) t = std::ceil(t);
    for (int j : g.vars) x[static_cast<size_t>(j)] = t * s[static_cast<size_t>(j)];
    x[static_cast<size_t>(g.resvar)] = normOf(g, x);
    const double size = normOf(g, s);
    u = s;
    for (double& v : u) v /= size;
}

// Whether some argument of g has no bound on a side.
bool unboundedArgument(const GenConstr& g, const SolverLp& lp) {
    return std::any_of(g.vars.begin(), g.vars.end(), [&](int j) {
        return lp.colLower[static_cast<size_t>(j)] <= -kInfinity || lp.colUpper[static_cast<size_t>(j)] >= kInfinity;
    });
}

}  // namespace

bool normsOnLines(SolverLp& lp, std::vector<double>& x, NormLine line) {
    const std::map<int, int> uses = usesOf(lp);
    return lineNorms(lp, x, [&](const GenConstr& g, std::vector<double>& moved, std::vector<double>& u) {
        return movable(g, lp, moved, uses) && lineOf(g, lp, line, moved, u);
    });
}

bool normsOnSignLines(SolverLp& lp, std::vector<double>& x, size_t choice) {
    if (choice >= kMaxSignLines) return false;
    const std::map<int, int> uses = usesOf(lp);
    const RowWise rows = rowWise(lp);
    // The sign lines of each norm that may take them, by the norm's place.
    std::map<const GenConstr*, std::vector<Signs>> lines;
    size_t combinations = 1;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        if (!movable(g, lp, x, uses) || !unboundedArgument(g, lp) || distinct(g.vars).size() > kMaxSignArguments)
            continue;
        std::vector<Signs> found = signLines(g, lp, rows);
        if (found.empty()) continue;
        combinations *= found.size();
        lines.emplace(&g, std::move(found));
        if (combinations > kMaxSignLines) break;
    }
    if (lines.empty() || choice >= combinations) return false;
    size_t rest = choice;
    return lineNorms(lp, x, [&](const GenConstr& g, std::vector<double>& moved, std::vector<double>& u) {
        const auto own = lines.find(&g);
        if (own == lines.end()) return movable(g, lp, moved, uses) && lineOf(g, lp, NormLine::Point, moved, u);
        ontoSignLine(g, lp, own->second[rest % own->second.size()], moved, u);
        rest /= own->second.size();
        return true;
    });
}

}  // namespace vdl
