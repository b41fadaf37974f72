// General constraints: the adders (checked, then appended as pending
// records) and the readers of the updated ones.
#include "store/genconstr.h"

#include <unordered_set>
#include <utility>

#include "store/build.h"
#include "store/errors.h"
#include "store/genconstr_shape.h"

namespace vdl {

namespace {

// The checks every adder shares: the model, the resultant variable and the
// operand list.
int checkOperands(VDLmodel* model, int resvar, int nvars, const int* vars) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, 1, &resvar)) return rc;
    if (int rc = checkCount(model, nvars, "variables")) return rc;
    if (int rc = checkArray(model, nvars, vars, "variables")) return rc;
    return checkIndices(model, ElemKind::Var, nvars, vars);
}

// Appends a checked record, `finish` filling the fields of its kind;
// nothing is added when memory runs out.
template <typename Finish>
int append(VDLmodel* model, int type, const char* name, int resvar, int nvars, const int* vars,
           std::vector<double> params, Finish&& finish) {
    return guarded(model, [&] {
        GenConstr g;
        g.type = type;
        g.name = name ? name : "";
        g.resvar = resvar;
        g.vars.assign(vars, vars + nvars);
        g.params = std::move(params);
        finish(g);
        const std::string fault = genConstrShapeFault(g, model->state->referable(ElemKind::Var));
        if (!fault.empty())
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "General constraint (%s) %s", kindName(type), fault.c_str());
        model->state->genconstrs.push_back(std::move(g));
        return 0;
    });
}

int append(VDLmodel* model, int type, const char* name, int resvar, int nvars, const int* vars,
           std::vector<double> params) {
    return append(model, type, name, resvar, nvars, vars, std::move(params), [](GenConstr&) {});
}

int addWithConstant(VDLmodel* model, int type, const char* name, int resvar, int nvars, const int* vars,
                    double constant) {
    if (int rc = checkOperands(model, resvar, nvars, vars)) return rc;
    if (int rc = checkFinite(model, constant, "constant")) return rc;
    return append(model, type, name, resvar, nvars, vars, {clampInfinity(constant)});
}

int addPlain(VDLmodel* model, int type, const char* name, int resvar, int nvars, const int* vars) {
    if (int rc = checkOperands(model, resvar, nvars, vars)) return rc;
    return append(model, type, name, resvar, nvars, vars, {});
}

// Resultant and operand list, shared by the readers of MAX, MIN, AND, OR
// and NORM; `param` receives params[0] where the kind has one.
int readOperands(VDLmodel* model, int id, int type, int* resvar, int* nvars, int* vars, double* param) {
    put(resvar, 0);
    put(nvars, 0);
    put(param, 0.0);
    const GenConstr* g = nullptr;
    if (int rc = findUpdated(model, id, type, &g)) return rc;
    put(resvar, g->resvar);
    put(nvars, static_cast<int>(g->vars.size()));
    if (vars) std::copy(g->vars.begin(), g->vars.end(), vars);
    if (!g->params.empty()) put(param, g->params[0]);
    return 0;
}

}  // namespace

const char* kindName(int type) {
    const char* name = genKindName(type);
    return name ? name : "unknown";
}

std::vector<int> mergedOperands(const GenConstr& g) {
    const bool merges = g.type == kGenMax || g.type == kGenMin || g.type == kGenAnd || g.type == kGenOr ||
                        (g.type == kGenNorm && normWhich(g) >= kInfinity);
    if (!merges) return g.vars;
    std::vector<int> out;
    std::unordered_set<int> seen;
    for (int j : g.vars)
        if (seen.insert(j).second) out.push_back(j);
    return out;
}

int findUpdated(VDLmodel* model, int id, int type, const GenConstr** out) {
    if (int rc = checkModel(model)) return rc;
    const ModelState& s = *model->state;
    const size_t count = s.kind(ElemKind::GenConstr).count;
    if (id >= 0 && static_cast<size_t>(id) >= count && static_cast<size_t>(id) < s.genconstrs.size())
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE,
                    "General constraint %d is not available before the next model update", id);
    if (int rc = checkIndex(model, ElemKind::GenConstr, id, count)) return rc;
    const GenConstr& g = s.genconstrs[id];
    if (g.type != type)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "General constraint %d is of type %s, not %s", id,
                    kindName(g.type), kindName(type));
    if (lostVariable(g))
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE, "General constraint %d lost a variable it was defined by",
                    id);
    *out = &g;
    return 0;
}

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLaddgenconstrMax(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars,
                       double constant) {
    return addWithConstant(model, kGenMax, name, resvar, nvars, vars, constant);
}

