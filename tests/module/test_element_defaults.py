"""What an element reads back as when the adder was not told: its generic
name, a binary's upper bound; and type or sense characters beyond ASCII,
which are refused rather than cut to another character."""
import pytest

from vordalpy import Env, Model, VDL, VordalError, quicksum
from report_support import printed


@pytest.fixture
def unnamed(model):
    """Two variables, a row, a quadratic row and a general constraint, none
    named."""
    x, y = model.addVar(), model.addVar()
    row = model.addConstr(x + y <= 4)
    qrow = model.addQConstr(x * x <= 1)
    gen = model.addGenConstrMax(x, [y])
    model.update()
    return model, x, y, row, qrow, gen


def test_unnamed_elements_read_as_their_file_names(unnamed, tmp_path):
    model, x, y, row, qrow, gen = unnamed
    assert (x.VarName, y.VarName, row.ConstrName, qrow.QCName, gen.GenConstrName) == ("C0", "C1", "R0", "QC0", "GC0")
    assert model.getAttr("VarName", [y, x]) == ["C1", "C0"]
    assert repr(quicksum([x, y])) == "<vordal.LinExpr: C0 + C1>"
    path = tmp_path / "m.lp"
    model.write(str(path))
    text = path.read_text()
    assert " R0: C0 + C1 <= 4" in text and "QC0:" in text and "GC0:" in text
    # The name follows the element's index after a removal.
    model.remove(x)
    model.update()
    assert y.VarName == "C0"


def test_a_name_given_is_kept(model):
    x = model.addVar(name="C5")
    model.update()
    assert x.VarName == "C5"


@pytest.mark.parametrize("ub, expected", [(VDL.INFINITY, 1.0), (1.0, 1.0), (0.0, 0.0), (5.0, 5.0)])
def test_binary_upper_bound_reads_one_unless_given(model, ub, expected):
    b = model.addVar(vtype=VDL.BINARY, ub=ub)
    bs = model.addVars(2, vtype=VDL.BINARY, ub=ub)
    model.update()
    assert [b.UB, bs[0].UB, bs[1].UB] == [expected] * 3


def test_display_lists_a_binary_only_under_binaries(capsys):
    env = Env()
    try:
        model = Model(env=env)
        b, y = model.addVar(vtype=VDL.BINARY, name="b"), model.addVar(ub=3, name="y")
        model.setObjective(b + y)
        model.update()
        shown = printed(capsys, model.display)
        assert shown[shown.index("Bounds") + 1:] == ["  0 <= y <= 3", "Binaries", "  ['b']"]
    finally:
        env.dispose()


@pytest.mark.filterwarnings("ignore::DeprecationWarning")
@pytest.mark.parametrize("add, refusal", [
    (lambda m, x: m.addVar(vtype="\u0142"), ValueError),             # low byte 'B'
    (lambda m, x: m.addVars(2, vtype="\u0142"), ValueError),
    (lambda m, x: m.addVars(2, vtype=["C", "\u0149"]), ValueError),  # low byte 'I'
    (lambda m, x: m.addLConstr(x, "\u013c", 1), VordalError),        # low byte '<'
    (lambda m, x: m.addConstr(x, "\u013e", 1), ValueError),          # low byte '>'
    (lambda m, x: m.addQConstr(x * x, "\u013c", 1), ValueError),
], ids=["addVar", "addVars", "addVars list", "addLConstr", "addConstr", "addQConstr"])
def test_non_ascii_type_or_sense_is_refused(model, add, refusal):
    x = model.addVar()
    model.update()
    with pytest.raises(refusal):
        add(model, x)
    model.update()
    assert (model.NumVars, model.NumConstrs, model.NumQConstrs) == (1, 0, 0)
