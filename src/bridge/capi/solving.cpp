// Bridge functions for solving: optimize, the IIS, interruption, tuning and
// the concurrent and multi-objective environments.
//
// The long calls give up the interpreter lock for the library call alone;
// the library's log and callback entry points take it back per call:
//   _bridge.VDLoptimize(model) -> code
//   _bridge.VDLcomputeIIS(model) -> code
//   _bridge.VDLchecksolution(model, len, x) -> (code, feasible, violation, element bytes)
// The rest are plain bindings.
#include "bridge/arrays.h"
#include "vordal_module.h"

namespace {

using binding::code;

template <int (*Call)(VDLmodel*)>
PyObject* withoutGil(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("long call", 1, n)) return nullptr;
    auto* model = static_cast<VDLmodel*>(unwrapHandle(a[0]));
    int rc;
    Py_BEGIN_ALLOW_THREADS
    rc = Call(model);
    Py_END_ALLOW_THREADS
    return code(rc);
}

PyObject* checkSolution(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLchecksolution", 3, n)) return nullptr;
    VDLmodel* model;
    int len;
    arrays::Array<double> x;
    if (!binding::toHandle(a[0], &model) || !binding::toInt(a[1], &len) || !x.load(a[2], "x") || !x.holds(len, "x"))
        return nullptr;
    int feasible = 0;
    double violation = 0.0;
    const char* element = "";
    const int rc = VDLchecksolution(model, len, x.ptr(), &feasible, &violation, &element);
    return Py_BuildValue("(iidy)", rc, feasible, violation, element);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLoptimize", withoutGil<VDLoptimize>),
    BRIDGE_FASTCALL("VDLcomputeIIS", withoutGil<VDLcomputeIIS>),
    BRIDGE_FASTCALL("VDLchecksolution", checkSolution),
    BRIDGE_FN(VDLterminate),
    BRIDGE_FN(VDLsetsignal),
    BRIDGE_FN(VDLreset),
    BRIDGE_FN(VDLtunemodel),
    BRIDGE_FN(VDLgettuneresult),
    BRIDGE_FN(VDLgetconcurrentenv),
    BRIDGE_FN(VDLdiscardconcurrentenvs),
    BRIDGE_FN(VDLgetmultiobjenv),
    BRIDGE_FN(VDLdiscardmultiobjenvs),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
