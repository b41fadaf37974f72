// QuadExpr: the native quadratic expression, an owned linear part plus
// coefficient-variable-variable terms, with the same lazy continuation chain
// as LinExpr.
#include <cmath>

#include "expr/expr.h"

using namespace expr;

namespace {

// Only the object header is set here. readyQuadExprType fills in the rest, and must succeed before
// instances are made.
PyTypeObject g_type = {PyVarObject_HEAD_INIT(nullptr, 0)};

constexpr Py_ssize_t kChainThreshold = 200;  // own terms at which + starts a node

// True for the native type itself and false for its subclasses, which may override methods;
// quadText uses it to choose between a direct call and a call by name.
bool exact(PyObject* q) { return Py_TYPE(q) == &g_type; }
QuadExprObject* self_(PyObject* q) { return asQuad(q); }
// The result is a borrowed reference, and it is None until construct has run.
PyObject* lin(PyObject* q) { return asQuad(q)->linexpr; }

// Replaces the three term lists (stolen).
void setTerms(PyObject* q, PyObject* coeffs, PyObject* vars1, PyObject* vars2) {
    replaceField(&self_(q)->coeffs, coeffs);
    replaceField(&self_(q)->vars1, vars1);
    replaceField(&self_(q)->vars2, vars2);
}

int setEmptyTerms(PyObject* q) {
    // All three lists exist before any is installed, so a failed allocation leaves the old terms
    // in place.
    PyObject* lists[3] = {PyList_New(0), PyList_New(0), PyList_New(0)};
    if (!lists[0] || !lists[1] || !lists[2]) {
        for (PyObject* l : lists) Py_XDECREF(l);
        return -1;
    }
    setTerms(q, lists[0], lists[1], lists[2]);
    return 0;
}

// The linear part must be there before it is delegated to.
int checkLinearPart(PyObject* q) {
    // Allocation leaves the linear part as None, so an object whose __init__ never reached the
    // native one, as in a subclass that forgets to call it, gets a TypeError here.
    if (isLinExpr(lin(q))) return 0;
    PyErr_Format(PyExc_TypeError, "%s object is not initialized", Py_TYPE(q)->tp_name);
    return -1;
}

// ---------------------------------------------------------------- allocation --

PyObject* allocate(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* o = allocateObject(type);
    if (!o) return nullptr;
    QuadExprObject* q = self_(o);
    // The fields start as None instead of null. Other methods compare them with Py_None and take
    // references without testing for null, so this has to happen before the object is returned.
    for (PyObject** f : {&q->linexpr, &q->coeffs, &q->vars1, &q->vars2, &q->cont}) {
        Py_INCREF(Py_None);
        *f = Py_None;
    }
    return o;
}

int traverse(PyObject* self, visitproc visit, void* arg) {
    QuadExprObject* q = self_(self);
    // Every field that owns a reference is visited. One left out would hide cycles through that
    // field, such as a variable list that leads back to the expression, from the garbage
    // collector.
    Py_VISIT(q->linexpr);
    Py_VISIT(q->coeffs);
    Py_VISIT(q->vars1);
    Py_VISIT(q->vars2);
    Py_VISIT(q->cont);
    return 0;
}

int clearRefs(PyObject* self) {
    QuadExprObject* q = self_(self);
    // The fields are set to None instead of null because Python code may still reach the object
    // while a cycle is being broken. Its methods then meet an uninitialized object, which they
    // report as an error.
    for (PyObject** f : {&q->linexpr, &q->coeffs, &q->vars1, &q->vars2, &q->cont}) {
        Py_INCREF(Py_None);
        replaceField(f, Py_None);
    }
    return 0;
}

void dealloc(PyObject* self) {
    if (!finalizeBeforeRelease(self)) return;  // resurrected
    // The object leaves the collector before its fields are emptied, so a collection started by
    // one of the releases below cannot visit a half-released object.
    PyObject_GC_UnTrack(self);
    // Releasing cont may drop the last reference to the next node, and so on down a long chain.
    // The trashcan limits how deep these nested deallocations go, which would otherwise use up the
    // C stack.
    Py_TRASHCAN_BEGIN(self, dealloc)
    QuadExprObject* q = self_(self);
    Py_CLEAR(q->linexpr);
    Py_CLEAR(q->coeffs);
    Py_CLEAR(q->vars1);
    Py_CLEAR(q->vars2);
    Py_CLEAR(q->cont);
    Py_TYPE(self)->tp_free(self);
    Py_TRASHCAN_END
}

// --------------------------------------------------------------- constructor --

// QuadExpr(expr) on q; every new field is built before any is replaced.
int construct(PyObject* q, PyObject* expr) {
    PyObject *linear = nullptr, *coeffs = nullptr, *vars1 = nullptr, *vars2 = nullptr, *cont = nullptr;
    if (isQuadExpr(expr)) {
        if (checkQuad(expr) < 0) return -1;
        QuadExprObject* src = self_(expr);
        // The continuation is shared with the source, while the lists are copied. This keeps
        // copying cheap for long chains, and it holds only as long as nodes inside a chain are not
        // modified.
        cont = src->cont;
        Py_INCREF(cont);
        linear = copyLinExpr(src->linexpr);
        coeffs = snapshot(src->coeffs);
        vars1 = snapshot(src->vars1);
        vars2 = snapshot(src->vars2);
    } else {
        // Anything that is not a QuadExpr, None included, becomes the linear part, with no
        // quadratic terms. makeLinExpr decides what it accepts and its error is passed on.
        linear = makeLinExpr(expr);
        coeffs = PyList_New(0);
        vars1 = PyList_New(0);
        vars2 = PyList_New(0);
    }
    if (!linear || !coeffs || !vars1 || !vars2) {
        for (PyObject* f : {linear, coeffs, vars1, vars2, cont}) Py_XDECREF(f);
        return -1;
    }
    // From here on nothing can fail, and the references built above pass to the object.
    replaceField(&self_(q)->linexpr, linear);
    setTerms(q, coeffs, vars1, vars2);
    if (cont) replaceField(&self_(q)->cont, cont);
    return 0;
}

int init(PyObject* self, PyObject* args, PyObject* kwds) {
    static const char* kwlist[] = {"expr", nullptr};
    PyObject* expr = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|O:QuadExpr", const_cast<char**>(kwlist), &expr)) return -1;
    return construct(self, expr);
}

PyObject* newQuadExpr(PyObject* from) {
    // Allocation uses the native type directly, so copies and sums are plain QuadExpr objects even
    // when the source is an instance of a subclass.
    PyObject* q = allocate(&g_type, nullptr, nullptr);
    if (q && construct(q, from) < 0) Py_CLEAR(q);
    return q;
}

// ------------------------------------------------------------------- editing --

int clearImpl(PyObject* q) {
    // The linear part is emptied in place and not replaced, so a LinExpr obtained earlier through
    // getLinExpr is still the one the expression uses.
    if (checkLinearPart(q) < 0 || linClear(lin(q)) < 0 || setEmptyTerms(q) < 0) return -1;
    Py_INCREF(Py_None);
    replaceField(&self_(q)->cont, Py_None);
    return 0;
}

// Folds the chain into the object, deepest node first; the nodes are only
// read, and the linear part stays the same object.
int flattenImpl(PyObject* q) {
    QuadExprObject* s = self_(q);
    if (checkQuad(q) < 0) return -1;
    if (s->cont != Py_None) {
        Chain chain;
        if (collectChain(q, s->cont, chain) < 0) return -1;
        Py_INCREF(q);
        // The object goes to the front of its own chain, with a reference added for that entry.
        // Since the loop walks backwards, q with continuation A, which continues in B, gives the
        // terms of B, then A, then q.
        chain.nodes.insert(chain.nodes.begin(), q);
        PyObject* lists[3] = {PyList_New(0), PyList_New(0), PyList_New(0)};
        PyObject* linear = newLinExpr();
        int rc = (lists[0] && lists[1] && lists[2] && linear) ? 0 : -1;
        // The result is gathered in separate lists and a separate linear expression. If a node
        // fails its check or memory runs out here, the object still has its chain and its terms.
        for (auto it = chain.nodes.rbegin(); rc == 0 && it != chain.nodes.rend(); ++it) {
            QuadExprObject* node = self_(*it);
            rc = checkQuad(*it);
            if (rc == 0)
                rc = extendAll({{lists[0], node->coeffs}, {lists[1], node->vars1}, {lists[2], node->vars2}});
            if (rc == 0) rc = linAdd(linear, node->linexpr, nullptr);
        }
        // The whole result exists: now empty the object and move it in.
        if (rc == 0) rc = quadClear(q);
        // quadClear goes by way of dispatch, where a subclass may have its own clear, so the
        // linear part is checked again before it is used.
        if (rc == 0) rc = checkLinearPart(q);
        if (rc == 0) rc = linAdd(s->linexpr, linear, nullptr);
        if (rc == 0) {
            // setTerms takes over the three lists, so only the other branch releases them. The
            // temporary linear expression is released on both paths, because its content was added
            // to the object's own linear part.
            setTerms(q, lists[0], lists[1], lists[2]);
            Py_INCREF(Py_None);
            replaceField(&s->cont, Py_None);
        } else {
            for (PyObject* l : lists) Py_XDECREF(l);
        }
        Py_XDECREF(linear);
        if (rc < 0) return -1;
    }
    // The linear part can have a continuation chain of its own, so it is flattened even when the
    // quadratic chain was empty.
    return linFlatten(s->linexpr);
}

int addImpl(PyObject* q, PyObject* expr, PyObject* mult) {
    if (!mult) mult = objects().one;
    // Adding None does nothing and succeeds, even on an object that is not initialized.
    if (expr == Py_None) return 0;
    int isv = isLinExpr(expr) ? 1 : isVar(expr);
    if (isv < 0) return -1;
    // A linear expression, variable or number changes only the linear part; the quadratic lists
    // stay as they are.
    if (isv || isScalar(expr)) return checkLinearPart(q) < 0 ? -1 : linAdd(lin(q), expr, mult);
    if (!isQuadExpr(expr)) return refuse("Invalid argument to QuadExpr addition");
    PyObject* src = expr;
    if (self_(expr)->cont != Py_None) {  // read a flattened copy; expr keeps its chain
        // The copy shares the chain of expr, but flattening gives the copy lists of its own. Both
        // branches leave src as an owned reference, so the release at the end is the same.
        src = newQuadExpr(expr);
        if (src && flattenImpl(src) < 0) Py_CLEAR(src);
        if (!src) return -1;
    } else {
        Py_INCREF(src);
    }
    // Snapshots first: the argument may be the expression itself.
    PyObject *vars1 = nullptr, *vars2 = nullptr, *coeffs = nullptr;
    int rc = checkQuad(src);
    // Without the snapshots, adding an expression to itself would read lists while they grow. If q
    // holds 2 x y, q.add(q, 3) scales the snapshot to 6 and leaves two terms, 2 and 6; equal terms
    // are merged only by _normalize.
    if (rc == 0 && !((vars1 = snapshot(self_(src)->vars1)) && (vars2 = snapshot(self_(src)->vars2)) &&
                     (coeffs = scaledList(mult, self_(src)->coeffs))))
        rc = -1;
    // Scaling may run Python arithmetic, which could change the source between the three reads.
    // Unequal lengths would break the rule that index i means the same term in every list.
    if (rc == 0 && (PyList_GET_SIZE(coeffs) != PyList_GET_SIZE(vars1) || PyList_GET_SIZE(vars1) != PyList_GET_SIZE(vars2))) {
        PyErr_SetString(PyExc_RuntimeError, "QuadExpr argument changed during addition");
        rc = -1;
    }
    // The target is checked only after the scaling, for the same reason. The linear part is added
    // before the quadratic lists grow, so a failure there adds no quadratic terms.
    if (rc == 0) rc = checkQuad(q);
    if (rc == 0) rc = linAdd(lin(q), self_(src)->linexpr, mult);
    if (rc == 0) rc = extendAll({{self_(q)->coeffs, coeffs}, {self_(q)->vars1, vars1}, {self_(q)->vars2, vars2}});
    for (PyObject* o : {coeffs, vars1, vars2, src}) Py_XDECREF(o);
    return rc;
}

int addConstantImpl(PyObject* q, PyObject* constant) {
    return checkLinearPart(q) < 0 ? -1 : linAddConstant(lin(q), constant);
}

// Coefficients, first and second variables as equally long lists, checked in
// the documented order; null lists when the call adds nothing.
int quadTerms(PyObject* coeffArg, PyObject* varArg, PyObject* var2Arg, PyObject** lists) {
    Py_ssize_t n = PyObject_Size(coeffArg);
    if (n < 0) return -1;
    // Both lengths are compared before any element is looked at, so a length mismatch is reported
    // ahead of a wrong element type.
    for (PyObject* arg : {varArg, var2Arg}) {
        const Py_ssize_t m = PyObject_Size(arg);
        if (m < 0) return -1;
        if (m != n) return refuse("Array lengths don't match");
    }
    // With empty arguments the lists stay null, which addTermsImpl takes as nothing to add; the
    // element checks are skipped.
    if (n == 0) return 0;
    const char* kNotVar[] = {"Second argument should be a list of Var", "Third argument should be a list of Var"};
    int k = 0;
    for (PyObject* arg : {varArg, var2Arg}) {
        PyObject* vars = PySequence_List(arg);
        if (!vars) return -1;
        // The list is handed to the caller's array before its elements are checked. The caller
        // releases the array on every outcome, so the error returns below need no cleanup for it.
        lists[1 + k] = vars;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(vars); ++i) {
            const int isv = isVar(PyList_GET_ITEM(vars, i));
            // A negative result is an error raised by the test itself and is passed on; zero means
            // the element is not a Var and gets the message for this argument.
            if (isv <= 0) return isv < 0 ? -1 : refuse(kNotVar[k]);
        }
        ++k;
    }
    // Coefficients are converted after both variable lists have been checked, so a wrong variable
    // is reported before a bad coefficient.
    PyObject* raw = PySequence_List(coeffArg);
    if (!raw) return -1;
    PyObject* coeffs = PyList_New(PyList_GET_SIZE(raw));
    lists[0] = coeffs;
    int rc = coeffs ? 0 : -1;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(raw); ++i) {
        PyObject* f = PyNumber_Float(PyList_GET_ITEM(raw, i));
        if (!f) {
            rc = -1;
        } else {
            // The list takes over the reference to f, so f is not released here even when the next
            // test refuses it. If the loop stops early, the remaining slots stay null, which
            // releasing the list allows.
            PyList_SET_ITEM(coeffs, i, f);
            if (!std::isfinite(PyFloat_AS_DOUBLE(f))) rc = refuse("Coefficient is Nan or Inf");
        }
    }
    Py_DECREF(raw);
    // Collections whose len() disagrees with their iteration.
    if (rc == 0 && (PyList_GET_SIZE(lists[1]) != PyList_GET_SIZE(coeffs) ||
                    PyList_GET_SIZE(lists[2]) != PyList_GET_SIZE(coeffs)))
        rc = refuse("Array lengths don't match");
    return rc;
}

