"""Row building: what one linear, range or quadratic row sends to the
library (compared with a model built from the expected raw calls), the
refusals that leave model and handles unchanged, and the handle indices
and range-variable count under both update modes."""
import math

import pytest

from vordalpy import LinExpr, QuadExpr, VordalError
from building_support import (INF, NOT_IN_MODEL, add_constr, assert_refused, chained, env, expected_state,  # noqa: F401
                              handles, model_state, other, update_mode, x)


def lin(coeffs, vars, constant=0.0):
    e = LinExpr(coeffs, vars)
    e.addConstant(constant)
    return e


def quad(linear, terms):
    q = QuadExpr(linear)
    for c, a, b in terms:
        q.addTerms(c, a, b)
    return q


# (label, args of __addConstr given the variables, expected raw calls)
ROWS = [
    ("number", lambda x: (5, "<", -INF, 0.0, ""), [("VDLaddconstr", 0, None, None, b"<", -5.0, b"")]),
    ("expression with constant", lambda x: (lin([1.0, 2.0], x[:2], 3.0), "<", -INF, 10.0, "c0"),
     [("VDLaddconstr", 2, [0, 1], [1.0, 2.0], b"<", 7.0, b"c0")]),
    ("single variable", lambda x: (x[2], ">", -INF, 1.5, "v"), [("VDLaddconstr", 1, [2], [1.0], b">", 1.5, b"v")]),
    ("duplicates and zeros cleaned", lambda x: (lin([1.0, 2.0, 0.0, 3.0], [x[0], x[1], x[2], x[0]]), "=", -INF, 1.0,
                                                 b"bytes"),
     [("VDLaddconstr", 2, [0, 1], [4.0, 2.0], b"=", 1.0, b"bytes")]),
    ("first character of the sense", lambda x: (x[0], "<=", -INF, 1.0, "s"),
     [("VDLaddconstr", 1, [0], [1.0], b"<", 1.0, b"s")]),
    ("range shifted by the constant", lambda x: (lin([1.0], x[:1], 3.0), "<", 1.0, 5.0, "r"),
     [("VDLaddrangeconstr", 1, [0], [1.0], -2.0, 2.0, b"r")]),
    ("lower bound exactly minus infinity: a sense row", lambda x: (lin([1.0], x[:1], 3.0), "<", -1e100, 5.0, "r"),
     [("VDLaddconstr", 1, [0], [1.0], b"<", 2.0, b"r")]),
    ("lower bound -1e25 is a range, both bounds shifted", lambda x: (lin([1.0], x[:1], 3.0), "<", -1e25, 5.0, "r"),
     [("VDLaddrangeconstr", 1, [0], [1.0], -1e25 - 3.0, 2.0, b"r")]),
    ("minus float infinity: sense row, lower not shifted", lambda x: (lin([1.0], x[:1], 3.0), ">", -math.inf, 5.0, ""),
     [("VDLaddconstr", 1, [0], [1.0], b">", 2.0, b"")]),
    ("infinite upper bound shifted", lambda x: (lin([1.0], x[:1], 1e90), "<", -INF, INF, ""),
     [("VDLaddconstr", 1, [0], [1.0], b"<", 1e100 - 1e90, b"")]),
    ("chained expression", lambda x: (chained(lin([1.0] * 300, [x[k % 4] for k in range(300)], 1.0)), "<", -INF,
                                      0.0, ""),
     [("VDLaddconstr", 4, [0, 1, 2, 3], [75.0] * 4, b"<", -1.0, b"")]),
    ("quadratic row", lambda x: (quad(lin([2.0], x[:1], 1.0), [(3.0, x[1], x[2]), (1.0, x[2], x[1]), (0.0, x[0], x[0])]),
                                 "<", -INF, 4.0, "q"),
     [("VDLaddqconstr", 1, [0], [2.0], 1, [1], [2], [4.0], b"<", 3.0, b"q")]),
    ("quadratic expression without quadratic terms", lambda x: (quad(lin([1.0], x[3:]), []), ">", -INF, 2.0, "q"),
     [("VDLaddqconstr", 1, [3], [1.0], 0, None, None, None, b">", 2.0, b"q")]),
    ("quadratic with an infinite lower bound", lambda x: (quad(LinExpr(), [(1.0, x[0], x[0])]), "<", -1e25, 1.0, ""),
     [("VDLaddqconstr", 0, None, None, 1, [0], [0], [1.0], b"<", 1.0, b"")]),
]


@pytest.mark.parametrize("args, calls", [case[1:] for case in ROWS], ids=[case[0] for case in ROWS])
def test_row_reaches_the_library_as_expected(model, x, args, calls):
    add_constr(model, *args(x))
    assert model_state(model) == expected_state(model, 4, calls)


def test_expression_is_flat_afterwards_and_unchanged(model, x):
    e = chained(lin([1.0] * 300, [x[0]] * 300))
    add_constr(model, e, "<", -INF, 0.0, "")
    assert e.size() == 300 and e.__reduce__()[2][2] is None


