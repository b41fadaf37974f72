// Bridge functions for environments, parameters and logging.
#include <new>
#include <vector>

#include "bridge/binding.h"
#include "entry.h"

namespace {

// None gives null; otherwise the buffer of a bytes or bytearray object.
bool optionalText(PyObject* o, const char** out) {
    *out = nullptr;
    return o == Py_None || binding::toText(o, out);
}

bool parseName(PyObject* const* args, Py_ssize_t nargs, const char* fn, Py_ssize_t expected, VDLenv** env,
               const char** name) {
    if (!binding::checkArgCount(fn, expected, nargs)) return false;
    void* p;
    if (!unwrapLive(args[0], &p)) return false;
    *env = static_cast<VDLenv*>(p);
    return binding::toText(args[1], name);
}

// (apitype, major, minor, technical, server, router, password, group,
//  accessid, secret, reserved) -> (code, env)
PyObject* emptyEnvAdvInternal(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (!binding::checkArgCount("VDLemptyenvadvinternal", 11, nargs)) return nullptr;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        if (!binding::toInt(args[i], &numbers[i])) return nullptr;
    }
    const char* texts[6];
    for (int i = 0; i < 6; ++i) {
        if (!optionalText(args[4 + i], &texts[i])) return nullptr;
    }
    void* reserved = unwrapHandle(args[10]);
    VDLenv* env = nullptr;
    const int code = VDLemptyenvadvinternal(&env, numbers[0], numbers[1], numbers[2], numbers[3], texts[0], texts[1],
                                            texts[2], texts[3], texts[4], texts[5], reserved);
    PyObject* handle = wrapHandle(env);
    if (!handle) return nullptr;
    return Py_BuildValue("(iN)", code, handle);
}

// (env, entry point, usrdata) -> code; the entry point is None or the
// module's published log entry point capsule.
PyObject* setLogCallbackFuncEnv(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (!binding::checkArgCount("VDLsetlogcallbackfuncenv", 3, nargs)) return nullptr;
    VDLlogcallback callback = nullptr;
    if (args[1] != Py_None) {
        if (!PyCapsule_IsValid(args[1], kLogCallbackStubSignature)) {
            PyErr_SetString(PyExc_TypeError, "log callback must be the module's logcallbackstub entry point");
            return nullptr;
        }
        callback = reinterpret_cast<VDLlogcallback>(PyCapsule_GetPointer(args[1], kLogCallbackStubSignature));
    }
    VDLenv* env = static_cast<VDLenv*>(unwrapHandle(args[0]));
    void* usrdata = unwrapHandle(args[2]);
    return PyLong_FromLong(VDLsetlogcallbackfuncenv(env, callback, usrdata));
}

// (env, name) -> (code, flags)
PyObject* getParamFlags(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    VDLenv* env;
    const char* name;
    if (!parseName(args, nargs, "VDLgetparamflags", 2, &env, &name)) return nullptr;
    unsigned int flags = 0;
    const int code = VDLgetparamflags(env, name, &flags);
    return Py_BuildValue("(iN)", code, PyLong_FromUnsignedLong(flags));
}

// (env, name) -> (code, default); the current value is not asked for.
PyObject* getStrParamInfo(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    VDLenv* env;
    const char* name;
    if (!parseName(args, nargs, "VDLgetstrparaminfo", 2, &env, &name)) return nullptr;
    char defval[VDL_MAX_STRLEN];
    const int code = VDLgetstrparaminfo(env, name, nullptr, defval);
    return Py_BuildValue("(iN)", code, binding::fromText(defval));
}

// (env, name, size) -> (code, value cut to size - 1 bytes, full length)
PyObject* getLongStrParam(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    VDLenv* env;
    const char* name;
    int size;
    if (!parseName(args, nargs, "VDLgetlongstrparam", 3, &env, &name) || !binding::toInt(args[2], &size)) return nullptr;
    std::vector<char> buffer;
    try {
        buffer.resize(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    }
    int length = 0;
    const int code = VDLgetlongstrparam(env, name, buffer.data(), size, &length);
    return Py_BuildValue("(iNi)", code, binding::fromText(buffer.data()), length);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLemptyenvadvinternal", emptyEnvAdvInternal),
    BRIDGE_FN(VDLstartenv),
    BRIDGE_FN(VDLfreeenv),
    BRIDGE_FASTCALL("VDLsetlogcallbackfuncenv", setLogCallbackFuncEnv),
    BRIDGE_FN(VDLmsg),
    BRIDGE_FN(VDLplatform),
    BRIDGE_FN(VDLisContainer),
    BRIDGE_FN(VDLgetcommstats),
    BRIDGE_FN(VDLgetparamtype),
    BRIDGE_FASTCALL("VDLgetparamflags", getParamFlags),
    BRIDGE_FN(VDLgetnumparams),
    BRIDGE_FN(VDLgetparamname),
    BRIDGE_FN(VDLgetintparaminfo),
    BRIDGE_FN(VDLgetdblparaminfo),
    BRIDGE_FASTCALL("VDLgetstrparaminfo", getStrParamInfo),
    BRIDGE_FASTCALL("VDLgetlongstrparam", getLongStrParam),
    BRIDGE_FN(VDLsetintparam),
    BRIDGE_FN(VDLsetdblparam),
    BRIDGE_FN(VDLsetstrparam),
    BRIDGE_FN(VDLresetparams),
    BRIDGE_FN(VDLfixtuneparam),
    BRIDGE_FN(VDLreadparams),
    BRIDGE_FN(VDLwriteparams),
    BRIDGE_FN(VDLgetparamhelp),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
