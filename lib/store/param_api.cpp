// The parameter functions of the C API: lookup, information, setting, reset
// and tuning fixes, all driven from the one parameter table.
#include <algorithm>
#include <cstring>

#include "store/env.h"
#include "store/errors.h"

namespace vdl {
namespace {

// Copies at most size - 1 bytes of value and a NUL.
void copyText(const std::string& value, char* buffer, size_t size) {
    // A size of 0 must leave here, because size - 1 below would wrap round to the largest size_t.
    if (!buffer || size == 0) return;
    // One byte is kept for the NUL. With size 4 the value "abcdef" is cut to "abc" and buffer[3]
    // ends it. A cut is not reported.
    const size_t n = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

// Looks the parameter up, checks the value with check and applies it.
template <typename T>
int setOne(VDLenv* env, const char* name, T value, int (*check)(ParamId, T, ParamValue*, std::string*)) {
    // Lookup, check and change run in that order, and the first failure ends the call before
    // setParams is reached. T decides which check function fits: int, double or a C string.
    EnvState* s;
    ParamId id;
    if (int code = lookupParam(env, name, &s, &id)) return code;
    ParamChange change{id, {}};
    std::string error;
    // The check function delivers the value in the form setParams takes, or the message. The
    // message goes through "%s" so that a percent sign in it, perhaps from a name or value, is not
    // read as a format.
    if (int code = check(id, value, &change.value, &error)) return fail(env, code, "%s", error.c_str());
    return setParams(env, {change});
}

// The numeric information of one parameter, after checking its type.
template <typename T>
int numericInfo(VDLenv* env, const char* name, ParamType type, T* value, T* minimum, T* maximum, T* defval) {
    // The outputs are zeroed before the lookup, so a failed call leaves 0 in each of them. Any of
    // the four may be null.
    for (T* out : {value, minimum, maximum, defval}) {
        if (out) *out = T{};
    }
    EnvState* s;
    ParamId id;
    if (int code = lookupParam(env, name, &s, &id)) return code;
    const ParamDef& d = paramDef(id);
    // This has to come before the casts below. The table holds values such as INF for double
    // parameters, and converting a number that large to int is undefined.
    if (d.type != type) {
        return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Parameter %s is not %s parameter", d.name,
                    type == ParamType::Int ? "an integer" : "a double");
    }
    // This is the environment's current value; the other three come from the table and are the
    // same for every environment.
    if (value) *value = static_cast<T>(s->params[static_cast<int>(id)].num);
    if (minimum) *minimum = static_cast<T>(d.minimum);
    if (maximum) *maximum = static_cast<T>(d.maximum);
    if (defval) *defval = static_cast<T>(d.numDefault);
    return 0;
}

// The string parameter's state and id, after checking its type.
int stringParam(VDLenv* env, const char* name, EnvState** s, ParamId* id) {
    // A failed lookup and a wrong type both return a code, and callers must not use *s or *id
    // then.
    if (int code = lookupParam(env, name, s, id)) return code;
    if (paramDef(*id).type != ParamType::String) {
        return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Parameter %s is not a string parameter", paramDef(*id).name);
    }
    return 0;
}

}  // namespace
}  // namespace vdl

