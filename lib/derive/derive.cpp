// The derivation frame and the simple derived models: the continuous
// relaxation, the fixed model, the feasibility model and the model of one
// scenario.
#include "derive/derive.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "solve/solve.h"
#include "store/model_shape.h"
#include "store/attrs.h"
#include "store/build.h"
#include "store/copy.h"
#include "store/env.h"
#include "store/errors.h"

namespace vdl {
namespace {

// The first n elements, or all of them when v is shorter: n = 5 on a vector of 3 gives 3. The
// clamp matters for per-element arrays that need not reach the element count.
template <typename T>
std::vector<T> head(const std::vector<T>& v, size_t n) {
    return std::vector<T>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
}

// Extras of the updated elements only; model-level extras are kept whole.
Extras headExtras(const Extras& extras, size_t n) {
    Extras out;
    // Numbers and strings are cut separately, as either list may be shorter than n.
    for (const auto& [id, values] : extras) out[id] = ExtraValues{head(values.num, n), head(values.str, n)};
    return out;
}

// A model-level attribute keeps its value in slot 0; one that was never set reads as its default.
double modelExtra(const ModelState& s, const char* attr) {
    const auto& extras = s.kind(ElemKind::Model).extras;
    auto it = extras.find(attrId(attr));
    return it == extras.end() || it->second.num.empty() ? extraDefault(attrId(attr)) : it->second.num[0];
}

// The model as its next update makes it (pending additions, deletions and
// changes applied), the model itself left as it is.
ModelState updatedCopy(const ModelState& s) {
    if (!s.hasPending()) return committedCopy(s);
    // The pending changes are applied to a scratch copy, so the caller's model still has them
    // waiting afterwards.
    ModelState pending = s;
    applyUpdate(pending);
    return committedCopy(pending);
}

// ------------------------------------------------------------- relaxation

// Integrality goes; binaries keep their [0, 1] box and semi-continuous
// variables take the hull of {0} and their range.  SOS and general
// constraints are dropped: what remains is a relaxation of the model.
int relaxState(VDLmodel* model, ModelState& d) {
    d = updatedCopy(*model->state);
    Columns& c = d.cols;
    for (size_t j = 0; j < c.size(); ++j) {
        switch (c.vtype[j]) {
            case 'B':
                // The box is written into lb and ub while the column is still 'B'; once the type
                // is 'C' below, only these two fields can carry it.
                std::tie(c.lb[j], c.ub[j]) = c.bounds(j);
                break;
            case 'S':
            case 'N':
                // Zero is a legal value even outside the range, so [2, 10] becomes [0, 10] and
                // [-5, -2] becomes [-5, 0].
                c.lb[j] = std::min(c.lb[j], 0.0);
                c.ub[j] = std::max(c.ub[j], 0.0);
                break;
            default: break;
        }
        c.vtype[j] = 'C';
    }
    d.sos.clear();
    d.genconstrs.clear();
    // Extras are stored by element position, so they have to go together with the elements they
    // describe.
    d.kind(ElemKind::Sos).extras.clear();
    d.kind(ElemKind::GenConstr).extras.clear();
    return 0;
}

// ------------------------------------------------------------ fixed model

// Discrete variables fixed at the incumbent (integers rounded, semi-
// continuous ones at zero when they are zero, else free within their range):
// a continuous model whose solve gives duals.
int fixedState(VDLmodel* model, ModelState& d) {
    const ModelState& s = *model->state;
    const size_t n = s.kind(ElemKind::Var).count;
    if (s.kind(ElemKind::Sos).count || s.kind(ElemKind::GenConstr).count)
        return fail(model, VDL_ERROR_NOT_SUPPORTED, "Fixed models of models with SOS or general constraints are not supported");
    const bool discrete = shapeOf(s).discreteColumns;
    // Points into the model's own state, not into d, so it stays valid when d is filled below. It
    // may be null for a purely continuous model, which needs no solution here; the loop reads it
    // only for columns that are not 'C'.
    const std::vector<double>* x = s.solution.elementValues("X");
    if (discrete && (!x || x->size() < n))
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE, "No solution available to fix the model at");
    const double tol = dblParam(s.env, ParamId::IntFeasTol);
    d = committedCopy(s);
    Columns& c = d.cols;
    for (size_t j = 0; j < n; ++j) {
        const char t = c.vtype[j];
        c.vtype[j] = 'C';
        if (t == 'C') continue;
        const double v = (*x)[j];
        // A semi-continuous variable that is in use keeps its range but is now continuous, so it
        // can no longer drop to zero unless the range includes it. With a tolerance of 1e-5, a
        // value of 1e-9 counts as zero and is fixed there, while 0.5 stays free.
        if (t == 'S' && std::fabs(v) > tol) continue;
        // Rounding removes the solver's tolerance: 2.9999999 is fixed at 3, not at a fractional
        // bound.
        c.lb[j] = c.ub[j] = t == 'S' ? 0.0 : std::round(v);
    }
    return 0;
}

// ------------------------------------------------------ feasibility model

int feasibilityState(VDLmodel* model, ModelState& d) {
    d = committedCopy(*model->state);
    clearObjectives(d);
    return 0;
}

// -------------------------------------------------------- single scenario

// Replaces entries of `field` by the scenario's values where it gives one.
void applyScenario(const ModelState& s, ElemKind kind, const char* attr, std::vector<double>& field) {
    const auto& extras = s.kind(kind).extras;
    auto it = extras.find(attrId(attr));
    if (it == extras.end()) return;
    const std::vector<double>& values = it->second.num;
    // The scenario's list may be shorter than the field; entries past its end, like undefined
    // ones, keep the base model's value.
    for (size_t i = 0; i < std::min(values.size(), field.size()); ++i)
        if (values[i] != kUndefined) field[i] = values[i];
}

int singleScenarioState(VDLmodel* model, ModelState& d) {
    const ModelState& s = *model->state;
    const int scenarios = static_cast<int>(modelExtra(s, "NumScenarios"));
    if (scenarios <= 0) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "The model has no scenarios");
    const int chosen = intParam(s.env, ParamId::ScenarioNumber);
    // Scenarios are numbered from 0: of 3 scenarios, number 2 is accepted and 3 refused.
    if (chosen >= scenarios)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "ScenarioNumber %d is beyond the model's %d scenarios", chosen,
                    scenarios);
    d = committedCopy(s);
    applyScenario(s, ElemKind::Var, "ScenNLB", d.cols.lb);
    applyScenario(s, ElemKind::Var, "ScenNUB", d.cols.ub);
    applyScenario(s, ElemKind::Var, "ScenNObj", d.cols.obj);
    applyScenario(s, ElemKind::Constr, "ScenNRHS", d.rows.rhs);
    // The values now sit in the ordinary fields, so the scenario attributes are dropped and the
    // result no longer counts as a multi-scenario model.
    eraseExtras(d, {"ScenNLB", "ScenNUB", "ScenNObj", "ScenNRHS", "ScenNName", "NumScenarios"});
    return 0;
}

}  // namespace

