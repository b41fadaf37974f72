"""Derived models: relax, fixed, presolve, dualize, feasibility, linearize and
singleScenarioModel, their calling protocol and what the derived models
solve to."""
import pytest

from derive_support import (VDL, VordalError, add_pending_var, bridge, derived, make, objval, optimize,  # noqa: F401
                            read_shared)

INF = 1e100

# method, updates first, message when the library hands back no model, library call
METHODS = [
    ("relax", False, "Failed to create relaxation", "VDLrelaxmodel"),
    ("fixed", False, "Failed to create fixed model", "VDLfixmodel"),
    ("presolve", True, "Unable to create presolved model", "VDLpresolvemodel"),
    ("dualize", True, "Unable to create dual model", "VDLdualmodel"),
    ("feasibility", False, "Failed to create feasibility model", "VDLfeasibility"),
    ("linearize", False, "Failed to create linearized model", "VDLlinearizemodel"),
    ("singleScenarioModel", False, "Failed to create single scenario model", "VDLsinglescenariomodel"),
]
NAMES = [m[0] for m in METHODS]


@pytest.fixture
def ready(make):
    """An LP every derivation accepts: max 3x + 2y, x + y <= 4, x + 3y <= 6,
    x <= 3 (optimum 11), with one scenario."""
    m = make([3.0, 2.0], [({0: 1.0, 1: 1.0}, "<", 4.0), ({0: 1.0, 1: 3.0}, "<", 6.0)], ub=[3.0, INF], sense=-1)
    m.setAttr("NumScenarios", 1)
    m.update()
    return m


# ------------------------------------------------------------- the protocol


@pytest.mark.parametrize("method, updates, message, call", METHODS, ids=NAMES)
def test_update_first_and_environment(ready, env, derived, method, updates, message, call):
    add_pending_var(ready)
    result = derived(getattr(ready, method)())
    assert ready.NumVars == (3 if updates else 2)
    assert type(result) is type(ready) and result._cmodel is not ready._cmodel
    assert result._uenv is env
    assert result.NumVars >= 1
    # The derived model is the model's own: freeing the source leaves it whole.
    ready.dispose()
    assert optimize(result) == VDL.OPTIMAL


@pytest.mark.parametrize("method, updates, message, call", METHODS, ids=NAMES)
def test_no_model_from_the_library(ready, monkeypatch, method, updates, message, call):
    monkeypatch.setattr(bridge, call, lambda cmodel: (0, None))
    with pytest.raises(VordalError) as info:
        getattr(ready, method)()
    assert (info.value.errno, info.value.message) == (-1, message)


@pytest.mark.parametrize("method", NAMES)
def test_disposed_model_refused(ready, method):
    ready.dispose()
    with pytest.raises(VordalError) as info:
        getattr(ready, method)()
    assert (info.value.errno, info.value.message) == (0, "Model has already been freed")


def test_adopted_model_keeps_no_user_env(make, derived):
    m = make([1.0], [({0: 1.0}, ">", 1.0)], owner=None)
    result = derived(m.relax())
    assert result._uenv is None and objval(result) == pytest.approx(1.0)


@pytest.mark.parametrize("with_env", [True, False], ids=["user env", "no user env"])
def test_failure_message(make, env, with_env):
    """The library's message reaches the error from the user environment, or
    from the model when there is none."""
    m = make([1.0], [({0: 1.0}, ">", 0.5)], vtype=b"I", owner=env if with_env else None)
    with pytest.raises(VordalError) as info:
        m.dualize()
    assert info.value.errno == VDL.ERROR_NOT_FOR_MIP
    assert info.value.message == "Unable to form the dual of a MIP model"
    assert bridge.VDLgetmerrormsg(m._cmodel).decode() == info.value.message
    if with_env:
        assert bridge.VDLgeterrormsg(env._cenv).decode() == info.value.message


