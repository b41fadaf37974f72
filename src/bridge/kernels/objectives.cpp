// Bridge kernels that set objectives from scalar expressions, reading the
// expressions' native fields directly and calling the library once.
//
//   _bridge.setobjective(model, expr, sense) -> None
//       expr a LinExpr, QuadExpr, Var or number; sense None (keep
//       ModelSense) or anything int() takes
//   _bridge.setobjectiven(model, expr, index, priority, weight, abstol, reltol, name) -> None
//       expr a LinExpr, Var or number; name bytes or str
//   _bridge.normalizedterms(model, linexpr) -> (coeffs, vars, constant)
//       checks every variable of the LinExpr, then normalizes it in place
//       and returns copies of its term lists
// Any other expr raises VordalError(-1, "Unable to convert argument to an
// expression").  Every term is read and its variable checked (owned by the
// model, placed) before anything is merged or sent, so a variable of another
// model can never be folded into one of this model; the library merges
// repeated terms and orders quadratic pairs itself.
#include "bridge/binding.h"
#include "bridge/kernels/buildtext.h"
#include "bridge/kernels/rows.h"

namespace {

using rows::IndexReader;
using rows::Ref;
using rows::Target;
using rows::Terms;

// The LinExpr itself, or a new one made from a variable or a number.
PyObject* linearExpression(PyObject* e) {
    if (expr::isLinExpr(e)) return Py_NewRef(e);
    const int isVar = expr::isVar(e);
    if (isVar < 0) return nullptr;
    if (isVar || expr::isScalar(e)) return expr::makeLinExpr(e);
    return expr::raiseVordal(-1, "Unable to convert argument to an expression");
}

// The terms and the constant of a LinExpr, every variable checked.
bool readLinear(const IndexReader& vars, PyObject* linear, Terms& terms, double* constant) {
    LinExprObject* le = expr::flatLinExpr(linear);
    if (!le || !rows::appendLinear(vars, le, 1.0, terms)) return false;
    *constant = le->constant;
    return true;
}

// An int argument as a C int: ints and objects with __index__ only.
bool exactInt(PyObject* o, int* out) {
    Ref n(PyNumber_Index(o));
    return n.p && binding::toInt(n.p, out);
}

PyObject* setObjectiveChecked(PyObject* const* a) {
    Target t;
    if (!t.load(a[0])) return nullptr;
    Ref linear, quadratic;
    if (expr::isQuadExpr(a[1])) {
        QuadExprObject* q = expr::flatQuadExpr(a[1]);
        if (!q) return nullptr;
        quadratic.p = Py_NewRef(a[1]);
        linear.p = Py_NewRef(q->linexpr);
    } else if (!(linear.p = linearExpression(a[1]))) {
        return nullptr;
    }
    // int() of the sense, as given: 1.7 is 1, a text must spell a number.
    int sense = 0;
    if (a[2] != Py_None) {
        Ref n(PyNumber_Long(a[2]));
        if (!n.p || !binding::toInt(n.p, &sense)) return nullptr;
    }
    IndexReader vars(t.cmodel, rows::Element::Var);
    Terms lin;
    rows::QuadTerms quad;
    double constant;
    if (!vars.ready() || !readLinear(vars, linear.p, lin, &constant)) return nullptr;
    if (quadratic.p && !rows::appendQuadratic(vars, expr::asQuad(quadratic.p), quad)) return nullptr;
    if (!t.check(VDLsetobjective(t.model, sense, constant, lin.count(), lin.ind.data(), lin.val.data(),
                                 quad.count(), quad.row.data(), quad.col.data(), quad.val.data())))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* setObjective(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("setobjective", 3, n)) return nullptr;
    return rows::guarded([&] { return setObjectiveChecked(a); });
}

PyObject* setObjectiveNChecked(PyObject* const* a) {
    Target t;
    if (!t.load(a[0])) return nullptr;
    Ref linear(linearExpression(a[1]));
    if (!linear.p) return nullptr;
    IndexReader vars(t.cmodel, rows::Element::Var);
    Terms lin;
    double constant;
    if (!vars.ready() || !readLinear(vars, linear.p, lin, &constant)) return nullptr;
    // The objective's settings are converted only once its terms passed.
    Ref nameBytes(buildtext::nameBytes(a[7]));
    int index, priority;
    double weight, abstol, reltol;
    const char* name;
    if (!nameBytes.p || !binding::toText(nameBytes.p, &name) || !exactInt(a[2], &index) ||
        !exactInt(a[3], &priority) || !binding::toDouble(a[4], &weight) || !binding::toDouble(a[5], &abstol) ||
        !binding::toDouble(a[6], &reltol))
        return nullptr;
    if (!t.check(VDLsetobjectiven(t.model, index, priority, weight, abstol, reltol, name, constant, lin.count(),
                                  lin.ind.data(), lin.val.data())))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* setObjectiveN(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("setobjectiven", 8, n)) return nullptr;
    return rows::guarded([&] { return setObjectiveNChecked(a); });
}

PyObject* normalizedTermsChecked(PyObject* const* a) {
    Target t;
    if (!t.load(a[0])) return nullptr;
    if (!expr::isLinExpr(a[1])) return PyErr_Format(PyExc_TypeError, "expected a LinExpr");
    IndexReader vars(t.cmodel, rows::Element::Var);
    Terms lin;
    double constant;
    if (!vars.ready() || !readLinear(vars, a[1], lin, &constant) || expr::linNormalize(a[1]) < 0) return nullptr;
    LinExprObject* le = expr::flatLinExpr(a[1]);
    if (!le) return nullptr;
    return Py_BuildValue("(NNd)", expr::snapshot(le->coeffs), expr::snapshot(le->vars), le->constant);
}

PyObject* normalizedTerms(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("normalizedterms", 2, n)) return nullptr;
    return rows::guarded([&] { return normalizedTermsChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("setobjective", setObjective),
    BRIDGE_FASTCALL("setobjectiven", setObjectiveN),
    BRIDGE_FASTCALL("normalizedterms", normalizedTerms),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
