// Kernel of Model.setMObjective: the objective in matrix form mapped onto
// the model's columns and set in one library call.
//
//   _bridge.setmobjective(model, sense, constant, lcols, lvals, qrow, qcol, qval, lcodes, rcodes) -> None
//       lcols (int32 column codes) and lvals (float64) the linear part, or
//       both None; qrow, qcol, qval, lcodes, rcodes the quadratic part as
//       matrixterms::Quadratic reads it (COO entries or a dense matrix), or
//       all five None.  The linear part is always cleaned (VDLclean2); the
//       quadratic part only when either code vector is not strictly
//       increasing (VDLclean3).  sense (an int) and constant (converted as a float)
//       are read after every array has been checked.
#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/matrix_terms.h"
#include "bridge/kernels/rows.h"

namespace {

using rows::Target;
using matrixterms::Linear;
using matrixterms::Quadratic;

PyObject* setMObjectiveChecked(PyObject* const* a) {
    Target t;
    Linear lin;
    Quadratic quad;
    if (!t.load(a[0]) || !lin.load(a[3], a[4]) || !quad.load(a + 5, Quadratic::Clean::UnlessIncreasing)) return nullptr;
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