@pytest.mark.parametrize("method, setup, errno, message", [
    ("dualize", dict(obj=[1.0, 1.0], q=[(0, 0, 1.0)]), VDL.ERROR_NOT_SUPPORTED,
     "Only linear programs can be dualized (the model has quadratic or piecewise-linear terms, several objectives, "
     "SOS or general constraints)"),
    ("fixed", dict(obj=[1.0, 1.0], vtype=b"IC"), VDL.ERROR_DATA_NOT_AVAILABLE, "No solution available to fix the model at"),
    ("singleScenarioModel", dict(obj=[1.0, 1.0]), VDL.ERROR_INVALID_ARGUMENT, "The model has no scenarios"),
    ("presolve", dict(obj=[1.0, 1.0], rows=[({0: 1.0, 1: 1.0}, ">", 5.0)], ub=[1.0, 1.0]), VDL.ERROR_INVALID_ARGUMENT,
     "Presolve found the model infeasible or unbounded"),
])
def test_refusals(make, method, setup, errno, message):
    m = make(**setup)
    before = (m.NumVars, m.NumConstrs)
    with pytest.raises(VordalError) as info:
        getattr(m, method)()
    assert (info.value.errno, info.value.message) == (errno, message)
    assert (m.NumVars, m.NumConstrs) == before


def test_pending_changes_are_not_derived(ready, derived):
    """Derivations that do not update read the model as of its last update."""
    add_pending_var(ready)
    assert bridge.VDLsetdblattrelement(ready._cmodel, b"UB", 0, 1.0) == 0
    for method in ("feasibility", "linearize", "fixed"):
        result = derived(getattr(ready, method)())
        assert (result.NumVars, result.getAttr("UB", result.getVars())[0]) == (2, 3.0)


def test_relaxation_holds_pending_changes_as_a_copy_does(model, derived):
    x = model.addVar(vtype="I", ub=3.5, obj=-1.0)
    model.update()
    y = model.addVar(vtype="I", ub=4.5, obj=-1.0)
    model.addConstr(x + y <= 6.5)
    x.UB = 2.0
    relaxed, copied = derived(model.relax()), derived(model.copy())
    for m in (relaxed, copied):
        assert (m.NumVars, m.NumConstrs) == (2, 1)
    relaxed.optimize()
    # By hand: x + y <= 6.5 with x <= 2, y <= 4.5, minimising -x - y gives -6.5.
    assert relaxed.ObjVal == pytest.approx(-6.5)
    assert (model.NumVars, model.NumConstrs, x.UB) == (1, 0, 3.5)


# ------------------------------------------------- what the models solve to

# (obj, rows, lb, ub, sense, constant, optimum): LPs with every kind of row
# side and bound, optimum known by hand.
LPS = {
    "max, <= rows, upper bound": ([3.0, 2.0], [({0: 1, 1: 1}, "<", 4.0), ({0: 1, 1: 3}, "<", 6.0)], None, [3.0, INF], -1,
                                  0.0, 11.0),
    "min, >= and = rows": ([2.0, 3.0], [({0: 1, 1: 1}, ">", 2.0), ({0: 1, 1: -1}, "=", 0.0)], None, None, 1, 0.0, 5.0),
    "range row, free and negative bounds": ([1.0, 1.0], [({0: 1, 1: -1}, "R", (1.0, 2.0)), ({0: 1, 1: 2}, ">", 1.0)],
                                            [-3.0, -INF], [5.0, INF], 1, 0.0, 1.0),
    "fixed variable, nonzero bound, constant": ([1.0, 2.0], [({0: 1, 1: 1}, ">", 4.0)], [2.0, 1.0], [2.0, 4.0], 1, 5.0,
                                                11.0),
    "max, nonpositive variable": ([-1.0, 1.0], [({0: 1, 1: 1}, "<", 3.0), ({0: 1}, ">", -1.0)], [-INF, 0.0], [0.0, 2.0],
                                  -1, 0.0, 3.0),
}


@pytest.mark.parametrize("case", list(LPS))
def test_dual_optimum_equals_primal(make, derived, case):
    obj, rows, lb, ub, sense, constant, optimum = LPS[case]
    primal = make(obj, rows, lb=lb, ub=ub, sense=sense, constant=constant)
    dual = derived(primal.dualize())
    assert dual.ModelSense == -sense
    assert objval(primal) == pytest.approx(optimum)
    assert objval(dual) == pytest.approx(optimum)


def test_dual_of_a_netlib_lp(env, derived):
    primal = derived(read_shared(env, "afiro.mps"))
    dual = derived(primal.dualize())
    assert objval(dual) == pytest.approx(objval(primal), rel=1e-7)
    assert objval(primal) == pytest.approx(-464.7531, rel=1e-6)


