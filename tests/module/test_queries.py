"""Model queries: coefficients read and changed, rows, columns, quadratic rows,
SOS and general constraints read back as the model's own handles, and the
refusals of pending, removed and foreign handles."""
import math

import pytest

import vordalpy
from vordalpy import VDL, Column, GenConstr, LinExpr, QuadExpr, SOS, VordalError
from building_support import env, update_mode  # noqa: F401

bridge = vordalpy._bridge

NOT_IN_MODEL = VDL.ERROR_NOT_IN_MODEL
DATA_NOT_AVAILABLE = VDL.ERROR_DATA_NOT_AVAILABLE
INDEX_OUT_OF_RANGE = VDL.ERROR_INDEX_OUT_OF_RANGE
INVALID_ARGUMENT = VDL.ERROR_INVALID_ARGUMENT
NOT_SUPPORTED = VDL.ERROR_NOT_SUPPORTED


@pytest.fixture
def other(env):
    """Another model with one placed variable and one placed row."""
    m = vordalpy.Model("other", env)
    v = m.addVar(name="v")
    m.update()
    m.addLConstr(v, "<", 1, name="r")
    m.update()
    yield m
    m.dispose()


@pytest.fixture
def x(model):
    """Four placed variables x0..x3."""
    xs = [model.addVar(name="x%d" % i) for i in range(4)]
    model.update()
    return xs


def linear(model, terms, sense="<", rhs=0.0, name=""):
    return model.addLConstr(LinExpr(terms), sense, rhs, name)


def quadratic(model, expr, sense, rhs, name=""):
    return model._Model__addConstr(expr, sense, -VDL.INFINITY, rhs, name)


def appended(model, kind, cls, code):
    """A new handle for what a bridge adder just added, as the model's adders
    append it: pending (-1) until the next update."""
    assert code == 0, bridge.VDLgetmerrormsg(model._cmodel)
    handle = cls(model._cmodel, -1)
    getattr(model, "_Model__" + kind).append(handle)
    return handle


def add_sos(model, sostype, members, weights):
    code = bridge.VDLaddsos(model._cmodel, 1, len(members), [sostype], [0], [v.index for v in members], weights)
    return appended(model, "sos", SOS, code)


def add_genconstr(model, adder, resvar, *args):
    """adder's arguments after the name: the resultant Var, then a list of
    operand Vars (sent as count and indices) or raw values."""
    raw = []
    for a in args:
        operands = isinstance(a, list) and all(isinstance(v, vordalpy.Var) for v in a)
        raw += [len(a), [v.index for v in a]] if operands else [a]
    code = getattr(bridge, adder)(model._cmodel, b"", resvar.index, *raw)
    return appended(model, "genconstrs", GenConstr, code)


class OneElement:
    """A one-element matrix handle: item() gives its element."""

    def __init__(self, element):
        self._element = element

    def item(self):
        return self._element


def matrix_stand_in(monkeypatch, name):
    """The matrix class `name` of the module, while the module binds none."""
    cls = type(name, (OneElement,), {})
    monkeypatch.setattr(vordalpy, name, cls, raising=False)
    return cls


def terms(expr):
    """The terms of a LinExpr as (coefficient, handle) pairs, and its constant."""
    return [(expr.getCoeff(i), expr.getVar(i)) for i in range(expr.size())], expr.getConstant()


def quad_terms(q):
    return [(q.getCoeff(i), q.getVar1(i), q.getVar2(i)) for i in range(q.size())], terms(q.getLinExpr())


def column_terms(col):
    return [(col.getCoeff(i), col.getConstr(i)) for i in range(col.size())]


def refused(code, message, call, *args):
    with pytest.raises(VordalError) as info:
        call(*args)
    assert (info.value.errno, info.value.message) == (code, message)


# ---- rows, columns, quadratic rows, SOS ----------------------------------------------


