// LinExpr: the native linear expression, a constant plus coefficient-variable
// terms, with a lazy continuation chain that keeps long sums cheap.
#include <cmath>

#include "expr/expr.h"
#include "vordal.h"

using namespace expr;

namespace {

// Zeroed apart from its header until readyLinExprType fills it in. Its address doubles as the test
// for the exact type: a Python subclass has another type object, so comparing with it sends
// subclass instances down the by-name route.
PyTypeObject g_type = {PyVarObject_HEAD_INIT(nullptr, 0)};

constexpr Py_ssize_t kChainThreshold = 200;  // own terms at which + starts a node

bool exact(PyObject* e) { return Py_TYPE(e) == &g_type; }

// An unchecked cast: the caller must already know that e is a LinExpr or an instance of a
// subclass.
LinExprObject* self_(PyObject* e) { return asLin(e); }

// The front node's own fields replaced by (constant, coeffs, vars); the
// lists are stolen.
void setTerms(PyObject* e, double constant, PyObject* coeffs, PyObject* vars) {
    // The continuation is not touched here, so callers that fold, drop or share a chain set cont
    // themselves.
    self_(e)->constant = constant;
    replaceField(&self_(e)->coeffs, coeffs);
    replaceField(&self_(e)->vars, vars);
}

// The built lists become the terms after a successful build, else are dropped.
int takeTermsIf(int rc, PyObject* e, PyObject* coeffs, PyObject* vars) {
    // Ownership of both lists ends here on either path, and either may be null after a failed
    // build. The constant becomes 0.0 because the list forms of the constructor carry none.
    if (rc == 0) {
        setTerms(e, 0.0, coeffs, vars);
        return 0;
    }
    Py_XDECREF(coeffs);
    Py_XDECREF(vars);
    return -1;
}

int setEmpty(PyObject* e) {
    // Both lists exist before any field changes, so running out of memory leaves e as it was. The
    // continuation stays; clearImpl drops it separately.
    PyObject* coeffs = PyList_New(0);
    PyObject* vars = coeffs ? PyList_New(0) : nullptr;
    if (!vars) {
        Py_XDECREF(coeffs);
        return -1;
    }
    setTerms(e, 0.0, coeffs, vars);
    return 0;
}

int refuseNonFinite(double value, const char* message) {
    return std::isfinite(value) ? 0 : refuse(message);
}

// float(value) as a new float object that is finite, else "Coefficient is Nan or Inf".
PyObject* finiteCoefficient(PyObject* value) {
    // PyNumber_Float also parses strings, so "1.5" is accepted as a coefficient here. A failed
    // conversion keeps Python's own exception; only a converted value that is not finite gives the
    // message.
    PyObject* f = PyNumber_Float(value);
    if (f && refuseNonFinite(PyFloat_AS_DOUBLE(f), "Coefficient is Nan or Inf") < 0) Py_CLEAR(f);
    return f;
}

// ---------------------------------------------------------------- allocation --

PyObject* allocate(PyTypeObject* type, PyObject*, PyObject*) {
    // The fields come back zeroed, and None replaces the null pointers before anyone can see the
    // object. An object made by __new__ alone therefore has None where lists belong, which
    // checkLin reports as a TypeError instead of reading through null.
    PyObject* o = allocateObject(type);
    if (!o) return nullptr;
    LinExprObject* e = self_(o);
    e->constant = 0.0;
    for (PyObject** f : {&e->coeffs, &e->vars, &e->cont}) {
        Py_INCREF(Py_None);
        *f = Py_None;
    }
    return o;
}

int traverse(PyObject* self, visitproc visit, void* arg) {
    LinExprObject* e = self_(self);
    Py_VISIT(e->coeffs);
    Py_VISIT(e->vars);
    Py_VISIT(e->cont);
    return 0;
}

// Used by the cycle collector. The fields get None, not null, because other objects of the same
// cycle may still reach this one while it is taken apart, and the field checks expect a real
// object.
int clearRefs(PyObject* self) {
    LinExprObject* e = self_(self);
    for (PyObject** f : {&e->coeffs, &e->vars, &e->cont}) {
        Py_INCREF(Py_None);
        replaceField(f, Py_None);
    }
    return 0;
}

void dealloc(PyObject* self) {
    // The finalizer has to run while the fields are still intact, since it may call methods of the
    // expression.
    if (!finalizeBeforeRelease(self)) return;  // resurrected
    // Untracking comes before the fields are cleared, so a collection started by those releases
    // does not traverse a half-destroyed object.
    PyObject_GC_UnTrack(self);
    // Long chains release node after node: the trashcan keeps the C stack flat.
    Py_TRASHCAN_BEGIN(self, dealloc)
    LinExprObject* e = self_(self);
    Py_CLEAR(e->coeffs);
    Py_CLEAR(e->vars);
    Py_CLEAR(e->cont);
    // Freed through the object's actual type, because a subclass may use a different tp_free than
    // the base type.
    Py_TYPE(self)->tp_free(self);
    Py_TRASHCAN_END
}

// --------------------------------------------------------------- constructor --

// A copy of src's front node: own lists, shared chain.
int copyFrom(PyObject* e, PyObject* src) {
    // Everything that can fail comes first: the check, then both snapshots. Only then are e's
    // fields replaced, so a failure leaves e unchanged.
    if (checkLin(src) < 0) return -1;
    LinExprObject* s = self_(src);
    PyObject* coeffs = snapshot(s->coeffs);
    PyObject* vars = coeffs ? snapshot(s->vars) : nullptr;
    if (!vars) {
        Py_XDECREF(coeffs);
        return -1;
    }
    // Sharing the chain costs one reference however long it is. It works because chained nodes are
    // only read by flattening; code that changed a node in place would alter each expression that
    // shares it.
    Py_INCREF(s->cont);
    replaceField(&self_(e)->cont, s->cont);
    setTerms(e, s->constant, coeffs, vars);
    return 0;
}

// Items (coefficient, Var, ...) of an iterable, in order.
int fillFromPairs(PyObject* e, PyObject* pairs) {
    // The terms collect in private lists and reach e only when the whole iterable has been read.
    // Repeated variables stay separate terms: (1, x), (2, x) gives two terms, which _normalize
    // later merges into 3 x.
    PyObject* it = PyObject_GetIter(pairs);
    if (!it) return -1;
    PyObject* coeffs = PyList_New(0);
    PyObject* vars = PyList_New(0);
    PyObject* zero = PyLong_FromLong(0);
    PyObject* one = PyLong_FromLong(1);
    int rc = (coeffs && vars && zero && one) ? 0 : -1;
    while (rc == 0) {
        // Null means either the end of the iteration or an exception, so the error indicator
        // decides which.
        PyObject* t = PyIter_Next(it);
        if (!t) {
            if (PyErr_Occurred()) rc = -1;
            break;
        }
        // Item 1 is fetched and tested before item 0, so a wrong variable is reported ahead of a
        // bad coefficient. Generic indexing lets lists and other indexable items serve as pairs,
        // not just tuples.
        PyObject* var = PyObject_GetItem(t, one);
        PyObject* c = nullptr;
        int isv = var ? isVar(var) : -1;
        if (isv == 0) rc = refuse("Second tuple member should be a Var");
        else if (isv < 0) rc = -1;
        else if (!(c = PyObject_GetItem(t, zero))) rc = -1;
        if (rc == 0) {
            // Unlike PyNumber_Float, this conversion refuses strings. As -1.0 is both a valid
            // coefficient and the error value, the next test also asks for a pending exception.
            const double d = PyFloat_AsDouble(c);  // the number test of math.isnan
            PyObject* f = nullptr;
            if (d == -1.0 && PyErr_Occurred()) rc = -1;
            else if (refuseNonFinite(d, "Coefficient is Nan or Inf") < 0) rc = -1;
            else if (!(f = PyFloat_FromDouble(d)) || appendAll({{coeffs, f}, {vars, var}}) < 0) rc = -1;
            Py_XDECREF(f);
        }
        Py_XDECREF(c);
        Py_XDECREF(var);
        Py_DECREF(t);
    }
    Py_DECREF(it);
    Py_XDECREF(zero);
    Py_XDECREF(one);
    return takeTermsIf(rc, e, coeffs, vars);
}

// Parallel coefficient and variable collections.
int fillFromLists(PyObject* e, PyObject* coeffArg, PyObject* varArg) {
    // Both arguments need a len(), so a generator fails here with Python's TypeError. addTermsImpl
    // measures the lists it has made instead and takes generators.
    const Py_ssize_t nc = PyObject_Size(coeffArg);
    if (nc < 0) return -1;
    const Py_ssize_t nv = PyObject_Size(varArg);
    if (nv < 0) return -1;
    if (nc != nv) return refuse("Linear expression arguments of different length");
    // Converting items can run Python code, so the loop walks a private list that such code cannot
    // shorten.
    PyObject* raw = PySequence_List(coeffArg);
    if (!raw) return -1;
    PyObject* coeffs = PyList_New(PyList_GET_SIZE(raw));
    int rc = coeffs ? 0 : -1;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(raw); ++i) {
        PyObject* f = PyNumber_Float(PyList_GET_ITEM(raw, i));
        if (!f) rc = -1;
        else PyList_SET_ITEM(coeffs, i, f);
    }
    Py_DECREF(raw);
    // A second pass, after all items are converted: a coefficient that is no number is reported
    // even when a NaN stands before it.
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(coeffs); ++i)
        rc = refuseNonFinite(PyFloat_AS_DOUBLE(PyList_GET_ITEM(coeffs, i)), "Coefficient is Nan or Inf");
    // The variables are read only once the coefficients have passed, which fixes the order in
    // which errors are reported.
    PyObject* vars = rc == 0 ? PySequence_List(varArg) : nullptr;
    if (rc == 0 && !vars) rc = -1;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(vars); ++i) {
        const int isv = isVar(PyList_GET_ITEM(vars, i));
        if (isv <= 0) rc = isv < 0 ? -1 : refuse("Second argument should be a list of Var");
    }
    // A collection whose len() disagrees with its iteration must not leave
    // lists of different length behind.
    if (rc == 0 && PyList_GET_SIZE(vars) != PyList_GET_SIZE(coeffs))
        rc = refuse("Linear expression arguments of different length");
    return takeTermsIf(rc, e, coeffs, vars);
}

