"""Model.addSOS, addGenConstrPWL, addGenConstrPoly and the nine function
adders: what each stores (read back after the update and after a round trip
through .mps and .lp files), the refusals in their order (nothing added), the
pending handles and the variable arguments they take."""
import math

import numpy as np
import pytest

import vordalpy
from vordalpy import SOS, VDL, GenConstr, VordalError
from building_support import assert_refused
from frontdoor_support import INVALID_ARGUMENT, NOT_IN_MODEL, foreign, genconstr_handles, mode0  # noqa: F401


@pytest.fixture
def v(model):
    """Four placed variables x0..x3."""
    vars = [model.addVar(lb=-1, ub=1, name="x%d" % i) for i in range(4)]
    model.update()
    return vars


# (label, adder given model and variables, reader, expected tuple given the variables)
KINDS = [
    ("sos1", lambda m, v: m.addSOS(VDL.SOS_TYPE1, [v[0], v[2]], [3, 1.5]), "SOS",
     lambda v: (1, [v[0], v[2]], [3.0, 1.5])),
    ("sos2 default weights", lambda m, v: m.addSOS(VDL.SOS_TYPE2, (v[1], v[2], v[3])), "SOS",
     lambda v: (2, [v[1], v[2], v[3]], [1.0, 2.0, 3.0])),
    ("pwl", lambda m, v: m.addGenConstrPWL(v[0], v[1], (0, 1, 1, 3), np.array([2.0, 3, 5, -1]), "p"), "PWL",
     lambda v: (v[0], v[1], [0.0, 1.0, 1.0, 3.0], [2.0, 3.0, 5.0, -1.0])),
    ("poly", lambda m, v: m.addGenConstrPoly(v[2], v[3], [1, 0, -2.5], "q", "FuncPieces=8"), "Poly",
     lambda v: (v[2], v[3], [1.0, 0.0, -2.5])),
    ("poly constant", lambda m, v: m.addGenConstrPoly(v[2], v[3], [5]), "Poly", lambda v: (v[2], v[3], [5.0])),
    ("exp", lambda m, v: m.addGenConstrExp(v[0], v[1]), "Exp", lambda v: (v[0], v[1])),
    ("expa", lambda m, v: m.addGenConstrExpA(v[0], v[1], 3, "e", "FuncPieceError=0.01"), "ExpA",
     lambda v: (v[0], v[1], 3.0)),
    ("log", lambda m, v: m.addGenConstrLog(v[1], v[0], options=None), "Log", lambda v: (v[1], v[0])),
    ("loga", lambda m, v: m.addGenConstrLogA(v[1], v[0], np.float64(10), "l", "FuncPieces=1"), "LogA",
     lambda v: (v[1], v[0], 10.0)),
    ("pow", lambda m, v: m.addGenConstrPow(v[2], v[2], 2), "Pow", lambda v: (v[2], v[2], 2.0)),
    ("sin", lambda m, v: m.addGenConstrSin(v[3], v[0], b"s"), "Sin", lambda v: (v[3], v[0])),
    ("cos", lambda m, v: m.addGenConstrCos(v[3], v[0], None, "FuncPieceRatio=0"), "Cos", lambda v: (v[3], v[0])),
    ("tan", lambda m, v: m.addGenConstrTan(v[0], v[3]), "Tan", lambda v: (v[0], v[3])),
    ("logistic", lambda m, v: m.addGenConstrLogistic(v[1], v[2], name="sig"), "Logistic", lambda v: (v[1], v[2])),
]


def read_back(model, reader):
    if reader == "SOS":
        return model.getSOS(model.getSOSs()[0])
    return getattr(model, "getGenConstr" + reader)(model.getGenConstrs()[0])


