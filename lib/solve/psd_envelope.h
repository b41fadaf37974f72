// The curvature of a large sparse block of a Hessian through its envelope:
// the block renumbered to keep its entries near the diagonal, then
// factorised row by row within the band each row spans.
#pragma once
#include <optional>
#include <vector>

#include "solve/psd.h"

namespace vdl {

// One entry of a symmetric block, rows and columns numbered within the
// block, row >= col, each pair once.
struct BlockEntry {
    int row, col;
    double value;
};

// The least curvature of the connected block of m columns, within tol:
// LDL' without pivoting of the block plus tol on its diagonal, in reverse
// Cuthill-McKee order.  A pivot at or below 0 shows negative curvature
// beyond tol, one within 2 tol a flat direction.  Nothing when the
// envelope is not much smaller than the dense block.
// *work grows by about the multiply-adds the factorisation takes.
std::optional<Curvature> envelopeCurvature(const std::vector<BlockEntry>& entries, int m, double tol, double* work);

}  // namespace vdl
