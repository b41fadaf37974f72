// SCIP's presolve of a model as a model of ours.  The model is translated
// and built as a solve on SCIP builds it (what SCIP has no kind for is
// reformulated first), SCIPpresolve runs, and the transformed problem is
// read back (readback.h).
//
// One linear objective goes to SCIP, whose reductions may then use it (dual
// reductions keep an optimum, not every point).  A quadratic objective (SCIP
// holds it as a row) or several objectives cannot go that way: SCIP then
// presolves without an objective and without dual reductions, so that the
// presolved model keeps every point of the model, and each objective is
// written over the presolved columns through the images of the variables.
//
// Heuristics stay off: an incumbent found during presolve lets the
// reductions cut off everything not better than it, the optimum included.
#include "solve/scip/presolve.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "reform/solver_model.h"
#include "solve/scip/build.h"
#include "solve/scip/readback.h"
#include "solve/solve.h"
#include "store/errors.h"
#include "store/model_shape.h"

namespace vdl::scip {
namespace {

// Linear rows stay linear rows (SCIP would turn them into its special kinds
// of rows), symmetry handling adds no rows of its own, and products of
// binaries in nonlinear rows become linear rows rather than and-constraints.
void keepReadable(Instance& inst) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    for (const char* kind : {"indicator", "knapsack", "logicor", "setppc", "varbound", "xor"})
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, (std::string("constraints/linear/upgrade/") + kind).c_str(), 0);
    VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, "constraints/nonlinear/upgrade/setppc", 0);
    VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, "constraints/nonlinear/reformbinprodsand", 0);
    VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "misc/usesymmetry", 0);
    VDL_SCIP_CALL(api, SCIPsetHeuristics, scip, kSettingOff, 1);
}

// Reductions that keep every point: no dual reductions, and no solving of
// independent components (which fixes them at an optimum).
void keepEveryPoint(Instance& inst) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, "misc/allowstrongdualreds", 0);
    VDL_SCIP_CALL(api, SCIPsetBoolParam, scip, "misc/allowweakdualreds", 0);
    VDL_SCIP_CALL(api, SCIPsetIntParam, scip, "constraints/components/maxprerounds", 0);
}

// Semi-continuous columns with a bound disjunction (a range excluding 0)
// stay variables of their own, so that it reads back as a semi-continuous
// column.  One whose range holds 0 is a plain column: kept from
// aggregation beside an SOS1 set and a piecewise-linear objective, it made
// SCIP's presolve call a feasible model infeasible.
void keepSemiColumns(Instance& inst, const SolverLp& lp, const Problem& p) {
    ProblemBuilder b(inst);
    for (size_t j = 0; j < lp.numCols(); ++j) {
        const ColumnType type = lp.typeOf(j);
        const bool semi = type == ColumnType::SemiContinuous || type == ColumnType::SemiInteger;
        if (semi && (lp.colLower[j] > 0.0 || lp.colUpper[j] < 0.0)) b.keepAsVariables({p.vars[j]});
    }
}

struct Presolver {
    const ModelState& s;
    const Translation& t;
    Instance& inst;
    Problem p;

    Var* transformed(size_t j) const {
        Var* v = nullptr;
        VDL_SCIP_CALL(inst.api, SCIPgetTransformedVar, inst.get(), p.vars[j], &v);
        return v;
    }

    // The user's variables that are active variables of the presolved problem, by name.
    std::unordered_map<Var*, std::string> survivorNames() const {
        std::unordered_map<Var*, std::string> names;
        for (size_t j = 0; j < s.kind(ElemKind::Var).count; ++j) {
            Var* v = transformed(j);
            const int status = v ? inst.api.SCIPvarGetStatus(v) : -1;
            if (status == kVarLoose || status == kVarColumn) names.emplace(v, s.cols.name[j].str());
        }
        return names;
    }

    // SCIP's transformed objective, which is affine in the original one
    // (SCIP minimises, maybe scaled): scale and offset from two values.
    void scipObjective(Readback& r, ModelState& d) const {
        const double offset = inst.api.SCIPretransformObj(inst.get(), 0.0);
        const double scale = inst.api.SCIPretransformObj(inst.get(), 1.0) - offset;
        r.columns(survivorNames(), scale);
        d.objCon = offset;
    }

