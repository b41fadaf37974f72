// The structure of the Cholesky or LDL' factor of a sparse symmetric matrix
// in a fill-reducing order, grouped in supernodes: runs of columns along a
// path of the elimination tree whose factor columns share their rows, each
// factorised as one dense front (multifrontal.h).
#pragma once
#include <cstddef>
#include <vector>

#include "solve/linalg/symmetric.h"

namespace vdl {

struct FactorPlan {
    int n = 0;
    // Supernode s holds the columns [superStart[s], superStart[s + 1]) of the
    // final order and the factor rows rows[rowStart[s] .. rowStart[s + 1]),
    // ascending, its own columns first.  Supernodes come children first.
    std::vector<int> superStart;
    std::vector<size_t> rowStart;
    std::vector<int> rows;
    // The matrix's lower triangle in the final order, column by column:
    // column j holds the rows entryRow[entryStart[j] ..] (each >= j) with the
    // values a.value[entrySource[..]].
    std::vector<size_t> entryStart;
    std::vector<int> entryRow, entrySource;
    // The final order: order[k] is the matrix's column at position k.
    std::vector<int> order;
    // About how many multiply-adds the analysis took.
    double work = 0.0;
};

// The plan of the factorisation of a (each column of its lower triangle
// without duplicate rows) with its columns taken in `order` (order[k] the
// k-th), then in a postorder of the elimination tree.
FactorPlan planFactor(const LowerCsc& a, const std::vector<int>& order);

}  // namespace vdl
