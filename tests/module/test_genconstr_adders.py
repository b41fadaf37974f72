"""The MAX, MIN, ABS, AND, OR and NORM adders: what each stores (read back
through the library's readers), numbers folded into the MAX and MIN
constant, the refusals in their order (nothing added), the pending handles,
and the variable extractor they share."""
import math

import numpy as np
import pytest

import vordalpy
from vordalpy import VDL, GenConstr, VordalError, tupledict
from building_support import assert_refused
from frontdoor_support import (INVALID_ARGUMENT, NOT_IN_MODEL, foreign, genconstr_handles, mode0,  # noqa: F401
                               read_list)

INVALID_DATA = "Invalid data in vars array"


@pytest.fixture
def v(model):
    """Five placed variables x0..x4."""
    vars = [model.addVar(name="x%d" % i) for i in range(5)]
    model.update()
    return vars


# (label, call given the variables, kind, expected (resvar, vars, constant or which))
STORED = [
    ("max folds the largest number", lambda m, v: m.addGenConstrMax(v[4], [v[0], 3, v[1], 5.5]),
     "Max", (4, [0, 1], 5.5)),
    ("max keeps a larger constant", lambda m, v: m.addGenConstrMax(v[4], [v[0], 3, v[1], 5.5], constant=7),
     "Max", (4, [0, 1], 7.0)),
    ("max without numbers or constant", lambda m, v: m.addGenConstrMax(v[4], [v[0], v[1]]), "Max", (4, [0, 1], -1e100)),
    ("max: NaN never replaces the constant", lambda m, v: m.addGenConstrMax(v[4], [v[0], math.nan, 2], 1),
     "Max", (4, [0], 2.0)),
    ("max: a text that reads as a number", lambda m, v: m.addGenConstrMax(v[4], (v[0], "2.5")), "Max", (4, [0], 2.5)),
    ("max: bool and NumPy numbers", lambda m, v: m.addGenConstrMax(v[4], [True, np.float64(-3), v[2], np.int32(0)]),
     "Max", (4, [2], 1.0)),
    ("max: a NumPy array of variables", lambda m, v: m.addGenConstrMax(v[4], np.array(v[:3], dtype=object)),
     "Max", (4, [0, 1, 2], -1e100)),
    ("max: the same variable twice", lambda m, v: m.addGenConstrMax(v[4], [v[1], v[1]]), "Max", (4, [1, 1], -1e100)),
    ("min folds the smallest number", lambda m, v: m.addGenConstrMin(v[4], [v[0], 3, v[1]], constant=10),
     "Min", (4, [0, 1], 3.0)),
    ("min keeps a smaller constant", lambda m, v: m.addGenConstrMin(v[4], [v[0], 3], constant=-1),
     "Min", (4, [0], -1.0)),
    ("min without numbers or constant", lambda m, v: m.addGenConstrMin(v[4], [v[0]]), "Min", (4, [0], 1e100)),
    ("min of a tupledict: its values in order",
     lambda m, v: m.addGenConstrMin(v[4], tupledict([("b", v[2]), ("a", v[0])])), "Min", (4, [2, 0], 1e100)),
    ("max of an empty list", lambda m, v: m.addGenConstrMax(v[4], [], 2), "Max", (4, [], 2.0)),
    ("and", lambda m, v: m.addGenConstrAnd(v[4], [v[0], v[1], v[2]]), "And", (4, [0, 1, 2], None)),
    ("or of a tupledict", lambda m, v: m.addGenConstrOr(v[3], tupledict({1: v[1], 0: v[0]})), "Or", (3, [1, 0], None)),
    ("norm 2", lambda m, v: m.addGenConstrNorm(v[4], [v[0], v[1]], 2), "Norm", (4, [0, 1], 2.0)),
    ("norm infinity", lambda m, v: m.addGenConstrNorm(v[4], [v[0]], VDL.INFINITY), "Norm", (4, [0], 1e100)),
]


@pytest.mark.parametrize("call, kind, expected", [case[1:] for case in STORED], ids=[case[0] for case in STORED])
def test_stored(model, v, call, kind, expected):
    g = call(model, v)
    assert type(g) is GenConstr and genconstr_handles(model) == [g]
    model.update()
    assert read_list(model, kind, 0) == expected
    assert g.GenConstrType == getattr(VDL, "GENCONSTR_" + kind.upper())


