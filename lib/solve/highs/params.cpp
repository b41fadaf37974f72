// The one table from our parameters to HiGHS options.
//
// A parameter at its default leaves HiGHS at its own default, so HiGHS runs
// with its tuned settings unless the user asks otherwise (OutputFlag is
// always passed).  Parameters that are not in this table are accepted and
// stored, but HiGHS has no equivalent for them and they do not change a solve;
// BestBdStop is honoured by the run itself (solve/highs/run.cpp), the log
// parameters by the environment's log path.
#include <climits>
#include <cmath>

#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

enum class Conv {
    Double,   // the value; +-1e100 becomes HiGHS's infinity
    Int,      // the value as an int; infinite or beyond INT_MAX becomes HiGHS's infinity
    Flag,     // non-zero as true
    Choice,   // value + 1 indexes `choices` (values start at -1)
    IntChoice,  // value + 1 indexes `intChoices`
};

// Which model classes an option applies to.
constexpr unsigned kLP = 1, kMIP = 2, kQP = 4, kAll = kLP | kMIP | kQP;

struct HighsParam {
    ParamId id;
    const char* option;
    Conv conv;
    unsigned classes;
    const char* const* choices = nullptr;
    const int* intChoices = nullptr;
    bool always = false;  // passed also at its default
};

const char* const kPresolve[] = {"choose", "off", "on", "on"};
// Method: -1 automatic, 0 primal simplex, 1 dual simplex, 2 barrier,
// 3..5 concurrent variants (HiGHS chooses).
const char* const kSolver[] = {"choose", "simplex", "simplex", "ipm", "choose", "choose", "choose"};
// simplex_strategy: 4 primal, 1 dual.
const int kSimplexStrategy[] = {1, 4, 1, 1, 1, 1, 1};
const char* const kCrossover[] = {"on", "off", "on", "on", "on", "on"};

const HighsParam kTable[] = {
    {ParamId::OutputFlag, "output_flag", Conv::Flag, kAll, nullptr, nullptr, true},
    {ParamId::TimeLimit, "time_limit", Conv::Double, kAll},
    {ParamId::IterationLimit, "simplex_iteration_limit", Conv::Int, kLP},
    {ParamId::IterationLimit, "qp_iteration_limit", Conv::Int, kQP},
    {ParamId::BarIterLimit, "ipm_iteration_limit", Conv::Int, kLP},
    {ParamId::NodeLimit, "mip_max_nodes", Conv::Int, kMIP},
    {ParamId::SolutionLimit, "mip_max_improving_sols", Conv::Int, kMIP},
    {ParamId::Cutoff, "objective_bound", Conv::Double, kMIP},
    {ParamId::BestObjStop, "objective_target", Conv::Double, kMIP},
    {ParamId::FeasibilityTol, "primal_feasibility_tolerance", Conv::Double, kAll},
    {ParamId::OptimalityTol, "dual_feasibility_tolerance", Conv::Double, kAll},
    {ParamId::BarConvTol, "ipm_optimality_tolerance", Conv::Double, kLP},
    {ParamId::IntFeasTol, "mip_feasibility_tolerance", Conv::Double, kMIP},
    {ParamId::MIPGap, "mip_rel_gap", Conv::Double, kMIP},
    {ParamId::MIPGapAbs, "mip_abs_gap", Conv::Double, kMIP},
    {ParamId::Heuristics, "mip_heuristic_effort", Conv::Double, kMIP},
    {ParamId::Symmetry, "mip_detect_symmetry", Conv::Flag, kMIP},
    {ParamId::Presolve, "presolve", Conv::Choice, kAll, kPresolve},
    {ParamId::Method, "solver", Conv::Choice, kLP, kSolver},
    {ParamId::Method, "simplex_strategy", Conv::IntChoice, kLP, nullptr, kSimplexStrategy},
    {ParamId::Crossover, "run_crossover", Conv::Choice, kLP, kCrossover},
    {ParamId::Threads, "threads", Conv::Int, kAll},
    {ParamId::Seed, "random_seed", Conv::Int, kAll},
};

