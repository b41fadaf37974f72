"""TempConstr: construction with matrix normalisation, indicators, text and refusals."""
import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr, TempConstr
from expr_support import vordal_error
from expr_support import standins, x, y  # noqa: F401  (fixtures)

BOOL_MESSAGE = 'Constraint has no bool value (are you trying "lb <= expr <= ub"?)'


class Difference:
    """What a matrix operand's subtraction returns here: the two operands."""

    def __init__(self, left, right):
        self.left, self.right = left, right


class MatrixStandIn:
    def __sub__(self, other):
        return Difference(self, other)

    def __rsub__(self, other):
        return Difference(other, self)


class MVar(MatrixStandIn):
    def __init__(self, *variables):
        self.variables = variables

    def item(self):
        if len(self.variables) != 1:
            raise ValueError("can only convert an array of size 1 to a Python scalar")
        return self.variables[0]


class MLinExpr(MatrixStandIn):
    pass


class MQuadExpr(MatrixStandIn):
    pass


class GenExpr:
    pass


@pytest.fixture(autouse=True)
def matrix_standins(standins, monkeypatch):
    for cls in (MVar, MLinExpr, MQuadExpr, GenExpr):
        monkeypatch.setattr(vordalpy, cls.__name__, cls, raising=False)


def test_scalar_sides_are_kept_as_given(x, y):
    e, f = LinExpr(x), LinExpr(y)
    t = TempConstr(e, "=", f)
    assert (t._lhs, t._sense, t._rhs) == (e, "=", f)
    e.add(y)
    assert t._lhs.size() == 2  # the very object, not a copy
    t = TempConstr(lhs=QuadExpr(x), sense="<", rhs=4)
    assert t._rhs == 4 and type(t._rhs) is int


@pytest.mark.parametrize("lhs, rhs, left, right", [
    (MLinExpr, 3.0, "lhs", 3.0),
    (MQuadExpr, 3, "lhs", 3),
    (lambda: 5, MQuadExpr, 5, "rhs"),        # reaches the matrix side's reflected subtraction
    (MVar, MLinExpr, "lhs", "rhs"),
])
@pytest.mark.parametrize("sense", ["<", ">", "=", "I"])
def test_matrix_operands_move_to_the_left(lhs, rhs, left, right, sense):
    lhs_value = lhs() if callable(lhs) else lhs
    rhs_value = rhs() if callable(rhs) else rhs
    t = TempConstr(lhs_value, sense, rhs_value)
    assert type(t._lhs) is Difference
    assert t._lhs.left is (lhs_value if left == "lhs" else left)
    assert t._lhs.right is (rhs_value if right == "rhs" else right)
    assert t._rhs == 0.0 and type(t._rhs) is float and t._sense == sense


def test_one_element_mvar_equal_to_a_general_expression(x):
    g = GenExpr()
    t = TempConstr(MVar(x), "=", g)
    assert type(t._lhs) is LinExpr and t._lhs.getVar(0) is x and t._rhs is g
    with pytest.raises(ValueError, match="size 1"):
        TempConstr(MVar(x, x), "=", g)


def test_indicator(x, y):
    trigger = TempConstr(LinExpr(x), "=", 1)
    implied = TempConstr(LinExpr(y), "<", 2)
    t = trigger >> implied
    assert (t._lhs, t._sense, t._rhs) == (trigger, "I", implied)
    assert repr(t) == "<vordal.TempConstr: " + repr(trigger) + " == " + repr(implied) + ">"
    assert (trigger >> y)._rhs is y
    with pytest.raises(TypeError):
        y >> implied


@pytest.mark.parametrize("sense, operator", [("<", " <= "), (">", " >= "), ("=", " == "), ("I", " == ")])
def test_text(sense, operator, x):
    t = TempConstr(LinExpr([(2, x)]), sense, 4)
    assert repr(t) == "<vordal.TempConstr: 2.0 x" + operator + "4>"
    assert str(t) == repr(t)


@pytest.mark.parametrize("compare", [
    lambda t: t <= 2,
    lambda t: t >= 2,
    lambda t: 2 >= t,
    lambda t: 2 <= t,
    lambda t: t <= t,
])
def test_comparing_a_constraint_is_refused(compare, x):
    with vordal_error(0, "Constraint comparison not implemented"):
        compare(TempConstr(LinExpr(x), "<", 1))


@pytest.mark.parametrize("truth", [
    bool,
    lambda t: not t,
    lambda t: t and True,
    lambda t: 1 if t else 0,
    lambda t: t.__nonzero__(),
])
def test_truth_tests_are_refused(truth):
    with vordal_error(0, BOOL_MESSAGE):
        truth(TempConstr(LinExpr(1), "=", 1))


def test_less_and_greater_are_not_defined(x):
    t = TempConstr(LinExpr(x), "<", 1)
    with pytest.raises(TypeError):
        t < 1
    with pytest.raises(TypeError):
        t > 1


def test_identity_equality_and_hashing(x):
    a = TempConstr(LinExpr(x), "<", 1)
    b = TempConstr(LinExpr(x), "<", 1)
    assert a == a and a != b
    assert len({a, b}) == 2


def test_class_text_and_module():
    assert TempConstr.__doc__ == (
        "\n  Vordal temporary constraint object.  Objects of this class are created\n"
        "  as intermediate results when building constraints using overloaded\n"
        "  operators.\n  ")
    assert TempConstr.__module__ == "vordalpy"


def test_every_comparison_goes_through_the_constructor_in_force(monkeypatch, x, y):
    made = []
    original = TempConstr.__init__

    def recording(self, lhs, sense, rhs):
        made.append((sense, rhs))
        original(self, lhs, sense, rhs)

    assert list(vars(x <= 1)) == ["_lhs", "_sense", "_rhs"]  # before: stored in the constructor's order
    monkeypatch.setattr(TempConstr, "__init__", recording)
    for constraint in (x <= 1, x + 1 >= y, LinExpr(2.0) == 3.5, QuadExpr(x) <= x):
        assert list(vars(constraint)) == ["_lhs", "_sense", "_rhs"]
    assert [sense for sense, _ in made] == ["<", ">", "=", "<"]