def test_abs_and_names(model, v):
    a = model.addGenConstrAbs(v[1], v[0], "absolute")
    b = model.addGenConstrMax(v[2], [v[0]], name=None)
    c = model.addGenConstrNorm(v[3], [v[0]], 1, b"bytes")
    model.update()
    assert vordalpy._bridge.VDLgetgenconstrAbs(model._cmodel, 0) == (0, 1, 0)
    assert [g.GenConstrName for g in (a, b, c)] == ["absolute", "GC1", "bytes"]


@pytest.mark.parametrize("update_mode", [0, 1])
def test_handles_pending_until_update(update_mode):
    env = vordalpy.Env(params={"OutputFlag": 0, "UpdateMode": update_mode})
    try:
        m = vordalpy.Model("m", env)
        x, y = m.addVar(), m.addVar()
        m.update()
        first = m.addGenConstrMax(y, [x])
        second = m.addGenConstrAbs(y, x)
        assert (first.__cindex__(), second.__cindex__()) == (-1, -1)
        m.update()
        assert (first.__cindex__(), second.__cindex__()) == (0, 1)
        assert m.getGenConstrs() == [first, second]
        m.dispose()
    finally:
        env.dispose()


def refusals():
    """(label, call given model, variables and a foreign variable, exception, message, code)."""
    return [
        ("result not a variable", lambda m, v, f: m.addGenConstrMax("z", [v[0]]), TypeError, "z is not a variable",
         None),
        ("result checked before the entries", lambda m, v, f: m.addGenConstrAnd(None, ["bad"]), TypeError,
         "None is not a variable", None),
        ("result of another model", lambda m, v, f: m.addGenConstrMin(f, [v[0]]), VordalError,
         "Variable not in model", NOT_IN_MODEL),
        ("abs argument of another model", lambda m, v, f: m.addGenConstrAbs(v[0], f), VordalError,
         "Variable not in model", NOT_IN_MODEL),
        ("abs argument not a variable", lambda m, v, f: m.addGenConstrAbs(v[0], 1), TypeError, "1 is not a variable",
         None),
        ("entry of another model", lambda m, v, f: m.addGenConstrMax(v[4], [v[0], f]), VordalError,
         "Variable not in model", NOT_IN_MODEL),
        ("max entry that is no number", lambda m, v, f: m.addGenConstrMax(v[4], [v[0], "abc"]), VordalError,
         INVALID_DATA, INVALID_ARGUMENT),
        ("max entry None", lambda m, v, f: m.addGenConstrMax(v[4], [None]), VordalError, INVALID_DATA,
         INVALID_ARGUMENT),
        ("max entry an expression", lambda m, v, f: m.addGenConstrMax(v[4], [v[0] + 1]), VordalError, INVALID_DATA,
         INVALID_ARGUMENT),
        ("and entry a number", lambda m, v, f: m.addGenConstrAnd(v[4], [v[0], 1]), VordalError, INVALID_DATA,
         INVALID_ARGUMENT),
        ("or entry a number", lambda m, v, f: m.addGenConstrOr(v[4], [0]), VordalError, INVALID_DATA,
         INVALID_ARGUMENT),
        ("norm entry a number", lambda m, v, f: m.addGenConstrNorm(v[4], [2.0], 2), VordalError, INVALID_DATA,
         INVALID_ARGUMENT),
        ("the first bad entry decides", lambda m, v, f: m.addGenConstrMax(v[4], ["abc", f]), VordalError,
         INVALID_DATA, INVALID_ARGUMENT),
        ("vars a generator", lambda m, v, f: m.addGenConstrMax(v[4], (x for x in v[:2])), TypeError, None, None),
        ("vars a single variable", lambda m, v, f: m.addGenConstrOr(v[4], v[0]), TypeError, None, None),
        ("constant a text", lambda m, v, f: m.addGenConstrMax(v[4], [v[0]], "2.5"), TypeError, None, None),
        ("constant checked before the entries", lambda m, v, f: m.addGenConstrMin(v[4], ["abc"], "x"), TypeError,
         None, None),
        ("name not a text", lambda m, v, f: m.addGenConstrAnd(v[4], [v[0]], 5), TypeError, None, None),
        ("abs name not a text", lambda m, v, f: m.addGenConstrAbs(v[4], v[0], 5), TypeError, None, None),
        ("which not a number", lambda m, v, f: m.addGenConstrNorm(v[4], [v[0]], "two"), TypeError, None, None),
        ("entries checked before which", lambda m, v, f: m.addGenConstrNorm(v[4], [1], "two"), VordalError,
         INVALID_DATA, INVALID_ARGUMENT),
        ("library refuses the norm", lambda m, v, f: m.addGenConstrNorm(v[4], [v[0]], 3), VordalError,
         "Invalid norm 3 (use 0, 1, 2 or infinity)", INVALID_ARGUMENT),
        ("library refuses a NaN constant", lambda m, v, f: m.addGenConstrMax(v[4], [v[0]], math.nan), VordalError,
         "NaN given as constant", INVALID_ARGUMENT),
        ("missing argument", lambda m, v, f: m.addGenConstrNorm(v[4], [v[0]]), TypeError, None, None),
    ]


