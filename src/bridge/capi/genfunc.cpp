// Bridge functions of the library's constraints y = f(x), one Python call
// one C call, as in bridge_genconstr.cpp:
//   _bridge.VDLaddgenconstrPWL(model, name, xvar, yvar, npts, xpts, ypts) -> code
//   _bridge.VDLaddgenconstrPoly(model, name, xvar, yvar, plen, p, options) -> code
//   _bridge.VDLaddgenconstrExp(model, name, xvar, yvar, options) -> code   (and the other functions;
//                                                                           ExpA, LogA, Pow take a before options)
//   _bridge.VDLgetgenconstrPWL(model, id) -> (code, xvar, yvar, [xpts], [ypts])
//   _bridge.VDLgetgenconstrPoly(model, id) -> (code, xvar, yvar, [p])
//   _bridge.VDLgetgenconstrExp(model, id) -> (code, xvar, yvar)            (ExpA, LogA, Pow: and a)
// A failed read gives zeros and empty lists beside its code.
#include "bridge/arrays.h"

namespace {

using namespace arrays;

PyObject* addPwl(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddgenconstrPWL", 7, n)) return nullptr;
    VDLmodel* model;
    const char* name;
    int xvar, yvar, npts;
    Array<double> xpts, ypts;
    if (!binding::toHandle(a[0], &model) || !toName(a[1], &name) || !toInt(a[2], &xvar) || !toInt(a[3], &yvar) ||
        !toInt(a[4], &npts) || !xpts.load(a[5], "xpts") || !ypts.load(a[6], "ypts") || !xpts.holds(npts, "xpts") ||
        !ypts.holds(npts, "ypts"))
        return nullptr;
    return code(VDLaddgenconstrPWL(model, name, xvar, yvar, npts, xpts.ptr(), ypts.ptr()));
}

PyObject* addPoly(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddgenconstrPoly", 7, n)) return nullptr;
    VDLmodel* model;
    const char *name, *options;
    int xvar, yvar, plen;
    Array<double> p;
    if (!binding::toHandle(a[0], &model) || !toName(a[1], &name) || !toInt(a[2], &xvar) || !toInt(a[3], &yvar) ||
        !toInt(a[4], &plen) || !p.load(a[5], "p") || !p.holds(plen, "p") || !toName(a[6], &options))
        return nullptr;
    return code(VDLaddgenconstrPoly(model, name, xvar, yvar, plen, p.ptr(), options));
}

// Size call, then data call with arrays of the reported count.
PyObject* getPoints(PyObject* const* a, Py_ssize_t n, bool pwl) {
    if (!checkArgCount(pwl ? "VDLgetgenconstrPWL" : "VDLgetgenconstrPoly", 2, n)) return nullptr;
    VDLmodel* model;
    int id, xvar = 0, yvar = 0, count = 0;
    if (!binding::toHandle(a[0], &model) || !toInt(a[1], &id)) return nullptr;
    auto read = [&](double* first, double* second) {
        return pwl ? VDLgetgenconstrPWL(model, id, &xvar, &yvar, &count, first, second)
                   : VDLgetgenconstrPoly(model, id, &xvar, &yvar, &count, first);
    };
    int rc = read(nullptr, nullptr);
    auto first = sized<double>(count), second = sized<double>(count);
    if (rc == 0) rc = read(first.data(), second.data());
    if (rc != 0) xvar = yvar = count = 0;
    if (!pwl) return Py_BuildValue("(NiiN)", code(rc), xvar, yvar, toList(first, count));
    return Py_BuildValue("(NiiNN)", code(rc), xvar, yvar, toList(first, count), toList(second, count));
}

PyObject* getPwl(PyObject*, PyObject* const* a, Py_ssize_t n) { return getPoints(a, n, true); }
PyObject* getPoly(PyObject*, PyObject* const* a, Py_ssize_t n) { return getPoints(a, n, false); }

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLaddgenconstrPWL", addPwl),
    BRIDGE_FASTCALL("VDLaddgenconstrPoly", addPoly),
    BRIDGE_FN(VDLaddgenconstrExp),
    BRIDGE_FN(VDLaddgenconstrExpA),
    BRIDGE_FN(VDLaddgenconstrLog),
    BRIDGE_FN(VDLaddgenconstrLogA),
    BRIDGE_FN(VDLaddgenconstrPow),
    BRIDGE_FN(VDLaddgenconstrSin),
    BRIDGE_FN(VDLaddgenconstrCos),
    BRIDGE_FN(VDLaddgenconstrTan),
    BRIDGE_FN(VDLaddgenconstrLogistic),
    BRIDGE_FASTCALL("VDLgetgenconstrPWL", getPwl),
    BRIDGE_FASTCALL("VDLgetgenconstrPoly", getPoly),
    BRIDGE_FN(VDLgetgenconstrExp),
    BRIDGE_FN(VDLgetgenconstrExpA),
    BRIDGE_FN(VDLgetgenconstrLog),
    BRIDGE_FN(VDLgetgenconstrLogA),
    BRIDGE_FN(VDLgetgenconstrPow),
    BRIDGE_FN(VDLgetgenconstrSin),
    BRIDGE_FN(VDLgetgenconstrCos),
    BRIDGE_FN(VDLgetgenconstrTan),
    BRIDGE_FN(VDLgetgenconstrLogistic),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