def test_rows_columns_and_quadratic_rows_read_back_in_order(model, x):
    c0 = linear(model, [(3.0, x[2]), (-1.5, x[0]), (2.0, x[3])], name="c0")
    c1 = linear(model, [(1e99, x[0])], ">", 1.0)
    empty = linear(model, [], "=", 0.0)
    q = quadratic(model, 3.0 * x[2] + x[0] * x[0] + 2.0 * x[0] * x[1] - x[3], "<", 5.0)
    model.update()
    # Handles are the model's own objects, never copies.
    row, constant = terms(model.getRow(c0))
    assert row == [(3.0, x[2]), (-1.5, x[0]), (2.0, x[3])] and constant == 0.0
    assert all(a is b for (_, a), b in zip(row, (x[2], x[0], x[3])))
    assert terms(model.getRow(c1)) == ([(1e99, x[0])], 0.0)
    assert terms(model.getRow(empty)) == ([], 0.0)
    col = model.getCol(x[0])
    assert type(col) is Column and column_terms(col) == [(-1.5, c0), (1e99, c1)]
    assert column_terms(col)[0][1] is c0
    assert column_terms(model.getCol(x[1])) == []
    qrow = model.getQCRow(q)
    assert type(qrow) is QuadExpr
    assert quad_terms(qrow) == ([(1.0, x[0], x[0]), (2.0, x[0], x[1])], ([(3.0, x[2]), (-1.0, x[3])], 0.0))
    # Each call builds new objects.
    assert model.getRow(c0) is not model.getRow(c0)


def test_sos_reads_type_members_and_weights(model, x):
    s1 = add_sos(model, 1, [x[2], x[0]], [2.0, -1e99])
    s2 = add_sos(model, 2, [x[1], x[3], x[0]], [1.0, 2.0, 3.0])
    model.update()
    assert model.getSOS(s1) == (1, [x[2], x[0]], [2.0, -1e99])
    sostype, members, weights = model.getSOS(s2)
    assert (sostype, weights) == (2, [1.0, 2.0, 3.0]) and all(a is b for a, b in zip(members, (x[1], x[3], x[0])))


def test_sos_and_general_constraints_of_another_model_are_refused(model, x, other):
    add_sos(model, 1, [x[0], x[1]], [1.0, 2.0])
    add_genconstr(model, "VDLaddgenconstrAbs", x[0], x[1].index)
    v, w = other.getVars()[0], other.addVar()
    other.update()
    # At the positions of this model's own: neither is read as them.
    foreign_sos = add_sos(other, 1, [v, w], [1.0, 2.0])
    foreign_general = add_genconstr(other, "VDLaddgenconstrAbs", w, v.index)
    model.update()
    other.update()
    refused(NOT_IN_MODEL, "SOS not in model", model.getSOS, foreign_sos)
    refused(NOT_IN_MODEL, "general constraint not in model", model.getGenConstrAbs, foreign_general)
    assert other.getSOS(foreign_sos) == (1, [v, w], [1.0, 2.0])


def test_readers_take_one_element_matrix_stand_ins(model, x, monkeypatch):
    c = linear(model, [(2.0, x[1])])
    model.update()
    MConstr = matrix_stand_in(monkeypatch, "MConstr")
    assert terms(model.getRow(MConstr(c))) == ([(2.0, x[1])], 0.0)


