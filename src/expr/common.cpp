// Machinery shared by LinExpr and QuadExpr: field checks, chain walking,
// term-list helpers, the text pieces and the module-level services they use.
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "expr/expr.h"
#include "module.h"
#include "vordal.h"

namespace expr {

// Borrowed reference. PyDict_GetItem raises nothing for a missing name, so a caller that needs the
// name sets its own exception, as raiseVordalObj does.
PyObject* moduleName(PyObject* name) {
    PyObject* ns = moduleNamespace();
    return ns ? PyDict_GetItem(ns, name) : nullptr;
}

// ---- field invariants ---------------------------------------------------------

namespace {

int notSetUp(PyObject* e) {
    PyErr_Format(PyExc_TypeError, "%s object is not initialized", Py_TYPE(e)->tp_name);
    return -1;
}

int lengthsDiffer(PyObject* e) {
    PyErr_Format(PyExc_ValueError, "%s object has term lists of different lengths", Py_TYPE(e)->tp_name);
    return -1;
}

}  // namespace

// The list checks come first because PyList_GET_SIZE reads its argument as a list without looking
// at the type. Code that walks the lists by one shared index relies on the equal lengths
// established here.
int checkLin(PyObject* e) {
    LinExprObject* l = asLin(e);
    if (!PyList_Check(l->coeffs) || !PyList_Check(l->vars)) return notSetUp(e);
    if (PyList_GET_SIZE(l->coeffs) != PyList_GET_SIZE(l->vars)) return lengthsDiffer(e);
    return 0;
}

int checkQuad(PyObject* e) {
    QuadExprObject* q = asQuad(e);
    // For the linear part this tests the type alone; its own two lists are left to checkLin.
    if (!isLinExpr(q->linexpr) || !PyList_Check(q->coeffs) || !PyList_Check(q->vars1) || !PyList_Check(q->vars2))
        return notSetUp(e);
    const Py_ssize_t n = PyList_GET_SIZE(q->coeffs);
    if (PyList_GET_SIZE(q->vars1) != n || PyList_GET_SIZE(q->vars2) != n) return lengthsDiffer(e);
    return 0;
}

Chain::~Chain() {
    for (PyObject* n : nodes) Py_DECREF(n);
}

int collectChain(PyObject* front, PyObject* first, Chain& chain) {
    const bool lin = isLinExpr(front);
    // The front is entered at the start, so a chain that leads back to it counts as a loop too.
    // With A continuing to B and B to A, B goes in, then the second A is refused.
    std::unordered_set<PyObject*> seen{front};
    for (PyObject* node = first; node != Py_None;) {
        if (!(lin ? isLinExpr(node) : isQuadExpr(node))) {
            PyErr_Format(PyExc_TypeError, "continuation of %s is a %s", Py_TYPE(front)->tp_name, Py_TYPE(node)->tp_name);
            return -1;
        }
        if (!seen.insert(node).second) {
            PyErr_Format(PyExc_ValueError, "continuation chain of %s loops back on itself", Py_TYPE(front)->tp_name);
            return -1;
        }
        // The chain takes its own reference to each node, so the nodes outlive any change to the
        // cont fields they were reached through. After an error the nodes gathered so far stay in
        // the chain, and its destructor releases them.
        Py_INCREF(node);
        chain.nodes.push_back(node);
        node = lin ? asLin(node)->cont : asQuad(node)->cont;
    }
    return 0;
}

LinExprObject* flatLinExpr(PyObject* e) {
    // Flattening goes first, so the check sees the lists as the caller will read them. The result
    // is e itself under its C type, with no new reference.
    if (linFlatten(e) < 0 || checkLin(e) < 0) return nullptr;
    return asLin(e);
}

QuadExprObject* flatQuadExpr(PyObject* e) {
    if (quadFlatten(e) < 0 || checkQuad(e) < 0) return nullptr;
    return asQuad(e);
}

// ---- module services -------------------------------------------------------------

int isVar(PyObject* o) {
    // Gives 1, 0, or -1 with an exception set when the instance check fails. While the module has
    // no such name yet, nothing counts as a variable.
    PyObject* var = moduleName(names().var);
    return var ? PyObject_IsInstance(o, var) : 0;
}

// True when float(o) cannot succeed, told from the type alone: no float or
// index conversion, and not one of the kinds float() parses as text.
static bool surelyNotNumber(PyObject* o) {
    PyNumberMethods* m = Py_TYPE(o)->tp_as_number;
    if (m && (m->nb_float || m->nb_index)) return false;
    // PyNumber_Float also parses strings and buffers, so these kinds have to be tried and cannot
    // be ruled out by type.
    return !PyFloat_Check(o) && !PyUnicode_Check(o) && !PyBytes_Check(o) && !PyByteArray_Check(o) &&
           !PyObject_CheckBuffer(o);
}

bool isScalar(PyObject* o) {
    if (PyFloat_CheckExact(o)) return true;
    if (surelyNotNumber(o)) return false;  // spares raising and clearing a TypeError
    // Whatever float() accepts counts as a scalar, so the text "2.5" passes and "abc" does not.
    // Any exception from the conversion is cleared, including one raised by an object's own
    // __float__.
    PyObject* f = PyNumber_Float(o);
    if (!f) {
        PyErr_Clear();
        return false;
    }
    Py_DECREF(f);
    return true;
}

PyObject* raiseVordalObj(long code, PyObject* message) {
    // The message reference is taken over on every path. A null message means that making it
    // failed, and that exception is left to stand. The result is null throughout, so a caller can
    // return it directly.
    if (!message) return nullptr;
    PyObject* cls = moduleName(names().vordalError);
    if (!cls) {
        Py_DECREF(message);
        PyErr_SetString(PyExc_NameError, "name 'VordalError' is not defined");
        return nullptr;
    }
    // If the constructor itself raises, its exception stays set in place of the intended one.
    PyObject* exc = PyObject_CallFunction(cls, "lO", code, message);
    Py_DECREF(message);
    if (exc) {
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc)), exc);
        Py_DECREF(exc);
    }
    return nullptr;
}

