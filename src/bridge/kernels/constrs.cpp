// Bridge kernels that add one row from expressions, reading the expressions'
// native fields directly and calling the library once.
//
//   _bridge.addrow(model, expr, sense, lower, upper, name) -> kind
//       the row of Model.__addConstr: expr a number, Var, LinExpr or
//       QuadExpr; its constant moves into the bounds; kind 0 for a linear row
//       with a sense, 1 for a range row, 2 for a range row that gets a range
//       variable at the next update under UpdateMode 1, 3 for a quadratic row
//   _bridge.addlconstr(model, lhs, sense, rhs, name) -> None
//       the row of Model.addLConstr from a TempConstr or from two sides
// Both raise before any library call when a variable is not in the model,
// and VordalError(code, model) when the library refuses the row.
//   _bridge.addqrows(model, quadratic, linear, sense, names) -> (added, error)
//       one quadratic row quadratic[k] + linear[k] (sense) 0 per element of
//       the equally long object arrays (QuadExpr and LinExpr), named
//       names[k]; it stops at the first row that fails and returns the
//       number of rows added before it and that row's exception (None when
//       every row was added), so that the caller can keep its handles in
//       step with the library's rows before raising.
//   _bridge.addconstr(model, constr, sense, name) -> Constr or None
//       Model.addConstr's common case in one call (constrs::addComparison);
//       None, with nothing touched, for every other case
#include <cmath>

#include "bridge/binding.h"
#include "bridge/kernels/buffers.h"
#include "bridge/kernels/buildtext.h"
#include "bridge/kernels/constrs.h"
#include "bridge/kernels/fastpath.h"
#include "bridge/kernels/handles.h"
#include "bridge/kernels/rows.h"
#include "cached.h"
#include "module.h"

