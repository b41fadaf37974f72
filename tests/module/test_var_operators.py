"""Operators of Var on variables of a real model: the operator matrix
(operator x operand kind -> result or error), in-place forms, comparisons,
hashing alongside the constraint-building ==, and the handover to operands
that answer the reflected operators."""
import math
import operator

import numpy as np
import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr, TempConstr, Var
from expr_support import Reflecting, vordal_error
from model_support import add_var

inf, nan = math.inf, math.nan
BOOL_MESSAGE = 'Constraint has no bool value (are you trying "lb <= expr <= ub"?)'
INEQUALITY = (vordalpy.VordalError, 0, "Inequality constraints not supported")
DIVISOR = (vordalpy.VordalError, 10003, "Divisor must be a constant")
MULTIPLIER = (vordalpy.VordalError, 10003, "Multiplier is Nan or Inf")
NAN_CONSTANT = (vordalpy.VordalError, 10003, "Constant is Nan")
QUAD_MUL = (vordalpy.VordalError, 10003, "Invalid argument to QuadExpr multiplication")
NO_BOOL = (vordalpy.VordalError, 0, BOOL_MESSAGE)


@pytest.fixture
def variables(model):
    x, y = add_var(model, "x"), add_var(model, "y")
    model.update()
    return x, y


@pytest.fixture
def x(variables):
    return variables[0]


@pytest.fixture
def y(variables):
    return variables[1]


def make_operand(kind, x, y):
    """e = 3 + 2 y, k = 4 (no terms), q = 1 + y + [x y]; other kinds are the value itself."""
    if kind == "y":
        return y
    if kind == "e":
        e = LinExpr([(2, y)])
        e.addConstant(3)
        return e
    if kind == "k":
        return LinExpr(4)
    if kind == "q":
        q = QuadExpr(y)
        q.addConstant(1)
        q.addTerms(1.0, x, y)
        return q
    return kind


def describe(result, x, y):
    """The type, constant and terms of an expression, read through its queries,
    with every coefficient a float and the variables told apart by identity,
    e.g. "LinExpr 3.0 + 1.0 x + 2.0 y" or "QuadExpr 0.0 + 3.0 x + [2.0 x*y]"."""
    def name(v):
        return "x" if v is x else "y" if v is y else repr(v)

    def linear(e):
        terms = [(e.getCoeff(i), e.getVar(i)) for i in range(e.size())]
        assert all(type(c) is float for c, _ in terms) and type(e.getConstant()) is float
        return " + ".join([repr(e.getConstant())] + ["%r %s" % (c, name(v)) for c, v in terms])

    if type(result) is LinExpr:
        return "LinExpr " + linear(result)
    assert type(result) is QuadExpr
    quadratic = [(result.getCoeff(i), result.getVar1(i), result.getVar2(i)) for i in range(result.size())]
    assert all(type(c) is float for c, _, _ in quadratic)
    return "QuadExpr %s + [%s]" % (linear(result.getLinExpr()),
                                   " + ".join("%r %s*%s" % (c, name(u), name(v)) for c, u, v in quadratic))


OPS = {
    "x + o": lambda x, o: x + o, "o + x": lambda x, o: o + x, "x += o": operator.iadd,
    "x - o": lambda x, o: x - o, "o - x": lambda x, o: o - x, "x -= o": operator.isub,
    "x * o": lambda x, o: x * o, "o * x": lambda x, o: o * x, "x *= o": operator.imul,
    "x / o": lambda x, o: x / o, "x.__div__(o)": lambda x, o: x.__div__(o), "o / x": lambda x, o: o / x,
    "x ** o": lambda x, o: x ** o, "o ** x": lambda x, o: o ** x,
}


def unsupported(message):
    return (TypeError, None, message)