PyObject* raiseVordal(long code, const char* message) {
    return raiseVordalObj(code, PyUnicode_FromString(message));
}

PyObject* invalidArgument(const char* message) { return raiseVordal(VDL_ERROR_INVALID_ARGUMENT, message); }

// The form of invalidArgument for functions that report failure as -1.
int refuse(const char* message) {
    invalidArgument(message);
    return -1;
}

// ---- term lists ----------------------------------------------------------------------

namespace {
constexpr size_t kMaxLists = 3;  // the most parallel lists an expression has
}  // namespace

PyObject* multiply(PyObject* a, PyObject* b) {
    // Exact floats only: a float subclass may define its own __mul__, which PyNumber_Multiply
    // honours.
    if (PyFloat_CheckExact(a) && PyFloat_CheckExact(b)) {
        if (PyFloat_AS_DOUBLE(a) == 1.0) {  // 1.0 * b is b's value: share the float
            Py_INCREF(b);
            return b;
        }
        return PyFloat_FromDouble(PyFloat_AS_DOUBLE(a) * PyFloat_AS_DOUBLE(b));
    }
    return PyNumber_Multiply(a, b);
}

PyObject* scaledList(PyObject* mult, PyObject* list) {
    // The multiplication can run Python code that drops the last other reference to the list, so
    // one is held for the whole loop. Each item is held in the same way around its own product.
    Py_INCREF(list);
    const Py_ssize_t n = PyList_GET_SIZE(list);
    PyObject* out = PyList_New(n);
    // A multiplication may run Python code that shrinks the source list.
    for (Py_ssize_t i = 0; out && i < n; ++i) {
        PyObject* product = nullptr;
        if (i < PyList_GET_SIZE(list)) {
            PyObject* c = PyList_GET_ITEM(list, i);
            Py_INCREF(c);
            product = multiply(mult, c);
            Py_DECREF(c);
        } else {
            PyErr_SetString(PyExc_RuntimeError, "term list changed size during scaling");
        }
        // Clearing a partly filled list is allowed, since its remaining slots are null. It also
        // ends the loop through the test of out.
        if (!product) Py_CLEAR(out);
        else PyList_SET_ITEM(out, i, product);
    }
    Py_DECREF(list);
    return out;
}

