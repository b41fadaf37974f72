// Bridge functions for parameters.
#include <new>
#include <vector>

#include "bridge/binding.h"

namespace {

// Shared start of the handwritten functions here. The count is checked first, because args[0] and
// args[1] may be read only when they exist; expected may exceed 2, in which case the caller
// converts the remaining arguments itself. On false the caller returns null at once and must not
// use env or name.
bool parseName(PyObject* const* args, Py_ssize_t nargs, const char* fn, Py_ssize_t expected, VDLenv** env,
               const char** name) {
    if (!binding::checkArgCount(fn, expected, nargs)) return false;
    void* p;
    if (!unwrapLive(args[0], &p)) return false;
    *env = static_cast<VDLenv*>(p);
    return binding::toText(args[1], name);
}

// (env, name) -> (code, flags)
PyObject* getParamFlags(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    VDLenv* env;
    const char* name;
    if (!parseName(args, nargs, "VDLgetparamflags", 2, &env, &name)) return nullptr;
    unsigned int flags = 0;
    const int code = VDLgetparamflags(env, name, &flags);
    // Converted as unsigned because the i format is signed: flags of 0x80000000 arrive as
    // 2147483648, not as a negative number.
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
        // At least one zero byte is allocated, so a size of 0 or -5 still leaves a terminated
        // empty string for fromText, while the library receives the size as given.
        buffer.resize(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    } catch (const std::bad_alloc&) {
        // A C++ exception must not escape into the interpreter's C code, so it becomes a Python
        // MemoryError.
        return PyErr_NoMemory();
    }
    int length = 0;
    const int code = VDLgetlongstrparam(env, name, buffer.data(), size, &length);
    // Returning the full length lets the caller detect a cut: size 5 with a 12-byte value gives 4
    // bytes and 12, so a second call with size 13 fetches it whole.
    return Py_BuildValue("(iNi)", code, binding::fromText(buffer.data()), length);
}

PyMethodDef kMethods[] = {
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
