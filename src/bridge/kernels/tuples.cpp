// Bulk kernels of the tuple containers: the selection index and the
// neighbour maps of a tuplelist, one pass over its items each; the position
// map of a tupledict and a tupledict built in key order, each sized once.
#include <algorithm>
#include <utility>
#include <vector>

#include "bridge/binding.h"
#include "cached.h"
#include "core/bridge.h"
#include "core/heap.h"
#include "core/positions.h"
#include "core/pyref.h"

namespace {

using Ref = PyRef;

// True when the pending error is an IndexError (then cleared): such an item
// is left out of the index.
bool skippable() {
    if (!PyErr_ExceptionMatches(PyExc_IndexError)) return false;
    PyErr_Clear();
    return true;
}

// Files one item under its key: appends to the key's list, or starts one.
// Returns 0, or -1 with an exception set.
int fileItem(PyObject* index, PyObject* key, PyObject* item) {
    PyObject* bucket = PyDict_GetItemWithError(index, key);  // borrowed
    if (bucket) return PyList_Append(bucket, item);
    if (PyErr_Occurred()) return -1;
    Ref fresh(PyList_New(1));
    if (!fresh.p) return -1;
    Py_INCREF(item);
    PyList_SET_ITEM(fresh.p, 0, item);
    return PyDict_SetItem(index, key, fresh.p);
}

// tuplelist_group(items, getkey) -> dict key -> list of items, in list order.
// getkey None keys each item by itself.  An IndexError while computing a key
// or filing an item leaves that item out; any other error propagates.
PyObject* group(PyObject*, PyObject* args) {
    PyObject* items;
    PyObject* getkey;
    if (!PyArg_ParseTuple(args, "O!O:tuplelist_group", &PyList_Type, &items, &getkey)) return nullptr;
    const bool identity = getkey == Py_None;
    GcPause pause;
    Ref index(PyDict_New());
    if (!index.p) return nullptr;
    // The size is read on every step: a key function may change the list.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items); ++i) {
        PyObject* borrowed = PyList_GET_ITEM(items, i);
        Ref item(Py_NewRef(borrowed));
        Ref key(identity ? Py_NewRef(borrowed) : PyObject_CallOneArg(getkey, borrowed));
        if (!key.p || fileItem(index.p, key.p, item.p) < 0) {
            if (skippable()) continue;
            return nullptr;
        }
    }
    return index.release();
}

// tuplelist_neighbours(items, step, cyclic) -> dict item -> item `step`
// places away (-1 before, +1 after); cyclic wraps around the ends.  A later
// pair replaces an earlier one for equal items; when that loses entries the
// map is refused with KeyError "Duplicate values in tupledict".
PyObject* neighbours(PyObject*, PyObject* args) {
    PyObject* items;
    Py_ssize_t step;
    int cyclic;
    if (!PyArg_ParseTuple(args, "O!np:tuplelist_neighbours", &PyList_Type, &items, &step, &cyclic)) return nullptr;
    Ref map(PyDict_New());
    if (!map.p) return nullptr;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items); ++i) {
        const Py_ssize_t n = PyList_GET_SIZE(items);
        Py_ssize_t j = i + step;
        if (j < 0 || j >= n) {
            if (!cyclic) continue;
            j = ((j % n) + n) % n;
        }
        Ref item(Py_NewRef(PyList_GET_ITEM(items, i)));
        Ref neighbour(Py_NewRef(PyList_GET_ITEM(items, j)));
        if (PyDict_SetItem(map.p, item.p, neighbour.p) < 0) return nullptr;
    }
    const Py_ssize_t n = PyList_GET_SIZE(items);
    const Py_ssize_t expected = cyclic ? n : (n > 0 ? n - 1 : 0);
    if (PyDict_GET_SIZE(map.p) != expected) {
        PyErr_SetString(PyExc_KeyError, "Duplicate values in tupledict");
        return nullptr;
    }
    return map.release();
}

