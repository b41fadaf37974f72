"""Adding variables: the one library call of addVar and addVars compared
with the expected raw call, their results, and the refusals that add
nothing."""
import math

import pytest

import vordalpy
from vordalpy import VordalError, tupledict
from building_support import (INF, NOT_IN_MODEL, add_constr, assert_refused, env, expected_state, handles,  # noqa: F401
                              model_state, other, update_mode)


class Column:
    """The fields of a column that addVar reads; merging as the column's own
    normalisation does."""

    def __init__(self, coeffs, constrs):
        self._coeffs, self._constrs = list(coeffs), list(constrs)
        self.normalized = False

    def _normalize(self):
        self.normalized = True


def addvar_call(lb=0.0, ub=INF, obj=0.0, vtype=b"C", name=None, ind=None, val=None):
    return ("VDLaddvar", len(ind or ()), ind, val, obj, lb, ub, vtype, name)


def addvars_call(n, lb=None, ub=None, obj=None, vtype=None, names=None):
    return ("VDLaddvars", n, 0, None, None, None, obj or [0.0] * n, lb or [0.0] * n, ub or [INF] * n,
            vtype or b"C" * n, names)


ADD_VAR = [
    ("defaults", {}, addvar_call()),
    ("options", dict(lb=1, ub=2.0, obj=3, vtype="Integer", name="v"), addvar_call(1.0, 2.0, 3.0, b"I", b"v")),
    ("bytes name", dict(vtype="B", name=b"n"), addvar_call(vtype=b"B", name=b"n")),
    ("infinite bound", dict(lb=-math.inf), addvar_call(lb=-INF)),
]


@pytest.mark.parametrize("kwargs, call", [case[1:] for case in ADD_VAR], ids=[case[0] for case in ADD_VAR])
def test_add_var(model, update_mode, kwargs, call):
    model.addVar()
    v = model.addVar(**kwargs)
    assert v.index == (1 if update_mode == 1 else -1)
    assert handles(model, "vars")[-1] is v
    assert model_state(model) == expected_state(model, 1, [call])


def test_add_var_with_column(model):
    x = model.addVar()
    model.update()
    c0, c1 = (add_constr(model, x, "<", -INF, 1.0, "") for _ in range(2))
    model.update()
    column = Column([2.0, 3.0], [c1, c0])
    model.addVar(obj=1.0, column=column)
    assert column.normalized
    expected = expected_state(model, 1, [("VDLaddconstr", 1, [0], [1.0], b"<", 1.0, b"")] * 2 +
                              [("VDLupdatemodel",), addvar_call(obj=1.0, ind=[1, 0], val=[2.0, 3.0])])
    assert model_state(model) == expected


ADD_VARS = [
    ("plain", (3,), {}, addvars_call(3)),
    ("base name", (3,), dict(name="x"), addvars_call(3, names=[b"x[0]", b"x[1]", b"x[2]"])),
    ("product keys", (2, ["a", "b"]), dict(name="y"),
     addvars_call(4, names=[b"y[0,a]", b"y[0,b]", b"y[1,a]", b"y[1,b]"])),
    ("dict option", ([1, 2],), dict(lb={1: 5.0}), addvars_call(2, lb=[5.0, 0.0])),
    ("nested list option", (2, 3), dict(ub=[[1, 2, 3], [4, 5, 6]]), addvars_call(6, ub=[1.0, 2, 3, 4, 5, 6])),
    ("int option", (2,), dict(lb=1), addvars_call(2, lb=[1.0, 1.0])),
    ("scalar options", (2,), dict(lb=-1.0, ub=4.0, obj=2.5, vtype="I"),
     addvars_call(2, lb=[-1.0] * 2, ub=[4.0] * 2, obj=[2.5] * 2, vtype=b"II")),
    ("type list", (2,), dict(vtype=["B", "I"]), addvars_call(2, vtype=b"BI")),
    ("equal first and last name", (2,), dict(name=["x", "x"]), addvars_call(2, names=[b"x[0]", b"x[1]"])),
    ("equal first and last of three", (3,), dict(name=["a", "b", "a"]),
     addvars_call(3, names=[b"a[0]", b"a[1]", b"a[2]"])),
    ("name per key", (3,), dict(name=["a", "b", "c"]), addvars_call(3, names=[b"a", b"b", b"c"])),
    ("single key, one name", ([7],), dict(name=["v"]), addvars_call(1, names=[b"v[7]"])),
    ("empty names", (2,), dict(name=["", ""]), addvars_call(2)),
    ("one empty name", (2,), dict(name=["", "b"]), addvars_call(2, names=[b"", b"b"])),
    ("tuple members spliced", ([(1, 2), (3, 4)], ["a"]), dict(name="t"), addvars_call(2, names=[b"t[1,2,a]",
                                                                                             b"t[3,4,a]"])),
]


