// Process-wide module state shared by the native parts.
#pragma once
#include <Python.h>

// The namespace of the loaded module (borrowed), or null before start-up.
PyObject* moduleNamespace();
