// The compact layout of the element handle classes.
//
// A model of a million variables holds a million handles, each of which
// carries only the model's capsule and one index.  As a plain instance a
// handle costs an object with an instance dictionary, a values array and an
// int for its index; the compact layout keeps the capsule and the index in
// two fields of the object and makes the instance dictionary only when it
// is asked for.
//
// A compact handle class is made from the class statement of the handle
// (`Var = _bridge.compacthandleclass(Var, "_colno")`): same name, module,
// base (object), members and methods; only the layout of its instances
// differs.  What Python code sees of an instance is what a plain instance
// shows: `_cmodel` and the index name read and assign as attributes, and
// `vars(handle)` (or `handle.__dict__`) gives the dictionary holding the two
// entries.  The dictionary, once asked for, is made from the two fields and
// holds the state from then on (the fields are emptied), so that anything
// stored through it stays.  Instances of a Python subclass of a handle class
// work through their dictionary always, as the subclass's own descriptors
// and hooks expect.
//
// Paths that reach the instance past the class's own code see the plain
// layout: object.__setattr__ writes the dictionary directly (its entries
// win over the fields, but a handle outside the collector stays outside
// until its next attribute access, so a cycle closed that way alone
// leaks); deleting an entry still in a field (del reaches
// object.__delattr__) and assigning a subclass to __class__ while the
// state is in the fields miss it; copy and pickle of a subclass instance
// refuse the layout.  Each would need a member in the class's dictionary
// beyond the class statement's.
//
// Handles start outside the cyclic collector: their fields hold a capsule
// and a C integer.  An instance goes under it once it holds a dictionary or
// any other model object than a capsule or None.
#pragma once
#include <Python.h>

namespace handletype {

// The handle's attribute `name` as a plain instance's dictionary gives it,
// past the class's __getattr__ hook; for the other objects
// PyObject_GenericGetAttr.  New reference, or null with an exception set.
PyObject* getField(PyObject* handle, PyObject* name);

// The int stored under `name`, read as getField reads it, without making an
// int object where it is a field.  False with an exception set.
bool getIndex(PyObject* handle, PyObject* name, long* out);

// Stores an attribute as a plain instance's dictionary would hold it, past
// the class's __setattr__ hook; for the other objects
// PyObject_GenericSetAttr.  0, or -1 with an exception set.
int setField(PyObject* handle, PyObject* name, PyObject* value);

// The index code stored under `name` as a C integer, for the handle kinds
// whose index is in a field; as setField otherwise.
int setIndex(PyObject* handle, PyObject* name, Py_ssize_t value);

// True when `cls` itself (not a subclass) is a compact handle class.
bool isCompactClass(PyTypeObject* cls);

// A new instance of the compact class `cls` holding cmodel and index, outside
// the collector.  New reference, or null with an exception set.
PyObject* make(PyTypeObject* cls, PyObject* cmodel, Py_ssize_t index);

}  // namespace handletype