@pytest.mark.parametrize("indexes, kwargs, call", [case[1:] for case in ADD_VARS],
                         ids=[case[0] for case in ADD_VARS])
def test_add_vars(model, update_mode, indexes, kwargs, call):
    model.addVar()
    result = model.addVars(*indexes, **kwargs)
    keys = model._Model__listify(*indexes).index
    assert type(result) is tupledict and list(result.keys()) == keys
    assert [result[k].index for k in keys] == ([1 + i for i in range(len(keys))] if update_mode else [-1] * len(keys))
    assert [id(v) for v in handles(model, "vars")[1:]] == [id(result[k]) for k in keys]
    assert model_state(model) == expected_state(model, 1, [call])


@pytest.mark.parametrize("indexes", [(0,), ([],), (3, [])])
def test_add_vars_over_no_keys_calls_nothing(model, indexes):
    before = model_state(model)
    result = model.addVars(*indexes, vtype="too long", lb=["not", "numbers"])
    assert result == {} and type(result) is tupledict
    assert model_state(model) == before


# (label, call on the model, exception, message or None)
REFUSED = [
    ("vtype empty", lambda m: m.addVar(vtype=""), IndexError, "string index out of range"),
    ("vtype bytes", lambda m: m.addVar(vtype=b"I"), TypeError, "ord() expected string of length 1, but int found"),
    ("vtype of another kind", lambda m: m.addVar(vtype=[5]), TypeError,
     "ord() expected string of length 1, but int found"),
    ("name None", lambda m: m.addVar(name=None), TypeError, "expected bytes, NoneType found"),
    ("bound no number", lambda m: m.addVar(lb="1"), TypeError, None),
    ("type the library refuses", lambda m: m.addVar(vtype="X"), VordalError, None),
    ("NaN bound", lambda m: m.addVar(ub=math.nan), VordalError, None),
    ("list of wrong length", lambda m: m.addVars([1, 2], lb=[1.0, 2.0, 3.0]), AssertionError,
     "addVars option 'lb' holds 3 values for 2 variables"),
    ("type list of wrong length", lambda m: m.addVars(2, vtype=["C"]), AssertionError,
     "addVars option 'vtype' holds 1 values for 2 variables"),
    ("name list of wrong length", lambda m: m.addVars(2, name=["a", "b", "c"]), AssertionError,
     "addVars option 'name' holds 3 values for 2 variables"),
    ("type text of two characters", lambda m: m.addVars(2, vtype="BI"), ValueError,
     "only single character unicode strings can be converted to Py_UCS4, got length 2"),
    ("type of two bytes", lambda m: m.addVars(2, vtype={0: b"BI", 1: "C"}), TypeError,
     "ord() expected a character, but string of length 2 found"),
    ("names that have no length", lambda m: m.addVars(2, name=[5, 6]), TypeError, None),
    ("value no number", lambda m: m.addVars(2, ub=["a", "b"]), TypeError, None),
    ("unexpected keyword", lambda m: m.addVars(2, foo=1), TypeError,
     "addVars() got unexpected keyword argument(s) ['foo']"),
    ("no index set", lambda m: m.addVars(), IndexError, None),
    ("index set not iterable", lambda m: m.addVars(True), TypeError, None),
    ("duplicate keys", lambda m: m.addVars([1, 1]), KeyError, "'Duplicate keys in Model.addVars()'"),
    ("duplicate product keys", lambda m: m.addVars([(1, 2), 1], [2, (2,)], name="d"), KeyError,
     "'Duplicate keys in Model.addVars()'"),
    ("type the library refuses in a family", lambda m: m.addVars(2, vtype="X"), VordalError, None),
]


