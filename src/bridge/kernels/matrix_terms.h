// The linear and quadratic parts of a constraint or objective in matrix
// form, mapped onto the model's columns and cleaned for one library call
// (setMObjective, addMQConstr).
//
//   Linear::load(lcols, lvals): int32 column codes and float64 values, or
//       None; merged with VDLclean2.
//   Quadratic::load({qrow, qcol, qval, lcodes, rcodes}, clean): COO
//       positions (int32 or int64) and float64 values, entry k standing for
//       qval[k] * x[lcodes[qrow[k]]] * x[rcodes[qcol[k]]]; or qrow and qcol
//       None and qval a C-ordered float64 matrix of one row per lcodes and
//       one column per rcodes entry, its nonzeros the entries; or all None.
//       When both sides are one vector of increasing codes, the two
//       entries of each product x_i x_j are merged as they are read.
#pragma once
#include <climits>
#include <vector>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"

namespace matrixterms {

// A refused array: ValueError with a fixed text.
inline PyObject* fail(const char* message) { return buffers::fail(PyExc_ValueError, message); }

inline bool loadCodes(PyObject* o, buffers::View& view, const char* what) {
    if (!view.load(o, false, what)) return false;
    if (view.code() != 'i' || view.itemsize() != 4) {
        PyErr_Format(PyExc_TypeError, "%s must be an int32 array", what);
        return false;
    }
    return true;
}

inline bool strictlyIncreasing(const int* codes, Py_ssize_t count) {
    for (Py_ssize_t k = 1; k < count; ++k)
        if (codes[k] <= codes[k - 1]) return false;
    return true;
}

struct Linear {
    std::vector<int> ind;
    std::vector<double> val;
    int count = 0;

    bool load(PyObject* cols, PyObject* vals) {
        if (cols == Py_None) return true;
        buffers::View codes;
        buffers::Typed<double> values;
        if (!loadCodes(cols, codes, "lcols") || !values.load(vals, false, "lvals")) return false;
        if (codes.size() != values.size()) return fail("lcols and lvals differ in length");
        if (codes.size() > INT_MAX) return fail("more linear terms than an int32 can count");
        const int* c = static_cast<const int*>(codes.data());
        ind.assign(c, c + codes.size());
        val.assign(values.data(), values.data() + values.size());
        count = static_cast<int>(ind.size());
        VDLclean2(&count, ind.data(), val.data());
        return true;
    }
};

// The column codes of one side of a quadratic part.
struct Codes {
    const int* at;
    Py_ssize_t size;
};

struct Quadratic {
    // When VDLclean3 merges the mapped entries: always (a constraint), or
    // only when a code vector is not strictly increasing (an objective).
    enum class Clean { Always, UnlessIncreasing };

    std::vector<int> row, col;
    std::vector<double> val;
    int count = 0;

    bool load(PyObject* const* a, Clean clean);

private:
    bool loadDense(PyObject* q, Codes left, Codes right);
    bool loadTriples(PyObject* const* a, Codes left, Codes right);
    // Room for up to n entries, as many as the input may give.
    void reserve(size_t n) {
        row.reserve(n);
        col.reserve(n);
        val.reserve(n);
    }
    void push(int r, int c, double v) {
        row.push_back(r);
        col.push_back(c);
        val.push_back(v);
    }
    bool merged_ = false;  // entries unique, ordered by (row, col), row < col
};

}  // namespace matrixterms