@pytest.fixture
def knapsack(make):
    """max 5a + 4b + 3c, 2a + 3b + c <= 4.5, 4a + b + 2c <= 11,
    3a + 4b + 2c <= 8, integers: optimum 12 (c = 4), against 12.5 for its
    relaxation."""
    return make([5.0, 4.0, 3.0], [({0: 2, 1: 3, 2: 1}, "<", 4.5), ({0: 4, 1: 1, 2: 2}, "<", 11.0),
                                  ({0: 3, 1: 4, 2: 2}, "<", 8.0)], vtype=b"III", sense=-1)


def test_relaxed_milp_bounds_the_milp(knapsack, derived):
    relaxed = derived(knapsack.relax())
    assert relaxed.IsMIP == 0 and knapsack.IsMIP == 1
    assert set(relaxed.getAttr("VType", relaxed.getVars())) == {"C"}
    milp, lp = objval(knapsack), objval(relaxed)
    assert lp >= milp - 1e-9
    assert (milp, lp) == (pytest.approx(12.0), pytest.approx(12.5))


def test_relax_keeps_the_binary_box_and_the_semicontinuous_hull(make, derived):
    m = make([1.0, 1.0, 1.0], lb=[-5.0, 2.0, 0.0], ub=[7.0, 6.0, 1.0], vtype=b"BSC")
    r = derived(m.relax())
    assert r.getAttr("LB", r.getVars()) == [0.0, 0.0, 0.0]
    assert r.getAttr("UB", r.getVars()) == [1.0, 6.0, 1.0]


def test_fixed_model_reproduces_the_incumbent_and_gives_duals(knapsack, derived):
    incumbent = objval(knapsack)
    x = knapsack.getAttr("X", knapsack.getVars())
    fixed = derived(knapsack.fixed())
    assert fixed.IsMIP == 0
    assert fixed.getAttr("LB", fixed.getVars()) == [round(v) for v in x] == fixed.getAttr("UB", fixed.getVars())
    assert objval(fixed) == pytest.approx(incumbent)
    assert len(fixed.getAttr("Pi", fixed.getConstrs())) == 3
    assert fixed.getAttr("X", fixed.getVars()) == pytest.approx(x)


def test_fixed_leaves_continuous_variables_free(make, derived):
    """min i + 2y, i + y >= 2.5, i integer in [0, 2]: i = 2, y = 0.5; with i
    fixed, y's row has the dual 2."""
    m = make([1.0, 2.0], [({0: 1, 1: 1}, ">", 2.5)], ub=[2.0, INF], vtype=b"IC")
    assert objval(m) == pytest.approx(3.0)
    fixed = derived(m.fixed())
    assert fixed.getAttr("UB", fixed.getVars()) == [2.0, float("inf")]
    assert objval(fixed) == pytest.approx(3.0)
    assert fixed.getAttr("Pi", fixed.getConstrs()) == [pytest.approx(2.0)]


@pytest.mark.parametrize("name, optimum", [("afiro.mps", -464.7531), ("p0548.mps", 8691.0)])
def test_presolved_model_keeps_the_optimum(env, derived, name, optimum):
    m = derived(read_shared(env, name))
    m.Params.Presolve = 0  # the solves' setting: presolve() presolves all the same
    p = derived(m.presolve())
    assert p.NumVars + p.NumConstrs < m.NumVars + m.NumConstrs
    assert p.IsMIP == m.IsMIP
    assert set(p.getAttr("VarName", p.getVars())) <= set(m.getAttr("VarName", m.getVars()))
    assert objval(p) == pytest.approx(optimum, rel=1e-6)


@pytest.mark.parametrize("q", [[], [(0, 0, -1.0)]], ids=["LP", "QP"])
def test_presolved_maximisation_keeps_its_sense(make, derived, q):
    """max x + 2y (- x^2), x + y <= 5, x and y in [0, 4]: by hand 9 at
    (1, 4) (the QP: 8.25 at (0.5, 4)); the presolved model is the same
    maximisation with the same optimum."""
    m = make([1.0, 2.0], [({0: 1, 1: 1}, "<", 5.0)], ub=[4.0, 4.0], sense=-1, q=q)
    optimum = 8.25 if q else 9.0
    assert objval(m) == pytest.approx(optimum)
    p = derived(m.presolve())
    assert p.ModelSense == VDL.MAXIMIZE
    assert objval(p) == pytest.approx(optimum)