// Builds a fresh state from the first `count` elements of each kind. Elements appended but not yet
// updated lie beyond that count and are left out, and the solution and environment are not carried
// over. A field added to ModelState must be copied here too, or derived models lose it.
ModelState committedCopy(const ModelState& s) {
    ModelState c;
    c.modelName = s.modelName;
    c.modelSense = s.modelSense;
    c.objCon = s.objCon;
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    c.cols.lb = head(s.cols.lb, n);
    c.cols.ub = head(s.cols.ub, n);
    c.cols.obj = head(s.cols.obj, n);
    c.cols.vtype = head(s.cols.vtype, n);
    c.cols.name = s.cols.name.head(n);
    c.rows.beg = head(s.rows.beg, m + 1);
    // beg holds m + 1 offsets, so beg[m] is the end of the last committed row: rows of 2 and 3
    // entries give beg = 0, 2, 5 and 5 entries are kept. Even with no rows beg must hold its first
    // offset.
    c.rows.ind = head(s.rows.ind, s.rows.beg[m]);
    c.rows.val = head(s.rows.val, s.rows.beg[m]);
    c.rows.sense = head(s.rows.sense, m);
    c.rows.rhs = head(s.rows.rhs, m);
    c.rows.rangeLower = head(s.rows.rangeLower, m);
    c.rows.name = s.rows.name.head(m);
    c.qobj = s.qobj;
    c.objectives = s.objectives;
    for (Objective& o : c.objectives) o.coeffs = head(o.coeffs, n);
    c.pwlobj = head(s.pwlobj, n);
    c.qconstrs = head(s.qconstrs, s.kind(ElemKind::QConstr).count);
    c.sos = head(s.sos, s.kind(ElemKind::Sos).count);
    c.genconstrs = head(s.genconstrs, s.kind(ElemKind::GenConstr).count);
    c.kind(ElemKind::Model).extras = s.kind(ElemKind::Model).extras;
    for (int k = 1; k < kNumElemKinds; ++k) {
        const auto kk = static_cast<ElemKind>(k);
        c.kind(kk).count = s.kind(kk).count;
        c.kind(kk).extras = headExtras(s.kind(kk).extras, s.kind(kk).count);
    }
    return c;
}