namespace {

using rows::IndexReader;
using rows::Target;
using rows::Terms;

// A bound at or beyond this size counts as infinite when the library decides
// whether a range row gets a range variable (its contract for range rows).
constexpr double kRangeInfinite = 1e25;

enum RowKind { kSenseRow = 0, kRangeRow = 1, kRangeRowWithVariable = 2, kQuadraticRow = 3 };

using rows::loadName;
using rows::Ref;

// upper - constant always; lower - constant only for a lower bound above
// minus infinity (an absent lower bound stays as it is).
bool shiftedBounds(PyObject* lowerObj, PyObject* upperObj, double constant, double* lower, double* upper) {
    if (!rows::doubleValue(upperObj, upper) || !rows::doubleValue(lowerObj, lower)) return false;
    *upper -= constant;
    if (*lower > -VDL_INFINITY) *lower -= constant;
    return true;
}

PyObject* linearRow(const Target& t, PyObject* e, PyObject* senseObj, PyObject* lowerObj, PyObject* upperObj,
                    PyObject* nameObj) {
    LinExprObject* le = expr::flatLinExpr(e);
    char sense;
    double lower, upper;
    if (!le || !buildtext::firstCharCode(senseObj, &sense) ||
        !shiftedBounds(lowerObj, upperObj, le->constant, &lower, &upper))
        return nullptr;
    IndexReader vars(t.cmodel, rows::Element::Var);
    Terms terms;
    if (!vars.ready() || !rows::appendLinear(vars, le, 1.0, terms)) return nullptr;
    rows::clean(terms);
    Ref nameHolder;
    const char* name;
    if (!loadName(nameObj, nameHolder, &name)) return nullptr;
    if (lower <= -VDL_INFINITY) {
        if (!t.check(VDLaddconstr(t.model, terms.count(), terms.ind.data(), terms.val.data(), sense, upper, name)))
            return nullptr;
        return PyLong_FromLong(kSenseRow);
    }
    if (!t.check(VDLaddrangeconstr(t.model, terms.count(), terms.ind.data(), terms.val.data(), lower, upper, name)))
        return nullptr;
    // The library decides on the bounds it received, so the count is made on
    // the same shifted bounds.
    const bool withVariable = (lower <= -kRangeInfinite) == (upper >= kRangeInfinite);
    return PyLong_FromLong(withVariable ? kRangeRowWithVariable : kRangeRow);
}

PyObject* quadraticRow(const Target& t, PyObject* e, PyObject* senseObj, PyObject* lowerObj, PyObject* upperObj,
                       PyObject* nameObj) {
    QuadExprObject* q = expr::flatQuadExpr(e);
    if (!q) return nullptr;
    Ref linear(Py_NewRef(q->linexpr));
    LinExprObject* le = expr::flatLinExpr(linear.p);
    IndexReader vars(t.cmodel, rows::Element::Var);
    Terms terms;
    rows::QuadTerms quad;
    if (!le || !vars.ready() || !rows::appendLinear(vars, le, 1.0, terms)) return nullptr;
    rows::clean(terms);
    if (!rows::appendQuadratic(vars, q, quad)) return nullptr;
    rows::clean(quad);
    double lower, upper;
    if (!shiftedBounds(lowerObj, upperObj, le->constant, &lower, &upper)) return nullptr;
    // A quadratic row has a sense and one right-hand side: a lower bound it
    // would have to drop is refused instead.
    if (lower > -kRangeInfinite)
        return expr::raiseVordal(VDL_ERROR_NOT_SUPPORTED,
                                 "Quadratic range constraints are not supported: a quadratic constraint takes "
                                 "only a sense and a right-hand side");
    char sense;
    Ref nameHolder;
    const char* name;
    if (!buildtext::firstCharCode(senseObj, &sense) || !loadName(nameObj, nameHolder, &name)) return nullptr;
    if (!t.check(VDLaddqconstr(t.model, terms.count(), terms.ind.data(), terms.val.data(), quad.count(),
                               quad.row.data(), quad.col.data(), quad.val.data(), sense, upper, name)))
        return nullptr;
    return PyLong_FromLong(kQuadraticRow);
}

PyObject* addRowChecked(PyObject* const* a) {
    Target t;
    if (!t.load(a[0])) return nullptr;
    PyObject* e = a[1];
    // Expressions first: they are no numbers, and testing one for a number
    // would cost a raised and cleared exception on every row.
    if (expr::isLinExpr(e)) return linearRow(t, e, a[2], a[3], a[4], a[5]);
    if (expr::isQuadExpr(e)) return quadraticRow(t, e, a[2], a[3], a[4], a[5]);
    const int isVar = expr::isVar(e);
    if (isVar < 0) return nullptr;
    if (!isVar && !expr::isScalar(e)) return expr::raiseVordal(0, "Invalid argument to Model.addConstr");
    Ref made(expr::makeLinExpr(e));
    return made.p ? linearRow(t, made.p, a[2], a[3], a[4], a[5]) : nullptr;
}

PyObject* addRow(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addrow", 6, n)) return nullptr;
    return rows::guarded([&] { return addRowChecked(a); });
}

PyObject* addQRowsChecked(PyObject* const* a) {
    Target t;
    buffers::Typed<PyObject*> quadratic, linear, names;
    if (!t.load(a[0]) || !quadratic.load(a[1], false, "quadratic") || !linear.load(a[2], false, "linear") ||
        !names.load(a[4], false, "names"))
        return nullptr;
    if (linear.size() != quadratic.size() || names.size() != quadratic.size())
        return PyErr_Format(PyExc_ValueError, "quadratic, linear and names differ in length");
    Ref lower(PyFloat_FromDouble(-VDL_INFINITY)), upper(PyFloat_FromDouble(0.0));
    if (!lower.p || !upper.p) return nullptr;
    Py_ssize_t added = 0;
    for (; added < quadratic.size(); ++added) {
        Ref row(expr::quadExprSum(quadratic[added], linear[added]));
        Ref kind(row.p && row.p != Py_NotImplemented
                     ? quadraticRow(t, row.p, a[3], lower.p, upper.p, names[added])
                     : nullptr);
        if (!kind.p) break;
    }
    PyObject* error = Py_None;
    if (added < quadratic.size()) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "expected a QuadExpr and a LinExpr");
        PyObject *type, *traceback;
        PyErr_Fetch(&type, &error, &traceback);
        PyErr_NormalizeException(&type, &error, &traceback);
        if (traceback) PyException_SetTraceback(error, traceback);
        Py_XDECREF(type);
        Py_XDECREF(traceback);
    } else {
        Py_INCREF(error);
    }
    return Py_BuildValue("(nN)", added, error);
}