def test_pending_removed_and_foreign_elements_are_refused(model, x, other, update_mode):
    c = linear(model, [(1.0, x[0])])
    s = add_sos(model, 1, [x[0], x[1]], [1.0, 2.0])
    q = quadratic(model, x[0] * x[0], "<", 1.0)
    v = model.addVar()
    refused(NOT_IN_MODEL, "Variable not in model", model.getCol, v)
    refused(NOT_IN_MODEL, "SOS not in model", model.getSOS, s)
    refused(NOT_IN_MODEL, "Constraint not in model", model.getQCRow, q)
    if update_mode == 1:
        # A row added since the update has its position: the library decides.
        with pytest.raises(VordalError) as info:
            model.getRow(c)
        assert info.value.errno == DATA_NOT_AVAILABLE
        assert info.value.message == "The linear constraint 0 is not available before the next model update"
    else:
        refused(NOT_IN_MODEL, "Constraint not in model", model.getRow, c)
    model.update()
    foreign_var, foreign_constr = other.getVars()[0], other.getConstrs()[0]
    refused(NOT_IN_MODEL, "Constraint not in model", model.getRow, foreign_constr)
    refused(NOT_IN_MODEL, "Constraint not in model", model.getQCRow, foreign_constr)
    # The other model's variable 0 is not x0 here, though at its position.
    refused(NOT_IN_MODEL, "Variable not in model", model.getCol, foreign_var)
    with pytest.raises(TypeError, match="is not a constraint$"):
        model.getRow(x[0])
    # A removal waits for the update: the element is still read there.
    model.remove(c)
    model.remove(x[0])
    assert terms(model.getRow(c)) == ([(1.0, x[0])], 0.0)
    assert column_terms(model.getCol(x[0])) == [(1.0, c)]
    model.update()
    refused(NOT_IN_MODEL, "Constraint not in model", model.getRow, c)
    refused(NOT_IN_MODEL, "Variable not in model", model.getCol, x[0])


@pytest.mark.parametrize("read, wrong", [
    (lambda m, c, q, x: m.getQCRow(c), "linear"),
    (lambda m, c, q, x: m.getRow(q), "quadratic"),
    (lambda m, c, q, x: m.getCoeff(q, x), "quadratic"),
    (lambda m, c, q, x: m.chgCoeff(q, x, 5.0), "quadratic"),
], ids=["getQCRow of a Constr", "getRow of a QConstr", "getCoeff of a QConstr", "chgCoeff of a QConstr"])
def test_a_row_reader_or_writer_refuses_the_other_kind_of_row(model, x, read, wrong):
    # Linear and quadratic rows are numbered apart: the handle of one kind
    # must not reach the row of the other kind at its position.
    c = linear(model, [(1.0, x[0])])
    q = model.addQConstr(x[1] * x[1] + 2 * x[0] <= 1)
    model.update()
    with pytest.raises(TypeError, match="is not a"):
        read(model, c, q, x[0])
    model.update()
    assert str(model.getRow(c)) == "x0" and model.getCoeff(c, x[0]) == 1.0
    assert model.getQCRow(q).getLinExpr().getCoeff(0) == 2.0


# ---- coefficients ---------------------------------------------------------------------


def test_get_coeff_reads_entries_and_zero_for_absent_ones(model, x):
    c = linear(model, [(2.5, x[1]), (1e99, x[2])])
    model.update()
    assert [model.getCoeff(c, v) for v in x] == [0.0, 2.5, 1e99, 0.0]
    assert type(model.getCoeff(c, x[0])) is float


def test_get_coeff_refusals_name_the_variable_first(model, x, other, update_mode):
    c = linear(model, [(1.0, x[0])])
    v = model.addVar()
    refused(NOT_IN_MODEL, "Variable not in model", model.getCoeff, c, v)
    refused(NOT_IN_MODEL, "Constraint not in model", model.getCoeff, c, x[0])
    model.update()
    # Foreign handles at the positions of x0 and c here name neither.
    foreign_var, foreign_constr = other.getVars()[0], other.getConstrs()[0]
    refused(NOT_IN_MODEL, "Variable not in model", model.getCoeff, c, foreign_var)
    refused(NOT_IN_MODEL, "Variable not in model", model.getCoeff, foreign_constr, foreign_var)
    refused(NOT_IN_MODEL, "Constraint not in model", model.getCoeff, foreign_constr, x[0])
    assert model.getCoeff(c, x[0]) == 1.0
    model.remove(v)
    model.remove(c)
    assert model.getCoeff(c, x[0]) == 1.0
    model.update()
    refused(NOT_IN_MODEL, "Variable not in model", model.getCoeff, c, v)
    refused(NOT_IN_MODEL, "Constraint not in model", model.getCoeff, c, x[0])