int addTermsImpl(PyObject* q, PyObject* coeffs, PyObject* vars, PyObject* vars2) {
    // Without second variables the terms are linear, so the whole call, with its argument checks,
    // goes to the linear part.
    if (!vars2 || vars2 == Py_None) return checkLinearPart(q) < 0 ? -1 : linAddTerms(lin(q), coeffs, vars);
    int both = isVar(vars);
    // The second variable is tested only if the first is a Var. A single Var together with a list
    // is not the one-term form and goes on to quadTerms, which asks both for their length.
    if (both > 0) both = isVar(vars2);
    if (both < 0) return -1;
    if (both) {
        PyObject* f = PyNumber_Float(coeffs);
        if (!f) return -1;
        // The object is checked after the conversion to float, since converting an arbitrary
        // object can run Python code.
        int rc = std::isfinite(PyFloat_AS_DOUBLE(f)) ? checkQuad(q) : refuse("Coefficient is Nan or Inf");
        if (rc == 0) rc = appendAll({{self_(q)->coeffs, f}, {self_(q)->vars1, vars}, {self_(q)->vars2, vars2}});
        Py_DECREF(f);
        return rc;
    }
    PyObject* lists[3] = {nullptr, nullptr, nullptr};
    int rc = quadTerms(coeffs, vars, vars2, lists);
    if (rc == 0 && lists[0]) rc = checkQuad(q);
    if (rc == 0 && lists[0])
        rc = extendAll({{self_(q)->coeffs, lists[0]}, {self_(q)->vars1, lists[1]}, {self_(q)->vars2, lists[2]}});
    for (PyObject* l : lists) Py_XDECREF(l);
    return rc;
}