int extendAll(std::initializer_list<std::pair<PyObject*, PyObject*>> targets) {
    // No heap allocation: this runs once per term of an in-place sum.
    PyObject* lists[kMaxLists];
    Py_ssize_t sizes[kMaxLists];
    size_t done = 0;
    for (const auto& t : targets) {
        const Py_ssize_t n = PyList_GET_SIZE(t.first);
        // Assigning to the empty slice at n appends. The count is tested first, so a fourth target
        // changes nothing and never writes past the two arrays.
        if (done == kMaxLists || PyList_SetSlice(t.first, n, n, t.second) < 0) {
            if (done == kMaxLists) PyErr_SetString(PyExc_SystemError, "extendAll: too many lists");
            PyObject *type, *value, *tb;
            PyErr_Fetch(&type, &value, &tb);
            // Parallel lists must grow together or not at all. If two lists of length 2 are
            // extended and the second fails, the first is cut back from index 2; a null value
            // deletes, and the huge end is clipped to the list's length. The exception is set
            // aside meanwhile, because deleting items can run other code.
            for (size_t i = 0; i < done; ++i) PyList_SetSlice(lists[i], sizes[i], PY_SSIZE_T_MAX, nullptr);
            PyErr_Restore(type, value, tb);
            return -1;
        }
        lists[done] = t.first;
        sizes[done++] = n;
    }
    return 0;
}

int appendAll(std::initializer_list<std::pair<PyObject*, PyObject*>> targets) {
    PyObject* lists[kMaxLists];
    size_t done = 0;
    for (const auto& t : targets) {
        if (done == kMaxLists || PyList_Append(t.first, t.second) < 0) {
            if (done == kMaxLists) PyErr_SetString(PyExc_SystemError, "appendAll: too many lists");
            for (size_t i = 0; i < done; ++i) {
                // Each list already done gained exactly one item, so removing its last one
                // restores it.
                const Py_ssize_t n = PyList_GET_SIZE(lists[i]);
                PyList_SetSlice(lists[i], n - 1, n, nullptr);
            }
            return -1;
        }
        lists[done++] = t.first;
    }
    return 0;
}

PyObject* plus(PyObject* a, PyObject* b) {
    if (PyFloat_CheckExact(a) && PyFloat_CheckExact(b))
        return PyFloat_FromDouble(PyFloat_AS_DOUBLE(a) + PyFloat_AS_DOUBLE(b));
    return PyNumber_Add(a, b);
}

