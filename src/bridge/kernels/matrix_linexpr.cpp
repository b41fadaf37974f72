// Kernels of the full state of MLinExpr: every loop over the LinExpr
// elements of a matrix linear expression runs here.  Object arrays come in
// C-contiguous (the blocks pass numpy.ascontiguousarray of them), element k
// being element k in C order.
//
//   _bridge.linexprsfromcsr(indptr, indices, data, vars, ncols, constants, out, check) -> None
//       vars: an object array of k * ncols variables, row r holding the
//       variables of column r of the sparse matrix (indptr, indices, data)
//       of m rows; out: an object array of m * ncols elements.  out[i, j]
//       becomes a new LinExpr with one term data[p] * vars[indices[p], j]
//       per stored entry p of row i, in stored order, and the constant
//       constants[i * ncols + j] (0.0 for None).  With check true a NaN or
//       infinite coefficient raises "Coefficient is Nan or Inf" as the
//       LinExpr constructor does.
//   _bridge.linexprsizes(items, indptr) -> None
//       each LinExpr of items flattened; indptr (int64, len(items) + 1)
//       receives the running term counts
//   _bridge.linexprterms(items, indptr, data, vars, constants) -> None
//       the terms of the elements back to back (float64 data, object vars)
//       at the positions indptr gives, and each element's constant
//   _bridge.sumterms(items, groups, out) -> None
//       the terms and constants of items[k] (a LinExpr, or a Var standing
//       for 1.0 times it) appended to out[groups[k]], a LinExpr of its own
//   _bridge.linexprsscale(items, factors) -> None
//       each LinExpr of items multiplied in place by factors[k] (its _mul);
//       a NaN or infinite factor raises "Multiplier is Nan or Inf" before
//       any element changes
//   _bridge.linexprseach(items, out, op) -> None
//       op "copy": out[k] = a copy of items[k]; "clear", "flatten",
//       "normalize": that method of each element, in place (out unused)
#include <cmath>
#include <cstring>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/elements.h"
#include "bridge/kernels/rows.h"
#include "cached.h"
#include "core/pyref.h"
#include "expr/expr.h"

namespace {

using buffers::fail;

// The LinExpr at position k, or TypeError.
PyObject* linexprAt(const buffers::Typed<PyObject*>& items, Py_ssize_t k) {
    PyObject* e = items[k];
    if (!e || !expr::isLinExpr(e)) {
        PyErr_Format(PyExc_TypeError, "expected a LinExpr, got %.200s", e ? Py_TYPE(e)->tp_name : "NULL");
        return nullptr;
    }
    return e;
}

// A new LinExpr over the given term lists (stolen) and constant.
PyObject* newTerms(PyObject* coeffs, PyObject* vars, double constant) {
    PyRef c(coeffs), v(vars);
    if (!c.p || !v.p) return nullptr;
    PyObject* e = expr::newLinExpr();
    if (!e) return nullptr;
    expr::replaceField(&expr::asLin(e)->coeffs, c.release());
    expr::replaceField(&expr::asLin(e)->vars, v.release());
    expr::asLin(e)->constant = constant;
    return e;
}

struct CsrInput {
    buffers::Integers indptr, indices;
    buffers::Typed<double> data;
    Py_ssize_t rows = 0;