# (label, changes as (variable position, value), the row x0 + 2 x1 + 3 x2 afterwards)
CHANGES = [
    ("existing entry", [(1, 5.0)], [(1.0, 0), (5.0, 1), (3.0, 2)]),
    ("new entry joins the end", [(3, -4.0)], [(1.0, 0), (2.0, 1), (3.0, 2), (-4.0, 3)]),
    ("zero removes the entry", [(0, 0.0)], [(2.0, 1), (3.0, 2)]),
    ("the last change of an entry wins", [(3, 7.0), (1, 0.0), (3, 8.0), (1, 6.0)],
     [(1.0, 0), (6.0, 1), (3.0, 2), (8.0, 3)]),
]


@pytest.mark.parametrize("changes, expected", [c[1:] for c in CHANGES], ids=[c[0] for c in CHANGES])
def test_chg_coeff_waits_for_the_update(model, x, changes, expected):
    c = linear(model, [(1.0, x[0]), (2.0, x[1]), (3.0, x[2])])
    model.update()
    before, coeffs = terms(model.getRow(c)), [model.getCoeff(c, v) for v in x]
    for j, value in changes:
        assert model.chgCoeff(c, x[j], value) is None
    assert terms(model.getRow(c)) == before and [model.getCoeff(c, v) for v in x] == coeffs
    model.update()
    assert terms(model.getRow(c)) == ([(k, x[j]) for k, j in expected], 0.0)
    assert column_terms(model.getCol(x[changes[-1][0]])) == [(k, c) for k, j in expected if j == changes[-1][0]]


def test_chg_coeff_with_elements_added_or_removed_before_the_update(model, x, update_mode):
    c = linear(model, [(1.0, x[0]), (2.0, x[1])])
    model.update()
    # A variable whose removal waits for the update keeps its position.
    model.remove(x[0])
    model.chgCoeff(c, x[0], 9.0)
    assert model.getCoeff(c, x[0]) == 1.0
    model.chgCoeff(c, x[1], 4.0)
    if update_mode == 1:
        # Pending elements have their positions under UpdateMode 1: a new
        # column's own entry in the row is replaced, not added to.
        v = model.addVar(column=Column([5.0], [c]), name="v")
        d = linear(model, [(1.0, x[2])])
        model.chgCoeff(c, v, 6.0)
        model.chgCoeff(d, x[3], 7.0)
        model.update()
        assert terms(model.getRow(d)) == ([(1.0, x[2]), (7.0, x[3])], 0.0)
        assert terms(model.getRow(c)) == ([(4.0, x[1]), (6.0, v)], 0.0)
    else:
        model.update()
        assert terms(model.getRow(c)) == ([(4.0, x[1])], 0.0)


def test_chg_coeff_refusals_leave_the_model_unchanged(model, x, other, update_mode):
    c = linear(model, [(1.0, x[0])])
    model.update()
    foreign_var, foreign_constr = other.getVars()[0], other.getConstrs()[0]
    refused(NOT_IN_MODEL, "Variable not in model", model.chgCoeff, c, foreign_var, 1.0)
    refused(NOT_IN_MODEL, "Constraint not in model", model.chgCoeff, foreign_constr, x[0], 1.0)
    with pytest.raises(TypeError, match="is not a variable$"):
        model.chgCoeff(c, "x0", 1.0)
    with pytest.raises(TypeError):
        model.chgCoeff(c, x[1], "2")
    with pytest.raises(VordalError) as info:
        model.chgCoeff(c, x[1], math.nan)
    assert (info.value.errno, info.value.message) == (INVALID_ARGUMENT,
                                                      "NaN given as coefficient of variable 1 in constraint 0")
    for infinite in (math.inf, -math.inf, 1e100):
        with pytest.raises(VordalError) as info:
            model.chgCoeff(c, x[1], infinite)
        assert (info.value.errno, info.value.message) == (INVALID_ARGUMENT,
                                                          "Infinity given as coefficient of variable 1 in constraint 0")
    if update_mode == 0:
        refused(NOT_IN_MODEL, "Variable not in model", model.chgCoeff, c, model.addVar(), 1.0)
    model.update()
    assert terms(model.getRow(c)) == ([(1.0, x[0])], 0.0)


