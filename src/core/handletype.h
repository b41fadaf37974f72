// The compact layout of the element handle classes.
//
// A model of a million variables holds a million handles, each of which
// carries only the model's capsule and one index.  As a plain instance a
// handle costs an object with an instance dictionary, a values array and an
// int for its index; the compact layout keeps the capsule and the index in
// two fields after the object and makes the instance dictionary only when
// it is asked for.
//
// A compact handle class is made from the class statement of the handle
// (`Var = _bridge.compacthandleclass(Var, "_colno")`): same name, module,
// base (object), members and methods, and the basic size of a plain class's
// instances (the dictionary and weak reference slots), which copy and
// pickle check; only the class's own instances carry the two fields, past
// that size.  What Python code sees of an instance is what a plain instance
// shows: `_cmodel` and the index name read and assign as attributes, and
// `vars(handle)` (or `handle.__dict__`) gives the dictionary holding the two
// entries.  The dictionary, once asked for, is made from the two fields and
// holds the state from then on (the fields are emptied), so that anything
// stored through it stays.  Instances of a Python subclass of a handle class
// have no fields: the interpreter allocates them, and their state is in
// their dictionary always, as for a plain class.
//
// Where a plain class does otherwise (each held by a strict expected failure
// in tests/module/test_handles.py, or by a test of the refusal):
// - object.__getattribute__ and object.__delattr__ (which `del` reaches)
//   read only the dictionary, so they miss an entry still in a field.
//   Reaching them needs a member of ours in the class's dictionary (a
//   __delattr__, or descriptors for the two names), which the class
//   statement does not have; an assignment slot of our own is refused by
//   object.__setattr__'s check for C-level overrides.
// - __class__ assignment between a handle class and a subclass is refused
//   (TypeError, "deallocator differs"): the class frees its instances
//   through a function of its own, so that no instance without fields ever
//   becomes one read as having them.
// - Handles start outside the cyclic collector: their fields hold a capsule
//   and a C integer.  An instance goes under it once it holds a dictionary
//   or any other model object than a capsule or None, through its own code;
//   object.__setattr__ writes the dictionary past that, so a cycle closed
//   that way alone is collected after the handle's next attribute access.
//   Putting every handle under the collector costs about half as much
//   again per scalar addVar and more than doubles a full collection with a
//   million handles alive (bench/handle_costs.py).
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
