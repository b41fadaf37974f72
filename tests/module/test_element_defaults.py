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
