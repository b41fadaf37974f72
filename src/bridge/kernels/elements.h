// Checks and reads shared by the element kernels of MLinExpr and MQuadExpr
// (object arrays of LinExpr or QuadExpr elements).
#pragma once
#include <Python.h>

#include <cstring>
#include <unordered_set>

#include "bridge/kernels/buffers.h"
#include "core/pyref.h"
#include "expr/expr.h"

namespace elements {

// The position of the second operand read for element k: a one-element
// operand stands for every position.
inline Py_ssize_t at(Py_ssize_t k, Py_ssize_t size) { return size == 1 ? 0 : k; }

// Loads the arrays of a two-operand kernel: the second operand holds one
// item or one per item of the first.
template <typename Second>
bool loadPair(PyObject* const* a, buffers::Typed<PyObject*>& first, Second& second, const char* secondName) {
    if (!first.load(a[0], false, "targets") || !second.load(a[1], false, secondName)) return false;
    if (second.size() != 1 && second.size() != first.size()) {
        PyErr_Format(PyExc_ValueError, "%s must hold one item or one per target", secondName);
        return false;
    }
    return true;
}

// A list of the sources, each copied (copy) when any of them is a target, so
// that every target receives the value its source had before the call.
inline PyObject* sourcesToRead(const buffers::Typed<PyObject*>& targets, const buffers::Typed<PyObject*>& sources,
                               PyObject* (*copy)(PyObject*)) {
    std::unordered_set<PyObject*> written(targets.data(), targets.data() + targets.size());
    bool shared = false;
    for (Py_ssize_t k = 0; k < sources.size() && !shared; ++k) shared = written.count(sources[k]) > 0;
    PyRef read(PyList_New(sources.size()));
    if (!read.p) return nullptr;
    for (Py_ssize_t k = 0; k < sources.size(); ++k) {
        PyObject* item = shared ? copy(sources[k]) : Py_NewRef(sources[k]);
        if (!item) return nullptr;
        PyList_SET_ITEM(read.p, k, item);
    }
    return read.release();
}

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

// The in-place operations of one element kind.
struct InPlaceOps {
    int (*clear)(PyObject*);
    int (*flatten)(PyObject*);
    int (*normalize)(PyObject*);
};

// Reads the operation name of an element kernel: "copy" sets *inPlace to
// null; "clear", "flatten" and "normalize" to that operation of ops.
inline bool elementOp(PyObject* op, const InPlaceOps& ops, int (**inPlace)(PyObject*)) {
    const char* name = PyUnicode_Check(op) ? PyUnicode_AsUTF8(op) : nullptr;
    if (!name) return buffers::fail(PyExc_TypeError, "op must be a str");
    const struct {
        const char* name;
        int (*fn)(PyObject*);
    } table[] = {{"copy", nullptr}, {"clear", ops.clear}, {"flatten", ops.flatten}, {"normalize", ops.normalize}};
    for (const auto& entry : table) {
        if (std::strcmp(name, entry.name)) continue;
        *inPlace = entry.fn;
        return true;
    }
    return buffers::fail(PyExc_ValueError, "unknown element operation");
}

inline bool allLinExprs(const buffers::Typed<PyObject*>& items) {
    return allOf(items, expr::isLinExpr, expr::checkLin, "LinExpr");
}

inline bool allQuadExprs(const buffers::Typed<PyObject*>& items) {
    return allOf(items, expr::isQuadExpr, expr::checkQuad, "QuadExpr");
}

}  // namespace elements
