// Kernel of Model.setMObjective: the objective in matrix form mapped onto
// the model's columns and set in one library call.
//
//   _bridge.setmobjective(model, sense, constant, lcols, lvals, qrow, qcol, qval, lcodes, rcodes) -> None
//       lcols (int32 column codes) and lvals (float64) the linear part, or
//       both None; qrow, qcol (COO positions, int32 or int64) and qval
//       (float64) the quadratic part, entry k standing for
//       qval[k] * x[lcodes[qrow[k]]] * x[rcodes[qcol[k]]], or all five None.
//       The linear part is always cleaned (VDLclean2); the quadratic part
//       only when either code vector is not strictly increasing
//       (VDLclean3).  sense (an int) and constant (converted as a float)
//       are read after every array has been checked.
#include <climits>
#include <vector>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/rows.h"

namespace {

using rows::Target;

PyObject* fail(const char* message) {
    PyErr_SetString(PyExc_ValueError, message);
    return nullptr;
}

bool loadCodes(PyObject* o, buffers::View& view, const char* what) {
    if (!view.load(o, false, what)) return false;
    if (view.code() != 'i' || view.itemsize() != 4) {
        PyErr_Format(PyExc_TypeError, "%s must be an int32 array", what);
        return false;
    }
    return true;
}

bool strictlyIncreasing(const int* codes, Py_ssize_t count) {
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
    std::vector<int> row, col;
    std::vector<double> val;
    int count = 0;

    bool load(PyObject* const* a) {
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
        if (!strictlyIncreasing(L, left.size()) || !strictlyIncreasing(R, right.size()))
            VDLclean3(&count, row.data(), col.data(), val.data());
        return true;
    }
};

PyObject* setMObjectiveChecked(PyObject* const* a) {
    Target t;
    Linear lin;
    Quadratic quad;
    if (!t.load(a[0]) || !lin.load(a[3], a[4]) || !quad.load(a + 5)) return nullptr;
    int sense;
    double constant;
    if (!binding::toInt(a[1], &sense) || !binding::toDouble(a[2], &constant)) return nullptr;
    if (!t.check(VDLsetobjective(t.model, sense, constant, lin.count, lin.count ? lin.ind.data() : nullptr,
                                 lin.count ? lin.val.data() : nullptr, quad.count,
                                 quad.count ? quad.row.data() : nullptr, quad.count ? quad.col.data() : nullptr,
                                 quad.count ? quad.val.data() : nullptr)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* setMObjective(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("setmobjective", 10, n)) return nullptr;
    return rows::guarded([&] { return setMObjectiveChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("setmobjective", setMObjective),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
