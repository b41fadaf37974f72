/*
 * Tests whether a quadratic row is a cone and lists the cone's coordinates as sparse rows. asCone
 * sorts the merged terms into squares and one apex term, and coneRows reads the Cone it filled.
 * The Cone must come in empty, as asCone appends to it, and it may be left half filled on false.
 */
#include "solve/model/cone_rows.h"

#include <algorithm>
#include <cmath>

namespace vdl {

bool asCone(const QConstr& c, const QuadTerms& merged, const SolverLp& lp, Cone& cone) {
    if (c.sense != '<' || c.rhs != 0.0) return false;
    if (std::any_of(c.lval.begin(), c.lval.end(), [](double v) { return v != 0.0; })) return false;
    for (size_t k = 0; k < merged.size(); ++k) {
        const int i = merged.row[k], j = merged.col[k];
        const double v = merged.val[k];
        if (v > 0.0 && i == j) {
            cone.squares.emplace_back(i, v);
        } else if (v < 0.0 && cone.apex.empty()) {
            // A second negative term is refused because apex is already filled. For example, -3 y
            // z gives apex {y, z} and b = 3.
            cone.apex = i == j ? std::vector<int>{i} : std::vector<int>{i, j};
            cone.b = -v;
        } else {
            return false;
        }
    }
    if (cone.apex.empty()) return false;
    // A negative apex would let in the mirrored cone, which s0 >= |(s1, ...)| leaves out.
    for (int j : cone.apex)
        if (lp.colLower[j] < 0.0 || std::any_of(cone.squares.begin(), cone.squares.end(),
                                                [&](const auto& s) { return s.first == j; }))
            return false;
    return true;
}

std::vector<SparseRow> coneRows(const Cone& cone) {
    std::vector<SparseRow> rows;
    const bool rotated = cone.apex.size() == 2;
    if (rotated) {
        rows.push_back({{cone.apex[0], cone.b}, {cone.apex[1], 1.0}});
        rows.push_back({{cone.apex[0], cone.b}, {cone.apex[1], -1.0}});
    } else {
        rows.push_back({{cone.apex[0], std::sqrt(cone.b)}});
    }
    // For a rotated cone s0^2 - s1^2 = (b y + z)^2 - (b y - z)^2 = 4 b y z, so each a x^2 must be
    // scaled by 4 too, hence the 2 before the root.
    for (const auto& [col, a] : cone.squares) rows.push_back({{col, (rotated ? 2.0 : 1.0) * std::sqrt(a)}});
    return rows;
}

}  // namespace vdl
