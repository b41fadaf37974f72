"""Bad calls that were accepted wrongly or failed with the wrong error: each
now raises a clear error and leaves the model as it was."""
import pytest

import vordalpy

NAME = "ab\x00cd"

NAMED_ADDITIONS = {
    "addVar": lambda m, x: m.addVar(name=NAME),
    "addVars list": lambda m, x: m.addVars(2, name=[NAME, "b"]),
    "addVars base": lambda m, x: m.addVars(2, name=NAME),
    "addConstr": lambda m, x: m.addConstr(x <= 1, name=NAME),
    "addQConstr": lambda m, x: m.addQConstr(x * x <= 1, name=NAME),
    "addGenConstrAbs": lambda m, x: m.addGenConstrAbs(x, x, name=NAME),
    "VarName": lambda m, x: setattr(x, "VarName", NAME),
    "setAttr list": lambda m, x: m.setAttr("VarName", [x], [NAME]),
    "ModelName": lambda m, x: setattr(m, "ModelName", NAME),
}


@pytest.mark.parametrize("add", NAMED_ADDITIONS.values(), ids=NAMED_ADDITIONS.keys())
def test_names_with_a_nul_are_refused(add):
    with vordalpy.Model("m") as model:
        x = model.addVar(name="x")
        model.update()
        with pytest.raises(ValueError, match="embedded null character"):
            add(model, x)
        model.update()
        assert (model.NumVars, model.NumConstrs, model.NumQConstrs, model.NumGenConstrs) == (1, 0, 0, 0)
        assert (x.VarName, model.ModelName) == ("x", "m")


def test_model_name_with_a_nul_is_refused():
    with pytest.raises(ValueError, match="embedded null character"):
        vordalpy.Model(NAME)
