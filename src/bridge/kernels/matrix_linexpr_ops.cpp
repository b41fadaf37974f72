// Kernels of the in-place arithmetic of full MLinExpr: adding, assigning and
// splitting element by element.  They change the LinExpr objects the arrays
// hold, never the arrays' slots, so the blocks may pass contiguous copies of
// strided views (numpy.ascontiguousarray(view).reshape(-1)): every holder of
// an element sees the change.  A second operand of one element stands for
// every position (a broadcast 0-D or one-element operand).
//
//   _bridge.linexprsaddconst(items, values) -> None
//       items[k]._constant += values[k] (float64, one value or one per item)
//   _bridge.linexprsiadd(targets, sources) -> None
//       targets[k] += sources[k]: the source's constant and terms appended
//       to the target's own lists (through its add when the source has a
//       continuation).  When a source is also a target (e += e[::-1]) every
//       source is copied first, so each target receives the value its
//       source had before the call, as NumPy's pairwise arithmetic does.
//   _bridge.linexprsassign(targets, sources) -> None
//       targets[k] takes the value of sources[k]: new term lists copied from
//       the (flattened) source, its constant, no continuation.  A target
//       that is its own source is left alone.
//   _bridge.allrefsmatch(left, right) -> bool
//       the very same object at every position of two equally long arrays
//   _bridge.splitlinquad(mixed, linear) -> None
//       mixed holds QuadExpr and LinExpr element products, each normalised
//       here.  linear[k] receives the linear share of mixed[k] (a QuadExpr's
//       own linear part, or the LinExpr itself); mixed[k] keeps only the
//       quadratic terms: a QuadExpr gets a new empty linear part, a LinExpr
//       is replaced by a new empty QuadExpr.
#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/elements.h"
#include "bridge/kernels/rows.h"
#include "cached.h"
#include "core/pyref.h"
#include "expr/expr.h"

namespace {

using buffers::fail;
using elements::allLinExprs;
using elements::at;
using elements::loadPair;

PyObject* addConstChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> items;
    buffers::Typed<double> values;
    if (!loadPair(a, items, values, "values") || !allLinExprs(items)) return nullptr;
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        LinExprObject* e = expr::asLin(items[k]);
        e->constant = values[at(k, values.size())] + e->constant;
    }
    Py_RETURN_NONE;
}

PyObject* addConst(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprsaddconst", 2, n)) return nullptr;
    return rows::guarded([&] { return addConstChecked(a); });
}

// target += source, writing the target's own fields where the source is flat.
bool addInto(PyObject* target, PyObject* source) {
    LinExprObject* s = expr::asLin(source);
    if (s->cont != Py_None) return expr::linAdd(target, source, nullptr) == 0;
    LinExprObject* t = expr::asLin(target);
    if (expr::extendAll({{t->coeffs, s->coeffs}, {t->vars, s->vars}}) < 0) return false;
    t->constant = s->constant + t->constant;
    return true;
}

PyObject* iaddChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> targets, sources;
    if (!loadPair(a, targets, sources, "sources") || !allLinExprs(targets) || !allLinExprs(sources)) return nullptr;
    PyRef read(elements::sourcesToRead(targets, sources, expr::copyLinExpr));
    if (!read.p) return nullptr;
    GcPause pause;
    for (Py_ssize_t k = 0; k < targets.size(); ++k)
        if (!addInto(targets[k], PyList_GET_ITEM(read.p, at(k, sources.size())))) return nullptr;
    Py_RETURN_NONE;
}

PyObject* iadd(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprsiadd", 2, n)) return nullptr;
    return rows::guarded([&] { return iaddChecked(a); });
}

bool assignFrom(PyObject* target, PyObject* source) {
    LinExprObject* s = expr::flatLinExpr(source);
    if (!s) return false;
    PyRef coeffs(expr::snapshot(s->coeffs)), vars(expr::snapshot(s->vars));
    if (!coeffs.p || !vars.p) return false;
    LinExprObject* t = expr::asLin(target);
    expr::replaceField(&t->coeffs, coeffs.release());
    expr::replaceField(&t->vars, vars.release());
    expr::replaceField(&t->cont, Py_NewRef(Py_None));
    t->constant = s->constant;
    return true;
}

PyObject* assignChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> targets, sources;
    if (!loadPair(a, targets, sources, "sources") || !allLinExprs(targets) || !allLinExprs(sources)) return nullptr;
    GcPause pause;
    for (Py_ssize_t k = 0; k < targets.size(); ++k) {
        PyObject* source = sources[at(k, sources.size())];
        if (source != targets[k] && !assignFrom(targets[k], source)) return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* assign(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprsassign", 2, n)) return nullptr;
    return rows::guarded([&] { return assignChecked(a); });
}

PyObject* allRefsMatch(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("allrefsmatch", 2, n)) return nullptr;
    buffers::Typed<PyObject*> left, right;
    if (!left.load(a[0], false, "left") || !right.load(a[1], false, "right")) return nullptr;
    if (left.size() != right.size()) Py_RETURN_FALSE;
    for (Py_ssize_t k = 0; k < left.size(); ++k)
        if (left[k] != right[k]) Py_RETURN_FALSE;
    Py_RETURN_TRUE;
}

bool splitOne(const buffers::Typed<PyObject*>& mixed, const buffers::Typed<PyObject*>& linear, Py_ssize_t k,
              PyObject* normalizeName) {
    PyObject* e = mixed[k];
    if (e && expr::isQuadExpr(e)) {
        if (expr::callVoid(e, normalizeName) < 0) return false;
        PyObject* empty = expr::newLinExpr();
        if (!empty) return false;
        QuadExprObject* q = expr::asQuad(e);
        buffers::storeObject(linear, k, Py_NewRef(q->linexpr));
        expr::replaceField(&q->linexpr, empty);
        return true;
    }
    if (!e || !expr::isLinExpr(e)) {
        PyErr_Format(PyExc_TypeError, "expected a QuadExpr or a LinExpr, got %.200s", e ? Py_TYPE(e)->tp_name : "NULL");
        return false;
    }
    if (expr::linNormalize(e) < 0) return false;
    PyObject* emptyQuad = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(quadExprType()));
    if (!emptyQuad) return false;
    buffers::storeObject(linear, k, Py_NewRef(e));
    buffers::storeObject(mixed, k, emptyQuad);
    return true;
}

PyObject* splitLinQuadChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> mixed, linear;
    if (!mixed.load(a[0], true, "mixed") || !linear.load(a[1], true, "linear")) return nullptr;
    if (mixed.size() != linear.size()) return fail(PyExc_ValueError, "linear must hold one item per mixed item");
    GcPause pause;
    for (Py_ssize_t k = 0; k < mixed.size(); ++k)
        if (!splitOne(mixed, linear, k, cached::names().normalize)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* splitLinQuad(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("splitlinquad", 2, n)) return nullptr;
    return rows::guarded([&] { return splitLinQuadChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("linexprsaddconst", addConst),
    BRIDGE_FASTCALL("linexprsiadd", iadd),
    BRIDGE_FASTCALL("linexprsassign", assign),
    BRIDGE_FASTCALL("allrefsmatch", allRefsMatch),
    BRIDGE_FASTCALL("splitlinquad", splitLinQuad),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
