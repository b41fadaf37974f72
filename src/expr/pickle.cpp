// Pickle state of LinExpr and QuadExpr: the reduce values, the state setters
// and the module-level reconstructors. The reconstructor names, the field
// order of the state and the layout checksums are a persistent format.
#include "expr/expr.h"
#include "module.h"

using namespace expr;

namespace {

// What differs between the two types' pickle formats.
struct Layout {
    // The type is held as an accessor function, so these constant tables store only a function
    // address and the type object is looked up when a pickle is loaded.
    PyTypeObject* (*type)();
    const char* reconstructor;
    // This value goes into new pickles. In both tables it equals accepted[0], so whatever
    // reduceValue writes passes the checksum test in unpickle.
    long emitted;         // MD5-based checksum of the field names
    // A pickle carrying any one of these loads, and its state is then read in the same field order
    // whichever one matched.
    long accepted[3];     // MD5, SHA-256 and SHA-1 based
    const char* mismatch; // PickleError text, %x = received checksum
    // Serves both as the smallest item count checkItemCount takes and as the index where
    // updateDict looks for the dict. With 4 fields, a LinExpr state of five items has its dict at
    // index 4.
    Py_ssize_t fields;    // state items before the optional instance dict
};

const Layout kLin = {
    linExprType, "__pyx_unpickle_LinExpr", 0x48e5078, {0x48e5078, 0xdfd0361, 0xb50ec08},
    "Incompatible checksums (0x%x vs (0x48e5078, 0xdfd0361, 0xb50ec08) = (_coeffs, _constant, _continue, _vars))", 4};
const Layout kQuad = {
    quadExprType, "__pyx_unpickle_QuadExpr", 0x5f8c98f, {0x5f8c98f, 0x9dece5a, 0xea41dcd},
    "Incompatible checksums (0x%x vs (0x5f8c98f, 0x9dece5a, 0xea41dcd) = (__linexpr, _coeffs, _continue, _vars1, "
    "_vars2))",
    5};

// The object's __dict__, None when it has none, null on another error.
PyObject* instanceDict(PyObject* self) {
    PyObject* dict = PyObject_GetAttr(self, names().dict);
    // Only a missing attribute counts as having no dict; other errors go on to the caller. The
    // None result is a new reference like a real dict, so callers release both the same way.
    if (dict || !PyErr_ExceptionMatches(PyExc_AttributeError)) return dict;
    PyErr_Clear();
    Py_RETURN_NONE;
}

// (reconstructor, (class, checksum, None), state), or the state inside the
// arguments when the object holds no object field and no dict.
PyObject* reduceValue(PyObject* self, const Layout& layout, PyObject* state, bool anyField) {
    // This function takes over the caller's reference to state, so each early return has to
    // release it. The reconstructor is a borrowed reference from the module namespace, found by
    // name because pickle stores functions by name.
    PyObject* ns = moduleNamespace();
    PyObject* reconstructor = ns ? PyDict_GetItemString(ns, layout.reconstructor) : nullptr;
    if (!reconstructor) {
        Py_DECREF(state);
        PyErr_Format(PyExc_NameError, "name '%s' is not defined", layout.reconstructor);
        return nullptr;
    }
    PyObject* dict = instanceDict(self);
    if (!dict) {
        Py_DECREF(state);
        return nullptr;
    }
    // Tuples cannot grow, so the dict is added by building a longer tuple and dropping the old
    // one. A LinExpr state becomes (coeffs, constant, cont, vars, dict).
    if (dict != Py_None) {
        PyObject* extra = PyTuple_Pack(1, dict);
        PyObject* longer = extra ? PySequence_Concat(state, extra) : nullptr;
        Py_XDECREF(extra);
        Py_DECREF(state);
        if (!(state = longer)) {
            Py_DECREF(dict);
            return nullptr;
        }
    }
    // State given as the third item is applied after pickle has recorded the new object, so a dict
    // or field that leads back to the object can be restored. State inside the arguments has to be
    // complete before the object exists, which suits only a state without such references.
    const bool apart = dict != Py_None || anyField;
    Py_DECREF(dict);
    PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(self));
    // The N format hands the state reference to the result, which is why state is not released
    // here, while O adds references to the borrowed reconstructor and class.
    PyObject* result = apart ? Py_BuildValue("(O(OlO)N)", reconstructor, cls, layout.emitted, Py_None, state)
                             : Py_BuildValue("(O(OlN))", reconstructor, cls, layout.emitted, state);
    return result;
}