MATRIX = [
    # addition: the variable's term first, a number into the constant
    ("x + o", 3, "LinExpr 3.0 + 1.0 x"),
    ("x + o", 2.5, "LinExpr 2.5 + 1.0 x"),
    ("x + o", True, "LinExpr 1.0 + 1.0 x"),
    ("x + o", np.float64(4.0), "LinExpr 4.0 + 1.0 x"),
    ("x + o", "y", "LinExpr 0.0 + 1.0 x + 1.0 y"),
    ("x + o", "e", "LinExpr 3.0 + 1.0 x + 2.0 y"),
    ("x + o", "q", "QuadExpr 1.0 + 1.0 x + 1.0 y + [1.0 x*y]"),  # handed to QuadExpr
    ("x + o", inf, "LinExpr inf + 1.0 x"),
    ("x + o", nan, NAN_CONSTANT),
    ("x + o", "4", unsupported("can't multiply sequence by non-int of type 'float'")),  # fails inside the expression
    ("x + o", None, unsupported("unsupported operand type(s) for +: 'Var' and 'NoneType'")),
    ("o + x", 3, "LinExpr 3.0 + 1.0 x"),
    ("o + x", np.int64(3), "LinExpr 3.0 + 1.0 x"),
    ("o + x", "y", "LinExpr 0.0 + 1.0 y + 1.0 x"),         # y's own +
    ("o + x", "e", "LinExpr 3.0 + 2.0 y + 1.0 x"),         # the expression's own +
    ("o + x", "q", "QuadExpr 1.0 + 1.0 y + 1.0 x + [1.0 x*y]"),
    ("o + x", nan, NAN_CONSTANT),
    ("o + x", "abc", unsupported('can only concatenate str (not "Var") to str')),
    ("o + x", None, unsupported("unsupported operand type(s) for +: 'NoneType' and 'Var'")),
    ("x += o", 3, "LinExpr 3.0 + 1.0 x"),
    ("x += o", "y", "LinExpr 0.0 + 1.0 x + 1.0 y"),
    ("x += o", "q", "QuadExpr 1.0 + 1.0 x + 1.0 y + [1.0 x*y]"),
    ("x += o", nan, NAN_CONSTANT),
    ("x += o", None, unsupported("unsupported operand type(s) for +=: 'Var' and 'NoneType'")),
    # subtraction: the operand times -1.0 after the variable's term
    ("x - o", 3, "LinExpr -3.0 + 1.0 x"),
    ("x - o", np.float64(4.0), "LinExpr -4.0 + 1.0 x"),
    ("x - o", "y", "LinExpr 0.0 + 1.0 x + -1.0 y"),
    ("x - o", "e", "LinExpr -3.0 + 1.0 x + -2.0 y"),
    ("x - o", "q", "QuadExpr -1.0 + 1.0 x + -1.0 y + [-1.0 x*y]"),
    ("x - o", inf, "LinExpr -inf + 1.0 x"),
    ("x - o", nan, NAN_CONSTANT),
    ("x - o", "abc", unsupported("unsupported operand type(s) for -: 'Var' and 'str'")),
    ("o - x", 3, "LinExpr 3.0 + -1.0 x"),
    ("o - x", 2.5, "LinExpr 2.5 + -1.0 x"),
    ("o - x", np.float64(4.0), "LinExpr 4.0 + -1.0 x"),
    ("o - x", 0, "LinExpr 0.0 + -1.0 x"),
    ("o - x", "y", "LinExpr 0.0 + 1.0 y + -1.0 x"),
    ("o - x", "e", "LinExpr 3.0 + 2.0 y + -1.0 x"),
    ("o - x", "q", "QuadExpr 1.0 + 1.0 y + -1.0 x + [1.0 x*y]"),
    ("o - x", nan, NAN_CONSTANT),
    # "4" - L: the expression's sum builds LinExpr("4"), which reads text as a list of pairs
    ("o - x", "4", (IndexError, None, "string index out of range")),
    ("o - x", "abc", unsupported("unsupported operand type(s) for -: 'str' and 'vordalpy.LinExpr'")),
    ("o - x", None, unsupported("unsupported operand type(s) for -: 'NoneType' and 'vordalpy.LinExpr'")),
    ("x -= o", 3, "LinExpr -3.0 + 1.0 x"),
    ("x -= o", "e", "LinExpr -3.0 + 1.0 x + -2.0 y"),
    ("x -= o", nan, NAN_CONSTANT),
    ("x -= o", None, unsupported("unsupported operand type(s) for -=: 'Var' and 'NoneType'")),
    # multiplication: a number gives one term, unchecked; a Var or an expression with terms a QuadExpr
    ("x * o", 3, "LinExpr 0.0 + 3.0 x"),
    ("x * o", True, "LinExpr 0.0 + 1.0 x"),
    ("x * o", np.int64(3), "LinExpr 0.0 + 3.0 x"),
    ("x * o", "4", "LinExpr 0.0 + 4.0 x"),                 # numeric text counts as its number
    ("x * o", 0, "LinExpr 0.0 + 0.0 x"),                   # the term stays
    ("x * o", nan, "LinExpr 0.0 + nan x"),
    ("x * o", inf, "LinExpr 0.0 + inf x"),
    ("x * o", "y", "QuadExpr 0.0 + [1.0 x*y]"),
    ("x * o", "e", "QuadExpr 0.0 + 3.0 x + [2.0 x*y]"),
    ("x * o", "k", "LinExpr 0.0 + 4.0 x"),                 # no terms: counts as its constant
    ("x * o", "q", QUAD_MUL),                              # the QuadExpr's own refusal
    ("x * o", "abc", unsupported("can't multiply sequence by non-int of type 'Var'")),
    ("x * o", None, unsupported("unsupported operand type(s) for *: 'Var' and 'NoneType'")),
    ("o * x", 2, "LinExpr 0.0 + 2.0 x"),
    ("o * x", 2.5, "LinExpr 0.0 + 2.5 x"),
    ("o * x", np.float64(4.0), "LinExpr 0.0 + 4.0 x"),
    ("o * x", nan, "LinExpr 0.0 + nan x"),
    ("o * x", "y", "QuadExpr 0.0 + [1.0 y*x]"),            # y's own *
    ("o * x", "e", "QuadExpr 0.0 + 3.0 x + [2.0 y*x]"),
    ("o * x", "k", "LinExpr 0.0 + 4.0 x"),
    ("o * x", "q", QUAD_MUL),
    ("o * x", None, unsupported("unsupported operand type(s) for *: 'NoneType' and 'Var'")),
    ("x *= o", 3, "LinExpr 0.0 + 3.0 x"),
    ("x *= o", 1.0, "LinExpr 0.0 + 1.0 x"),
    ("x *= o", "4", "LinExpr 0.0 + 4.0 x"),
    ("x *= o", "y", "QuadExpr 0.0 + [1.0 x*y]"),
    ("x *= o", "e", "QuadExpr 0.0 + 3.0 x + [2.0 x*y]"),
    ("x *= o", "k", "LinExpr 0.0 + 4.0 x"),
    ("x *= o", nan, MULTIPLIER),                           # in place scales through _mul, which checks
    ("x *= o", inf, MULTIPLIER),
    ("x *= o", "abc", unsupported("unsupported operand type(s) for *=: 'Var' and 'str'")),
    # division: only by a nonzero constant
    ("x / o", 4, "LinExpr 0.0 + 0.25 x"),
    ("x / o", 3, "LinExpr 0.0 + %r x" % (1.0 / 3)),
    ("x / o", 1, "LinExpr 0.0 + 1.0 x"),
    ("x / o", np.float64(4.0), "LinExpr 0.0 + 0.25 x"),
    ("x / o", "4", "LinExpr 0.0 + 0.25 x"),
    ("x / o", inf, "LinExpr 0.0 + 0.0 x"),
    ("x / o", 5e-324, MULTIPLIER),                         # the reciprocal overflows
    ("x / o", nan, MULTIPLIER),
    ("x / o", 0, DIVISOR),                                 # never ZeroDivisionError
    ("x / o", 0.0, DIVISOR),
    ("x / o", -0.0, DIVISOR),
    ("x / o", "y", DIVISOR),
    ("x / o", "e", DIVISOR),
    ("x / o", "k", DIVISOR),
    ("x / o", "q", DIVISOR),
    ("x / o", "abc", DIVISOR),
    ("x / o", None, DIVISOR),
    ("x.__div__(o)", 4, "LinExpr 0.0 + 0.25 x"),
    ("x.__div__(o)", 0, DIVISOR),
    ("x.__div__(o)", nan, MULTIPLIER),
    ("o / x", 2, unsupported("unsupported operand type(s) for /: 'int' and 'Var'")),
    ("o / x", "y", DIVISOR),                               # y's own division
    ("o / x", "e", DIVISOR),
    # power: only the square
    ("x ** o", 2, "QuadExpr 0.0 + [1.0 x*x]"),
    ("x ** o", 2.0, "QuadExpr 0.0 + [1.0 x*x]"),
    ("x ** o", np.int64(2), "QuadExpr 0.0 + [1.0 x*x]"),
    ("x ** o", 3, unsupported("unsupported operand type(s) for ** or pow(): 'Var' and 'int'")),
    ("x ** o", 1, unsupported("unsupported operand type(s) for ** or pow(): 'Var' and 'int'")),
    ("x ** o", 0.5, unsupported("unsupported operand type(s) for ** or pow(): 'Var' and 'float'")),
    ("x ** o", "2", unsupported("unsupported operand type(s) for ** or pow(): 'Var' and 'str'")),
    ("x ** o", "y", NO_BOOL),                              # y == 2 is a constraint
    ("o ** x", 2, unsupported("unsupported operand type(s) for ** or pow(): 'int' and 'Var'")),
]


