// Bulk kernels of a model's five handle lists, and capsule release.
//
// Element kinds are the attribute layer's codes: 1 variable, 2 linear
// constraint, 3 SOS, 4 quadratic constraint, 5 general constraint.  A
// handle's index attribute holds n >= 0 (position), -1 (pending), -2
// (removed) or n <= -3 (marked for removal at position -n - 3).
//
//   _bridge.makehandles(cls, kind, cmodel, count[, start]) -> [count new handles]
//       each holding cmodel and, for variables and linear constraints, its
//       position start + k as index (start 0 by default; a negative start
//       gives -1 to all); the other kinds -1, numbered by the next update
//   _bridge.updatehandles(model, kind, handles, numbered, removing) -> list
//       one kind's part of an update: the handles from position `numbered`
//       on (for variables and linear constraints; the others all) get their
//       positions, those before it hold theirs already,
//       marked elements are deleted one library call each, in list order,
//       and the list is compacted (a new list) and renumbered; a failing
//       deletion raises VordalError(code, model) at once
//   _bridge.detachhandles(kind, handles): every handle gets _cmodel None and
//       index -1, as a disposed model leaves them
//   _bridge.releasehandle(capsule) marks a capsule whose library object was freed
//   _bridge.trackhandle(handle): puts a handle the kernels made outside the
//       cycle collector's view back under it, once its own code stores a
//       value that may reference it
//   _bridge.handlekey(handle) -> int: the handle's address as a signed 64-bit
//       number, the key under which the callback entry point finds a model
#include <cstdint>

#include "bridge/kernels/handles.h"

#include "bridge/binding.h"
#include "cached.h"
#include "core/handletype.h"
#include "core/positions.h"
#include "core/pyref.h"

namespace {

using DeleteFn = int (*)(VDLmodel*, int, const int*);

struct KindInfo {
    PyObject* cached::Names::*indexName;
    DeleteFn del;
    bool numberedByCompaction;  // variables and linear constraints
};

const KindInfo* kindOf(long code) {
    static const KindInfo kinds[] = {
        {&cached::Names::colno, VDLdelvars, true},          {&cached::Names::rowno, VDLdelconstrs, true},
        {&cached::Names::sosno, VDLdelsos, false},          {&cached::Names::qconstrno, VDLdelqconstrs, false},
        {&cached::Names::genconstrno, VDLdelgenconstrs, false},
    };
    if (code >= 1 && code <= 5) return &kinds[code - 1];
    PyErr_Format(PyExc_ValueError, "unknown element kind %ld", code);
    return nullptr;
}

// Stored where the handles' own assignment of an underscore name puts it.
bool setIndex(PyObject* handle, PyObject* name, Py_ssize_t value) {
    return handletype::setIndex(handle, name, value) == 0;
}

PyObject* makeHandles(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (n != 5 && !binding::checkArgCount("makehandles", 4, n)) return nullptr;
    if (!PyType_Check(a[0])) {
        PyErr_SetString(PyExc_TypeError, "makehandles needs a class");
        return nullptr;
    }
    auto* cls = reinterpret_cast<PyTypeObject*>(a[0]);
    const long code = PyLong_AsLong(a[1]);
    const KindInfo* kind = kindOf(code);
    const Py_ssize_t count = PyLong_AsSsize_t(a[3]);
    const Py_ssize_t start = n == 5 ? PyLong_AsSsize_t(a[4]) : 0;
    if (!kind || PyErr_Occurred()) return nullptr;
    PyObject* list = PyList_New(count > 0 ? count : 0);
    const GcPause pause;  // the new handles form no cycles
    for (Py_ssize_t k = 0; list && k < count; ++k) {
        PyObject* handle = handles::make(cls, static_cast<handles::Kind>(code), a[2],
                                         kind->numberedByCompaction && start >= 0 ? start + k : -1);
        if (!handle) {
            Py_CLEAR(list);
            break;
        }
        PyList_SET_ITEM(list, k, handle);
    }
    return list;
}

// Positions from `start` on, marked handles left alone.
bool number(PyObject* list, PyObject* name, Py_ssize_t start) {
    for (Py_ssize_t i = start; i < PyList_GET_SIZE(list); ++i) {
        long index;
        if (!handletype::getIndex(PyList_GET_ITEM(list, i), name, &index)) return false;
        if (index >= -2 && !setIndex(PyList_GET_ITEM(list, i), name, i)) return false;
    }
    return true;
}

bool hasMarks(PyObject* list, PyObject* name, bool* found) {
    *found = false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list) && !*found; ++i) {
        long index;
        if (!handletype::getIndex(PyList_GET_ITEM(list, i), name, &index)) return false;
        *found = index <= -2;
    }
    return true;
}

