// Bridge functions for callbacks.  Callback calls take the callback data
// capsule the entry point received:
//   _bridge.VDLsetcallbackfunc(model, entry point capsule or None, usrdata) -> code
//   _bridge.VDLcbget(cbdata, where, what, n) -> (code, value): an int, a float
//       or bytes by the item's type, or a list of n floats for vector items
//   _bridge.VDLcbsolution(cbdata, values) -> (code, objval); values holds at
//       least one number per variable of the solve
//   _bridge.VDLcbcut(cbdata, nz, ind, val, sense, rhs) -> code   (and VDLcblazy)
// The rest are plain bindings.
#include <algorithm>
#include <vector>

#include "bridge/binding.h"
#include "vordal_module.h"

namespace {

using binding::code;
using binding::toDouble;
using binding::toInt;

PyObject* setCallback(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLsetcallbackfunc", 3, n)) return nullptr;
    auto* model = static_cast<VDLmodel*>(unwrapHandle(a[0]));
    void* fn;
    if (!binding::toEntryPoint(a[1], "callback", &fn)) return nullptr;
    return code(VDLsetcallbackfunc(model, reinterpret_cast<VDLcallback>(fn), unwrapHandle(a[2])));
}

// At least `count` numbers from a sequence.
template <typename T>
bool numbers(PyObject* o, Py_ssize_t count, std::vector<T>& out) {
    PyObject* seq = PySequence_Fast(o, "a sequence of numbers is required");
    if (!seq) return false;
    const Py_ssize_t len = PySequence_Fast_GET_SIZE(seq);
    bool ok = len >= count;
    if (!ok) PyErr_Format(PyExc_ValueError, "%zd values given, %zd needed", len, count);
    out.resize(static_cast<size_t>(len));
    for (Py_ssize_t k = 0; ok && k < len; ++k) {
        PyObject* item = PySequence_Fast_GET_ITEM(seq, k);
        if constexpr (std::is_same_v<T, int>) ok = toInt(item, &out[k]);
        else ok = toDouble(item, &out[k]);
    }
    Py_DECREF(seq);
    return ok;
}

// Values a vector item of the event holds; 0 for callback data that is not
// live, whose own call then reports the error.
size_t vectorSize(void* cbdata) {
    int size = 0;
    return VDLcbvectorsize(cbdata, &size) == 0 ? static_cast<size_t>(size) : 0;
}

PyObject* cbGet(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLcbget", 4, n)) return nullptr;
    void* cbdata = unwrapHandle(a[0]);
    int where, what, count;
    if (!toInt(a[1], &where) || !toInt(a[2], &what) || !toInt(a[3], &count)) return nullptr;
    int type = 0, array = 0;
    int rc = VDLgetcbwhatinfo(cbdata, what, &type, &array);
    if (rc) return Py_BuildValue("(NO)", code(rc), Py_None);
    if (array) {
        // The library writes one value per variable; the list has the caller's count.
        const size_t wanted = static_cast<size_t>(count > 0 ? count : 0);
        std::vector<double> buffer(std::max(wanted, vectorSize(cbdata)));
        rc = VDLcbget(cbdata, where, what, buffer.data());
        if (rc) return Py_BuildValue("(NO)", code(rc), Py_None);
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(wanted));
        for (size_t k = 0; list && k < wanted; ++k) PyList_SET_ITEM(list, k, PyFloat_FromDouble(buffer[k]));
        return list ? Py_BuildValue("(NN)", code(0), list) : nullptr;
    }
    if (type == 1) {
        int v = 0;
        rc = VDLcbget(cbdata, where, what, &v);
        return Py_BuildValue("(Ni)", code(rc), v);
    }
    if (type == 3) {
        const char* v = nullptr;
        rc = VDLcbget(cbdata, where, what, &v);
        return Py_BuildValue("(NN)", code(rc), binding::fromText(rc ? nullptr : v));
    }
    double v = 0.0;
    rc = VDLcbget(cbdata, where, what, &v);
    return Py_BuildValue("(Nd)", code(rc), v);
}

PyObject* cbSolution(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLcbsolution", 2, n)) return nullptr;
    void* cbdata = unwrapHandle(a[0]);
    std::vector<double> values;
    // The library reads one value per variable: a shorter list is refused.
    const auto count = static_cast<Py_ssize_t>(vectorSize(cbdata));
    if (!numbers(a[1], count, values)) return nullptr;
    double objval = 0.0;
    const int rc = VDLcbsolution(cbdata, values.empty() ? nullptr : values.data(), &objval);
    return Py_BuildValue("(Nd)", code(rc), objval);
}

template <int (*Add)(void*, int, const int*, const double*, char, double)>
PyObject* cbRow(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("callback row", 6, n)) return nullptr;
    void* cbdata = unwrapHandle(a[0]);
    int nz, sense;
    double rhs;
    std::vector<int> ind;
    std::vector<double> val;
    if (!toInt(a[1], &nz) || !numbers(a[2], nz, ind) || !numbers(a[3], nz, val) || !toInt(a[4], &sense) ||
        !toDouble(a[5], &rhs))
        return nullptr;
    return code(Add(cbdata, nz, ind.data(), val.data(), static_cast<char>(sense), rhs));
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLsetcallbackfunc", setCallback),
    BRIDGE_FN(VDLgetcallbackdata),
    BRIDGE_FN(VDLgetcbwhatinfo),
    BRIDGE_FASTCALL("VDLcbget", cbGet),
    BRIDGE_FASTCALL("VDLcbsolution", cbSolution),
    BRIDGE_FASTCALL("VDLcbcut", cbRow<VDLcbcut>),
    BRIDGE_FASTCALL("VDLcblazy", cbRow<VDLcblazy>),
    BRIDGE_FN(VDLcbproceed),
    BRIDGE_FN(VDLcbstoponemultiobj),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