// True when the position map holds exactly the list's items, in list
// order, at the positions 0, 1, 2, ...: the sort would change nothing.  The
// test compares objects by identity and reads no hash, so a family of
// variables whose order was set from its own key list costs one pass.
bool inPositionOrder(PyObject* list, PyObject* positions) {
    if (PyDict_GET_SIZE(positions) != PyList_GET_SIZE(list)) return false;
    Py_ssize_t at = 0, i = 0;
    PyObject *key, *value;
    while (PyDict_Next(positions, &at, &key, &value)) {
        if (i >= PyList_GET_SIZE(list) || PyList_GET_ITEM(list, i) != key || !PyLong_CheckExact(value))
            return false;
        const Py_ssize_t position = PyLong_AsSsize_t(value);
        if (position != i) {
            PyErr_Clear();  // an overflowing position is simply not i
            return false;
        }
        ++i;
    }
    return true;
}

// _bridge.sortbyposition(keys, positions, unpositioned) -> bool: sorts the
// list `keys` in place, stably, by each key's entry in the dict `positions`,
// `unpositioned` for a key without one: the order list.sort(key=...) gives
// with those sort values.  False, with the list untouched, when a sort value
// is not exactly an int (the caller then sorts in Python).
PyObject* sortByPosition(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("sortbyposition", 3, n)) return nullptr;
    PyObject *list = a[0], *positions = a[1];
    if (!PyList_Check(list) || !PyDict_Check(positions)) {
        PyErr_SetString(PyExc_TypeError, "sortbyposition needs a list and a dict");
        return nullptr;
    }
    const Py_ssize_t size = PyList_GET_SIZE(list);
    if (inPositionOrder(list, positions)) Py_RETURN_TRUE;
    struct Held {  // strong references to the items read, released at exit
        std::vector<PyObject*> p;
        ~Held() {
            for (PyObject* o : p) Py_DECREF(o);
        }
    } items;
    std::vector<std::pair<Py_ssize_t, Py_ssize_t>> ranked;  // (sort value, place)
    items.p.reserve(static_cast<size_t>(size));
    ranked.reserve(static_cast<size_t>(size));
    for (Py_ssize_t i = 0; i < size && i < PyList_GET_SIZE(list); ++i) {
        items.p.push_back(Py_NewRef(PyList_GET_ITEM(list, i)));
        PyObject* rank = PyDict_GetItemWithError(positions, items.p.back());
        if (!rank && PyErr_Occurred()) return nullptr;
        if (!rank) rank = a[2];
        if (!PyLong_CheckExact(rank)) Py_RETURN_FALSE;
        const Py_ssize_t value = PyLong_AsSsize_t(rank);
        if (value == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            Py_RETURN_FALSE;
        }
        ranked.emplace_back(value, i);
    }
    // The lookups may run the keys' own comparisons: the list must still
    // hold what was read.
    bool unchanged = PyList_GET_SIZE(list) == size && static_cast<Py_ssize_t>(items.p.size()) == size;
    for (Py_ssize_t i = 0; unchanged && i < size; ++i) unchanged = PyList_GET_ITEM(list, i) == items.p[i];
    if (!unchanged) {
        PyErr_SetString(PyExc_RuntimeError, "list changed while its keys were ranked");
        return nullptr;
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    // The same objects in a new order: every list reference stays counted.
    for (Py_ssize_t i = 0; i < size; ++i) PyList_SET_ITEM(list, i, items.p[static_cast<size_t>(ranked[i].second)]);
    Py_RETURN_TRUE;
}

// True when item i of `seq` may be read from its storage directly: a list or
// tuple whose item lookup is the built-in one.
bool directItems(PyObject* seq) {
    const PyMappingMethods* own = Py_TYPE(seq)->tp_as_mapping;
    if (PyList_Check(seq)) return own && own->mp_subscript == PyList_Type.tp_as_mapping->mp_subscript;
    if (PyTuple_Check(seq)) return own && own->mp_subscript == PyTuple_Type.tp_as_mapping->mp_subscript;
    return false;
}

