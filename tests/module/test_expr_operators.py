"""Operators of LinExpr and QuadExpr: the operator matrix (left kind x operator
x right kind -> result or error), in-place forms, comparisons, the handover
to other operands' reflected operators, and the chain rules of + and +=."""
import math
import operator
import random

import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr, TempConstr
from expr_support import Reflecting, StandInVar, lin_terms, quad_terms, vordal_error
from expr_support import standins, x, y  # noqa: F401  (fixtures)

pytestmark = pytest.mark.usefixtures("standins", "matrix_names")


@pytest.fixture
def matrix_names(monkeypatch):
    """The names the TempConstr constructor tests against, where the module
    has no matrix classes or general expressions yet."""
    for name in ("MVar", "MLinExpr", "MQuadExpr", "GenExpr"):
        if not hasattr(vordalpy, name):
            monkeypatch.setattr(vordalpy, name, type(name, (), {}), raising=False)

inf, nan = math.inf, math.nan
BOOL_MESSAGE = 'Constraint has no bool value (are you trying "lb <= expr <= ub"?)'


def make_operand(kind, x, y):
    """e = 3 + 2 x, k = 4 (no terms), q = 1 + y + [x y], l = 1 + y (a QuadExpr
    without quadratic terms); anything else is taken as the value itself."""
    if kind == "x":
        return x
    if kind == "y":
        return y
    if kind == "e":
        e = LinExpr([(2, x)])
        e.addConstant(3)
        return e
    if kind == "k":
        return LinExpr(4)
    if kind in ("q", "l"):
        q = QuadExpr(y)
        q.addConstant(1)
        if kind == "q":
            q.addTerms(1.0, x, y)
        return q
    return kind


def snapshot(operand):
    if isinstance(operand, (LinExpr, QuadExpr)):
        return type(operand), str(operand)
    return repr(operand)


OPS = {"+": operator.add, "-": operator.sub, "*": operator.mul, "/": operator.truediv,
       "**": operator.pow}

LIN, QUAD = "LinExpr", "QuadExpr"
DIVISOR = (vordalpy.VordalError, 10003, "Divisor must be a constant")
QUAD_MUL = (vordalpy.VordalError, 10003, "Invalid argument to QuadExpr multiplication")
MULTIPLIER = (vordalpy.VordalError, 10003, "Multiplier is Nan or Inf")
NAN_CONSTANT = (vordalpy.VordalError, 10003, "Constant is Nan")
UNSUPPORTED = (TypeError, None, None)

