// Kernels of the matrix rows: Model.addMConstr's row loop, and the
// constraint matrix and quadratic objective read back for getA and getQ.
//
//   _bridge.addmconstr(model, indptr, indices, data, colmap, sense, rhs, names)
//       -> (rows added, library code)
//       one VDLaddconstr per CSR row; column position p stands for
//       model column colmap[p] (a raw index code).  The CSR arrays (int32 or
//       int64 indices, float64 data), every sense, right-hand side and name
//       are converted, and every row is checked as the library checks it
//       (each variable in the model, finite coefficients, a known sense, a
//       right-hand side that is a number), so a bad argument raises naming
//       its row and adds nothing.  A refusal the checks cannot foresee
//       (running out of memory) at row i returns (i, code): rows 0..i-1
//       were added.
//       sense: a str (its first character for every row) or a sequence;
//       rhs: a sequence of numbers; names: "" (no names), another str (a
//       prefix: prefix[i]) or a sequence of str / bytes.
//   _bridge.getconstrs(model, beg, ind, val) -> number of entries
//       the rows 0..len(beg)-2 written into the int32 / int32 / float64
//       arrays (beg's first len(beg)-1 entries set); arrays too small for
//       the model's rows raise ValueError before anything is written
//   _bridge.getq(model) -> ([values], [rows], [columns]) of the quadratic
//       objective, one entry per term
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/arrays.h"
#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/buildtext.h"
#include "bridge/kernels/rows.h"

namespace {

using rows::Target;

bool refuse(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    return false;
}

// A CSR matrix over n columns, checked in full.
struct Csr {
    buffers::Integers indptr, indices;
    buffers::Typed<double> data;
    Py_ssize_t rows = 0;

    bool load(PyObject* const* a, Py_ssize_t ncols) {
        if (!indptr.load(a[0], false, "indptr") || !indices.load(a[1], false, "indices") ||
            !data.load(a[2], false, "data"))
            return false;
        if (indptr.size() < 1) return refuse(PyExc_ValueError, "indptr must hold at least one entry");
        rows = indptr.size() - 1;
        if (rows > INT_MAX) return refuse(PyExc_OverflowError, "more rows than an int32 can count");
        if (indptr[0] != 0) return refuse(PyExc_ValueError, "indptr must start at 0");
        for (Py_ssize_t i = 0; i < rows; ++i) {
            if (indptr[i + 1] < indptr[i]) return refuse(PyExc_ValueError, "indptr must not decrease");
            if (indptr[i + 1] > INT_MAX) return refuse(PyExc_OverflowError, "more entries than an int32 can count");
        }
        const int64_t nnz = indptr[rows];
        if (nnz > indices.size() || nnz > data.size())
            return refuse(PyExc_ValueError, "indptr points beyond the indices or data arrays");
        for (Py_ssize_t p = 0; p < nnz; ++p) {
            const int64_t j = indices[p];
            if (j < INT_MIN || j > INT_MAX) return refuse(PyExc_OverflowError, "column index beyond the int32 range");
            if (j < 0 || j >= ncols) return refuse(PyExc_IndexError, "column index out of range");
        }
        return true;
    }
};

// Item i of a sequence held by PySequence_Fast; IndexError past its end.
PyObject* itemAt(PyObject* seq, Py_ssize_t i) {
    if (i < PySequence_Fast_GET_SIZE(seq)) return PySequence_Fast_GET_ITEM(seq, i);
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return nullptr;
}

bool loadSenses(PyObject* sense, Py_ssize_t m, std::vector<char>& out) {
    out.resize(static_cast<size_t>(m));
    if (PyUnicode_CheckExact(sense)) {
        char c;
        const bool ok = PyUnicode_GET_LENGTH(sense) == 0 ? buildtext::charCode(sense, &c)
                                                         : buildtext::firstCharCode(sense, &c);
        if (!ok) return false;
        std::fill(out.begin(), out.end(), c);
        return true;
    }
    PyRef seq(PySequence_Fast(sense, "sense must be a str or a sequence"));
    if (!seq.p) return false;
    for (Py_ssize_t i = 0; i < m; ++i) {
        PyObject* item = itemAt(seq.p, i);
        if (!item || !buildtext::charCode(item, &out[static_cast<size_t>(i)])) return false;
    }
    return true;
}

bool loadRhs(PyObject* rhs, Py_ssize_t m, std::vector<double>& out) {
    out.resize(static_cast<size_t>(m));
    if (PyObject_CheckBuffer(rhs)) {  // a float64 array: taken as it is
        buffers::Typed<double> values;
        if (values.load(rhs, false, "rhs") && values.ndim() == 1 && values.size() >= m) {
            std::copy(values.data(), values.data() + m, out.begin());
            return true;
        }
        PyErr_Clear();
    }
    PyRef seq(PySequence_Fast(rhs, "rhs must be a sequence"));
    if (!seq.p) return false;
    for (Py_ssize_t i = 0; i < m; ++i) {
        PyObject* item = itemAt(seq.p, i);
        if (!item || !rows::floatValue(item, &out[static_cast<size_t>(i)])) return false;
    }
    return true;
}

// Row names back to back, each ending in NUL; none stored means every row
// goes unnamed.
struct RowNames {
    std::string store;
    std::vector<size_t> starts;