int fill(PyObject* e, PyObject* arg1, PyObject* arg2) {
    // The second argument picks the form: a Var makes one term, anything else but None makes
    // parallel lists, and None leaves arg1 to decide. construct has already emptied the terms, so
    // returning 0 without doing anything means an expression with no terms and constant 0.
    if (arg2 != Py_None) {
        const int isv = isVar(arg2);
        if (isv < 0) return -1;
        if (!isv) return fillFromLists(e, arg1, arg2);
        PyObject* f = PyNumber_Float(arg1);  // unchecked: this form takes any number
        PyObject* coeffs = f ? PyList_New(1) : nullptr;
        PyObject* vars = coeffs ? PyList_New(1) : nullptr;
        if (!vars) {
            Py_XDECREF(f);
            Py_XDECREF(coeffs);
            return -1;
        }
        // PyList_SET_ITEM steals its reference: f is handed over as it is, while the borrowed arg2
        // needs a reference of its own first.
        PyList_SET_ITEM(coeffs, 0, f);
        Py_INCREF(arg2);
        PyList_SET_ITEM(vars, 0, arg2);
        setTerms(e, 0.0, coeffs, vars);
        return 0;
    }
    if (arg1 == Py_None) return 0;
    // Exact floats and expressions skip the tests they cannot pass.
    if (Py_TYPE(arg1) == &g_type) return copyFrom(e, arg1);
    if (PyFloat_CheckExact(arg1)) {
        const double d = PyFloat_AS_DOUBLE(arg1);
        // True for -0.0 as well, so the constant stays at plain 0.0. Infinity passes the next
        // line, where only NaN is refused.
        if (d == 0.0) return 0;
        return std::isnan(d) ? refuse("Constant is Nan") : linAdd(e, arg1, nullptr);
    }
    // Other numbers equal to zero, such as the int 0 or False, end here with nothing to add. The
    // rest go on through the tests below to the final linAdd.
    if (isScalar(arg1)) {
        const int zero = PyObject_RichCompareBool(arg1, objects().zero, Py_EQ);
        if (zero) return zero < 0 ? -1 : 0;
    }
    int is = isVar(arg1);
    if (is) return is < 0 ? -1 : linAdd(e, arg1, nullptr);
    // Tested before isLinExpr, so an instance of a LinExpr subclass that counts as iterable is
    // read as pairs, not copied.
    if ((is = PyObject_IsInstance(arg1, objects().iterable)) < 0) return -1;
    if (is) return fillFromPairs(e, arg1);
    if (isLinExpr(arg1)) return copyFrom(e, arg1);
    const double d = PyFloat_AsDouble(arg1);  // the number test of math.isnan
    if (d == -1.0 && PyErr_Occurred()) return -1;
    if (std::isnan(d)) return refuse("Constant is Nan");
    // Goes through linAdd, not addImpl, so that a subclass's own add sees the constant.
    return linAdd(e, arg1, nullptr);
}

