"""One rule for infinite coefficients (IEEE infinities and values at or
beyond the library's infinity 1e100): refused with the element named, by the
adders, chgCoeff and the objective attributes (the model files: see
tests/lib/test_files_infinite_coefficients.py)."""
import math

import pytest

import vordalpy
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