MATRIX = [
    # addition: new objects, the right operand's terms after the left's
    ("e", "+", "y", (LIN, "3.0 + 2.0 x + y")),
    ("e", "+", 2, (LIN, "5.0 + 2.0 x")),
    (2, "+", "e", (LIN, "5.0 + 2.0 x")),
    ("e", "+", "e", (LIN, "6.0 + 2.0 x + 2.0 x")),
    ("e", "+", "k", (LIN, "7.0 + 2.0 x")),
    ("e", "+", inf, (LIN, "inf + 2.0 x")),
    ("e", "+", "q", (QUAD, "4.0 + 2.0 x + y + [ x * y ]")),  # handed to QuadExpr
    ("q", "+", "e", (QUAD, "4.0 + y + 2.0 x + [ x * y ]")),
    ("q", "+", "q", (QUAD, "2.0 + y + y + [ x * y + x * y ]")),
    (2, "+", "q", (QUAD, "3.0 + y + [ x * y ]")),
    ("q", "+", "x", (QUAD, "1.0 + y + x + [ x * y ]")),
    ("x", "+", "q", (QUAD, "1.0 + x + y + [ x * y ]")),
    ("e", "+", nan, NAN_CONSTANT),
    (nan, "+", "e", NAN_CONSTANT),
    ("q", "+", nan, NAN_CONSTANT),
    ("e", "+", "2", UNSUPPORTED),  # a numeric text passes the gate, then 1.0 * "2" fails
    ("e", "+", "abc", UNSUPPORTED),
    ("e", "+", None, UNSUPPORTED),
    ("q", "+", "abc", UNSUPPORTED),
    ("abc", "+", "q", UNSUPPORTED),
    # subtraction: left + (-1 * right)
    ("e", "-", "y", (LIN, "3.0 + 2.0 x + -1.0 y")),
    ("y", "-", "e", (LIN, "-3.0 + y + -2.0 x")),
    (5, "-", "e", (LIN, "2.0 + -2.0 x")),
    ("e", "-", 5, (LIN, "-2.0 + 2.0 x")),
    ("e", "-", "e", (LIN, "2.0 x + -2.0 x")),
    ("e", "-", "q", (QUAD, "2.0 + 2.0 x + -1.0 y + [ -1.0 x * y ]")),
    ("q", "-", "e", (QUAD, "-2.0 + y + -2.0 x + [ x * y ]")),
    ("q", "-", "q", (QUAD, "y + -1.0 y + [ x * y + -1.0 x * y ]")),
    (5, "-", "q", (QUAD, "4.0 + -1.0 y + [ -1.0 x * y ]")),
    ("e", "-", "abc", UNSUPPORTED),
    ("q", "-", None, UNSUPPORTED),
    # multiplication
    ("e", "*", 2, (LIN, "6.0 + 4.0 x")),
    (2, "*", "e", (LIN, "6.0 + 4.0 x")),
    ("e", "*", "2", (LIN, "6.0 + 4.0 x")),
    ("2", "*", "e", (LIN, "6.0 + 4.0 x")),
    ("e", "*", 0, (LIN, "0.0 x")),
    ("e", "*", "y", (QUAD, "3.0 y + [ 2.0 x * y ]")),
    ("y", "*", "e", (QUAD, "3.0 y + [ 2.0 y * x ]")),
    ("e", "*", "e", (QUAD, "9.0 + 6.0 x + 6.0 x + [ 4.0 x ^ 2 ]")),
    ("k", "*", "y", (LIN, "4.0 y")),  # no terms: counts as its constant
    ("y", "*", "k", (LIN, "4.0 y")),
    ("e", "*", "k", (LIN, "12.0 + 8.0 x")),
    ("k", "*", "k", (LIN, "16.0")),
    (2, "*", "q", (QUAD, "2.0 + 2.0 y + [ 2.0 x * y ]")),
    ("q", "*", 2, (QUAD, "2.0 + 2.0 y + [ 2.0 x * y ]")),
    ("l", "*", "x", (QUAD, "x + [ y * x ]")),
    ("l", "*", "e", (QUAD, "3.0 + 3.0 y + 2.0 x + [ 2.0 y * x ]")),
    ("e", "*", "q", QUAD_MUL),
    ("q", "*", "e", QUAD_MUL),
    ("q", "*", "q", QUAD_MUL),
    ("q", "*", "x", QUAD_MUL),
    ("x", "*", "l", QUAD_MUL),  # a Var on the left of a QuadExpr
    ("e", "*", nan, MULTIPLIER),
    ("q", "*", nan, NAN_CONSTANT),
    ("q", "*", inf, MULTIPLIER),
    ("e", "*", "abc", UNSUPPORTED),
    ("q", "*", None, UNSUPPORTED),
    # division: left * (1.0 / right); the two types differ on a zero divisor
    ("e", "/", 4, (LIN, "0.75 + 0.5 x")),
    ("e", "/", "4", (LIN, "0.75 + 0.5 x")),
    ("q", "/", 4, (QUAD, "0.25 + 0.25 y + [ 0.25 x * y ]")),
    ("e", "/", inf, (LIN, "0.0 x")),
    ("q", "/", inf, (QUAD, "0.0 y + [ 0.0 x * y ]")),
    ("e", "/", 0, (ZeroDivisionError, None, "float division")),
    ("e", "/", -0.0, (ZeroDivisionError, None, "float division")),
    ("q", "/", 0, DIVISOR),
    ("e", "/", "y", DIVISOR),
    ("e", "/", "k", DIVISOR),
    ("e", "/", "q", DIVISOR),
    (2, "/", "e", DIVISOR),
    ("q", "/", "y", DIVISOR),
    ("q", "/", "e", DIVISOR),
    (2, "/", "q", DIVISOR),
    ("e", "/", "abc", DIVISOR),
    ("e", "/", nan, MULTIPLIER),
    ("q", "/", nan, NAN_CONSTANT),
    # power: only the square of a LinExpr
    ("e", "**", 2, (QUAD, "9.0 + 6.0 x + 6.0 x + [ 4.0 x ^ 2 ]")),
    ("e", "**", 2.0, (QUAD, "9.0 + 6.0 x + 6.0 x + [ 4.0 x ^ 2 ]")),
    ("k", "**", 2, (LIN, "16.0")),
    ("e", "**", 3, UNSUPPORTED),
    ("q", "**", 2, UNSUPPORTED),
    (2, "**", "e", (vordalpy.VordalError, 0, BOOL_MESSAGE)),  # e == 2 is a constraint
]