def case_id(case):
    op, operand, _ = case
    return op.replace("o", repr(operand), 1) if op != "x.__div__(o)" else "x.__div__(%r)" % (operand,)


def snapshot(operand, x, y):
    if isinstance(operand, (LinExpr, QuadExpr)):
        return describe(operand, x, y)
    if isinstance(operand, Var):
        return dict(vars(operand))
    return repr(operand)


@pytest.mark.parametrize("op, kind, expected", MATRIX, ids=[case_id(c) for c in MATRIX])
def test_operator_matrix(op, kind, expected, x, y):
    operand = make_operand(kind, x, y)
    before = snapshot(x, x, y), snapshot(operand, x, y)
    if isinstance(expected, str):
        result = OPS[op](x, operand)
        assert describe(result, x, y) == expected
        assert result is not operand
    else:
        error, errno, message = expected
        with pytest.raises(error) as info:
            OPS[op](x, operand)
        assert getattr(info.value, "errno", None) == errno
        assert str(info.value) == message
    assert (snapshot(x, x, y), snapshot(operand, x, y)) == before  # nothing changes, not even in place


def test_negation_and_the_operators_var_lacks(x):
    assert describe(-x, x, None) == "LinExpr -0.0 + -1.0 x"  # the constant is scaled too
    assert str(-x) == "-1.0 x"
    for missing in (operator.pos, abs, float, lambda v: v < 1, lambda v: v > 1, lambda v: 1 / v,
                    lambda v: 2 ** v):
        with pytest.raises(TypeError):
            missing(x)


