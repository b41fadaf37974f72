// Kernels of the full state of MQuadExpr: every loop over the QuadExpr
// elements of a matrix quadratic expression runs here.  Object arrays come
// in C-contiguous (numpy.ascontiguousarray(array).reshape(-1)), element k
// being element k in C order.  The kernels change the QuadExpr objects the
// arrays hold in place, so contiguous copies of strided views work too.  A
// source of one element stands for every position (a broadcast operand).
//
//   _bridge.quadexprsnew(out) -> None
//       out[k] = a new empty QuadExpr
//   _bridge.quadexprsproduct(left, right, out) -> None
//       out[k] = a new QuadExpr holding the one term 1.0 * left[k] * right[k]
//       (left and right: variables, equally long)
//   _bridge.quadexprseach(items, out, op) -> None
//       op "copy": out[k] = a copy of items[k] (one item copied to every
//       position of out); "clear", "flatten", "normalize": that method of
//       each element, in place (out unused)
//   _bridge.quadexprsscale(items, factors) -> None
//       items[k] multiplied in place by factors[k] (float64); a NaN or
//       infinite factor raises "Multiplier is Nan or Inf" before any
//       element changes
//   _bridge.quadexprsiadd(targets, sources) -> None
//       targets[k].add(sources[k]); when a source is also a target (e += e
//       with overlapping elements) every source is copied first, so each
//       target receives the value its source had before the call
//   _bridge.quadexprsassign(targets, sources) -> None
//       targets[k] takes the quadratic terms of sources[k] in lists of its
//       own (the source flattened first); its continuation is dropped and
//       its linear part left as it is
//   _bridge.quadexprssum(items, groups, out) -> None
//       the quadratic terms of items[k] (flattened) appended to out[groups[k]]
//   _bridge.quadexprsterms(items) -> (element, coeffs, vars1, vars2, linear)
//       the quadratic terms of all elements back to back (lists), the
//       element number of each term, and a list of the elements' own linear
//       parts (the LinExpr objects themselves)
#include <cmath>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/elements.h"
#include "bridge/kernels/rows.h"
#include "cached.h"
#include "core/pyref.h"
#include "expr/expr.h"

