// Bridge kernels of the model queries: readers that build their results
// (expressions, columns, tuples) natively.
//
//   _bridge.getcol(model, col, constrs) -> Column
//   _bridge.getrow(model, row, vars) -> LinExpr
//   _bridge.getqcrow(model, qc, vars) -> QuadExpr
//   _bridge.getsos(model, sosno, vars) -> (type, [Var], [weight])
//   _bridge.getgenconstr(model, kind, genconstrno, vars) -> the reader's tuple
//
// In the readers `model` is the Model object (the owner of error messages)
// and `vars`/`constrs` the model's handle list: every position the library
// reports becomes the handle at that position (IndexError past the end).
// Each reader makes a size call and a data call into arrays of exactly the
// reported sizes; a non-zero library code raises VordalError(code, model).
#include <algorithm>
#include <cmath>
#include <vector>

#include "bridge/arrays.h"
#include "module.h"
#include "bridge/kernels/rows.h"
#include "cached.h"

namespace {

using arrays::Array;
using rows::Ref;
using rows::Target;

// Hands the held reference over to the caller.
PyObject* take(Ref& r) {
    PyObject* o = r.p;
    r.p = nullptr;
    return o;
}

// ---- building the results ----------------------------------------------------

bool loadHandles(PyObject* o) {
    if (PyList_Check(o)) return true;
    PyErr_Format(PyExc_TypeError, "handle list expected, got %.200s", Py_TYPE(o)->tp_name);
    return false;
}

// The handle at a library position (new reference).
PyObject* handleAt(PyObject* handles, int pos) {
    if (pos < 0 || pos >= PyList_GET_SIZE(handles)) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    PyObject* h = PyList_GET_ITEM(handles, pos);
    Py_INCREF(h);
    return h;
}

PyObject* handleList(PyObject* handles, const std::vector<int>& pos, size_t n) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(n)));
    if (!list.p) return nullptr;
    for (size_t k = 0; k < n; ++k) {
        PyObject* h = handleAt(handles, pos[k]);
        if (!h) return nullptr;
        PyList_SET_ITEM(list.p, static_cast<Py_ssize_t>(k), h);
    }
    return take(list);
}

PyObject* floatList(const std::vector<double>& val, size_t n) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(n)));
    if (!list.p) return nullptr;
    for (size_t k = 0; k < n; ++k) {
        PyObject* f = PyFloat_FromDouble(val[k]);
        if (!f) return nullptr;
        PyList_SET_ITEM(list.p, static_cast<Py_ssize_t>(k), f);
    }
    return take(list);
}

// LinExpr(coeffs, vars): the terms in array order, constant 0.0.
PyObject* linExprOf(const std::vector<double>& val, const std::vector<int>& ind, size_t n, PyObject* vars) {
    Ref coeffs(floatList(val, n)), terms(coeffs.p ? handleList(vars, ind, n) : nullptr);
    if (!terms.p) return nullptr;
    PyObject* e = expr::newLinExpr();
    if (!e) return nullptr;
    expr::replaceField(&expr::asLin(e)->coeffs, take(coeffs));
    expr::replaceField(&expr::asLin(e)->vars, take(terms));
    return e;
}

// ---- library reads -------------------------------------------------------------

// An array for a data call: `count` entries, and never a null pointer (a
// count of 0 still passes an array, which the library leaves alone).
template <typename T, typename Count>
std::vector<T> buffer(Count count) {
    return std::vector<T>(std::max<size_t>(static_cast<size_t>(std::max<Count>(count, 0)), 1));
}

// A size call, then a data call into arrays of the reported size; `count`
// ends as the number of entries written (never more than reported).
template <typename Count, typename Call>
bool sizeThenData(const Target& t, Count& count, Call call, std::vector<int>& ind, std::vector<double>& val) {
    if (!t.check(call(false, nullptr, nullptr))) return false;
    const Count reported = std::max<Count>(count, 0);
    ind = buffer<int>(reported);
    val = buffer<double>(reported);
    if (!t.check(call(true, ind.data(), val.data()))) return false;
    count = std::min(std::max<Count>(count, 0), reported);
    return true;
}

using SparseReader = int (*)(VDLmodel*, size_t*, size_t*, int*, double*, int, int);