int VDLaddgenconstrMin(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars,
                       double constant) {
    return addWithConstant(model, kGenMin, name, resvar, nvars, vars, constant);
}

int VDLaddgenconstrAbs(VDLmodel* model, const char* name, int resvar, int argvar) {
    return addPlain(model, kGenAbs, name, resvar, 1, &argvar);
}

int VDLaddgenconstrAnd(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars) {
    return addPlain(model, kGenAnd, name, resvar, nvars, vars);
}

int VDLaddgenconstrOr(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars) {
    return addPlain(model, kGenOr, name, resvar, nvars, vars);
}

int VDLaddgenconstrNorm(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars, double which) {
    if (int rc = checkOperands(model, resvar, nvars, vars)) return rc;
    const bool maxNorm = which >= kInfinity;
    if (!(which == 0.0 || which == 1.0 || which == 2.0 || maxNorm))
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid norm %g (use 0, 1, 2 or infinity)", which);
    return append(model, kGenNorm, name, resvar, nvars, vars, {maxNorm ? kInfinity : which});
}

int VDLaddgenconstrIndicator(VDLmodel* model, const char* name, int binvar, int binval, int nvars, const int* ind,
                             const double* val, char sense, double rhs) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, 1, &binvar)) return rc;
    if (binval != 0 && binval != 1)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid indicator value %d (use 0 or 1)", binval);
    if (int rc = checkTerms(model, nvars, ind, val, "row entries")) return rc;
    if (int rc = checkSense(model, sense)) return rc;
    if (int rc = checkFinite(model, rhs, "right-hand side")) return rc;
    return append(model, kGenIndicator, name, binvar, nvars, ind,
                  {clampInfinity(rhs), static_cast<double>(binval)}, [&](GenConstr& g) {
                      g.coeffs.assign(val, val + nvars);
                      const size_t kept = cleanSparse(g.vars.data(), g.coeffs.data(), g.vars.size());
                      g.vars.resize(kept);
                      g.coeffs.resize(kept);
                      for (double& c : g.coeffs) c = clampInfinity(c);
                      g.sense = sense;
                  });
}

int VDLgetgenconstrMax(VDLmodel* model, int id, int* resvar, int* nvars, int* vars, double* constant) {
    return readOperands(model, id, kGenMax, resvar, nvars, vars, constant);
}

int VDLgetgenconstrMin(VDLmodel* model, int id, int* resvar, int* nvars, int* vars, double* constant) {
    return readOperands(model, id, kGenMin, resvar, nvars, vars, constant);
}

int VDLgetgenconstrAbs(VDLmodel* model, int id, int* resvar, int* argvar) {
    put(argvar, 0);
    return readOperands(model, id, kGenAbs, resvar, nullptr, argvar, nullptr);
}

int VDLgetgenconstrAnd(VDLmodel* model, int id, int* resvar, int* nvars, int* vars) {
    return readOperands(model, id, kGenAnd, resvar, nvars, vars, nullptr);
}

int VDLgetgenconstrOr(VDLmodel* model, int id, int* resvar, int* nvars, int* vars) {
    return readOperands(model, id, kGenOr, resvar, nvars, vars, nullptr);
}

int VDLgetgenconstrNorm(VDLmodel* model, int id, int* resvar, int* nvars, int* vars, double* which) {
    return readOperands(model, id, kGenNorm, resvar, nvars, vars, which);
}

int VDLgetgenconstrIndicator(VDLmodel* model, int id, int* binvar, int* binval, int* nvars, int* ind, double* val,
                             char* sense, double* rhs) {
    put(binvar, 0);
    put(binval, 0);
    put(nvars, 0);
    put(sense, '\0');
    put(rhs, 0.0);
    const GenConstr* g = nullptr;
    if (int rc = findUpdated(model, id, kGenIndicator, &g)) return rc;
    put(binvar, g->resvar);
    put(binval, indicatorValue(*g));
    put(nvars, static_cast<int>(g->vars.size()));
    if (ind) std::copy(g->vars.begin(), g->vars.end(), ind);
    if (val) std::copy(g->coeffs.begin(), g->coeffs.end(), val);
    put(sense, g->sense);
    put(rhs, indicatorRhs(*g));
    return 0;
}

}  // extern "C"