// LinExpr(arg1, arg2) on e. A failure puts e's previous fields back, so an
// explicit __init__ call on an existing expression loses nothing.
int construct(PyObject* e, PyObject* arg1, PyObject* arg2) {
    // setEmpty and fill release what the fields hold, so the old objects need references of their
    // own. On failure those references move back into the fields, on success they are dropped. For
    // a new object the saved values are the None placeholders.
    LinExprObject* s = self_(e);
    const double constant = s->constant;
    PyObject* coeffs = s->coeffs;
    PyObject* vars = s->vars;
    PyObject* cont = s->cont;
    Py_INCREF(coeffs);
    Py_INCREF(vars);
    Py_INCREF(cont);
    int rc = setEmpty(e);
    if (rc == 0) rc = fill(e, arg1, arg2);
    if (rc < 0) {
        setTerms(e, constant, coeffs, vars);
        replaceField(&s->cont, cont);
        return -1;
    }
    Py_DECREF(coeffs);
    Py_DECREF(vars);
    Py_DECREF(cont);
    return 0;
}

int init(PyObject* self, PyObject* args, PyObject* kwds) {
    static const char* kwlist[] = {"arg1", "arg2", nullptr};
    // The default of zero makes LinExpr() an empty expression, as LinExpr(0) and LinExpr(None)
    // are. Parsed arguments are borrowed, so there is nothing to release here.
    PyObject* arg1 = objects().zero;
    PyObject* arg2 = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|OO:LinExpr", const_cast<char**>(kwlist), &arg1, &arg2)) return -1;
    return construct(self, arg1, arg2);
}

// ------------------------------------------------------------------- editing --

bool isUnitFloat(PyObject* o) { return PyFloat_CheckExact(o) && PyFloat_AS_DOUBLE(o) == 1.0; }

bool allExactFloats(PyObject* list) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i)
        if (!PyFloat_CheckExact(PyList_GET_ITEM(list, i))) return false;
    return true;
}

// A flat expression whose one term has exactly a float coefficient: the
// product of a number and a variable, the commonest item of a sum.
bool isOneFloatTerm(PyObject* arg) {
    // The cast needs a LinExpr, which both callers have established. The lists are tested
    // directly, not with checkLin, because a "no" here must not leave an exception set.
    const LinExprObject* a = self_(arg);
    return a->cont == Py_None && PyList_Check(a->coeffs) && PyList_Check(a->vars) &&
           PyList_GET_SIZE(a->coeffs) == 1 && PyList_GET_SIZE(a->vars) == 1 &&
           PyFloat_CheckExact(PyList_GET_ITEM(a->coeffs, 0));
}

// e += arg for such an expression: what the general addition below does
// for it, without its snapshots.
int addOneFloatTerm(PyObject* e, PyObject* arg) {
    if (checkLin(e) < 0) return -1;
    const LinExprObject* a = self_(arg);
    // The constant is updated only after both appends succeed, so a failure leaves the old sum
    // whole. With e = 3 + 2 x and arg = 1 + 4 y, the lists become [2, 4] and [x, y] and the
    // constant 4.
    if (appendAll({{self_(e)->coeffs, PyList_GET_ITEM(a->coeffs, 0)}, {self_(e)->vars, PyList_GET_ITEM(a->vars, 0)}}) < 0)
        return -1;
    self_(e)->constant = self_(e)->constant + 1.0 * a->constant;
    return 0;
}

int addScaledExpr(PyObject* e, PyObject* arg, PyObject* mult) {
    // An expression added to itself must take the general path below, which copes with source and
    // target being the same lists.
    if (arg != e && isUnitFloat(mult) && isOneFloatTerm(arg)) return addOneFloatTerm(e, arg);
    PyObject* src = arg;
    Py_INCREF(src);
    if (self_(arg)->cont != Py_None) {  // read a flattened copy; arg keeps its chain
        Py_DECREF(src);
        // The copy is of the base type, so flattening it runs the native code even when arg
        // belongs to a subclass.
        if (!(src = copyLinExpr(arg))) return -1;
        if (linFlatten(src) < 0) {
            Py_DECREF(src);
            return -1;
        }
    }
    // From here src is flat. e is not flattened: the new terms go onto its front node and its own
    // chain stays in place. With e = 3 + 2 x, arg = 1 + 4 y and mult = 2.0 the result is 5 + 2 x +
    // 8 y.
    int rc = checkLin(src);
    double constant = 0.0;
    PyObject *coeffs = nullptr, *vars = nullptr;
    if (rc == 0) {
        // The new constant is only computed at this point and stored after the lists have grown,
        // so an error in between changes nothing in e.
        const double srcConstant = self_(src)->constant;
        if (PyFloat_CheckExact(mult)) {
            constant = self_(e)->constant + PyFloat_AS_DOUBLE(mult) * srcConstant;
        } else {
            // float(constant + mult * arg's constant), as Python computes it
            PyObject* own = PyFloat_FromDouble(self_(e)->constant);
            PyObject* theirs = own ? PyFloat_FromDouble(srcConstant) : nullptr;
            PyObject* product = theirs ? PyNumber_Multiply(mult, theirs) : nullptr;
            PyObject* sum = product ? PyNumber_Add(own, product) : nullptr;
            PyObject* f = sum ? PyNumber_Float(sum) : nullptr;
            if (f) constant = PyFloat_AS_DOUBLE(f);
            else rc = -1;
            Py_XDECREF(own);
            Py_XDECREF(theirs);
            Py_XDECREF(product);
            Py_XDECREF(sum);
            Py_XDECREF(f);
        }
    }
    if (rc == 0 && isUnitFloat(mult) && allExactFloats(self_(src)->coeffs)) {
        // 1.0 * c is c for a float, and no Python code runs: extend from the
        // argument's own lists (a list extended by itself is copied first).
        coeffs = self_(src)->coeffs;
        vars = self_(src)->vars;
        Py_INCREF(coeffs);
        Py_INCREF(vars);
    }
    // Otherwise snapshots first: the argument may be the expression itself.
    if (rc == 0 && !vars && !(vars = snapshot(self_(src)->vars))) rc = -1;
    if (rc == 0 && !coeffs && !(coeffs = scaledList(mult, self_(src)->coeffs))) rc = -1;
    // Multiplying by something other than a plain float can run Python code that edits the
    // argument between the two copies. Unequal lists must not reach e, where they would break the
    // pairing of coefficients and variables.
    if (rc == 0 && PyList_GET_SIZE(coeffs) != PyList_GET_SIZE(vars)) {
        PyErr_SetString(PyExc_RuntimeError, "LinExpr argument changed during addition");
        rc = -1;
    }
    // e is checked this late because the multiplications above may have run Python code that
    // changed its fields.
    if (rc == 0) rc = checkLin(e);
    if (rc == 0) rc = extendAll({{self_(e)->coeffs, coeffs}, {self_(e)->vars, vars}});
    if (rc == 0) self_(e)->constant = constant;
    Py_XDECREF(coeffs);
    Py_XDECREF(vars);
    Py_DECREF(src);
    return rc;
}