def case_id(case):
    left, op, right, _ = case
    return "%s %s %s" % (left, op, right)


@pytest.mark.parametrize("left, op, right, expected", MATRIX, ids=[case_id(c) for c in MATRIX])
def test_operator_matrix(left, op, right, expected, x, y):
    a, b = make_operand(left, x, y), make_operand(right, x, y)
    before = snapshot(a), snapshot(b)
    if isinstance(expected[0], str):
        result = OPS[op](a, b)
        assert (type(result).__name__, str(result)) == expected
        assert result is not a and result is not b
    else:
        error, errno, message = expected
        with pytest.raises(error) as info:
            OPS[op](a, b)
        if errno is not None:
            assert info.value.errno == errno
        if message is not None:
            assert str(info.value) == message
    assert (snapshot(a), snapshot(b)) == before  # the operands never change


@pytest.mark.parametrize("kind, negated", [
    ("e", (LIN, "-3.0 + -2.0 x")),
    ("k", (LIN, "-4.0")),
    ("q", (QUAD, "-1.0 + -1.0 y + [ -1.0 x * y ]")),
])
def test_unary_minus_and_no_unary_plus(kind, negated, x, y):
    a = make_operand(kind, x, y)
    result = -a
    assert (type(result).__name__, str(result)) == negated and result is not a
    with pytest.raises(TypeError):
        +a


def test_scaling_by_one_gives_an_equal_new_object(x, y):
    e, q = make_operand("e", x, y), make_operand("q", x, y)
    for a in (e, q):
        for result in (a * 1, 1 * a, a / 1):
            assert str(result) == str(a) and result is not a


def test_power_with_a_modulus_is_unsupported(x, y):
    with pytest.raises(TypeError):
        pow(make_operand("e", x, y), 2, 5)


# ------------------------------------------------------------------ in place --

@pytest.mark.parametrize("kind, op, right, text", [
    ("e", "+=", "y", "3.0 + 2.0 x + y"),
    ("e", "+=", 2, "5.0 + 2.0 x"),
    ("e", "+=", "e", "6.0 + 2.0 x + 2.0 x"),  # adding itself doubles it
    ("e", "-=", "y", "3.0 + 2.0 x + -1.0 y"),
    ("e", "-=", 1, "2.0 + 2.0 x"),
    ("e", "*=", 2, "6.0 + 4.0 x"),
    ("e", "*=", "2", "6.0 + 4.0 x"),
    ("q", "+=", "e", "4.0 + y + 2.0 x + [ x * y ]"),
    ("q", "+=", "q", "2.0 + y + y + [ x * y + x * y ]"),
    ("q", "-=", "x", "1.0 + y + -1.0 x + [ x * y ]"),
    ("q", "*=", 2, "2.0 + 2.0 y + [ 2.0 x * y ]"),
    ("l", "*=", "x", "x + [ y * x ]"),  # a linear QuadExpr turns quadratic in place
])
def test_in_place_operators_change_and_return_the_object(kind, op, right, text, x, y):
    a = make_operand(kind, x, y)
    b = a if right == kind else make_operand(right, x, y)
    result = {"+=": operator.iadd, "-=": operator.isub, "*=": operator.imul}[op](a, b)
    assert result is a and str(a) == text