def test_each_call_makes_a_new_expression(x, y):
    for make, text in ((lambda: x + 1, "LinExpr 1.0 + 1.0 x"), (lambda: -x, "LinExpr -0.0 + -1.0 x")):
        first = make()
        first += y  # growing one result leaves the next one alone
        assert describe(make(), x, y) == text


def test_in_place_forms_rebind_the_name_only(x):
    alias, state = x, dict(vars(x))
    x += 1
    assert describe(x, alias, None) == "LinExpr 1.0 + 1.0 x"
    assert type(alias) is Var and vars(alias) == state


def test_terms_are_never_merged(x):
    assert describe(x + x, x, None) == "LinExpr 0.0 + 1.0 x + 1.0 x"
    assert describe(x - x, x, None) == "LinExpr 0.0 + 1.0 x + -1.0 x"


def test_methods_take_their_operands_by_keyword(x, y):
    assert describe(x.__add__(expr=y), x, y) == "LinExpr 0.0 + 1.0 x + 1.0 y"
    assert describe(x.__rsub__(expr=3), x, y) == "LinExpr 3.0 + -1.0 x"
    assert describe(x.__truediv__(constant=2), x, y) == "LinExpr 0.0 + 0.5 x"
    assert describe(x.__div__(constant=2), x, y) == "LinExpr 0.0 + 0.5 x"
    assert describe(x.__pow__(exponent=2), x, y) == "QuadExpr 0.0 + [1.0 x*x]"
    assert x.__le__(rhs=3)._sense == "<"
    for wrong in (lambda: pow(x, 2, 5), lambda: x.__neg__(1), lambda: x.__add__(), lambda: x.__mul__(2, 3)):
        with pytest.raises(TypeError):
            wrong()


