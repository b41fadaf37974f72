// What an engine reports of one solve, in the terms of the user's model and
// free of any engine's types: each engine fills it from its own data, and
// writeResults turns it into the solution's attributes, so that which
// attribute is set in which case is decided in one place.
#pragma once
#include <optional>
#include <vector>

#include "store/model.h"

namespace vdl {

struct EngineResult {
    int status = 0;  // a VDL status code
    // The status carries its own proof: INFEASIBLE a checked Farkas
    // certificate of the rows and bounds, UNBOUNDED a point of the model with
    // an improving ray of its relaxation, OPTIMAL duals whose Lagrangian
    // bound meets the objective (dual_bound.h).  No second opinion
    // overturns it.
    bool certified = false;
    double runtime = 0.0;
    double iterations = 0.0;         // simplex, QP and crossover iterations (IterCount)
    double barrierIterations = 0.0;  // BarIterCount
    double nodes = 0.0;              // NodeCount

    // A primal solution exists: ObjVal and ObjNVal are reported.
    bool primal = false;
    double objective = 0.0;
    // The value of every objective (ObjNVal); empty: `objective` alone.
    std::vector<double> objectiveValues;
    // The solution over the user's columns, when the engine has its values:
    // X, Slack and the pool are reported from it.
    std::optional<std::vector<double>> x;
    // The user's linear rows at x as the engine computed them; absent, they
    // are computed from x.
    std::optional<std::vector<double>> rowActivity;
    // The engine solved the user's quadratic rows: QCSlack is reported with X.
    bool quadraticRows = false;
    // The other solutions found, best first (a MIP's pool).
    std::vector<PoolSolution> found;

    // The bound on the optimum (ObjBound, PoolObjBound), possibly infinite;
    // absent when not reported.
    std::optional<double> bound;
    // The gap of a search (MIPGap) is reported: infinite without a solution.
    bool gap = false;

    // Duals over the user's columns, linear rows and quadratic rows, when
    // valid; reported with X.
    std::optional<std::vector<double>> rc, pi, qcpi;
    // VBasis and CBasis codes when the engine's basis is one of the user's
    // model; reported with X.
    std::optional<std::vector<double>> vbasis, cbasis;
    // The sensitivity ranges can be read from the engine's instance.
    bool sensitivityDue = false;

    // Certificates of an infeasible or unbounded LP, checked (InfUnbdInfo):
    // the Farkas multipliers of the rows with the violation they prove
    // (FarkasDual, FarkasProof), an improving ray (UnbdRay).
    std::optional<std::vector<double>> farkasDual;
    double farkasProof = 0.0;
    std::optional<std::vector<double>> unbdRay;
};

// The attributes of `r` written into `sol` (which starts empty): status,
// run time, counts and SolCount always; the objective, bound, gap, solution,
// slacks, duals, basis and pool in the cases `r` has them.
void writeResults(const ModelState& s, EngineResult r, Solution& sol);

// The solution's point attributes for x (the user's columns): X, Slack
// (from the rows' activities when given, else computed) and QCSlack with
// `quadraticRows`.
void writePoint(const ModelState& s, const std::vector<double>& x, std::optional<std::vector<double>> rowActivity,
                bool quadraticRows, Solution& sol);

// The relative MIP gap |objective - bound| / |objective|, infinite when
// undefined.
double mipGap(double objective, double bound);

}  // namespace vdl