    const char* operator[](Py_ssize_t i) const {
        return starts.empty() ? "" : store.data() + starts[static_cast<size_t>(i)];
    }

    void add(const char* text, size_t size) {
        starts.push_back(store.size());
        store.append(text, size);
        store.push_back('\0');
    }

    bool load(PyObject* names, Py_ssize_t m) {
        starts.reserve(static_cast<size_t>(m));
        if (PyUnicode_CheckExact(names)) {
            if (PyUnicode_GET_LENGTH(names) == 0) return true;
            Py_ssize_t size;
            const char* prefix = PyUnicode_AsUTF8AndSize(names, &size);
            if (!prefix || !binding::checkNoNul(prefix, size)) return false;
            for (Py_ssize_t i = 0; i < m; ++i) {
                const std::string name = std::string(prefix, static_cast<size_t>(size)) + "[" + std::to_string(i) + "]";
                add(name.data(), name.size());
            }
            return true;
        }
        PyRef seq(PySequence_Fast(names, "name must be a str or a sequence of names"));
        if (!seq.p) return false;
        for (Py_ssize_t i = 0; i < m; ++i) {
            PyObject* item = itemAt(seq.p, i);
            PyRef bytes(item ? buildtext::nameBytes(item) : nullptr);
            const char* text;
            if (!bytes.p || !binding::toText(bytes.p, &text)) return false;
            add(text, std::strlen(text));
        }
        return true;
    }
};

// Raises VordalError(code, the formatted text); false.
template <typename... Args>
bool refuseRow(long code, const char* format, Args... args) {
    expr::raiseVordalObj(code, PyUnicode_FromFormat(format, args...));
    return false;
}

// A variable without a position in the library, named by its place in x
// (the column of A it stands for).
bool refuseVariable(long long position, int code) {
    const char* state = code == -1   ? "is added to the model at the next update"
                        : code == -2 ? "has been removed from the model"
                                     : "is being removed from the model";
    return refuseRow(VDL_ERROR_NOT_IN_MODEL, "Variable %lld of x %s", position, state);
}

bool strictlyIncreasing(const buffers::Integers& map) {
    for (Py_ssize_t k = 1; k < map.size(); ++k)
        if (map[k] <= map[k - 1]) return false;
    return true;
}

// Whether position p of x is model column p for every p: x holds the
// model's first columns in order.
bool identity(const buffers::Integers& map) {
    const int32_t* codes = map.int32Data();
    for (Py_ssize_t k = 0; k < map.size(); ++k)
        if (codes[k] != k) return false;
    return true;
}

// A refusal of row i unless its coefficients are finite, its sense known and
// its right-hand side a number; cols name the variables in the message.
bool checkRowValues(Py_ssize_t i, const int* cols, const double* values, int count, char sense, double rhs) {
    for (int k = 0; k < count; ++k)
        if (!(std::fabs(values[k]) < VDL_INFINITY))
            return refuseRow(VDL_ERROR_INVALID_ARGUMENT, "%s given as coefficient of variable %d in row %zd",
                             std::isnan(values[k]) ? "NaN" : "Infinity", cols[k], i);
    if (sense != '<' && sense != '>' && sense != '=')
        return refuseRow(VDL_ERROR_INVALID_ARGUMENT, "Invalid sense '%c' in row %zd (use '<', '>' or '=')",
                         static_cast<int>(static_cast<unsigned char>(sense)), i);
    if (std::isnan(rhs)) return refuseRow(VDL_ERROR_INVALID_ARGUMENT, "NaN given as right-hand side of row %zd", i);
    return true;
}

// The rows as they go to the library: model columns in place of
// positions in x, every row checked as the library checks it, so that a bad
// argument raises naming its row and nothing is added.  When x holds the
// model's first columns in order, A's own int32 arrays go as they are.
// Otherwise the columns are mapped into a buffer of their own, and rows are
// merged there when x does not hold its columns in strictly increasing
// order (a row can then name a column twice although A stores it once), so
// that the check sees the coefficients the library would store; the values
// are A's own unless merged.
struct LibraryRows {
    std::vector<int> begStore, indStore;
    std::vector<double> merged;
    const int* beg = nullptr;
    const int* ind = nullptr;
    const double* val = nullptr;
    int nnz = 0;

