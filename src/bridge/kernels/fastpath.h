// What the one-call steps of Model.addVar and Model.addConstr read from the
// model object.  They run only while the model's own state is in place; any
// field missing or unexpected sends the call back to the general path in
// Python, which sets the state up or raises the proper error, so nothing
// here raises for it.
#pragma once
#include <Python.h>

#include "bridge/kernels/buffers.h"
#include "bridge/kernels/handles.h"

namespace fastpath {

// An instance attribute, or null with no exception left behind.
PyObject* quietField(PyObject* o, PyObject* name);

// The model's handle list of one kind and its latched update mode.
class HandleList {
public:
    HandleList() = default;
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() { Py_XDECREF(list_); }

    // False (nothing raised) unless the model holds the list (named by its
    // mangled name, such as "_Model__vars") and a latched update mode.
    bool load(PyObject* model, PyObject* listName);

    // The kind's next handle, appended to the list: numbered at once under
    // update mode 1, pending (-1) otherwise.  The handle is listed before
    // its element reaches the library, and taken out by dropLast when the
    // library refuses it: never one without the other.  New reference, or
    // null with an exception set.
    PyObject* appendNew(PyTypeObject* cls, handles::Kind kind, PyObject* cmodel);
    void dropLast() { truncate(size() - 1); }

    // One new handle per element of `out`, appended as appendNew does and
    // stored into `out`; the collector is kept off while they are made (they
    // form no cycles).  False with an exception set, the handles made so far
    // listed.
    bool appendInto(PyTypeObject* cls, handles::Kind kind, PyObject* cmodel, const buffers::Typed<PyObject*>& out);

    // The list's length, and the list cut back to `length` handles (which
    // needs no memory), the pending exception kept.
    Py_ssize_t size() const { return PyList_GET_SIZE(list_); }
    void truncate(Py_ssize_t length);

private:
    PyObject* list_ = nullptr;
    long updateMode_ = -1;
};

}  // namespace fastpath
