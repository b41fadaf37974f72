/*
 * Recognises a quadratic row that is a cone and rewrites it as a root plus a linear part. coneOf()
 * does the matching; coneRoot() and coneRootAt() turn the same squares into a SCIP expression and
 * a number, leaving the linear part to the caller.
 */
#include "solve/scip/cone.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vdl::scip {

std::optional<Cone> coneOf(const QConstr& c, const SolverLp& lp) {
    if (c.sense != '<' || c.rhs != 0.0) return std::nullopt;
    for (double v : c.lval)
        if (v != 0.0) return std::nullopt;
    std::map<std::pair<int, int>, double> merged;
    for (size_t k = 0; k < c.q.size(); ++k) {
        const auto [i, j] = std::minmax(c.q.row[k], c.q.col[k]);
        // Entries (i, j) and (j, i) add up under one key: -1 and -1 on y z give b = 2.
        merged[{i, j}] += c.q.val[k];
    }
    Cone cone;
    int negatives = 0;
    std::vector<int> squared;
    for (const auto& [at, v] : merged) {
        if (v == 0.0) continue;
        const auto [i, j] = at;
        if (v > 0.0 && i == j) {
            cone.squares.push_back({{i}, {1.0}, v});
            squared.push_back(i);
            continue;
        }
        // Refuses a positive cross term, a second negative term, or a negative term over a column
        // that may go below 0.
        if (v > 0.0 || ++negatives > 1 || lp.colLower[i] < 0.0 || lp.colLower[j] < 0.0) return std::nullopt;
        const double b = -v;
        if (i == j) {
            cone.linearCols = {i};
            cone.linearVals = {-std::sqrt(b)};
        } else {
            // For x^2 <= 4 y z, b = 4 gives sqrt(x^2 + (y - z)^2) - y - z <= 0; squaring gives the
            // row back.
            cone.squares.push_back({{i, j}, {1.0, -1.0}, b / 4.0});
            cone.linearCols = {i, j};
            cone.linearVals = {-std::sqrt(b) / 2.0, -std::sqrt(b) / 2.0};
        }
    }
    if (negatives != 1) return std::nullopt;
    for (int j : cone.linearCols)
        if (std::find(squared.begin(), squared.end(), j) != squared.end()) return std::nullopt;
    return cone;
}

ExprRef coneRoot(ProblemBuilder& b, const Cone& cone) {
    std::vector<ExprRef> squares;
    std::vector<double> coefs;
    for (const Cone::Square& s : cone.squares) {
        std::vector<ExprRef> terms;
        for (int j : s.cols) terms.push_back(b.index(j));
        squares.push_back(b.power(b.sum(terms, s.vals), 2.0));
        coefs.push_back(s.coef);
    }
    return b.power(b.sum(squares, std::move(coefs)), 0.5);
}

double coneRootAt(const Cone& cone, const std::vector<double>& x) {
    double sum = 0.0;
    for (const Cone::Square& s : cone.squares) {
        double form = 0.0;
        for (size_t k = 0; k < s.cols.size(); ++k) form += s.vals[k] * x[s.cols[k]];
        // Each coef is positive, so the root's argument cannot be negative.
        sum += s.coef * form * form;
    }
    return std::sqrt(sum);
}

}  // namespace vdl::scip