    bool load(const Csr& csr, const buffers::Integers& colmap, const std::vector<char>& senses,
              const std::vector<double>& rhs) {
        const auto rows = static_cast<size_t>(csr.rows);
        if (csr.indptr.isInt32() && csr.indices.isInt32() && identity(colmap)) {
            beg = csr.indptr.int32Data();
            ind = csr.indices.int32Data();
            val = csr.data.data();
            nnz = beg[rows];
            for (size_t i = 0; i < rows; ++i)
                if (!checkRowValues(static_cast<Py_ssize_t>(i), ind + beg[i], val + beg[i], beg[i + 1] - beg[i],
                                    senses[i], rhs[i]))
                    return false;
            return true;
        }
        const int32_t* map = colmap.int32Data();
        const bool merge = !strictlyIncreasing(colmap);
        begStore.resize(rows + 1);
        indStore.resize(static_cast<size_t>(csr.indptr[csr.rows]));
        if (merge) merged.resize(indStore.size());
        int out = 0;
        for (size_t i = 0; i < rows; ++i) {
            const int64_t first = csr.indptr[static_cast<Py_ssize_t>(i)];
            int count = static_cast<int>(csr.indptr[static_cast<Py_ssize_t>(i) + 1] - first);
            int* rowInd = indStore.data() + out;
            for (int k = 0; k < count; ++k) {
                const int64_t position = csr.indices[first + k];
                if (map[position] < 0) return refuseVariable(position, map[position]);
                rowInd[k] = map[position];
            }
            const double* values = csr.data.data() + first;
            if (merge) {
                std::copy_n(values, count, merged.data() + out);
                VDLclean2(&count, rowInd, merged.data() + out);
                values = merged.data() + out;
            }
            if (!checkRowValues(static_cast<Py_ssize_t>(i), rowInd, values, count, senses[i], rhs[i])) return false;
            begStore[i] = out;
            out += count;
        }
        begStore[rows] = out;
        beg = begStore.data();
        ind = indStore.data();
        val = merge ? merged.data() : csr.data.data();
        nnz = out;
        return true;
    }
};

PyObject* addMConstrChecked(PyObject* const* a) {
    buffers::Integers colmap;
    if (!colmap.load(a[4], false, "colmap")) return nullptr;
    if (!colmap.isInt32()) return buffers::fail(PyExc_TypeError, "colmap must hold int32 items");
    Csr csr;
    std::vector<char> senses;
    std::vector<double> rhs;
    RowNames names;
    if (!csr.load(a + 1, colmap.size()) || !loadSenses(a[5], csr.rows, senses) || !loadRhs(a[6], csr.rows, rhs) ||
        !names.load(a[7], csr.rows))
        return nullptr;
    Target t;
    LibraryRows rows;
    if (!t.load(a[0]) || !checkModelIdle(t.cmodel) || !rows.load(csr, colmap, senses, rhs)) return nullptr;
    for (Py_ssize_t i = 0; i < csr.rows; ++i) {
        const auto r = static_cast<size_t>(i);
        const int rc = VDLaddconstr(t.model, rows.beg[r + 1] - rows.beg[r], rows.ind + rows.beg[r],
                                    rows.val + rows.beg[r], senses[r], rhs[r], names[i]);
        if (rc) return Py_BuildValue("(ni)", i, rc);
    }
    return Py_BuildValue("(ni)", csr.rows, 0);
}

PyObject* addMConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addmconstr", 8, n)) return nullptr;
    try {
        return addMConstrChecked(a);
    } catch (const std::exception&) {
        return PyErr_NoMemory();
    }
}

