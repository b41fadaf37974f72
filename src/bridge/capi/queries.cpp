// Bridge functions of the model queries: single coefficients and their
// changes.  Arrays are taken as bridge/arrays.h describes.
//   _bridge.VDLgetcoeff(model, constr, var) -> (code, value)
//   _bridge.VDLchgcoeffs(model, cnt, cind, vind, val) -> code
#include "bridge/arrays.h"

namespace {

using arrays::Array;

PyObject* chgCoeffs(PyObject*, PyObject* const* a, Py_ssize_t n) {
    VDLmodel* model;
    int cnt;
    Array<int> cind, vind;
    Array<double> val;
    if (!binding::checkArgCount("VDLchgcoeffs", 5, n) || !binding::toHandle(a[0], &model) ||
        !binding::toInt(a[1], &cnt) || !cind.load(a[2], "cind") || !vind.load(a[3], "vind") || !val.load(a[4], "val") ||
        !cind.holds(cnt, "cind") || !vind.holds(cnt, "vind") || !val.holds(cnt, "val"))
        return nullptr;
    return binding::code(VDLchgcoeffs(model, cnt, cind.ptr(), vind.ptr(), val.ptr()));
}

PyMethodDef kMethods[] = {
    BRIDGE_FN(VDLgetcoeff),
    BRIDGE_FASTCALL("VDLchgcoeffs", chgCoeffs),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