// k * a for a double k and a coefficient a, as Python computes it.
PyObject* scaleBy(double k, PyObject* a) {
    PyObject* kf = PyFloat_FromDouble(k);
    if (!kf) return nullptr;
    PyObject* product = multiply(kf, a);
    Py_DECREF(kf);
    return product;
}

// Sets the linear part's own fields (lists stolen); its chain is gone.
void setLinear(PyObject* linear, double constant, PyObject* coeffs, PyObject* vars) {
    // The caller must have flattened the linear part or taken its terms already, because whatever
    // it still held is dropped. Both lists need the same length.
    LinExprObject* l = asLin(linear);
    l->constant = constant;
    replaceField(&l->coeffs, coeffs);
    replaceField(&l->vars, vars);
    Py_INCREF(Py_None);
    replaceField(&l->cont, Py_None);
}

// (k + sum a_i x_i) * v on a purely linear expression.
int mulByVar(PyObject* q, PyObject* v) {
    PyObject* linear = lin(q);
    if (checkLin(linear) < 0) return -1;
    LinExprObject* l = asLin(linear);
    // Multiplying (3 + 2 x) by y turns the linear term into the quadratic one with coefficient 2
    // and variables x, y. The constant becomes the linear term 3 y, and the new constant is 0.
    const Py_ssize_t n = PyList_GET_SIZE(l->coeffs);
    PyObject* coeffs = snapshot(l->coeffs);
    PyObject* vars1 = snapshot(l->vars);
    PyObject* vars2 = PyList_New(n);
    PyObject* kCoeffs = nullptr;
    PyObject* kVars = nullptr;
    const double k = l->constant;
    bool ok = coeffs && vars1 && vars2;
    for (Py_ssize_t i = 0; ok && i < n; ++i) {
        // PyList_SET_ITEM takes over a reference, so each slot needs one of its own for v.
        Py_INCREF(v);
        PyList_SET_ITEM(vars2, i, v);
    }
    if (ok && k != 0.0) {  // NaN counts as non-zero
        PyObject* kf = PyFloat_FromDouble(k);
        kCoeffs = kf ? PyList_New(1) : nullptr;
        kVars = kCoeffs ? PyList_New(1) : nullptr;
        if (kVars) {
            // kCoeffs takes over kf at this point, which is why only the failing branch releases
            // it.
            PyList_SET_ITEM(kCoeffs, 0, kf);
            Py_INCREF(v);
            PyList_SET_ITEM(kVars, 0, v);
        } else {
            Py_XDECREF(kf);
            ok = false;
        }
    }
    // With a zero constant no linear term remains, so the linear part is simply cleared. This is
    // the last step that can fail, and it comes before the term lists are replaced.
    if (ok && k == 0.0 && linClear(linear) < 0) ok = false;
    if (!ok) {
        for (PyObject* o : {coeffs, vars1, vars2, kCoeffs, kVars}) Py_XDECREF(o);
        return -1;
    }
    if (k != 0.0) setLinear(linear, 0.0, kCoeffs, kVars);
    setTerms(q, coeffs, vars1, vars2);
    return 0;
}