// Adds the coefficients of equal keys into the first such term and leaves an int 0 in the others,
// keeping both lists at their length. Coefficients [2, 3, 4] with keys [x, y, x] become [6, 3, 0]:
// at i = 2 the dictionary gives position 0, and 2 + 4 is stored there. Keys must be hashable.
int mergeEqualKeys(PyObject* coeffs, PyObject* keys) {
    PyObject* first = PyDict_New();  // key -> position of its first term
    PyObject* zero = first ? PyLong_FromLong(0) : nullptr;
    int rc = zero ? 0 : -1;
    const Py_ssize_t n = PyList_GET_SIZE(coeffs);
    for (Py_ssize_t i = 0; rc == 0 && i < n; ++i) {
        PyObject* key = PyList_GET_ITEM(keys, i);
        PyObject* pos = PyDict_GetItemWithError(first, key);
        if (pos) {
            const Py_ssize_t j = PyLong_AsSsize_t(pos);
            PyObject* merged = plus(PyList_GET_ITEM(coeffs, j), PyList_GET_ITEM(coeffs, i));
            if (!merged) {
                rc = -1;
            } else {
                // PyList_SetItem takes over the reference it is given, hence the extra one to the
                // shared zero before its own call.
                PyList_SetItem(coeffs, j, merged);
                Py_INCREF(zero);
                PyList_SetItem(coeffs, i, zero);
            }
        } else if (PyErr_Occurred()) {
            rc = -1;
        } else {
            PyObject* index = PyLong_FromSsize_t(i);
            // Only a key's first position is recorded, so a third equal term is also added to the
            // first one and not to a slot already zeroed.
            rc = (index && PyDict_SetItem(first, key, index) == 0) ? 0 : -1;
            Py_XDECREF(index);
        }
    }
    Py_XDECREF(zero);
    Py_XDECREF(first);
    return rc;
}

int nonZeroMask(PyObject* coeffs, std::vector<char>& keep) {
    PyObject* zero = PyFloat_FromDouble(0.0);
    if (!zero) return -1;
    const Py_ssize_t n = PyList_GET_SIZE(coeffs);
    keep.assign(static_cast<size_t>(n), 0);
    int rc = 0;
    for (Py_ssize_t i = 0; rc == 0 && i < n; ++i) {
        PyObject* c = PyList_GET_ITEM(coeffs, i);
        // The float path treats -0.0 as zero and keeps NaN, which differs from everything. Other
        // kinds, such as the int 0 left by mergeEqualKeys, are compared through Python, which may
        // fail with -1.
        const int nz = PyFloat_CheckExact(c) ? PyFloat_AS_DOUBLE(c) != 0.0 : PyObject_RichCompareBool(c, zero, Py_NE);
        if (nz < 0) rc = -1;
        else keep[static_cast<size_t>(i)] = static_cast<char>(nz);
    }
    Py_DECREF(zero);
    return rc;
}

int replaceBySelection(std::initializer_list<std::pair<PyObject**, PyObject*>> targets,
                       const std::vector<char>& keep) {
    // All the new lists are built before any field changes, so a failure leaves the expression as
    // it was. With keep {1, 0, 1}, [a, b, c] becomes [a, c]. Each source list needs at least
    // keep.size() items, because PyList_GET_ITEM does not check the index.
    std::vector<PyObject*> built;
    for (const auto& t : targets) {
        PyObject* out = PyList_New(0);
        for (size_t i = 0; out && i < keep.size(); ++i) {
            if (keep[i] && PyList_Append(out, PyList_GET_ITEM(t.second, static_cast<Py_ssize_t>(i))) < 0)
                Py_CLEAR(out);
        }
        if (!out) {
            for (PyObject* b : built) Py_DECREF(b);
            return -1;
        }
        built.push_back(out);
    }
    size_t k = 0;
    // The references held in built pass to the fields here.
    for (const auto& t : targets) replaceField(t.first, built[k++]);
    return 0;
}

int deleteAt(PyObject* which, std::initializer_list<PyObject*> lists) {
    // An index too large for Py_ssize_t raises IndexError, as one out of range does. The
    // conversion may run an object's __index__, so the length is read after it.
    Py_ssize_t i = PyNumber_AsSsize_t(which, PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) return -1;
    const Py_ssize_t n = PyList_GET_SIZE(*lists.begin());
    // Negative indices count from the end: with three terms, -1 becomes 2, while -4 becomes -1 and
    // is refused below. The length comes from the first list and stands for all of them.
    if (i < 0) i += n;
    if (i < 0 || i >= n) {
        PyErr_SetString(PyExc_IndexError, "list assignment index out of range");
        return -1;
    }
    for (PyObject* list : lists)
        if (PyList_SetSlice(list, i, i + 1, nullptr) < 0) return -1;
    return 0;
}