// Returns the new column's index, counted from 0. The variable count is not raised, so the column
// is pending until applyUpdate, and a committedCopy taken before that omits it.
int appendColumn(ModelState& s, double lb, double ub, double obj, char vtype, Name name) {
    s.cols.lb.push_back(lb);
    s.cols.ub.push_back(ub);
    s.cols.obj.push_back(obj);
    s.cols.vtype.push_back(vtype);
    s.cols.name.push_back(std::move(name));
    return static_cast<int>(s.cols.size() - 1);
}

void appendRow(ModelState& s, const std::vector<int>& ind, const std::vector<double>& val, char sense, double rhs,
               Name name) {
    Rows& r = s.rows;
    const size_t start = r.ind.size();
    r.ind.insert(r.ind.end(), ind.begin(), ind.end());
    r.val.insert(r.val.end(), val.begin(), val.end());
    // Cleans the new tail in place, and the resizes cut off what it dropped. The row's end offset
    // is pushed only after that: with start = 5 and 3 of 4 entries kept, beg gets 8. ind and val
    // must be equally long.
    const size_t kept = cleanSparse(r.ind.data() + start, r.val.data() + start, ind.size());
    r.ind.resize(start + kept);
    r.val.resize(start + kept);
    r.beg.push_back(r.ind.size());
    r.sense.push_back(sense);
    r.rhs.push_back(rhs);
    r.rangeLower.push_back(-HUGE_VAL);
    r.name.push_back(std::move(name));
}

// An unnamed element, or one past the end of the list, gets the prefix and its index: "R" and 4
// give "R4".
std::string nameOr(const NameList& names, size_t i, const char* prefix) {
    return i < names.size() && !names[i].empty() ? names[i].str() : prefix + std::to_string(i);
}

void clearObjectives(ModelState& s) {
    std::fill(s.cols.obj.begin(), s.cols.obj.end(), 0.0);
    s.objCon = 0.0;
    s.qobj = QuadTerms();
    s.pwlobj.clear();
    // One empty objective remains, not none; the model sense is left alone.
    s.objectives.assign(1, Objective());
}

void eraseExtras(ModelState& s, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const int id = attrId(name);
        // The kind comes from the attribute's definition, so one call can mix variable, constraint
        // and model attributes; unknown names are skipped.
        if (id >= 0) s.kind(attrDef(id).kind).extras.erase(id);
    }
}

// Passes rc through and, on failure, repeats the message on the state's origin. The live test
// comes first because the model itself may be what was refused, and its state could then not be
// read. The message goes through "%s" as it may contain percent signs.
int reportDerived(VDLmodel* model, int rc) {
    if (rc && live(model)) {
        // This thread's view of the message: while another thread solves the
        // model, a refusal is not in the model's own message.
        fail(model->state->origin, rc, "%s", VDLgetmerrormsg(model));
    }
    return rc;
}

// Shared frame of the derived models: checks the model, lets build fill a new state, then wraps
// that state in a model. *out is cleared first, so it stays null on every failure.
int deriveModel(VDLmodel* model, VDLmodel** out, const DeriveFn& build) {
    if (out) *out = nullptr;
    if (int rc = checkModel(model)) return reportDerived(model, rc);
    if (int rc = refuseWhileSolving(model)) return reportDerived(model, rc);
    readSettings(model);
    VDLmodel* made = nullptr;
    const int rc = guarded(model, [&] {
        ModelState d;
        if (int r = build(model, d)) return r;
        if (!out) return 0;  // a caller who wants no model learns whether it can be made
        // Commits the columns and rows that build may have appended, which are still pending in d.
        applyUpdate(d);
        made = newModelWithState(model, std::move(d));
        return made ? 0 : fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    });
    if (rc) return reportDerived(model, rc);
    if (out) *out = made;
    return 0;
}

}  // namespace vdl

using namespace vdl;

extern "C" {

// Takes in the model's pending changes, whereas the three derivations below start from its
// committed state.
int VDLrelaxmodel(VDLmodel* model, VDLmodel** relaxedP) { return deriveModel(model, relaxedP, relaxState); }

int VDLfixmodel(VDLmodel* model, VDLmodel** fixedP) { return deriveModel(model, fixedP, fixedState); }

int VDLfeasibility(VDLmodel* model, VDLmodel** feasP) { return deriveModel(model, feasP, feasibilityState); }

int VDLsinglescenariomodel(VDLmodel* model, VDLmodel** singleP) {
    return deriveModel(model, singleP, singleScenarioState);
}

}  // extern "C"
