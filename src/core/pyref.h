// Small RAII helpers for the C++ kernels that build Python objects.
#pragma once
#include <Python.h>

// A strong reference released at scope exit.
struct PyRef {
    PyObject* p;
    explicit PyRef(PyObject* o = nullptr) : p(o) {}
    PyRef(const PyRef&) = delete;
    PyRef& operator=(const PyRef&) = delete;
    ~PyRef() { Py_XDECREF(p); }
    PyObject* release() {
        PyObject* o = p;
        p = nullptr;
        return o;
    }
};

// Holds the cyclic garbage collector off while a kernel makes many acyclic
// objects: its passes over the growing heap would find nothing and make a
// million-item build several times slower.
struct GcPause {
    int wasEnabled = PyGC_Disable();
    GcPause() = default;
    ~GcPause() {
        if (wasEnabled) PyGC_Enable();
    }
    GcPause(const GcPause&) = delete;
    GcPause& operator=(const GcPause&) = delete;
};