@pytest.mark.parametrize("add, reader, expected", [k[1:] for k in KINDS], ids=[k[0] for k in KINDS])
def test_added_read_back_and_round_tripped_through_files(env, model, v, tmp_path, add, reader, expected):
    handle = add(model, v)
    assert type(handle) is (SOS if reader == "SOS" else GenConstr) and handle.__cindex__() == -1
    model.update()
    assert handle.__cindex__() == 0
    assert read_back(model, reader) == expected(v)
    if reader != "SOS":
        assert handle.GenConstrType == getattr(VDL, "GENCONSTR_" + reader.upper())
    texts = {}
    for suffix in ("mps", "lp"):
        path = tmp_path / ("m." + suffix)
        model.write(str(path))
        copy = vordalpy.read(str(path), env)
        try:
            assert read_back(copy, reader) == expected(copy.getVars())
            copy.write(str(tmp_path / ("again." + suffix)))
            texts[suffix] = (path.read_text(), (tmp_path / ("again." + suffix)).read_text())
        finally:
            copy.dispose()
    for first, again in texts.values():
        assert first == again


def test_names_and_options_reach_the_files(model, v, tmp_path):
    model.addGenConstrPoly(v[0], v[1], [1, 2], name="curve", options="FuncPieces=4  FuncPieceRatio=1")
    model.addGenConstrExp(v[0], v[2], None, None)
    model.update()
    assert [g.GenConstrName for g in model.getGenConstrs()] == ["curve", "GC1"]
    for suffix in ("mps", "lp"):
        path = tmp_path / ("m." + suffix)
        model.write(str(path))
        text = path.read_text()
        assert "curve" in text and "FuncPieces=4  FuncPieceRatio=1" in text


@pytest.mark.parametrize("update_mode", [0, 1])
def test_handles_pending_until_update(update_mode):
    env = vordalpy.Env(params={"OutputFlag": 0, "UpdateMode": update_mode})
    try:
        m = vordalpy.Model("m", env)
        x, y = m.addVar(), m.addVar()
        m.update()
        added = [m.addSOS(1, [x, y]), m.addGenConstrPWL(x, y, [0, 1], [0, 1]), m.addGenConstrSin(x, y)]
        assert [h.__cindex__() for h in added] == [-1, -1, -1]
        with pytest.raises(VordalError, match="^general constraint not in model$"):
            m.getGenConstrSin(added[2])
        m.update()
        assert [h.__cindex__() for h in added] == [0, 0, 1]
        assert m.getSOSs() == added[:1] and m.getGenConstrs() == added[1:]
        m.dispose()
    finally:
        env.dispose()


