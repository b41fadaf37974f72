// The one table from our parameters to SCIP's.
//
// As for HiGHS (highs/params.cpp), a parameter at its default leaves SCIP at
// its own default, except where SCIP's default differs from ours: SCIP's gap
// limits are 0, so that without MIPGap at its default a search whose gap is
// 1e-8 goes on branching.  Parameters not in the table are accepted and
// stored but do not change a SCIP solve.  SCIP's search runs on one thread, and it has
// no integrality tolerance of its own (FeasibilityTol serves both).
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "solve/model/stated_bounds.h"
#include "solve/scip/engine.h"
#include "solve/scip/term_sizes.h"
#include "store/genconstr.h"
#include "store/genconstr_kinds.h"

namespace vdl::scip {
namespace {

enum class Conv {
    Real,        // the value; +-1e100 becomes SCIP's infinity
    Int,         // the value as an int; beyond INT_MAX becomes -1 (no limit)
    Longint,     // as Int, 64 bits
    MegaBytes,   // gigabytes as megabytes
    Off,         // 0 turns the integer parameter to 0
    ObjLimit,    // SCIPsetObjlimit
    Presolve,    // 0 off, 1 fast, 2 aggressive
    Heuristics,  // 0 off, below the default fast, above it aggressive
};

struct ScipParam {
    ParamId id;
    const char* name;
    Conv conv;
    bool always = false;  // passed also at its default
};

const ScipParam kTable[] = {
    {ParamId::TimeLimit, "limits/time", Conv::Real},
    {ParamId::NodeLimit, "limits/nodes", Conv::Longint},
    {ParamId::SolutionLimit, "limits/solutions", Conv::Int},
    {ParamId::MIPGap, "limits/gap", Conv::Real, true},
    {ParamId::MIPGapAbs, "limits/absgap", Conv::Real, true},
    {ParamId::SoftMemLimit, "limits/memory", Conv::MegaBytes},
    {ParamId::BestObjStop, "limits/primal", Conv::Real},
    {ParamId::BestBdStop, "limits/dual", Conv::Real},
    {ParamId::Cutoff, nullptr, Conv::ObjLimit},
    {ParamId::FeasibilityTol, "numerics/feastol", Conv::Real},
    {ParamId::OptimalityTol, "numerics/dualfeastol", Conv::Real},
    {ParamId::Seed, "randomization/randomseedshift", Conv::Int},
    {ParamId::Threads, "lp/threads", Conv::Int},
    {ParamId::Symmetry, "misc/usesymmetry", Conv::Off},
    {ParamId::Presolve, nullptr, Conv::Presolve},
    {ParamId::Heuristics, nullptr, Conv::Heuristics},
};

void apply(Instance& inst, const ScipParam& p, double v) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    switch (p.conv) {
        case Conv::Real:
            VDL_SCIP_CALL(api, SCIPsetRealParam, scip, p.name, inst.bound(v));
            return;
        case Conv::Int:
            VDL_SCIP_CALL(api, SCIPsetIntParam, scip, p.name,
                          v >= static_cast<double>(INT_MAX) ? -1 : static_cast<int>(v));
            return;
        case Conv::Longint:
            VDL_SCIP_CALL(api, SCIPsetLongintParam, scip, p.name, v >= 9e18 ? -1LL : static_cast<Longint>(v));
            return;
        case Conv::MegaBytes:
            VDL_SCIP_CALL(api, SCIPsetRealParam, scip, p.name, std::min(v * 1024.0, 8796093022207.0));
            return;
        case Conv::Off:
            if (v == 0.0) VDL_SCIP_CALL(api, SCIPsetIntParam, scip, p.name, 0);
            return;
        case Conv::ObjLimit:
            VDL_SCIP_CALL(api, SCIPsetObjlimit, scip, inst.bound(v));
            return;
        case Conv::Presolve: {
            const int setting = v == 0.0 ? kSettingOff : v == 1.0 ? kSettingFast : kSettingAggressive;
            VDL_SCIP_CALL(api, SCIPsetPresolving, scip, setting, 1);
            return;
        }
        case Conv::Heuristics: {
            const double usual = paramDef(ParamId::Heuristics).numDefault;
            const int setting = v == 0.0 ? kSettingOff : v < usual ? kSettingFast : kSettingAggressive;
            VDL_SCIP_CALL(api, SCIPsetHeuristics, scip, setting, 1);
            return;
        }
    }
}

}  // namespace

