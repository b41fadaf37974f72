"""Indicator constraints: the row, sense and right-hand side stored for each
form of the linear part (read back through the library's reader), the
trigger value, the >> form of addConstr, and the refusals in their order
with nothing added."""
import math

import numpy as np
import pytest

import vordalpy
from vordalpy import VDL, GenConstr, LinExpr, VordalError, quicksum
from building_support import assert_refused
from frontdoor_support import (INVALID_ARGUMENT, NOT_IN_MODEL, foreign, genconstr_handles, mode0,  # noqa: F401
                               read_indicator)


@pytest.fixture
def v(model):
    """b (binary, column 0) and x1..x3 (columns 1 to 3)."""
    vars = [model.addVar(vtype=VDL.BINARY, name="b")] + [model.addVar(name="x%d" % i) for i in range(1, 4)]
    model.update()
    return vars


# (label, call given the variables, expected (binvar, binval, row, sense, rhs))
STORED = [
    ("number as lhs", lambda m, v: m.addGenConstrIndicator(v[0], 1, 3, "<", 5), (0, 1, {}, "<", 2.0)),
    ("variable as lhs", lambda m, v: m.addGenConstrIndicator(v[0], 1, v[1], ">", 2), (0, 1, {1: 1.0}, ">", 2.0)),
    ("expression with a constant", lambda m, v: m.addGenConstrIndicator(v[0], 1, v[1] + v[2] + 2, "<", 10),
     (0, 1, {1: 1.0, 2: 1.0}, "<", 8.0)),
    ("repeated variable merged, trigger 0",
     lambda m, v: m.addGenConstrIndicator(v[0], 0, v[1] + v[1] + 2 * v[2], VDL.EQUAL, 4),
     (0, 0, {1: 2.0, 2: 2.0}, "=", 4.0)),
    ("NumPy right-hand side, trigger True",
     lambda m, v: m.addGenConstrIndicator(v[0], True, 2 * v[3], VDL.GREATER_EQUAL, np.float64(1.5)),
     (0, 1, {3: 2.0}, ">", 1.5)),
    ("trigger 1.0", lambda m, v: m.addGenConstrIndicator(v[0], 1.0, v[1], "<", 1), (0, 1, {1: 1.0}, "<", 1.0)),
    ("comparison", lambda m, v: m.addGenConstrIndicator(v[0], 0, 2 * v[1] - 1.5 * v[2] + 3.0 * v[3] == 4.5),
     (0, 0, {1: 2.0, 2: -1.5, 3: 3.0}, "=", 4.5)),
    ("comparison with variables and constants on both sides",
     lambda m, v: m.addGenConstrIndicator(v[0], 1, v[1] + 1 <= v[2] + 3), (0, 1, {1: 1.0, 2: -1.0}, "<", 2.0)),
    ("reflected comparison", lambda m, v: m.addGenConstrIndicator(v[0], 1, 5 >= v[1]), (0, 1, {1: 1.0}, "<", 5.0)),
    ("comparison whose terms cancel", lambda m, v: m.addGenConstrIndicator(v[0], 1, v[1] + 2 >= v[1]),
     (0, 1, {}, ">", -2.0)),
    ("a long chained expression is one row",
     lambda m, v: m.addGenConstrIndicator(v[0], 1, quicksum(v[1 + k % 3] for k in range(600)), "<", 1),
     (0, 1, {1: 200.0, 2: 200.0, 3: 200.0}, "<", 1.0)),
    ("the >> form", lambda m, v: m.addConstr((v[0] == 1) >> (v[1] + v[2] <= 1)), (0, 1, {1: 1.0, 2: 1.0}, "<", 1.0)),
    ("the >> form at 0", lambda m, v: m.addConstr((v[0] == 0) >> (v[1] >= 2 * v[2]), name="n"),
     (0, 0, {1: 1.0, 2: -2.0}, ">", 0.0)),
    ("the >> form, constant beside the antecedent folded",
     lambda m, v: m.addConstr((v[0] + 1 == 1) >> (v[1] == 3)), (0, 0, {1: 1.0}, "=", 3.0)),
    ("the >> form, negative constant beside the antecedent",
     lambda m, v: m.addConstr((v[0] - 1 == 0) >> (v[1] == 3)), (0, 1, {1: 1.0}, "=", 3.0)),
]


@pytest.mark.parametrize("call, expected", [case[1:] for case in STORED], ids=[case[0] for case in STORED])
def test_stored(model, v, call, expected):
    g = call(model, v)
    assert type(g) is GenConstr and genconstr_handles(model) == [g] and g.__cindex__() == -1
    model.update()
    assert read_indicator(model, 0) == expected
    assert g.GenConstrType == VDL.GENCONSTR_INDICATOR and g.__cindex__() == 0


def test_names(model, v):
    named = model.addGenConstrIndicator(v[0], 1, v[1] <= 1, name="ind")
    unnamed = model.addGenConstrIndicator(v[0], 1, v[1], "<", 1, None)
    arrow = model.addConstr((v[0] == 1) >> (v[1] <= 1), name="arrow")
    model.update()
    assert [g.GenConstrName for g in (named, unnamed, arrow)] == ["ind", "GC1", "arrow"]


