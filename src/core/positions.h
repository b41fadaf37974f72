// Shared int objects for element positions.
//
// A model of a million rows holds a position int in every handle's index
// attribute and again in the position maps of the tuple dictionaries that
// list them; equal positions need no separate objects.  The kernels that
// write positions take them from one shared table instead of making a new
// int each time.
#pragma once
#include <Python.h>

namespace positions {

// The int i, shared for 0 <= i below the table's limit; a new reference, or
// null with an exception set.
PyObject* get(Py_ssize_t i);

// Room in the table for the positions below n, made at once, so that a bulk
// of new positions does not grow it by doubling; without that memory the
// table grows as it goes (nothing raised).
void reserve(Py_ssize_t n);

// Drops the table's ints that nothing else holds (a model was freed).
void trim();

}  // namespace positions