void applyParams(Instance& inst, const VDLenv* env) {
    // SCIP's log reaches the console only through our log path (the
    // message handler of run.cpp); with OutputFlag 0 it makes none.
    const int verbosity = intParam(env, ParamId::OutputFlag) ? 4 : 0;
    VDL_SCIP_CALL(inst.api, SCIPsetIntParam, inst.get(), "display/verblevel", verbosity);
    for (const ScipParam& p : kTable) {
        const double v = dblParam(env, p.id);
        if (!p.always && v == paramDef(p.id).numDefault) continue;
        apply(inst, p, v);
    }
}

void avoidFaultsOnSos(Instance& inst, const SolverLp& lp) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    bool anySos1 = false;
    for (const Sos& set : lp.sos) anySos1 = anySos1 || set.type == 1;
    // Once presolve has aggregated members of SOS constraints into one
    // variable, the graph automorphism search of SCIP's symmetry detection
    // divides by zero (SIGFPE) or loops without end, past any time limit.
    if (!lp.sos.empty()) VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "misc/usesymmetry", 0);
    if (!anySos1) return;
    // The SOS1 handler's bound cuts cut off optima where a member can be
    // negative (max 3a - 2b - 2c + 2d, c >= a, c >= d, SOS1 {b: 10, a: 8}
    // with b in [-1, 3] ended at 3 instead of 7).
    VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "constraints/SOS1/boundcutsfreq", -1);
    // The SOS1 handler's propagation of its implication graph, beside an
    // absolute value and a quadratic objective without presolve, kept
    // x2 = 1 where |x2| = 1 and x2 = -1 was better: a worse point reported
    // optimal.
    VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, "constraints/SOS1/implprop", 0);
    // Its implied-bound cuts, beside absolute values without presolve, cut
    // off optima too (min 1.5a + 0.4n, n = |a| + |b|, -3.6a - 3.9n = -2.81,
    // SOS1 {a, b} ended at 0.712 instead of 0.288).
    VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "constraints/SOS1/implcutsfreq", -1);
    // The SOS1 handler's own diving step sets a member that presolve fixed
    // to a non-zero value to 0 and stops the solve with an error; the
    // diving heuristics keep to the LP's branching candidates instead.
    for (const char* name : {"heuristics/actconsdiving/onlylpbranchcands", "heuristics/coefdiving/onlylpbranchcands",
                             "heuristics/conflictdiving/onlylpbranchcands",
                             "heuristics/distributiondiving/onlylpbranchcands",
                             "heuristics/farkasdiving/onlylpbranchcands", "heuristics/fracdiving/onlylpbranchcands",
                             "heuristics/guideddiving/onlylpbranchcands", "heuristics/indicatordiving/onlylpbranchcands",
                             "heuristics/linesearchdiving/onlylpbranchcands",
                             "heuristics/pscostdiving/onlylpbranchcands", "heuristics/veclendiving/onlylpbranchcands"})
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, name, 1);
}