// Row or column `at`: the positions and coefficients of its entries.
bool readSparse(const Target& t, SparseReader read, int at, std::vector<int>& ind, std::vector<double>& val,
                size_t& nz) {
    size_t begin = 0;
    nz = 0;
    auto call = [&](bool data, int* i, double* v) { return read(t.model, &nz, data ? &begin : nullptr, i, v, at, 1); };
    return sizeThenData(t, nz, call, ind, val);
}

struct Loaded {
    Target t;
    int at = 0;
};

// The readers' common arguments: model, position, handle list.
bool loadReader(const char* name, PyObject* const* a, Py_ssize_t n, Loaded& l) {
    return arrays::checkArgCount(name, 3, n) && l.t.load(a[0]) && arrays::toInt(a[1], &l.at) && loadHandles(a[2]);
}

// Column(coeffs, constrs) for lists of floats and Constr handles.
PyObject* columnOf(const std::vector<double>& val, const std::vector<int>& ind, size_t n, PyObject* constrs) {
    Ref coeffs(floatList(val, n)), handles(coeffs.p ? handleList(constrs, ind, n) : nullptr);
    if (!handles.p) return nullptr;
    const cached::Names& names = cached::names();
    PyObject* cls = expr::moduleName(names.column);
    if (!cls) return PyErr_Format(PyExc_NameError, "name '%U' is not defined", names.column);
    Ref column(PyObject_CallNoArgs(cls));
    if (!column.p || PyObject_SetAttr(column.p, names.coeffs, coeffs.p) < 0 ||
        PyObject_SetAttr(column.p, names.constrs, handles.p) < 0)
        return nullptr;
    return take(column);
}

using SparseBuilder = PyObject* (*)(const std::vector<double>&, const std::vector<int>&, size_t, PyObject*);

// getrow and getcol: one row (column) read and built into its result.
template <SparseReader Read, SparseBuilder Build>
PyObject* getSparse(PyObject*, PyObject* const* a, Py_ssize_t n) {
    Loaded l;
    if (!loadReader(Read == VDLXgetconstrs ? "getrow" : "getcol", a, n, l)) return nullptr;
    return rows::guarded([&]() -> PyObject* {
        std::vector<int> ind;
        std::vector<double> val;
        size_t nz;
        if (!readSparse(l.t, Read, l.at, ind, val, nz)) return nullptr;
        return Build(val, ind, nz, a[2]);
    });
}

PyObject* getQCRow(PyObject*, PyObject* const* a, Py_ssize_t n) {
    Loaded l;
    if (!loadReader("getqcrow", a, n, l)) return nullptr;
    PyObject* vars = a[2];
    return rows::guarded([&]() -> PyObject* {
        int lnz = 0, qnz = 0;
        if (!l.t.check(VDLgetqconstr(l.t.model, l.at, &lnz, nullptr, nullptr, &qnz, nullptr, nullptr, nullptr)))
            return nullptr;
        const int lsize = std::max(lnz, 0), qsize = std::max(qnz, 0);
        auto lind = buffer<int>(lsize), qrow = buffer<int>(qsize), qcol = buffer<int>(qsize);
        auto lval = buffer<double>(lsize), qval = buffer<double>(qsize);
        if (!l.t.check(VDLgetqconstr(l.t.model, l.at, &lnz, lind.data(), lval.data(), &qnz, qrow.data(), qcol.data(),
                                     qval.data())))
            return nullptr;
        const size_t nl = static_cast<size_t>(std::clamp(lnz, 0, lsize));
        const size_t nq = static_cast<size_t>(std::clamp(qnz, 0, qsize));
        Ref linear(linExprOf(lval, lind, nl, vars));
        Ref coeffs(linear.p ? floatList(qval, nq) : nullptr);
        Ref vars1(coeffs.p ? handleList(vars, qrow, nq) : nullptr);
        Ref vars2(vars1.p ? handleList(vars, qcol, nq) : nullptr);
        if (!vars2.p) return nullptr;
        PyObject* q = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(quadExprType()));
        if (!q) return nullptr;
        QuadExprObject* qo = expr::asQuad(q);
        expr::replaceField(&qo->linexpr, take(linear));
        expr::replaceField(&qo->coeffs, take(coeffs));
        expr::replaceField(&qo->vars1, take(vars1));
        expr::replaceField(&qo->vars2, take(vars2));
        return q;
    });
}

