// One writer of a solve's results: what an engine reports (engine_result.h)
// as the solution's attributes and pool.
#include <algorithm>
#include <cmath>

#include "solve/engine_result.h"
#include "solve/run/pool.h"
#include "solve/model/row_activity.h"
#include "store/env.h"

namespace vdl {

// Relative distance between objective and bound, measured against the objective: 10 with bound 9
// gives 1 / 10 = 0.1.
double mipGap(double objective, double bound) {
    // Must come before the zero test: objective 0 with bound 0 is a closed gap, not an infinite
    // one.
    if (objective == bound) return 0.0;
    if (objective == 0.0 || std::fabs(bound) >= kInfinity) return kInfinity;
    return std::fabs(objective - bound) / std::fabs(objective);
}

void writePoint(const ModelState& s, const std::vector<double>& x, std::optional<std::vector<double>> rowActivity,
                bool quadraticRows, Solution& sol) {
    // The engine's own row activities are used when it supplied them; otherwise they are computed
    // from x.
    const std::vector<double> activity = rowActivity ? std::move(*rowActivity) : rowActivities(s, x);
    std::vector<double> slack(activity.size());
    // Slack is right-hand side minus activity whatever the row's sense: rhs 4 gives 1 at activity
    // 3 and -1 at activity 5.
    for (size_t i = 0; i < slack.size(); ++i) slack[i] = s.rows.rhs[i] - activity[i];
    sol.setElement("Slack", std::move(slack));
    if (quadraticRows) {
        std::vector<double> qslack = quadraticRowActivities(s, x);
        for (size_t i = 0; i < qslack.size(); ++i) qslack[i] = s.qconstrs[i].rhs - qslack[i];
        sol.setElement("QCSlack", std::move(qslack));
    }
    sol.setElement("X", x);
}

void writeResults(const ModelState& s, EngineResult r, Solution& sol) {
    sol.setModel("Status", r.status);
    sol.statusCertified = r.certified;
    sol.setModel("Runtime", r.runtime);
    sol.setModel("IterCount", r.iterations);
    sol.setModel("BarIterCount", r.barrierIterations);
    sol.setModel("NodeCount", r.nodes);
    // Stands for results that leave early without a point; the last line of the function replaces
    // it with the pool's size.
    sol.setModel("SolCount", 0);
    if (r.primal) {
        sol.setModel("ObjVal", r.objective);
        // A single objective is reported as a list of one, so ObjNVal exists whenever ObjVal does.
        if (r.objectiveValues.empty()) r.objectiveValues.push_back(r.objective);
        sol.setElement("ObjNVal", std::move(r.objectiveValues));
    }
    if (r.bound) {
        sol.setModel("ObjBound", *r.bound);
        sol.setModel("PoolObjBound", *r.bound);
    }
    // A missing bound counts as infinite, and so does the gap when there is no primal solution.
    if (r.gap) sol.setModel("MIPGap", r.primal ? mipGap(r.objective, r.bound.value_or(kInfinity)) : kInfinity);
    if (r.farkasDual) {
        sol.setElement("FarkasDual", std::move(*r.farkasDual));
        sol.setModel("FarkasProof", r.farkasProof);
    }
    if (r.unbdRay) sol.setElement("UnbdRay", std::move(*r.unbdRay));
    // The Farkas dual and the unbounded ray are written above because they can come without a
    // primal point; everything below needs x.
    if (!r.primal || !r.x) return;

    std::vector<double>& x = *r.x;
    // Has to run before x is moved into the pool further down, since it reads and copies the
    // point.
    writePoint(s, x, std::move(r.rowActivity), r.quadraticRows, sol);
    if (r.rc) sol.setElement("RC", std::move(*r.rc));
    if (r.pi) sol.setElement("Pi", std::move(*r.pi));
    if (r.qcpi) sol.setElement("QCPi", std::move(*r.qcpi));
    if (r.vbasis) sol.setElement("VBasis", std::move(*r.vbasis));
    if (r.cbasis) sol.setElement("CBasis", std::move(*r.cbasis));
    sol.sensitivityDue = r.sensitivityDue;

    // SolCount counts the pool, every solution of which can be read: at
    // most PoolSolutions, and at most SolutionLimit (a solve stops there;
    // those an engine found before the stop took effect are not counted).
    const auto capacity = static_cast<size_t>(
        std::min(intParam(s.env, ParamId::PoolSolutions), intParam(s.env, ParamId::SolutionLimit)));
    // The pool's first entry takes over x, so x is empty or unspecified from here on.
    sol.pool = finalPool(PoolSolution{std::move(x), r.objective}, std::move(r.found), capacity);
    sol.setModel("SolCount", static_cast<double>(sol.pool.size()));
}

}  // namespace vdl