@pytest.mark.parametrize("call, exc_type, message, code", [case[1:] for case in refusals()],
                         ids=[case[0] for case in refusals()])
def test_refused(model, v, foreign, call, exc_type, message, code):
    assert_refused(model, lambda: call(model, v, foreign), exc_type, message, code)


def test_pending_variable_refused_under_update_mode_0(mode0):
    m, placed, pending = mode0
    for call in (lambda: m.addGenConstrMax(pending, [placed]), lambda: m.addGenConstrAnd(placed, [pending]),
                 lambda: m.addGenConstrAbs(placed, pending)):
        with pytest.raises(VordalError, match="^Variable not in model$") as info:
            call()
        assert info.value.errno == NOT_IN_MODEL
    assert genconstr_handles(m) == []
    m.update()
    assert m.NumGenConstrs == 0
    m.addGenConstrAbs(placed, pending)


def test_removed_variable_refused(model, v):
    model.remove(v[0])
    model.update()
    assert_refused(model, lambda: model.addGenConstrOr(v[1], [v[0]]), VordalError, "Variable not in model",
                         NOT_IN_MODEL)


class MatrixVar:
    """A stand-in matrix variable over a list of variables."""

    def __init__(self, vars, ndim=1):
        self.vars, self.ndim = vars, ndim

    def item(self):
        if len(self.vars) != 1:
            raise ValueError("can only convert an array of size 1 to a Python scalar")
        return self.vars[0]

    def tolist(self):
        return list(self.vars)


@pytest.fixture
def mvar(monkeypatch):
    monkeypatch.setattr(vordalpy, "MVar", MatrixVar, raising=False)
    return MatrixVar


def test_one_element_matrix_variables(model, v, mvar):
    model.addGenConstrMax(mvar([v[4]]), [mvar([v[0]]), v[1]])
    model.addGenConstrNorm(v[3], mvar(v[:3]), 1)
    model.update()
    assert read_list(model, "Max", 0) == (4, [0, 1], -1e100)
    assert read_list(model, "Norm", 1) == (3, [0, 1, 2], 1.0)
    assert_refused(model, lambda: model.addGenConstrNorm(v[3], mvar(v[:2], ndim=2), 1), TypeError,
                         "Applicable only to 1-dim MVar")
    assert_refused(model, lambda: model.addGenConstrAnd(v[3], [mvar(v[:2])]), ValueError)


@pytest.mark.parametrize("source, model_given, outcome", [
    (lambda v, f: v[2], True, 2),
    (lambda v, f: f, False, 0),
    (lambda v, f: f, True, (VordalError, "Variable not in model")),
    (lambda v, f: "abc", True, (TypeError, "abc is not a variable")),
    (lambda v, f: v[0] + 1, False, (TypeError, " is not a variable")),
], ids=["own variable", "foreign variable without a model", "foreign variable", "a text", "an expression"])
def test_extract_varlike_cindex(model, v, foreign, source, model_given, outcome):
    args = (source(v, foreign),) + ((model,) if model_given else ())
    if isinstance(outcome, int):
        assert vordalpy._extract_varlike_cindex(*args) == outcome
    else:
        with pytest.raises(outcome[0]) as info:
            vordalpy._extract_varlike_cindex(*args)
        assert str(info.value).endswith(outcome[1])