@pytest.mark.parametrize("kind, op, right, text", [
    ("e", "+=", "q", "4.0 + 2.0 x + y + [ x * y ]"),   # handed to QuadExpr's +
    ("e", "-=", "q", "2.0 + 2.0 x + -1.0 y + [ -1.0 x * y ]"),
    ("e", "*=", "y", "3.0 y + [ 2.0 x * y ]"),
    ("e", "*=", "e", "9.0 + 6.0 x + 6.0 x + [ 4.0 x ^ 2 ]"),
    ("e", "*=", "k", "12.0 + 8.0 x"),                  # a scaled copy
    ("e", "/=", 4, "0.75 + 0.5 x"),                    # no in-place division
    ("q", "/=", 4, "0.25 + 0.25 y + [ 0.25 x * y ]"),
])
def test_in_place_operators_that_rebind_leave_the_object_unchanged(kind, op, right, text, x, y):
    a = make_operand(kind, x, y)
    before = str(a)
    b = a if right == kind else make_operand(right, x, y)
    result = {"+=": operator.iadd, "-=": operator.isub, "*=": operator.imul, "/=": operator.itruediv}[op](a, b)
    assert result is not a and str(result) == text and str(a) == before


@pytest.mark.parametrize("kind, op, right, error", [
    ("e", operator.iadd, "abc", UNSUPPORTED),
    ("e", operator.isub, None, UNSUPPORTED),
    ("e", operator.imul, "abc", UNSUPPORTED),
    ("e", operator.iadd, nan, NAN_CONSTANT),
    ("e", operator.imul, nan, MULTIPLIER),          # refused by _mul, then by e * nan
    ("e", operator.imul, "q", QUAD_MUL),
    ("q", operator.iadd, "abc", UNSUPPORTED),
    ("q", operator.imul, "x", QUAD_MUL),
    ("q", operator.imul, "q", QUAD_MUL),
    ("q", operator.imul, nan, NAN_CONSTANT),
])
def test_refused_in_place_operators_leave_the_object_unchanged(kind, op, right, error, x, y):
    a = make_operand(kind, x, y)
    b = make_operand(right, x, y)
    before = str(a)
    with pytest.raises(error[0]) as info:
        op(a, b)
    if error[2]:
        assert str(info.value) == error[2]
    assert str(a) == before


def test_in_place_operators_decline_what_the_gate_refuses(x, y):
    e, q = make_operand("e", x, y), make_operand("q", x, y)
    assert e.__iadd__(q) is NotImplemented and e.__isub__(q) is NotImplemented
    assert e.__imul__("abc") is NotImplemented
    assert q.__iadd__([1]) is NotImplemented and q.__imul__(None) is NotImplemented


def test_in_place_addition_of_a_var_appends_without_a_check(x):
    e = LinExpr()
    e += x
    e += x
    assert lin_terms(e) == (0.0, [(1.0, x), (1.0, x)])


# --------------------------------------------------------------- comparisons --

@pytest.mark.parametrize("kind", ["e", "q"])
def test_comparisons_make_pending_constraints(kind, x, y):
    a, f = make_operand(kind, x, y), make_operand("k", x, y)
    cases = [(a <= 3, "<", 3), (3 >= a, "<", 3), (a >= f, ">", f), (a == f, "=", f), (2 == a, "=", 2)]
    for t, sense, rhs in cases:
        assert type(t) is TempConstr
        assert t._lhs is a and t._sense == sense and t._rhs is rhs
    assert (a == None) is False  # noqa: E711
    with vordal_error(0, "Inequality constraints not supported"):
        a != None  # noqa: E711
    with vordal_error(0, "Inequality constraints not supported"):
        a != 3
    for compare in (operator.lt, operator.gt):
        with pytest.raises(NotImplementedError) as info:
            compare(a, 3)
        assert str(info.value) == ""


