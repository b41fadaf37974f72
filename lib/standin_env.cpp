// Stand-in for the environment services the model needs (lib/model_env.h),
// kept apart so that it can be dropped once the environment code provides
// copyEnv, releaseEnv and the parameter table.  Only UpdateMode is known.
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

#include "env.h"
#include "errors.h"
#include "model_env.h"
#include "standin_env.h"

namespace vdl {
namespace {

// Guards the map that updateModes() returns. That function takes no lock itself, so its callers
// must hold this one.
std::mutex g_mutex;
std::unordered_map<const VDLenv*, int>& updateModes() {
    // Allocated and not deleted, so calls made during static destruction at exit still find a live
    // map.
    static auto* map = new std::unordered_map<const VDLenv*, int>();
    return *map;
}

bool isUpdateMode(const char* name) {
    static const char kName[] = "updatemode";
    if (!name) return false;
    size_t i = 0;
    for (; name[i] && kName[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kName[i]) return false;
    // Both strings must end together: "update" leaves "mode" over and "updatemodes" leaves an "s",
    // and both are refused.
    return !name[i] && !kName[i];
}

// Takes g_mutex, which is not recursive, so it must not be called with the lock held. An
// environment without an entry has mode 1.
int modeOf(const VDLenv* env) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = updateModes().find(env);
    return it == updateModes().end() ? 1 : it->second;
}

}  // namespace

VDLenv* standinNewEnv() {
    auto* env = new (std::nothrow) _VDLenv();
    if (env) env->state->started = true;
    return env;
}

// Gives null for a source that is not live and when the allocation of the handle fails.
VDLenv* copyEnv(VDLenv* source) {
    if (!live(source)) return nullptr;
    auto* env = new (std::nothrow) _VDLenv();
    if (!env) return nullptr;
    *env->state = *source->state;
    env->state->started = true;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = updateModes().find(source);
    // Only a mode that was set is copied; otherwise the copy has no entry either and reads the
    // same default, 1.
    if (it != updateModes().end()) updateModes()[env] = it->second;
    return env;
}

void releaseEnv(VDLenv* env) {
    if (!live(env)) return;
    // The handle is marked dead before its state goes; the map entry goes last, so no mode remains
    // for a released handle.
    env->alive = false;
    env->state.reset();
    std::lock_guard<std::mutex> lock(g_mutex);
    updateModes().erase(env);
}

}  // namespace vdl

extern "C" int VDLgetintparaminfo(VDLenv* env, const char* paramname, int* valueP, int* minP, int* maxP, int* defP) {
    // The outputs are cleared before the checks, so a failing call leaves zeros in them. The
    // minimum, 0, needs no later assignment.
    if (valueP) *valueP = 0;
    if (minP) *minP = 0;
    if (maxP) *maxP = 0;
    if (defP) *defP = 0;
    if (!vdl::live(env)) return VDL_ERROR_INVALID_ARGUMENT;
    if (!vdl::isUpdateMode(paramname)) return vdl::fail(env, VDL_ERROR_UNKNOWN_PARAMETER, "Unknown parameter");
    if (valueP) *valueP = vdl::modeOf(env);
    if (maxP) *maxP = 1;
    if (defP) *defP = 1;
    return 0;
}

extern "C" int VDLsetintparam(VDLenv* env, const char* paramname, int value) {
    if (!vdl::live(env)) return VDL_ERROR_INVALID_ARGUMENT;
    if (!vdl::isUpdateMode(paramname)) return vdl::fail(env, VDL_ERROR_UNKNOWN_PARAMETER, "Unknown parameter");
    // Checked before the map is touched, so a refused value leaves the old mode in force.
    if (value < 0 || value > 1) return vdl::fail(env, VDL_ERROR_VALUE_OUT_OF_RANGE, "Value out of range");
    std::lock_guard<std::mutex> lock(vdl::g_mutex);
    vdl::updateModes()[env] = value;
    return 0;
}

extern "C" int VDLstandinfreeenv(VDLenv* env) {
    vdl::releaseEnv(env);
    return 0;
}