PyObject* getSos(PyObject*, PyObject* const* a, Py_ssize_t n) {
    Loaded l;
    if (!loadReader("getsos", a, n, l)) return nullptr;
    return rows::guarded([&]() -> PyObject* {
        int len = 0, type = 0, begin = 0;
        std::vector<int> ind;
        std::vector<double> weight;
        auto read = [&](bool data, int* i, double* w) {
            return VDLgetsos(l.t.model, &len, data ? &type : nullptr, data ? &begin : nullptr, i, w, l.at, 1);
        };
        if (!sizeThenData(l.t, len, read, ind, weight)) return nullptr;
        const size_t members = static_cast<size_t>(len);
        Ref vars(handleList(a[2], ind, members)), weights(vars.p ? floatList(weight, members) : nullptr);
        if (!weights.p) return nullptr;
        return Py_BuildValue("(iOO)", type, vars.p, weights.p);
    });
}

// ---- general constraints ----------------------------------------------------------

// Kind codes, as GENCONSTR_MAX .. GENCONSTR_LOGISTIC of VDL.
enum GenKind {
    kMax, kMin, kAbs, kAnd, kOr, kNorm, kIndicator, kPwl, kPoly,
    kExp, kExpA, kLog, kLogA, kPow, kSin, kCos, kTan, kLogistic
};

using OperandReader = int (*)(VDLmodel*, int, int*, int*, int*, double*);
using PairReader = int (*)(VDLmodel*, int, int*, int*, double*);

// Readers without a real take the shape of those with one.
template <int (*Read)(VDLmodel*, int, int*, int*, int*)>
int operandsOnly(VDLmodel* m, int id, int* resvar, int* nvars, int* vars, double*) {
    return Read(m, id, resvar, nvars, vars);
}
template <int (*Read)(VDLmodel*, int, int*, int*)>
int pairOnly(VDLmodel* m, int id, int* x, int* y, double*) {
    return Read(m, id, x, y);
}

enum class Real { None, Plain, Norm };

// MAX, MIN, AND, OR, NORM: (resvar, [vars], constant or which where the kind
// has one).  The scalars come from the size call.
PyObject* operands(const Target& t, int id, OperandReader read, Real real, PyObject* vars) {
    int resvar = 0, nvars = 0;
    double param = 0.0;
    double* paramOut = real == Real::None ? nullptr : &param;
    if (!t.check(read(t.model, id, &resvar, &nvars, nullptr, paramOut))) return nullptr;
    auto members = buffer<int>(nvars);
    if (!t.check(read(t.model, id, nullptr, nullptr, members.data(), nullptr))) return nullptr;
    const size_t count = static_cast<size_t>(std::max(nvars, 0));
    Ref result(handleAt(vars, resvar)), list(result.p ? handleList(vars, members, count) : nullptr);
    if (!list.p) return nullptr;
    if (real == Real::None) return Py_BuildValue("(OO)", result.p, list.p);
    if (real == Real::Norm && param >= VDL_INFINITY) param = HUGE_VAL;
    return Py_BuildValue("(OOd)", result.p, list.p, param);
}

// ABS and the function constraints: (x, y) or (x, y, a).
PyObject* pair(const Target& t, int id, PairReader read, bool withA, PyObject* vars) {
    int x = 0, y = 0;
    double a = 0.0;
    if (!t.check(read(t.model, id, &x, &y, withA ? &a : nullptr))) return nullptr;
    Ref first(handleAt(vars, x)), second(first.p ? handleAt(vars, y) : nullptr);
    if (!second.p) return nullptr;
    return withA ? Py_BuildValue("(OOd)", first.p, second.p, a) : Py_BuildValue("(OO)", first.p, second.p);
}

// (binvar, binval, LinExpr, sense, rhs)
PyObject* indicator(const Target& t, int id, PyObject* vars) {
    int binvar = 0, binval = 0, nvars = 0;
    char sense = 0;
    double rhs = 0.0;
    if (!t.check(VDLgetgenconstrIndicator(t.model, id, &binvar, &binval, &nvars, nullptr, nullptr, &sense, &rhs)))
        return nullptr;
    auto ind = buffer<int>(nvars);
    auto val = buffer<double>(nvars);
    if (!t.check(VDLgetgenconstrIndicator(t.model, id, nullptr, nullptr, nullptr, ind.data(), val.data(), nullptr,
                                          nullptr)))
        return nullptr;
    const size_t count = static_cast<size_t>(std::max(nvars, 0));
    Ref var(handleAt(vars, binvar)), lhs(var.p ? linExprOf(val, ind, count, vars) : nullptr);
    Ref senseText(lhs.p ? PyUnicode_FromOrdinal(static_cast<signed char>(sense)) : nullptr);
    if (!senseText.p) return nullptr;
    return Py_BuildValue("(OiOOd)", var.p, binval, lhs.p, senseText.p, rhs);
}

