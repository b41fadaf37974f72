// Bridge functions of the stand-in environment (lib/standin_env.cpp) that the
// model tests use; dropped together with it.
#include "binding.h"
#include "../lib/model_env.h"
#include "../lib/standin_env.h"

namespace {

PyObject* newEnv(PyObject*, PyObject*) { return wrapHandle(vdl::standinNewEnv()); }

PyMethodDef kMethods[] = {
    {"standin_newenv", newEnv, METH_NOARGS, nullptr},
    BRIDGE_FN(VDLstandinfreeenv),
    BRIDGE_FN(VDLsetintparam),
    BRIDGE_FN(VDLgetintparaminfo),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
