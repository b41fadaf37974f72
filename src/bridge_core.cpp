// Bridge functions for error messages, the version and the HiGHS self-check.
#include "binding.h"
#include "../lib/selfcheck.h"

namespace {

PyObject* highsSelfCheck(PyObject*, PyObject*) {
    double objective;
    Py_BEGIN_ALLOW_THREADS
    objective = vdl::highsSelfCheck();
    Py_END_ALLOW_THREADS
    return PyFloat_FromDouble(objective);
}

PyMethodDef kMethods[] = {
    BRIDGE_FN(VDLgeterrormsg),
    BRIDGE_FN(VDLgetmerrormsg),
    BRIDGE_FN(VDLversion),
    {"highs_selfcheck", highsSelfCheck, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
