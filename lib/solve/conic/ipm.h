// A primal-dual interior-point method for the conic form (form.h):
// Nesterov-Todd scaling of the orthant and the second-order cones,
// Mehrotra's predictor-corrector steps, and a quadratic objective taken
// directly in the KKT system (kkt.h), after Ruiz equilibration of the data
// (equilibrate.h).  It stops where the primal and dual residuals, relative
// to the sizes of the terms that make them, and the duality gap, absolute
// or relative to the objective, are within the tolerance; where progress
// ends first, a point within the reduced tolerances is its answer.  It
// ends with a primal point x and s, and a dual point z in the dual cone, so
// that the duals certify the point (dual_bound.h) rather than the method's
// own word.  The method does not detect infeasible or unbounded models: it
// ends without an optimum there, and another road settles them.
#pragma once
#include <functional>
#include <vector>

#include "solve/conic/form.h"

namespace vdl {

struct ConicSettings {
    double tolerance = 1e-9;         // residuals and gap at an optimum
    double reducedTolerance = 1e-6;  // where progress ends first
    int maxIterations = 200;
    double timeLimit = 1e100;  // seconds
    std::function<bool()> stop;  // polled once per iteration and within long factorisations, when set
    // Called once per iteration with its number and primal objective (of
    // the given form), when set; true stops the method (Interrupted).
    std::function<bool(int, double)> progress;
};

enum class ConicStatus {
    Optimal,          // residuals and gap within the tolerance
    ReducedAccuracy,  // progress ended within the reduced tolerance: the point is as good as it gets
    IterationLimit,
    TimeLimit,
    Interrupted,
    Failed,  // diverged (an infeasible or unbounded model), stalled far off, or the factor broke down
};

struct ConicSolution {
    ConicStatus status = ConicStatus::Failed;
    std::vector<double> x, s, z;  // z in the dual cone, over all rows of G
    int iterations = 0;
    // The point's largest relative residual or gap (what the tolerance is
    // held against), and its residual of Gx + s = h relative to h's size.
    double accuracy = 1e100;
    double primalResidual = 1e100;
};

ConicSolution solveConic(const ConicProblem& problem, const ConicSettings& settings);

}  // namespace vdl