def test_chg_coeff_takes_a_one_element_matrix_variable(model, x, monkeypatch):
    c = linear(model, [(1.0, x[0])])
    model.update()
    MVar = matrix_stand_in(monkeypatch, "MVar")
    model.chgCoeff(c, MVar(x[0]), 3.0)
    model.update()
    assert model.getCoeff(c, x[0]) == 3.0


def test_columns_read_during_a_solve_match_those_read_after(model, x):
    c0 = linear(model, [(1.0, x[0]), (1.0, x[1])], ">", 1.0)
    c1 = linear(model, [(2.0, x[1]), (1.0, x[2])], "<", 4.0)
    for v in x:
        v.vType = VDL.INTEGER
    model.update()
    seen = []

    def callback(m, where):
        if not seen:
            seen.append([column_terms(m.getCol(v)) for v in x])

    model.optimize(callback)
    assert seen == [[[(1.0, c0)], [(1.0, c0), (2.0, c1)], [(1.0, c1)], []]]
    assert seen[0] == [column_terms(model.getCol(v)) for v in x]


# ---- general constraints ------------------------------------------------------------------


def read_general(reader, model, g):
    return getattr(model, "getGenConstr" + reader)(g)


# (label, adder and its arguments given x, reader, expected tuple given x)
GENERAL = [
    ("max", lambda x: ("VDLaddgenconstrMax", x[0], [x[2], x[1]], -1e100), "Max",
     lambda x: (x[0], [x[2], x[1]], -1e100)),
    ("min", lambda x: ("VDLaddgenconstrMin", x[3], [x[0]], 2.5), "Min", lambda x: (x[3], [x[0]], 2.5)),
    ("abs", lambda x: ("VDLaddgenconstrAbs", x[1], x[2].index), "Abs", lambda x: (x[1], x[2])),
    ("and", lambda x: ("VDLaddgenconstrAnd", x[0], [x[1], x[2], x[3]]), "And",
     lambda x: (x[0], [x[1], x[2], x[3]])),
    ("or without operands", lambda x: ("VDLaddgenconstrOr", x[0], []), "Or", lambda x: (x[0], [])),
    ("norm 2", lambda x: ("VDLaddgenconstrNorm", x[0], [x[1], x[2]], 2.0), "Norm", lambda x: (x[0], [x[1], x[2]], 2.0)),
    ("norm infinity", lambda x: ("VDLaddgenconstrNorm", x[0], [x[1]], 1e100), "Norm",
     lambda x: (x[0], [x[1]], math.inf)),
]


@pytest.mark.parametrize("adder, reader, expected", [g[1:] for g in GENERAL], ids=[g[0] for g in GENERAL])
def test_general_constraints_read_back(model, x, adder, reader, expected):
    g = add_genconstr(model, *adder(x))
    refused(NOT_IN_MODEL, "general constraint not in model", read_general, reader, model, g)
    model.update()
    got = read_general(reader, model, g)
    assert got == expected(x)
    assert got[0] is expected(x)[0]


def test_indicator_reads_five_items(model, x):
    g = add_genconstr(model, "VDLaddgenconstrIndicator", x[0], 1, [x[1], x[2], x[1]], [2.0, -1.5, 1.0], b"=", 4.5)
    empty = add_genconstr(model, "VDLaddgenconstrIndicator", x[3], 0, [], None, b">", 2.0)
    model.update()
    binvar, binval, lhs, sense, rhs = model.getGenConstrIndicator(g)
    assert binvar is x[0] and type(binval) is int and binval == 1
    assert type(lhs) is LinExpr and terms(lhs) == ([(3.0, x[1]), (-1.5, x[2])], 0.0)
    assert (sense, rhs) == ("=", 4.5)
    _, binval, lhs, sense, _ = model.getGenConstrIndicator(empty)
    assert (binval, terms(lhs), sense) == (0, ([], 0.0), ">")


