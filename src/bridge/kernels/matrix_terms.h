// The linear and quadratic parts of a constraint or objective in matrix
// form, mapped onto the model's columns and cleaned for one library call
// (setMObjective, addMQConstr).
//
//   Linear::load(lcols, lvals): int32 column codes and float64 values, or
//       None; merged with VDLclean2.
//   Quadratic::load({qrow, qcol, qval, lcodes, rcodes}, clean): COO
//       positions (int32 or int64) and float64 values, entry k standing for
//       qval[k] * x[lcodes[qrow[k]]] * x[rcodes[qcol[k]]], or all None.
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

struct Quadratic {
    // When VDLclean3 merges the mapped entries: always (a constraint), or
    // only when a code vector is not strictly increasing (an objective).
    enum class Clean { Always, UnlessIncreasing };

    std::vector<int> row, col;
    std::vector<double> val;
    int count = 0;

    bool load(PyObject* const* a, Clean clean) {
        if (a[0] == Py_None) return true;
        buffers::Integers qrow, qcol;
        buffers::Typed<double> qval;
        buffers::View left, right;
        if (!qrow.load(a[0], false, "qrow") || !qcol.load(a[1], false, "qcol") || !qval.load(a[2], false, "qval") ||
            !loadCodes(a[3], left, "lcodes") || !loadCodes(a[4], right, "rcodes"))
            return false;
        const Py_ssize_t n = qval.size();
        if (qrow.size() != n || qcol.size() != n) return fail("qrow, qcol and qval differ in length");
        if (n > INT_MAX) return fail("more quadratic terms than an int32 can count");
        const int* L = static_cast<const int*>(left.data());
        const int* R = static_cast<const int*>(right.data());
        row.resize(static_cast<size_t>(n));
        col.resize(static_cast<size_t>(n));
        for (Py_ssize_t k = 0; k < n; ++k) {
            if (qrow[k] < 0 || qrow[k] >= left.size() || qcol[k] < 0 || qcol[k] >= right.size())
                return fail("quadratic entry outside the variable vectors");
            row[static_cast<size_t>(k)] = L[qrow[k]];
            col[static_cast<size_t>(k)] = R[qcol[k]];
        }
        val.assign(qval.data(), qval.data() + n);
        count = static_cast<int>(n);
        if (clean == Clean::Always || !strictlyIncreasing(L, left.size()) || !strictlyIncreasing(R, right.size()))
            VDLclean3(&count, row.data(), col.data(), val.data());
        return true;
    }
};

}  // namespace matrixterms
