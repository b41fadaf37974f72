"""Models built through the constraint front door, solved with optimize and
compared with optima known by hand.  General and indicator constraints are
solved where the engine supports them; until then their refusal must name
the missing support rather than report a result."""
import pytest

import vordalpy
from vordalpy import VDL, VordalError

NOT_SUPPORTED = VDL.ERROR_NOT_SUPPORTED


def test_lp_with_ranges_and_families(model):
    # maximise x + 2 y subject to x + y <= 4, -1 <= x - y <= 1 and
    # z_i <= i + 1 for z_i with objective -1 bounded below by 0.5:
    # x = 1.5, y = 2.5, z_i = 0.5.
    x = model.addVar(obj=1.0, name="x")
    y = model.addVar(obj=2.0, name="y")
    z = model.addVars(3, lb=0.5, obj=-1.0, name="z")
    model.ModelSense = VDL.MAXIMIZE
    model.addConstr(x + y <= 4, "cap")
    model.addConstr(x - y == [-1, 1], name="band")
    family = model.addConstrs((z[i] <= i + 1 for i in range(3)), name="zc")
    model.addConstr(True, "always")
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(6.5 - 1.5)
    assert (x.X, y.X) == (pytest.approx(1.5), pytest.approx(2.5))
    assert [model.getConstrByName("zc[%d]" % i) for i in range(3)] == family.values()
    # The range variable of the band row is mirrored as the last variable.
    assert model.NumVars == 6 and len(model.getVars()) == 6


def test_false_row_makes_the_model_infeasible(model):
    x = model.addVar(obj=1.0)
    model.addConstr(x >= 1)
    model.addConstr(False, "never")
    model.optimize()
    assert model.Status in (VDL.INFEASIBLE, VDL.INF_OR_UNBD)


def test_deprecated_form_solves_like_a_comparison(model):
    x = model.addVar(obj=-1.0)
    with pytest.warns(DeprecationWarning):
        model.addConstr(2 * x, "<", 3)
    model.optimize()
    assert x.X == pytest.approx(1.5)


def solve_or_skip(model):
    try:
        model.optimize()
    except VordalError as error:
        if error.errno != NOT_SUPPORTED:
            raise
        assert "general constraint" in str(error).lower()
        pytest.skip("the engine does not solve general constraints yet: " + str(error))


def test_max_constraint_solved(model):
    # minimise z = max(x, y, 3) with x >= 1 and y >= 4: z = 4.
    x = model.addVar(lb=1.0)
    y = model.addVar(lb=4.0, ub=10.0)
    z = model.addVar(obj=1.0, ub=100.0)
    model.addGenConstrMax(z, [x, y, 3])
    solve_or_skip(model)
    assert model.Status == VDL.OPTIMAL and z.X == pytest.approx(4.0)


def test_indicator_constraint_solved(model):
    # minimise x - 2 b with x in [0, 10], y in [0, 0.5], and b = 1 forcing
    # x + y >= 2: b = 1 costs x = 1.5 (objective -0.5), b = 0 gives 0.
    b = model.addVar(vtype=VDL.BINARY, obj=-2.0)
    x = model.addVar(ub=10.0, obj=1.0)
    y = model.addVar(ub=0.5)
    model.addConstr((b == 1) >> (x + y >= 2))
    solve_or_skip(model)
    assert model.Status == VDL.OPTIMAL and model.ObjVal == pytest.approx(-0.5)
    assert (b.X, x.X) == (pytest.approx(1.0), pytest.approx(1.5))


def test_indicator_with_folded_trigger_solved(model):
    # (b + 1 == 1) >> (x >= 3) triggers at b = 0; minimise x + b: b = 1, x = 0.
    b = model.addVar(vtype=VDL.BINARY, obj=1.0)
    x = model.addVar(ub=10.0, obj=1.0)
    model.addConstr((b + 1 == 1) >> (x >= 3))
    solve_or_skip(model)
    assert model.ObjVal == pytest.approx(1.0) and (b.X, x.X) == (pytest.approx(1.0), pytest.approx(0.0))


def test_max_through_addConstr_solved(model):
    max_ = getattr(vordalpy, "max_", None)
    if max_ is None:
        pytest.skip("the general expressions (max_) are not in this build yet")
    # minimise z = max(x, y, 2) with x >= 1 and y = 3 - x: z = 2 at x in [1, 2].
    x = model.addVar(lb=1.0, ub=5.0)
    y = model.addVar(ub=5.0)
    z = model.addVar(obj=1.0, ub=100.0)
    model.addConstr(x + y == 3)
    model.addConstr(z == max_(x, y, constant=2))
    solve_or_skip(model)
    assert model.ObjVal == pytest.approx(2.0)


def test_general_constraints_kept_through_update_and_solve_attempt(model):
    """Stored constraints survive an update and an optimize call, solved or
    refused, with their data and handles unchanged."""
    x, y, z, b = (model.addVar(ub=5.0) for _ in range(4))
    b.VType = VDL.BINARY
    model.update()
    handles = [model.addGenConstrMin(z, [x, y, 2.0], name="m"), model.addGenConstrAbs(z, x, "a"),
               model.addConstr((b == 0) >> (x - y <= 1), name="i")]
    model.update()
    before = (vordalpy._bridge.VDLgetgenconstrMin(model._cmodel, 0),
              vordalpy._bridge.VDLgetgenconstrIndicator(model._cmodel, 2))
    try:
        model.optimize()
    except VordalError as error:
        assert error.errno == NOT_SUPPORTED
    assert model.getGenConstrs() == handles
    assert [g.GenConstrName for g in handles] == ["m", "a", "i"]
    assert (vordalpy._bridge.VDLgetgenconstrMin(model._cmodel, 0),
            vordalpy._bridge.VDLgetgenconstrIndicator(model._cmodel, 2)) == before
    assert before == ((0, 2, [0, 1], 2.0), (0, 3, 0, [0, 1], [1.0, -1.0], ord("<"), 1.0))
