// A sparse symmetric matrix by its lower triangle, column by column: the
// shared input of the fill-reducing order, the factor plan and the
// multifrontal factorisations (the convexity test's Hessians, the conic
// method's KKT systems).
#pragma once
#include <vector>

namespace vdl {

// Column c holds the rows index[start[c] .. start[c + 1]) (each >= c, none
// twice) with their values.
struct LowerCsc {
    int dim = 0;
    std::vector<int> start, index;
    std::vector<double> value;

    // y += A x for the whole symmetric matrix.
    void multiplyAdd(const double* x, double* y) const {
        for (int c = 0; c < dim; ++c)
            for (int e = start[c]; e < start[c + 1]; ++e) {
                const int r = index[e];
                y[r] += value[e] * x[c];
                if (r != c) y[c] += value[e] * x[r];
            }
    }
};

}  // namespace vdl
