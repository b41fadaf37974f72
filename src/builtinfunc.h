// Module-level functions of the source blocks are exposed as true built-in
// functions (no code object, no __self__) that forward to the Python
// function the block defined.
#pragma once
#include <Python.h>

// Returns a new built-in function forwarding to `pyfunc`, with the calling
// form its signature allows: no arguments, exactly one positional argument,
// or positional and keyword arguments.
PyObject* makeBuiltinFunction(PyObject* pyfunc, PyObject* moduleName);