def test_comparisons_read_the_module_names_at_call_time(x, monkeypatch):
    made = []
    monkeypatch.setattr(vordalpy, "TempConstr", lambda *args: made.append(args) or "made")
    e = make_operand("e", x, None)
    assert (e <= 1) == "made" and made == [(e, vordalpy.VDL.LESS_EQUAL, 1)]
    monkeypatch.delattr(vordalpy, "TempConstr")
    with pytest.raises(NameError, match="TempConstr"):
        e <= 1


def test_a_chained_comparison_is_refused(x, y):
    e = make_operand("e", x, y)
    with vordal_error(0, BOOL_MESSAGE):
        0 <= e <= 1


# ------------------------------------------------ handover to other operands --

@pytest.mark.parametrize("kind", ["e", "q"])
def test_declined_operands_reach_their_reflected_operators(kind, x, y):
    a, m = make_operand(kind, x, y), Reflecting()
    assert a + m == ("radd", a) and a - m == ("rsub", a) and a * m == ("rmul", a)
    assert a.__add__(m) is NotImplemented and a.__sub__(m) is NotImplemented
    assert a.__mul__(m) is NotImplemented
    b = a
    b += m  # the in-place form declines too, and + takes over
    assert b == ("radd", a)
    with pytest.raises(vordalpy.VordalError):
        make_operand(kind, x, y) / m  # division has no gate


def test_method_forms(x, y):
    e, q = make_operand("e", x, y), make_operand("q", x, y)
    assert str(e.__radd__(y)) == "3.0 + 2.0 x + y"  # self + other: e's terms first
    assert str(e.__rsub__(5)) == "2.0 + -2.0 x"
    assert str(e.__rmul__(2)) == "6.0 + 4.0 x"
    assert str(q.__radd__(x)) == "1.0 + y + x + [ x * y ]"
    assert str(q.__rsub__(5)) == "4.0 + -1.0 y + [ -1.0 x * y ]"
    assert str(q.__rmul__(2)) == "2.0 + 2.0 y + [ 2.0 x * y ]"
    assert e.__rsub__("abc") is NotImplemented and q.__rsub__(None) is NotImplemented
    assert str(e) == "3.0 + 2.0 x" and str(q) == "1.0 + y + [ x * y ]"


def test_results_are_of_the_base_type(x, y):
    class SubLin(LinExpr):
        pass

    class SubQuad(QuadExpr):
        pass

    s, t = SubLin(x), SubQuad(x)
    for result in (s + 1, 1 + s, s - y, s * 2, 2 * s, s / 2, -s):
        assert type(result) is LinExpr
    for result in (t + 1, 1 + t, t - y, t * 2, 2 * t, t / 2, -t, s * y):
        assert type(result) is QuadExpr
    s += y
    t += y
    assert type(s) is SubLin and type(t) is SubQuad


def test_in_place_operators_use_subclass_overrides(x):
    class Counting(LinExpr):
        calls = 0

        def add(self, arg1, mult=1.0):
            Counting.calls += 1
            return LinExpr.add(self, arg1, mult)

    c = Counting()
    c += 2
    c -= x
    assert Counting.calls == 2 and lin_terms(c) == (2.0, [(-1.0, x)])


# ---------------------------------------------------------------- the chain --

def many_vars(n):
    return [StandInVar("v%d" % i, i) for i in range(n)]


@pytest.mark.parametrize("own_terms, nested", [(198, False), (199, True)])
def test_subtraction_chains_like_addition(own_terms, nested, x):
    e = LinExpr([(1.0, v) for v in many_vars(own_terms)])
    assert (e - x)._is_nested() is nested
    assert (e + x)._is_nested() is nested


