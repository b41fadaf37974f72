"""Model.addConstr and Model.addQConstr: which builder each form of
constraint reaches and with exactly which arguments, the refusals with their
messages and codes (nothing added), the deprecated three-argument form, the
rows that reach the library, and the busy refusal of every adder."""
import warnings

import pytest

import vordalpy
from vordalpy import LinExpr, TempConstr, VordalError
from building_support import expected_state, model_state
from frontdoor_support import (INF, INVALID_ARGUMENT, FakeMatrix, lin, recorder, shape,  # noqa: F401
                               stand_ins)
from vordalpy import VDL

BUILDERS = ("_Model__addConstr", "addRange", "addGenConstrIndicator", "_addNDConstr", "_addNDQConstr")
ADD = "_Model__addConstr"


@pytest.fixture
def x(model):
    vars = [model.addVar() for _ in range(4)]
    model.update()
    return vars


def indicator(antecedent, implied):
    return TempConstr(antecedent, "I", implied)


# (label, call given model m, variables x and the stand-in classes s,
#  expected (builder, argument shapes, keyword shapes))
DISPATCH = [
    ("linear, name as second positional argument", lambda m, x, s: m.addConstr(x[0] + 2 * x[1] <= 4, "c0"),
     (ADD, (lin([(0, 1.0), (1, 2.0)], -4.0), ("str", "<"), ("float", -INF), ("float", 0.0), ("str", "c0")), {})),
    ("linear, keyword name", lambda m, x, s: m.addConstr(x[0] >= x[1], name="k"),
     (ADD, (lin([(0, 1.0), (1, -1.0)]), ("str", ">"), ("float", -INF), ("float", 0.0), ("str", "k")), {})),
    ("second positional argument wins over the keyword name",
     lambda m, x, s: m.addConstr(x[0] == 1, "pos", name="kw"),
     (ADD, (lin([(0, 1.0)], -1.0), ("str", "="), ("float", -INF), ("float", 0.0), ("str", "pos")), {})),
    ("quadratic", lambda m, x, s: m.addConstr(x[0] * x[1] <= 2),
     (ADD, (("quad", lin([], -2.0), ((0, 1, 1.0),)), ("str", "<"), ("float", -INF), ("float", 0.0), ("str", "")),
      {})),
    ("range with int bounds", lambda m, x, s: m.addConstr(x[0] + x[1] == [1, 2]),
     ("addRange", (lin([(0, 1.0), (1, 1.0)]), ("int", 1), ("int", 2), ("str", "")), {})),
    ("range with a keyword name and a bool bound", lambda m, x, s: m.addConstr(x[0] == [True, 2.5], name="r"),
     ("addRange", (lin([(0, 1.0)]), ("bool", True), ("float", 2.5), ("str", "r")), {})),
    ("indicator at 1", lambda m, x, s: m.addConstr((x[3] == 1) >> (x[0] + x[1] <= 1)),
     ("addGenConstrIndicator", (("var", 3), ("int", 1), ("tc", lin([(0, 1.0), (1, 1.0)]), "<", ("int", 1))),
      {"name": ("str", "")})),
    ("indicator at 0, named", lambda m, x, s: m.addConstr((x[3] == 0) >> (x[0] <= 2), name="i"),
     ("addGenConstrIndicator", (("var", 3), ("int", 0), ("tc", lin([(0, 1.0)]), "<", ("int", 2))),
      {"name": ("str", "i")})),
    ("indicator: coefficient within 1e-06 of 1", lambda m, x, s: m.addConstr((1.0000001 * x[3] == 1) >> (x[0] <= 2)),
     ("addGenConstrIndicator", (("var", 3), ("int", 1), ("tc", lin([(0, 1.0)]), "<", ("int", 2))),
      {"name": ("str", "")})),
    ("indicator: antecedent constant folded into the trigger value",
     lambda m, x, s: m.addConstr((x[3] + 1 == 1) >> (x[0] <= 2)),
     ("addGenConstrIndicator", (("var", 3), ("float", 0.0), ("tc", lin([(0, 1.0)]), "<", ("int", 2))),
      {"name": ("str", "")})),
    ("indicator: one-element matrix antecedent, value minus its constant",
     lambda m, x, s: m.addConstr(indicator(TempConstr(s["MLinExpr"](x[3] - 1), "=", 0.0), x[0] <= 2)),
     ("addGenConstrIndicator", (("var", 3), ("float", 1.0), ("tc", lin([(0, 1.0)]), "<", ("int", 2))),
      {"name": ("str", "")})),
    ("True", lambda m, x, s: m.addConstr(True),
     (ADD, (lin([]), ("str", "<"), ("float", -INF), ("float", 0.0), ("str", "")), {})),
    ("False", lambda m, x, s: m.addConstr(False),
     (ADD, (lin([], 1.0), ("str", "<"), ("float", -INF), ("float", 0.0), ("str", "")), {})),
    ("True named by the second positional argument", lambda m, x, s: m.addConstr(True, "t"),
     (ADD, (lin([]), ("str", "<"), ("float", -INF), ("float", 0.0), ("str", "t")), {})),
    ("True named by keyword", lambda m, x, s: m.addConstr(True, name="u"),
     (ADD, (lin([]), ("str", "<"), ("float", -INF), ("float", 0.0), ("str", "u")), {})),
    ("matrix linear comparison", lambda m, x, s: m.addConstr(TempConstr(s["MLinExpr"](), "<", 0.0), name="M"),
     ("_addNDConstr", (("MLinExpr", "left"), ("str", "<"), ("str", "M")), {})),
    ("matrix quadratic comparison", lambda m, x, s: m.addConstr(TempConstr(s["MQuadExpr"](), ">", 0.0)),
     ("_addNDQConstr", (("MQuadExpr", "left"), ("str", ">"), ("str", "")), {})),
]


