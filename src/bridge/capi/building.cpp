// Bridge functions for model building: variables, linear, range and
// quadratic rows, and the cleaning of sparse arrays.
//
// Plain calls go through BRIDGE_FN; calls with arrays keep the C argument
// order and take each array as bridge/arrays.h describes.
//   _bridge.VDLaddvars(model, numvars, numnz, vbeg, vind, vval, obj, lb, ub, vtype, names) -> code
//   _bridge.VDLclean2(nnz, ind, val) -> (nnz, [ind], [val])
// Names are bytes or None.
#include <vector>

#include "bridge/arrays.h"

namespace {

using namespace arrays;
using binding::toDouble;
using binding::toInt;
using binding::toText;

// Adds one variable with its column: nnz pairs of row index and coefficient.
PyObject* addVar(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddvar", 9, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int nnz;
    Array<int> ind;
    Array<double> val;
    double obj, lb, ub;
    char vtype;
    const char* name;
    // All conversions run in argument order before any length check, so a bad name is reported
    // ahead of a short vind. By then nnz is set, which both holds calls rely on.
    if (!toInt(a[1], &nnz) || !ind.load(a[2], "vind") || !val.load(a[3], "vval") || !toDouble(a[4], &obj) ||
        !toDouble(a[5], &lb) || !toDouble(a[6], &ub) || !toChar(a[7], &vtype) || !toName(a[8], &name) ||
        !ind.holds(nnz, "vind") || !val.holds(nnz, "vval"))
        return nullptr;
    return code(VDLaddvar(model, nnz, ind.ptr(), val.ptr(), obj, lb, ub, vtype, name));
}

// Here two lengths apply: count for the arrays with one entry per variable, nnz for vind and vval,
// which store the columns end to end.
PyObject* addVars(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddvars", 11, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int count, nnz;
    Array<int> beg, ind;
    Array<double> val, obj, lb, ub;
    Array<char> vtype;
    Array<const char*> names;
    if (!toInt(a[1], &count) || !toInt(a[2], &nnz) || !beg.load(a[3], "vbeg") || !ind.load(a[4], "vind") ||
        !val.load(a[5], "vval") || !obj.load(a[6], "obj") || !lb.load(a[7], "lb") || !ub.load(a[8], "ub") ||
        !vtype.load(a[9], "vtype") || !names.load(a[10], "names"))
        return nullptr;
    // vbeg is measured against count only when there are nonzeros. With count 3 and nnz 5 it is
    // checked for 3 entries; with nnz 0 it is checked for 0, so a call without coefficients needs
    // no column starts.
    if (!beg.holds(nnz > 0 ? count : 0, "vbeg") || !ind.holds(nnz, "vind") || !val.holds(nnz, "vval") ||
        !obj.holds(count, "obj") || !lb.holds(count, "lb") || !ub.holds(count, "ub") ||
        !vtype.holds(count, "vtype") || !names.holds(count, "names"))
        return nullptr;
    return code(VDLaddvars(model, count, nnz, beg.ptr(), ind.ptr(), val.ptr(), obj.ptr(), lb.ptr(), ub.ptr(),
                           vtype.ptr(), names.ptr()));
}

// VDLaddconstr (sense and rhs) and VDLaddrangeconstr (lower and upper) share
// their layout: model, nnz, ind, val, two scalars, name.
template <bool Range>
PyObject* addRow(PyObject*, PyObject* const* a, Py_ssize_t n) {
    // The shared body reports a wrong argument count under the name of the function that was
    // called.
    if (!checkArgCount(Range ? "VDLaddrangeconstr" : "VDLaddconstr", 7, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int nnz;
    Array<int> ind;
    Array<double> val;
    char sense = 0;
    double lower = 0.0, rhs;
    const char* name;
    // Range decides how a[4] is read: as a number into lower, or as a character into sense. The
    // one not read keeps its initial value and isn't passed on. For a range row a[5] is the upper
    // bound, so 1.0 and 4.0 arrive as lower = 1.0 and rhs = 4.0.
    if (!toInt(a[1], &nnz) || !ind.load(a[2], "cind") || !val.load(a[3], "cval") ||
        !(Range ? toDouble(a[4], &lower) : toChar(a[4], &sense)) || !toDouble(a[5], &rhs) || !toName(a[6], &name) ||
        !ind.holds(nnz, "cind") || !val.holds(nnz, "cval"))
        return nullptr;
    if constexpr (Range) {
        return code(VDLaddrangeconstr(model, nnz, ind.ptr(), val.ptr(), lower, rhs, name));
    } else {
        return code(VDLaddconstr(model, nnz, ind.ptr(), val.ptr(), sense, rhs, name));
    }
}

// The linear and quadratic parts have separate lengths: lnz covers lind and lval, qnz covers qrow,
// qcol and qval, where entry k of the three arrays together forms one quadratic term.
PyObject* addQConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddqconstr", 11, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int lnz, qnz;
    Array<int> lind, qrow, qcol;
    Array<double> lval, qval;
    char sense;
    double rhs;
    const char* name;
    if (!toInt(a[1], &lnz) || !lind.load(a[2], "lind") || !lval.load(a[3], "lval") || !toInt(a[4], &qnz) ||
        !qrow.load(a[5], "qrow") || !qcol.load(a[6], "qcol") || !qval.load(a[7], "qval") || !toChar(a[8], &sense) ||
        !toDouble(a[9], &rhs) || !toName(a[10], &name) || !lind.holds(lnz, "lind") || !lval.holds(lnz, "lval") ||
        !qrow.holds(qnz, "qrow") || !qcol.holds(qnz, "qcol") || !qval.holds(qnz, "qval"))
        return nullptr;
    return code(VDLaddqconstr(model, lnz, lind.ptr(), lval.ptr(), qnz, qrow.ptr(), qcol.ptr(), qval.ptr(), sense,
                              rhs, name));
}

// Takes no model. The library works in place on the loaded arrays and writes the new length to
// len, so the results go back as new lists.
PyObject* clean2(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLclean2", 3, n)) return nullptr;
    int len;
    Array<int> ind;
    Array<double> val;
    if (!toInt(a[0], &len) || !ind.load(a[1], "ind") || !val.load(a[2], "val") || !ind.holds(len, "ind") ||
        !val.holds(len, "val"))
        return nullptr;
    // A negative length or an array flagged null becomes length 0, so the library isn't asked to
    // read entries that don't exist and the lists below never get a negative length.
    if (len < 0 || ind.null || val.null) len = 0;
    VDLclean2(&len, ind.ptr(), val.ptr());
    // len is now the library's count, not the caller's. If 4 entries went in and len came back as
    // 3, 3 is returned and passed to toList for both arrays.
    return Py_BuildValue("(iNN)", len, toList(ind.items, len), toList(val.items, len));
}

// Same scheme as clean2 with two index arrays; one null array among the three is enough to set the
// length to 0.
PyObject* clean3(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLclean3", 4, n)) return nullptr;
    int len;
    Array<int> row, col;
    Array<double> val;
    if (!toInt(a[0], &len) || !row.load(a[1], "ind0") || !col.load(a[2], "ind1") || !val.load(a[3], "val") ||
        !row.holds(len, "ind0") || !col.holds(len, "ind1") || !val.holds(len, "val"))
        return nullptr;
    if (len < 0 || row.null || col.null || val.null) len = 0;
    VDLclean3(&len, row.ptr(), col.ptr(), val.ptr());
    return Py_BuildValue("(iNNN)", len, toList(row.items, len), toList(col.items, len), toList(val.items, len));
}

// Both linear row functions are instances of addRow, so a change to its argument layout affects
// the two together.
PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLaddvar", addVar),
    BRIDGE_FASTCALL("VDLaddvars", addVars),
    BRIDGE_FASTCALL("VDLaddconstr", addRow<false>),
    BRIDGE_FASTCALL("VDLaddrangeconstr", addRow<true>),
    BRIDGE_FASTCALL("VDLaddqconstr", addQConstr),
    BRIDGE_FASTCALL("VDLclean2", clean2),
    BRIDGE_FASTCALL("VDLclean3", clean3),
    {nullptr, nullptr, 0, nullptr},
};

// Its constructor receives the table during static initialisation, so kMethods has to be defined
// above it.
BridgeFunctions registered(kMethods);

}  // namespace