PyObject* addQRows(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addqrows", 5, n)) return nullptr;
    return rows::guarded([&] { return addQRowsChecked(a); });
}

// ------------------------------------------------------------- addLConstr

const char kInvalid[] = "Invalid argument to Model.addLConstr";

// One side of a linear constraint: an expression of exactly the LinExpr type,
// a single variable, or a number (added to the right-hand side).
struct Side {
    PyObject* expr = nullptr;  // borrowed from the call's arguments or a held field
    PyObject* var = nullptr;
    Py_ssize_t size() const { return expr ? PyList_GET_SIZE(expr::asLin(expr)->coeffs) : (var ? 1 : 0); }
};

bool isExactLinExpr(PyObject* o) { return Py_TYPE(o) == linExprType(); }

// An expression side: flattened, its constant moved to the right-hand side
// with the given sign (-1 on the left, +1 on the right).
bool takeExpression(PyObject* o, double sign, Side& side, double& rhs) {
    LinExprObject* le = expr::flatLinExpr(o);
    if (!le) return false;
    side.expr = o;
    rhs += sign * le->constant;
    return true;
}

// The left side: expression, variable, or a number moved to the right.
bool takeLeft(PyObject* lhs, Side& side, double& rhs) {
    if (isExactLinExpr(lhs)) return takeExpression(lhs, -1.0, side, rhs);
    const int isVar = expr::isVar(lhs);
    if (isVar < 0) return false;
    if (isVar) {
        side.var = lhs;
        return true;
    }
    double v;
    if (!rows::floatValue(lhs, &v)) return false;
    rhs = 0.0 - v;
    return true;
}

bool appendSide(const IndexReader& vars, const Side& side, double sign, Terms& terms) {
    if (side.expr) return rows::appendLinear(vars, expr::asLin(side.expr), sign, terms);
    if (side.var) return rows::appendTerm(vars, side.var, sign, terms);
    return true;
}

// The row's entries: the left side as it is, the right side negated.
bool readSides(const Target& t, const Side& left, const Side& right, Terms& terms) {
    IndexReader vars(t.cmodel, rows::Element::Var);
    terms.reserve(static_cast<size_t>(left.size() + right.size()));
    return vars.ready() && appendSide(vars, left, 1.0, terms) && appendSide(vars, right, -1.0, terms);
}

bool addLinearRow(const Target& t, Terms& terms, char sense, double rhs, PyObject* nameObj) {
    Ref nameHolder;
    const char* name;
    if (!loadName(nameObj, nameHolder, &name)) return false;
    rows::clean(terms);
    return t.check(VDLaddconstr(t.model, terms.count(), terms.ind.data(), terms.val.data(), sense, rhs, name));
}