    // Every row inside the stored entries, every column below ncols.
    bool load(PyObject* const* a, Py_ssize_t ncols) {
        if (!indptr.load(a[0], false, "indptr") || !indices.load(a[1], false, "indices") ||
            !data.load(a[2], false, "data"))
            return false;
        if (indptr.size() < 1 || indptr[0] != 0) return fail(PyExc_ValueError, "indptr must start at 0");
        rows = indptr.size() - 1;
        if (indptr[rows] > indices.size() || indices.size() != data.size())
            return fail(PyExc_ValueError, "indptr reaches beyond the stored entries");
        for (Py_ssize_t i = 0; i < rows; ++i)
            if (indptr[i + 1] < indptr[i]) return fail(PyExc_ValueError, "indptr must not decrease");
        for (int64_t p = 0; p < indptr[rows]; ++p)
            if (indices[p] < 0 || indices[p] >= ncols) return fail(PyExc_ValueError, "column index out of range");
        return true;
    }
};

PyObject* linexprsFromCsrChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> vars, out;
    buffers::Typed<double> constants;
    const Py_ssize_t ncols = PyNumber_AsSsize_t(a[4], PyExc_OverflowError);
    if (ncols == -1 && PyErr_Occurred()) return nullptr;
    const int check = PyObject_IsTrue(a[7]);
    if (check < 0 || !vars.load(a[3], false, "vars") || !out.load(a[6], true, "out")) return nullptr;
    if (ncols < 0 || (ncols == 0 ? vars.size() != 0 : vars.size() % ncols != 0))
        return fail(PyExc_ValueError, "vars must hold ncols variables per matrix column");
    const Py_ssize_t width = ncols ? vars.size() / ncols : 0;
    CsrInput csr;
    if (!csr.load(a, width)) return nullptr;
    if (out.size() != csr.rows * ncols) return fail(PyExc_ValueError, "out must hold rows * ncols elements");
    if (a[5] != Py_None) {
        if (!constants.load(a[5], false, "constants")) return nullptr;
        if (constants.size() != out.size()) return fail(PyExc_ValueError, "one constant per element expected");
    }
    if (check)
        for (int64_t p = 0; p < csr.indptr[csr.rows]; ++p)
            if (!std::isfinite(csr.data[p])) return expr::invalidArgument("Coefficient is Nan or Inf");
    GcPause pause;
    for (Py_ssize_t i = 0; i < csr.rows; ++i) {
        const int64_t begin = csr.indptr[i], end = csr.indptr[i + 1];
        for (Py_ssize_t j = 0; j < ncols; ++j) {
            PyRef coeffs(PyList_New(end - begin)), terms(PyList_New(end - begin));
            if (!coeffs.p || !terms.p) return nullptr;
            for (int64_t p = begin; p < end; ++p) {
                PyObject* c = PyFloat_FromDouble(csr.data[p]);
                if (!c) return nullptr;
                PyList_SET_ITEM(coeffs.p, p - begin, c);
                PyList_SET_ITEM(terms.p, p - begin, Py_NewRef(vars[csr.indices[p] * ncols + j]));
            }
            const Py_ssize_t k = i * ncols + j;
            PyObject* e = newTerms(coeffs.release(), terms.release(), a[5] == Py_None ? 0.0 : constants[k]);
            if (!e) return nullptr;
            buffers::storeObject(out, k, e);
        }
    }
    Py_RETURN_NONE;
}

PyObject* linexprsFromCsr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprsfromcsr", 8, n)) return nullptr;
    return rows::guarded([&] { return linexprsFromCsrChecked(a); });
}

// A writable int64 buffer of count entries.
bool loadInt64(PyObject* o, Py_ssize_t count, buffers::View& view, int64_t** out) {
    if (!view.load(o, true, "indptr")) return false;
    if (!std::strchr("lq", view.code()) || view.itemsize() != 8 || view.size() != count) {
        PyErr_SetString(PyExc_ValueError, "indptr must be an int64 array with one entry per element and one more");
        return false;
    }
    *out = static_cast<int64_t*>(view.data());
    return true;
}

PyObject* linexprSizes(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprsizes", 2, n)) return nullptr;
    buffers::Typed<PyObject*> items;
    buffers::View view;
    int64_t* indptr;
    if (!items.load(a[0], false, "items") || !loadInt64(a[1], items.size() + 1, view, &indptr)) return nullptr;
    indptr[0] = 0;
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        PyObject* e = linexprAt(items, k);
        LinExprObject* le = e ? expr::flatLinExpr(e) : nullptr;
        if (!le) return nullptr;
        indptr[k + 1] = indptr[k] + PyList_GET_SIZE(le->coeffs);
    }
    Py_RETURN_NONE;
}

PyObject* linexprTermsChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> items, vars;
    buffers::Typed<double> data, constants;
    buffers::View view;
    int64_t* indptr;
    if (!items.load(a[0], false, "items") || !loadInt64(a[1], items.size() + 1, view, &indptr) ||
        !data.load(a[2], true, "data") || !vars.load(a[3], true, "vars") || !constants.load(a[4], true, "constants"))
        return nullptr;
    const Py_ssize_t count = items.size();
    if (data.size() != indptr[count] || vars.size() != indptr[count] || constants.size() != count)
        return fail(PyExc_ValueError, "data and vars must hold every term, constants one value per element");
    for (Py_ssize_t k = 0; k < count; ++k) {
        PyObject* e = linexprAt(items, k);
        LinExprObject* le = e ? expr::flatLinExpr(e) : nullptr;
        if (!le) return nullptr;
        const int64_t begin = indptr[k];
        // indptr is the caller's array: an entry out of order would place
        // terms outside data and vars.
        if (begin < 0 || indptr[k + 1] < begin || indptr[k + 1] > indptr[count])
            return fail(PyExc_ValueError, "indptr must not decrease");
        if (PyList_GET_SIZE(le->coeffs) != indptr[k + 1] - begin)
            return fail(PyExc_RuntimeError, "an element changed its terms while being read");
        for (Py_ssize_t t = 0; t < PyList_GET_SIZE(le->coeffs); ++t) {
            const double c = PyFloat_AsDouble(PyList_GET_ITEM(le->coeffs, t));
            if (c == -1.0 && PyErr_Occurred()) return nullptr;
            data[begin + t] = c;
            buffers::storeObject(vars, begin + t, Py_NewRef(PyList_GET_ITEM(le->vars, t)));
        }
        constants[k] = le->constant;
    }
    Py_RETURN_NONE;
}