// The list without its marked and removed handles; each marked element is
// deleted by its own library call with its index before this update.
PyObject* compact(PyObject* owner, VDLmodel* model, const KindInfo& kind, PyObject* list, PyObject* name) {
    PyObject* kept = PyList_New(0);
    for (Py_ssize_t i = 0; kept && i < PyList_GET_SIZE(list); ++i) {
        PyObject* handle = PyList_GET_ITEM(list, i);
        long index;
        bool ok = handletype::getIndex(handle, name, &index);
        if (ok && index < -2) {
            const int position = static_cast<int>(-(3 + index));
            if (const int rc = kind.del(model, 1, &position)) {
                PyObject* code = PyLong_FromLong(rc);
                if (code) raiseVordalError(code, owner);
                Py_XDECREF(code);
                ok = false;
            } else {
                ok = setIndex(handle, name, -2);
            }
        } else if (ok && index >= -1) {
            ok = (!kind.numberedByCompaction || setIndex(handle, name, PyList_GET_SIZE(kept))) &&
                 PyList_Append(kept, handle) == 0;
        }
        if (!ok) Py_CLEAR(kept);
    }
    return kept;
}

PyObject* updateHandles(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("updatehandles", 5, n)) return nullptr;
    PyObject* owner = a[0];
    PyObject* list = a[2];
    const KindInfo* kind = kindOf(PyLong_AsLong(a[1]));
    const Py_ssize_t numbered = PyLong_AsSsize_t(a[3]);
    const int removing = PyObject_IsTrue(a[4]);
    if (!kind || (numbered == -1 && PyErr_Occurred()) || removing < 0) return nullptr;
    if (!PyList_Check(list)) {
        PyErr_SetString(PyExc_TypeError, "updatehandles needs a list");
        return nullptr;
    }
    PyObject* cmodel = PyObject_GetAttrString(owner, "_cmodel");
    if (!cmodel) return nullptr;
    VDLmodel* model = nullptr;
    const bool live_model = binding::toHandle(cmodel, &model);
    Py_DECREF(cmodel);
    if (!live_model) return nullptr;
    PyObject* name = cached::names().*kind->indexName;
    PyObject* result = nullptr;
    if (kind->numberedByCompaction) {
        if (number(list, name, numbered)) result = removing ? compact(owner, model, *kind, list, name) : Py_NewRef(list);
    } else {
        bool marked;
        if (hasMarks(list, name, &marked)) result = marked ? compact(owner, model, *kind, list, name) : Py_NewRef(list);
        if (result && !number(result, name, 0)) Py_CLEAR(result);
    }
    return result;
}

PyObject* detachHandles(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("detachhandles", 2, n)) return nullptr;
    const KindInfo* kind = kindOf(PyLong_AsLong(a[0]));
    if (!kind) return nullptr;
    PyObject* seq = PySequence_Fast(a[1], "handles must be a sequence");
    PyObject* const cmodelName = cached::names().cmodel;
    PyObject* const indexName = cached::names().*kind->indexName;
    bool ok = seq != nullptr;
    for (Py_ssize_t k = 0; ok && k < PySequence_Fast_GET_SIZE(seq); ++k) {
        PyObject* handle = PySequence_Fast_GET_ITEM(seq, k);
        ok = handletype::setField(handle, cmodelName, Py_None) == 0 && setIndex(handle, indexName, -1);
    }
    Py_XDECREF(seq);
    if (!ok) return nullptr;
    Py_RETURN_NONE;
}

PyObject* releaseHandleFn(PyObject*, PyObject* capsule) {
    releaseHandle(capsule);
    positions::trim();
    Py_RETURN_NONE;
}

PyObject* handleKey(PyObject*, PyObject* handle) {
    return PyLong_FromLongLong(static_cast<long long>(reinterpret_cast<intptr_t>(unwrapHandle(handle))));
}

PyObject* trackHandle(PyObject*, PyObject* handle) {
    if (PyObject_IS_GC(handle) && !PyObject_GC_IsTracked(handle)) PyObject_GC_Track(handle);
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("makehandles", makeHandles),
    BRIDGE_FASTCALL("updatehandles", updateHandles),
    BRIDGE_FASTCALL("detachhandles", detachHandles),
    {"releasehandle", releaseHandleFn, METH_O, nullptr},
    {"handlekey", handleKey, METH_O, nullptr},
    {"trackhandle", trackHandle, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace

PyObject* handles::make(PyTypeObject* cls, Kind code, PyObject* cmodel, Py_ssize_t index) {
    const KindInfo* kind = kindOf(code);
    if (!kind) return nullptr;
    if (handletype::isCompactClass(cls)) return handletype::make(cls, cmodel, index);
    PyObject* handle = cls->tp_new(cls, cached::objects().emptyTuple, nullptr);
    if (!handle) return nullptr;
    if (handletype::setField(handle, cached::names().cmodel, cmodel) < 0 ||
        !setIndex(handle, cached::names().*kind->indexName, index)) {
        Py_DECREF(handle);
        return nullptr;
    }
    return handle;
}