// (k1 + sum a_i x_i) * (k2 + sum b_j y_j) on a purely linear expression.
int mulByLinExpr(PyObject* q, PyObject* other) {
    PyObject* src = nullptr;
    if (asLin(other)->cont != Py_None) {
        // The other operand is flattened in a copy, so the multiplication does not alter its
        // chain. Without flattening, the terms in its continuation would be missing from the
        // product.
        src = copyLinExpr(other);
        if (src && linFlatten(src) < 0) Py_CLEAR(src);
    } else {
        Py_INCREF(other);
        src = other;
    }
    if (!src) return -1;
    PyObject* linear = lin(q);
    if (checkLin(src) < 0 || checkLin(linear) < 0) {
        Py_DECREF(src);
        return -1;
    }
    const double k1 = asLin(linear)->constant;
    const double k2 = asLin(src)->constant;
    // Snapshots: multiplications may run Python code, and other may be the
    // linear part itself.
    PyObject* a = snapshot(asLin(linear)->coeffs);
    PyObject* x = snapshot(asLin(linear)->vars);
    PyObject* b = snapshot(asLin(src)->coeffs);
    PyObject* y = snapshot(asLin(src)->vars);
    // Both constants and all four lists have been taken by now, so src is no longer needed.
    Py_DECREF(src);
    PyObject* out[5] = {PyList_New(0), PyList_New(0), PyList_New(0), PyList_New(0), PyList_New(0)};
    // The names are references to the array slots, so the code below can use readable names while
    // the cleanup releases all five lists in one loop.
    PyObject *&qc = out[0], *&qv1 = out[1], *&qv2 = out[2], *&lc = out[3], *&lv = out[4];
    bool ok = a && x && b && y && qc && qv1 && qv2 && lc && lv;
    const Py_ssize_t n = ok ? PyList_GET_SIZE(a) : 0, m = ok ? PyList_GET_SIZE(b) : 0;
    for (Py_ssize_t i = 0; ok && i < n; ++i) {
        for (Py_ssize_t j = 0; ok && j < m; ++j) {
            // For (1 + 2 x) * (3 + 4 y) this adds the term 8 x y. The loop after it adds 3 * 2 = 6
            // for x and 1 * 4 = 4 for y, and the constant becomes 3 * 1 = 3.
            PyObject* p = multiply(PyList_GET_ITEM(a, i), PyList_GET_ITEM(b, j));
            ok = p && appendAll({{qc, p}, {qv1, PyList_GET_ITEM(x, i)}, {qv2, PyList_GET_ITEM(y, j)}}) == 0;
            Py_XDECREF(p);
        }
    }
    struct Part {
        double k;
        PyObject *coeffs, *vars;
    };
    for (const Part& part : {Part{k2, a, x}, Part{k1, b, y}}) {
        // A zero constant is skipped, so the result gets no linear terms with coefficient zero.
        if (part.k == 0.0) continue;  // NaN counts as non-zero
        for (Py_ssize_t i = 0; ok && i < PyList_GET_SIZE(part.coeffs); ++i) {
            PyObject* p = scaleBy(part.k, PyList_GET_ITEM(part.coeffs, i));
            ok = p && appendAll({{lc, p}, {lv, PyList_GET_ITEM(part.vars, i)}}) == 0;
            Py_XDECREF(p);
        }
    }
    for (PyObject* o : {a, x, b, y}) Py_XDECREF(o);
    if (!ok) {
        for (PyObject* o : out) Py_XDECREF(o);
        return -1;
    }
    // The expression is changed only here, after every product has been computed, so a failed
    // multiplication leaves its terms as they were. The two calls take over the five lists.
    setLinear(linear, k2 * k1, lc, lv);
    setTerms(q, qc, qv1, qv2);
    return 0;
}