    // Every objective written over the presolved columns.
    void mappedObjectives(Readback& r, ModelState& d) const {
        r.columns(survivorNames(), 0.0);
        const SolverLp& lp = t.lp;
        std::vector<Affine> image;
        for (size_t j = 0; j < lp.numCols(); ++j) image.push_back(r.resolve(transformed(j)));
        Quadratic first;
        first.linear.constant = lp.offset;
        for (size_t j = 0; j < lp.numCols(); ++j) first.linear.add(image[j], lp.cost[j]);
        const QuadTerms& q = lp.quadratic;
        for (size_t k = 0; k < q.size(); ++k) first.add(Readback::product(image[q.row[k]], image[q.col[k]]), q.val[k]);
        d.objCon = first.linear.constant;
        for (const auto& [j, v] : first.linear.terms) d.cols.obj[j] = v;
        for (const auto& [ij, v] : first.products) {
            d.qobj.row.push_back(ij.first);
            d.qobj.col.push_back(ij.second);
            d.qobj.val.push_back(v);
        }
        d.objectives = s.objectives;
        for (size_t k = 1; k < s.objectives.size(); ++k) {
            Affine objective;
            objective.constant = objectiveConstant(s, k);
            for (size_t j = 0; j < s.kind(ElemKind::Var).count; ++j)
                if (double c = objectiveCoeff(s, k, j)) objective.add(image[j], c);
            Objective& o = d.objectives[k];
            o.constant = objective.constant;
            o.coeffs.assign(d.cols.size(), 0.0);
            for (const auto& [j, v] : objective.terms) o.coeffs[j] = v;
        }
    }
};

int presolve(VDLmodel* model, const Api& api, const Translation& t, ModelState& d) {
    const ModelState& s = *model->state;
    const bool ownObjective = !shapeOf(s).multipleObjectives && t.lp.quadratic.size() == 0;
    Translation given = t;
    if (!ownObjective) {
        std::fill(given.lp.cost.begin(), given.lp.cost.end(), 0.0);
        given.lp.quadratic = QuadTerms();
        given.lp.offset = 0.0;
    }
    Instance inst(api);
    keepReadable(inst);
    avoidFaultsOnSos(inst, t.lp);
    avoidDualReductionFaults(inst, t.lp);
    if (!ownObjective) keepEveryPoint(inst);
    // Where SCIP's reductions have been seen to cut off optima (see
    // scipPresolveCutsOff) the model is handed out as SCIP holds it.
    if (scipPresolveCutsOff(s, shapeOf(s))) presolveOff(inst);
    Presolver ps{s, t, inst, {}};
    if (int rc = buildProblem(model, given, inst, ps.p, BuildFor::Presolve)) return rc;
    keepSemiColumns(inst, t.lp, ps.p);
    VDL_SCIP_CALL(api, SCIPpresolve, inst.get());
    const int status = api.SCIPgetStatus(inst.get());
    if (status == kStatusInfeasible || status == kStatusUnbounded || status == kStatusInfOrUnbd)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Presolve found the model infeasible or unbounded");

    d.modelName = s.modelName;
    d.modelSense = s.modelSense == -1 ? -1 : 1;
    Readback r(inst, d);
    if (ownObjective) ps.scipObjective(r, d);
    else ps.mappedObjectives(r, d);
    r.constraints();
    for (size_t k = 1; k < d.objectives.size(); ++k) d.objectives[k].coeffs.resize(d.cols.size(), 0.0);
    return 0;
}

}  // namespace
}  // namespace vdl::scip

namespace vdl {

int presolveOnScip(VDLmodel* model, ModelState& d) {
    const char* why = nullptr;
    bool outOfMemory = false;
    const scip::Api* api = scip::scipApi(&why, &outOfMemory);
    if (!api && outOfMemory) return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory: %s", why);
    if (!api)
        return fail(model, VDL_ERROR_NOT_SUPPORTED,
                    "Presolving the model needs the SCIP engine, which is not available: %s", why);
    Translation t;
    t.takes = scipTakes();
    if (int rc = translate(model, t, Purpose::Solve)) return rc;
    try {
        return scip::presolve(model, *api, t, d);
    } catch (const scip::Unreadable& e) {
        return fail(model, VDL_ERROR_NOT_SUPPORTED, "SCIP's presolve left %s, which cannot be read back as a model",
                    e.what.c_str());
    } catch (const scip::CallFailed& e) {
        if (e.code == scip::kNoMemory)
            return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory (SCIP, in %s)", e.call);
        return fail(model, VDL_ERROR_INTERNAL, "SCIP failed in %s (code %d)", e.call, e.code);
    }
}

}  // namespace vdl
