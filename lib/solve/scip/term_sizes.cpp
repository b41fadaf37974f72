#include "solve/scip/term_sizes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solve/model/stated_bounds.h"
#include "store/genconstr.h"
#include "store/genconstr_kinds.h"

namespace vdl::scip {
namespace {

constexpr double kHugeFactor = 1e6;

// Column j's entry of a size per column; 0 for an index out of range (a
// deleted variable's is -1: the constraint is refused later).
double sizeOf(const std::vector<double>& size, int j) {
    const size_t c = static_cast<size_t>(j);
    return j >= 0 && c < size.size() ? size[c] : 0.0;
}

// A product coefficient * x_i * x_j.
struct Term {
    double coefficient;
    int i, j;
};

// Whether visit(terms) holds for a group of terms that SCIP sums in one
// nonlinear expression: the objective's, a quadratic row's or a Euclidean
// norm's squares (visited in that order until one holds).
template <class Visit>
bool anyNonlinearSum(const SolverLp& lp, Visit visit) {
    auto products = [](const QuadTerms& q) {
        std::vector<Term> terms;
        for (size_t k = 0; k < q.size(); ++k) terms.push_back({q.val[k], q.row[k], q.col[k]});
        return terms;
    };
    if (visit(products(lp.quadratic))) return true;
    for (const QConstr& row : lp.quadraticRows)
        if (visit(products(row.q))) return true;
    for (const SolverLp::NativeGenConstr& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        if (g.type != kGenNorm || normWhich(g) != 2.0) continue;
        std::vector<Term> squares;
        for (int j : g.vars) squares.push_back({1.0, j, j});
        if (visit(squares)) return true;
    }
    return false;
}

}  // namespace

std::vector<double> largestFiniteBounds(const SolverLp& lp) {
    auto finite = [](double v) { return std::fabs(v) < kInfinity ? std::fabs(v) : 0.0; };
    const StatedBounds stated = statedBounds(lp);
    std::vector<double> largest(lp.numCols(), 0.0);
    for (size_t j = 0; j < lp.numCols(); ++j) largest[j] = std::max(finite(stated.lower[j]), finite(stated.upper[j]));
    return largest;
}

bool hugeNonlinearTerm(const SolverLp& lp) {
    const std::vector<double> largest = largestFiniteBounds(lp);
    auto bound = [&](int j) { return sizeOf(largest, j); };
    return anyNonlinearSum(lp, [&](const std::vector<Term>& terms) {
        return std::any_of(terms.begin(), terms.end(), [&](const Term& t) {
            const double bi = bound(t.i), bj = bound(t.j), size = std::fabs(t.coefficient);
            return std::max({bi, bj, size * bi, size * bj}) > kHugeFactor ||
                   size * bi * bj > kHugeFactor * kHugeFactor;
        });
    });
}

double largestNonlinearSum(const SolverLp& lp, const std::vector<double>& size) {
    double largest = 0.0;
    anyNonlinearSum(lp, [&](const std::vector<Term>& terms) {
        double sum = 0.0;
        for (const Term& t : terms) sum += std::fabs(t.coefficient) * sizeOf(size, t.i) * sizeOf(size, t.j);
        largest = std::max(largest, sum);
        return false;
    });
    return largest;
}

}  // namespace vdl::scip