def test_a_pending_or_removed_variable_enters_expressions(model, x):
    pending = add_var(model, "p")
    model.remove(x)
    for v in (pending, x):
        assert v._safename()[1]  # awaiting the update
        t = 2 * v + 1 <= 3
        assert describe(t._lhs, v, None) == "LinExpr 1.0 + 2.0 x" and t._rhs == 3
    model.update()
    assert x.index == -2
    assert describe(x / 2 - 1, x, None) == "LinExpr -1.0 + 0.5 x"


# --------------------------------------------------------------- comparisons --

def test_a_linear_constraint_from_operators(x, y):
    t = 2 * x + 3 * y <= 4
    assert type(t) is TempConstr
    assert describe(t._lhs, x, y) == "LinExpr 0.0 + 2.0 x + 3.0 y"
    assert t._sense == vordalpy.VDL.LESS_EQUAL and t._rhs == 4 and type(t._rhs) is int
    t = x + 2 * y >= 3 - x
    assert describe(t._lhs, x, y) == "LinExpr 0.0 + 1.0 x + 2.0 y"
    assert t._sense == ">" and describe(t._rhs, x, y) == "LinExpr 3.0 + -1.0 x"


@pytest.mark.parametrize("compare, rhs, sense", [
    (lambda x, r: x <= r, 3, "<"),
    (lambda x, r: x >= r, 3, ">"),
    (lambda x, r: x == r, 3, "="),
    (lambda x, r: r <= x, 3, ">"),        # reflected: x's own >=
    (lambda x, r: r >= x, 3, "<"),
    (lambda x, r: r == x, 3.5, "="),
    (lambda x, r: x <= r, "y", "<"),
    (lambda x, r: x == r, "y", "="),
    (lambda x, r: x == r, "e", "="),
    (lambda x, r: x >= r, "q", ">"),
    (lambda x, r: x == r, "text", "="),  # the right side is never inspected
])
def test_comparisons_wrap_the_variable_and_pass_the_right_side_unchanged(compare, rhs, sense, x, y):
    operand = make_operand(rhs, x, y)
    t = compare(x, operand)
    assert type(t) is TempConstr
    assert describe(t._lhs, x, y) == "LinExpr 0.0 + 1.0 x"
    assert t._sense == sense and t._rhs is operand


def test_comparisons_with_none(x):
    assert (x == None) is False and (None == x) is False  # noqa: E711
    assert (x != None) is True and (None != x) is True  # noqa: E711
    assert x.__eq__(None) is False and x.__ne__(None) is True


@pytest.mark.parametrize("rhs", [0, 2.5, "y", "e"])
def test_not_equal_is_refused(rhs, x, y):
    with vordal_error(*INEQUALITY[1:]):
        x != make_operand(rhs, x, y)


def test_a_comparison_has_no_truth_value(x, y):
    with vordal_error(0, BOOL_MESSAGE):
        0 <= x <= 1
    with vordal_error(0, BOOL_MESSAGE):
        if x == y:
            pass
    assert x.sameAs(x) and not x.sameAs(y)  # the identity test to use instead


