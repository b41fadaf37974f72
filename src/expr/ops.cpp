// The Python operators of LinExpr and QuadExpr. The interpreter calls a
// two-operand operation with the operands in source order, whichever of them
// is the expression, so each operation tests both. Two-operand operators
// return new objects (+ hangs long sums on the continuation chain); the
// in-place forms grow the left operand; comparisons make pending constraints.
#include "expr/expr.h"
#include "vordal.h"

using namespace expr;

namespace {

PyObject* notImplemented() { Py_RETURN_NOTIMPLEMENTED; }

PyObject* self(PyObject* o) {
    Py_INCREF(o);
    return o;
}

// The object after a successful in-place step, null after a failed one.
PyObject* selfOr(int rc, PyObject* o) { return rc < 0 ? nullptr : self(o); }

// True when the operation must stop at the gate's verdict, with `result`
// NotImplemented (an operand failed) or null (the test itself raised).
bool stops(int passed, PyObject*& result) {
    if (passed > 0) return false;
    result = passed < 0 ? nullptr : notImplemented();
    return true;
}

ExprKind kindOf(PyObject* e) { return isQuadExpr(e) ? ExprKind::Quad : ExprKind::Lin; }

// The divisor as a double, or -1 with "Divisor must be a constant" when
// float() refuses it. Interrupts and other non-Exception errors pass as they are.
int divisorValue(PyObject* divisor, double& value) {
    PyObject* f = PyNumber_Float(divisor);
    if (f) {
        value = PyFloat_AS_DOUBLE(f);
        Py_DECREF(f);
        return 0;
    }
    if (!PyErr_ExceptionMatches(PyExc_Exception)) return -1;
    PyErr_Clear();
    return refuse("Divisor must be a constant");
}

PyObject* multiplyByFloat(PyObject* left, double factor) {
    PyObject* f = PyFloat_FromDouble(factor);
    if (!f) return nullptr;
    PyObject* product = PyNumber_Multiply(left, f);
    Py_DECREF(f);
    return product;
}

// left + (-1 * right) with the interpreter's operators, after the gate.
PyObject* subtract(ExprKind kind, PyObject* left, PyObject* right) {
    PyObject* stopped;
    if (stops(admitsBoth(kind, left, right), stopped)) return stopped;
    PyObject* negated = PyNumber_Multiply(objects().minusOne, right);
    if (!negated) return nullptr;
    PyObject* difference = PyNumber_Add(left, negated);
    Py_DECREF(negated);
    return difference;
}

PyObject* negate(PyObject* e) { return PyNumber_Multiply(e, objects().minusOne); }

// ------------------------------------------------------------------ LinExpr --

// LinExpr(arg) scaled in place by factor.
PyObject* scaledLinExpr(PyObject* arg, PyObject* factor) {
    PyObject* e = makeLinExpr(arg);
    if (e && linMul(e, factor) < 0) Py_CLEAR(e);
    return e;
}

// QuadExpr(arg) multiplied in place by factor.
PyObject* productQuadExpr(PyObject* arg, PyObject* factor) {
    PyObject* q = copyQuadExpr(arg);
    if (q && quadMul(q, factor) < 0) Py_CLEAR(q);
    return q;
}

PyObject* linSubtract(PyObject* left, PyObject* right) { return subtract(ExprKind::Lin, left, right); }

PyObject* linMultiply(PyObject* left, PyObject* right) {
    PyObject* stopped;
    if (stops(admitsBoth(ExprKind::Lin, left, right), stopped)) return stopped;
    if (isScalar(left)) return scaledLinExpr(right, left);
    // An expression without terms counts as its constant.
    const std::pair<PyObject*, PyObject*> sides[] = {{left, right}, {right, left}};
    for (const auto& [expression, other] : sides) {
        if (!isLinExpr(expression)) continue;
        LinExprObject* flat = flatLinExpr(expression);
        if (!flat) return nullptr;
        if (PyList_GET_SIZE(flat->coeffs) != 0) continue;
        PyObject* constant = PyFloat_FromDouble(flat->constant);
        if (!constant) return nullptr;
        PyObject* product = scaledLinExpr(other, constant);
        Py_DECREF(constant);
        return product;
    }
    const int isv = isVar(right);
    if (isv < 0) return nullptr;
    if (isv || isLinExpr(right)) return productQuadExpr(left, right);
    return scaledLinExpr(left, right);
}

PyObject* linDivide(PyObject* left, PyObject* right) {
    double divisor = 0.0;
    if (divisorValue(right, divisor) < 0) return nullptr;
    if (divisor == 0.0) {
        PyErr_SetString(PyExc_ZeroDivisionError, "float division");
        return nullptr;
    }
    return multiplyByFloat(left, 1.0 / divisor);
}

PyObject* linPower(PyObject* base, PyObject* exponent, PyObject* modulus) {
    // A number raised to an expression compares the expression with 2, which
    // makes a pending constraint whose truth test refuses itself.
    const int two = PyObject_RichCompareBool(exponent, objects().two, Py_EQ);
    if (two < 0) return nullptr;
    if (!two || modulus != Py_None) return notImplemented();
    return PyNumber_Multiply(base, base);
}

PyObject* linInplaceAdd(PyObject* e, PyObject* other) {
    // The hot path of e += c * x: a one-term product joins as its term.
    const int added = linAddFloatTerm(e, other);
    if (added) return added < 0 ? nullptr : self(e);
    if (!isLinExpr(e)) return notImplemented();
    const int isv = isVar(other);
    if (isv < 0) return nullptr;
    if (isv) {  // the hot path of quicksum: append (1.0, var) unchecked
        if (checkLin(e) < 0) return nullptr;
        return selfOr(appendAll({{asLin(e)->coeffs, objects().one}, {asLin(e)->vars, other}}), e);
    }
    if (isLinExpr(other) || isScalar(other)) return selfOr(linAdd(e, other, nullptr), e);
    return notImplemented();
}

PyObject* linInplaceSubtract(PyObject* e, PyObject* other) {
    const int passed = isLinExpr(e) ? admits(ExprKind::Lin, other) : 0;
    PyObject* stopped;
    if (stops(passed, stopped)) return stopped;
    return selfOr(linAdd(e, other, objects().minusOneFloat), e);
}

// Scales e by float(other) in place; when that fails in any way (a Var or an
// expression does not convert, or the scaling refuses the value) the result
// is e * other instead, a new object, and e is unchanged.
PyObject* linInplaceMultiply(PyObject* e, PyObject* other) {
    const int passed = isLinExpr(e) ? admits(ExprKind::Lin, other) : 0;
    PyObject* stopped;
    if (stops(passed, stopped)) return stopped;
    PyObject* f = PyNumber_Float(other);
    const int rc = f ? linMul(e, f) : -1;
    Py_XDECREF(f);
    if (rc == 0) return self(e);
    if (!PyErr_ExceptionMatches(PyExc_Exception)) return nullptr;
    PyErr_Clear();
    return PyNumber_Multiply(e, other);
}

// ----------------------------------------------------------------- QuadExpr --

PyObject* quadSubtract(PyObject* left, PyObject* right) { return subtract(ExprKind::Quad, left, right); }

PyObject* quadMultiply(PyObject* left, PyObject* right) {
    PyObject* stopped;
    if (stops(admitsBoth(ExprKind::Quad, left, right), stopped)) return stopped;
    if (isScalar(left)) return productQuadExpr(right, left);
    return productQuadExpr(left, right);
}

// Unlike LinExpr division, a zero divisor is refused like any non-constant.
PyObject* quadDivide(PyObject* left, PyObject* right) {
    double divisor = 0.0;
    if (divisorValue(right, divisor) < 0) return nullptr;
    if (divisor == 0.0) return invalidArgument("Divisor must be a constant");
    return multiplyByFloat(left, 1.0 / divisor);
}

// The in-place operators: the gate on the right operand, then the object's
// own add or _mul (by name on subclass instances).
PyObject* quadInplace(PyObject* q, PyObject* other, int (*step)(PyObject*, PyObject*)) {
    const int passed = isQuadExpr(q) ? admits(ExprKind::Quad, other) : 0;
    PyObject* stopped;
    if (stops(passed, stopped)) return stopped;
    return selfOr(step(q, other), q);
}

PyObject* quadInplaceAdd(PyObject* q, PyObject* other) {
    return quadInplace(q, other, [](PyObject* e, PyObject* o) { return quadAdd(e, o, nullptr); });
}

PyObject* quadInplaceSubtract(PyObject* q, PyObject* other) {
    return quadInplace(q, other, [](PyObject* e, PyObject* o) { return quadAdd(e, o, objects().minusOneFloat); });
}

PyObject* quadInplaceMultiply(PyObject* q, PyObject* other) { return quadInplace(q, other, quadMul); }

// ---------------------------------------------------------------- the tables --

PyNumberMethods numberMethods(binaryfunc add, binaryfunc subtract, binaryfunc multiply, binaryfunc divide,
                              ternaryfunc power, binaryfunc inplaceAdd, binaryfunc inplaceSubtract,
                              binaryfunc inplaceMultiply) {
    PyNumberMethods m{};
    m.nb_add = add;
    m.nb_subtract = subtract;
    m.nb_multiply = multiply;
    m.nb_true_divide = divide;
    m.nb_negative = negate;
    m.nb_power = power;
    m.nb_inplace_add = inplaceAdd;
    m.nb_inplace_subtract = inplaceSubtract;
    m.nb_inplace_multiply = inplaceMultiply;
    return m;
}

PyNumberMethods g_linNumber = numberMethods(linExprSum, linSubtract, linMultiply, linDivide, linPower, linInplaceAdd,
                                            linInplaceSubtract, linInplaceMultiply);
// No power for QuadExpr.
PyNumberMethods g_quadNumber = numberMethods(quadExprSum, quadSubtract, quadMultiply, quadDivide, nullptr,
                                             quadInplaceAdd, quadInplaceSubtract, quadInplaceMultiply);

// TempConstr(e, VDL.<sense>, other), both names read from the module now.
PyObject* pendingConstraint(PyObject* e, PyObject* senseName, PyObject* other) {
    PyObject* tempConstr = moduleName(names().tempConstr);
    PyObject* vdl = moduleName(names().vdl);
    if (!tempConstr || !vdl) {
        PyErr_Format(PyExc_NameError, "name '%U' is not defined", tempConstr ? names().vdl : names().tempConstr);
        return nullptr;
    }
    PyObject* sense = PyObject_GetAttr(vdl, senseName);
    if (!sense) return nullptr;
    PyObject* constraint = newTempConstr(tempConstr, e, sense, other);
    Py_DECREF(sense);
    return constraint;
}

}  // namespace