def matrix_shape(value, x):
    return (type(value).__name__, "left") if isinstance(value, FakeMatrix) else shape(value, x)


@pytest.mark.parametrize("call, expected", [case[1:] for case in DISPATCH], ids=[case[0] for case in DISPATCH])
def test_dispatch(model, x, recorder, stand_ins, call, expected):
    recorder.stub(*BUILDERS)
    builder, args, kwargs = expected
    assert call(model, x, stand_ins) == builder
    (name, got_args, got_kwargs), = recorder.calls
    assert (name, tuple(matrix_shape(a, x) for a in got_args),
            {k: shape(v, x) for k, v in got_kwargs.items()}) == (builder, args, kwargs)


@pytest.mark.parametrize("coeff", [1.0, 1.0000001])
def test_general_expression_adds_itself_with_the_single_variable(model, x, recorder, stand_ins, coeff):
    recorder.stub(*BUILDERS)
    gen = stand_ins["GenExpr"]()
    assert model.addConstr(TempConstr(coeff * x[2], "=", gen), name="m") == "genconstr"
    assert len(gen.added) == 1 and gen.added[0][0] is x[2] and gen.added[0][1] == "m"
    assert recorder.calls == []


def test_max_through_addConstr(model, x):
    """With the general expressions merged: z == max_(x, y) stores MAX."""
    max_ = getattr(vordalpy, "max_", None)
    if max_ is None:
        pytest.skip("the general expressions (max_) are not in this build yet")
    g = model.addConstr(x[2] == max_(x[0], x[1], constant=3), name="m")
    model.update()
    assert g.GenConstrName == "m" and g.GenConstrType == vordalpy.VDL.GENCONSTR_MAX
    assert vordalpy._bridge.VDLgetgenconstrMax(model._cmodel, 0) == (0, 2, [0, 1], 3.0)


GENERAL = "General expressions can only be equal to a single var"
TRIGGER = "Indicator constraints can only be triggered by a single binary variable at a given value"
INVALID = "Invalid argument to Model.addConstr"