int mulImpl(PyObject* q, PyObject* other) {
    // The chain is folded in first. Otherwise scaling would miss the terms held in continuation
    // nodes, and the test for quadratic terms below would not see them.
    if (!flatQuadExpr(q)) return -1;
    if (isScalar(other)) {
        PyObject* f = PyNumber_Float(other);
        if (!f) return -1;
        // The float serves only to refuse NaN; an infinite factor passes this test. The scaling
        // itself uses the number as the caller gave it.
        const bool nan = std::isnan(PyFloat_AS_DOUBLE(f));
        Py_DECREF(f);
        if (nan) return refuse("Constant is Nan");
        // The scaled list is prepared before the linear part is multiplied, so a failure in either
        // leaves the quadratic coefficients unscaled.
        PyObject* coeffs = scaledList(other, self_(q)->coeffs);
        if (!coeffs || linMul(lin(q), other) < 0) {
            Py_XDECREF(coeffs);
            return -1;
        }
        replaceField(&self_(q)->coeffs, coeffs);
        return 0;
    }
    // A variable or a linear expression can be multiplied only into an expression without
    // quadratic terms, since the product would otherwise be of degree three. The list size
    // decides, so a term with coefficient zero still counts.
    if (PyList_GET_SIZE(self_(q)->coeffs) > 0) return refuse("Invalid argument to QuadExpr multiplication");
    const int isv = isVar(other);
    if (isv < 0) return -1;
    if (isv) return mulByVar(q, other);
    if (isLinExpr(other)) return mulByLinExpr(q, other);
    return refuse("Invalid argument to QuadExpr multiplication");
}

int normalizeImpl(PyObject* q) {
    // The linear part is normalized first, and the object is then checked again before its lists
    // are read.
    if (!flatQuadExpr(q) || linNormalize(lin(q)) < 0 || checkQuad(q) < 0) return -1;
    // Work on copies: the old lists may be shared with shallow copies.
    PyObject* coeffs = snapshot(self_(q)->coeffs);
    PyObject* vars1 = snapshot(self_(q)->vars1);
    PyObject* vars2 = snapshot(self_(q)->vars2);
    const Py_ssize_t n = coeffs ? PyList_GET_SIZE(coeffs) : 0;
    PyObject* keys = PyList_New(n);
    int rc = (coeffs && vars1 && vars2 && keys) ? 0 : -1;
    for (Py_ssize_t i = 0; rc == 0 && i < n; ++i) {
        PyObject* c1 = PyObject_GetAttr(PyList_GET_ITEM(vars1, i), names().colno);
        PyObject* c2 = c1 ? PyObject_GetAttr(PyList_GET_ITEM(vars2, i), names().colno) : nullptr;
        const int swap = c2 ? PyObject_RichCompareBool(c1, c2, Py_GT) : -1;
        // Ordering each pair gives both spellings of a product the same key. With columns 5 for y
        // and 2 for x, y * x becomes x * y with the key (2, 5), so it can merge with a term
        // written as x * y.
        if (swap > 0) {  // the smaller column number first
            PyObject* v1 = PyList_GET_ITEM(vars1, i);
            // The two lists exchange their references without touching the counts, since each slot
            // still owns exactly one. The column numbers are swapped along with them so that the
            // key matches the new order.
            PyList_SET_ITEM(vars1, i, PyList_GET_ITEM(vars2, i));
            PyList_SET_ITEM(vars2, i, v1);
            std::swap(c1, c2);
        }
        // The tuple holds its own references to the column numbers, so both are released below
        // whether or not the key was built.
        PyObject* key = swap >= 0 ? PyTuple_Pack(2, c1, c2) : nullptr;
        if (key) PyList_SET_ITEM(keys, i, key);
        else rc = -1;
        Py_XDECREF(c1);
        Py_XDECREF(c2);
    }
    std::vector<char> keep;
    // Coefficients with equal keys are combined first and zeros are dropped afterwards, so terms
    // that cancel disappear: 3 x y and -3 y x add up to zero and leave nothing. The reverse order
    // would keep such a zero.
    if (rc == 0) rc = mergeEqualKeys(coeffs, keys);
    if (rc == 0) rc = nonZeroMask(coeffs, keep);
    if (rc == 0)
        rc = replaceBySelection(
            {{&self_(q)->coeffs, coeffs}, {&self_(q)->vars1, vars1}, {&self_(q)->vars2, vars2}}, keep);
    for (PyObject* o : {keys, coeffs, vars1, vars2}) Py_XDECREF(o);
    return rc;
}

