// Bridge functions for environments and logging.
#include "bridge/binding.h"
#include "entry.h"

namespace {

// None gives null; otherwise the buffer of a bytes or bytearray object.
bool optionalText(PyObject* o, const char** out) {
    *out = nullptr;
    return o == Py_None || binding::toText(o, out);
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

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLemptyenvadvinternal", emptyEnvAdvInternal),
    BRIDGE_FN(VDLstartenv),
    BRIDGE_FN(VDLfreeenv),
    BRIDGE_FASTCALL("VDLsetlogcallbackfuncenv", setLogCallbackFuncEnv),
    BRIDGE_FN(VDLmsg),
    BRIDGE_FN(VDLplatform),
    BRIDGE_FN(VDLisContainer),
    BRIDGE_FN(VDLgetcommstats),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