// ---------------------------------------------------------------- reading

PyObject* getConstrs(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("getconstrs", 4, n)) return nullptr;
    buffers::View beg, ind;
    buffers::Typed<double> val;
    Target t;
    if (!t.load(a[0]) || !beg.load(a[1], true, "beg") || !ind.load(a[2], true, "ind") || !val.load(a[3], true, "val"))
        return nullptr;
    if (!beg.holdsIntegers(4) || !ind.holdsIntegers(4))
        return buffers::fail(PyExc_TypeError, "beg and ind must hold int32 items");
    if (beg.size() < 1 || beg.size() - 1 > INT_MAX)
        return buffers::fail(PyExc_ValueError, "beg must hold rows + 1 entries");
    const int rows = static_cast<int>(beg.size() - 1);
    int count = 0;
    if (!t.check(VDLgetconstrs(t.model, &count, nullptr, nullptr, nullptr, 0, rows))) return nullptr;
    if (count > ind.size() || count > val.size())
        return buffers::fail(PyExc_ValueError, "ind and val are too small for the constraint matrix");
    if (!t.check(VDLgetconstrs(t.model, &count, static_cast<int*>(beg.data()), static_cast<int*>(ind.data()),
                               val.data(), 0, rows)))
        return nullptr;
    return PyLong_FromLong(count);
}

PyObject* getQChecked(PyObject* const* a) {
    Target t;
    int count = 0;
    if (!t.load(a[0]) || !t.check(VDLgetq(t.model, &count, nullptr, nullptr, nullptr))) return nullptr;
    std::vector<int> row(static_cast<size_t>(count)), col(static_cast<size_t>(count));
    std::vector<double> val(static_cast<size_t>(count));
    if (!t.check(VDLgetq(t.model, &count, row.data(), col.data(), val.data()))) return nullptr;
    PyRef values(arrays::toList(val, count)), rowList(arrays::toList(row, count)), colList(arrays::toList(col, count));
    if (!values.p || !rowList.p || !colList.p) return nullptr;
    return PyTuple_Pack(3, values.p, rowList.p, colList.p);
}

PyObject* getQ(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("getq", 1, n)) return nullptr;
    try {
        return getQChecked(a);
    } catch (const std::exception&) {
        return PyErr_NoMemory();
    }
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addmconstr", addMConstr),
    BRIDGE_FASTCALL("getconstrs", getConstrs),
    BRIDGE_FASTCALL("getq", getQ),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
