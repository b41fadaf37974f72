"""One rule for infinite coefficients (IEEE infinities and values at or
beyond the library's infinity 1e100): refused with the element named, by the
adders, chgCoeff, the objective attributes and the model files alike."""
import math

import pytest

import vordalpy
from store_support import bridge, env  # noqa: F401
from vordalpy import VDL


@pytest.fixture
def model():
    with vordalpy.Model() as m:
        x = m.addVar(name="x", obj=2.0)
        m.addConstr(x <= 1, name="c")
        m.update()
        yield m


@pytest.mark.parametrize("value", [math.inf, -math.inf, 1e100, -1e300])
def test_api_refuses_infinite_coefficients(model, value):
    x, c = model.getVars()[0], model.getConstrs()[0]
    with pytest.raises(vordalpy.VordalError, match="^Infinity given as coefficient of variable 0 in constraint 0$"):
        model.chgCoeff(c, x, value)
    with pytest.raises(AttributeError, match="^Invalid value .* of attribute 'Obj' of variable 0$"):
        x.Obj = value
    with pytest.raises(AttributeError, match="of attribute 'Obj' of variable 0$"):
        model.setAttr("Obj", [x], [value])
    with pytest.raises(vordalpy.VordalError, match="^Infinity given as coefficient of variable 0$"):
        model.addConstr(value * x <= 1)
    model.update()
    # nothing changed: the objective and the row read back as before
    assert str(model.getObjective()) == "2.0 x"
    assert model.getCoeff(c, x) == 1.0 and x.Obj == 2.0


INFINITE_IN_FILES = [
    ("columns.mps", "NAME n\nROWS\n N obj\n L c\nCOLUMNS\n    x obj 1 c 1e400\nRHS\n    RHS c 1\nENDATA\n", 6,
     "infinite coefficient of column 'x' in row 'c'"),
    ("objective.mps", "NAME n\nROWS\n N obj\nCOLUMNS\n    x obj -inf\nENDATA\n", 5,
     "infinite coefficient of column 'x' in row 'obj'"),
    ("quadratic.mps", "NAME n\nROWS\n N obj\nCOLUMNS\n    x obj 1\nQUADOBJ\n    x x 1e400\nENDATA\n", 7,
     "infinite coefficient of columns 'x' and 'x'"),
    ("row.lp", "Minimize\n obj: x\nSubject To\n c: 1e400 x + y <= 1\nEnd\n", 4, "infinite coefficient of variable 'x'"),
    ("objective.lp", "Minimize\n obj: - inf x\nEnd\n", 2, "expected a term"),
    ("quadratic.lp", "Minimize\n obj: [ 1e400 x ^ 2 ] / 2\nEnd\n", 2, "infinite coefficient of variable 'x'"),
]


@pytest.mark.parametrize("name, text, line, why", INFINITE_IN_FILES, ids=[f[0] for f in INFINITE_IN_FILES])
def test_files_with_infinite_coefficients_are_refused(env, tmp_path, name, text, line, why):
    path = tmp_path / name
    path.write_text(text)
    code, read = bridge.VDLreadmodel(env, str(path).encode())
    assert code == VDL.ERROR_FILE_READ and read is None
    assert f"'{path}' at line {line}: {why}" in bridge.VDLgeterrormsg(env).decode()