int expectList(PyObject* item) {
    // None passes because the fields of an object that was never constructed hold None. A list
    // subclass is refused, unlike in expectExpr, where subclasses of the type are accepted.
    if (item == Py_None || PyList_CheckExact(item)) return 0;
    PyErr_Format(PyExc_TypeError, "Expected %.16s, got %.200s", "list", Py_TYPE(item)->tp_name);
    return -1;
}

int expectExpr(PyObject* item, PyTypeObject* type) {
    if (item == Py_None || PyObject_TypeCheck(item, type)) return 0;
    PyErr_Format(PyExc_TypeError, "Cannot convert %.200s to %.200s", Py_TYPE(item)->tp_name, type->tp_name);
    return -1;
}

int expectTuple(PyObject* state) {
    if (PyTuple_CheckExact(state)) return 0;
    PyErr_Format(PyExc_TypeError, "Expected %.16s, got %.200s", "tuple", Py_TYPE(state)->tp_name);
    return -1;
}

// Term lists all None, or all lists of one length.
int checkTermLists(PyObject* obj, std::initializer_list<PyObject*> lists) {
    // Each list is compared with the first, so a mix of None and lists is refused whichever comes
    // first, as are [1.0, 2.0] with [x]. The arguments must have passed expectList already,
    // because PyList_GET_SIZE does no type check.
    const PyObject* first = *lists.begin();
    for (PyObject* l : lists) {
        const bool same = first == Py_None ? l == Py_None
                                           : l != Py_None && PyList_GET_SIZE(l) == PyList_GET_SIZE(first);
        if (!same) {
            PyErr_Format(PyExc_ValueError, "%s state has term lists of different lengths", Py_TYPE(obj)->tp_name);
            return -1;
        }
    }
    return 0;
}

int checkItemCount(PyObject* obj, PyObject* state, const Layout& layout) {
    const Py_ssize_t n = PyTuple_GET_SIZE(state);
    // A longer state is accepted: the item just after the fields is the instance dict, and items
    // beyond that are ignored.
    if (n >= layout.fields) return 0;
    PyErr_Format(PyExc_ValueError, "%s state has %zd items, expected %zd", Py_TYPE(obj)->tp_name, n, layout.fields);
    return -1;
}

// The continuation must end without reaching obj (it would never end).
int checkChain(PyObject* obj, PyObject* cont) {
    // The collected nodes are not used here; only the result of the walk matters. It is the same
    // walk that flattening uses later, so a continuation accepted here has been followed to its
    // end once.
    Chain chain;
    return collectChain(obj, cont, chain);
}

// The instance dict updated from the item after the fields, when both exist.
int updateDict(PyObject* obj, PyObject* state, const Layout& layout) {
    if (PyTuple_GET_SIZE(state) <= layout.fields) return 0;
    PyObject* dict = instanceDict(obj);
    if (!dict) return -1;
    // The update merges: keys that the object already has and the state lacks stay in place. An
    // object without a dict skips the item without an error.
    const int rc = dict == Py_None ? 0 : callVoid(dict, names().update, {PyTuple_GET_ITEM(state, layout.fields)});
    Py_DECREF(dict);
    return rc;
}

void setField(PyObject** field, PyObject* value) {
    // The value is borrowed from the state tuple and replaceField takes over a reference, so one
    // is added first. Adding it before the swap also keeps the value alive when the field already
    // holds that same object.
    Py_INCREF(value);
    replaceField(field, value);
}