void replaceField(PyObject** field, PyObject* value) {
    // The field is given its new value before the old one is released, since that release can run
    // code that looks at the field. The reference to value is taken over.
    PyObject* old = *field;
    *field = value;
    Py_XDECREF(old);
}

// ---- text and values ------------------------------------------------------------------

bool appendPiece(PyObject* pieces, PyObject* piece) {
    // The piece's reference is consumed even on failure, and a null piece gives false with its
    // exception still set. A call that makes a new text can therefore be passed in directly.
    const bool ok = piece && PyList_Append(pieces, piece) == 0;
    Py_XDECREF(piece);
    return ok;
}

PyObject* coeffText(PyObject* c) {
    // The comparison is by value, so an int 1 and a float 1.0 both give the empty text. Both
    // results are new references.
    const int one = PyObject_RichCompareBool(c, objects().one, Py_EQ);
    if (one < 0) return nullptr;
    if (one) return Py_NewRef(objects().emptyText);
    PyObject* text = PyObject_Str(c);
    if (!text) return nullptr;
    PyObject* out = PyUnicode_Concat(text, objects().blank);
    Py_DECREF(text);
    return out;
}

PyObject* varText(PyObject* var) {
    PyObject* info = PyObject_CallMethodNoArgs(var, names().safename);
    if (!info) return nullptr;
    PyObject* out = nullptr;
    if (!PyTuple_Check(info) || PyTuple_GET_SIZE(info) != 3) {
        PyErr_SetString(PyExc_TypeError, "_safename() must return a (name, awaiting, removed) tuple");
    } else {
        const int awaiting = PyObject_IsTrue(PyTuple_GET_ITEM(info, 1));
        // A failed first test skips the second, so no Python code runs with an exception already
        // pending. The plain name is used only when both flags are false; otherwise the variable's
        // repr stands in for it.
        const int removed = awaiting < 0 ? -1 : PyObject_IsTrue(PyTuple_GET_ITEM(info, 2));
        if (awaiting >= 0 && removed >= 0)
            out = (awaiting || removed) ? PyObject_Repr(var) : PyObject_Str(PyTuple_GET_ITEM(info, 0));
    }
    Py_DECREF(info);
    return out;
}

int sameVar(PyObject* var, PyObject* other) {
    PyObject* r = PyObject_CallMethodOneArg(var, names().sameAs, other);
    if (!r) return -1;
    const int same = PyObject_IsTrue(r);
    Py_DECREF(r);
    return same;
}

double solutionValue(PyObject* var) {
    PyObject* x = PyObject_GetAttr(var, names().x);
    // -1.0 can be a real value as well as the sign of an error, here and from PyFloat_AsDouble, so
    // callers need PyErr_Occurred to tell them apart.
    if (!x) return -1.0;
    const double v = PyFloat_AsDouble(x);
    Py_DECREF(x);
    return v;
}

// ---- calls -----------------------------------------------------------------------------