namespace {

using buffers::fail;
using elements::allQuadExprs;
using elements::at;
using elements::loadPair;
using Objects = buffers::Typed<PyObject*>;


PyObject* newQuadExpr() { return PyObject_CallNoArgs(reinterpret_cast<PyObject*>(quadExprType())); }

PyObject* quadexprsNew(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprsnew", 1, n)) return nullptr;
    return rows::guarded([&]() -> PyObject* {
        Objects out;
        if (!out.load(a[0], true, "out")) return nullptr;
        GcPause pause;
        for (Py_ssize_t k = 0; k < out.size(); ++k) {
            PyObject* q = newQuadExpr();
            if (!q) return nullptr;
            buffers::storeObject(out, k, q);
        }
        Py_RETURN_NONE;
    });
}

PyObject* productChecked(PyObject* const* a) {
    Objects left, right, out;
    if (!left.load(a[0], false, "left") || !right.load(a[1], false, "right") || !out.load(a[2], true, "out"))
        return nullptr;
    if (left.size() != out.size() || right.size() != out.size())
        return fail(PyExc_ValueError, "left, right and out differ in length");
    GcPause pause;
    for (Py_ssize_t k = 0; k < out.size(); ++k) {
        PyRef q(newQuadExpr());
        if (!q.p) return nullptr;
        QuadExprObject* e = expr::asQuad(q.p);
        if (expr::appendAll({{e->coeffs, cached::objects().one}, {e->vars1, left[k]}, {e->vars2, right[k]}}) < 0)
            return nullptr;
        buffers::storeObject(out, k, q.release());
    }
    Py_RETURN_NONE;
}

PyObject* quadexprsProduct(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprsproduct", 3, n)) return nullptr;
    return rows::guarded([&] { return productChecked(a); });
}

int quadNormalize(PyObject* e) { return expr::callVoid(e, cached::names().normalize); }

PyObject* eachChecked(PyObject* const* a) {
    int (*inPlace)(PyObject*);
    if (!elements::elementOp(a[2], {expr::quadClear, expr::quadFlatten, quadNormalize}, &inPlace)) return nullptr;
    Objects items, out;
    if (!items.load(a[0], false, "items") || !allQuadExprs(items)) return nullptr;
    GcPause pause;
    if (inPlace) {
        for (Py_ssize_t k = 0; k < items.size(); ++k)
            if (inPlace(items[k]) < 0) return nullptr;
        Py_RETURN_NONE;
    }
    if (!out.load(a[1], true, "out")) return nullptr;
    if (items.size() != 1 && items.size() != out.size())
        return fail(PyExc_ValueError, "items must hold one item or one per element of out");
    for (Py_ssize_t k = 0; k < out.size(); ++k) {
        PyObject* copy = expr::copyQuadExpr(items[at(k, items.size())]);
        if (!copy) return nullptr;
        buffers::storeObject(out, k, copy);
    }
    Py_RETURN_NONE;
}

PyObject* quadexprsEach(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprseach", 3, n)) return nullptr;
    return rows::guarded([&] { return eachChecked(a); });
}

PyObject* scaleChecked(PyObject* const* a) {
    Objects items;
    buffers::Typed<double> factors;
    if (!items.load(a[0], false, "items") || !factors.load(a[1], false, "factors")) return nullptr;
    if (factors.size() != items.size()) return fail(PyExc_ValueError, "one factor per item expected");
    if (!allQuadExprs(items)) return nullptr;
    // Every factor checked first: a refused one leaves every element as it was.
    for (Py_ssize_t k = 0; k < factors.size(); ++k)
        if (!std::isfinite(factors[k])) return expr::invalidArgument("Multiplier is Nan or Inf");
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        PyRef factor(PyFloat_FromDouble(factors[k]));
        if (!factor.p || expr::quadMul(items[k], factor.p) < 0) return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* quadexprsScale(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprsscale", 2, n)) return nullptr;
    return rows::guarded([&] { return scaleChecked(a); });
}

PyObject* iaddChecked(PyObject* const* a) {
    Objects targets, sources;
    if (!loadPair(a, targets, sources, "sources") || !allQuadExprs(targets) || !allQuadExprs(sources)) return nullptr;
    PyRef read(elements::sourcesToRead(targets, sources, expr::copyQuadExpr));
    if (!read.p) return nullptr;
    GcPause pause;
    for (Py_ssize_t k = 0; k < targets.size(); ++k)
        if (expr::quadAdd(targets[k], PyList_GET_ITEM(read.p, at(k, sources.size())), nullptr) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* quadexprsIadd(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprsiadd", 2, n)) return nullptr;
    return rows::guarded([&] { return iaddChecked(a); });
}

bool assignFrom(PyObject* target, PyObject* source) {
    QuadExprObject* s = expr::flatQuadExpr(source);
    if (!s) return false;
    PyRef coeffs(expr::snapshot(s->coeffs)), vars1(expr::snapshot(s->vars1)), vars2(expr::snapshot(s->vars2));
    if (!coeffs.p || !vars1.p || !vars2.p) return false;
    QuadExprObject* t = expr::asQuad(target);
    expr::replaceField(&t->coeffs, coeffs.release());
    expr::replaceField(&t->vars1, vars1.release());
    expr::replaceField(&t->vars2, vars2.release());
    expr::replaceField(&t->cont, Py_NewRef(Py_None));
    return true;
}

PyObject* assignChecked(PyObject* const* a) {
    Objects targets, sources;
    if (!loadPair(a, targets, sources, "sources") || !allQuadExprs(targets) || !allQuadExprs(sources)) return nullptr;
    GcPause pause;
    for (Py_ssize_t k = 0; k < targets.size(); ++k) {
        PyObject* source = sources[at(k, sources.size())];
        if (source != targets[k] && !assignFrom(targets[k], source)) return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* quadexprsAssign(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprsassign", 2, n)) return nullptr;
    return rows::guarded([&] { return assignChecked(a); });
}

PyObject* sumChecked(PyObject* const* a) {
    Objects items, out;
    buffers::Integers groups;
    if (!items.load(a[0], false, "items") || !groups.load(a[1], false, "groups") || !out.load(a[2], false, "out"))
        return nullptr;
    if (groups.size() != items.size()) return fail(PyExc_ValueError, "one group per item expected");
    if (!allQuadExprs(out)) return nullptr;
    for (Py_ssize_t k = 0; k < groups.size(); ++k)
        if (groups[k] < 0 || groups[k] >= out.size()) return fail(PyExc_ValueError, "group outside out");
    GcPause pause;
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        QuadExprObject* s = items[k] && expr::isQuadExpr(items[k]) ? expr::flatQuadExpr(items[k]) : nullptr;
        if (!s) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "expected a QuadExpr");
            return nullptr;
        }
        QuadExprObject* t = expr::asQuad(out[groups[k]]);
        if (expr::extendAll({{t->coeffs, s->coeffs}, {t->vars1, s->vars1}, {t->vars2, s->vars2}}) < 0)
            return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* quadexprsSum(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprssum", 3, n)) return nullptr;
    return rows::guarded([&] { return sumChecked(a); });
}

PyObject* termsChecked(PyObject* const* a) {
    Objects items;
    if (!items.load(a[0], false, "items")) return nullptr;
    PyRef element(PyList_New(0)), coeffs(PyList_New(0)), vars1(PyList_New(0)), vars2(PyList_New(0));
    PyRef linear(PyList_New(items.size()));
    if (!element.p || !coeffs.p || !vars1.p || !vars2.p || !linear.p) return nullptr;
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        QuadExprObject* s = items[k] && expr::isQuadExpr(items[k]) ? expr::flatQuadExpr(items[k]) : nullptr;
        if (!s) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "expected a QuadExpr");
            return nullptr;
        }
        PyList_SET_ITEM(linear.p, k, Py_NewRef(s->linexpr));
        PyRef number(PyLong_FromSsize_t(k));
        if (!number.p) return nullptr;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(s->coeffs); ++i)
            if (PyList_Append(element.p, number.p) < 0) return nullptr;
        if (expr::extendAll({{coeffs.p, s->coeffs}, {vars1.p, s->vars1}, {vars2.p, s->vars2}}) < 0) return nullptr;
    }
    return PyTuple_Pack(5, element.p, coeffs.p, vars1.p, vars2.p, linear.p);
}

PyObject* quadexprsTerms(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("quadexprsterms", 1, n)) return nullptr;
    return rows::guarded([&] { return termsChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("quadexprsnew", quadexprsNew),
    BRIDGE_FASTCALL("quadexprsproduct", quadexprsProduct),
    BRIDGE_FASTCALL("quadexprseach", quadexprsEach),
    BRIDGE_FASTCALL("quadexprsscale", quadexprsScale),
    BRIDGE_FASTCALL("quadexprsiadd", quadexprsIadd),
    BRIDGE_FASTCALL("quadexprsassign", quadexprsAssign),
    BRIDGE_FASTCALL("quadexprssum", quadexprsSum),
    BRIDGE_FASTCALL("quadexprsterms", quadexprsTerms),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