def test_arguments_unchanged(model, v):
    lhs = v[1] + v[2] + 2
    comparison = v[1] + 1 <= v[2]
    model.addGenConstrIndicator(v[0], 1, lhs, "<", 10)
    model.addGenConstrIndicator(v[0], 1, comparison)
    assert (lhs.size(), lhs.getConstant()) == (2, 2.0)
    assert (comparison._lhs.size(), comparison._lhs.getConstant()) == (1, 1.0) and comparison._rhs is v[2]


LHS = "Invalid lhs argument for general constraint of indicator type"
SENSE = "Invalid sense argument for general constraint of indicator type"
RHS = "Invalid rhs argument for general constraint of indicator type"
EXTRA_SENSE = "Additional sense argument provided for general constraint of indicator type"
EXTRA_RHS = "Additional rhs argument provided for general constraint of indicator type"
TRIGGER = "Indicator constraints can only be triggered by a single binary variable at a given value"

# (label, call given model, variables and a foreign variable, exception, message, code)
REFUSED = [
    ("quadratic lhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1] * v[1], "<", 1), VordalError, LHS,
     INVALID_ARGUMENT),
    ("list lhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, [v[1]], "<", 1), VordalError, LHS,
     INVALID_ARGUMENT),
    ("None lhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, None, "<", 1), VordalError, LHS, INVALID_ARGUMENT),
    ("text lhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, "x", "<", 1), VordalError, LHS, INVALID_ARGUMENT),
    ("rhs omitted, even with a bad sense", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1], "<="), TypeError,
     None, None),
    ("sense <=", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1], "<=", 1), VordalError, SENSE,
     INVALID_ARGUMENT),
    ("sense omitted", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1], rhs=1), VordalError, SENSE,
     INVALID_ARGUMENT),
    ("variable as rhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1], "<", v[2]), VordalError, RHS,
     INVALID_ARGUMENT),
    ("comparison with a sense and an rhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1] <= 1, "<", 1),
     VordalError, EXTRA_SENSE, INVALID_ARGUMENT),
    ("comparison with an rhs", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1] <= 1, rhs=1), VordalError,
     EXTRA_RHS, INVALID_ARGUMENT),
    ("quadratic comparison", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1] * v[1] <= 1), TypeError, None,
     None),
    ("antecedent not a variable", lambda m, v, f: m.addGenConstrIndicator("b", 1, v[1] <= 1), TypeError,
     "b is not a variable", None),
    ("antecedent of another model", lambda m, v, f: m.addGenConstrIndicator(f, 1, v[1] <= 1), VordalError,
     "Variable not in model", NOT_IN_MODEL),
    ("row variable of another model", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1] + f <= 1), VordalError,
     "Variable not in model", NOT_IN_MODEL),
    ("trigger a text", lambda m, v, f: m.addGenConstrIndicator(v[0], "1", v[1] <= 1), TypeError, None, None),
    ("trigger with a fraction", lambda m, v, f: m.addGenConstrIndicator(v[0], 0.5, v[1] <= 1), VordalError,
     "Invalid indicator value 0.5 (use 0 or 1)", INVALID_ARGUMENT),
    ("trigger 2, refused by the library", lambda m, v, f: m.addGenConstrIndicator(v[0], 2, v[1] <= 1), VordalError,
     "Invalid indicator value 2 (use 0 or 1)", INVALID_ARGUMENT),
    ("name not a text", lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1] <= 1, name=3), TypeError, None, None),
    ("NaN right-hand side, refused by the library",
     lambda m, v, f: m.addGenConstrIndicator(v[0], 1, v[1], "<", math.nan), VordalError, None, INVALID_ARGUMENT),
    ("the >> form, folded trigger with a fraction", lambda m, v, f: m.addConstr((v[0] + 0.5 == 1) >> (v[1] <= 1)),
     VordalError, "Invalid indicator value 0.5 (use 0 or 1)", INVALID_ARGUMENT),
    ("the >> form, trigger a variable", lambda m, v, f: m.addConstr((v[0] == v[1]) >> (v[1] <= 1)), TypeError, None,
     None),
    ("the >> form, antecedent with a coefficient", lambda m, v, f: m.addConstr((2 * v[0] == 1) >> (v[1] <= 1)),
     VordalError, TRIGGER, INVALID_ARGUMENT),
]


@pytest.mark.parametrize("call, exc_type, message, code", [case[1:] for case in REFUSED],
                         ids=[case[0] for case in REFUSED])
def test_refused(model, v, foreign, call, exc_type, message, code):
    assert_refused(model, lambda: call(model, v, foreign), exc_type, message, code)


def test_pending_row_variable_refused_under_update_mode_0(mode0):
    m, b, pending = mode0
    for call in (lambda: m.addGenConstrIndicator(b, 1, LinExpr(pending) <= 1),
                 lambda: m.addGenConstrIndicator(pending, 1, LinExpr(b) <= 1)):
        with pytest.raises(VordalError, match="^Variable not in model$"):
            call()
    assert genconstr_handles(m) == []