PyObject* callMethod(PyObject* self, PyObject* name, std::initializer_list<PyObject*> args) {
    // There is room for self and at most three arguments. The count n includes self, and the
    // offset flag permits the callee to overwrite stack[0] for a while, which is harmless in this
    // local array.
    PyObject* stack[4] = {self, nullptr, nullptr, nullptr};
    size_t n = 1;
    for (PyObject* a : args) stack[n++] = a;
    return PyObject_VectorcallMethod(name, stack, n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
}

int callVoid(PyObject* self, PyObject* name, std::initializer_list<PyObject*> args) {
    PyObject* r = callMethod(self, name, args);
    if (!r) return -1;
    Py_DECREF(r);
    return 0;
}

int printText(PyObject* text) {
    // Looked up at each call, so a replaced builtin print is the one used.
    PyObject* print = PyDict_GetItemString(PyEval_GetBuiltins(), "print");
    if (!print) {
        PyErr_SetString(PyExc_NameError, "name 'print' is not defined");
        return -1;
    }
    PyObject* r = PyObject_CallOneArg(print, text);
    if (!r) return -1;
    Py_DECREF(r);
    return 0;
}

PyObject* fixedText(double value) {
    // Six digits after the point whatever the locale: 2.5 gives "2.500000". The buffer belongs to
    // the caller and is freed with PyMem_Free.
    char* s = PyOS_double_to_string(value, 'f', 6, 0, nullptr);
    if (!s) return PyErr_NoMemory();
    PyObject* text = PyUnicode_FromString(s);
    PyMem_Free(s);
    return text;
}

// ---- type plumbing -------------------------------------------------------------------

PyObject* noneOr(int rc) {
    if (rc < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* allocateObject(PyTypeObject* type) {
    // An abstract class goes through object's own tp_new, which raises the usual TypeError for it;
    // calling tp_alloc directly would create an instance.
    if (!(type->tp_flags & Py_TPFLAGS_IS_ABSTRACT)) return type->tp_alloc(type, 0);
    return PyBaseObject_Type.tp_new(type, objects().emptyTuple, nullptr);
}

bool finalizeBeforeRelease(PyObject* self) {
    // True means the deallocator may go on. False means the finalizer stored a new reference and
    // the object lives again, so its fields must be left alone. One finalized earlier, for
    // instance by the collector, is not finalized twice.
    if (!Py_TYPE(self)->tp_finalize || PyObject_GC_IsFinalized(self)) return true;
    return PyObject_CallFinalizerFromDealloc(self) == 0;
}

int readyType(PyTypeObject* type, const TypeSlots& slots) {
    type->tp_name = slots.name;
    type->tp_basicsize = slots.size;
    // The collector flag obliges the type to supply traverse, and subclassing from Python is
    // allowed. The slots have to be filled before PyType_Ready, which inherits what is still empty
    // from the base.
    type->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = slots.traverse;
    type->tp_clear = slots.clear;
    type->tp_dealloc = slots.dealloc;
    type->tp_new = slots.allocate;
    type->tp_init = slots.init;
    type->tp_repr = slots.repr;
    type->tp_str = slots.str;
    type->tp_hash = PyObject_HashNotImplemented;  // == builds a constraint
    type->tp_methods = slots.methods;
    type->tp_as_number = slots.number;
    type->tp_richcompare = compareExpr;
    return PyType_Ready(type);
}

// ---- argument parsing -------------------------------------------------------------------

int parseArgs(const char* function, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
              std::initializer_list<const char*> names, Py_ssize_t required, PyObject** out) {
    const Py_ssize_t max = static_cast<Py_ssize_t>(names.size());
    if (nargs > max) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %zd positional arguments (%zd given)", function, max, nargs);
        return -1;
    }
    // The entries of out are borrowed from the call and null where nothing was given, so out needs
    // room for every name.
    for (Py_ssize_t i = 0; i < max; ++i) out[i] = i < nargs ? args[i] : nullptr;
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t slot = 0;
        for (const char* name : names) {
            if (PyUnicode_CompareWithASCIIString(key, name) == 0) break;
            ++slot;
        }
        if (slot == max) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function, key);
            return -1;
        }
        // A filled slot means that the argument came by position already, or twice by keyword.
        if (out[slot]) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%U'", function, key);
            return -1;
        }
        // In a vectorcall the keyword values follow the positional ones. With names a, b, c, one
        // positional argument and the keyword c, slot 2 takes args[1 + 0].
        out[slot] = args[nargs + k];
    }
    // The required names are the first ones in the list. Missing optional ones stay null for the
    // caller to fill in.
    for (Py_ssize_t i = 0; i < required; ++i) {
        if (!out[i]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %zd)", function,
                         names.begin()[i], i + 1);
            return -1;
        }
    }
    return 0;
}

}  // namespace expr