@pytest.mark.parametrize("call, exc_type, message", [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_refused_variables_change_nothing(model, call, exc_type, message):
    model.addVar()
    assert_refused(model, lambda: call(model), exc_type, message)


@pytest.mark.parametrize("update, refuse", [(False, False), (True, False), (False, True)],
                         ids=["adds", "adds and updates", "adds and raises"])
def test_bound_whose_conversion_changes_the_model(model, update_mode, update, refuse):
    # The variable added inside the conversion reaches the library first:
    # every handle must still name its own variable.
    inner = []

    class Bound:
        def __float__(self):
            inner.append(model.addVar(name="inner"))
            if update:
                model.update()
            if refuse:
                raise ValueError("no bound")
            return 0.0

    model.addVar(name="first")
    try:
        outer = model.addVar(lb=Bound(), name="outer")
    except ValueError:
        outer = None
    model.update()
    listed = model.getVars()
    assert [v.VarName for v in listed] == ["first", "inner"] + ([] if refuse else ["outer"])
    assert listed[1] is inner[0] and (outer is None or listed[2] is outer)


@pytest.mark.parametrize("column", [None, Column([], [])], ids=["native step", "general path"])
def test_bound_whose_conversion_disposes_the_model(model, column):
    class Bound:
        def __float__(self):
            model.dispose()
            return 0.0

    model.addVar()
    with pytest.raises(VordalError, match=r"^No model \(null handle\)$"):
        model.addVar(lb=Bound(), column=column)


def test_name_outside_ascii(model):
    error = assert_refused(model, lambda: model.addVars(2, name="é"), OverflowError)
    assert error.args == (("Cannot convert ", "é[0]", "to ASCII characters"),)
    error = assert_refused(model, lambda: model.addVars(2, name=["a", ["b", "ł"]]), OverflowError)
    assert error.args == (("Cannot convert ", "['b', 'ł']", "to ASCII characters"),)


def test_disposed_model(env):
    m = vordalpy.Model("gone", env)
    m.dispose()
    with pytest.raises(VordalError, match="Model has already been freed") as info:
        m.addVars(2)
    assert info.value.errno == 0


@pytest.mark.parametrize("case", ["removed", "pending", "other model"])
def test_column_constraint_not_in_model(model, other, update_mode, case):
    x = model.addVar()
    model.update()
    if case == "removed":
        c = add_constr(model, x, "<", -INF, 1.0, "")
        model.update()
        model.remove(c)
        model.update()
    elif case == "pending":
        if update_mode == 1:
            pytest.skip("UpdateMode 1 places a new constraint at once, so a column may name it "
                        "before update(): nothing is pending")
        c = add_constr(model, x, "<", -INF, 1.0, "")
    else:
        c = add_constr(other, other.getVars()[0], "<", -INF, 1.0, "")
        other.update()
        assert c.index == 0
    before = [id(h) for h in handles(model, "vars")]
    with pytest.raises(VordalError, match="Constraint not in model") as info:
        model.addVar(column=Column([1.0], [c]))
    assert info.value.errno == NOT_IN_MODEL
    assert [id(h) for h in handles(model, "vars")] == before
    model.update()
    assert model.NumVars == 1
