#include "bridge/kernels/fastpath.h"

#include "cached.h"
#include "core/pyref.h"

namespace fastpath {

PyObject* quietField(PyObject* o, PyObject* name) {
    PyObject* v = PyObject_GenericGetAttr(o, name);
    if (!v) PyErr_Clear();
    return v;
}

bool HandleList::load(PyObject* model, PyObject* listName) {
    PyRef list(quietField(model, listName)), mode(quietField(model, cached::names().modelUpdateMode));
    if (!list.p || !PyList_CheckExact(list.p) || !mode.p || !PyLong_CheckExact(mode.p)) return false;
    const long updateMode = PyLong_AsLong(mode.p);
    if (updateMode == -1) {
        PyErr_Clear();
        return false;
    }
    Py_XSETREF(list_, list.release());
    updateMode_ = updateMode;
    return true;
}

PyObject* HandleList::appendNew(PyTypeObject* cls, handles::Kind kind, PyObject* cmodel) {
    PyRef handle(handles::make(cls, kind, cmodel, updateMode_ == 1 ? PyList_GET_SIZE(list_) : -1));
    if (!handle.p || PyList_Append(list_, handle.p) < 0) return nullptr;
    return handle.release();
}

namespace {

// The handles count as allocations for the collector, and more of them than
// its youngest generation's threshold set off a collection of it right
// after the append.  A list still in that generation then has each of its
// handles visited (twice) by that collection: a million for addMVar(10**6),
// a fifth of the call.  Collecting the youngest generation first, while it
// is small, moves the list on to the next one, which that collection leaves
// alone (the next generation's own, ten times rarer, still visits it once).
// Older generations are not collected here: moving everything young into
// the oldest one sets off a full collection soon after.  Below kBulkAppend
// handles the visit costs less than this step; nothing is done while the
// collector is off.  False with an exception set.
constexpr Py_ssize_t kBulkAppend = 10'000;

bool ageBeforeBulkAppend(PyObject* list, Py_ssize_t count) {
    if (count < kBulkAppend || !PyGC_IsEnabled() || !PyObject_GC_IsTracked(list)) return true;
    PyRef gc(PyImport_ImportModule("gc"));
    PyRef thresholds(gc.p ? PyObject_CallMethod(gc.p, "get_threshold", nullptr) : nullptr);
    if (!thresholds.p) return false;
    const Py_ssize_t young = PyTuple_Check(thresholds.p) && PyTuple_GET_SIZE(thresholds.p) > 0
                                 ? PyLong_AsSsize_t(PyTuple_GET_ITEM(thresholds.p, 0))
                                 : 0;
    if (young == -1 && PyErr_Occurred()) return false;
    if (young <= 0 || count <= young) return true;
    PyRef collected(PyObject_CallMethod(gc.p, "collect", "i", 0));
    return collected.p != nullptr;
}

}  // namespace

bool HandleList::appendInto(PyTypeObject* cls, handles::Kind kind, PyObject* cmodel,
                            const buffers::Typed<PyObject*>& out) {
    if (!ageBeforeBulkAppend(list_, out.size())) return false;
    const GcPause pause;
    for (Py_ssize_t k = 0; k < out.size(); ++k) {
        PyObject* handle = appendNew(cls, kind, cmodel);
        if (!handle) return false;
        buffers::storeObject(out, k, handle);
    }
    return true;
}

void HandleList::truncate(Py_ssize_t length) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyList_SetSlice(list_, length, PyList_GET_SIZE(list_), nullptr);  // a shrinking list needs no memory
    PyErr_Restore(type, value, traceback);
}

}  // namespace fastpath
