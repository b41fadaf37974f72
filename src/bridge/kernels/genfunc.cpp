// Bridge kernels of the SOS adder and of the constraints y = f(x): each reads
// its entries in one pass, in the order the module documents, and calls the
// library once; nothing reaches the library when an entry is refused.
//
//   _bridge.addsos(model, type, vars, wts) -> None
//       vars: entries read by position, each a Var or one-element MVar of the
//       model; wts: None (weights 1, 2, ...) or numbers read by position
//   _bridge.addgenpwl(model, name, xvar, yvar, xpts, ypts) -> None
//       xvar, yvar: columns; xpts, ypts: objects of equal length (checked by
//       the caller), read alternately entry by entry
//   _bridge.addgenpoly(model, name, xvar, yvar, p, options) -> None
//   _bridge.addgenfunc(model, kind, xvar, yvar, a, name, options) -> None
//       kind: GENCONSTR_EXP .. GENCONSTR_LOGISTIC of VDL; xvar, yvar: Var or
//       one-element MVar handles of the model; a: the base or exponent of
//       EXPA, LOGA and POW (converted before the name), else unused
// Names and options are texts, bytes or None (empty).  A library refusal
// raises VordalError(code, model).
#include <climits>
#include <vector>

#include "bridge/binding.h"
#include "core/bridge.h"
#include "bridge/kernels/varlike.h"
#include "expr/expr.h"
#include "bridge/kernels/rows.h"

namespace {

using rows::Ref;
using rows::Target;

// Entry i of a sequence-like object: lists and tuples directly, anything
// else by subscript.
PyObject* entryAt(PyObject* seq, Py_ssize_t i) {
    PyObject* item = nullptr;
    if (PyList_CheckExact(seq) && i < PyList_GET_SIZE(seq)) item = PyList_GET_ITEM(seq, i);
    if (PyTuple_CheckExact(seq) && i < PyTuple_GET_SIZE(seq)) item = PyTuple_GET_ITEM(seq, i);
    if (item) {
        Py_INCREF(item);
        return item;
    }
    Ref index(PyLong_FromSsize_t(i));
    return index.p ? PyObject_GetItem(seq, index.p) : nullptr;
}

bool doubleAt(PyObject* seq, Py_ssize_t i, double* out) {
    Ref entry(entryAt(seq, i));
    return entry.p && rows::doubleValue(entry.p, out);
}

// A length as a C int.
bool countOf(PyObject* seq, int* out) {
    const Py_ssize_t n = PyObject_Length(seq);
    if (n < 0) return false;
    if (n > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "too many entries for the library");
        return false;
    }
    *out = static_cast<int>(n);
    return true;
}

PyObject* addSosChecked(PyObject* const* a) {
    Target t;
    int nz, sostype;
    if (!t.load(a[0]) || !countOf(a[2], &nz)) return nullptr;
    PyObject* wts = a[3];
    if (wts != Py_None) {
        int nw;
        if (!countOf(wts, &nw)) return nullptr;
        if (nw != nz) return expr::raiseVordal(0, "Length of weight list differs from length of variable list");
    }
    if (!binding::toInt(a[1], &sostype)) return nullptr;
    varlike::Resolver vars(t);
    if (!vars.ready()) return nullptr;
    std::vector<int> ind(static_cast<size_t>(nz));
    std::vector<double> weight(static_cast<size_t>(nz));
    for (int i = 0; i < nz; ++i) {
        Ref entry(entryAt(a[2], i));
        if (!entry.p || (ind[i] = vars.index(entry.p)) < 0) return nullptr;
        weight[i] = i + 1.0;
        if (wts != Py_None && !doubleAt(wts, i, &weight[i])) return nullptr;
    }
    const int zero = 0;
    if (!t.check(VDLaddsos(t.model, 1, nz, &sostype, &zero, ind.data(), weight.data()))) return nullptr;
    Py_RETURN_NONE;
}

PyObject* addSos(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addsos", 4, n)) return nullptr;
    return rows::guarded([&] { return addSosChecked(a); });
}

