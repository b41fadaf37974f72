#include "solve/proof/extrema_pieces.h"

#include <cmath>

#include "store/genconstr.h"

namespace vdl {
namespace {

// The rows of g's piece at x (g a MAX or MIN over columns of a model of
// `cols` columns, its values in x); false where g states nothing readable.
bool pieceRows(const GenConstr& g, const std::vector<double>& x, size_t cols, std::vector<AddedRow>& rows) {
    const std::vector<int> operands = mergedOperands(g);
    auto inModel = [&](int j) { return j >= 0 && static_cast<size_t>(j) < cols && static_cast<size_t>(j) < x.size(); };
    if (lostVariable(g) || !inModel(g.resvar) || operands.empty()) return false;
    for (int j : operands)
        if (!inModel(j)) return false;
    // sign * value is what the extremum maximises: a min's pieces are a
    // max's of the negated operands.
    const double sign = g.type == kGenMax ? 1.0 : -1.0;
    const bool constant = !g.params.empty() && std::fabs(genConstant(g)) < kInfinity;
    const double c = constant ? genConstant(g) : 0.0;
    int attaining = operands.front();
    for (int j : operands)
        if (sign * x[static_cast<size_t>(j)] > sign * x[static_cast<size_t>(attaining)]) attaining = j;
    if (constant && sign * c > sign * x[static_cast<size_t>(attaining)]) {
        // Every operand at most c (at least, for a min), the result c.
        for (int j : operands) rows.push_back({{j}, {sign}, -kInfinity, sign * c});
        rows.push_back({{g.resvar}, {1.0}, c, c});
        return true;
    }
    // The attaining operand at least every other one and c (at most, for a
    // min), the result equal to it.
    for (int j : operands)
        if (j != attaining) rows.push_back({{attaining, j}, {sign, -sign}, 0.0, kInfinity});
    if (constant) rows.push_back({{attaining}, {sign}, sign * c, kInfinity});
    if (attaining != g.resvar) rows.push_back({{g.resvar, attaining}, {1.0, -1.0}, 0.0, 0.0});
    return true;
}

}  // namespace

bool extremaOnPieces(SolverLp& lp, const std::vector<double>& x) {
    std::vector<AddedRow> rows;
    std::vector<SolverLp::NativeGenConstr> kept;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        if ((g.type != kGenMax && g.type != kGenMin) || !pieceRows(g, x, lp.numCols(), rows)) kept.push_back(native);
    }
    if (kept.size() == lp.genConstrs.size()) return false;
    appendRows(lp, rows);
    lp.genConstrs = std::move(kept);
    return true;
}

}  // namespace vdl
