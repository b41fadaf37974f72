// Marking of elements for removal: Model.remove and Model._removeone.
//
//   _bridge.removeitems(model, items, handleclasses, matrices)
//       takes `items` apart depth-first and marks every handle reached:
//       lists and tuples member by member, dicts by their values(), matrix
//       objects by the `flat` iterator of their element array; anything
//       else is marked as by removeone.  handleclasses is the tuple
//       (Var, Constr, SOS, QConstr, GenConstr); matrices a tuple of
//       (class, array attribute name) pairs, tried in order.  The first
//       failing item raises; the items before it stay marked.
//   _bridge.removeone(model, item, handleclasses)
//       marks one handle: its index n >= 0 becomes -n - 3, and a variable
//       or linear constraint sets the model's removal flag of its kind.
//       An already removed or marked handle (n <= -2) is left alone.
//
// The walk runs here because a removal list may hold every element of a
// large model.
#include "bridge/binding.h"
#include "cached.h"
#include "core/handletype.h"
#include "core/pyref.h"

namespace {

using Name = PyObject* cached::Names::*;

struct HandleKind {
    Name indexName;
    const char* what;  // in "Tried to remove <what> that does not exist"
    Name flagName;     // the model's removal flag, or null
};

// In the order of the handle classes passed in, which is the dispatch order.
constexpr HandleKind kKinds[] = {
    {&cached::Names::colno, "a variable", &cached::Names::modelDelVars},
    {&cached::Names::rowno, "a constraint", &cached::Names::modelDelConstrs},
    {&cached::Names::sosno, "an SOS", nullptr},
    {&cached::Names::qconstrno, "a quadratic constraint", nullptr},
    {&cached::Names::genconstrno, "a general constraint", nullptr},
};
constexpr Py_ssize_t kKindCount = sizeof kKinds / sizeof kKinds[0];

PyObject* failRemoval(const char* message) {
    PyRef code(PyLong_FromLong(-1));
    PyRef text(PyUnicode_FromString(message));
    if (code.p && text.p) raiseVordalError(code.p, text.p);
    return nullptr;
}

struct Removal {
    PyObject* model;
    PyObject* handleClasses;
    PyObject* matrices;  // may be null: no matrix classes
    const cached::Names& names = cached::names();

    // False with an exception set when the arguments are unusable.
    bool ready() const {
        if (!PyTuple_Check(handleClasses) || PyTuple_GET_SIZE(handleClasses) != kKindCount) {
            PyErr_SetString(PyExc_TypeError, "removal needs the five handle classes");
            return false;
        }
        if (matrices && !PyTuple_Check(matrices)) {
            PyErr_SetString(PyExc_TypeError, "removal needs a tuple of matrix classes");
            return false;
        }
        return true;
    }

    // The kind's position in handleClasses, -1 for no handle, -2 on error.
    Py_ssize_t kindOf(PyObject* item) const {
        for (Py_ssize_t k = 0; k < kKindCount; ++k) {
            const int is = PyObject_IsInstance(item, PyTuple_GET_ITEM(handleClasses, k));
            if (is) return is < 0 ? -2 : k;
        }
        return -1;
    }

    bool markOne(PyObject* item) const { return markKind(item, kindOf(item)); }

    bool markKind(PyObject* item, Py_ssize_t kind) const {
        if (kind == -2) return false;
        if (kind == -1) return failRemoval("Item to be removed not a Var, Constr, SOS, QConstr, or GenConstr");
        // A disposed model owns nothing, also not the handles it detached.
        PyRef own(PyObject_GetAttr(model, names.cmodel));
        if (!own.p) return false;
        if (own.p == Py_None) return failRemoval("Item to be removed is not in model");
        PyRef theirs(PyObject_GetAttr(item, names.cmodel));
        if (!theirs.p) return false;
        const int differs = PyObject_RichCompareBool(theirs.p, own.p, Py_NE);
        if (differs < 0) return false;
        if (differs) return failRemoval("Item to be removed is not in model");
        if (!checkModelIdle(own.p)) return false;

        const HandleKind& k = kKinds[kind];
        PyRef index(PyObject_GetAttr(item, names.*k.indexName));
        if (!index.p) return false;
        const long long n = PyLong_AsLongLong(index.p);
        if (n == -1 && PyErr_Occurred()) return false;
        if (n == -1) {
            char message[80];
            PyOS_snprintf(message, sizeof message, "Tried to remove %s that does not exist", k.what);
            return failRemoval(message);
        }
        if (n < -1) return true;
        PyRef mark(PyLong_FromLongLong(-n - 3));
        // Both stores land in the instance dictionary, as the classes' own
        // assignments of underscore names do.
        if (!mark.p || handletype::setField(item, names.*k.indexName, mark.p) < 0) return false;
        return !k.flagName || PyObject_GenericSetAttr(model, names.*k.flagName, Py_True) == 0;
    }

    bool walk(PyObject* items) const {
        // Handles of the five classes themselves are no containers: skip
        // the container tests for them.
        for (Py_ssize_t k = 0; k < kKindCount; ++k) {
            if (Py_TYPE(items) == reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(handleClasses, k))) {
                return markKind(items, k);
            }
        }
        int is = PyObject_IsInstance(items, reinterpret_cast<PyObject*>(&PyList_Type));
        if (!is) is = PyObject_IsInstance(items, reinterpret_cast<PyObject*>(&PyTuple_Type));
        if (is) return is > 0 && walkMembers(items);
        is = PyObject_IsInstance(items, reinterpret_cast<PyObject*>(&PyDict_Type));
        if (is) {
            if (is < 0) return false;
            PyRef values(PyObject_CallMethodNoArgs(items, names.values));
            return values.p && walkMembers(values.p);
        }
        for (Py_ssize_t k = 0; matrices && k < PyTuple_GET_SIZE(matrices); ++k) {
            PyObject* pair = PyTuple_GET_ITEM(matrices, k);
            if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) {
                PyErr_SetString(PyExc_TypeError, "removal needs (class, array name) pairs");
                return false;
            }
            is = PyObject_IsInstance(items, PyTuple_GET_ITEM(pair, 0));
            if (is) {
                if (is < 0) return false;
                PyRef array(PyObject_GetAttr(items, PyTuple_GET_ITEM(pair, 1)));
                PyRef flat(array.p ? PyObject_GetAttr(array.p, names.flat) : nullptr);
                return flat.p && walkMembers(flat.p);
            }
        }
        return markOne(items);
    }

    bool walkMembers(PyObject* iterable) const {
        if (Py_EnterRecursiveCall(" while taking apart the items to remove")) return false;
        PyRef iterator(PyObject_GetIter(iterable));
        bool ok = iterator.p != nullptr;
        while (ok) {
            PyRef item(PyIter_Next(iterator.p));
            if (!item.p) {
                ok = !PyErr_Occurred();
                break;
            }
            ok = walk(item.p);
        }
        Py_LeaveRecursiveCall();
        return ok;
    }
};

PyObject* removeItems(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("removeitems", 4, n)) return nullptr;
    const Removal removal{a[0], a[2], a[3]};
    if (!removal.ready() || !removal.walk(a[1])) return nullptr;
    Py_RETURN_NONE;
}

PyObject* removeOne(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("removeone", 3, n)) return nullptr;
    const Removal removal{a[0], a[2], nullptr};
    if (!removal.ready() || !removal.markOne(a[1])) return nullptr;
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("removeitems", removeItems),
    BRIDGE_FASTCALL("removeone", removeOne),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
