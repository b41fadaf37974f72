#include "solve/convexity/convexity.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "solve/convexity/psd.h"
#include "store/build.h"

namespace vdl {
namespace {

// Whether the terms are already merged: each pair once with i <= j, in
// ascending order of (i, j), none zero.  The objective as the matrix calls
// store it is, so merging it costs a scan.
bool alreadyMerged(const QuadTerms& q) {
    for (size_t k = 0; k < q.size(); ++k) {
        if (q.row[k] > q.col[k] || q.val[k] == 0.0) return false;
        if (k > 0 && std::make_pair(q.row[k - 1], q.col[k - 1]) >= std::make_pair(q.row[k], q.col[k])) return false;
    }
    return true;
}

// Merged terms (each pair once, i <= j) brought into ascending order of (i, j).
void sortPairs(QuadTerms& q) {
    auto key = [&](size_t k) {
        return (static_cast<unsigned long long>(q.row[k]) << 32) | static_cast<unsigned>(q.col[k]);
    };
    std::vector<std::pair<unsigned long long, size_t>> order(q.size());
    for (size_t k = 0; k < q.size(); ++k) order[k] = {key(k), k};
    if (std::is_sorted(order.begin(), order.end())) return;
    std::sort(order.begin(), order.end());
    QuadTerms sorted;
    sorted.row.reserve(q.size());
    sorted.col.reserve(q.size());
    sorted.val.reserve(q.size());
    for (const auto& entry : order) {
        sorted.row.push_back(q.row[entry.second]);
        sorted.col.push_back(q.col[entry.second]);
        sorted.val.push_back(q.val[entry.second]);
    }
    q = std::move(sorted);
}

}  // namespace

QuadTerms mergedTerms(const QuadTerms& q) {
    if (alreadyMerged(q)) return q;
    QuadTerms out = q;
    const size_t kept = cleanTriples(out.row.data(), out.col.data(), out.val.data(), out.size());
    out.row.resize(kept);
    out.col.resize(kept);
    out.val.resize(kept);
    for (size_t k = 0; k < kept; ++k)
        if (out.row[k] > out.col[k]) std::swap(out.row[k], out.col[k]);
    sortPairs(out);
    return out;
}

Hessian hessianOf(const QuadTerms& merged, int n) {
    Hessian h;
    h.dim = n;
    h.start.assign(static_cast<size_t>(n) + 1, 0);
    for (int i : merged.row) ++h.start[static_cast<size_t>(i) + 1];
    for (int c = 0; c < n; ++c) h.start[c + 1] += h.start[c];
    h.index = merged.col;
    h.value = merged.val;
    for (size_t k = 0; k < merged.size(); ++k)
        if (merged.row[k] == merged.col[k]) h.value[k] *= 2.0;
    return h;
}

namespace {

// The terms over the columns they use only, renumbered in order, so that
// checking one small row of a large model costs what the row holds.  A
// table over the index range numbers the columns where the range is not
// much longer than the terms; a sort does elsewhere.
QuadTerms compacted(const QuadTerms& q, int* count) {
    int largest = -1;
    for (size_t k = 0; k < q.size(); ++k) largest = std::max({largest, q.row[k], q.col[k]});
    QuadTerms out;
    out.val = q.val;
    out.row.resize(q.size());
    out.col.resize(q.size());
    if (static_cast<size_t>(largest) / 4 <= q.size()) {
        std::vector<int> local(static_cast<size_t>(largest) + 1, -1);
        for (size_t k = 0; k < q.size(); ++k) local[q.row[k]] = local[q.col[k]] = 0;
        int used = 0;
        for (int& j : local)
            if (j == 0) j = used++;
        for (size_t k = 0; k < q.size(); ++k) {
            out.row[k] = local[q.row[k]];
            out.col[k] = local[q.col[k]];
        }
        *count = used;
        return out;
    }
    std::vector<int> cols(q.row);
    cols.insert(cols.end(), q.col.begin(), q.col.end());
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    auto local = [&](int j) { return static_cast<int>(std::lower_bound(cols.begin(), cols.end(), j) - cols.begin()); };
    for (size_t k = 0; k < q.size(); ++k) {
        out.row[k] = local(q.row[k]);
        out.col[k] = local(q.col[k]);
    }
    *count = static_cast<int>(cols.size());
    return out;
}

}  // namespace

QuadraticCurvature quadraticCurvature(const QuadTerms& merged, int sign, double psdTol) {
    QuadraticCurvature out;
    if (merged.size() == 0) return out;
    // psdTol is relative to the largest entry of the Hessian (at least 1).
    double scale = 1.0;
    for (size_t k = 0; k < merged.size(); ++k)
        scale = std::max(scale, std::fabs(merged.row[k] == merged.col[k] ? 2.0 * merged.val[k] : merged.val[k]));
    const QuadTerms local = compacted(merged, &out.columns);
    out.curvature = hessianCurvature(hessianOf(local, out.columns), sign, psdTol * scale, &out.work);
    return out;
}

const QuadraticCurvature& CurvatureMemo::of(const QuadTerms& merged, int sign, double psdTol) {
    const bool same = known_ && sign_ == sign && tol_ == psdTol && terms_.row == merged.row &&
                      terms_.col == merged.col && terms_.val == merged.val;
    if (same) return result_;
    known_ = false;  // stays unknown should the test or the copy throw
    terms_ = QuadTerms();
    result_ = quadraticCurvature(merged, sign, psdTol);
    // Comparing reads each term once; a test of a few times that is not kept.
    constexpr double kWorthKeeping = 16.0;
    if (result_.work < kWorthKeeping * static_cast<double>(merged.size())) return result_;
    terms_ = merged;
    sign_ = sign;
    tol_ = psdTol;
    known_ = true;
    return result_;
}

bool qconstrFunctionConvex(const QConstr& c, double psdTol, CurvatureMemo* memo) {
    const QuadTerms merged = mergedTerms(c.q);
    if (merged.size() == 0) return true;  // linear after all
    if (c.sense == '=') return false;
    const int sign = c.sense == '<' ? 1 : -1;
    const Curvature found =
        memo ? memo->of(merged, sign, psdTol).curvature : quadraticCurvature(merged, sign, psdTol).curvature;
    return found != Curvature::Negative;
}

// No linear part, right-hand side 0, positive squares and one negative term
// over columns with lower bound 0 or more that are not among the squares.
bool qconstrIsCone(const QConstr& c, const Columns& cols) {
    if (c.sense != '<' || c.rhs != 0.0) return false;
    if (std::any_of(c.lval.begin(), c.lval.end(), [](double v) { return v != 0.0; })) return false;
    std::vector<int> negative;  // the columns of the one negative term
    std::vector<int> squares;
    const QuadTerms merged = mergedTerms(c.q);
    for (size_t k = 0; k < merged.size(); ++k) {
        const int i = merged.row[k], j = merged.col[k];
        const double v = merged.val[k];
        const bool diagonal = i == j;
        if (v > 0.0 && diagonal) {
            squares.push_back(i);
            continue;
        }
        if (v > 0.0 || !negative.empty()) return false;
        negative = diagonal ? std::vector<int>{i} : std::vector<int>{i, j};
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