// Every check comes before the first change; the dict is updated last
// among the fallible steps, so a refused state leaves the fields as they were.
int applyLinState(PyObject* obj, PyObject* state) {
    if (checkItemCount(obj, state, kLin) < 0) return -1;
    // These are borrowed references, valid while the caller holds the state tuple. The index of
    // each field is part of the stored format, so reordering them would misread existing pickles.
    PyObject* coeffs = PyTuple_GET_ITEM(state, 0);
    PyObject* cont = PyTuple_GET_ITEM(state, 2);
    PyObject* vars = PyTuple_GET_ITEM(state, 3);
    if (expectList(coeffs) < 0) return -1;
    const double constant = PyFloat_AsDouble(PyTuple_GET_ITEM(state, 1));
    // The value -1.0 is both a legal constant and the error result of PyFloat_AsDouble, so only a
    // pending exception tells them apart.
    if (constant == -1.0 && PyErr_Occurred()) return -1;
    // The order of this chain matters: the list types are checked before their sizes are read,
    // cont is checked before it is followed, and updateDict stands last because it is the first
    // step that changes the object.
    if (expectExpr(cont, linExprType()) < 0 || expectList(vars) < 0 || checkTermLists(obj, {coeffs, vars}) < 0 ||
        checkChain(obj, cont) < 0 || updateDict(obj, state, kLin) < 0)
        return -1;
    // The object takes the very lists held in the state, not copies, so a caller who keeps the
    // state tuple shares them with the object.
    LinExprObject* e = asLin(obj);
    setField(&e->coeffs, coeffs);
    e->constant = constant;
    setField(&e->cont, cont);
    setField(&e->vars, vars);
    return 0;
}

int applyQuadState(PyObject* obj, PyObject* state) {
    if (checkItemCount(obj, state, kQuad) < 0) return -1;
    PyObject* item[5];
    // The indexes stand for linexpr, coeffs, cont, vars1 and vars2. Reading five items relies on
    // the count check just above.
    for (Py_ssize_t i = 0; i < 5; ++i) item[i] = PyTuple_GET_ITEM(state, i);
    if (expectExpr(item[0], linExprType()) < 0 || expectList(item[1]) < 0 || expectExpr(item[2], quadExprType()) < 0 ||
        expectList(item[3]) < 0 || expectList(item[4]) < 0 || checkTermLists(obj, {item[1], item[3], item[4]}) < 0)
        return -1;
    // The linear part and the term lists are either all present or all None, as in an object never
    // constructed. Testing coeffs alone is enough, since checkTermLists has already made the three
    // lists agree.
    if ((item[0] == Py_None) != (item[1] == Py_None)) {
        PyErr_Format(PyExc_ValueError, "%s state has a linear part without term lists, or the reverse",
                     Py_TYPE(obj)->tp_name);
        return -1;
    }
    if (checkChain(obj, item[2]) < 0 || updateDict(obj, state, kQuad) < 0) return -1;
    QuadExprObject* q = asQuad(obj);
    setField(&q->linexpr, item[0]);
    setField(&q->coeffs, item[1]);
    setField(&q->cont, item[2]);
    setField(&q->vars1, item[3]);
    setField(&q->vars2, item[4]);
    return 0;
}

PyObject* setState(PyObject* self, PyObject* state, int (*apply)(PyObject*, PyObject*)) {
    // None gets Python's own subscripting message here. In unpickle a None state is valid instead
    // and means that no state was passed along.
    if (state == Py_None) {
        PyErr_SetString(PyExc_TypeError, "'NoneType' object is not subscriptable");
        return nullptr;
    }
    if (expectTuple(state) < 0 || apply(self, state) < 0) return nullptr;
    Py_RETURN_NONE;
}

