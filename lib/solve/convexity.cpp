#include "solve/convexity.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "solve/psd.h"

namespace vdl {
namespace {

// The terms summed by unordered pair, zeros dropped.
std::map<std::pair<int, int>, double> byPair(const QuadTerms& q) {
    std::map<std::pair<int, int>, double> pairs;
    for (size_t k = 0; k < q.size(); ++k)
        pairs[{std::min(q.row[k], q.col[k]), std::max(q.row[k], q.col[k])}] += q.val[k];
    for (auto it = pairs.begin(); it != pairs.end();) it = it->second == 0.0 ? pairs.erase(it) : std::next(it);
    return pairs;
}

}  // namespace

QuadTerms mergedTerms(const QuadTerms& q) {
    QuadTerms out;
    for (const auto& [at, v] : byPair(q)) {
        out.row.push_back(at.first);
        out.col.push_back(at.second);
        out.val.push_back(v);
    }
    return out;
}

Hessian hessianOf(const QuadTerms& merged, int n) {
    Hessian h;
    h.dim = n;
    h.start.assign(static_cast<size_t>(n) + 1, 0);
    for (size_t k = 0; k < merged.size(); ++k) {
        ++h.start[static_cast<size_t>(merged.row[k]) + 1];
        h.index.push_back(merged.col[k]);
        h.value.push_back(merged.row[k] == merged.col[k] ? 2.0 * merged.val[k] : merged.val[k]);
    }
    for (int c = 0; c < n; ++c) h.start[c + 1] += h.start[c];
    return h;
}


namespace {

// Whether sign * H is positive semidefinite, within psdTol scaled by the
// largest entry of H.
bool hessianConvex(const Hessian& h, int sign, double psdTol) {
    double scale = 1.0;
    for (double v : h.value) scale = std::max(scale, std::fabs(v));
    return hessianSemidefinite(h, sign, psdTol * scale);
}

// The terms over the columns they use only, renumbered in order, so that
// checking one small row of a large model costs what the row holds.
QuadTerms compacted(const QuadTerms& q, int* count) {
    std::vector<int> cols(q.row);
    cols.insert(cols.end(), q.col.begin(), q.col.end());
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    auto local = [&](int j) { return static_cast<int>(std::lower_bound(cols.begin(), cols.end(), j) - cols.begin()); };
    QuadTerms out;
    out.val = q.val;
    for (size_t k = 0; k < q.size(); ++k) {
        out.row.push_back(local(q.row[k]));
        out.col.push_back(local(q.col[k]));
    }
    *count = static_cast<int>(cols.size());
    return out;
}

}  // namespace

bool quadraticConvex(const QuadTerms& q, int sign, double psdTol) {
    int n = 0;
    const QuadTerms local = compacted(q, &n);
    const QuadTerms merged = mergedTerms(local);
    return merged.size() == 0 || hessianConvex(hessianOf(merged, n), sign, psdTol);
}

bool qconstrFunctionConvex(const QConstr& c, double psdTol) {
    if (byPair(c.q).empty()) return true;  // linear after all
    return c.sense != '=' && quadraticConvex(c.q, c.sense == '<' ? 1 : -1, psdTol);
}

// No linear part, right-hand side 0, positive squares and one negative term
// over columns with lower bound 0 or more that are not among the squares.
bool qconstrIsCone(const QConstr& c, const Columns& cols) {
    if (c.sense != '<' || c.rhs != 0.0) return false;
    if (std::any_of(c.lval.begin(), c.lval.end(), [](double v) { return v != 0.0; })) return false;
    std::vector<int> negative;  // the columns of the one negative term
    std::vector<int> squares;
    for (const auto& [at, v] : byPair(c.q)) {
        const bool diagonal = at.first == at.second;
        if (v > 0.0 && diagonal) {
            squares.push_back(at.first);
            continue;
        }
        if (v > 0.0 || !negative.empty()) return false;
        negative = diagonal ? std::vector<int>{at.first} : std::vector<int>{at.first, at.second};
    }
    if (negative.empty()) return false;
    for (int j : negative)
        if (cols.lb[j] < 0.0 || std::find(squares.begin(), squares.end(), j) != squares.end()) return false;
    return true;
}

const char* objectiveNotConvexMessage(int sense) {
    return sense == 1 ? "Objective Q not PSD (the quadratic objective of a minimisation is not convex)"
                      : "Objective Q not NSD (the quadratic objective of a maximisation is not concave)";
}

}  // namespace vdl