// Appends the term (float(coeff), var), refusing a NaN or infinite coefficient.
int appendTerm(PyObject* e, PyObject* coeff, PyObject* var) {
    // The coefficient is converted and tested before e is looked at, so a refused value leaves no
    // half-added term.
    PyObject* f = finiteCoefficient(coeff);
    if (!f) return -1;
    int rc = checkLin(e);
    if (rc == 0) rc = appendAll({{self_(e)->coeffs, f}, {self_(e)->vars, var}});
    Py_DECREF(f);
    return rc;
}

int addImpl(PyObject* e, PyObject* arg, PyObject* mult) {
    // A null mult comes from m_add when the caller gave no multiplier.
    if (!mult) mult = objects().one;
    const int isv = isVar(arg);
    if (isv < 0) return -1;
    // For a variable the multiplier is the coefficient: add(x, 2.0) appends the term 2 x.
    if (isv) return appendTerm(e, mult, arg);
    if (isLinExpr(arg)) return addScaledExpr(e, arg, mult);
    if (isScalar(arg)) {
        // A number is scaled and then added as a constant, so add(3, 2.0) raises the constant by
        // 6. The call by name lets a subclass's addConstant take part.
        PyObject* product = multiply(mult, arg);
        if (!product) return -1;
        const int rc = linAddConstant(e, product);
        Py_DECREF(product);
        return rc;
    }
    raiseVordalObj(VDL_ERROR_INVALID_ARGUMENT, PyUnicode_FromFormat("Unsupported type (%S) for LinExpr addition argument",
                                               reinterpret_cast<PyObject*>(Py_TYPE(arg))));
    return -1;
}

int addConstantImpl(PyObject* e, PyObject* constant) {
    PyObject* f = PyNumber_Float(constant);
    if (!f) return -1;
    const double d = PyFloat_AS_DOUBLE(f);
    Py_DECREF(f);
    // NaN is refused, infinity is not.
    if (std::isnan(d)) return refuse("Constant is Nan");
    // Only the front's constant changes. While a chain exists the expression's constant is the sum
    // over all its nodes, which flattenImpl works out.
    self_(e)->constant += d;
    return 0;
}

int addTermsImpl(PyObject* e, PyObject* newcoeffs, PyObject* newvars) {
    int is = isVar(newvars);
    if (is < 0) return -1;
    // With a single variable the first argument is one coefficient, as in addTerms(1.0, x).
    if (is) return appendTerm(e, newcoeffs, newvars);
    for (PyObject* arg : {newcoeffs, newvars}) {
        is = PyObject_IsInstance(arg, objects().iterable);
        if (is <= 0) return is < 0 ? -1 : refuse("Unrecognized arguments");
    }
    // Private copies of both arguments come first, so iterators are consumed once and later Python
    // code cannot change what was checked. This also covers passing the expression's own lists.
    PyObject* vars = PySequence_List(newvars);
    if (!vars) return -1;
    PyObject* raw = PySequence_List(newcoeffs);
    PyObject* coeffs = nullptr;
    int rc = raw ? 0 : -1;
    if (rc == 0 && PyList_GET_SIZE(raw) != PyList_GET_SIZE(vars)) rc = refuse("Array lengths don't match");
    // Nothing to add. The converted list does not exist yet, so the two copies are all there is to
    // release.
    if (rc == 0 && PyList_GET_SIZE(vars) == 0) {
        Py_DECREF(raw);
        Py_DECREF(vars);
        return 0;
    }
    // Variables are checked before coefficients here, the reverse of fillFromLists, so a wrong
    // variable wins over a NaN.
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(vars); ++i) {
        const int isv = isVar(PyList_GET_ITEM(vars, i));
        if (isv <= 0) rc = isv < 0 ? -1 : refuse("Second argument should be a list of Var");
    }
    if (rc == 0 && !(coeffs = PyList_New(PyList_GET_SIZE(raw)))) rc = -1;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(raw); ++i) {
        PyObject* f = PyNumber_Float(PyList_GET_ITEM(raw, i));
        if (!f) {
            // The conversion's own exception is replaced by the module's error, whereas the
            // constructor lets it through.
            PyErr_Clear();
            rc = refuse("First argument should be a list of floats");
        } else {
            PyList_SET_ITEM(coeffs, i, f);
            rc = refuseNonFinite(PyFloat_AS_DOUBLE(f), "Coefficient is Nan or Inf");
        }
    }
    // e is first touched here, after the conversions, so any failure above leaves it unchanged.
    if (rc == 0) rc = checkLin(e);
    if (rc == 0) rc = extendAll({{self_(e)->coeffs, coeffs}, {self_(e)->vars, vars}});
    Py_XDECREF(raw);
    Py_XDECREF(coeffs);
    Py_DECREF(vars);
    return rc;
}