def term_list(e):
    """The flattened terms of an expression, variables by identity."""
    if isinstance(e, QuadExpr):
        (constant, linear), quadratic = quad_terms(e)
        return "quad", constant, [(c, id(v)) for c, v in linear], [(c, id(u), id(v)) for c, u, v in quadratic]
    constant, linear = lin_terms(e)
    return "lin", constant, [(c, id(v)) for c, v in linear]


def random_items(rng, variables, count, quadratic):
    """Variables, numbers, scaled variables and small expressions, some of
    them chained, and (when asked) quadratic items. The numbers are exact in
    binary, so that constants summed in another grouping stay equal."""
    items = []
    for _ in range(count):
        kind = rng.randrange(6 if quadratic else 5)
        v = rng.choice(variables)
        if kind == 0:
            items.append(v)
        elif kind == 1:
            items.append(rng.choice([1, 2.5, -3]))
        elif kind == 2:
            items.append(rng.choice([2, -1.5]) * v)
        elif kind == 3:
            items.append(LinExpr([(1.0, w) for w in rng.sample(variables, 3)]) + rng.choice([0.25, -8]))
        elif kind == 4:
            chained = LinExpr([(1.0, w) for w in variables[:199]]) + v
            assert chained._is_nested()
            items.append(chained)
        else:
            items.append(v * rng.choice(variables) + v)
    return items


@pytest.mark.parametrize("seed", range(8))
@pytest.mark.parametrize("quadratic", [False, True])
def test_binary_plus_gives_the_terms_of_in_place_plus(seed, quadratic):
    rng = random.Random(seed)
    variables = many_vars(250)
    items = random_items(rng, variables, rng.randrange(150, 700), quadratic)
    kind = rng.choice([LinExpr, QuadExpr])
    by_plus = start = kind()
    in_place = kind()
    for item in items:
        by_plus = by_plus + item
        in_place += item
    if isinstance(in_place, LinExpr):
        assert not in_place._is_nested()  # += never starts a chain
    assert term_list(by_plus) == term_list(in_place)
    assert term_list(start) == term_list(kind())  # + never changes its operands


def chain_states(e):
    """Every node behind the front as (constant, coeffs, var ids), read
    through the pickle state, which does not flatten."""
    states = []
    node = pickle_state(e)[2]
    while node is not None:
        state = pickle_state(node)
        if isinstance(node, LinExpr):
            coeffs, constant, nxt, vs = state[:4]
            states.append((constant, list(coeffs), [id(v) for v in vs]))
        else:
            linear, coeffs, nxt, vs1, vs2 = state[:5]
            lin_coeffs, constant, lin_next, lin_vars = pickle_state(linear)[:4]
            states.append((constant, list(lin_coeffs), [id(v) for v in lin_vars], lin_next,
                           list(coeffs), [id(v) for v in vs1], [id(v) for v in vs2]))
        node = nxt
    return states


def pickle_state(e):
    return e.__reduce__()[2]


def operations(x):
    """The ways another expression is changed or read."""
    return [
        lambda f: f.__iadd__(x), lambda f: f.__isub__(x), lambda f: f.__imul__(2),
        lambda f: f.add(f), lambda f: f._mul(3), lambda f: f._normalize(), lambda f: f.remove(0),
        lambda f: f.clear(), lambda f: f._flatten(), lambda f: f + x, lambda f: f * 2, lambda f: -f,
        lambda f: f - f, lambda f: f.addConstant(1),
    ]


@pytest.mark.parametrize("make", [
    lambda vs: sum_by_plus(LinExpr(), vs),
    lambda vs: sum_by_plus(QuadExpr(), [v * v for v in vs]),
])
def test_shared_chain_nodes_never_change(make, x):
    variables = many_vars(450)
    original = make(variables)
    states = chain_states(original)
    assert len(states) == 2
    text = str(original.copy())
    for op in operations(x):
        op(original.copy())
        op(original + x)
    assert chain_states(original) == states
    assert str(original) == text


def sum_by_plus(e, items):
    for item in items:
        e = e + item
    return e
