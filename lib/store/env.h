// Environment state: parameter values, the log path and the start flag.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "store/objects.h"
#include "store/params.h"

namespace vdl {

struct EnvState {
    bool started = false;
    bool usable = true;  // false for an environment handed back by a failed creation
    VDLlogcallback logCallback = nullptr;
    void* logUserData = nullptr;
    ParamValues params = defaultParamValues();
    std::vector<bool> tuneFixed = std::vector<bool>(kNumParams, false);
    // The parameters set on this environment since it was made or copied
    // (to any value, its own included): a multi-objective pass's environment
    // overrides the model's parameters with these alone.
    std::vector<bool> setHere = std::vector<bool>(kNumParams, false);
    // Open while LogFile names a file; shared with the environment's copies.
    std::shared_ptr<std::FILE> logFile;
    // The model whose private environment this is (its own, or one of its
    // per-solve environments), else null: while that model solves on
    // another thread, the environment is read by the solve and refuses
    // changes from other threads.  Not copied by copyEnv.
    VDLmodel* model = nullptr;
};

// The state of a live environment, else null.
EnvState* envState(VDLenv* env);
const EnvState* envState(const VDLenv* env);

// Records the message for a null, freed or wrong-kind handle; returns the code.
int invalidEnv(VDLenv* env);
// The state of a live env and the parameter of that name (any letter case),
// or an error code recorded on env.
int lookupParam(VDLenv* env, const char* name, EnvState** state, ParamId* id);

// Parameter values of a live environment; the default for any other handle.
int intParam(const VDLenv* env, ParamId id);
double dblParam(const VDLenv* env, ParamId id);
std::string strParam(const VDLenv* env, ParamId id);

struct ParamChange {
    ParamId id;
    ParamValue value;  // already checked (checkIntValue and the like)
};
// Applies all changes or none: a change of LogFile opens the new file first.
// With logChanges, on a started environment, each changed value is logged,
// except silent and opaque parameters.  Returns 0 or an error code recorded
// on env.
int setParams(VDLenv* env, const std::vector<ParamChange>& changes, bool logChanges = true);

// A new, started environment with the same parameter values, tuning fixes,
// log file and log callback, and no parameter set here yet: the private environment of `model` (or of
// nothing when null).  Null when env is not a live environment.  Release it
// with releaseEnv.
VDLenv* copyEnv(const VDLenv* env, VDLmodel* model = nullptr);
// Whether env is the environment of a model another thread is solving.
bool envSolvingElsewhere(VDLenv* env);
// 0, or VDL_ERROR_OPTIMIZATION_IN_PROGRESS recorded on env when env is the
// environment of a model that another thread is solving: its parameters and
// log callback are read by that solve.
int refuseEnvChangeWhileSolving(VDLenv* env);
// Frees a live environment (its handle is retired).
void releaseEnv(VDLenv* env);

// An environment copy owned by its holder: released once, on every path.
struct EnvRelease {
    void operator()(VDLenv* env) const { releaseEnv(env); }
};
using OwnedEnv = std::unique_ptr<VDLenv, EnvRelease>;

}  // namespace vdl