int removeImpl(PyObject* q, PyObject* which) {
    if (!flatQuadExpr(q)) return -1;
    QuadExprObject* s = self_(q);
    // An integer removes a single quadratic term by its index in the flattened lists and leaves
    // the linear part alone. True and False count as integers here, as they do in Python.
    if (PyLong_Check(which)) return deleteAt(which, {s->coeffs, s->vars1, s->vars2});
    const int isv = isVar(which);
    // An argument that is neither an integer nor a Var removes nothing and raises no error.
    if (isv <= 0) return isv;
    // sameAs is Python code: work on snapshots.
    PyObject* coeffs = snapshot(s->coeffs);
    PyObject* vars1 = snapshot(s->vars1);
    PyObject* vars2 = snapshot(s->vars2);
    int rc = (coeffs && vars1 && vars2) ? 0 : -1;
    std::vector<char> keep;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(coeffs); ++i) {
        // A term goes when either of its variables matches; the second is compared only if the
        // first differs. Removing y from x y, y z and x z gives the mask 0, 0, 1 and keeps only x
        // z.
        int same = sameVar(PyList_GET_ITEM(vars1, i), which);
        if (same == 0) same = sameVar(PyList_GET_ITEM(vars2, i), which);
        if (same < 0) rc = -1;
        else keep.push_back(static_cast<char>(!same));
    }
    if (rc == 0) rc = replaceBySelection({{&s->coeffs, coeffs}, {&s->vars1, vars1}, {&s->vars2, vars2}}, keep);
    // The linear terms of the variable go too, but only after the quadratic part has been replaced
    // without an error.
    if (rc == 0) rc = linRemove(s->linexpr, which);
    for (PyObject* o : {coeffs, vars1, vars2}) Py_XDECREF(o);
    return rc;
}

// ------------------------------------------------------------------- reading --

PyObject* valueImpl(PyObject* q) {
    if (!flatQuadExpr(q)) return nullptr;
    PyObject* linValueObj = linValue(lin(q));
    if (!linValueObj) return nullptr;
    double value = PyFloat_AsDouble(linValueObj);
    Py_DECREF(linValueObj);
    // The pending exception is tested because the converted value alone cannot show a failure. The
    // quadratic lists are then checked again, since the linear value was computed by reading
    // variables.
    if (PyErr_Occurred() || checkQuad(q) < 0) return nullptr;
    // Reading x runs Python code: work on snapshots.
    PyObject* coeffs = snapshot(self_(q)->coeffs);
    PyObject* vars1 = snapshot(self_(q)->vars1);
    PyObject* vars2 = snapshot(self_(q)->vars2);
    bool ok = coeffs && vars1 && vars2;
    for (Py_ssize_t i = 0; ok && i < PyList_GET_SIZE(coeffs); ++i) {
        const double c = PyFloat_AsDouble(PyList_GET_ITEM(coeffs, i));
        // Once an error is pending no further variable is read, and 0.0 only fills the place. The
        // sum is then meaningless, and ok keeps it from being returned.
        const double x1 = PyErr_Occurred() ? 0.0 : solutionValue(PyList_GET_ITEM(vars1, i));
        const double x2 = PyErr_Occurred() ? 0.0 : solutionValue(PyList_GET_ITEM(vars2, i));
        ok = !PyErr_Occurred();
        value += (c * x1) * x2;
    }
    for (PyObject* o : {coeffs, vars1, vars2}) Py_XDECREF(o);
    return ok ? PyFloat_FromDouble(value) : nullptr;
}

// "x ^ 2" for a square, else "x * y".
PyObject* productText(PyObject* var1, PyObject* var2) {
    PyObject* name1 = varText(var1);
    PyObject* name2 = name1 ? varText(var2) : nullptr;
    // Squares are recognized by comparing the variables and not their names, so two different
    // variables that share a name are still written as a product.
    const int square = name2 ? sameVar(var1, var2) : -1;
    PyObject* text = nullptr;
    if (square > 0) text = PyUnicode_FromFormat("%U ^ 2", name1);
    else if (square == 0) text = PyUnicode_FromFormat("%U * %U", name1, name2);
    Py_XDECREF(name1);
    Py_XDECREF(name2);
    return text;
}

PyObject* textImpl(PyObject* q) {
    if (!flatQuadExpr(q)) return nullptr;
    PyObject* pieces = PyList_New(0);
    bool ok = pieces && appendPiece(pieces, linText(lin(q))) && checkQuad(q) == 0;
    PyObject* coeffs = ok ? snapshot(self_(q)->coeffs) : nullptr;
    PyObject* vars1 = ok ? snapshot(self_(q)->vars1) : nullptr;
    PyObject* vars2 = ok ? snapshot(self_(q)->vars2) : nullptr;
    ok = ok && coeffs && vars1 && vars2;
    const Py_ssize_t n = ok ? PyList_GET_SIZE(coeffs) : 0;
    // The brackets appear only when there are quadratic terms; a purely linear expression gives
    // just the text of its linear part. All pieces are collected first and joined once.
    if (n > 0) ok = appendPiece(pieces, PyUnicode_FromString(" + [ "));
    for (Py_ssize_t i = 0; ok && i < n; ++i) {
        if (i > 0) ok = appendPiece(pieces, PyUnicode_FromString(" + "));
        ok = ok && appendPiece(pieces, coeffText(PyList_GET_ITEM(coeffs, i))) &&
             appendPiece(pieces, productText(PyList_GET_ITEM(vars1, i), PyList_GET_ITEM(vars2, i)));
    }
    if (ok && n > 0) ok = appendPiece(pieces, PyUnicode_FromString(" ]"));
    PyObject* empty = ok ? PyUnicode_FromString("") : nullptr;
    PyObject* text = empty ? PyUnicode_Join(empty, pieces) : nullptr;
    for (PyObject* o : {empty, pieces, coeffs, vars1, vars2}) Py_XDECREF(o);
    return text;
}