# (label, call, exception type, message, code); stand-ins bound, nothing stubbed.
REFUSED = [
    ("general expression on the left", lambda m, x, s: m.addConstr(TempConstr(s["GenExpr"](), "=", x[0])),
     VordalError, "General expressions can only appear on the right hand side of a constraint", INVALID_ARGUMENT),
    ("general: coefficient 2", lambda m, x, s: m.addConstr(TempConstr(2 * x[2], "=", s["GenExpr"]())),
     VordalError, GENERAL, INVALID_ARGUMENT),
    ("general: two terms", lambda m, x, s: m.addConstr(TempConstr(x[2] + x[3], "=", s["GenExpr"]())),
     VordalError, GENERAL, INVALID_ARGUMENT),
    ("general: sense <", lambda m, x, s: m.addConstr(TempConstr(LinExpr(x[2]), "<", s["GenExpr"]())),
     VordalError, GENERAL, INVALID_ARGUMENT),
    ("general: constant beside the variable", lambda m, x, s: m.addConstr(TempConstr(x[2] + 1, "=", s["GenExpr"]())),
     VordalError, GENERAL, INVALID_ARGUMENT),
    ("general: no terms", lambda m, x, s: m.addConstr(TempConstr(LinExpr(), "=", s["GenExpr"]())),
     VordalError, GENERAL, INVALID_ARGUMENT),
    ("indicator: coefficient 2", lambda m, x, s: m.addConstr((2 * x[3] == 1) >> (x[0] <= 2)),
     VordalError, TRIGGER, INVALID_ARGUMENT),
    ("indicator: sense <", lambda m, x, s: m.addConstr((x[3] <= 1) >> (x[0] <= 2)),
     VordalError, TRIGGER, INVALID_ARGUMENT),
    ("indicator: two terms", lambda m, x, s: m.addConstr((x[3] + x[1] == 1) >> (x[0] <= 2)),
     VordalError, TRIGGER, INVALID_ARGUMENT),
    ("indicator: antecedent not a comparison", lambda m, x, s: m.addConstr(TempConstr(x[3], "I", x[0] <= 2)),
     VordalError, TRIGGER, INVALID_ARGUMENT),
    ("indicator: matrix antecedent of several elements",
     lambda m, x, s: m.addConstr(indicator(TempConstr(s["MLinExpr"](), "=", 0.0), x[0] <= 2)),
     ValueError, "can only convert an array of size 1 to a Python scalar", None),
    ("range: tuple", lambda m, x, s: m.addConstr(x[0] + x[1] == (1, 2)),
     VordalError, "Range constraint requires a list [lb,ub]", INVALID_ARGUMENT),
    ("range: one value", lambda m, x, s: m.addConstr(x[0] == [1]),
     VordalError, "Range constraint requires two values", INVALID_ARGUMENT),
    ("range: three values", lambda m, x, s: m.addConstr(x[0] == [1, 2, 3]),
     VordalError, "Range constraint requires two values", INVALID_ARGUMENT),
    ("range: a text", lambda m, x, s: m.addConstr(x[0] == [1, "2"]),
     VordalError, "Range constraint requires numeric values", INVALID_ARGUMENT),
    ("range: a variable", lambda m, x, s: m.addConstr(x[0] == [x[1], 2]),
     VordalError, "Range constraint requires numeric values", INVALID_ARGUMENT),
    ("a list with <= is no range", lambda m, x, s: m.addConstr(x[0] + x[1] <= [1, 2]),
     TypeError, None, None),
    ("bool with rhs", lambda m, x, s: m.addConstr(True, rhs=1), VordalError, INVALID, 0),
    ("bool with second positional argument and name", lambda m, x, s: m.addConstr(True, "t", name="u"),
     VordalError, INVALID, 0),
    ("None", lambda m, x, s: m.addConstr(None),
     VordalError, "Invalid None value for lhs when calling Model.addConstr", INVALID_ARGUMENT),
    ("deprecated form without rhs", lambda m, x, s: m.addConstr(x[0] + x[1], "<"), TypeError, None, None),
    ("not an expression", lambda m, x, s: m.addConstr(TempConstr(s["MVar"](), "<", 0.0)), VordalError, INVALID, 0),
]


