/*
 * Turns Python expressions and handles into the index and value arrays the library takes. A Target
 * holds the model and turns library codes into exceptions, while an IndexReader checks each handle
 * and yields its position. The append functions push those positions with their coefficients, and
 * clean then compacts the arrays in place. Failures come back as false or -1 with a Python
 * exception set, but growing a vector can throw, so this code needs to run inside guarded.
 */
#include "bridge/kernels/rows.h"

#include <algorithm>

#include "bridge/binding.h"
#include "bridge/kernels/buildtext.h"
#include "cached.h"
#include "core/handletype.h"
#include "module.h"
#include "vordal.h"

namespace rows {

// Meant for one call per Target, since the assignment releases no earlier capsule. The reference
// is stored before the conversion, so the destructor drops it even when toHandle fails.
bool Target::load(PyObject* modelObject) {
    owner = modelObject;
    cmodel = PyObject_GetAttr(modelObject, cached::names().cmodel);
    return cmodel && binding::toHandle(cmodel, &model);
}

bool Target::check(int rc) const {
    if (rc == 0) return true;
    PyObject* code = PyLong_FromLong(rc);
    if (code) raiseVordalError(code, owner);
    Py_XDECREF(code);
    return false;
}

// A constructor cannot return failure, so a missing class leaves cls_ null with an exception
// pending; ask ready() before the first index().
IndexReader::IndexReader(PyObject* cmodel, Element kind, long code) : cmodel_(cmodel), cls_(nullptr), code_(code) {
    const cached::Names& n = cached::names();
    const bool var = kind == Element::Var;
    indexName_ = var ? n.colno : n.rowno;
    message_ = var ? "Variable not in model" : "Constraint not in model";
    PyObject* ns = moduleNamespace();
    PyObject* clsName = var ? n.var : n.constr;
    cls_ = ns ? PyDict_GetItemWithError(ns, clsName) : nullptr;
    // The lookup returns null without an exception for an absent key, hence the NameError; an
    // error already pending is kept.
    if (!cls_ && !PyErr_Occurred())
        PyErr_Format(PyExc_NameError, "name '%U' is not defined", clsName);
}

// The position code as __cindex__ gives it: n for n >= -2, else -n - 3.
bool IndexReader::rawIndex(PyObject* handle, long* out) const {
    // A handle at position 4 that is marked for removal stores -7, and -(-7) - 3 gives 4 again, so
    // it still resolves. The values -1 and -2 pass through negative and are refused by index().
    if (Py_TYPE(handle) == reinterpret_cast<PyTypeObject*>(cls_)) {
        long n;
        if (!handletype::getIndex(handle, indexName_, &n)) return false;
        *out = n >= -2 ? n : -n - 3;
    } else {
        Ref code(PyObject_CallMethodNoArgs(handle, cached::names().cindex));
        int n;
        if (!code.p || !binding::toInt(code.p, &n)) return false;
        *out = n;
    }
    // Matters for the direct read, where long can be wider than int; index() narrows the value
    // later.
    if (*out < INT_MIN || *out > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "value too large to convert to int");
        return false;
    }
    return true;
}

// Equal capsules mean the same model. A failed comparison keeps its own exception, and only a
// clear mismatch raises the reader's message.
bool IndexReader::owned(PyObject* handle) const {
    PyObject* name = cached::names().cmodel;
    Ref cmodel(Py_TYPE(handle) == reinterpret_cast<PyTypeObject*>(cls_) ? handletype::getField(handle, name)
                                                                         : PyObject_GetAttr(handle, name));
    if (!cmodel.p) return false;
    const int same = PyObject_RichCompareBool(cmodel.p, cmodel_, Py_EQ);
    if (same < 0) return false;
    if (!same) expr::raiseVordal(code_, message_);
    return same == 1;
}

// The position is read before ownership is checked, so an unreadable index is reported ahead of a
// foreign model.
int IndexReader::index(PyObject* handle) const {
    long n;
    if (!rawIndex(handle, &n) || !owned(handle)) return -1;
    if (n < 0) {
        expr::raiseVordal(code_, message_);
        return -1;
    }
    return static_cast<int>(n);
}

bool appendTerm(const IndexReader& vars, PyObject* var, double coeff, Terms& out) {
    const int j = vars.index(var);
    if (j < 0) return false;
    out.ind.push_back(j);
    out.val.push_back(coeff);
    return true;
}

