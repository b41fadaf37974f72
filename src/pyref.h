// An owned Python reference that releases itself at scope exit.
#pragma once
#include <Python.h>

namespace py {

struct Ref {
    PyObject* p;
    explicit Ref(PyObject* o = nullptr) : p(o) {}
    ~Ref() { Py_XDECREF(p); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Hands the reference over (null when none is held).
    PyObject* release() {
        PyObject* o = p;
        p = nullptr;
        return o;
    }
};

}  // namespace py