def refusals():
    """(label, call given model, variables and a foreign variable, exception, message, code)."""
    return [
        ("sos member of another model", lambda m, v, f: m.addSOS(1, [v[0], f]), VordalError,
         "Variable not in model", NOT_IN_MODEL),
        ("sos member not a variable", lambda m, v, f: m.addSOS(1, [v[0], 3]), TypeError, "3 is not a variable", None),
        ("sos weights of another length", lambda m, v, f: m.addSOS(1, [v[0], v[1]], [1]), VordalError,
         "Length of weight list differs from length of variable list", 0),
        ("sos lengths before the type", lambda m, v, f: m.addSOS("one", [v[0]], [1, 2]), VordalError,
         "Length of weight list differs from length of variable list", 0),
        ("sos type not an integer", lambda m, v, f: m.addSOS("one", [v[0]]), TypeError, None, None),
        ("sos weight a text", lambda m, v, f: m.addSOS(1, [v[0], v[1]], [1, "2"]), TypeError, None, None),
        ("sos member list without a length", lambda m, v, f: m.addSOS(1, iter(v)), TypeError, None, None),
        ("sos type refused by the library", lambda m, v, f: m.addSOS(3, [v[0], v[1]]), VordalError, None,
         INVALID_ARGUMENT),
        ("sos weight -inf", lambda m, v, f: m.addSOS(1, [v[0], v[1]], [1, -math.inf]), VordalError,
         "Infinity given as SOS weight of variable 1", INVALID_ARGUMENT),
        ("sos weight at the library's infinity", lambda m, v, f: m.addSOS(2, [v[0], v[1]], [1e100, 1]), VordalError,
         "Infinity given as SOS weight of variable 0", INVALID_ARGUMENT),
        ("sos weight NaN", lambda m, v, f: m.addSOS(1, [v[0], v[1]], [math.nan, 1]), VordalError,
         "NaN given as SOS weight of variable 0", INVALID_ARGUMENT),
        ("pwl xpts None", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], None, None), VordalError, "xpts is None",
         INVALID_ARGUMENT),
        ("pwl ypts None", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [0, 1], None), VordalError, "ypts is None",
         INVALID_ARGUMENT),
        ("pwl lengths differ", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [0], [0, 1]), VordalError,
         "Arguments xpts and ypts must have the same length", -1),
        ("pwl one point", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [0], [0]), VordalError,
         "Less than 2 points for PWL constraint", INVALID_ARGUMENT),
        ("pwl generator", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], (t for t in [0, 1]), [0, 1]), TypeError,
         None, None),
        ("pwl bad y entry", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [0, 1], [0, "a"]), TypeError, None, None),
        ("pwl x decreasing", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [1, 0], [0, 0], "dec"), VordalError,
         "General constraint 'dec' (PWL) has breakpoints whose x values decrease", INVALID_ARGUMENT),
        ("pwl infinite point", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [0, math.inf], [0, 0]), VordalError,
         "General constraint (PWL) has a breakpoint that is not finite", INVALID_ARGUMENT),
        ("pwl x of another model", lambda m, v, f: m.addGenConstrPWL(f, v[1], [0, 1], [0, 1]), VordalError,
         "Variable not in model", NOT_IN_MODEL),
        ("pwl name not a text", lambda m, v, f: m.addGenConstrPWL(v[0], v[1], [0, 1], [0, 1], 5), TypeError, None,
         None),
        ("poly empty", lambda m, v, f: m.addGenConstrPoly(v[0], v[1], []), VordalError,
         "Error: empty polynomial function", -1),
        ("poly None", lambda m, v, f: m.addGenConstrPoly(v[0], v[1], None), TypeError, None, None),
        ("poly NaN coefficient", lambda m, v, f: m.addGenConstrPoly(v[0], v[1], [1, math.nan]), VordalError,
         "General constraint (POLY) has a polynomial coefficient that is not finite", INVALID_ARGUMENT),
        ("poly bad option", lambda m, v, f: m.addGenConstrPoly(v[0], v[1], [1], "p", "Pieces=3"), VordalError,
         "General constraint 'p' (POLY): Unknown option 'Pieces' (use FuncPieces, FuncPieceLength, FuncPieceError "
         "or FuncPieceRatio)", INVALID_ARGUMENT),
        ("exp y of another model", lambda m, v, f: m.addGenConstrExp(v[0], f), VordalError, "Variable not in model",
         NOT_IN_MODEL),
        ("exp x not a variable", lambda m, v, f: m.addGenConstrExp(1.5, v[0]), TypeError, "1.5 is not a variable",
         None),
        ("expa base a text before the name", lambda m, v, f: m.addGenConstrExpA(v[0], v[1], "2", 5), TypeError,
         None, None),
        ("expa base 0", lambda m, v, f: m.addGenConstrExpA(v[0], v[1], 0), VordalError,
         "General constraint (EXPA) needs a base greater than 0", INVALID_ARGUMENT),
        ("loga base 1", lambda m, v, f: m.addGenConstrLogA(v[0], v[1], 1, "lg"), VordalError,
         "General constraint 'lg' (LOGA) needs a base greater than 0 and other than 1", INVALID_ARGUMENT),
        ("pow exponent None", lambda m, v, f: m.addGenConstrPow(v[0], v[1], None), TypeError, None, None),
        ("sin name not a text", lambda m, v, f: m.addGenConstrSin(v[0], v[1], 3), TypeError, None, None),
        ("tan options not a text", lambda m, v, f: m.addGenConstrTan(v[0], v[1], "t", 3), TypeError, None, None),
        ("cos bad option value", lambda m, v, f: m.addGenConstrCos(v[0], v[1], "c", "FuncPieceError=-1"), VordalError,
         None, INVALID_ARGUMENT),
        ("logistic missing argument", lambda m, v, f: m.addGenConstrLogistic(v[0]), TypeError, None, None),
    ]