// {ord[i]: i for i in range(len(ord))}, filled in that order (a repeated
// item keeps its first place in the dict and takes its last index), with
// the shared position ints.  `ord` is any sequence with a length and integer
// item lookup; their errors pass unchanged.
PyObject* buildPositionMap(PyObject* ord) {
    const Py_ssize_t n = PyObject_Length(ord);
    if (n < 0) return nullptr;
    // The public C API has no presized dict: the map grows as entries come,
    // and the family's caller hands the freed tables back (core/heap.h).
    Ref map(PyDict_New());
    if (!map.p) return nullptr;
    const bool direct = directItems(ord);
    for (Py_ssize_t i = 0; i < n; ++i) {
        Ref position(positions::get(i));
        if (!position.p) return nullptr;
        // Read once per step: the sequence may shrink under a key's __hash__.
        const Py_ssize_t size = direct ? PySequence_Fast_GET_SIZE(ord) : n;
        if (direct && i >= size) {
            PyErr_SetString(PyExc_IndexError,
                            PyList_Check(ord) ? "list index out of range" : "tuple index out of range");
            return nullptr;
        }
        Ref item(direct ? Py_NewRef(PySequence_Fast_ITEMS(ord)[i]) : PyObject_GetItem(ord, position.p));
        if (!item.p || PyDict_SetItem(map.p, item.p, position.p) < 0) return nullptr;
    }
    return map.release();
}

// _bridge.positionmap(ord) -> the position map that tupledict.setord installs.
PyObject* positionMap(PyObject*, PyObject* ord) { return buildPositionMap(ord); }

// _bridge.orderedtupledict(cls, keys, values) -> what cls(zip(keys, values))
// followed by setord(keys) gives, for lists keys and values of one length:
// the class is called with the position map (its table is copied whole),
// every value is then stored over its key's position, which keeps the
// insertion order, and the map becomes the position map.  The model's
// builders return their key families this way: the dict is a copy of the
// map's table and never grows.
PyObject* orderedTupledict(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("orderedtupledict", 3, n)) return nullptr;
    PyObject *keys = a[1], *values = a[2];
    if (!PyList_CheckExact(keys) || !PyList_CheckExact(values) || PyList_GET_SIZE(keys) != PyList_GET_SIZE(values)) {
        PyErr_SetString(PyExc_TypeError, "orderedtupledict needs two lists of one length");
        return nullptr;
    }
    // The family's rows or columns were just added, and a large position map
    // grows through smaller tables: neither leftover should stay resident
    // under the family's two tables.
    const auto size = static_cast<size_t>(PyList_GET_SIZE(keys));
    heap::releaseAfterBulk(size);
    Ref map(buildPositionMap(keys));
    if (!map.p) return nullptr;
    heap::releaseAfterBulk(size);
    Ref result(PyObject_CallOneArg(a[0], map.p));
    if (!result.p) return nullptr;
    if (!PyDict_Check(result.p)) {
        PyErr_SetString(PyExc_TypeError, "orderedtupledict needs a dict class");
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(keys) && i < PyList_GET_SIZE(values); ++i) {
        Ref key(Py_NewRef(PyList_GET_ITEM(keys, i)));
        Ref value(Py_NewRef(PyList_GET_ITEM(values, i)));
        if (PyDict_SetItem(result.p, key.p, value.p) < 0) return nullptr;
    }
    if (PyObject_SetAttr(result.p, cached::names().tupledictPositions, map.p) < 0) return nullptr;
    return result.release();
}

PyMethodDef kMethods[] = {
    {"tuplelist_group", group, METH_VARARGS, nullptr},
    {"tuplelist_neighbours", neighbours, METH_VARARGS, nullptr},
    BRIDGE_FASTCALL("sortbyposition", sortByPosition),
    {"positionmap", positionMap, METH_O, nullptr},
    BRIDGE_FASTCALL("orderedtupledict", orderedTupledict),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
