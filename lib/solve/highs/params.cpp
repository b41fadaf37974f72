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
    // HiGHS's restarts run as HiGHS sets them too.  A restart presolves the
    // reduced model again, and in 1.16.0 that presolve called worse points
    // optimal on badly scaled MILPs, which our patches cure: it strengthened
    // a row left with integer columns by scaling it and rounding its side
    // with the unscaled tolerance, past an optimum that met the row within
    // 1.9e-10 (milp_3119; highs-rounded-rows-keep-tolerance.patch), and it
    // took a continuous column that MIP scaling had narrowed under the
    // tolerance as fixed at its lower bound, against a cost scaled up as
    // much (milp_1977, once milp_861; highs-tiny-range-column-cost.patch).
    // On the 5,000 campaign MILPs (tools/indep_campaign milp 0-3499, freeint
    // 0-1499) restarts then made no answer wrong: two searches that ran to
    // their time limit end optimal, one 1.1% better than the point the
    // search without restarts calls optimal given the time; one search takes
    // 10 s instead of 2.5; milp_1973 ends at HiGHS's -9060.01, not -9062.24,
    // a point HiGHS finds 1.3e-3 off a row (SCIP at tolerance 1e-9 calls the
    // model infeasible).  A 34-column MILP's MIPGap 0 search that ran 39,000
    // nodes to its time limit without restarts ends at once.
}

}  // namespace vdl