NOT_IN_MODEL_MESSAGE = "Variable not in model"


# (label, args of __addConstr given the variables, exception, message, errno)
REFUSED = [
    ("not an expression", lambda x: ("abc", "<", -INF, 0.0, ""), VordalError, "Invalid argument to Model.addConstr", 0),
    ("removed variable", lambda x: (x[3], "<", -INF, 0.0, ""), VordalError, NOT_IN_MODEL_MESSAGE, NOT_IN_MODEL),
    ("removed variable in a quadratic term", lambda x: (quad(LinExpr(), [(1.0, x[0], x[3])]), "<", -INF, 0.0, ""),
     VordalError, NOT_IN_MODEL_MESSAGE, NOT_IN_MODEL),
    ("empty sense", lambda x: (x[0], "", -INF, 0.0, ""), IndexError, None, None),
    ("sense as bytes", lambda x: (x[0], b"<", -INF, 0.0, ""), TypeError,
     "ord() expected string of length 1, but int found", None),
    ("sense the library refuses", lambda x: (x[0], "X", -INF, 0.0, ""), VordalError, None, 10003),
    ("bound that is no number", lambda x: (x[0], "<", -INF, "1", ""), TypeError, None, None),
    ("NaN bound", lambda x: (x[0], "<", -INF, math.nan, ""), VordalError, None, 10003),
    ("name None", lambda x: (x[0], "<", -INF, 0.0, None), TypeError, "expected bytes, NoneType found", None),
    ("quadratic range", lambda x: (quad(LinExpr(), [(1.0, x[0], x[0])]), "<", 0.0, 1.0, ""), VordalError,
     "Quadratic range constraints are not supported: a quadratic constraint takes only a sense and a right-hand "
     "side", 10024),
]


@pytest.mark.parametrize("args, exc_type, message, errno", [case[1:] for case in REFUSED],
                         ids=[case[0] for case in REFUSED])
def test_refused_row_changes_nothing(model, x, args, exc_type, message, errno):
    model.remove(x[3])
    model.update()
    assert_refused(model, lambda: add_constr(model, *args(x)), exc_type, message, errno)


def test_variable_of_another_model_is_refused_even_with_a_valid_index(model, x, other):
    v = other.getVars()[0]
    assert v.index == 0
    for expr in (v, lin([1.0, 1.0], [x[0], v]), quad(LinExpr(), [(1.0, x[0], v)])):
        assert_refused(model, lambda: add_constr(model, expr, "<", -INF, 0.0, ""), VordalError,
                       NOT_IN_MODEL_MESSAGE, NOT_IN_MODEL)


def test_variable_awaiting_the_update(model, update_mode):
    v = model.addVar()
    if update_mode == 0:
        with pytest.raises(VordalError, match=NOT_IN_MODEL_MESSAGE):
            add_constr(model, v, "<", -INF, 0.0, "")
        assert handles(model, "constrs") == []
    else:
        add_constr(model, v, "<", -INF, 0.0, "")
    assert model_state(model)["NumNZs"] == update_mode
    add_constr(model, v, "<", -INF, 0.0, "")  # placed now, in either mode


def test_variable_whose_removal_is_pending_is_accepted(model, x):
    model.remove(x[1])
    c = add_constr(model, lin([1.0, 2.0], x[:2]), "<", -INF, 3.0, "")
    model.update()
    assert c.index == 0
    # The row was written on the variable's current position, then the
    # variable left: only the other entry remains.
    assert model_state(model)["NumNZs"] == 1


def test_row_indices_under_both_update_modes(model, x, update_mode):
    for k in range(2):
        add_constr(model, x[0], "<", -INF, float(k), "")
    first = [c.index for c in handles(model, "constrs")]
    q = add_constr(model, quad(LinExpr(), [(1.0, x[0], x[0])]), "<", -INF, 1.0, "")
    assert first == ([0, 1] if update_mode == 1 else [-1, -1])
    assert q._qconstrno == -1
    model.update()
    assert [c.index for c in handles(model, "constrs")] == [0, 1] and q._qconstrno == 0


# (lower, upper, constant): whether the range row gets a variable is decided
# on the bounds after the constant moved into them, as the library decides.
@pytest.mark.parametrize("bounds, expected", [
    ((1.0, 5.0, 0.0), 1),
    ((-1e30, 1e30, 0.0), 1),
    ((-1e30, 5.0, 0.0), 0),
    ((1.0, 5.0, 1e26), 0),
    ((-1e26, 5.0, -5e25), 1),
], ids=["finite", "infinite", "mixed", "finite-shifted-to-mixed", "mixed-shifted-to-infinite"])
def test_range_variable_counted_exactly_when_the_library_adds_one(model, x, update_mode, bounds, expected):
    lower, upper, constant = bounds
    add_constr(model, lin([1.0], x[:1], constant), "<", lower, upper, "r")
    counted = model._Model__newranges
    model.update()
    assert counted == expected * update_mode
    assert len(model.getVars()) == model.NumVars == 4 + counted
    assert [v.index for v in model.getVars()] == list(range(4 + counted))
