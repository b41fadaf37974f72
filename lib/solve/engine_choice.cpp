// Which engine solves the updated model, and why: one table of model
// classes, the first that applies wins, logged in one line per solve.
#include <algorithm>
#include <string>

#include "solve/convexity/convexity.h"
#include "solve/engine.h"
#include "solve/scip/api.h"
#include "store/errors.h"
#include "store/genconstr.h"
#include "reform/solver_model.h"

namespace vdl {
namespace {

struct RoadInfo {
    Road road;
    EngineId engine;
    const char* why;
};

const RoadInfo kRoads[] = {
    {Road::ConvexCones, EngineId::Conic, "continuous convex quadratic constraints or cones"},
    {Road::QuadraticConstraints, EngineId::Scip, "quadratic constraints"},
    {Road::NormConstraints, EngineId::Scip, "2-norm or 0-norm general constraints"},
    {Road::NonConvexObjective, EngineId::Scip, "non-convex quadratic objective, solved globally"},
    {Road::IntegerQuadratic, EngineId::Scip, "discrete variables with a quadratic objective"},
    {Road::QuadraticLevels, EngineId::Scip, "a quadratic objective among several objectives"},
    {Road::UnboundedLogical, EngineId::Scip,
     "general or SOS constraints or semi-continuous ranges without the finite bounds of a big-M form"},
    {Road::CallbackMip, EngineId::Scip, "MIP with a callback or lazy constraints"},
    {Road::LazyResolve, EngineId::Highs,
     "MIP with a callback or lazy constraints; SCIP cannot be loaded, lazy rows are added by re-solving"},
    {Road::ConvexQuadratic, EngineId::Highs, "continuous convex quadratic objective"},
    {Road::MixedIntegerLinear, EngineId::Highs, "mixed-integer linear model"},
    {Road::Linear, EngineId::Highs, "linear model"},
};

const RoadInfo& roadInfo(Road road) {
    return *std::find_if(std::begin(kRoads), std::end(kRoads), [&](const RoadInfo& r) { return r.road == road; });
}

bool isHardNorm(const GenConstr& g) {
    return g.type == kGenNorm && (normWhich(g) == 2.0 || normWhich(g) == 0.0);
}

// Index of the first quadratic constraint that is not convex (neither a
// convex function nor a cone), -1 if none.
int firstNonConvexQConstr(VDLmodel* model, double psdTol) {
    const ModelState& s = *model->state;
    for (size_t i = 0; i < s.kind(ElemKind::QConstr).count; ++i) {
        const QConstr& c = s.qconstrs[i];
        if (!qconstrFunctionConvex(c, psdTol, &rowCurvature(model, i)) && !qconstrIsCone(c, s.cols))
            return static_cast<int>(i);
    }
    return -1;
}

// What SCIP has no kind for meets the same reformulation on either engine,
// but for piecewise-linear constraints: over a variable without a finite
// bound SCIP gets an SOS2 form that HiGHS has no big-M form for.
bool sameOnEitherEngine(const GenConstr& g) { return !scipTakesNatively(g) && g.type != kGenPwl; }

// Whether the general and SOS constraints SCIP takes in its own kinds,
// piecewise-linear constraints and objective terms, and the semi-continuous
// ranges below 0, have the big-M form HiGHS needs (finite bounds on what
// they constrain): their reformulation alone, tried on the side.  What is
// reformulated the same on either engine is left out.  A refusal of the
// trial only decides the engine: the model keeps its error message.
bool bigMFormExists(VDLmodel* model) {
    const ModelState& s = *model->state;
    // Every column these constraints touch has finite bounds: the common
    // case, settled without the trial.
    SolverModel trial(model);
    auto bounded = [&](int col) {
        return col < 0 || (!SolverModel::infinite(trial.lower(col)) && !SolverModel::infinite(trial.upper(col)));
    };
    bool allBounded = true;
    for (size_t k = 0; k < s.kind(ElemKind::GenConstr).count && allBounded; ++k) {
        const GenConstr& g = s.genconstrs[k];
        allBounded = sameOnEitherEngine(g) || (bounded(g.resvar) && std::all_of(g.vars.begin(), g.vars.end(), bounded));
    }
    for (size_t k = 0; k < s.kind(ElemKind::Sos).count && allBounded; ++k)
        allBounded = std::all_of(s.sos[k].ind.begin(), s.sos[k].ind.end(), bounded);
    for (size_t j = 0; j < trial.userCols && allBounded; ++j)
        allBounded = (!semiBelowZero(s, j) && (j >= s.pwlobj.size() || s.pwlobj[j].empty())) ||
                     bounded(static_cast<int>(j));
    // HiGHS takes a semi-continuous range without an upper bound as one up
    // to a large value of its own, and has reported 0 optimal below a row
    // x >= 1 of x in {0} or [3, infinity): SCIP states the range as it is.
    for (size_t j = 0; j < trial.userCols; ++j)
        if ((s.cols.vtype[j] == 'S' || s.cols.vtype[j] == 'N') && SolverModel::infinite(trial.upper(static_cast<int>(j))))
            return false;
    if (allBounded) return true;
    trial.native.genconstr = sameOnEitherEngine;
    KeepErrorMessage quiet(model);
    return reformulate(trial, pwlSign(s)) == 0;
}

// A MIP with one objective whose solve has a user callback or announces
// lazy constraints: its events need SCIP's plugins.
bool callbackMip(VDLmodel* model, bool integer) {
    const ModelState& s = *model->state;
    const bool events = solveState(model).callback || settingsOf(model).lazyConstraints == 1;
    return integer && events && !shapeOf(s).multipleObjectives;
}

// A continuous convex QP at least this large (columns plus rows) goes to
// the conic interior-point method first.  Measured on optimal-control and
// random sparse QPs: HiGHS's active-set method takes time that grows with
// the number of active constraints it walks through (a double integrator
// of 6,002 columns: 28-44 s, against 0.05 s on the conic method; sparse QPs
// of 6,000 columns: 5.0 s against 3.5 s), while below about 2,000 both take
// under half a second (sparse QPs of 1,000 and 1,800 columns: 0.18 and
// 0.37 s on HiGHS, 0.09 and 0.45 s on the conic method) and the active set
// re-solves warm.
constexpr size_t kInteriorFirstSize = 2000;

// Why a continuous convex LP or QP starts on the conic interior-point
// method, or "" when it starts on HiGHS: the user asked for a barrier, or a
// QP is large.  Several objectives stay on HiGHS, which takes them level by
// level.
std::string interiorFirstReason(VDLmodel* model, Road road) {
    const ModelState& s = *model->state;
    if ((road != Road::ConvexQuadratic && road != Road::Linear) || shapeOf(s).multipleObjectives) return "";
    const char* kind = road == Road::Linear ? "LP" : "QP";
    if (settingsOf(model).method == 2)
        return std::string("continuous convex ") + kind + " with Method=2 (barrier): interior point first";
    const size_t cols = s.kind(ElemKind::Var).count, rows = s.kind(ElemKind::Constr).count;
    if (road != Road::ConvexQuadratic || cols + rows < kInteriorFirstSize) return "";
    return "continuous convex QP of " + std::to_string(cols) + " columns and " + std::to_string(rows) +
           " rows: interior point first";
}

std::string qconstrLabel(const ModelState& s, int i) {
    const std::string& name = s.qconstrs[i].name;
    return name.empty() ? std::to_string(i) : "'" + name + "'";
}

}  // namespace

int chooseEngine(VDLmodel* model, EngineChoice& out) {
    const ModelState& s = *model->state;
    const double psdTol = settingsOf(model).psdTol;
    const ModelShape shape = out.shape = shapeOf(s);
    const auto gens = s.genconstrs.begin();
    const bool norms = std::any_of(gens, gens + s.kind(ElemKind::GenConstr).count, isHardNorm);
    const bool qobj = shape.quadraticObjective;
    const int sense = s.modelSense == -1 ? -1 : 1;
    const bool convexObjective =
        !qobj || solveState(model).objectiveCurvature.of(mergedTerms(s.qobj), sense, psdTol).curvature !=
                     Curvature::Negative;
    const int nonConvexRow = firstNonConvexQConstr(model, psdTol);

    out.convex = convexObjective && nonConvexRow < 0;
    // A continuous convex model with quadratic rows has a conic form.
    const bool conic = out.convex && !out.integer() && !shape.multipleObjectives && !norms;
    out.road = shape.quadraticRows             ? (conic ? Road::ConvexCones : Road::QuadraticConstraints)
               : norms                         ? Road::NormConstraints
               : !convexObjective              ? Road::NonConvexObjective
               : qobj && out.integer()         ? Road::IntegerQuadratic
               : qobj && shape.multipleObjectives ? Road::QuadraticLevels
               : !bigMFormExists(model)        ? Road::UnboundedLogical
               : callbackMip(model, out.integer()) ? (scip::scipApi(nullptr) ? Road::CallbackMip : Road::LazyResolve)
               : qobj                          ? Road::ConvexQuadratic
               : shape.discreteColumns         ? Road::MixedIntegerLinear
                                               : Road::Linear;
    const RoadInfo& info = roadInfo(out.road);
    out.engine = info.engine;

    // NonConvex 0 and 1 refuse what only a global solve can take.
    const int nonConvex = settingsOf(model).nonConvex;
    if (!out.convex && (nonConvex == 0 || nonConvex == 1)) {
        if (!convexObjective) return fail(model, VDL_ERROR_Q_NOT_PSD, "%s", objectiveNotConvexMessage(sense));
        return fail(model, VDL_ERROR_Q_NOT_PSD,
                    "Quadratic constraint %s is not convex (Q not PSD for a <= constraint, not NSD for >=); "
                    "set NonConvex to 2 to solve it globally",
                    qconstrLabel(s, nonConvexRow).c_str());
    }
    std::string why = interiorFirstReason(model, out.road);
    if (!why.empty()) {
        out.engine = EngineId::Conic;
        out.interiorFirst = true;
    } else {
        why = info.why;
    }
    const char* engine = out.engine == EngineId::Scip ? "SCIP" : out.engine == EngineId::Conic ? "conic interior point" : "HiGHS";
    logModel(model, std::string("Engine: ") + engine + " (" + why + ")");
    return 0;
}

EngineChoice saferChoice(VDLmodel* model, const EngineChoice& choice) {
    const ModelShape& shape = choice.shape;
    if (choice.road != Road::MixedIntegerLinear || !shape.logical || shape.multipleObjectives ||
        !scip::scipApi(nullptr))
        return choice;
    EngineChoice safer = choice;
    safer.engine = EngineId::Scip;
    logModel(model, "Engine: SCIP (logical constraints in its own kinds, without big-M values)");
    return safer;
}

}  // namespace vdl