PyObject* linexprTerms(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprterms", 5, n)) return nullptr;
    return rows::guarded([&] { return linexprTermsChecked(a); });
}

// Appends the terms and the constant of item (a Var or a LinExpr) to sum, a
// LinExpr of this kernel's making (exact type, flat).
bool appendSummand(PyObject* sum, PyObject* item) {
    LinExprObject* target = expr::asLin(sum);
    const int isVar = expr::isVar(item);
    if (isVar < 0) return false;
    if (isVar) return expr::appendAll({{target->coeffs, cached::objects().one}, {target->vars, item}}) == 0;
    if (!expr::isLinExpr(item)) {
        PyErr_Format(PyExc_TypeError, "expected a Var or a LinExpr, got %.200s", Py_TYPE(item)->tp_name);
        return false;
    }
    LinExprObject* le = expr::flatLinExpr(item);
    if (!le) return false;
    if (expr::extendAll({{target->coeffs, le->coeffs}, {target->vars, le->vars}}) < 0) return false;
    target->constant += le->constant;
    return true;
}

PyObject* sumTermsChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> items, out;
    buffers::Integers groups;
    if (!items.load(a[0], false, "items") || !groups.load(a[1], false, "groups") || !out.load(a[2], false, "out"))
        return nullptr;
    if (groups.size() != items.size()) return fail(PyExc_ValueError, "one group per item expected");
    for (Py_ssize_t k = 0; k < items.size(); ++k)
        if (groups[k] < 0 || groups[k] >= out.size()) return fail(PyExc_ValueError, "group out of range");
    for (Py_ssize_t g = 0; g < out.size(); ++g)
        if (!out[g] || Py_TYPE(out[g]) != linExprType()) return fail(PyExc_TypeError, "out must hold new LinExpr");
    GcPause pause;
    for (Py_ssize_t k = 0; k < items.size(); ++k)
        if (!appendSummand(out[groups[k]], items[k])) return nullptr;
    Py_RETURN_NONE;
}

PyObject* sumTerms(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("sumterms", 3, n)) return nullptr;
    return rows::guarded([&] { return sumTermsChecked(a); });
}

PyObject* linexprsEachChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> items, out;
    int (*inPlace)(PyObject*);
    if (!elements::elementOp(a[2], {expr::linClear, expr::linFlatten, expr::linNormalize}, &inPlace)) return nullptr;
    if (!items.load(a[0], false, "items")) return nullptr;
    if (!inPlace && (!out.load(a[1], true, "out") || out.size() != items.size()))
        return fail(PyExc_ValueError, "out must hold one element per item");
    if (!elements::allLinExprs(items)) return nullptr;
    GcPause pause;
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        PyObject* e = items[k];
        if (inPlace) {
            if (inPlace(e) < 0) return nullptr;
            continue;
        }
        PyObject* copy = expr::copyLinExpr(e);
        if (!copy) return nullptr;
        buffers::storeObject(out, k, copy);
    }
    Py_RETURN_NONE;
}

PyObject* linexprsEach(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprseach", 3, n)) return nullptr;
    return rows::guarded([&] { return linexprsEachChecked(a); });
}

PyObject* linexprsScaleChecked(PyObject* const* a) {
    buffers::Typed<PyObject*> items;
    buffers::Typed<double> factors;
    if (!items.load(a[0], false, "items") || !factors.load(a[1], false, "factors")) return nullptr;
    if (factors.size() != items.size()) return fail(PyExc_ValueError, "one factor per item expected");
    // Every factor and element checked first: a refused one leaves every
    // element as it was.
    for (Py_ssize_t k = 0; k < factors.size(); ++k)
        if (!std::isfinite(factors[k])) return expr::invalidArgument("Multiplier is Nan or Inf");
    if (!elements::allLinExprs(items)) return nullptr;
    GcPause pause;
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        PyRef factor(PyFloat_FromDouble(factors[k]));
        if (!factor.p || expr::linMul(items[k], factor.p) < 0) return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* linexprsScale(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("linexprsscale", 2, n)) return nullptr;
    return rows::guarded([&] { return linexprsScaleChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("linexprsscale", linexprsScale),
    BRIDGE_FASTCALL("linexprsfromcsr", linexprsFromCsr),
    BRIDGE_FASTCALL("linexprsizes", linexprSizes),
    BRIDGE_FASTCALL("linexprterms", linexprTerms),
    BRIDGE_FASTCALL("sumterms", sumTerms),
    BRIDGE_FASTCALL("linexprseach", linexprsEach),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
