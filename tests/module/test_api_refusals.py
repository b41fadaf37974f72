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


@pytest.mark.parametrize("option, values", [("lb", [0, 1]), ("ub", [1, 2, 3, 4]), ("obj", []), ("vtype", ["B", "I"]),
                                            ("name", ["a", "b"])])
def test_add_vars_names_the_option_of_the_wrong_length(option, values):
    with vordalpy.Model() as model:
        with pytest.raises(AssertionError, match=rf"^addVars option '{option}' holds {len(values)} values for 3 "
                                                 "variables$"):
            model.addVars(3, **{option: values})
        model.update()
        assert model.NumVars == 0


CALLBACK_METHODS = {
    "cbGetSolution": (lambda m, x: m.cbGetSolution(x), "where != VDL.Callback.MIPSOL"),
    "cbGetNodeRel": (lambda m, x: m.cbGetNodeRel(x), "where != VDL.Callback.MIPNODE"),
    "cbSetSolution": (lambda m, x: m.cbSetSolution(x, [1.0]),
                      "where != VDL.Callback.MIP, VDL.Callback.MIPNODE, or VDL.Callback.MIPSOL"),
    "cbUseSolution": (lambda m, x: m.cbUseSolution(),
                      "where != VDL.Callback.MIP, VDL.Callback.MIPNODE, or VDL.Callback.MIPSOL"),
    "cbCut": (lambda m, x: m.cbCut(x[0] <= 1), "where != VDL.Callback.MIPNODE"),
    "cbLazy": (lambda m, x: m.cbLazy(x[0] <= 1), "where != VDL.Callback.MIPNODE or VDL.Callback.MIPSOL"),
    "cbGet": (lambda m, x: m.cbGet(vordalpy.VDL.Callback.RUNTIME), None),
    "cbProceed": (lambda m, x: m.cbProceed(), None),
    "cbStopOneMultiObj": (lambda m, x: m.cbStopOneMultiObj(0), None),
}


@pytest.mark.parametrize("call, text", CALLBACK_METHODS.values(), ids=CALLBACK_METHODS.keys())
def test_callback_methods_outside_a_callback(call, text):
    with vordalpy.Model() as model:
        x = [model.addVar()]
        model.update()
        with pytest.raises(vordalpy.VordalError) as failure:
            call(model, x)
        if text is not None:
            assert (failure.value.errno, failure.value.message) == (vordalpy.VDL.ERROR_CALLBACK, text)


def knapsack():
    model = vordalpy.Model()
    model.Params.OutputFlag = 0
    model.Params.Presolve = 0
    x = model.addVars(3, vtype="B")
    c = model.addConstr(2 * x[0] + 3 * x[1] + 4 * x[2] <= 5)
    model.setObjective(4 * x[0] + 5 * x[1] + 6 * x[2], vordalpy.VDL.MAXIMIZE)
    model.update()
    return model, [x[0], x[1], x[2]], c


def errors_in_first_mip_event(model, calls):
    seen = []

    def callback(m, where):
        if where != vordalpy.VDL.Callback.MIP or seen:
            return
        for call in calls:
            try:
                call(m)
                seen.append(None)
            except Exception as e:  # noqa: BLE001 - the test records what each call raised
                seen.append((type(e).__name__, str(e)))

    model.optimize(callback)
    return seen


def test_chg_coeff_in_a_callback_is_refused_like_every_edit():
    model, x, c = knapsack()
    seen = errors_in_first_mip_event(model, [lambda m: m.chgCoeff(c, x[0], 0.0), lambda m: m.addVar()])
    busy = ("VordalError", "Optimization in progress on this model")
    assert seen == [busy, busy]
    model.update()
    assert model.getCoeff(c, x[0]) == 2.0 and model.NumVars == 3
    assert model.ObjVal == pytest.approx(9.0)
    model.dispose()