int mulImpl(PyObject* e, PyObject* other) {
    if (!isScalar(other)) return refuse("Invalid argument to LinExpr multiplication");
    const int one = PyObject_RichCompareBool(other, objects().one, Py_EQ);
    // Multiplying by one returns before flattening, so a chain survives it.
    if (one) return one < 0 ? -1 : 0;
    PyObject* f = PyNumber_Float(other);
    if (!f) return -1;
    int rc = refuseNonFinite(PyFloat_AS_DOUBLE(f), "Multiplier is Nan or Inf");
    // The factor must reach the terms of all nodes, but chained nodes may belong to other
    // expressions as well. Folding the chain into the front first gives this expression its own
    // copy to scale.
    if (rc == 0 && !flatLinExpr(e)) rc = -1;
    PyObject* coeffs = rc == 0 ? scaledList(f, self_(e)->coeffs) : nullptr;
    if (coeffs) {
        // The scaled list is complete by now, so constant and coefficients change together: 2 + 3
        // x times 2 becomes 4 + 6 x. A factor of 0 keeps the terms with coefficient 0.0 until
        // _normalize drops them.
        self_(e)->constant *= PyFloat_AS_DOUBLE(f);
        replaceField(&self_(e)->coeffs, coeffs);
    }
    Py_DECREF(f);
    return coeffs ? 0 : -1;
}

int normalizeImpl(PyObject* e) {
    if (!flatLinExpr(e)) return -1;
    // Work on copies: the old lists may be shared with shallow copies.
    PyObject* coeffs = snapshot(self_(e)->coeffs);
    PyObject* vars = coeffs ? snapshot(self_(e)->vars) : nullptr;
    const Py_ssize_t n = vars ? PyList_GET_SIZE(vars) : 0;
    PyObject* keys = vars ? PyList_New(n) : nullptr;
    int rc = keys ? 0 : -1;
    // Terms merge by variable identity: variables of two models may share
    // a column number, and pending ones all have -1.
    for (Py_ssize_t i = 0; rc == 0 && i < n; ++i) {
        // The snapshot in vars keeps the variables alive, so no address can be reused while it
        // serves as a key.
        PyObject* key = PyLong_FromVoidPtr(PyList_GET_ITEM(vars, i));
        if (key) PyList_SET_ITEM(keys, i, key);
        else rc = -1;
    }
    std::vector<char> keep;
    // With coefficients [1, 2, -1] on [x, y, x] the merge gives [0, 2, 0], the mask keeps only the
    // middle one, and the result is 2 y. Remaining terms keep the order of their first appearance.
    if (rc == 0) rc = mergeEqualKeys(coeffs, keys);
    if (rc == 0) rc = nonZeroMask(coeffs, keep);
    if (rc == 0) rc = replaceBySelection({{&self_(e)->coeffs, coeffs}, {&self_(e)->vars, vars}}, keep);
    Py_XDECREF(keys);
    Py_XDECREF(vars);
    Py_XDECREF(coeffs);
    return rc;
}

int removeImpl(PyObject* e, PyObject* which) {
    // Flattening first makes an index count over the whole expression, with the terms of the
    // deepest node at the start.
    if (!flatLinExpr(e)) return -1;
    LinExprObject* s = self_(e);
    // Python's bool is an int, so True removes the term at index 1. Negative indexes count from
    // the end.
    if (PyLong_Check(which)) return deleteAt(which, {s->vars, s->coeffs});
    const int isv = isVar(which);
    // An argument that is neither an int nor a variable removes nothing and raises nothing.
    if (isv <= 0) return isv;
    // sameAs is Python code: work on snapshots.
    PyObject* coeffs = snapshot(s->coeffs);
    PyObject* vars = coeffs ? snapshot(s->vars) : nullptr;
    int rc = vars ? 0 : -1;
    std::vector<char> keep;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(vars); ++i) {
        // Matching asks sameAs, not object identity as _normalize does, so distinct Var objects
        // for one variable all match. No match at all is not an error.
        const int same = sameVar(PyList_GET_ITEM(vars, i), which);
        if (same < 0) rc = -1;
        else keep.push_back(static_cast<char>(!same));
    }
    if (rc == 0) rc = replaceBySelection({{&s->coeffs, coeffs}, {&s->vars, vars}}, keep);
    Py_XDECREF(coeffs);
    Py_XDECREF(vars);
    return rc;
}

int clearImpl(PyObject* e) {
    // The chain is dropped only after the empty lists are in place, so a failed allocation leaves
    // the whole expression as it was.
    if (setEmpty(e) < 0) return -1;
    Py_INCREF(Py_None);
    replaceField(&self_(e)->cont, Py_None);
    return 0;
}

// Folds the chain into the front: the deepest node's terms first, the
// front's own terms last. The nodes are only read.
int flattenImpl(PyObject* e) {
    LinExprObject* s = self_(e);
    // Being flat already is the common case and costs one comparison; the fields are not checked
    // then, which is why flatLinExpr does so after calling this.
    if (s->cont == Py_None) return 0;
    Chain chain;
    if (checkLin(e) < 0 || collectChain(e, s->cont, chain) < 0) return -1;
    // Chain releases each node it holds, so e needs a reference of its own before joining the
    // list. The order is then front, next node, down to the deepest.
    Py_INCREF(e);
    chain.nodes.insert(chain.nodes.begin(), e);
    Py_ssize_t total = 0;
    for (PyObject* node : chain.nodes) {
        if (checkLin(node) < 0) return -1;
        total += PyList_GET_SIZE(self_(node)->coeffs);
    }
    PyObject* coeffs = PyList_New(total);
    PyObject* vars = coeffs ? PyList_New(total) : nullptr;
    if (!vars) {
        Py_XDECREF(coeffs);
        return -1;
    }
    double constant = 0.0;
    Py_ssize_t k = 0;
    // Walking backwards restores the order in which the terms were added: with z in the front, y
    // in the next node and x in the deepest, the result is x, y, z.
    for (auto it = chain.nodes.rbegin(); it != chain.nodes.rend(); ++it) {
        LinExprObject* node = self_(*it);
        constant += node->constant;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(node->coeffs); ++i, ++k) {
            PyObject* c = PyList_GET_ITEM(node->coeffs, i);
            PyObject* v = PyList_GET_ITEM(node->vars, i);
            Py_INCREF(c);
            Py_INCREF(v);
            PyList_SET_ITEM(coeffs, k, c);
            PyList_SET_ITEM(vars, k, v);
        }
    }
    // A subclass may override clear, so it is called by name before the merged terms go in. For
    // the exact type the assignments below already replace all the fields.
    if (!exact(e) && linClear(e) < 0) {
        Py_DECREF(coeffs);
        Py_DECREF(vars);
        return -1;
    }
    setTerms(e, constant, coeffs, vars);
    // Dropping the link comes last, once the front holds the terms itself. Other expressions that
    // share the nodes keep them alive.
    Py_INCREF(Py_None);
    replaceField(&s->cont, Py_None);
    return 0;
}

