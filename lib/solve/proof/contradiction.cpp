/*
 * Compares finished solves through the status, solution count and objective stored in each, and
 * rewrites the surviving one when their claims clash. One tolerance, clearlyBetter, decides both
 * whether a point refutes an optimum and whether it replaces the best point so far. Objectives are
 * read through pointers that are null when unset, so hasPoint has to come first; pointText leaves
 * that check to its caller.
 */
#include "solve/proof/contradiction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/attrs.h"
#include "store/env.h"

namespace vdl {
namespace {

int statusOf(const Solution& sol) { return static_cast<int>(*sol.modelValue("Status")); }

bool hasPoint(const Solution& sol) {
    const double* count = sol.modelValue("SolCount");
    return count && *count > 0 && sol.modelValue("ObjVal");
}

// Whether objective a beats b by more than an optimum may leave (MIPGapAbs,
// MIPGap relative to the larger magnitude, and rounding).
bool clearlyBetter(VDLmodel* model, double a, double b) {
    const SolveSettings& settings = settingsOf(model);
    const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    // The largest allowance wins: with MIPGap 1e-4 and a smaller MIPGapAbs, 1000 against 1000.05
    // allows about 0.1, so neither is clearly better. The 1e-9 term still absorbs rounding when
    // both gaps are 0.
    const double allowed = std::max({settings.mipGapAbs, settings.mipGap * scale, 1e-9 * scale});
    // Positive when a is better, whether the model maximises (-1) or minimises.
    const double gain = model->state->modelSense == -1 ? a - b : b - a;
    return gain > allowed;
}

std::string objectiveText(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

}  // namespace

bool refutes(VDLmodel* model, const Solution& point, const Solution& claim) {
    if (!hasPoint(point)) return false;
    const int status = statusOf(claim);
    if (status == VDL_INFEASIBLE) return !claim.statusCertified;
    return status == VDL_OPTIMAL && hasPoint(claim) &&
           clearlyBetter(model, *point.modelValue("ObjVal"), *claim.modelValue("ObjVal"));
}

bool keepBetter(VDLmodel* model, Solution& best, Solution candidate) {
    if (!hasPoint(candidate)) return false;
    // A gain within the gap leaves best untouched, so among near-equal points the first one
    // offered stays.
    if (hasPoint(best) && !clearlyBetter(model, *candidate.modelValue("ObjVal"), *best.modelValue("ObjVal")))
        return false;
    best = std::move(candidate);
    return true;
}

std::string claimText(const Solution& claim) {
    switch (statusOf(claim)) {
        case VDL_INFEASIBLE: return "called the model infeasible";
        case VDL_INF_OR_UNBD: return "called the model infeasible or unbounded";
        case VDL_OPTIMAL:
            return hasPoint(claim) ? "called a point of objective " + objectiveText(*claim.modelValue("ObjVal")) +
                                         " optimal"
                                   : "called the model optimal";
        default: return "ended with status " + std::to_string(statusOf(claim));
    }
}

std::string pointText(const Solution& point) {
    return "a point of objective " + objectiveText(*point.modelValue("ObjVal"));
}

void endSuboptimal(VDLmodel* model, Solution& best, const std::string& contradiction) {
    logModel(model, contradiction + ": SUBOPTIMAL");
    best.setModel("Status", VDL_SUBOPTIMAL);
    best.statusCertified = false;
    for (const char* attr : {"ObjBound", "PoolObjBound"}) best.model.erase(attrId(attr));
    // Without a bound no finite gap is proven; a solution that carried no MIPGap is not given one.
    if (best.modelValue("MIPGap")) best.setModel("MIPGap", kInfinity);
}

}  // namespace vdl