@pytest.mark.parametrize("call, exc_type, message, code", [case[1:] for case in REFUSED],
                         ids=[case[0] for case in REFUSED])
def test_refused(model, x, stand_ins, call, exc_type, message, code):
    before = model_state(model)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(exc_type) as info:
            call(model, x, stand_ins)
    if message is not None:
        assert str(info.value) == message
    if code is not None:
        assert info.value.errno == code
    assert model_state(model) == before
    assert model.NumGenConstrs == 0


def test_array_like_operand_of_no_module_class_is_refused(model, x):
    """An operand that behaves like a matrix but is no MVar, MLinExpr or
    MQuadExpr takes the ordinary path and is refused as an unsupported
    operand; nothing is added."""
    with pytest.raises(VordalError, match="^Invalid argument to Model.addConstr$"):
        model.addConstr(TempConstr(FakeMatrix(), "<", 0.0))
    model.update()
    assert model.NumConstrs == 0


def test_deprecated_three_argument_form(model, x):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        c = model.addConstr(x[0] + x[1], "<", 1)
    assert [(w.category, str(w.message)) for w in caught] == [
        (DeprecationWarning, "Deprecated, pass a TempConstr or use Model.addLConstr")]
    model.update()
    assert (c.Sense, c.RHS) == ("<", 1.0)


# (label, call, expected raw library calls on a model of four variables)
ROWS = [
    ("linear row named c0", lambda m, x: m.addConstr(x[0] + 2 * x[1] <= 4, "c0"),
     [("VDLaddconstr", 2, [0, 1], [1.0, 2.0], b"<", 4.0, b"c0")]),
    ("both sides with variables and constants", lambda m, x: m.addConstr(x[0] + 3 >= 2 * x[1] - 1, name="g"),
     [("VDLaddconstr", 2, [0, 1], [1.0, -2.0], b">", -4.0, b"g")]),
    ("range", lambda m, x: m.addConstr(x[0] + x[1] + 1 == [1, 2]),
     [("VDLaddrangeconstr", 2, [0, 1], [1.0, 1.0], 0.0, 1.0, b"")]),
    ("True", lambda m, x: m.addConstr(True), [("VDLaddconstr", 0, None, None, b"<", 0.0, b"")]),
    ("False", lambda m, x: m.addConstr(False, "f"), [("VDLaddconstr", 0, None, None, b"<", -1.0, b"f")]),
    ("quadratic", lambda m, x: m.addConstr(x[0] * x[0] + x[1] <= 3, "q"),
     [("VDLaddqconstr", 1, [1], [1.0], 1, [0], [0], [1.0], b"<", 3.0, b"q")]),
    ("addQConstr of a quadratic comparison", lambda m, x: m.addQConstr(x[0] * x[0] + x[1] * x[1] <= 1),
     [("VDLaddqconstr", 0, None, None, 2, [0, 1], [0, 1], [1.0, 1.0], b"<", 1.0, b"")]),
    ("addQConstr of a linear comparison", lambda m, x: m.addQConstr(x[0] + x[1] <= 1, "l"),
     [("VDLaddconstr", 2, [0, 1], [1.0, 1.0], b"<", 1.0, b"l")]),
    ("addQConstr, three arguments", lambda m, x: m.addQConstr(x[0] * x[0], "<", 2),
     [("VDLaddqconstr", 0, None, None, 1, [0], [0], [1.0], b"<", 2.0, b"")]),
    ("addQConstr of False", lambda m, x: m.addQConstr(False), [("VDLaddconstr", 0, None, None, b"<", -1.0, b"")]),
]


@pytest.mark.parametrize("call, calls", [case[1:] for case in ROWS], ids=[case[0] for case in ROWS])
def test_rows_reach_the_library(model, x, call, calls):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        call(model, x)
    assert model_state(model) == expected_state(model, 4, calls)