void avoidProbingFaults(Instance& inst, const SolverLp& lp) {
    auto binary = [&](int j) {
        const size_t c = static_cast<size_t>(j);
        return lp.typeOf(c) == ColumnType::Integer && lp.colLower[c] >= 0.0 && lp.colUpper[c] <= 1.0;
    };
    auto multipliesBinary = [&](const QuadTerms& q) {
        for (size_t k = 0; k < q.size(); ++k)
            if (q.row[k] != q.col[k] && (binary(q.row[k]) || binary(q.col[k]))) return true;
        return false;
    };
    // Probing a binary b of b x - b + 4x = -1.25 with x in [-0.3125 - 2.5e-10,
    // -0.05] aggregates x wrongly and fixes b to 0, the side of the optimum
    // lost (seen on a model that presolve() had written with such bounds).
    // Where quadratic rows hold, probing takes a column that propagation
    // leaves within 1e-9 of one value (a row's side relaxed by that much) as
    // fixed there, and aggregates it with the binary at that inexact value;
    // at the optimum, where such a row is tight, the row's propagation then
    // finds the error beyond what it allows and fixes the binary the other
    // way (tools/scip_faults/probing_tight_quadratic_row.py).
    if (!lp.quadraticRows.empty() || multipliesBinary(lp.quadratic))
        VDL_SCIP_CALL(inst.api, SCIPsetIntParam, inst.get(), "propagating/probing/maxprerounds", 0);
}

namespace {

// Whether a general constraint of kind a or b reaches SCIP.
bool holdsGenKind(const SolverLp& lp, int a, int b) {
    return std::any_of(lp.genConstrs.begin(), lp.genConstrs.end(), [&](const SolverLp::NativeGenConstr& g) {
        return g.constraint.type == a || g.constraint.type == b;
    });
}

}  // namespace

void avoidHeuristicFaults(Instance& inst, const SolverLp& lp) {
    const bool logical = holdsGenKind(lp, kGenAnd, kGenOr);
    // Without presolve, the mpec heuristic hands SCIP points that break an
    // or-constraint (r = 0 with an operand at 1), which SCIP then reports
    // optimal; the library's check rejected them and the model ended
    // NUMERIC (tools/scip_faults/mpec_or_violation.py).
    if (logical) VDL_SCIP_CALL(inst.api, SCIPsetIntParam, inst.get(), "heuristics/mpec/freq", -1);
}

void avoidPropagationFaults(Instance& inst, const SolverLp& lp) {
    const bool expressions = holdsGenKind(lp, kGenAbs, kGenNorm);
    // The nonlinear handler's propagation relaxes a column's bounds by at
    // most a thousandth of its width ('r'), so a fixed column's not at all:
    // |y| = a and ||y|| = n with a fixed at 2 and n at 5.6 / 2.8 by a row
    // (2 + 4e-16) left y no value once the objective's propagation had taken
    // y to one side, and the root was cut off with the optimum in it while
    // a point within the same rounding was reported optimal
    // (tools/scip_faults/nonlinear_fixed_bounds_unrelaxed.py).  Bounds
    // relaxed by SCIP's epsilon ('a') keep such points.
    if (expressions)
        VDL_SCIP_CALL(inst.api, SCIPsetCharParam, inst.get(), "constraints/nonlinear/varboundrelax", 'a');
}

namespace {

// Whether a max or min reaches SCIP with a column without finite bounds
// that a row of its own holds instead.
bool extremumBoundByRow(const SolverLp& lp) {
    if (!holdsGenKind(lp, kGenMax, kGenMin)) return false;
    const std::vector<int> entries = rowEntryCounts(lp);
    // (A deleted variable's index is -1: the constraint is refused later.)
    auto boundByRow = [&](int j) {
        const size_t c = static_cast<size_t>(j);
        if (j < 0 || c >= lp.numCols() || c + 1 >= lp.start.size()) return false;
        if (lp.colLower[c] > -kInfinity && lp.colUpper[c] < kInfinity) return false;
        for (int k = lp.start[c]; k < lp.start[c + 1]; ++k)
            if (entries[static_cast<size_t>(lp.index[static_cast<size_t>(k)])] == 1) return true;
        return false;
    };
    return std::any_of(lp.genConstrs.begin(), lp.genConstrs.end(), [&](const SolverLp::NativeGenConstr& native) {
        const GenConstr& g = native.constraint;
        return (g.type == kGenMax || g.type == kGenMin) &&
               (boundByRow(g.resvar) || std::any_of(g.vars.begin(), g.vars.end(), boundByRow));
    });
}

}  // namespace

