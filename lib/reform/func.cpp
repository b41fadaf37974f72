// Constraints y = f(x) of one argument variable.  A piecewise-linear
// constraint is solved exactly; a polynomial or function constraint by its
// piecewise-linear approximation on the finite bounds of x (func_approx.h),
// whose size and error are logged.  The model's FuncPiece* parameters
// steer it, overridden by the constraint's options text and then by its
// FuncPiece* attributes.  Both then become the convex-combination
// incremental graph of pwl.cpp.
#include <cstdio>
#include <string>

#include "store/attrs.h"
#include "store/errors.h"
#include "reform/func_approx.h"
#include "store/genconstr.h"
#include "store/log.h"
#include "store/params.h"
#include "reform/solver_model.h"
#include "store/genconstr_func.h"

namespace vdl {
namespace {

// The constraint's FuncPiece* attributes where set: -1, their default,
// leaves the setting as it is.
int applyAttributes(const ModelState& s, const GenConstr& g, FuncSettings& settings, std::string* why) {
    const size_t index = static_cast<size_t>(&g - s.genconstrs.data());
    const Extras& extras = s.kind(ElemKind::GenConstr).extras;
    for (ParamId id : kFuncSettings) {
        const char* name = paramDef(id).name;
        const auto it = extras.find(attrId(name));
        if (it == extras.end() || index >= it->second.num.size() || it->second.num[index] == -1.0) continue;
        const double value = it->second.num[index];
        std::string error;
        if (setFuncSetting(id, value, settings, &error)) {
            *why = std::string("has an invalid ") + name + " attribute " + formatDouble(value) +
                   (error.empty() ? "" : ": " + error);
            return VDL_ERROR_INVALID_ARGUMENT;
        }
    }
    return 0;
}

int approximated(SolverModel& sm, const GenConstr& g, int x, int y) {
    FuncSettings settings = modelFuncSettings(sm.state.env);
    std::string why;
    if (int rc = applyFuncOptions(g.options, settings, &why)) return sm.refuse(rc, why.c_str());
    if (int rc = applyAttributes(sm.state, g, settings, &why)) return sm.refuse(rc, why.c_str());
    const double lo = sm.lower(x), hi = sm.upper(x);
    const std::string variable = "variable " + sm.varLabel(x);
    for (const auto& [bound, side] : {std::pair{lo, "lower"}, std::pair{hi, "upper"}})
        if (SolverModel::infinite(bound)) {
            const std::string text = "cannot be approximated: " + variable + " has no finite " + side + " bound";
            return sm.refuse(VDL_ERROR_NOT_SUPPORTED, text.c_str());
        }
    // Crossed bounds make the model infeasible by themselves.
    if (lo > hi) return 0;
    const UnivariateFunction f(g);
    why = f.domainFault(lo, hi);
    Approximation approx;
    const int rc = why.empty() ? approximate(f, lo, hi, settings, &approx, &why) : VDL_ERROR_INVALID_ARGUMENT;
    if (rc) {
        const std::string text = "cannot be approximated on the bounds of " + variable + ": " + why;
        return sm.refuse(rc, text.c_str());
    }
    char summary[160];
    std::snprintf(summary, sizeof summary, ": %zu pieces on [%g, %g], largest error %.3g",
                  approx.points.x.size() - 1, lo, hi, approx.error);
    logLine(sm.state.env, sm.subject() + summary);
    const size_t index = static_cast<size_t>(&g - sm.state.genconstrs.data());
    if (sm.approximationError.size() <= index) sm.approximationError.resize(index + 1, 0.0);
    sm.approximationError[index] = approx.error;
    return addPwlGraph(sm, x, y, approx.points);
}

}  // namespace

int reformOneArgument(SolverModel& sm, const GenConstr& g) {
    if (const char* fault = oneArgumentFault(g)) return sm.refuse(VDL_ERROR_INVALID_ARGUMENT, fault);
    const int x = g.vars[0], y = g.resvar;
    if (g.type == kGenPwl) return addPwlGraph(sm, x, y, pwlBreakpoints(g));
    return approximated(sm, g, x, y);
}

}  // namespace vdl