def test_front_door_adders_read_back(model, x):
    g = model.addGenConstrMin(x[0], [x[1], x[2]], constant=2)
    h = model.addGenConstrIndicator(x[3], True, x[0] + 2 * x[1] >= 3)
    model.update()
    assert model.getGenConstrMin(g) == (x[0], [x[1], x[2]], 2.0)
    binvar, binval, lhs, sense, rhs = model.getGenConstrIndicator(h)
    assert (binvar, binval, terms(lhs), sense, rhs) == (x[3], 1, ([(1.0, x[0]), (2.0, x[1])], 0.0), ">", 3.0)


def test_general_constraint_refusals(model, x):
    g = add_genconstr(model, "VDLaddgenconstrAbs", x[0], x[1].index)
    model.update()
    # A reader of another kind: the library refuses the kind.
    for reader in ("Max", "Indicator", "PWL", "Poly", "Exp", "ExpA", "Pow", "Logistic"):
        with pytest.raises(VordalError) as info:
            read_general(reader, model, g)
        assert info.value.errno == INVALID_ARGUMENT
        assert info.value.message.startswith("General constraint 0 is of type ABS, not ")
    # A Var is read as the general constraint at its position.
    assert model.getGenConstrAbs(x[0]) == (x[0], x[1])
    with pytest.raises(VordalError) as info:
        model.getGenConstrAbs(x[1])
    assert info.value.errno == INDEX_OUT_OF_RANGE
    with pytest.raises(AttributeError):
        model.getGenConstrAbs("g0")
    # A removal waits for the update; afterwards the handle is refused.
    model.remove(g)
    assert model.getGenConstrAbs(g) == (x[0], x[1])
    model.update()
    refused(NOT_IN_MODEL, "general constraint not in model", model.getGenConstrAbs, g)
    # Every handle of a disposed model has lost its position.
    kept = add_genconstr(model, "VDLaddgenconstrAbs", x[1], x[0].index)
    model.update()
    model.dispose()
    for reader in ("Abs", "Max", "And", "Norm", "Indicator", "PWL", "Poly", "ExpA"):
        refused(NOT_IN_MODEL, "general constraint not in model", read_general, reader, model, kept)


def test_kinds_read_from_a_file_are_read_back(env, tmp_path):
    path = tmp_path / "pwl.lp"
    records = " g0: PWL | y | x | | 0 1 2 0 1 4 | |\n g1: EXPA | y | x | | 2 | |\n"
    path.write_text("Minimize\n obj: x\nSubject To\nGeneral Constraints\n" + records + "End\n")
    code, cmodel = bridge.VDLreadmodel(env._cenv, str(path).encode())
    assert code == 0
    m = vordalpy.Model(cmodel=cmodel, env=env)
    try:
        pwl, expa = m.getGenConstrs()
        x, y = m.getVars()
        assert m.getGenConstrPWL(pwl) == (x, y, [0.0, 1.0, 2.0], [0.0, 1.0, 4.0])
        assert m.getGenConstrExpA(expa) == (x, y, 2.0)
    finally:
        m.dispose()
    # a record without the layout of its kind is refused with the file, not misread later
    path.write_text("Minimize\n obj: x\nSubject To\nGeneral Constraints\n" + records +
                    " g2: PWL | y | x | | 0 1 2 | |\nEnd\n")
    code, cmodel = bridge.VDLreadmodel(env._cenv, str(path).encode())
    assert (code, cmodel) == (VDL.ERROR_FILE_READ, None)
    assert bridge.VDLgeterrormsg(env._cenv).decode().endswith(
        "at line 7: general constraint 'g2' (PWL) needs at least two breakpoints, each with an x and a y value")


# ---- display with the real readers ----------------------------------------------------------