// PWL (x, y, [xpts], [ypts]) and POLY (x, y, [p]): the data call writes the
// variables and the count again.
PyObject* pointsOf(const Target& t, int id, bool pwl, PyObject* vars) {
    int x = 0, y = 0, n = 0;
    auto read = [&](double* first, double* second) {
        return pwl ? VDLgetgenconstrPWL(t.model, id, &x, &y, &n, first, second)
                   : VDLgetgenconstrPoly(t.model, id, &x, &y, &n, first);
    };
    if (!t.check(read(nullptr, nullptr))) return nullptr;
    const int reported = std::max(n, 0);
    auto first = buffer<double>(reported), second = buffer<double>(reported);
    if (!t.check(read(first.data(), second.data()))) return nullptr;
    const size_t count = static_cast<size_t>(std::clamp(n, 0, reported));
    Ref xvar(handleAt(vars, x)), yvar(xvar.p ? handleAt(vars, y) : nullptr);
    Ref xs(yvar.p ? floatList(first, count) : nullptr), ys(xs.p && pwl ? floatList(second, count) : nullptr);
    if (!xs.p || (pwl && !ys.p)) return nullptr;
    return pwl ? Py_BuildValue("(OOOO)", xvar.p, yvar.p, xs.p, ys.p) : Py_BuildValue("(OOO)", xvar.p, yvar.p, xs.p);
}

PyObject* readGenConstr(const Target& t, int kind, int id, PyObject* vars) {
    switch (kind) {
        case kMax: return operands(t, id, VDLgetgenconstrMax, Real::Plain, vars);
        case kMin: return operands(t, id, VDLgetgenconstrMin, Real::Plain, vars);
        case kAbs: return pair(t, id, pairOnly<VDLgetgenconstrAbs>, false, vars);
        case kAnd: return operands(t, id, operandsOnly<VDLgetgenconstrAnd>, Real::None, vars);
        case kOr: return operands(t, id, operandsOnly<VDLgetgenconstrOr>, Real::None, vars);
        case kNorm: return operands(t, id, VDLgetgenconstrNorm, Real::Norm, vars);
        case kIndicator: return indicator(t, id, vars);
        case kPwl: return pointsOf(t, id, true, vars);
        case kPoly: return pointsOf(t, id, false, vars);
        case kExp: return pair(t, id, pairOnly<VDLgetgenconstrExp>, false, vars);
        case kExpA: return pair(t, id, VDLgetgenconstrExpA, true, vars);
        case kLog: return pair(t, id, pairOnly<VDLgetgenconstrLog>, false, vars);
        case kLogA: return pair(t, id, VDLgetgenconstrLogA, true, vars);
        case kPow: return pair(t, id, VDLgetgenconstrPow, true, vars);
        case kSin: return pair(t, id, pairOnly<VDLgetgenconstrSin>, false, vars);
        case kCos: return pair(t, id, pairOnly<VDLgetgenconstrCos>, false, vars);
        case kTan: return pair(t, id, pairOnly<VDLgetgenconstrTan>, false, vars);
        case kLogistic: return pair(t, id, pairOnly<VDLgetgenconstrLogistic>, false, vars);
        default: return PyErr_Format(PyExc_ValueError, "unknown general constraint kind %d", kind);
    }
}

// The position comes checked from the model: the library reads it as given.
PyObject* getGenConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    Target t;
    int kind, id;
    if (!arrays::checkArgCount("getgenconstr", 4, n) || !t.load(a[0]) || !arrays::toInt(a[1], &kind) ||
        !arrays::toInt(a[2], &id) || !loadHandles(a[3]))
        return nullptr;
    return rows::guarded([&] { return readGenConstr(t, kind, id, a[3]); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("getcol", (getSparse<VDLXgetvars, columnOf>)),
    BRIDGE_FASTCALL("getrow", (getSparse<VDLXgetconstrs, linExprOf>)),
    BRIDGE_FASTCALL("getqcrow", getQCRow),
    BRIDGE_FASTCALL("getsos", getSos),
    BRIDGE_FASTCALL("getgenconstr", getGenConstr),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
