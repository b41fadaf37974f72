// Environment lifecycle, the log entry points of the C API and the few
// process-wide queries (platform, container, remote-service counters).
#include "store/env.h"

#include <algorithm>
#include <fstream>

#include "store/errors.h"
#include "store/log.h"

_VDLenv::_VDLenv() : vdl::Handle(kKind), state(std::make_unique<vdl::EnvState>()) {}
_VDLenv::~_VDLenv() = default;

namespace vdl {
namespace {

bool anyGiven(std::initializer_list<const void*> args) {
    for (const void* a : args) {
        if (a) return true;
    }
    return false;
}

// Handed back on a failed creation, so the caller can read the message.
VDLenv* failedEnv(int code, const std::string& message, int* result) {
    auto* env = new _VDLenv();
    env->state->usable = false;
    *result = fail(env, code, "%s", message.c_str());
    return env;
}

// A server address as the log may show it: the password of its user part
// ("scheme://user:password@host") and of a "password=" option become "***".
std::string withoutPasswords(std::string text) {
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        const size_t hostEnd = text.find_first_of("/?#", scheme + 3);
        const size_t at = text.rfind('@', hostEnd);
        if (at != std::string::npos && at > scheme) {
            const size_t colon = text.find(':', scheme + 3);
            if (colon != std::string::npos && colon < at) text.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // The value of every option whose name holds "password" (password,
    // sslpassword, ...), in a URL's query (up to '&') or in a key=value list
    // (up to a blank, or a quoted value whole).
    const auto blank = [&](size_t i) { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
    for (size_t key = text.find("password"); key != std::string::npos; key = text.find("password", key + 1)) {
        size_t start = key + 8;
        while (blank(start)) ++start;
        if (start >= text.size() || text[start] != '=') continue;
        ++start;
        while (blank(start)) ++start;
        size_t end = start;
        if (end < text.size() && text[end] == '\'') {
            for (++end; end < text.size() && text[end] != '\''; ++end)
                if (text[end] == '\\') ++end;
            end = std::min(end + 1, text.size());
        } else {
            end = std::min(text.find_first_of("& \t\n", start), text.size());
        }
        text.replace(start, end - start, "***");
    }
    return text;
}

// "Set parameter <name> to value <value>", except for silent and secret ones.
void logSetting(VDLenv* env, ParamId id) {
    const ParamDef& d = paramDef(id);
    if (d.flags & (kParamSilent | kParamOpaque)) return;
    std::string value = withoutPasswords(formatParamValue(id, env->state->params[static_cast<int>(id)]));
    if (d.type == ParamType::String) value = "\"" + value + "\"";
    logLine(env, std::string("Set parameter ") + d.name + " to value " + value);
}

std::string fileText(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int invalidEnv(VDLenv* env) {
    return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Invalid environment (null, freed or not an environment)");
}

int lookupParam(VDLenv* env, const char* name, EnvState** state, ParamId* id) {
    *state = envState(env);
    if (!*state) return invalidEnv(env);
    if (!name) return fail(env, VDL_ERROR_NULL_ARGUMENT, "No parameter name given");
    if (!findParam(name, id)) return fail(env, VDL_ERROR_UNKNOWN_PARAMETER, "Unknown parameter '%s'", name);
    return 0;
}

EnvState* envState(VDLenv* env) { return live(env) ? env->state.get() : nullptr; }
const EnvState* envState(const VDLenv* env) { return live(env) ? env->state.get() : nullptr; }

int intParam(const VDLenv* env, ParamId id) { return static_cast<int>(dblParam(env, id)); }

double dblParam(const VDLenv* env, ParamId id) {
    const EnvState* s = envState(env);
    return s ? s->params[static_cast<int>(id)].num : paramDef(id).numDefault;
}

std::string strParam(const VDLenv* env, ParamId id) {
    const EnvState* s = envState(env);
    return s ? s->params[static_cast<int>(id)].str : paramDef(id).strDefault;
}

VDLenv* copyEnv(const VDLenv* env, VDLmodel* model) {
    const EnvState* s = envState(env);
    if (!s) return nullptr;
    OwnedEnv copy(new _VDLenv());
    *copy->state = *s;
    copy->state->started = true;
    copy->state->model = model;
    copy->state->setHere.assign(kNumParams, false);
    return copy.release();
}

bool envSolvingElsewhere(VDLenv* env) {
    VDLmodel* owner = live(env) ? env->state->model : nullptr;
    return owner && live(owner) && solvingElsewhere(owner);
}

int refuseEnvChangeWhileSolving(VDLenv* env) {
    if (!envSolvingElsewhere(env)) return 0;
    return fail(env, VDL_ERROR_OPTIMIZATION_IN_PROGRESS, "Optimization in progress on this model");
}

void releaseEnv(VDLenv* env) {
    if (live(env)) retire(env);
}

int setParams(VDLenv* env, const std::vector<ParamChange>& changes, bool logChanges) {
    EnvState* s = envState(env);
    if (!s) return invalidEnv(env);
    if (int rc = refuseEnvChangeWhileSolving(env)) return rc;
    std::shared_ptr<std::FILE> logFile = s->logFile;
    const std::string oldLogFile = s->params[static_cast<int>(ParamId::LogFile)].str;
    const ParamChange* logFileChange = nullptr;
    for (const ParamChange& c : changes) {
        if (c.id == ParamId::LogFile) logFileChange = &c;
    }
    if (logFileChange && logFileChange->value.str != oldLogFile) {
        std::string error;
        if (int code = openLogFile(logFileChange->value.str, &logFile, &error)) return fail(env, code, "%s", error.c_str());
    }
    std::vector<ParamId> changed;
    for (const ParamChange& c : changes) {
        s->setHere[static_cast<int>(c.id)] = true;
        ParamValue& current = s->params[static_cast<int>(c.id)];
        if (current.num == c.value.num && current.str == c.value.str) continue;
        current = c.value;
        changed.push_back(c.id);
    }
    s->logFile = std::move(logFile);
    if (!s->started || !logChanges) return 0;
    for (ParamId id : changed) logSetting(env, id);
    return 0;
}

}  // namespace vdl

extern "C" {

int VDLemptyenvadvinternal(VDLenv** envP, int apitype, int major, int minor, int technical, const char* server,
                           const char* router, const char* password, const char* group, const char* accessid,
                           const char* secret, void* reserved) {
    if (!envP) return VDL_ERROR_NULL_ARGUMENT;
    *envP = nullptr;
    int code = 0;
    // Without memory for an environment there is no handle to carry a
    // message: the code alone says it.
    try {
        if (apitype != 0) {
            *envP = vdl::failedEnv(VDL_ERROR_INVALID_ARGUMENT, "Unknown interface kind " + std::to_string(apitype), &code);
        } else if (major != VDL_VERSION_MAJOR || minor != VDL_VERSION_MINOR) {
            *envP = vdl::failedEnv(VDL_ERROR_INVALID_ARGUMENT,
                                   "Version mismatch: the library is " + std::to_string(VDL_VERSION_MAJOR) + "." +
                                       std::to_string(VDL_VERSION_MINOR) + "." + std::to_string(VDL_VERSION_TECHNICAL) +
                                       ", the caller expects " + std::to_string(major) + "." + std::to_string(minor) +
                                       "." + std::to_string(technical),
                                   &code);
        } else if (vdl::anyGiven({server, router, password, group, accessid, secret, reserved})) {
            *envP = vdl::failedEnv(VDL_ERROR_NOT_SUPPORTED, "No remote optimization service is available", &code);
        } else {
            *envP = new _VDLenv();
        }
    } catch (const std::bad_alloc&) {
        return VDL_ERROR_OUT_OF_MEMORY;
    }
    return code;
}

int VDLstartenv(VDLenv* env) {
    return vdl::guarded(env, [&] {
        vdl::EnvState* s = vdl::envState(env);
        if (!s) return vdl::invalidEnv(env);
        if (!s->usable) return vdl::fail(env, VDL_ERROR_INVALID_ARGUMENT, "Environment was not created successfully");
        if (s->started) return 0;
        s->started = true;
        // Settings made before the start are logged now, as later ones are when made.
        for (int i = 0; i < vdl::kNumParams; ++i) {
            const auto id = static_cast<vdl::ParamId>(i);
            if (!vdl::isDefault(id, s->params[i])) vdl::logSetting(env, id);
        }
        return 0;
    });
}

int VDLfreeenv(VDLenv* env) {
    if (!vdl::live(env)) return vdl::invalidEnv(env);
    if (int rc = vdl::refuseEnvChangeWhileSolving(env)) return rc;
    vdl::releaseEnv(env);
    return 0;
}

int VDLsetlogcallbackfuncenv(VDLenv* env, VDLlogcallback logcallback, void* usrdata) {
    vdl::EnvState* s = vdl::envState(env);
    if (!s) return vdl::invalidEnv(env);
    if (int rc = vdl::refuseEnvChangeWhileSolving(env)) return rc;
    s->logCallback = logcallback;
    s->logUserData = logcallback ? usrdata : nullptr;
    return 0;
}

int VDLmsg(VDLenv* env, const char* message) {
    return vdl::guarded(env, [&] {
        if (!vdl::live(env)) return vdl::invalidEnv(env);
        if (!message) return vdl::fail(env, VDL_ERROR_NULL_ARGUMENT, "No message given");
        vdl::logText(env, message);
        return 0;
    });
}

const char* VDLplatform(void) {
#if defined(__linux__) && defined(__x86_64__)
    return "linux64";
#elif defined(__linux__) && defined(__aarch64__)
    return "armlinux64";
#elif defined(__APPLE__) && defined(__aarch64__)
    return "armmac64";
#elif defined(__APPLE__)
    return "mac64";
#elif defined(_WIN64)
    return "win64";
#else
    return "unknown";
#endif
}

int VDLisContainer(void) {
    static const int inContainer = [] {
        std::ifstream dockerMark("/.dockerenv");
        std::ifstream podmanMark("/run/.containerenv");
        if (dockerMark || podmanMark) return 1;
        const std::string cgroups = vdl::fileText("/proc/1/cgroup");
        for (const char* word : {"docker", "kubepods", "containerd", "lxc", "podman"}) {
            if (cgroups.find(word) != std::string::npos) return 1;
        }
        return 0;
    }();
    return inContainer;
}

int VDLgetcommstats(VDLenv* env, double* recvtime, double* recvbytes, double* recvmsgs, double* sendtime,
                    double* sendbytes, double* sendmsgs) {
    for (double* counter : {recvtime, recvbytes, recvmsgs, sendtime, sendbytes, sendmsgs}) {
        if (counter) *counter = -1.0;
    }
    if (!vdl::live(env)) return vdl::invalidEnv(env);
    return 0;
}

}  // extern "C"