def test_feasibility_model_has_no_objective(make, derived):
    m = make([1.0, -2.0], [({0: 1, 1: 1}, ">", 1.0)], ub=[4.0, 4.0], constant=7.0, q=[(0, 0, 1.0)])
    f = derived(m.feasibility())
    assert f.getAttr("Obj", f.getVars()) == [0.0, 0.0]
    assert (f.NumQNZs, f.ObjCon) == (0, 0.0)
    assert objval(f) == 0.0
    assert sum(f.getAttr("X", f.getVars())) >= 1.0 - 1e-9


def test_linearized_miqp_solves_to_its_optimum(make, derived):
    """max b1 b2 + 2 b1 y - b2 with b1, b2 binary, y in [0, 3] and
    b1 + b2 <= 1.5 (so at most one of them is 1): b1 = 1, y = 3 gives 6."""
    m = make([0.0, -1.0, 0.0], [({0: 1, 1: 1}, "<", 1.5)], ub=[1.0, 1.0, 3.0], vtype=b"BBC", sense=-1,
             q=[(0, 1, 1.0), (0, 2, 2.0)])
    lin = derived(m.linearize())
    assert (lin.NumQNZs, lin.NumVars, lin.NumConstrs) == (0, 5, 9)
    assert objval(lin) == pytest.approx(6.0)


def test_linearize_keeps_products_it_cannot_replace(make, derived):
    """x * y of two continuous variables and b * z with z unbounded stay; b^2
    becomes b."""
    m = make([0.0, 0.0, 0.0, 0.0], q=[(0, 1, 1.0), (2, 3, 1.0), (2, 2, 4.0)], vtype=b"CCBC")
    lin = derived(m.linearize())
    assert (lin.NumQNZs, lin.NumVars) == (2, 4)
    assert lin.getAttr("Obj", lin.getVars()) == [0.0, 0.0, 4.0, 0.0]


def test_linearize_folds_a_square_into_the_pwl_term_it_replaces(make, derived):
    """min f(b) - 5 b^2 with f 1 or 4 at its jump at 0 and level at 4 beyond
    it: b^2 becomes b, which goes into b's term (the term replaces b's
    coefficient), the level beyond the jump included: -1 at b = 1."""
    m = make([0.0], vtype=b"B", q=[(0, 0, -5.0)])
    m.setPWLObj(m.getVars()[0], [0, 0], [1, 4])
    m.update()
    assert objval(m) == pytest.approx(-1.0)
    lin = derived(m.linearize())
    assert (lin.NumQNZs, lin.getVars()[0].Obj) == (0, 0.0)
    assert objval(lin) == pytest.approx(-1.0)

def test_linearize_turns_a_binary_quadratic_constraint_linear(make, derived):
    m = make([1.0, 1.0], vtype=b"BB", sense=-1)
    code = bridge.VDLaddqconstr(m._cmodel, 1, [0], [1.0], 1, [0], [1], [1.0], b"<", 1.0, b"q")
    assert code == 0
    m.update()
    lin = derived(m.linearize())
    assert (lin.NumQConstrs, lin.NumConstrs) == (0, 5)
    assert lin.getAttr("ConstrName", lin.getConstrs())[-1] == "q"
    # x0 + x0 x1 <= 1 with both binary: x0 = x1 = 1 is cut off.
    assert objval(lin) == pytest.approx(1.0)


def test_single_scenario_model(ready, derived):
    ready.setAttr("ScenNUB", ready.getVars()[:1], [1.0])
    ready.setAttr("ScenNObj", ready.getVars()[1:], [5.0])
    ready.update()
    s = derived(ready.singleScenarioModel())
    assert s.getAttr("UB", s.getVars()) == [1.0, float("inf")]
    assert s.getAttr("Obj", s.getVars()) == [3.0, 5.0]
    assert s.NumScenarios == 0
    # max 3x + 5y, x <= 1, x + 3y <= 6, x + y <= 4: y = 5/3, x = 1.
    assert objval(s) == pytest.approx(3.0 + 25.0 / 3.0)
    ready.Params.ScenarioNumber = 1
    with pytest.raises(VordalError) as info:
        ready.singleScenarioModel()
    assert info.value.message == "ScenarioNumber 1 is beyond the model's 1 scenarios"