void avoidDualReductionFaults(Instance& inst, const SolverLp& lp) {
    // A max or min goes to SCIP as rows and indicator constraints.  Where
    // its columns have no finite bounds and rows of their own hold them,
    // presolve's strong dual reductions (the indicators' presolve, dual
    // fixing and probing together) cut off the optimum: r = min(x2, x3, x4)
    // with -4 x2 + 2 x3 + 2 x4 = 6 "solved" at -7 where -17 holds
    // (tools/scip_faults/min_free_operands_dual_reductions.py).  Elsewhere
    // they stay: without them SCIP has left a min over free columns that
    // only indicators hold unproven.
    //
    // Dual fixing sets a column that no row locks one way at its bound on
    // that side: where that makes a product or norm huge (hugeNonlinearTerm)
    // feasible models ended infeasible
    // (tools/scip_faults/dual_fixing_huge_bound.py).
    if (extremumBoundByRow(lp) || hugeNonlinearTerm(lp))
        VDL_SCIP_CALL(inst.api, SCIPsetBoolParam, inst.get(), "misc/allowstrongdualreds", 0);
}

void floorGapOfSpatialSearch(Instance& inst, const VDLenv* env) {
    // Spatial branch-and-bound bounds the optimum by relaxations whose rows
    // hold to FeasibilityTol: on small non-convex models the bound settled
    // up to 9e-7 (relative) below an optimal incumbent and, asked for a gap
    // of 0, the search went on branching to the time limit (8 of 4,000
    // random models; SCIP alone as often, which ones depending on the order
    // of the rows).  A gap within the tolerance says nothing about the
    // incumbent.
    const double floor = dblParam(env, ParamId::FeasibilityTol);
    if (dblParam(env, ParamId::MIPGap) < floor)
        VDL_SCIP_CALL(inst.api, SCIPsetRealParam, inst.get(), "limits/gap", floor);
}

void presolveOff(Instance& inst) { VDL_SCIP_CALL(inst.api, SCIPsetPresolving, inst.get(), kSettingOff, 1); }

void presolveDefault(Instance& inst) {
    VDL_SCIP_CALL(inst.api, SCIPsetPresolving, inst.get(), kSettingDefault, 1);
}

void avoidFaultsWithoutPresolve(Instance& inst, const SolverLp& lp) {
    // Where a column has no finite bound the search needs both to end: a
    // MIP whose free integers only indicators hold ran to its time limit
    // without them.
    const auto unbounded = [](double v) { return beyondSolverInfinity(v); };
    if (std::any_of(lp.colLower.begin(), lp.colLower.end(), unbounded) ||
        std::any_of(lp.colUpper.begin(), lp.colUpper.end(), unbounded))
        return;
    // Without presolve, the conflicts SCIP derived from infeasible LPs cut
    // off an optimum that lies on a row (tight to 3e-15) of a convex MIQP
    // beside max, min and a semi-integer column: a worse point reported
    // optimal on 4 of 12 random seeds, never with this analysis off or
    // with presolve (tools/scip_faults/infeasible_lp_conflicts.py).
    VDL_SCIP_CALL(inst.api, SCIPsetCharParam, inst.get(), "conflict/useinflp", 'o');
    // Its fixings by reduced costs cut off the optimum of a convex MIQP
    // beside abs, or and max at the root: a point 2.9 worse reported
    // optimal, on 3 of 12 seeds, never with them off or with presolve
    // (tools/scip_faults/redcost_without_presolve.py).
    VDL_SCIP_CALL(inst.api, SCIPsetIntParam, inst.get(), "propagating/redcost/freq", -1);
}

void propagationOff(Instance& inst) {
    for (const char* rounds : {"propagating/maxrounds", "propagating/maxroundsroot"})
        VDL_SCIP_CALL(inst.api, SCIPsetIntParam, inst.get(), rounds, 0);
}

}  // namespace vdl::scip