// ------------------------------------------------------------------- reading --

PyObject* valueImpl(PyObject* e) {
    if (!flatLinExpr(e)) return nullptr;
    double value = self_(e)->constant;
    // Reading x runs Python code: work on snapshots of the lists.
    PyObject* coeffs = snapshot(self_(e)->coeffs);
    PyObject* vars = coeffs ? snapshot(self_(e)->vars) : nullptr;
    bool ok = vars != nullptr;
    for (Py_ssize_t i = 0; ok && i < PyList_GET_SIZE(vars); ++i) {
        const double a = PyFloat_AsDouble(PyList_GET_ITEM(coeffs, i));
        // With an exception already pending the variable is not queried. The sum may go on for
        // that one step with a meaningless value, but it is discarded. For 2 + 3 x with x = 4 the
        // result is 14.
        const double x = PyErr_Occurred() ? 0.0 : solutionValue(PyList_GET_ITEM(vars, i));
        ok = !PyErr_Occurred();
        value += a * x;
    }
    Py_XDECREF(coeffs);
    Py_XDECREF(vars);
    return ok ? PyFloat_FromDouble(value) : nullptr;
}

PyObject* textImpl(PyObject* e) {
    if (!flatLinExpr(e)) return nullptr;
    const double constant = self_(e)->constant;
    // This decides both whether the constant is printed and whether the first term needs a
    // separator: constant 2 with terms 1 x and 3 y prints "2.0 + x + 3.0 y", and without the
    // constant "x + 3.0 y". A negative coefficient still follows a plus sign.
    const bool constantShown = constant != 0.0;  // NaN shows, -0.0 does not
    PyObject* coeffs = snapshot(self_(e)->coeffs);
    PyObject* vars = coeffs ? snapshot(self_(e)->vars) : nullptr;
    PyObject* pieces = vars ? PyList_New(0) : nullptr;
    bool ok = pieces != nullptr;
    if (ok && constantShown) {
        PyObject* f = PyFloat_FromDouble(constant);
        ok = f && appendPiece(pieces, PyObject_Str(f));
        Py_XDECREF(f);
    } else if (ok && PyList_GET_SIZE(vars) == 0) {
        ok = appendPiece(pieces, PyUnicode_FromString("0.0"));
    }
    for (Py_ssize_t i = 0; ok && i < PyList_GET_SIZE(vars); ++i) {
        if (i > 0 || constantShown) ok = appendPiece(pieces, PyUnicode_FromString(" + "));
        ok = ok && appendPiece(pieces, coeffText(PyList_GET_ITEM(coeffs, i))) &&
             appendPiece(pieces, varText(PyList_GET_ITEM(vars, i)));
    }
    PyObject* empty = ok ? PyUnicode_FromString("") : nullptr;
    PyObject* text = empty ? PyUnicode_Join(empty, pieces) : nullptr;
    for (PyObject* o : {empty, pieces, coeffs, vars}) Py_XDECREF(o);
    return text;
}

// ---------------------------------------------------------- Python methods --

PyObject* m_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (parseArgs("add", args, nargs, kwnames, {"arg1", "mult"}, 1, a) < 0) return nullptr;
    // The Python-visible methods call the native functions directly, not the by-name forms. A
    // subclass's add that calls super().add() arrives here, and a lookup by name would lead back
    // to the override without end.
    return noneOr(addImpl(self, a[0], a[1]));
}

PyObject* m_addConstant(PyObject* self, PyObject* constant) { return noneOr(addConstantImpl(self, constant)); }

PyObject* m_addTerms(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (parseArgs("addTerms", args, nargs, kwnames, {"newcoeffs", "newvars"}, 2, a) < 0) return nullptr;
    return noneOr(addTermsImpl(self, a[0], a[1]));
}

PyObject* m_mul(PyObject* self, PyObject* other) { return noneOr(mulImpl(self, other)); }
PyObject* m_normalize(PyObject* self, PyObject*) { return noneOr(normalizeImpl(self)); }
PyObject* m_flatten(PyObject* self, PyObject*) { return noneOr(flattenImpl(self)); }
PyObject* m_clear(PyObject* self, PyObject*) { return noneOr(clearImpl(self)); }
PyObject* m_remove(PyObject* self, PyObject* which) { return noneOr(removeImpl(self, which)); }
// The copy is a plain LinExpr even when self belongs to a subclass, and it shares the chain.
PyObject* m_copy(PyObject* self, PyObject*) { return copyLinExpr(self); }
PyObject* m_getValue(PyObject* self, PyObject*) { return valueImpl(self); }
PyObject* m_asprettystring(PyObject* self, PyObject*) { return textImpl(self); }

PyObject* m_isNested(PyObject* self, PyObject*) { return PyBool_FromLong(self_(self)->cont != Py_None); }

PyObject* m_size(PyObject* self, PyObject*) {
    // Asking for the size folds the chain into the front. The count includes repeated variables
    // and zero coefficients, because nothing is normalized here.
    LinExprObject* s = flatLinExpr(self);
    return s ? PyLong_FromSsize_t(PyList_GET_SIZE(s->coeffs)) : nullptr;
}

PyObject* m_getConstant(PyObject* self, PyObject*) {
    LinExprObject* s = flatLinExpr(self);
    return s ? PyFloat_FromDouble(s->constant) : nullptr;
}

PyObject* m_getCoeff(PyObject* self, PyObject* i) {
    LinExprObject* s = flatLinExpr(self);
    // Indexing goes through the list itself, so negative indexes work and a bad one raises
    // Python's IndexError.
    return s ? PyObject_GetItem(s->coeffs, i) : nullptr;
}