unsigned classBit(ModelClass kind) {
    switch (kind) {
        case ModelClass::LP: return kLP;
        case ModelClass::MIP: return kMIP;
        case ModelClass::QP: return kQP;
    }
    return 0;
}

void apply(Highs& highs, const HighsParam& p, double v) {
    switch (p.conv) {
        case Conv::Double:
            highs.setOptionValue(p.option, std::fabs(v) >= kInfinity ? std::copysign(kHighsInf, v) : v);
            return;
        case Conv::Int:
            highs.setOptionValue(p.option, v >= static_cast<double>(INT_MAX) ? kHighsIInf : static_cast<HighsInt>(v));
            return;
        case Conv::Flag:
            highs.setOptionValue(p.option, v != 0.0);
            return;
        case Conv::Choice:
            highs.setOptionValue(p.option, std::string(p.choices[static_cast<int>(v) + 1]));
            return;
        case Conv::IntChoice:
            highs.setOptionValue(p.option, static_cast<HighsInt>(p.intChoices[static_cast<int>(v) + 1]));
            return;
    }
}

}  // namespace

void applyParams(Highs& highs, const VDLenv* env, ModelClass kind) {
    // HiGHS's output reaches the console only through our log path.
    highs.setOptionValue("log_to_console", false);
    const unsigned bit = classBit(kind);
    for (const HighsParam& p : kTable) {
        if (!(p.classes & bit)) continue;
        const double v = dblParam(env, p.id);
        if (!p.always && v == paramDef(p.id).numDefault) continue;
        apply(highs, p, v);
    }
    // HiGHS's feasibility jump heuristic runs as HiGHS sets it.  It was
    // once left out where an integer column has no finite bound, for a
    // crash on such MIPs (three columns are enough) that was HiGHS 1.15.1's:
    // 37 of 200 random seeds there, none of 200 seeds on 1 to 8 threads in
    // 1.16.0.  On 5,000 campaign MILPs (tools/indep_campaign milp 0-3499,
    // freeint 0-1499) it changed four answers and made none wrong: two to
    // the optimum of exact integrality, one stall's point, and one OPTIMAL
    // to SUBOPTIMAL (milp_3012: its point, 2.7e-4 off a row once presolve
    // is undone, led HiGHS to call the MILP infeasible, and the second
    // opinion found the point).  It finds the optimum of milp_13358, which
    // the search without it cut off.
    //
    // Restarts stay off.  HiGHS 1.16.0 restarts its search by presolving again
    // the model its first presolve had scaled (rows, and each continuous
    // column by a power of two), and that presolve cuts off optima.  A column
    // [-5, 3] scaled by 2^-23 spans 9.5e-7, under mip_feasibility_tolerance,
    // and is fixed at its lower bound whatever its cost (milp_861 and the
    // restart row of the tests).  Turning the aggregator off hid that (its
    // substitution had shrunk the column's coefficient enough for the test)
    // and cost two other MILPs their optimum; leaving such columns unscaled in
    // HiGHS's scaling cures it, but not milp_3119, where the restart after the
    // root (14% of the integer columns fixed) loses the optimum 15004.51 and
    // calls 14189.64 optimal, with the rows alone or the columns alone scaled;
    // without the scaling its restart finds the optimum.  On the 5,000 campaign
    // MILPs (tools/indep_campaign milp 0-3499, freeint 0-1499) restarts ended
    // one search that otherwise ran to its time limit and settled two
    // infeasible-or-unbounded endings as unbounded, and cost milp_3119 its
    // optimum; they also end a 34-column MILP's MIPGap 0 search that runs
    // 39,000 nodes to its time limit without them, but not soundly.
    if (kind == ModelClass::MIP) highs.setOptionValue("mip_allow_restart", false);
}

}  // namespace vdl
