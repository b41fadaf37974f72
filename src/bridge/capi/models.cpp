// Bridge functions for models: creation, release, update, deletions, lookups
// by name and the JSON solution.
//
// Plain calls go through BRIDGE_FN; calls with arrays keep the C argument
// order and take each array as bridge/arrays.h describes.
//   _bridge.VDLnewmodel(env, name, numvars, obj, lb, ub, vtype, names) -> (code, model)
//   _bridge.VDLdelvars(model, numdel, ind) -> code          (and the other deletions)
//   _bridge.VDLgetjsonsolution(model) -> (code, bytes or None); the text is released
// Text values are bytes; names arrays hold bytes or None.
#include <vector>

#include "bridge/arrays.h"

namespace {

using namespace arrays;
using binding::toDouble;
using binding::toInt;
using binding::toText;

PyObject* newModel(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLnewmodel", 8, n)) return nullptr;
    VDLenv* env;
    if (!binding::toHandle(a[0], &env)) return nullptr;
    const char* name = nullptr;
    int numvars;
    Array<double> obj, lb, ub;
    Array<char> vtype;
    Array<const char*> names;
    if (!toName(a[1], &name) || !toInt(a[2], &numvars) || !obj.load(a[3], "obj") || !lb.load(a[4], "lb") ||
        !ub.load(a[5], "ub") || !vtype.load(a[6], "vtype") || !names.load(a[7], "names"))
        return nullptr;
    if (!obj.holds(numvars, "obj") || !lb.holds(numvars, "lb") || !ub.holds(numvars, "ub") ||
        !vtype.holds(numvars, "vtype") || !names.holds(numvars, "names"))
        return nullptr;
    VDLmodel* model = nullptr;
    int rc = VDLnewmodel(env, &model, name, numvars, obj.ptr(), lb.ptr(), ub.ptr(), vtype.ptr(), names.ptr());
    return Py_BuildValue("(NN)", code(rc), wrapHandle(model));
}

PyObject* setLogCallback(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLsetlogcallbackfunc", 3, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    void* fn;
    if (!binding::toEntryPoint(a[1], "log callback", &fn)) return nullptr;
    void* usrdata = unwrapHandle(a[2]);
    return code(VDLsetlogcallbackfunc(model, reinterpret_cast<VDLlogcallback>(fn), usrdata));
}

template <int (*Del)(VDLmodel*, int, const int*)>
PyObject* deleteElements(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("deletion", 3, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int count;
    Array<int> ind;
    if (!toInt(a[1], &count) || !ind.load(a[2], "ind") || !ind.holds(count, "ind")) return nullptr;
    return code(Del(model, count, ind.ptr()));
}

PyObject* jsonSolution(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLgetjsonsolution", 1, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    char* text = nullptr;
    int rc = VDLgetjsonsolution(model, &text);
    PyObject* bytes = binding::fromText(text);
    VDLfree(text);
    if (!bytes) return nullptr;
    return Py_BuildValue("(NN)", code(rc), bytes);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLnewmodel", newModel),
    BRIDGE_FN(VDLfreemodel),
    BRIDGE_FN(VDLgetenv),
    BRIDGE_FASTCALL("VDLsetlogcallbackfunc", setLogCallback),
    BRIDGE_FN(VDLupdatemodel),
    BRIDGE_FASTCALL("VDLdelvars", deleteElements<VDLdelvars>),
    BRIDGE_FASTCALL("VDLdelconstrs", deleteElements<VDLdelconstrs>),
    BRIDGE_FASTCALL("VDLdelsos", deleteElements<VDLdelsos>),
    BRIDGE_FASTCALL("VDLdelqconstrs", deleteElements<VDLdelqconstrs>),
    BRIDGE_FASTCALL("VDLdelgenconstrs", deleteElements<VDLdelgenconstrs>),
    BRIDGE_FN(VDLgetvarbyname),
    BRIDGE_FN(VDLgetconstrbyname),
    BRIDGE_FASTCALL("VDLgetjsonsolution", jsonSolution),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
