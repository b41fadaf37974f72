// The KKT system of the conic interior-point method
//
//   [ P   G'    ] [x]   [bx]
//   [ G  -W'W   ] [z] = [bz]
//
// (W'W the cones' scaling, 0 on the equations), its pattern fixed once and
// its LDL' factor (linalg/sparse_ldl.h) renewed for each scaling.  A small
// second-order cone's W'W enters as a dense block; a large one's,
// eta^2 (D + u u' - v v'), as its diagonal and two more rows and columns
//
//   [ -eta^2 D   eta v   eta u ]
//   [  eta v'    -1       0    ]
//   [  eta u'     0      +1    ]
//
// which eliminate to -W'W, so that the factor costs what the model's
// nonzeros cost, not the square of the cone's size.  The signs keep the
// system quasi-definite (D - v v' is definite).  Static regularisation
// makes the equations' zero block factorable; iterative refinement against
// the unregularised matrix takes it out of the solutions.
#pragma once
#include <functional>
#include <vector>

#include "solve/conic/cones.h"
#include "solve/conic/form.h"
#include "solve/linalg/sparse_ldl.h"

namespace vdl {

class KktSystem {
public:
    KktSystem(const ConicProblem& p, const Cones& cones);
    // Factorises with the cones' current scaling; false when `stop` asked
    // to stop in the middle.
    bool factor(const std::function<bool()>& stop);
    // [x; z] := the solution for [bx; bz] (each its part of `b`, of size
    // n + m), refined.
    void solve(std::vector<double>& b);

private:
    void setScaling();

    size_t n_, m_, dim_;
    const Cones& cones_;
    LowerCsc matrix_;           // the true matrix
    std::vector<double> fixed_; // its values without the scaling
    std::vector<signed char> sign_;
    std::vector<int> diagonal_; // where each column's diagonal is
    // Where the scaling goes: the lower triangle of each dense cone's block
    // (column by column), and per member of a sparse cone its entries in
    // the rows of v and u.
    std::vector<int> denseSlot_, sparseSlot_;
    std::vector<size_t> sparseCones_;  // which cones are sparse
    SparseLdl ldl_;
    std::vector<double> rhs_, residual_, solution_, u_, v_;
};

}  // namespace vdl