// ---------------------------------------------------------- Python methods --

PyObject* m_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    // Only expr is required. A missing mult is left null, which addImpl replaces by one.
    if (parseArgs("add", args, nargs, kwnames, {"expr", "mult"}, 1, a) < 0) return nullptr;
    return noneOr(addImpl(self, a[0], a[1]));
}

PyObject* m_addTerms(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[3];
    // Two arguments are required; without vars2 the call adds linear terms.
    if (parseArgs("addTerms", args, nargs, kwnames, {"coeffs", "vars", "vars2"}, 2, a) < 0) return nullptr;
    return noneOr(addTermsImpl(self, a[0], a[1], a[2]));
}

PyObject* m_addConstant(PyObject* self, PyObject* c) { return noneOr(addConstantImpl(self, c)); }
PyObject* m_mul(PyObject* self, PyObject* other) { return noneOr(mulImpl(self, other)); }
PyObject* m_remove(PyObject* self, PyObject* which) { return noneOr(removeImpl(self, which)); }
PyObject* m_flatten(PyObject* self, PyObject*) { return noneOr(flattenImpl(self)); }
PyObject* m_normalize(PyObject* self, PyObject*) { return noneOr(normalizeImpl(self)); }
PyObject* m_clear(PyObject* self, PyObject*) { return noneOr(clearImpl(self)); }
PyObject* m_copy(PyObject* self, PyObject*) { return copyQuadExpr(self); }
PyObject* m_getValue(PyObject* self, PyObject*) { return valueImpl(self); }
PyObject* m_asprettystring(PyObject* self, PyObject*) { return textImpl(self); }

PyObject* m_size(PyObject* self, PyObject*) {
    // The query flattens the object first, so it can rearrange the expression's storage. The count
    // covers the whole former chain but not the linear terms.
    QuadExprObject* q = flatQuadExpr(self);
    return q ? PyLong_FromSsize_t(PyList_GET_SIZE(q->coeffs)) : nullptr;
}

PyObject* m_getLinExpr(PyObject* self, PyObject*) {
    QuadExprObject* q = flatQuadExpr(self);
    if (!q) return nullptr;
    // The caller gets the linear part itself, not a copy, so changes made through it alter this
    // expression. Flattening keeps the same linear object, so references given out earlier stay
    // connected.
    Py_INCREF(q->linexpr);
    return q->linexpr;
}

PyObject* item(PyObject* self, PyObject* QuadExprObject::*field, PyObject* i) {
    QuadExprObject* q = flatQuadExpr(self);
    // The member pointer selects which list is read, and the list's own indexing applies, so -1 is
    // the last term and a bad index raises IndexError. Indexes refer to the flattened order.
    return q ? PyObject_GetItem(q->*field, i) : nullptr;
}

PyObject* m_getCoeff(PyObject* self, PyObject* i) { return item(self, &QuadExprObject::coeffs, i); }
PyObject* m_getVar1(PyObject* self, PyObject* i) { return item(self, &QuadExprObject::vars1, i); }
PyObject* m_getVar2(PyObject* self, PyObject* i) { return item(self, &QuadExprObject::vars2, i); }

PyObject* repr(PyObject* self) {
    PyObject* text = quadText(self);
    if (!text) return nullptr;
    PyObject* out = PyUnicode_FromFormat("<vordal.QuadExpr: %S>", text);
    Py_DECREF(text);
    return out;
}

PyObject* str(PyObject* self) { return quadText(self); }

#define DOC_QUERY(routine, purpose, arguments, result, example) \
    EXPR_DOC_HEAD(routine, purpose)                                   \
    "    ARGUMENTS:\n      " arguments "\n\n    RETURN VALUE:\n      " result "\n\n" EXPR_DOC_EXAMPLE("      " example)