PyObject* fromComparison(const Target& t, PyObject* tc, PyObject* sense, PyObject* rhsArg, PyObject* name) {
    if (rhsArg != Py_None) return expr::raiseVordal(0, kInvalid);
    Ref lhs(PyObject_GetAttrString(tc, "_lhs")), senseField(PyObject_GetAttrString(tc, "_sense")),
        rhsField(PyObject_GetAttrString(tc, "_rhs"));
    char senseCode;
    if (!lhs.p || !senseField.p || !rhsField.p || !buildtext::charCode(senseField.p, &senseCode)) return nullptr;
    double rhs = 0.0, v;
    Side left, right;
    if (!takeLeft(lhs.p, left, rhs)) return nullptr;
    // A number first; an expression of the exact type is none, so it skips
    // the failing conversion.
    if (isExactLinExpr(rhsField.p)) {
        if (!takeExpression(rhsField.p, 1.0, right, rhs)) return nullptr;
    } else if (rows::floatValue(rhsField.p, &v)) {
        rhs += v;
    } else {
        PyErr_Clear();
        right.var = rhsField.p;
    }
    Terms terms;
    if (!readSides(t, left, right, terms)) return nullptr;
    // With a comparison, the sense argument is the constraint's name.
    if (sense != Py_None) {
        const int named = PyObject_RichCompareBool(name, cached::objects().emptyText, Py_NE);
        if (named < 0) return nullptr;
        if (named) return expr::raiseVordal(0, "Invalid sense or name to Model.addLConstr");
        name = sense;
    }
    if (!addLinearRow(t, terms, senseCode, rhs, name)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* fromSides(const Target& t, PyObject* lhs, PyObject* sense, PyObject* rhsArg, PyObject* name) {
    double rhs = 0.0;
    Side left, right;
    if (!takeLeft(lhs, left, rhs)) return nullptr;
    const int isVar = expr::isVar(rhsArg);
    if (isVar < 0) return nullptr;
    if (isExactLinExpr(rhsArg)) {
        if (!takeExpression(rhsArg, 1.0, right, rhs)) return nullptr;
    } else if (isVar) {
        right.var = rhsArg;
    } else {
        double v;
        if (rows::floatValue(rhsArg, &v)) {
            rhs += v;
        } else {
            PyErr_Clear();
            // Without a sense the right side counts as absent.
            if (sense != Py_None) return expr::raiseVordal(0, kInvalid);
        }
    }
    char senseCode = '<';
    if (left.size() + right.size() == 0 && sense == Py_None) {
        // The bool form: a trivially true (0 <= 0) or false (0 <= -1) row.
        if (rhsArg != Py_None || !PyBool_Check(lhs)) return expr::raiseVordal(0, kInvalid);
        rhs = (rhs != 0.0) - 1;
    } else if (!buildtext::firstCharCode(sense, &senseCode)) {
        return nullptr;
    }
    Terms terms;
    if (!readSides(t, left, right, terms) || !addLinearRow(t, terms, senseCode, rhs, name)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* addLConstrChecked(PyObject* const* a) {
    Target t;
    if (!t.load(a[0])) return nullptr;
    PyObject* ns = moduleNamespace();
    PyObject* tempConstr = ns ? PyDict_GetItemString(ns, "TempConstr") : nullptr;
    const int isComparison = tempConstr ? PyObject_IsInstance(a[1], tempConstr) : 0;
    if (isComparison < 0) return nullptr;
    return isComparison ? fromComparison(t, a[1], a[2], a[3], a[4]) : fromSides(t, a[1], a[2], a[3], a[4]);
}

PyObject* addLConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addlconstr", 5, n)) return nullptr;
    return rows::guarded([&] { return addLConstrChecked(a); });
}

// ------------------------------------------------------------- addConstr

// A flat expression of exactly the LinExpr type, readable as it is (tested
// without raising: anything else is left to the general path).
bool isPlainLinExpr(PyObject* o) {
    if (!isExactLinExpr(o)) return false;
    const LinExprObject* e = expr::asLin(o);
    return e->cont == Py_None && PyList_Check(e->coeffs) && PyList_Check(e->vars) &&
           PyList_GET_SIZE(e->coeffs) == PyList_GET_SIZE(e->vars);
}

// One of the three senses of a comparison, as exactly a one-character text.
bool comparisonSense(PyObject* o, char* out) {
    if (!PyUnicode_CheckExact(o) || PyUnicode_GET_LENGTH(o) != 1) return false;
    const Py_UCS4 c = PyUnicode_READ_CHAR(o, 0);
    if (c != '<' && c != '>' && c != '=') return false;
    *out = static_cast<char>(c);
    return true;
}

// A comparison the fast path takes: the left side a plain LinExpr, the right
// side a plain LinExpr, exactly a Var, or exactly a float or an int.
struct Comparison {
    Ref lhs, senseField, rhs;
    char sense = 0;
    Side left, right;
    double rightConstant = 0.0;
    bool load(PyObject* tc) {
        const cached::Names& n = cached::names();
        PyObject* tempConstr = expr::moduleName(n.tempConstr);
        PyObject* var = expr::moduleName(n.var);
        if (!tempConstr || !var || Py_TYPE(tc) != reinterpret_cast<PyTypeObject*>(tempConstr)) return false;
        lhs.p = fastpath::quietField(tc, n.lhs);
        senseField.p = fastpath::quietField(tc, n.sense);
        rhs.p = fastpath::quietField(tc, n.rhs);
        if (!lhs.p || !senseField.p || !rhs.p || !comparisonSense(senseField.p, &sense) || !isPlainLinExpr(lhs.p))
            return false;
        left.expr = lhs.p;
        if (isPlainLinExpr(rhs.p)) {
            right.expr = rhs.p;
            rightConstant = expr::asLin(rhs.p)->constant;
        } else if (Py_TYPE(rhs.p) == reinterpret_cast<PyTypeObject*>(var)) {
            right.var = rhs.p;
        } else if (PyFloat_CheckExact(rhs.p)) {
            // A NaN is refused by the difference the general path forms.
            rightConstant = PyFloat_AS_DOUBLE(rhs.p);
            if (std::isnan(rightConstant)) return false;
        } else if (PyLong_CheckExact(rhs.p)) {
            rightConstant = PyLong_AsDouble(rhs.p);
            if (rightConstant == -1.0 && PyErr_Occurred()) {
                PyErr_Clear();
                return false;
            }
        } else {
            return false;
        }
        return true;
    }
};

// The row is the one the general path adds for the difference left - right,
// read without forming the difference: the left side's terms, then the
// right side's negated, the bound 0.0 minus the difference's constant.  The
// checks and errors from the idle test on are the general path's, in its
// order.
PyObject* addComparisonChecked(PyObject* modelObject, PyObject* constr, PyObject* senseArg, PyObject* nameArg) {
    const cached::Names& n = cached::names();
    Comparison c;
    if (!c.load(constr)) Py_RETURN_NONE;
    PyObject* constrClass = expr::moduleName(n.constr);
    fastpath::HandleList constrs;
    if (!constrClass || !PyType_Check(constrClass) || !constrs.load(modelObject, n.modelConstrs)) Py_RETURN_NONE;
    Target t;
    if (!t.load(modelObject)) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    if (!checkModelIdle(t.cmodel)) return nullptr;
    // With a comparison, the sense argument is the constraint's name.
    PyObject* name = senseArg != Py_None ? senseArg : nameArg;
    const double difference = expr::asLin(c.lhs.p)->constant - c.rightConstant;
    Terms terms;
    if (!readSides(t, c.left, c.right, terms)) return nullptr;
    // Reading the sides may run code (a variable's own attribute lookup) that
    // updates the model and so replaces its list: the handle goes to the list
    // the model holds now; with none, nothing is touched yet.
    if (!constrs.load(modelObject, n.modelConstrs)) Py_RETURN_NONE;
    Ref handle(constrs.appendNew(reinterpret_cast<PyTypeObject*>(constrClass), handles::kConstr, t.cmodel));
    if (!handle.p) return nullptr;
    if (!addLinearRow(t, terms, c.sense, 0.0 - difference, name)) {
        constrs.dropLast();
        return nullptr;
    }
    return handle.release();
}

}  // namespace

PyObject* constrs::addComparison(PyObject* modelObject, PyObject* constr, PyObject* senseArg, PyObject* nameArg) {
    return rows::guarded([&] { return addComparisonChecked(modelObject, constr, senseArg, nameArg); });
}

namespace {

PyObject* addConstr(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addconstr", 4, n)) return nullptr;
    return constrs::addComparison(a[0], a[1], a[2], a[3]);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addrow", addRow),
    BRIDGE_FASTCALL("addqrows", addQRows),
    BRIDGE_FASTCALL("addlconstr", addLConstr),
    BRIDGE_FASTCALL("addconstr", addConstr),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