def test_display_lists_the_model_from_its_real_rows(model, capsys):
    model.Params.OutputFlag = 1
    x = model.addVar(name="x")
    y = model.addVar(ub=4.0, vtype=VDL.INTEGER, name="y")
    b = model.addVar(ub=1.0, vtype=VDL.BINARY, name="b")
    model.update()
    model.setObjective(x + 2 * y - b, VDL.MAXIMIZE)
    c0 = linear(model, [(1.0, x), (1.0, y)], "<", 3.0, name="c0")
    linear(model, [(2.0, x), (-1.0, b)], ">", -1.5, name="c1")
    quadratic(model, x * x + 3.0 * y, "<", 5.0, name="q0")
    model.update()
    capsys.readouterr()
    model.display()
    assert capsys.readouterr().out.splitlines() == [
        "Maximize",
        "  x + 2.0 y + -1.0 b",
        "Subject To",
        "  c0: x + y <= 3",
        "  c1: 2.0 x + -1.0 b >= -1.5",
        "  q0: 3.0 y + [ x ^ 2 ] <= 5",
        "Bounds",
        "  0 <= y <= 4",
        "Binaries",
        "  ['b']",
        "General Integers",
        "  ['y']",
    ]
    model.display(c0)
    assert capsys.readouterr().out.splitlines() == ["  c0: x + y <= 3"]


# ---- the library calls themselves ------------------------------------------------------------


@pytest.fixture
def raw(env):
    """A library model with three variables and the row x0 + 2 x1, updated."""
    code, m = bridge.VDLnewmodel(env._cenv, b"", 3, None, None, None, None, None)
    assert code == 0
    assert bridge.VDLaddconstr(m, 2, [0, 1], [1.0, 2.0], b"<", 1.0, b"r") == 0
    assert bridge.VDLupdatemodel(m) == 0
    yield m
    bridge.VDLfreemodel(m)


def row_of(cmodel):
    return [bridge.VDLgetcoeff(cmodel, 0, j)[1] for j in range(3)]


# (label, arguments after the model, code) of calls that queue nothing
BAD_CHANGES = [
    ("negative count", (-1, [0], [0], [1.0]), INVALID_ARGUMENT),
    ("no value array", (1, [0], [0], None), 10002),
    ("row out of range", (1, [1], [0], [1.0]), INDEX_OUT_OF_RANGE),
    ("second column out of range", (2, [0, 0], [2, 3], [5.0, 5.0]), INDEX_OUT_OF_RANGE),
    ("NaN after a good change", (2, [0, 0], [2, 1], [5.0, math.nan]), INVALID_ARGUMENT),
]


@pytest.mark.parametrize("args, code", [b[1:] for b in BAD_CHANGES], ids=[b[0] for b in BAD_CHANGES])
def test_library_refuses_bad_changes_whole(raw, args, code):
    assert bridge.VDLchgcoeffs(raw, *args) == code
    assert bridge.VDLupdatemodel(raw) == 0
    assert row_of(raw) == [1.0, 2.0, 0.0]


def test_library_reads_refuse_what_the_update_has_not_placed(raw):
    assert bridge.VDLaddvar(raw, 0, None, None, 0.0, 0.0, 1.0, b"C", None) == 0
    assert bridge.VDLgetcoeff(raw, 0, 3) == (DATA_NOT_AVAILABLE, 0.0)
    assert bridge.VDLgetmerrormsg(raw) == b"The variable 3 is not available before the next model update"
    assert bridge.VDLgetcoeff(raw, 0, 4) == (INDEX_OUT_OF_RANGE, 0.0)
    assert bridge.VDLgetcoeff(raw, -1, 0) == (INDEX_OUT_OF_RANGE, 0.0)


def test_pending_changes_travel_with_the_model(raw):
    assert bridge.VDLchgcoeffs(raw, 2, [0, 0], [2, 0], [4.0, 0.0]) == 0
    # A relaxation wants an updated model; a copy applies the changes at its
    # own update.
    assert bridge.feasrelax(raw, 0, 0, 3, 1, 0, None, None, None, -1, None, None)[0] == INVALID_ARGUMENT
    assert bridge.VDLgetmerrormsg(raw) == b"The model has pending changes: update it before relaxing it"
    copy = bridge.VDLcopymodel(raw)
    try:
        assert bridge.VDLupdatemodel(copy) == 0
        assert row_of(copy) == [0.0, 2.0, 4.0]
    finally:
        bridge.VDLfreemodel(copy)
    assert row_of(raw) == [1.0, 2.0, 0.0]
