// Kernel of Model.addMQConstr: one quadratic constraint in matrix form
// mapped onto the model's columns and added in one library call.
//
//   _bridge.addmqconstr(model, lcols, lvals, qrow, qcol, qval, lcodes, rcodes, sense, rhs, name) -> None
//       the linear and quadratic parts as setmobjective takes them; the
//       quadratic part is always merged (VDLclean3) when it has entries.
//       sense: a text or bytes object of one character, passed as the low
//       byte of its code; rhs converted as a float; name a text (UTF-8) or
//       bytes.  All arrays are checked before the sense, rhs and name.
#include "bridge/binding.h"
#include "bridge/kernels/buildtext.h"
#include "bridge/kernels/matrix_terms.h"
#include "bridge/kernels/rows.h"

namespace {

using matrixterms::Linear;
using matrixterms::Quadratic;

bool senseByte(PyObject* o, char* out) {
    if (PyUnicode_Check(o)) {
        if (PyUnicode_GET_LENGTH(o) != 1) {
            PyErr_SetString(PyExc_ValueError, "sense must be a single character");
            return false;
        }
        *out = static_cast<char>(PyUnicode_READ_CHAR(o, 0) & 0xff);
        return true;
    }
    if ((PyBytes_Check(o) || PyByteArray_Check(o)) && PyObject_Size(o) == 1) {
        *out = PyBytes_Check(o) ? PyBytes_AS_STRING(o)[0] : PyByteArray_AS_STRING(o)[0];
        return true;
    }
    PyErr_Format(PyExc_TypeError, "sense must be a single character, not %.200s", Py_TYPE(o)->tp_name);
    return false;
}

PyObject* addMQConstrChecked(PyObject* const* a) {
    rows::Target t;
    Linear lin;
    Quadratic quad;
    if (!t.load(a[0]) || !lin.load(a[1], a[2]) || !quad.load(a + 3, Quadratic::Clean::Always)) return nullptr;
    char sense;
    double rhs;
    rows::Ref nameHolder;
    const char* name;
    if (!senseByte(a[8], &sense) || !binding::toDouble(a[9], &rhs) || !rows::loadName(a[10], nameHolder, &name))
        return nullptr;
    if (!t.check(VDLaddqconstr(t.model, lin.count, lin.count ? lin.ind.data() : nullptr,
                               lin.count ? lin.val.data() : nullptr, quad.count,
                               quad.count ? quad.row.data() : nullptr, quad.count ? quad.col.data() : nullptr,
                               quad.count ? quad.val.data() : nullptr, sense, rhs, name)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* addMQConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addmqconstr", 11, n)) return nullptr;
    return rows::guarded([&] { return addMQConstrChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addmqconstr", addMQConstr),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
