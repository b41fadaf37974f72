// Bridge functions for solving: optimize, the IIS, interruption, tuning and
// the concurrent and multi-objective environments.
//
// The long calls give up the interpreter lock for the library call alone;
// the library's log and callback entry points take it back per call:
//   _bridge.VDLoptimize(model) -> code
//   _bridge.VDLcomputeIIS(model) -> code
//   _bridge.VDLchecksolution(model, len, x) -> (code, feasible, violation, element bytes)
//   _bridge.VDLgetsolvermodel(model, engine) -> (code, dict or None): the size
//     call and the fill call; the dict holds the counts numqconstrs, numsos
//     and numgenconstrs, sense, offset, the lists obj, lb, ub, rowlb, rowub,
//     cbeg, cind, cval, qrow, qcol, qval, and vtype as a str of one type code
//     per column
// The rest are plain bindings.
#include <string>
#include <vector>

#include "bridge/arrays.h"
#include "core/pyref.h"
#include "vordal_module.h"

namespace {

using binding::code;

template <int (*Call)(VDLmodel*)>
PyObject* withoutGil(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("long call", 1, n)) return nullptr;
    auto* model = static_cast<VDLmodel*>(unwrapHandle(a[0]));
    int rc;
    Py_BEGIN_ALLOW_THREADS
    rc = Call(model);
    Py_END_ALLOW_THREADS
    return code(rc);
}

PyObject* checkSolution(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLchecksolution", 3, n)) return nullptr;
    VDLmodel* model;
    int len;
    arrays::Array<double> x;
    if (!binding::toHandle(a[0], &model) || !binding::toInt(a[1], &len) || !x.load(a[2], "x") || !x.holds(len, "x"))
        return nullptr;
    int feasible = 0;
    double violation = 0.0;
    const char* element = "";
    const int rc = VDLchecksolution(model, len, x.ptr(), &feasible, &violation, &element);
    return Py_BuildValue("(iidy)", rc, feasible, violation, element);
}

bool putItem(PyObject* dict, const char* key, PyObject* value) {
    PyRef held(value);
    return held.p && PyDict_SetItemString(dict, key, held.p) == 0;
}

// The solver model's counts and arrays, as the bridge hands them out.
struct SolverModelArrays {
    int cols = 0, rows = 0, nz = 0, qnz = 0, qconstrs = 0, sos = 0, genconstrs = 0, sense = 1;
    double offset = 0.0;
    std::vector<double> obj, lb, ub, rowlb, rowub, cval, qval;
    std::string vtype;
    std::vector<int> cbeg, cind, qrow, qcol;

    void allocate() {
        obj = arrays::sized<double>(cols), lb = arrays::sized<double>(cols), ub = arrays::sized<double>(cols);
        vtype.assign(static_cast<size_t>(cols), 'C');
        cbeg = arrays::sized<int>(cols + 1);
        rowlb = arrays::sized<double>(rows), rowub = arrays::sized<double>(rows);
        cind = arrays::sized<int>(nz);
        cval = arrays::sized<double>(nz);
        qrow = arrays::sized<int>(qnz), qcol = arrays::sized<int>(qnz);
        qval = arrays::sized<double>(qnz);
    }

    // A new dict, or null with the exception set.
    PyObject* toDict() const {
        using arrays::toList;
        PyRef dict(PyDict_New());
        const bool stored =
            dict.p && putItem(dict.p, "numqconstrs", PyLong_FromLong(qconstrs)) &&
            putItem(dict.p, "numsos", PyLong_FromLong(sos)) &&
            putItem(dict.p, "numgenconstrs", PyLong_FromLong(genconstrs)) &&
            putItem(dict.p, "sense", PyLong_FromLong(sense)) &&
            putItem(dict.p, "offset", PyFloat_FromDouble(offset)) && putItem(dict.p, "obj", toList(obj, cols)) &&
            putItem(dict.p, "lb", toList(lb, cols)) && putItem(dict.p, "ub", toList(ub, cols)) &&
            putItem(dict.p, "vtype", PyUnicode_FromStringAndSize(vtype.data(), cols)) &&
            putItem(dict.p, "rowlb", toList(rowlb, rows)) && putItem(dict.p, "rowub", toList(rowub, rows)) &&
            putItem(dict.p, "cbeg", toList(cbeg, cols + 1)) && putItem(dict.p, "cind", toList(cind, nz)) &&
            putItem(dict.p, "cval", toList(cval, nz)) && putItem(dict.p, "qrow", toList(qrow, qnz)) &&
            putItem(dict.p, "qcol", toList(qcol, qnz)) && putItem(dict.p, "qval", toList(qval, qnz));
        return stored ? dict.release() : nullptr;
    }
};

PyObject* getSolverModel(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLgetsolvermodel", 2, n)) return nullptr;
    VDLmodel* model;
    int engine;
    if (!binding::toHandle(a[0], &model) || !binding::toInt(a[1], &engine)) return nullptr;
    SolverModelArrays m;
    int rc = VDLgetsolvermodelsize(model, engine, &m.cols, &m.rows, &m.nz, &m.qnz, &m.qconstrs, &m.sos,
                                   &m.genconstrs);
    if (rc) return Py_BuildValue("(iO)", rc, Py_None);
    m.allocate();
    rc = VDLgetsolvermodel(model, engine, m.cols, m.rows, m.nz, m.qnz, &m.sense, &m.offset, m.obj.data(),
                           m.lb.data(), m.ub.data(), m.vtype.data(), m.rowlb.data(), m.rowub.data(), m.cbeg.data(),
                           m.cind.data(), m.cval.data(), m.qrow.data(), m.qcol.data(), m.qval.data());
    if (rc) return Py_BuildValue("(iO)", rc, Py_None);
    PyObject* dict = m.toDict();
    return dict ? Py_BuildValue("(iN)", rc, dict) : nullptr;
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLoptimize", withoutGil<VDLoptimize>),
    BRIDGE_FASTCALL("VDLcomputeIIS", withoutGil<VDLcomputeIIS>),
    BRIDGE_FASTCALL("VDLchecksolution", checkSolution),
    BRIDGE_FASTCALL("VDLgetsolvermodel", getSolverModel),
    BRIDGE_FN(VDLterminate),
    BRIDGE_FN(VDLsetsignal),
    BRIDGE_FN(VDLreset),
    BRIDGE_FN(VDLtunemodel),
    BRIDGE_FN(VDLgettuneresult),
    BRIDGE_FN(VDLgetconcurrentenv),
    BRIDGE_FN(VDLdiscardconcurrentenvs),
    BRIDGE_FN(VDLgetmultiobjenv),
    BRIDGE_FN(VDLdiscardmultiobjenvs),
    BRIDGE_FN(VDLgetsolveenv),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
