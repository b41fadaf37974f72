// Bridge functions for objectives.  Arrays are taken as bridge/arrays.h
// describes.  The reads size their arrays from the library's own count
// call, so a stale count on the Python side can never overrun a buffer.
//   _bridge.VDLsetobjective(model, sense, constant, lnz, lind, lval, qnz, qrow, qcol, qval) -> code
//   _bridge.VDLsetobjectiven(model, index, priority, weight, abstol, reltol, name, constant, lnz, lind, lval)
//       -> code
//   _bridge.VDLgetq(model) -> (code, qnz, [qrow], [qcol], [qval])
//   _bridge.VDLsetpwlobj(model, var, npts, x, y) -> code
//   _bridge.VDLgetpwlobj(model, var) -> (code, npts, [x], [y])
#include "bridge/arrays.h"

namespace {

using namespace arrays;

// Linear terms: count, indices, values.
struct Terms {
    int count = 0;
    Array<int> ind;
    Array<double> val;
    // Reads three consecutive arguments starting at a: the count, the indices, the values. Both
    // callers offset the pointer to where their linear block begins. The length checks come last
    // because they need the parsed count and both loaded arrays. An error in either array carries
    // the same label, since what is shared.
    bool load(PyObject* const* a, const char* what) {
        return toInt(a[0], &count) && ind.load(a[1], what) && val.load(a[2], what) && ind.holds(count, what) &&
               val.holds(count, what);
    }
};

// Ten arguments in the C order: the linear block takes a[3] to a[5] through Terms, so the
// quadratic count follows at a[6] and its three arrays at a[7] to a[9].
PyObject* setObjective(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLsetobjective", 10, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int sense;
    double constant;
    Terms lin;
    int qnz;
    Array<int> qrow, qcol;
    Array<double> qval;
    // The chain stops at the first failure, so each holds check runs only once qnz and its array
    // have been read, and the library is not called with arrays shorter than the count.
    if (!toInt(a[1], &sense) || !toDouble(a[2], &constant) || !lin.load(a + 3, "linear terms") ||
        !toInt(a[6], &qnz) || !qrow.load(a[7], "qrow") || !qcol.load(a[8], "qcol") || !qval.load(a[9], "qval") ||
        !qrow.holds(qnz, "qrow") || !qcol.holds(qnz, "qcol") || !qval.holds(qnz, "qval"))
        return nullptr;
    return code(VDLsetobjective(model, sense, constant, lin.count, lin.ind.ptr(), lin.val.ptr(), qnz, qrow.ptr(),
                                qcol.ptr(), qval.ptr()));
}

// The linear block sits at the end here: a + 8 covers a[8] to a[10], the last of the eleven
// arguments that the count check has guaranteed.
PyObject* setObjectiveN(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLsetobjectiven", 11, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int index, priority;
    double weight, abstol, reltol, constant;
    const char* name;
    Terms lin;
    if (!toInt(a[1], &index) || !toInt(a[2], &priority) || !toDouble(a[3], &weight) || !toDouble(a[4], &abstol) ||
        !toDouble(a[5], &reltol) || !toName(a[6], &name) || !toDouble(a[7], &constant) ||
        !lin.load(a + 8, "linear terms"))
        return nullptr;
    return code(VDLsetobjectiven(model, index, priority, weight, abstol, reltol, name, constant, lin.count,
                                 lin.ind.ptr(), lin.val.ptr()));
}

PyObject* getQ(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLgetq", 1, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int qnz = 0;
    // With null arrays this call serves to fetch the count, which then sizes the three vectors
    // below.
    int rc = VDLgetq(model, &qnz, nullptr, nullptr, nullptr);
    auto row = sized<int>(qnz), col = sized<int>(qnz);
    auto val = sized<double>(qnz);
    // Skipped when the size call failed, so rc keeps the first error and reaches Python unchanged.
    if (rc == 0) rc = VDLgetq(model, &qnz, row.data(), col.data(), val.data());
    // A data call that fails after reporting 3 terms would otherwise return three meaningless
    // entries; with the count cleared the result is (code, 0, [], [], []).
    if (rc != 0) qnz = 0;
    // The N format hands each new object's reference to the tuple, so nothing is released here; a
    // null among them makes the whole build return null.
    return Py_BuildValue("(NiNNN)", code(rc), qnz, toList(row, qnz), toList(col, qnz), toList(val, qnz));
}

PyObject* setPwlObj(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLsetpwlobj", 5, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int var, npts;
    Array<double> x, y;
    // One npts governs both arrays, so x and y are each checked against it before the call.
    if (!toInt(a[1], &var) || !toInt(a[2], &npts) || !x.load(a[3], "x") || !y.load(a[4], "y") ||
        !x.holds(npts, "x") || !y.holds(npts, "y"))
        return nullptr;
    return code(VDLsetpwlobj(model, var, npts, x.ptr(), y.ptr()));
}

PyObject* getPwlObj(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLgetpwlobj", 2, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int var, npts = 0;
    if (!toInt(a[1], &var)) return nullptr;
    // Same two-step read as getQ, for the points of a single variable.
    int rc = VDLgetpwlobj(model, var, &npts, nullptr, nullptr);
    auto x = sized<double>(npts), y = sized<double>(npts);
    if (rc == 0) rc = VDLgetpwlobj(model, var, &npts, x.data(), y.data());
    if (rc != 0) npts = 0;
    return Py_BuildValue("(NiNN)", code(rc), npts, toList(x, npts), toList(y, npts));
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLsetobjective", setObjective),
    BRIDGE_FASTCALL("VDLsetobjectiven", setObjectiveN),
    BRIDGE_FASTCALL("VDLgetq", getQ),
    BRIDGE_FASTCALL("VDLsetpwlobj", setPwlObj),
    BRIDGE_FASTCALL("VDLgetpwlobj", getPwlObj),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
