"""addLConstr: the one row each form sends to the library, and the single
error every failure becomes, with the underlying failure attached."""
import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr, TempConstr, Var, VordalError
from building_support import (NOT_IN_MODEL, assert_refused, env, expected_state, handles, matrix_names,  # noqa: F401
                              model_state, other, update_mode, x)

INVALID = "Invalid argument to Model.addLConstr"


def lin(coeffs, vars, constant=0.0):
    e = LinExpr(coeffs, vars)
    e.addConstant(constant)
    return e


class SubVar(Var):
    pass


def row(ind, val, sense, rhs, name=b""):
    return [("VDLaddconstr", len(ind), ind or None, val or None, sense, rhs, name)]


# (label, arguments given the variables, expected raw call)
ROWS = [
    ("comparison", lambda x: (TempConstr(lin([1.0, 1.0], x[:2]), "<", 1),), row([0, 1], [1.0, 1.0], b"<", 1.0)),
    ("comparison named by position", lambda x: (TempConstr(lin([1.0, 1.0], x[:2]), "<", 1), "c0"),
     row([0, 1], [1.0, 1.0], b"<", 1.0, b"c0")),
    ("comparison of two variables", lambda x: (TempConstr(x[0], ">", x[1]),), row([0, 1], [1.0, -1.0], b">", 0.0)),
    ("comparison of a number and an expression", lambda x: (TempConstr(2.0, "=", lin([3.0], x[2:3], 1.0)),),
     row([2], [-3.0], b"=", -1.0)),
    ("two expressions by keyword", lambda x: dict(lhs=lin([5.0, 1.0], x[:2]), sense="<", rhs=lin([3.0], x[2:3]),
                                                   name="C1"),
     row([0, 1, 2], [5.0, 1.0, -3.0], b"<", 0.0, b"C1")),
    ("two variables", lambda x: (x[0], "<", x[1]), row([0, 1], [1.0, -1.0], b"<", 0.0)),
    ("one variable twice", lambda x: (x[0], "<", x[0]), row([], [], b"<", 0.0)),
    ("constants move right", lambda x: (lin([1.0], x[:1], 2.0), ">", 7), row([0], [1.0], b">", 5.0)),
    ("two-character sense", lambda x: (x[0], ">=", 1.0), row([0], [1.0], b">", 1.0)),
    ("equality written twice", lambda x: (x[0], "==", 1.0), row([0], [1.0], b"=", 1.0)),
    ("true", lambda x: (True,), row([], [], b"<", 0.0)),
    ("false", lambda x: (False,), row([], [], b"<", -1.0)),
    ("numbers only", lambda x: (2, "<", 3), row([], [], b"<", 1.0)),
    ("right side as text", lambda x: (x[0], "<", "3"), row([0], [1.0], b"<", 3.0)),
    ("variable subclass", lambda x: (SubVar(x[1]._cmodel, x[1]._colno), "<", 1.0), row([1], [1.0], b"<", 1.0)),
    ("written with operators", lambda x: (x[0] + x[1] <= 1,), row([0, 1], [1.0, 1.0], b"<", 1.0)),
    ("sides written with operators", lambda x: dict(lhs=5 * x[0] + x[1], sense="<", rhs=3 * x[2], name="C1"),
     row([0, 1, 2], [5.0, 1.0, -3.0], b"<", 0.0, b"C1")),
    ("bytearray name", lambda x: (x[0], "<", 1.0, bytearray(b"n")), row([0], [1.0], b"<", 1.0, b"n")),
]


@pytest.mark.parametrize("args, calls", [case[1:] for case in ROWS], ids=[case[0] for case in ROWS])
def test_row_reaches_the_library_as_expected(model, x, matrix_names, update_mode, args, calls):
    given = args(x)
    c = model.addLConstr(**given) if isinstance(given, dict) else model.addLConstr(*given)
    assert c.index == (0 if update_mode == 1 else -1)
    assert handles(model, "constrs")[-1] is c
    assert model_state(model) == expected_state(model, 4, calls)


# (label, arguments given the variables, the underlying exception, its message or None)
REFUSED = [
    ("comparison with a right side", lambda x: (TempConstr(x[0], "<", 1), None, 2.0), VordalError, INVALID),
    ("comparison named twice", lambda x: (TempConstr(x[0], "<", 1), "c0", None, "c1"), VordalError,
     "Invalid sense or name to Model.addLConstr"),
    ("a number alone", lambda x: (5,), VordalError, INVALID),
    ("a bool with a right side", lambda x: (True, None, 1.0), VordalError, INVALID),
    ("a variable without sense", lambda x: (x[0],), TypeError, "'NoneType' object is not subscriptable"),
    ("empty sense", lambda x: (x[0], "", 1.0), IndexError, None),
    ("right side of another kind", lambda x: (x[0], "<", "abc"), VordalError, INVALID),
    ("expression subclass", lambda x: (type("Sub", (LinExpr,), {})([1.0], x[:1]), "<", 1.0), TypeError, None),
    ("quadratic side", lambda x: (QuadExpr(), "<", 1.0), TypeError, None),
    ("sense the library refuses", lambda x: (x[0], "X", 1.0), VordalError, None),
    ("name None", lambda x: (x[0], "<", 1.0, None), TypeError, "expected bytes, NoneType found"),
    ("removed variable", lambda x: (x[3], "<", 1.0), VordalError, "Variable not in model"),
    ("removed variable on the right", lambda x: (TempConstr(x[0], "<", x[3]),), VordalError,
     "Variable not in model"),
]


@pytest.mark.parametrize("args, cause, message", [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_every_failure_is_one_error_with_its_cause(model, x, matrix_names, args, cause, message):
    model.remove(x[3])
    model.update()
    error = assert_refused(model, lambda: model.addLConstr(*args(x)), VordalError, INVALID)
    assert isinstance(error.__context__, cause)
    if message is not None:
        assert str(error.__context__) == message
    assert error.errno == 0
    if message == "Variable not in model":
        assert error.__context__.errno == NOT_IN_MODEL


def test_variable_of_another_model_is_refused(model, x, other, matrix_names):
    v = other.getVars()[0]
    for args in ((v, "<", 1.0), (x[0], "<", v), (TempConstr(lin([1.0, 1.0], [x[0], v]), "<", 0.0),)):
        error = assert_refused(model, lambda: model.addLConstr(*args), VordalError, INVALID, 0)
        assert str(error.__context__) == "Variable not in model" and error.__context__.errno == NOT_IN_MODEL


def test_variable_awaiting_the_update(model, update_mode):
    v = model.addVar()
    if update_mode == 0:
        with pytest.raises(VordalError, match=INVALID) as info:
            model.addLConstr(v, "<", 1.0)
        assert info.value.errno == 0 and handles(model, "constrs") == []
        assert info.value.__context__.errno == NOT_IN_MODEL
    else:
        model.addLConstr(v, "<", 1.0)
    assert model_state(model)["NumNZs"] == update_mode


def test_documentation():
    doc = vordalpy.Model.addLConstr.__doc__
    for line in ("addLConstr(lhs, sense, rhs, name)", "Add a linear constraint to the model.",
                 "lhs (float, Var, LinExpr or TempConstr): Left-hand side",
                 "sense (str): Constraint sense (e.g., VDL.LESS_EQUAL)",
                 "rhs (float, Var, or LinExpr): Right-hand side", "name (string): Constraint name (default is no name)",
                 "The created Constr object.", "c = model.addLConstr(x + y <= 1)",
                 "c = model.addLConstr(LinExpr([1.0,1.0], [x,y]), VDL.LESS_EQUAL, 1)"):
        assert line in doc