@pytest.mark.parametrize("call, exc_type, message, code", [case[1:] for case in refusals()],
                         ids=[case[0] for case in refusals()])
def test_refused(model, v, foreign, call, exc_type, message, code):
    assert_refused(model, lambda: call(model, v, foreign), exc_type, message, code)
    model.update()
    assert (model.NumSOS, model.NumGenConstrs) == (0, 0)


def test_bad_option_is_named(model, v):
    with pytest.raises(VordalError) as info:
        model.addGenConstrCos(v[0], v[1], "c", "FuncPieces=3 FuncPieceError=-1")
    assert info.value.message.startswith("General constraint 'c' (COS): Invalid value '-1' for option "
                                         "'FuncPieceError'")


def test_pending_variable_refused_under_update_mode_0(mode0):
    m, placed, pending = mode0
    for call in (lambda: m.addSOS(1, [placed, pending]), lambda: m.addGenConstrPWL(placed, pending, [0, 1], [0, 1]),
                 lambda: m.addGenConstrPoly(pending, placed, [1]), lambda: m.addGenConstrLogA(placed, pending, 2)):
        with pytest.raises(VordalError, match="^Variable not in model$") as info:
            call()
        assert info.value.errno == NOT_IN_MODEL
    assert genconstr_handles(m) == [] and m.getSOSs() == []


class MatrixVar:
    """A stand-in one-element matrix variable."""

    def __init__(self, var):
        self.var = var

    def item(self):
        return self.var


def test_one_element_matrix_variables(model, v, monkeypatch):
    monkeypatch.setattr(vordalpy, "MVar", MatrixVar, raising=False)
    model.addSOS(2, [MatrixVar(v[0]), v[1], MatrixVar(v[2])])
    model.addGenConstrPWL(MatrixVar(v[1]), MatrixVar(v[2]), [0, 1], [0, 1])
    model.addGenConstrPow(MatrixVar(v[3]), v[0], 3)
    model.update()
    sos, = model.getSOSs()
    pwl, pow_ = model.getGenConstrs()
    assert model.getSOS(sos) == (2, [v[0], v[1], v[2]], [1.0, 2.0, 3.0])
    assert model.getGenConstrPWL(pwl)[:2] == (v[1], v[2])
    assert model.getGenConstrPow(pow_) == (v[3], v[0], 3.0)


def test_deleted_argument_variable_makes_the_constraint_unreadable(model, v):
    g = model.addGenConstrExp(v[0], v[1])
    model.update()
    model.remove(v[0])
    model.update()
    with pytest.raises(VordalError, match="lost a variable"):
        model.getGenConstrExp(g)


class Recorded:
    """A sequence that logs each read by position into a shared list."""

    def __init__(self, label, items, log):
        self.label, self.items, self.log = label, items, log

    def __len__(self):
        return len(self.items)

    def __getitem__(self, i):
        self.log.append((self.label, i))
        return self.items[i]


def test_entries_are_read_in_pairs_up_to_the_first_bad_one(model, v):
    log = []
    xs, ys = Recorded("x", [0, 1, 2], log), Recorded("y", [0, "bad", 2], log)
    assert_refused(model, lambda: model.addGenConstrPWL(v[0], v[1], xs, ys), TypeError)
    assert log == [("x", 0), ("y", 0), ("x", 1), ("y", 1)]
    log.clear()
    members, weights = Recorded("var", [v[0], v[1]], log), Recorded("wt", [1, None], log)
    assert_refused(model, lambda: model.addSOS(1, members, weights), TypeError)
    assert log == [("var", 0), ("wt", 0), ("var", 1), ("wt", 1)]