// The flags in each entry must match the signature of its function, which the casts hide from the
// compiler. The entry with null names ends the table.
PyMethodDef kMethods[] = {
    {"add", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(m_add)), METH_FASTCALL | METH_KEYWORDS,
     EXPR_DOC_HEAD("add(expr, mult=1.0)", "Add a linear multiple of one expression into another.")
     "    ARGUMENTS:\n      expr (LinExpr, QuadExpr, Var or constant): The expression to add\n"
     "      mult (float): The linear multiplier\n\n"
     EXPR_DOC_EXAMPLE("      expr1.add(expr2, 2.0)")},
    {"addConstant", m_addConstant, METH_O,
     EXPR_DOC_HEAD("addConstant(constant)", "Add a constant into a quadratic expression.")
     "    ARGUMENTS:\n      constant (float): The value to add\n\n"
     EXPR_DOC_EXAMPLE("      expr.addConstant(3.5)")},
    {"addTerms", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(m_addTerms)),
     METH_FASTCALL | METH_KEYWORDS,
     EXPR_DOC_HEAD("addTerms(coeffs, vars)\n      addTerms(coeffs, vars, vars2)",
              "Add a list of terms, either linear or quadratic, into a quadratic\n      expression.")
     "    ARGUMENTS:\n      coeffs (list of float): The coefficients for the new terms\n"
     "      vars (list of Var):     The variables for the new linear terms, or the\n"
     "                              first variables of the new quadratic terms\n"
     "      vars2 (list of Var):    The second variables of the new quadratic terms\n\n"
     EXPR_DOC_EXAMPLE("      expr.addTerms([1.0, 2.0], [x, y])\n      expr.addTerms([1.0, 2.0], [x, y], [y, z])")},
    {"_mul", m_mul, METH_O, nullptr},
    {"_flatten", m_flatten, METH_NOARGS, nullptr},
    {"_normalize", m_normalize, METH_NOARGS, nullptr},
    {"remove", m_remove, METH_O,
     EXPR_DOC_HEAD("remove(which)", "Remove a quadratic term from the expression.")
     "    ARGUMENTS:\n      which: Term to remove.  Can be an int, in which case the quadratic term at\n"
     "             index 'which' is removed, or a Var, in which case all terms that\n"
     "             involve the Var 'which' are removed.\n\n"
     EXPR_DOC_EXAMPLE("      expr.remove(i)")},
    {"clear", m_clear, METH_NOARGS,
     EXPR_DOC_HEAD("clear()", "Set a linear expression to zero.") EXPR_DOC_EXAMPLE("      expr.clear()")},
    {"copy", m_copy, METH_NOARGS,
     EXPR_DOC_HEAD("copy()", "Copy a quadratic expression.") EXPR_DOC_EXAMPLE("      expr2 = expr1.copy()")},
    {"size", m_size, METH_NOARGS,
     DOC_QUERY("size()", "Return the number of quadratic terms in a quadratic expression.", "None.",
               "Number of quadratic terms in expression.", "print(expr.size())")},
    {"getLinExpr", m_getLinExpr, METH_NOARGS,
     DOC_QUERY("getLinExpr()",
               "Return the linear portion of a quadration expression (as a LinExpr\n      object).", "None.",
               "The linear portion of the expression (a LinExpr object).", "le = expr.getLinExpr()")},
    {"getCoeff", m_getCoeff, METH_O,
     DOC_QUERY("getCoeff(i)", "Return the coefficient for the term at index 'i'.",
               "i (int): Index of term whose coefficient is requested", "The requested coefficient.",
               "print(expr.getCoeff(i))")},
    {"getVar1", m_getVar1, METH_O,
     DOC_QUERY("getVar1(i)", "Return the first variable for the quadratic term at index 'i'.",
               "i (int): Index of the term whose first variable is requested",
               "The requested variable (a Var object).", "print(expr.getVar1(i))")},
    {"getVar2", m_getVar2, METH_O,
     DOC_QUERY("getVar2(i)", "Return the second variable for the quadratic term at index 'i'.",
               "i (int): Index of the term whose second variable is requested",
               "The requested variable (a Var object).", "print(expr.getVar2(i))")},
    {"getValue", m_getValue, METH_NOARGS,
     DOC_QUERY("getValue()", "Compute the value of the expression, using the current solution.", "None.",
               "The computed expression value.", "print(model.getObjective().getValue())")},
    {"_asprettystring", m_asprettystring, METH_NOARGS, nullptr},
    {"__reduce_vdl__", quadReduce, METH_NOARGS, nullptr},
    {"__setstate_vdl__", quadSetState, METH_O, nullptr},
    EXPR_REFLECTED_METHODS
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

namespace expr {

int quadFlatten(PyObject* q) { return dispatch(&g_type, q, names().flatten, flattenImpl); }
int quadClear(PyObject* q) { return dispatch(&g_type, q, names().clear, clearImpl); }
int quadMul(PyObject* q, PyObject* factor) { return dispatch(&g_type, q, names().mul, mulImpl, factor); }

int quadAdd(PyObject* q, PyObject* arg, PyObject* mult) {
    // The null default is replaced before dispatch, because a method written in Python cannot be
    // passed a null argument.
    if (!mult) mult = objects().one;
    return dispatch(&g_type, q, names().add, addImpl, arg, mult);
}

PyObject* quadText(PyObject* q) { return exact(q) ? textImpl(q) : callMethod(q, names().asprettystring); }

PyObject* copyQuadExpr(PyObject* src) { return newQuadExpr(src); }

PyObject* quadExprSum(PyObject* left, PyObject* right) {
    const int ok = admitsBoth(ExprKind::Quad, left, right);
    if (ok <= 0) {
        if (ok < 0) return nullptr;
        // Zero means that the operands are of kinds this sum does not handle. Returning
        // NotImplemented lets Python try the other operand's method before it raises TypeError.
        Py_RETURN_NOTIMPLEMENTED;
    }
    // The sum is built in a copy of the left operand, so neither operand's own terms change.
    PyObject* e = newQuadExpr(left);
    if (!e) return nullptr;
    if (quadAdd(e, right, nullptr) < 0) {
        Py_DECREF(e);
        return nullptr;
    }
    // Each sum copies the own lists of its left operand, so adding term after term in a loop would
    // cost more every time. Once either list reaches 200 terms, the result moves behind an empty
    // front node. The next sum copies only that node's few terms and shares the chain.
    if (PyList_GET_SIZE(self_(e)->coeffs) < kChainThreshold &&
        PyList_GET_SIZE(asLin(lin(e))->coeffs) < kChainThreshold)
        return e;
    PyObject* front = newQuadExpr(Py_None);
    // The front node takes over the reference to e. If the node could not be made, e is released
    // and the null result reports the error.
    if (front) replaceField(&self_(front)->cont, e);
    else Py_DECREF(e);
    return front;
}

}  // namespace expr

int readyQuadExprType() {
    return readyType(&g_type, {"vordalpy.QuadExpr", sizeof(QuadExprObject), traverse, clearRefs, dealloc, allocate,
                               init, repr, str, kMethods, quadExprNumberMethods()});
}

PyTypeObject* quadExprType() { return &g_type; }
