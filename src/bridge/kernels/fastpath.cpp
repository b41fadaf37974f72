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

bool HandleList::appendInto(PyTypeObject* cls, handles::Kind kind, PyObject* cmodel,
                            const buffers::Typed<PyObject*>& out) {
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