namespace expr {

int admits(ExprKind kind, PyObject* operand) {
    if (isLinExpr(operand) || (kind == ExprKind::Quad && isQuadExpr(operand))) return 1;
    const int isv = isVar(operand);
    if (isv) return isv;
    return isScalar(operand) ? 1 : 0;
}

int admitsBoth(ExprKind kind, PyObject* left, PyObject* right) {
    const int passed = admits(kind, right);
    return passed <= 0 ? passed : admits(kind, left);
}

PyNumberMethods* linExprNumberMethods() { return &g_linNumber; }
PyNumberMethods* quadExprNumberMethods() { return &g_quadNumber; }

PyObject* compareExpr(PyObject* e, PyObject* other, int op) {
    switch (op) {
        case Py_LE:
            return pendingConstraint(e, names().lessEqual, other);
        case Py_GE:
            return pendingConstraint(e, names().greaterEqual, other);
        case Py_EQ:
            if (other == Py_None) Py_RETURN_FALSE;
            return pendingConstraint(e, names().equal, other);
        case Py_NE:
            return raiseVordal(0, "Inequality constraints not supported");
        default:  // < and >
            PyErr_SetNone(PyExc_NotImplementedError);
            return nullptr;
    }
}

PyObject* reflectedAdd(PyObject* e, PyObject* other) { return PyNumber_Add(e, other); }

PyObject* reflectedSubtract(PyObject* e, PyObject* other) {
    PyObject* stopped;
    if (stops(admitsBoth(kindOf(e), e, other), stopped)) return stopped;
    PyObject* negated = PyNumber_Multiply(objects().minusOne, e);
    if (!negated) return nullptr;
    PyObject* difference = PyNumber_Add(other, negated);
    Py_DECREF(negated);
    return difference;
}

PyObject* reflectedMultiply(PyObject* e, PyObject* other) { return PyNumber_Multiply(e, other); }

}  // namespace expr