PyObject* m_getVar(PyObject* self, PyObject* i) {
    LinExprObject* s = flatLinExpr(self);
    return s ? PyObject_GetItem(s->vars, i) : nullptr;
}

// One line for the front, one per chained node; does not flatten.
PyObject* m_dbgprint(PyObject* self, PyObject*) {
    LinExprObject* s = self_(self);
    Chain chain;
    // All nodes are checked before any text is built, because the sizes below are read with the
    // unchecked list macros.
    if (checkLin(self) < 0 || collectChain(self, s->cont, chain) < 0) return nullptr;
    for (PyObject* node : chain.nodes)
        if (checkLin(node) < 0) return nullptr;
    PyObject* constant = fixedText(s->constant);
    PyObject* text = constant ? PyUnicode_FromFormat("<DBGLinExpr len=%zd const=%U", PyList_GET_SIZE(s->coeffs), constant)
                              : nullptr;
    Py_XDECREF(constant);
    for (PyObject* node : chain.nodes) {
        if (!text) break;
        constant = fixedText(self_(node)->constant);
        PyObject* line = constant ? PyUnicode_FromFormat("\n  |  <DBGLinExpr %zd const=%U>",
                                                         PyList_GET_SIZE(self_(node)->coeffs), constant)
                                  : nullptr;
        Py_XDECREF(constant);
        // A null line clears text and leaves the exception set, so the test at the top of the loop
        // also catches a failed line.
        PyUnicode_AppendAndDel(&text, line);
    }
    // A front of 3 terms over one node of 200 prints "<DBGLinExpr len=3 const=0.000000", then a
    // line with "  |  <DBGLinExpr 200 const=0.000000> >".
    if (text) PyUnicode_AppendAndDel(&text, PyUnicode_FromString(s->cont == Py_None ? ">" : " >"));
    if (!text) return nullptr;
    const int rc = printText(text);
    Py_DECREF(text);
    return noneOr(rc);
}

PyObject* repr(PyObject* self) {
    // Taken from linText, so a subclass that overrides _asprettystring changes both repr and str.
    PyObject* text = linText(self);
    if (!text) return nullptr;
    PyObject* out = PyUnicode_FromFormat("<vordal.LinExpr: %S>", text);
    Py_DECREF(text);
    return out;
}

PyObject* str(PyObject* self) { return linText(self); }


// The type refers to this table for as long as it lives, hence the static storage. The casts hide
// the real signatures of the keyword methods, so their flags must match the functions: the
// interpreter chooses the calling convention from the flags alone.
PyMethodDef kMethods[] = {
    {"add", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(m_add)), METH_FASTCALL | METH_KEYWORDS,
     EXPR_DOC_HEAD("add(arg1, mult=1.0)", "Add a linear multiple of one expression into another.")
     "    ARGUMENTS:\n      arg1 (LinExpr): The expression to add\n      mult (float):   The linear multiplier\n\n"
     EXPR_DOC_EXAMPLE("      expr1.add(expr2, 2.0)")},
    {"addConstant", m_addConstant, METH_O,
     EXPR_DOC_HEAD("addConstant(constant)", "Add a constant into a linear expression.")
     "    ARGUMENTS:\n      constant (float): The value to add\n\n"
     EXPR_DOC_EXAMPLE("      expr.addConstant(3.5)")},
    {"addTerms", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(m_addTerms)),
     METH_FASTCALL | METH_KEYWORDS,
     EXPR_DOC_HEAD("addTerms(newcoeffs, newvars)", "Add a list of terms into a linear expression.")
     "    ARGUMENTS:\n      newcoeffs (list of float): The coefficients for the new terms\n"
     "      newvars (list of Var):     The variables for the new terms\n\n"
     EXPR_DOC_EXAMPLE("      expr.addTerms(1.0, x)\n      expr.addTerms([1.0, 2.0], [x, y])")},
    {"_mul", m_mul, METH_O, nullptr},
    {"_normalize", m_normalize, METH_NOARGS, nullptr},
    {"_flatten", m_flatten, METH_NOARGS, nullptr},
    {"_is_nested", m_isNested, METH_NOARGS, nullptr},
    {"_dbgprint", m_dbgprint, METH_NOARGS, nullptr},
    {"size", m_size, METH_NOARGS,
     EXPR_DOC_HEAD("size()", "Return the number of terms in a linear expression.")
     "    ARGUMENTS:\n      None.\n\n    RETURN VALUE:\n      Number of terms in expression.\n\n"
     EXPR_DOC_EXAMPLE("      print(expr.size())")},
    {"getConstant", m_getConstant, METH_NOARGS,
     EXPR_DOC_HEAD("getConstant()", "Return the constant terms from a linear expression.")
     "    ARGUMENTS:\n      None.\n\n    RETURN VALUE:\n      Constant for expression.\n\n"
     EXPR_DOC_EXAMPLE("      print(expr.getConstant())")},
    {"getCoeff", m_getCoeff, METH_O,
     EXPR_DOC_HEAD("getCoeff(i)", "Return the coefficient for the term at index 'i'.")
     "    ARGUMENTS:\n      i (int): Index of term whose coefficient is requested\n\n"
     "    RETURN VALUE:\n      The requested coefficient.\n\n"
     EXPR_DOC_EXAMPLE("      print(expr.getCoeff(i))")},
    {"getVar", m_getVar, METH_O,
     EXPR_DOC_HEAD("getVar(i)", "Return the variable for the term at index 'i'.")
     "    ARGUMENTS:\n      i (int): Index of term whose variable is requested\n\n"
     "    RETURN VALUE:\n      The requested variable (a Var object).\n\n"
     EXPR_DOC_EXAMPLE("      print(expr.getVar(i))")},
    {"getValue", m_getValue, METH_NOARGS,
     EXPR_DOC_HEAD("getValue()", "Compute the value of the expression, using the current solution.")
     "    ARGUMENTS:\n      None.\n\n    RETURN VALUE:\n      The computed expression value.\n\n"
     EXPR_DOC_EXAMPLE("      print(model.getObjective().getValue())")},
    {"remove", m_remove, METH_O,
     EXPR_DOC_HEAD("remove(which)", "Remove a term from the expression.")
     "    ARGUMENTS:\n      which: Term to remove.  Can be an int, in which case the term at\n"
     "             index 'which' is removed, or a Var, in which case all terms that\n"
     "             involve the Var 'which' are removed.\n\n"
     EXPR_DOC_EXAMPLE("      print(expr.remove(i))")},
    {"clear", m_clear, METH_NOARGS,
     EXPR_DOC_HEAD("clear()", "Set a linear expression to zero.") EXPR_DOC_EXAMPLE("      print(expr.clear())")},
    {"copy", m_copy, METH_NOARGS,
     EXPR_DOC_HEAD("copy()", "Copy a linear expression.") EXPR_DOC_EXAMPLE("      expr2 = expr1.copy()")},
    {"_asprettystring", m_asprettystring, METH_NOARGS, nullptr},
    {"__reduce_vdl__", linReduce, METH_NOARGS, nullptr},
    {"__setstate_vdl__", linSetState, METH_O, nullptr},
    EXPR_REFLECTED_METHODS
    {nullptr, nullptr, 0, nullptr},
};
}  // namespace

