#include "solve/proof/pieces.h"

#include <algorithm>
#include <cmath>

#include "store/genconstr.h"

namespace vdl {
namespace {

// Whether g's result and operands are columns of lp with values in x.
bool readable(const GenConstr& g, const std::vector<int>& operands, const SolverLp& lp,
              const std::vector<double>& x) {
    auto inModel = [&](int j) {
        return j >= 0 && static_cast<size_t>(j) < lp.numCols() && static_cast<size_t>(j) < x.size();
    };
    return !lostVariable(g) && inModel(g.resvar) && !operands.empty() &&
           std::all_of(operands.begin(), operands.end(), inModel);
}

// The rows of the piece at x of g, a MAX or MIN of lp; false where g
// states nothing readable.
bool extremumPiece(const GenConstr& g, const SolverLp& lp, const std::vector<double>& x, std::vector<AddedRow>& rows) {
    const std::vector<int> operands = mergedOperands(g);
    if (!readable(g, operands, lp, x)) return false;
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

// The bounds of the piece at x of g, a 0-norm of lp, set in `pieces`;
// false where g states nothing readable.
bool zeroNormPiece(const GenConstr& g, SolverLp& pieces, const std::vector<double>& x, double zeroTol) {
    const std::vector<int> operands = mergedOperands(g);
    if (!readable(g, operands, pieces, x)) return false;
    for (int j : operands) {
        const auto c = static_cast<size_t>(j);
        if (std::fabs(x[c]) <= zeroTol)
            pieces.colLower[c] = pieces.colUpper[c] = 0.0;
        else if (x[c] > 0.0)
            pieces.colLower[c] = std::max(pieces.colLower[c], x[c]);
        else
            pieces.colUpper[c] = std::min(pieces.colUpper[c], x[c]);
    }
    const auto r = static_cast<size_t>(g.resvar);
    pieces.colLower[r] = pieces.colUpper[r] = x[r];
    return true;
}

// The bounds of the piece at x of an SOS set of lp, set in `pieces`: its
// members within zeroTol of 0 fixed at 0, the rest (at most one for type 1,
// two adjacent by weight for type 2) left free.  False where x has more
// members off 0 than that, or the set is not readable.
bool setPiece(const Sos& set, SolverLp& pieces, const std::vector<double>& x, double zeroTol) {
    if (set.ind.size() != set.weight.size()) return false;
    std::vector<size_t> order(set.ind.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return set.weight[a] < set.weight[b]; });
    std::vector<size_t> nonzero;  // places in weight order
    for (size_t place = 0; place < order.size(); ++place) {
        const int j = set.ind[order[place]];
        if (j < 0 || static_cast<size_t>(j) >= pieces.numCols() || static_cast<size_t>(j) >= x.size()) return false;
        if (std::fabs(x[static_cast<size_t>(j)]) > zeroTol) nonzero.push_back(place);
    }
    const size_t most = set.type == 1 ? 1 : 2;
    if (nonzero.size() > most || (nonzero.size() == 2 && nonzero[1] != nonzero[0] + 1)) return false;
    for (size_t place = 0; place < order.size(); ++place) {
        if (std::find(nonzero.begin(), nonzero.end(), place) != nonzero.end()) continue;
        const auto c = static_cast<size_t>(set.ind[order[place]]);
        pieces.colLower[c] = pieces.colUpper[c] = 0.0;
    }
    return true;
}

}  // namespace

bool generalsOnPieces(SolverLp& lp, const std::vector<double>& x, double zeroTol) {
    SolverLp pieces = lp;
    pieces.genConstrs.clear();
    std::vector<AddedRow> rows;
    for (const auto& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        const bool onPiece = g.type == kGenMax || g.type == kGenMin ? extremumPiece(g, lp, x, rows)
                             : g.type == kGenNorm && normWhich(g) == 0.0 ? zeroNormPiece(g, pieces, x, zeroTol)
                                                                          : false;
        if (!onPiece) pieces.genConstrs.push_back(native);
    }
    pieces.sos.clear();
    for (const Sos& set : lp.sos)
        if (!setPiece(set, pieces, x, zeroTol)) pieces.sos.push_back(set);
    if (pieces.genConstrs.size() == lp.genConstrs.size() && pieces.sos.size() == lp.sos.size()) return false;
    appendRows(pieces, rows);
    lp = std::move(pieces);
    return true;
}

}  // namespace vdl
