// Checks and reads shared by the element kernels of MLinExpr and MQuadExpr
// (object arrays of LinExpr or QuadExpr elements).
#pragma once
#include <Python.h>

#include "bridge/kernels/buffers.h"
#include "expr/expr.h"

namespace elements {

// Every item of the expected type (is) and well formed (check), tested
// before a kernel changes any: a refused item leaves every element as it was.
inline bool allOf(const buffers::Typed<PyObject*>& items, bool (*is)(PyObject*), int (*check)(PyObject*),
                  const char* typeName) {
    for (Py_ssize_t k = 0; k < items.size(); ++k) {
        PyObject* e = items[k];
        if (!e || !is(e)) {
            PyErr_Format(PyExc_TypeError, "expected a %s, got %.200s", typeName, e ? Py_TYPE(e)->tp_name : "NULL");
            return false;
        }
        if (check(e) < 0) return false;
    }
    return true;
}

inline bool allLinExprs(const buffers::Typed<PyObject*>& items) {
    return allOf(items, expr::isLinExpr, expr::checkLin, "LinExpr");
}

inline bool allQuadExprs(const buffers::Typed<PyObject*>& items) {
    return allOf(items, expr::isQuadExpr, expr::checkQuad, "QuadExpr");
}

}  // namespace elements
