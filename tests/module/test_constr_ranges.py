"""Model.addRange and the range form of addConstr: the clamped bounds that
reach the library, the range variables counted under each update mode, and
the variable handles staying in step with the library after refused adds."""
import math

import pytest

from vordalpy import LinExpr, VordalError
from building_support import (NOT_IN_MODEL, assert_refused, env, expected_state, handles, model_state, other,  # noqa: F401
                              update_mode, x)
from frontdoor_support import INVALID_ARGUMENT, recorder, shape  # noqa: F401


def assert_mirror_aligned(model):
    """After an update every variable handle sits at its library position."""
    model.update()
    assert [v.__cindex__() for v in handles(model, "vars")] == list(range(model.NumVars))


# (lower, upper, bounds sent before the constant moves, counted under mode 1)
BOUNDS = [
    (1, 2, (1.0, 2.0), True),
    (-1e30, 1e30, (-1e25, 1e25), True),
    (-1e25, 1e25, (-1e25, 1e25), True),
    (-math.inf, math.inf, (-1e25, 1e25), True),
    (-1e30, 5, (-1e25, 5.0), False),
    (1, 1e30, (1.0, 1e25), False),
    (-3.5, -3.5, (-3.5, -3.5), True),
]


@pytest.mark.parametrize("lower, upper, sent, counted", BOUNDS)
def test_range_bounds_and_count(model, x, update_mode, lower, upper, sent, counted):
    c = model.addRange(x[0] + 2 * x[1], lower, upper, "r")
    extra = 1 if counted and update_mode == 1 else 0
    assert c.__cindex__() == (0 if update_mode == 1 else -1)
    assert model_state(model) == expected_state(
        model, 4, [("VDLaddrangeconstr", 2, [0, 1], [1.0, 2.0], sent[0], sent[1], b"r")])
    assert model.NumVars == 4 + extra
    assert_mirror_aligned(model)


def test_constant_moves_into_both_bounds(model, x):
    model.addRange(x[0] + 3, 1, 2)
    assert model_state(model) == expected_state(model, 4, [("VDLaddrangeconstr", 1, [0], [1.0], -2.0, -1.0, b"")])


def test_bounds_inside_the_clamp_pass_unchanged(model, x, recorder):
    recorder.stub("_Model__addConstr")
    model.addRange(x[0], 1, 2)
    model.addRange(x[0], -1e25, 1e25, name="n")
    model.addRange(x[0], -1e30, 1e40)
    assert [tuple(shape(a, x) for a in args) for _, args, _ in recorder.calls] == [
        (("var", 0), ("str", "<"), ("int", 1), ("int", 2), ("str", "")),
        (("var", 0), ("str", "<"), ("float", -1e25), ("float", 1e25), ("str", "n")),
        (("var", 0), ("str", "<"), ("float", -1e25), ("float", 1e25), ("str", "")),
    ]


def test_range_through_addConstr_counts_once(model, x, update_mode):
    model.addConstr(x[0] + x[1] == [1, 2], name="r")
    model.update()
    assert model.NumVars == 4 + update_mode
    assert model.getConstrs()[0].ConstrName == "r"
    assert_mirror_aligned(model)


@pytest.mark.parametrize("args, exc_type, message, errno", [
    (lambda x: (x[0] * x[0], 1, 2), VordalError,
     "Range constraints take a linear expression: a quadratic constraint has one right-hand side only",
     INVALID_ARGUMENT),
    (lambda x: (x[0] * x[0], -1e30, 2), VordalError,
     "Range constraints take a linear expression: a quadratic constraint has one right-hand side only",
     INVALID_ARGUMENT),
    (lambda x: (x[0] + x[3], 1, 2), VordalError, "Variable not in model", NOT_IN_MODEL),
    (lambda x: (x[0], None, 2), TypeError, None, None),
    (lambda x: (x[0], 1, "2"), TypeError, None, None),
    (lambda x: ("abc", 1, 2), VordalError, "Invalid argument to Model.addConstr", 0),
], ids=["quadratic", "quadratic with an infinite lower bound", "removed variable", "None bound", "text bound",
        "not an expression"])
def test_refused_range_leaves_model_and_mirror_alone(model, x, update_mode, args, exc_type, message, errno):
    model.remove(x[3])
    model.update()
    assert_refused(model, lambda: model.addRange(*args(x)), exc_type, message, errno)
    # The next range is counted and mirrored as if the refused one never was.
    model.addRange(x[0], 1, 2)
    model.update()
    assert model.NumVars == 3 + update_mode
    assert_mirror_aligned(model)


def test_library_refusal_is_not_counted(model, x, update_mode):
    """A bound the library refuses (NaN) adds no range and counts none."""
    with pytest.raises(VordalError):
        model.addRange(LinExpr(x[0]), math.nan, 2)
    model.update()
    assert (model.NumConstrs, model.NumVars) == (0, 4)
    assert_mirror_aligned(model)
