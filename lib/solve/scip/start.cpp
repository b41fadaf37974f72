// Starts on SCIP: the model's MIP start (the Start values given), and the
// point a multi-objective level hands to the next.
#include "solve/scip/plugins.h"

namespace vdl::scip {
namespace {

// Sets the values of `vars` in `sol` and hands it to SCIP, which checks it
// before its search; the solution is freed on any failure.
void addSolution(Instance& inst, Sol* sol, const std::vector<Var*>& vars, const std::vector<double>& values) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    for (size_t k = 0; k < vars.size(); ++k) {
        const Retcode rc = api.SCIPsetSolVal(scip, sol, vars[k], inst.bound(values[k]));
        if (rc != kOkay) {
            api.SCIPfreeSol(scip, &sol);
            check(rc, "SCIPsetSolVal");
        }
    }
    Bool stored = 0;
    VDL_SCIP_CALL(api, SCIPaddSolFree, scip, &sol, &stored);
}

}  // namespace

// The Start values as a partial solution that SCIP completes (values not
// given are left to it).
void passStart(VDLmodel* model, Instance& inst, const Problem& p) {
    const MipStart start = mipStart(*model->state);
    if (start.index.empty()) return;
    std::vector<Var*> vars(start.index.size());
    for (size_t k = 0; k < vars.size(); ++k) vars[k] = p.vars[static_cast<size_t>(start.index[k])];
    Sol* sol = nullptr;
    VDL_SCIP_CALL(inst.api, SCIPcreatePartialSol, inst.get(), &sol, nullptr);
    addSolution(inst, sol, vars, start.value);
}

// The problem's columns are the solver model's and at most the quadratic
// objective's epigraph column, which takes the objective's quadratic part
// at x: a complete solution, taken as it is.  Columns of SCIP's own kinds
// added on top (general constraints) are left to SCIP to complete, which
// its completion heuristic does only where heuristics run.
void passLevelStart(Instance& inst, const Problem& p, const SolverLp& lp, const std::vector<double>& x) {
    if (x.size() != p.vars.size()) return;
    const Api& api = inst.api;
    std::vector<Var*> vars = p.vars;
    std::vector<double> values = x;
    if (p.epigraph) {
        double quadratic = 0.0;
        const QuadTerms& q = lp.quadratic;
        for (size_t e = 0; e < q.size(); ++e)
            quadratic += q.val[e] * x[static_cast<size_t>(q.row[e])] * x[static_cast<size_t>(q.col[e])];
        vars.push_back(p.epigraph);
        values.push_back(quadratic);
    }
    const bool complete = api.SCIPgetNOrigVars(inst.get()) == static_cast<int>(vars.size());
    Sol* sol = nullptr;
    if (complete) VDL_SCIP_CALL(api, SCIPcreateSol, inst.get(), &sol, nullptr);
    else VDL_SCIP_CALL(api, SCIPcreatePartialSol, inst.get(), &sol, nullptr);
    addSolution(inst, sol, vars, values);
}

}  // namespace vdl::scip