def test_hashing_is_kept_while_equality_builds_constraints(x, y):
    assert vars(Var)["__hash__"] is not None
    assert type(x == x) is TempConstr
    assert len({x, y, x}) == 2
    by_var = {x: "x", y: "y"}
    assert by_var[x] == "x" and by_var[y] == "y" and x in by_var
    assert hash(x) == hash(x.index)


# ------------------------------------------------ handover to other operands --

def test_declined_operands_reach_their_reflected_operators(x, y):
    m = Reflecting()
    assert x + m == ("radd", x) and x * m == ("rmul", x)
    assert x.__add__(m) is NotImplemented and x.__iadd__(m) is NotImplemented
    assert x.__sub__(m) is NotImplemented and x.__mul__(m) is NotImplemented
    difference = x - m  # the variable declines; the operand gets the variable itself
    assert difference == ("rsub", x)
    with vordal_error(*DIVISOR[1:]):
        x / m
    q = make_operand("q", x, y)
    assert x.__add__(q) is NotImplemented and x.__mul__(q) is NotImplemented


def test_reflected_subtraction_hands_the_operand_the_expression(x):
    class Subtracting:
        def __rsub__(self, other):
            return NotImplemented

        def __sub__(self, other):
            return ("sub", other)

    result = Subtracting() - x  # the operand's own - runs first, with the variable
    assert result[1] is x
    seen = x.__rsub__(Subtracting())  # called directly: e - L with the new expression
    assert seen[0] == "sub" and describe(seen[1], x, None) == "LinExpr 0.0 + 1.0 x"


def test_numpy_arrays_take_over_what_the_variable_declines(x):
    products = x * np.array([2.0, 3.0])
    assert type(products) is np.ndarray
    assert [describe(p, x, None) for p in products] == ["LinExpr 0.0 + 2.0 x", "LinExpr 0.0 + 3.0 x"]
    sums = np.array([1.0, 2.0]) + x
    assert [describe(s, x, None) for s in sums] == ["LinExpr 1.0 + 1.0 x", "LinExpr 2.0 + 1.0 x"]


class Matrix:
    """What a matrix class does with the variable's expression: it subtracts it."""

    def __rsub__(self, other):
        return ("rsub", other)


def test_matrix_right_sides_follow_the_module_names(x, monkeypatch):
    m = Matrix()
    monkeypatch.delattr(vordalpy, "MLinExpr", raising=False)
    t = x <= m  # no matrix classes: the right side is kept as it is
    assert t._rhs is m and describe(t._lhs, x, None) == "LinExpr 0.0 + 1.0 x"
    monkeypatch.setattr(vordalpy, "MLinExpr", Matrix, raising=False)
    t = x == m  # a matrix class: everything moves to the left
    assert t._rhs == 0.0 and t._sense == "="
    assert t._lhs[0] == "rsub" and describe(t._lhs[1], x, None) == "LinExpr 0.0 + 1.0 x"


class OwnAdd(Var):
    """A subclass with one operator of its own; the others are Var's methods."""

    def __add__(self, expr):
        return "own"


@pytest.mark.parametrize("other", ["y", 2, 2.5, "e"])
def test_syntax_the_methods_and_a_subclass_agree(other, x, y):
    other = make_operand(other, x, y)
    sub = OwnAdd(x._cmodel, x._colno)
    for op, method, reflected in ((operator.add, "__add__", "__radd__"), (operator.sub, "__sub__", "__rsub__"),
                                  (operator.mul, "__mul__", "__rmul__")):
        expected = str(op(x, other))
        assert str(getattr(Var, method)(x, other)) == expected
        if isinstance(other, (int, float)):  # the reflected forms run for a number on the left
            assert str(op(other, x)) == str(getattr(Var, reflected)(x, other))
        assert str(op(sub, other)) == ("own" if method == "__add__" else expected)
    for compare, sense in ((operator.le, "<"), (operator.ge, ">"), (operator.eq, "=")):
        assert str(compare(x, other)) == str(TempConstr(LinExpr(x), sense, other))
