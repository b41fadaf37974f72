// Kernels of the CSR matrices that hold compact matrix expressions.
//
//   _bridge.csrhstack(matrices, indptr, indices, data) -> None
//       the CSR matrices side by side, each given as a tuple (indptr,
//       indices, data, columns) and all of one row count: row r of the result
//       holds row r of each matrix in turn, its column indices shifted by the
//       columns of the matrices before it, as scipy.sparse.hstack stacks
//       them.  The arrays indptr (rows + 1 entries) and indices (int32 or
//       int64) and data (float64), as long as the entries of the matrices
//       together, are filled.
#include <climits>
#include <memory>
#include <vector>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"

namespace {

struct Block {
    buffers::Integers indptr, indices;
    buffers::Typed<double> data;
    Py_ssize_t columns = 0;
};

// An index array written with entries of either width.
class IndexOut {
public:
    bool load(PyObject* o, const char* what) {
        if (!view_.load(o, true, what)) return false;
        if (!view_.holdsIntegers(4) && !view_.holdsIntegers(8)) {
            PyErr_Format(PyExc_TypeError, "%s must hold int32 or int64 items", what);
            return false;
        }
        return true;
    }
    Py_ssize_t size() const { return view_.size(); }
    bool set(Py_ssize_t k, long long value) {
        if (view_.itemsize() == 8) {
            static_cast<long long*>(view_.data())[k] = value;
            return true;
        }
        if (value > INT_MAX || value < INT_MIN) {
            PyErr_SetString(PyExc_OverflowError, "an index does not fit an int32");
            return false;
        }
        static_cast<int*>(view_.data())[k] = static_cast<int>(value);
        return true;
    }

private:
    buffers::View view_;
};

bool loadBlock(PyObject* item, Block& b, Py_ssize_t rows) {
    if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 4) {
        PyErr_SetString(PyExc_TypeError, "each matrix must be a tuple (indptr, indices, data, columns)");
        return false;
    }
    if (!b.indptr.load(PyTuple_GET_ITEM(item, 0), false, "indptr") ||
        !b.indices.load(PyTuple_GET_ITEM(item, 1), false, "indices") ||
        !b.data.load(PyTuple_GET_ITEM(item, 2), false, "data"))
        return false;
    b.columns = PyLong_AsSsize_t(PyTuple_GET_ITEM(item, 3));
    if (b.columns == -1 && PyErr_Occurred()) return false;
    if (b.indptr.size() != rows + 1 || b.indptr[0] != 0) {
        PyErr_SetString(PyExc_ValueError, "the matrices must have one row count and start at entry 0");
        return false;
    }
    for (Py_ssize_t r = 0; r < rows; ++r)
        if (b.indptr[r + 1] < b.indptr[r]) {
            PyErr_SetString(PyExc_ValueError, "row pointers must not decrease");
            return false;
        }
    if (b.indptr[rows] > b.indices.size() || b.indptr[rows] > b.data.size()) {
        PyErr_SetString(PyExc_ValueError, "row pointers beyond the entries");
        return false;
    }
    return true;
}

PyObject* csrHstack(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("csrhstack", 4, n)) return nullptr;
    if (!PyList_Check(a[0]) || PyList_GET_SIZE(a[0]) == 0) {
        PyErr_SetString(PyExc_TypeError, "matrices must be a non-empty list");
        return nullptr;
    }
    IndexOut indptr, indices;
    buffers::Typed<double> data;
    if (!indptr.load(a[1], "indptr") || !indices.load(a[2], "indices") || !data.load(a[3], true, "data"))
        return nullptr;
    const Py_ssize_t rows = indptr.size() - 1;
    if (rows < 0) {
        PyErr_SetString(PyExc_ValueError, "indptr must hold at least one entry");
        return nullptr;
    }
    const Py_ssize_t count = PyList_GET_SIZE(a[0]);
    std::vector<std::unique_ptr<Block>> blocks;
    Py_ssize_t entries = 0;
    try {
        for (Py_ssize_t k = 0; k < count; ++k) {
            blocks.push_back(std::make_unique<Block>());
            if (!loadBlock(PyList_GET_ITEM(a[0], k), *blocks.back(), rows)) return nullptr;
            entries += static_cast<Py_ssize_t>(blocks.back()->indptr[rows]);
        }
    } catch (const std::exception&) {
        return PyErr_NoMemory();
    }
    if (entries != indices.size() || entries != data.size()) {
        PyErr_SetString(PyExc_ValueError, "the output arrays must fit the rows and the entries");
        return nullptr;
    }
    Py_ssize_t at = 0;
    if (!indptr.set(0, 0)) return nullptr;
    for (Py_ssize_t r = 0; r < rows; ++r) {
        long long shift = 0;
        for (const auto& b : blocks) {
            for (Py_ssize_t k = static_cast<Py_ssize_t>(b->indptr[r]); k < b->indptr[r + 1]; ++k, ++at) {
                data[at] = b->data[k];
                if (!indices.set(at, b->indices[k] + shift)) return nullptr;
            }
            shift += b->columns;
        }
        if (!indptr.set(r + 1, at)) return nullptr;
    }
    Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("csrhstack", csrHstack),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
