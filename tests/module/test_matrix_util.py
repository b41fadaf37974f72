"""The shape, scalar, objective-argument and index helpers of the matrix
layer."""
import numpy as np
import pytest

import vordalpy as vp
from vordalpy import LinExpr, MVar, QuadExpr, VordalError

NS = vars(vp)
isscalar, simpleexpr = NS["__isscalar"], NS["__simpleexpr"]


@pytest.mark.parametrize("left, right, expected", [
    ((3,), (3,), ()), ((2, 3), (3,), (2,)), ((3,), (3, 4), (4,)), ((2, 3), (3, 4), (2, 4)),
    ((2, 3, 4), (4,), None), ((), (5, 2, 2), None),
])
def test_matmul_shape(left, right, expected):
    assert vp._matmul_shape(left, right) == expected


@pytest.mark.parametrize("left, right, message", [
    ((), (5, 2, 2), "Left operand has not enough dimensions (0)"),
    ((2, 3, 4), (4,), "Left operand has too many dimensions (3)"),
    ((2,), (), "Right operand has not enough dimensions (0)"),
    ((2,), (2, 2, 2), "Right operand has too many dimensions (3)"),
    ((2, 3), (4, 5), "Mismatching inner dimensions 3 vs. 4"),
])
def test_matmul_shape_messages(left, right, message):
    with pytest.raises(ValueError) as error:
        vp._matmul_shape(left, right, do_raise=True)
    assert error.value.args == (message,)


def test_broadcast_shapes():
    assert vp._broadcast_shapes((2, 1), (3,)) == (2, 3)
    assert vp._broadcast_shapes((0,), (1,)) == (0,)
    assert vp._broadcast_shapes((), (4, 5)) == (4, 5)
    assert vp._broadcast_shapes((10 ** 6, 10 ** 6)) == (10 ** 6, 10 ** 6)  # no storage for the elements
    with pytest.raises(ValueError):
        vp._broadcast_shapes((2,), (3,))
    with pytest.raises(TypeError):
        vp._broadcast_shapes((2,), shape=(3,))


@pytest.mark.parametrize("axis, ndim, expected", [
    (None, 3, [-1, -1, -1]), (1, 3, [0, -1, 1]), ((0, 2), 3, [-1, 0, -1]), (-1, 2, [0, -1]), (None, 0, []),
    ((0, 0), 2, [-1, 0]), ((), 2, [0, 1]),
])
def test_axis_to_axeslist(axis, ndim, expected):
    assert vp._axis_to_axeslist(axis, ndim) == expected


def test_axis_to_axeslist_refusals():
    with pytest.raises(IndexError):
        vp._axis_to_axeslist(3, 3)
    with pytest.raises(TypeError):
        vp._axis_to_axeslist(1.0, 3)


def test_all_refs_match():
    a = np.array([object(), object()], dtype=object)
    assert vp._all_refs_match(a, a.copy())
    def equal_floats():
        return np.array([[float(text)] for text in ("1.5", "2.5")], dtype=object)
    assert not vp._all_refs_match(equal_floats(), equal_floats())
    assert not vp._all_refs_match(a, np.empty((0,), dtype=object))
    with pytest.raises(ValueError):
        vp._all_refs_match(np.empty((0,), dtype=object), np.empty((0,), dtype=object))


@pytest.mark.parametrize("value, expected", [
    (3, True), (2.5, True), (True, True), (np.float64(1), True), ("2", True), (np.array(4), True),
    (None, False), ("abc", False), (np.array([1, 2]), False),
])
def test_isscalar(value, expected):
    assert isscalar(value) is expected


def test_simpleexpr(model):
    x = model.addMVar(2)
    model.update()
    a, b = x.tolist()
    four = simpleexpr(4)
    assert type(four) is LinExpr and four.getConstant() == 4.0 and four.size() == 0
    one = simpleexpr(a)
    assert one.size() == 1 and one.getVar(0) is a and one.getCoeff(0) == 1.0
    twice = LinExpr([1.0, 2.0], [a, a])
    merged = simpleexpr(twice)
    assert merged.size() == 1 and merged.getCoeff(0) == 3.0 and twice.size() == 2
    linear_only = QuadExpr(2 * a)
    assert type(simpleexpr(linear_only)) is LinExpr
    assert type(simpleexpr(a * b)) is QuadExpr
    assert simpleexpr(x[1]).getVar(0) is b
    with pytest.raises(ValueError):
        simpleexpr(x)
    for bad in ("abc", a <= 1):
        with pytest.raises(VordalError, match="Unable to convert argument to an expression"):
            simpleexpr(bad)


def test_extract_cindex(env, model):
    x = model.addMVar(2)
    model.update()
    assert vp._extract_varlike_cindex(x[1], model) == 1
    with pytest.raises(TypeError, match="is not a variable"):
        vp._extract_varlike_cindex(3)
    with pytest.raises(TypeError, match=" is not a constraint"):
        vp._extract_constrlike_cindex(x[0].item())
    other = vp.Model("other", env)
    try:
        y = other.addMVar(1)
        other.update()
        assert vp._extract_varlike_cindex(y) == 0
        with pytest.raises(VordalError, match="Variable not in model"):
            vp._extract_varlike_cindex(y, model)
    finally:
        other.dispose()
    assert isinstance(x, MVar)
