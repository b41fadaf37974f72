// Bridge functions for models, attributes and model building.
//
// Plain calls go through BRIDGE_FN.  Calls with arrays keep the C argument
// order; each array is None (a null pointer) or any object with the buffer
// protocol (a matching int32 / float64 / byte layout is copied at once) or a
// sequence of numbers.  A count larger than its array raises ValueError
// before the library is called, so the library never reads past a buffer.
//   _bridge.VDLnewmodel(env, name, numvars, obj, lb, ub, vtype, names) -> (code, model)
//   _bridge.VDLdelvars(model, numdel, ind) -> code          (and the other deletions)
//   _bridge.VDLgetdblattrlist(model, name, len, ind) -> (code, [values])
//   _bridge.VDLsetdblattrlist(model, name, len, ind, values) -> code
//   _bridge.VDLgetjsonsolution(model) -> (code, bytes or None); the text is released
//   _bridge.VDLclean2(nnz, ind, val) -> (nnz, [ind], [val])
// Text values are bytes; names arrays hold bytes or None.
#include <vector>

#include "bridge/arrays.h"

namespace {

using namespace arrays;
using binding::toDouble;
using binding::toInt;
using binding::toText;

// ------------------------------------------------------------ model calls

PyObject* newModel(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLnewmodel", 8, n)) return nullptr;
    VDLenv* env;
    if (!binding::toHandle(a[0], &env)) return nullptr;
    const char* name = nullptr;
    int numvars;
    Array<double> obj, lb, ub;
    Array<char> vtype;
    Array<const char*> names;
    if (!toName(a[1], &name) || !toInt(a[2], &numvars) || !obj.load(a[3], "obj") || !lb.load(a[4], "lb") ||
        !ub.load(a[5], "ub") || !vtype.load(a[6], "vtype") || !names.load(a[7], "names"))
        return nullptr;
    if (!obj.holds(numvars, "obj") || !lb.holds(numvars, "lb") || !ub.holds(numvars, "ub") ||
        !vtype.holds(numvars, "vtype") || !names.holds(numvars, "names"))
        return nullptr;
    VDLmodel* model = nullptr;
    int rc = VDLnewmodel(env, &model, name, numvars, obj.ptr(), lb.ptr(), ub.ptr(), vtype.ptr(), names.ptr());
    return Py_BuildValue("(NN)", code(rc), wrapHandle(model));
}

PyObject* setLogCallback(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLsetlogcallbackfunc", 3, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    void* fn = nullptr;
    if (a[1] != Py_None) {
        if (!PyCapsule_CheckExact(a[1])) {
            PyErr_SetString(PyExc_TypeError, "the log callback must be a capsule or None");
            return nullptr;
        }
        fn = PyCapsule_GetPointer(a[1], PyCapsule_GetName(a[1]));
        if (!fn) return nullptr;
    }
    void* usrdata = unwrapHandle(a[2]);
    return code(VDLsetlogcallbackfunc(model, reinterpret_cast<VDLlogcallback>(fn), usrdata));
}

template <int (*Del)(VDLmodel*, int, const int*)>
PyObject* deleteElements(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("deletion", 3, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int count;
    Array<int> ind;
    if (!toInt(a[1], &count) || !ind.load(a[2], "ind") || !ind.holds(count, "ind")) return nullptr;
    return code(Del(model, count, ind.ptr()));
}

PyObject* jsonSolution(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLgetjsonsolution", 1, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    char* text = nullptr;
    int rc = VDLgetjsonsolution(model, &text);
    PyObject* bytes = binding::fromText(text);
    VDLfree(text);
    if (!bytes) return nullptr;
    return Py_BuildValue("(NN)", code(rc), bytes);
}

// -------------------------------------------------------- attribute lists

template <typename V, int (*Get)(VDLmodel*, const char*, int, const int*, V*)>
PyObject* getList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("attribute list read", 4, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    const char* name;
    int len;
    Array<int> ind;
    if (!toText(a[1], &name) || !toInt(a[2], &len) || !ind.load(a[3], "ind") || !ind.holds(len, "ind"))
        return nullptr;
    std::vector<V> values(len > 0 ? static_cast<size_t>(len) : 0);
    int rc = Get(model, name, len, ind.ptr(), values.data());
    return Py_BuildValue("(NN)", code(rc), toList(values, static_cast<int>(values.size())));
}

template <typename V, int (*Set)(VDLmodel*, const char*, int, const int*, const V*)>
PyObject* setList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("attribute list write", 5, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    const char* name;
    int len;
    Array<int> ind;
    Array<std::remove_const_t<V>> values;
    if (!toText(a[1], &name) || !toInt(a[2], &len) || !ind.load(a[3], "ind") || !values.load(a[4], "values") ||
        !ind.holds(len, "ind") || !values.holds(len, "values"))
        return nullptr;
    return code(Set(model, name, len, ind.ptr(), values.ptr()));
}

// ---------------------------------------------------------- model building

PyObject* addVar(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLaddvar", 9, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int nnz;
    Array<int> ind;
    Array<double> val;
    double obj, lb, ub;
    char vtype;
    const char* name;
    if (!toInt(a[1], &nnz) || !ind.load(a[2], "vind") || !val.load(a[3], "vval") || !toDouble(a[4], &obj) ||
        !toDouble(a[5], &lb) || !toDouble(a[6], &ub) || !toChar(a[7], &vtype) || !toName(a[8], &name) ||
        !ind.holds(nnz, "vind") || !val.holds(nnz, "vval"))
        return nullptr;
    return code(VDLaddvar(model, nnz, ind.ptr(), val.ptr(), obj, lb, ub, vtype, name));
}

PyObject* addVars(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLaddvars", 11, n)) return nullptr;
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
    if (!argCount(Range ? "VDLaddrangeconstr" : "VDLaddconstr", 7, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int nnz;
    Array<int> ind;
    Array<double> val;
    char sense = 0;
    double lower = 0.0, rhs;
    const char* name;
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

PyObject* addQConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLaddqconstr", 11, n)) return nullptr;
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

PyObject* clean2(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLclean2", 3, n)) return nullptr;
    int len;
    Array<int> ind;
    Array<double> val;
    if (!toInt(a[0], &len) || !ind.load(a[1], "ind") || !val.load(a[2], "val") || !ind.holds(len, "ind") ||
        !val.holds(len, "val"))
        return nullptr;
    if (len < 0 || ind.null || val.null) len = 0;
    VDLclean2(&len, ind.ptr(), val.ptr());
    return Py_BuildValue("(iNN)", len, toList(ind.items, len), toList(val.items, len));
}

PyObject* clean3(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!argCount("VDLclean3", 4, n)) return nullptr;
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

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLnewmodel", newModel),
    BRIDGE_FN(VDLfreemodel),
    BRIDGE_FN(VDLgetenv),
    BRIDGE_FASTCALL("VDLsetlogcallbackfunc", setLogCallback),
    BRIDGE_FN(VDLupdatemodel),
    BRIDGE_FASTCALL("VDLdelvars", deleteElements<VDLdelvars>),
    BRIDGE_FASTCALL("VDLdelconstrs", deleteElements<VDLdelconstrs>),
    BRIDGE_FASTCALL("VDLdelsos", deleteElements<VDLdelsos>),
    BRIDGE_FASTCALL("VDLdelqconstrs", deleteElements<VDLdelqconstrs>),
    BRIDGE_FASTCALL("VDLdelgenconstrs", deleteElements<VDLdelgenconstrs>),
    BRIDGE_FN(VDLgetvarbyname),
    BRIDGE_FN(VDLgetconstrbyname),
    BRIDGE_FASTCALL("VDLgetjsonsolution", jsonSolution),
    BRIDGE_FN(VDLgetattrinfo),
    BRIDGE_FN(VDLgetnumattributes),
    BRIDGE_FN(VDLgetattrname),
    BRIDGE_FN(VDLisattravailable),
    BRIDGE_FN(VDLprefetchattr),
    BRIDGE_FN(VDLgetintattr),
    BRIDGE_FN(VDLsetintattr),
    BRIDGE_FN(VDLgetdblattr),
    BRIDGE_FN(VDLsetdblattr),
    BRIDGE_FN(VDLgetstrattr),
    BRIDGE_FN(VDLsetstrattr),
    BRIDGE_FN(VDLgetcharattrelement),
    BRIDGE_FN(VDLsetcharattrelement),
    BRIDGE_FN(VDLgetintattrelement),
    BRIDGE_FN(VDLsetintattrelement),
    BRIDGE_FN(VDLgetdblattrelement),
    BRIDGE_FN(VDLsetdblattrelement),
    BRIDGE_FN(VDLgetstrattrelement),
    BRIDGE_FN(VDLsetstrattrelement),
    BRIDGE_FASTCALL("VDLgetcharattrlist", (getList<char, VDLgetcharattrlist>)),
    BRIDGE_FASTCALL("VDLgetintattrlist", (getList<int, VDLgetintattrlist>)),
    BRIDGE_FASTCALL("VDLgetdblattrlist", (getList<double, VDLgetdblattrlist>)),
    BRIDGE_FASTCALL("VDLgetstrattrlist", (getList<const char*, VDLgetstrattrlist>)),
    BRIDGE_FASTCALL("VDLsetcharattrlist", (setList<char, VDLsetcharattrlist>)),
    BRIDGE_FASTCALL("VDLsetintattrlist", (setList<int, VDLsetintattrlist>)),
    BRIDGE_FASTCALL("VDLsetdblattrlist", (setList<double, VDLsetdblattrlist>)),
    BRIDGE_FASTCALL("VDLsetstrattrlist", (setList<const char*, VDLsetstrattrlist>)),
    BRIDGE_FASTCALL("VDLaddvar", addVar),
    BRIDGE_FASTCALL("VDLaddvars", addVars),
    BRIDGE_FASTCALL("VDLaddconstr", addRow<false>),
    BRIDGE_FASTCALL("VDLaddrangeconstr", addRow<true>),
    BRIDGE_FASTCALL("VDLaddqconstr", addQConstr),
    BRIDGE_FASTCALL("VDLclean2", clean2),
    BRIDGE_FASTCALL("VDLclean3", clean3),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