def test_returned_handles(model, x):
    c = model.addConstr(x[0] <= 1)
    q = model.addConstr(x[0] * x[0] <= 1)
    t = model.addConstr(True)
    assert (type(c), type(q), type(t)) == (vordalpy.Constr, vordalpy.QConstr, vordalpy.Constr)
    model.update()
    assert (c.__cindex__(), q.__cindex__(), t.__cindex__()) == (0, 0, 1)


ADDQ = [
    ("comparison named by the second positional argument", lambda m, x: m.addQConstr(x[0] * x[0] <= 1, "c0"),
     (("quad", lin([], -1.0), ((0, 0, 1.0),)), ("str", "<"), ("str", "c0"))),
    ("second positional argument wins", lambda m, x: m.addQConstr(x[0] <= 1, "pos", name="kw"),
     (lin([(0, 1.0)], -1.0), ("str", "<"), ("str", "pos"))),
    ("True", lambda m, x: m.addQConstr(True), (lin([]), ("str", "<"), ("str", ""))),
    ("False, keyword name", lambda m, x: m.addQConstr(False, name="f"), (lin([], 1.0), ("str", "<"), ("str", "f"))),
    ("three arguments", lambda m, x: m.addQConstr(x[0] * x[0], ">", 2, "t"),
     (("quad", lin([], -2.0), ((0, 0, 1.0),)), ("str", ">"), ("str", "t"))),
]


@pytest.mark.parametrize("call, expected", [case[1:] for case in ADDQ], ids=[case[0] for case in ADDQ])
def test_addQConstr_dispatch(model, x, recorder, call, expected):
    recorder.stub(ADD)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        call(model, x)
    (_, args, kwargs), = recorder.calls
    expr, sense, name = expected
    assert tuple(shape(a, x) for a in args) == (expr, sense, ("float", -INF), ("float", 0.0), name)
    assert kwargs == {}


def test_addQConstr_refusals(model, x):
    with pytest.raises(VordalError) as info:
        model.addQConstr(None)
    assert (info.value.errno, str(info.value)) == (INVALID_ARGUMENT,
                                                    "Invalid None value for lhs when calling Model.addQConstr")
    with pytest.raises(VordalError, match="^Invalid argument to Model.addConstr$"):
        model.addQConstr(TempConstr(FakeMatrix(), "<", 0.0))
    model.update()
    assert (model.NumConstrs, model.NumQConstrs) == (0, 0)


OPTIMIZATION_IN_PROGRESS = VDL.ERROR_OPTIMIZATION_IN_PROGRESS

ADDERS = [
    ("addVar", lambda m, x: m.addVar()),
    ("addVars", lambda m, x: m.addVars(2)),
    ("addLConstr", lambda m, x: m.addLConstr(x[0] <= 1)),
    ("addConstr", lambda m, x: m.addConstr(x[0] <= 1)),
    ("addConstr of a bool", lambda m, x: m.addConstr(True)),
    ("addQConstr", lambda m, x: m.addQConstr(x[0] * x[0] <= 1)),
    ("addRange", lambda m, x: m.addRange(x[0], 0, 1)),
    ("addConstrs", lambda m, x: m.addConstrs(x[i] <= 1 for i in range(2))),
    ("addGenConstrMax", lambda m, x: m.addGenConstrMax(x[0], [x[1]])),
    ("addGenConstrMin", lambda m, x: m.addGenConstrMin(x[0], [x[1]])),
    ("addGenConstrAbs", lambda m, x: m.addGenConstrAbs(x[0], x[1])),
    ("addGenConstrAnd", lambda m, x: m.addGenConstrAnd(x[0], [x[1]])),
    ("addGenConstrOr", lambda m, x: m.addGenConstrOr(x[0], [x[1]])),
    ("addGenConstrNorm", lambda m, x: m.addGenConstrNorm(x[0], [x[1]], 2)),
    ("addGenConstrIndicator", lambda m, x: m.addGenConstrIndicator(x[0], 1, x[1] <= 1)),
]