// ------------------------------------------------------------ shared entry --

namespace expr {

// These entry points are for native callers: the exact type goes straight to the native function,
// and a subclass instance is called by name with the result dropped.
int linFlatten(PyObject* e) { return dispatch(&g_type, e, names().flatten, flattenImpl); }
int linClear(PyObject* e) { return dispatch(&g_type, e, names().clear, clearImpl); }
int linAddConstant(PyObject* e, PyObject* c) { return dispatch(&g_type, e, names().addConstant, addConstantImpl, c); }
int linAddTerms(PyObject* e, PyObject* c, PyObject* v) { return dispatch(&g_type, e, names().addTerms, addTermsImpl, c, v); }
int linMul(PyObject* e, PyObject* factor) { return dispatch(&g_type, e, names().mul, mulImpl, factor); }
int linNormalize(PyObject* e) { return dispatch(&g_type, e, names().normalize, normalizeImpl); }
int linRemove(PyObject* e, PyObject* which) { return dispatch(&g_type, e, names().remove, removeImpl, which); }

int linAdd(PyObject* e, PyObject* arg, PyObject* mult) {
    // The default is filled in before dispatching, because the call by name needs a real object
    // for each argument.
    if (!mult) mult = objects().one;
    return dispatch(&g_type, e, names().add, addImpl, arg, mult);
}

// dispatch returns only a status, so the two functions that yield an object make the same choice
// by hand.
PyObject* linValue(PyObject* e) { return exact(e) ? valueImpl(e) : callMethod(e, names().getValue); }
PyObject* linText(PyObject* e) { return exact(e) ? textImpl(e) : callMethod(e, names().asprettystring); }

PyObject* makeLinExpr(PyObject* arg) {
    PyObject* e = allocate(&g_type, nullptr, nullptr);
    // A failed construction releases the new object, so callers get either a finished expression
    // or null with the exception set.
    if (e && construct(e, arg, Py_None) < 0) Py_CLEAR(e);
    return e;
}

PyObject* termLinExpr(PyObject* coeff, PyObject* var) {
    PyObject* e = allocate(&g_type, nullptr, nullptr);
    PyObject* coeffs = e ? PyList_New(1) : nullptr;
    PyObject* vars = coeffs ? PyList_New(1) : nullptr;
    if (!vars) {
        Py_XDECREF(coeffs);
        Py_XDECREF(e);
        return nullptr;
    }
    // Neither argument is checked or converted here; the caller vouches for a float and a
    // variable. The continuation stays None, so the result passes isOneFloatTerm.
    PyList_SET_ITEM(coeffs, 0, Py_NewRef(coeff));
    PyList_SET_ITEM(vars, 0, Py_NewRef(var));
    setTerms(e, 0.0, coeffs, vars);
    return e;
}

int linAddFloatTerm(PyObject* e, PyObject* term) {
    // Subclasses are turned away because their own add would have to be called. A result of 0 sets
    // no exception, and the caller can fall back to linAdd.
    if (!exact(e) || !exact(term) || e == term || !isOneFloatTerm(term)) return 0;
    return addOneFloatTerm(e, term) < 0 ? -1 : 1;
}

PyObject* newLinExpr() {
    PyObject* e = allocate(&g_type, nullptr, nullptr);
    // allocate leaves None in the list fields; the empty lists make the object pass checkLin and
    // ready for appending.
    if (e && setEmpty(e) < 0) Py_CLEAR(e);
    return e;
}

PyObject* copyLinExpr(PyObject* src) {
    PyObject* e = allocate(&g_type, nullptr, nullptr);
    if (e && copyFrom(e, src) < 0) Py_CLEAR(e);
    return e;
}

PyObject* linExprSum(PyObject* left, PyObject* right) {
    const int ok = admitsBoth(ExprKind::Lin, left, right);
    if (ok <= 0) {
        if (ok < 0) return nullptr;
        Py_RETURN_NOTIMPLEMENTED;
    }
    // The left operand is copied, so neither operand changes. The cost depends on its front node
    // alone, since the chain is shared.
    PyObject* e = makeLinExpr(left);
    if (!e) return nullptr;
    if (linAdd(e, right, nullptr) < 0) {
        Py_DECREF(e);
        return nullptr;
    }
    // Without this step each + would copy all earlier terms again. Adding 1000 single terms to an
    // empty expression wraps the sum at each 200th one, leaving an empty front over five nodes,
    // and no addition copies more than 199 earlier terms.
    if (PyList_GET_SIZE(self_(e)->coeffs) < kChainThreshold) return e;
    PyObject* front = newLinExpr();
    // The reference to the finished sum moves into the new front, so it is released here only when
    // no front could be made.
    if (front) replaceField(&self_(front)->cont, e);
    else Py_DECREF(e);
    return front;
}

}  // namespace expr

int readyLinExprType() {
    // The order must follow the fields of TypeSlots. repr and str have the same function type, so
    // swapping them would compile without complaint.
    return readyType(&g_type, {"vordalpy.LinExpr", sizeof(LinExprObject), traverse, clearRefs, dealloc, allocate, init,
                               repr, str, kMethods, linExprNumberMethods()});
}

PyTypeObject* linExprType() { return &g_type; }

int readyQuadExprType();

int readyExpressionTypes() {
    // QuadExpr is not attempted when LinExpr fails, and the exception of the first failure reaches
    // the caller.
    if (readyLinExprType() < 0) return -1;
    return readyQuadExprType();
}
