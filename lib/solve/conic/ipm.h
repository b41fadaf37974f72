// A primal-dual interior-point method for the conic form (form.h):
// Nesterov-Todd scaling of the orthant and the second-order cones,
// Mehrotra's predictor-corrector steps, and a quadratic objective taken
// directly in the KKT system
//
//   [ P   G'    ] [dx]   [rhs_x]
//   [ G  -W'W   ] [dz] = [rhs_z]
//
// factored by sparse LDL' (sparse_ldl.h) with static and dynamic
// regularisation and iterative refinement.  The rows of G are equilibrated
// first (a cone's rows by one factor).  It ends with a primal point x and
// s, and a dual point z in the dual cone, so that the duals certify the
// point (dual_bound.h) rather than the method's own word.  The method does
// not detect infeasible or unbounded models: it ends without an optimum
// there, and another road settles them.
#pragma once
#include <functional>
#include <vector>

#include "solve/conic/form.h"

namespace vdl {

struct ConicSettings {
    double tolerance = 1e-10;  // relative residuals and gap at an optimum
    int maxIterations = 100;
    double timeLimit = 1e100;  // seconds
    std::function<bool()> stop;  // polled once per iteration, when set
};

enum class ConicStatus {
    Optimal,        // residuals and gap within the tolerance
    Stalled,        // no further progress: the point is as good as it gets
    IterationLimit,
    TimeLimit,
    Interrupted,
    Failed,         // diverged (an infeasible or unbounded model) or the factor broke down
};

struct ConicSolution {
    ConicStatus status = ConicStatus::Failed;
    std::vector<double> x, s, z;  // z in the dual cone, over all rows of G
    int iterations = 0;
    // The last iterate's residual of Gx + s = h relative to h's size.
    double primalResidual = 1e100;
};

ConicSolution solveConic(const ConicProblem& problem, const ConicSettings& settings);

}  // namespace vdl