// type.__new__ of the native type on `type`, then the state setter.
PyObject* unpickle(const Layout& layout, int (*apply)(PyObject*, PyObject*), PyObject* const* args,
                   Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[3];
    if (parseArgs(layout.reconstructor, args, nargs, kwnames, {"type", "checksum", "state"}, 3, a) < 0)
        return nullptr;
    // Accepts integers and objects with __index__, but not floats. The resulting int object is
    // kept until the end of the check because the mismatch message formats it with %x.
    PyObject* checksum = PyNumber_Index(a[1]);
    if (!checksum) return nullptr;
    int overflow = 0;
    const long value = PyLong_AsLongAndOverflow(checksum, &overflow);
    // Overflow is reported through the flag without an exception, so the error is set here. The
    // range test also matters where long has 64 bits: 2147483648 fits such a long but is refused.
    if (overflow || value > INT32_MAX || value < INT32_MIN) {
        Py_DECREF(checksum);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_OverflowError, "value too large to convert to int");
        return nullptr;
    }
    if (value != layout.accepted[0] && value != layout.accepted[1] && value != layout.accepted[2]) {
        // Each step runs only if the one before succeeded. If one fails, message stays null and
        // the exception from that step is what the caller sees.
        PyObject* pickle = PyImport_ImportModule("pickle");
        PyObject* error = pickle ? PyObject_GetAttrString(pickle, "PickleError") : nullptr;
        PyObject* format = error ? PyUnicode_FromString(layout.mismatch) : nullptr;
        PyObject* message = format ? PyUnicode_Format(format, checksum) : nullptr;
        if (message) PyErr_SetObject(error, message);
        for (PyObject* o : {pickle, error, format, message, checksum}) Py_XDECREF(o);
        return nullptr;
    }
    Py_DECREF(checksum);
    PyTypeObject* base = layout.type();
    // The class comes from the pickle data, and the allocator below treats instances as this
    // native layout, so an unrelated type has to be refused first. PyType_Check comes before the
    // cast because a[0] may be any object.
    if (!PyType_Check(a[0]) || !PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(a[0]), base)) {
        PyErr_Format(PyExc_TypeError, "%s() needs %s or a subclass of it, not %R", layout.reconstructor,
                     base->tp_name, a[0]);
        return nullptr;
    }
    // Calling the native slot directly means that neither a subclass __new__ nor an __init__ runs;
    // the fields are filled from the state alone.
    PyObject* obj = base->tp_new(reinterpret_cast<PyTypeObject*>(a[0]), objects().emptyTuple, nullptr);
    // A None state leaves the object as allocated. That is the form reduceValue gives when the
    // state travels as the third item, and pickle then applies it through the state setter.
    if (obj && a[2] != Py_None && (expectTuple(a[2]) < 0 || apply(obj, a[2]) < 0)) Py_CLEAR(obj);
    return obj;
}

PyObject* unpickleLin(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return unpickle(kLin, applyLinState, args, nargs, kwnames);
}

PyObject* unpickleQuad(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return unpickle(kQuad, applyQuadState, args, nargs, kwnames);
}

#define UNPICKLE_DOC(kind)                                                                                       \
    "Rebuilds a pickled " kind " from its class, layout checksum and state.\n\n"                                \
    "The class must be " kind " or a subclass, and the state must have the\n"                                  \
    "pickled field layout; anything else raises TypeError or ValueError.\n"                                     \
    "Like every pickle load, this runs whatever the pickle data names:\n"                                       \
    "unpickling data from an untrusted source is unsafe."

// The function takes four parameters while PyCFunction has two, so it is cast by way of a plain
// function pointer. The method flags tell the interpreter which signature to call it with, and
// must match it.
PyMethodDef kUnpickleLin = {"__pyx_unpickle_LinExpr", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(unpickleLin)),
                            METH_FASTCALL | METH_KEYWORDS, UNPICKLE_DOC("LinExpr")};
PyMethodDef kUnpickleQuad = {"__pyx_unpickle_QuadExpr",
                             reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(unpickleQuad)),
                             METH_FASTCALL | METH_KEYWORDS, UNPICKLE_DOC("QuadExpr")};

}  // namespace

namespace expr {

PyObject* linReduce(PyObject* self, PyObject*) {
    LinExprObject* e = asLin(self);
    // The constant is left out of this test because it is a plain double and cannot refer to other
    // objects.
    const bool anyField = e->coeffs != Py_None || e->cont != Py_None || e->vars != Py_None;
    PyObject* state = Py_BuildValue("(OdOO)", e->coeffs, e->constant, e->cont, e->vars);
    return state ? reduceValue(self, kLin, state, anyField) : nullptr;
}

PyObject* linSetState(PyObject* self, PyObject* state) { return setState(self, state, applyLinState); }

PyObject* quadReduce(PyObject* self, PyObject*) {
    QuadExprObject* q = asQuad(self);
    bool anyField = false;
    for (PyObject* f : {q->linexpr, q->coeffs, q->cont, q->vars1, q->vars2}) anyField = anyField || f != Py_None;
    PyObject* state = Py_BuildValue("(OOOOO)", q->linexpr, q->coeffs, q->cont, q->vars1, q->vars2);
    return state ? reduceValue(self, kQuad, state, anyField) : nullptr;
}

PyObject* quadSetState(PyObject* self, PyObject* state) { return setState(self, state, applyQuadState); }

}  // namespace expr

PyMethodDef* linExprReconstructorDef() { return &kUnpickleLin; }

PyMethodDef* quadExprReconstructorDef() { return &kUnpickleQuad; }