extern "C" {

// The result is the type itself, so an unknown parameter is reported as -1 and the lookup's own
// code is not passed on.
int VDLgetparamtype(VDLenv* env, const char* paramname) {
    return vdl::guarded(env, [&] {
        vdl::EnvState* s;
        vdl::ParamId id;
        if (vdl::lookupParam(env, paramname, &s, &id)) return -1;
        return static_cast<int>(vdl::paramDef(id).type);
    });
}

int VDLgetparamflags(VDLenv* env, const char* paramname, unsigned int* flags) {
    return vdl::guarded(env, [&] {
        // Cleared before the lookup, so a failure does not leave old flags with the caller.
        if (flags) *flags = 0;
        vdl::EnvState* s;
        vdl::ParamId id;
        if (int code = vdl::lookupParam(env, paramname, &s, &id)) return code;
        if (flags) *flags = vdl::paramDef(id).flags;
        return 0;
    });
}

int VDLgetnumparams(VDLenv* env) {
    // The return value is a count and has no room for an error code, so an environment that is not
    // live yields 0. A loop over VDLgetparamname then simply does not run.
    if (!vdl::live(env)) return 0;
    return vdl::kNumParams;
}

// Together with VDLgetnumparams this lists the parameters: indices run from 0 to kNumParams - 1
// and are the ParamId values. The caller receives the table's own pointer, not a copy, and must
// not free it.
int VDLgetparamname(VDLenv* env, int index, const char** paramname) {
    if (paramname) *paramname = nullptr;
    if (!vdl::live(env)) return vdl::invalidEnv(env);
    if (index < 0 || index >= vdl::kNumParams) {
        return vdl::fail(env, VDL_ERROR_INDEX_OUT_OF_RANGE, "Parameter index %d out of range (0 to %d)", index,
                         vdl::kNumParams - 1);
    }
    if (paramname) *paramname = vdl::paramDef(static_cast<vdl::ParamId>(index)).name;
    return 0;
}

int VDLgetintparaminfo(VDLenv* env, const char* paramname, int* value, int* minimum, int* maximum, int* defval) {
    return vdl::guarded(env, [&] {
        // The type passed here has to agree with the type of the pointers, since numericInfo casts
        // to the pointers' type once the parameter's type matches.
        return vdl::numericInfo(env, paramname, vdl::ParamType::Int, value, minimum, maximum, defval);
    });
}

int VDLgetdblparaminfo(VDLenv* env, const char* paramname, double* value, double* minimum, double* maximum,
                       double* defval) {
    return vdl::guarded(env, [&] {
        return vdl::numericInfo(env, paramname, vdl::ParamType::Double, value, minimum, maximum, defval);
    });
}

int VDLgetstrparaminfo(VDLenv* env, const char* paramname, char* value, char* defval) {
    return vdl::guarded(env, [&] {
        // Both buffers become empty strings first, so they are readable even when the lookup
        // fails. Each must have room for VDL_MAX_STRLEN bytes, as no size is passed in; longer
        // values are cut to fit.
        vdl::copyText("", value, VDL_MAX_STRLEN);
        vdl::copyText("", defval, VDL_MAX_STRLEN);
        vdl::EnvState* s;
        vdl::ParamId id;
        if (int code = vdl::stringParam(env, paramname, &s, &id)) return code;
        vdl::copyText(s->params[static_cast<int>(id)].str, value, VDL_MAX_STRLEN);
        vdl::copyText(vdl::paramDef(id).strDefault, defval, VDL_MAX_STRLEN);
        return 0;
    });
}

// The length returned is that of the whole value without the NUL, even when the buffer is too
// small. A value of 10 characters with size 4 gives 3 characters and a length of 10. A null buffer
// or a size of 0 therefore asks for the length alone, and length + 1 bytes then hold everything.
int VDLgetlongstrparam(VDLenv* env, const char* paramname, char* buffer, int size, int* length) {
    return vdl::guarded(env, [&] {
        if (length) *length = 0;
        // The sign is tested before the cast, since a negative size would turn into a huge size_t
        // and copyText would write past the buffer.
        if (size > 0) vdl::copyText("", buffer, static_cast<size_t>(size));
        vdl::EnvState* s;
        vdl::ParamId id;
        if (int code = vdl::stringParam(env, paramname, &s, &id)) return code;
        // The same danger applies to the copy below, so a negative size ends the call here with
        // *length still 0.
        if (size < 0) return vdl::fail(env, VDL_ERROR_INVALID_ARGUMENT, "Negative buffer size %d", size);
        const std::string& current = s->params[static_cast<int>(id)].str;
        vdl::copyText(current, buffer, static_cast<size_t>(size));
        if (length) *length = static_cast<int>(current.size());
        return 0;
    });
}

int VDLsetintparam(VDLenv* env, const char* paramname, int value) {
    return vdl::guarded(env, [&] {
        return vdl::setOne(env, paramname, value, vdl::checkIntValue);
    });
}

int VDLsetdblparam(VDLenv* env, const char* paramname, double value) {
    return vdl::guarded(env, [&] {
        return vdl::setOne(env, paramname, value, vdl::checkDblValue);
    });
}

int VDLsetstrparam(VDLenv* env, const char* paramname, const char* value) {
    return vdl::guarded(env, [&] {
        return vdl::setOne(env, paramname, value, vdl::checkStrValue);
    });
}

int VDLresetparams(VDLenv* env) {
    return vdl::guarded(env, [&] {
        // There is no parameter name to look up here, so the environment has to be checked
        // directly.
        vdl::EnvState* s = vdl::envState(env);
        if (!s) return vdl::invalidEnv(env);
        std::vector<vdl::ParamChange> defaults;
        const vdl::ParamValues values = vdl::defaultParamValues();
        // The loop index serves as both the ParamId and the position in the default values, so the
        // two must keep the same order.
        for (int i = 0; i < vdl::kNumParams; ++i) defaults.push_back({static_cast<vdl::ParamId>(i), values[i]});
        // All the defaults go to setParams as one list, not one call per parameter.
        return vdl::setParams(env, defaults, false);
    });
}

int VDLfixtuneparam(VDLenv* env, const char* paramname) {
    return vdl::guarded(env, [&] {
        vdl::EnvState* s;
        vdl::ParamId id;
        if (int code = vdl::lookupParam(env, paramname, &s, &id)) return code;
        // The mark is part of the environment's state, so it is refused during a solve like other
        // changes. The test stands before the write, so a refused call changes nothing.
        if (int code = vdl::refuseEnvChangeWhileSolving(env)) return code;
        // Only the mark is set; the parameter keeps its current value.
        s->tuneFixed[static_cast<int>(id)] = true;
        return 0;
    });
}

}  // extern "C"