@pytest.mark.parametrize("call", [case[1] for case in ADDERS], ids=[case[0] for case in ADDERS])
def test_adders_refuse_a_busy_model(model, x, call):
    before = model_state(model)
    lists = [list(getattr(model, "_Model__" + kind)) for kind in ("vars", "constrs", "qconstrs", "genconstrs")]
    vordalpy._bridge.markbusy(model._cmodel)
    try:
        with pytest.raises(VordalError) as info:
            call(model, x)
    finally:
        vordalpy._bridge.unmarkbusy(model._cmodel)
    assert info.value.errno == OPTIMIZATION_IN_PROGRESS
    assert [list(getattr(model, "_Model__" + kind)) for kind in ("vars", "constrs", "qconstrs", "genconstrs")] == lists
    assert model_state(model) == before
    call(model, x)


# Comparisons for addConstr's native step.  The first row after an update
# takes the general way (it learns the update mode), the second the native
# step: both must give the same row, name and error.
TWICE = [
    ("named by position", lambda x: (x[0] + 2 * x[1] <= 4, "c0"), {}),
    ("constants on both sides, keyword name", lambda x: (x[0] + 3 >= 2 * x[1] - 1,), {"name": "g"}),
    ("variable on the right", lambda x: (x[0] == x[1],), {}),
    ("repeated variable, big int bound", lambda x: (x[0] + x[0] - x[1] <= 2**70,), {}),
    ("expressions on both sides", lambda x: (LinExpr(x[0]) + 1.5 <= LinExpr([(1.0, x[1])]) + 0.25,), {}),
    ("terms that cancel", lambda x: (x[0] - x[0] <= 0,), {"name": "empty"}),
]


@pytest.mark.parametrize("make, kwargs", [case[1:] for case in TWICE], ids=[case[0] for case in TWICE])
def test_the_native_step_adds_the_general_row(model, x, make, kwargs):
    general, native = (model.addConstr(*make(x), **kwargs) for _ in range(2))
    model.update()
    rows = [(str(model.getRow(c)), c.Sense, c.RHS) for c in (general, native)]
    assert rows[0] == rows[1] and (general.index, native.index) == (0, 1)
    named = (make(x)[1:] or [kwargs.get("name")])[0]
    if named:
        assert general.ConstrName == native.ConstrName == named


class GeneralOnly(TempConstr):
    """A subclass: addConstr never takes the native step for it."""


@pytest.mark.parametrize("make", [lambda x, other: x[0] <= float("nan"), lambda x, other: x[0] + 1 <= other])
def test_the_native_step_refuses_as_the_general_path(env, model, x, make):
    model.addConstr(x[2] <= 1)  # learns the update mode: the next rows may take the native step
    with vordalpy.Model("other", env) as second:
        other = second.addVar()
        second.update()
        native = make(x, other)
        general = GeneralOnly(native._lhs, native._sense, native._rhs)
        errors = []
        for constraint in (general, native):
            with pytest.raises(Exception) as info:
                model.addConstr(constraint)
            errors.append((type(info.value), str(info.value), getattr(info.value, "errno", None)))
        assert errors[0] == errors[1]
    model.update()
    assert model.NumConstrs == 1


def test_update_while_the_sides_are_read_keeps_the_handle(model):
    # A variable whose own index lookup updates the model (a pending removal
    # makes the update replace the constraint list) while addConstr's native
    # step reads the sides: the new handle still lands in the model's list.
    x = model.addVar()
    model.update()
    first = model.addConstr(x <= 5)
    model.update()
    model.remove(first)
    kept = model.addConstr(x <= 7)  # latches the update mode: the next call takes the native step
    fired = []

    class Touchy(vordalpy.Var):
        @property
        def _colno(self):
            if not fired:
                fired.append(True)
                model.update()
            return self.__dict__["_colno"]

    y = Touchy(x._cmodel, x.index)
    added = model.addConstr(LinExpr([1.0], [y]) <= 1.0)
    model.update()
    assert fired and model.getConstrs() == [kept, added]
    assert model.getConstrs()[1] is added and added.RHS == 1.0