// The term lists are held and their sizes read on every step: a handle's
// own __cindex__ may run code that changes them.
bool appendLinear(const IndexReader& vars, LinExprObject* e, double sign, Terms& out) {
    Ref varList(Py_NewRef(e->vars)), coeffList(Py_NewRef(e->coeffs));
    out.reserve(out.ind.size() + static_cast<size_t>(PyList_GET_SIZE(varList.p)));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(varList.p) && i < PyList_GET_SIZE(coeffList.p); ++i) {
        Ref var(Py_NewRef(PyList_GET_ITEM(varList.p, i)));
        const int j = vars.index(var.p);
        if (j < 0) return false;
        double c;
        // Resolving the handle may have shortened the list, so the bound is tested again. A failed
        // conversion has its own exception, and the RuntimeError covers only the shrunken list.
        if (i >= PyList_GET_SIZE(coeffList.p) || !doubleValue(PyList_GET_ITEM(coeffList.p, i), &c)) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "expression changed while it was read");
            return false;
        }
        // Both pushes wait until index and coefficient are known, so a failure leaves the arrays
        // equally long, with the earlier terms still in them.
        out.ind.push_back(j);
        out.val.push_back(sign * c);
    }
    return true;
}

bool appendQuadratic(const IndexReader& vars, QuadExprObject* q, QuadTerms& out) {
    Ref vars1(Py_NewRef(q->vars1)), vars2(Py_NewRef(q->vars2)), coeffs(Py_NewRef(q->coeffs));
    const size_t n = static_cast<size_t>(PyList_GET_SIZE(coeffs.p));
    out.row.reserve(n);
    out.col.reserve(n);
    out.val.reserve(n);
    // Recomputed on each use because any of the three lists may shrink while handles are resolved;
    // the shortest one sets the limit.
    auto size = [&] {
        return std::min({PyList_GET_SIZE(vars1.p), PyList_GET_SIZE(vars2.p), PyList_GET_SIZE(coeffs.p)});
    };
    for (Py_ssize_t i = 0; i < size(); ++i) {
        Ref x(Py_NewRef(PyList_GET_ITEM(vars1.p, i))), y(Py_NewRef(PyList_GET_ITEM(vars2.p, i)));
        const int r = vars.index(x.p);
        // The second handle is not touched once the first has failed, so the first exception
        // stands.
        const int c = r < 0 ? -1 : vars.index(y.p);
        if (c < 0) return false;
        double v;
        if (i >= size() || !doubleValue(PyList_GET_ITEM(coeffs.p, i), &v)) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "expression changed while it was read");
            return false;
        }
        out.row.push_back(r);
        out.col.push_back(c);
        out.val.push_back(v);
    }
    return true;
}

// Pass an empty holder: its pointer is overwritten without a release. The text points into the
// held object, so holder must outlive its use.
bool loadName(PyObject* name, Ref& holder, const char** out) {
    holder.p = buildtext::nameBytes(name);
    return holder.p && binding::toText(holder.p, out);
}

void clean(Terms& t) {
    int n = t.count();
    // The library writes the remaining count back into n, and the resizes cut the arrays to it.
    VDLclean2(&n, t.ind.data(), t.val.data());
    t.ind.resize(static_cast<size_t>(n));
    t.val.resize(static_cast<size_t>(n));
}

void clean(QuadTerms& t) {
    int n = t.count();
    VDLclean3(&n, t.row.data(), t.col.data(), t.val.data());
    t.row.resize(static_cast<size_t>(n));
    t.col.resize(static_cast<size_t>(n));
    t.val.resize(static_cast<size_t>(n));
}

bool floatValue(PyObject* o, double* out) {
    if (PyFloat_CheckExact(o)) {
        *out = PyFloat_AS_DOUBLE(o);
        return true;
    }
    // PyNumber_Float also parses text, so the string "2.5" gives 2.5 here, unlike in doubleValue.
    Ref f(PyNumber_Float(o));
    if (!f.p) return false;
    *out = PyFloat_AS_DOUBLE(f.p);
    return true;
}

bool doubleValue(PyObject* o, double* out) {
    if (PyFloat_CheckExact(o)) {
        *out = PyFloat_AS_DOUBLE(o);
        return true;
    }
    return binding::toDouble(o, out);
}

}  // namespace rows
