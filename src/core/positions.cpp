// The shared table of position ints (see positions.h), and
//   _bridge.positions(n) -> [0, 1, ..., n - 1] of shared ints
#include "core/positions.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/bridge.h"

namespace {

// Positions beyond this are made afresh: the table is for model sizes.
constexpr Py_ssize_t kLimit = Py_ssize_t{1} << 28;

// The table is built on the first call. A null slot marks an int not made yet; a filled slot owns
// one reference.
std::vector<PyObject*>& table() {
    static std::vector<PyObject*> ints;
    return ints;
}

PyObject* positionList(PyObject*, PyObject* arg) {
    const Py_ssize_t n = PyLong_AsSsize_t(arg);
    if (n == -1 && PyErr_Occurred()) return nullptr;
    PyObject* list = PyList_New(n > 0 ? n : 0);
    for (Py_ssize_t i = 0; list && i < n; ++i) {
        PyObject* v = positions::get(i);
        if (!v) Py_CLEAR(list);
        else PyList_SET_ITEM(list, i, v);
    }
    return list;
}

PyMethodDef kMethods[] = {
    {"positions", positionList, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace

PyObject* positions::get(Py_ssize_t i) {
    std::vector<PyObject*>& ints = table();
    if (i < 0 || i >= kLimit) return PyLong_FromSsize_t(i);
    // Slots skipped over stay null until asked for: get(5) on an empty table makes six slots and
    // fills the last.
    if (static_cast<size_t>(i) >= ints.size()) {
        try {
            ints.resize(static_cast<size_t>(i) + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return PyErr_NoMemory();
        }
    }
    PyObject*& slot = ints[static_cast<size_t>(i)];
    if (!slot && !(slot = PyLong_FromSsize_t(i))) return nullptr;
    return Py_NewRef(slot);
}

void positions::reserve(Py_ssize_t n) {
    try {
        // A negative n turns into a huge size, for which reserve throws length_error; the handler
        // below takes that as it takes bad_alloc.
        table().reserve(static_cast<size_t>(std::min(n, kLimit)));
    } catch (const std::exception&) {
    }
}

void positions::trim() {
    std::vector<PyObject*>& ints = table();
    // A count of 1 is the table's own reference. Only null slots at the end are then cut off,
    // since a slot's index is its int: [0, null, 2, null] keeps three slots.
    for (PyObject*& slot : ints)
        if (slot && Py_REFCNT(slot) == 1) Py_CLEAR(slot);
    while (!ints.empty() && !ints.back()) ints.pop_back();
    ints.shrink_to_fit();
}