PyObject* addPwlChecked(PyObject* const* a) {
    Target t;
    int xvar, yvar, npts;
    if (!t.load(a[0]) || !binding::toInt(a[2], &xvar) || !binding::toInt(a[3], &yvar) || !countOf(a[4], &npts))
        return nullptr;
    std::vector<double> x(static_cast<size_t>(npts)), y(static_cast<size_t>(npts));
    for (int i = 0; i < npts; ++i)
        if (!doubleAt(a[4], i, &x[i]) || !doubleAt(a[5], i, &y[i])) return nullptr;
    Ref nameHolder;
    const char* name;
    if (!varlike::loadOptionalName(a[1], nameHolder, &name) ||
        !t.check(VDLaddgenconstrPWL(t.model, name, xvar, yvar, npts, x.data(), y.data())))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* addPwl(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addgenpwl", 6, n)) return nullptr;
    return rows::guarded([&] { return addPwlChecked(a); });
}

PyObject* addPolyChecked(PyObject* const* a) {
    Target t;
    int xvar, yvar, plen;
    if (!t.load(a[0]) || !binding::toInt(a[2], &xvar) || !binding::toInt(a[3], &yvar) || !countOf(a[4], &plen))
        return nullptr;
    std::vector<double> p(static_cast<size_t>(plen));
    for (int i = 0; i < plen; ++i)
        if (!doubleAt(a[4], i, &p[i])) return nullptr;
    Ref nameHolder, optionsHolder;
    const char *name, *options;
    if (!varlike::loadOptionalName(a[1], nameHolder, &name) ||
        !varlike::loadOptionalName(a[5], optionsHolder, &options) ||
        !t.check(VDLaddgenconstrPoly(t.model, name, xvar, yvar, plen, p.data(), options)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* addPoly(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addgenpoly", 6, n)) return nullptr;
    return rows::guarded([&] { return addPolyChecked(a); });
}

// The kind codes of VDL.GENCONSTR_EXP .. GENCONSTR_LOGISTIC.
enum Kind { kExp = 9, kExpA, kLog, kLogA, kPow, kSin, kCos, kTan, kLogistic };

using PlainAdder = int (*)(VDLmodel*, const char*, int, int, const char*);
using ConstantAdder = int (*)(VDLmodel*, const char*, int, int, double, const char*);

PlainAdder plainAdder(int kind) {
    switch (kind) {
        case kExp: return VDLaddgenconstrExp;
        case kLog: return VDLaddgenconstrLog;
        case kSin: return VDLaddgenconstrSin;
        case kCos: return VDLaddgenconstrCos;
        case kTan: return VDLaddgenconstrTan;
        case kLogistic: return VDLaddgenconstrLogistic;
        default: return nullptr;
    }
}

ConstantAdder constantAdder(int kind) {
    switch (kind) {
        case kExpA: return VDLaddgenconstrExpA;
        case kLogA: return VDLaddgenconstrLogA;
        case kPow: return VDLaddgenconstrPow;
        default: return nullptr;
    }
}

PyObject* addFunction(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addgenfunc", 7, n)) return nullptr;
    Target t;
    int kind;
    if (!t.load(a[0]) || !binding::toInt(a[1], &kind)) return nullptr;
    const PlainAdder plain = plainAdder(kind);
    const ConstantAdder withA = constantAdder(kind);
    if (!plain && !withA) return expr::invalidArgument("Unknown function constraint kind");
    varlike::Resolver vars(t);
    if (!vars.ready()) return nullptr;
    const int xvar = vars.index(a[2]);
    const int yvar = xvar < 0 ? -1 : vars.index(a[3]);
    if (yvar < 0) return nullptr;
    double constant = 0.0;
    if (withA && !rows::doubleValue(a[4], &constant)) return nullptr;
    Ref nameHolder, optionsHolder;
    const char *name, *options;
    if (!varlike::loadOptionalName(a[5], nameHolder, &name) ||
        !varlike::loadOptionalName(a[6], optionsHolder, &options))
        return nullptr;
    const int rc = withA ? withA(t.model, name, xvar, yvar, constant, options) : plain(t.model, name, xvar, yvar, options);
    if (!t.check(rc)) return nullptr;
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addsos", addSos),
    BRIDGE_FASTCALL("addgenpwl", addPwl),
    BRIDGE_FASTCALL("addgenpoly", addPoly),
    BRIDGE_FASTCALL("addgenfunc", addFunction),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
