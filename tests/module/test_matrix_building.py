"""Constraints and objectives from matrix expressions: addConstr of an
MLinExpr comparison (Model._addNDConstr), setMObjective and setObjective of
matrix expressions, up to whole models solved."""
import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import VDL, MConstr, MLinExpr, VordalError


@pytest.fixture(params=[1, 0], ids=["compact", "full"])
def keep(request, monkeypatch):
    monkeypatch.setattr(MLinExpr, "_keep_compact", request.param)
    return request.param


def rows(model):
    model.update()
    constrs = model.getConstrs()
    return (model.getA().toarray().tolist(), model.getAttr("Sense", constrs), model.getAttr("RHS", constrs),
            model.getAttr("ConstrName", constrs))


# ---- constraints ----------------------------------------------------------------------------

def test_matrix_rows_reach_the_model(keep, model):
    x = model.addMVar(3)
    A = np.array([[1.0, 0.0, 2.0], [0.0, -1.0, 3.0]])
    c = model.addConstr(A @ x + np.array([1.0, 2.0]) <= np.array([4.0, 5.0]), name="c")
    assert isinstance(c, MConstr) and c.shape == (2,)
    assert rows(model) == ([[1.0, 0.0, 2.0], [0.0, -1.0, 3.0]], ["<", "<"], [3.0, 3.0], ["c[0]", "c[1]"])
    assert [k.index for k in c.tolist()] == [0, 1]


@pytest.mark.parametrize("build, name, shape, names", [
    (lambda x, X: x + 0, "c", (3,), ["c[0]", "c[1]", "c[2]"]),
    (lambda x, X: X * 1.0, "c", (2, 2), ["c[0,0]", "c[0,1]", "c[1,0]", "c[1,1]"]),
    (lambda x, X: np.ones(3) @ x, "c", (), ["c"]),
    (lambda x, X: x.reshape(1, 3) * 1.0, "r", (1, 3), ["r[0,0]", "r[0,1]", "r[0,2]"]),
    (lambda x, X: x + 0, 7, (3,), ["7[0]", "7[1]", "7[2]"]),
    (lambda x, X: x + 0, "", (3,), ["R0", "R1", "R2"]),
])
def test_names_and_shapes(keep, model, build, name, shape, names):
    x, X = model.addMVar(3), model.addMVar((2, 2))
    c = model.addConstr(build(x, X) >= 1, name=name)
    assert c.shape == shape
    assert rows(model)[3] == names
    assert [k.index for k in np.ravel(c._constrarr)] == list(range(len(names)))


def test_constants_only_and_empty_expressions(model):
    before = rows(model)
    c = model.addConstr(MLinExpr.zeros((0, 4)) <= 1)
    assert c.shape == (0, 4) and rows(model) == before
    c = model.addConstr(MLinExpr._from_compact_affine_expr(b=np.array([1.0, 2.0])) == np.array([3.0, 5.0]))
    assert c.shape == (2,) and rows(model) == ([[], []], ["=", "="], [2.0, 3.0], ["R0", "R1"])


def test_a_variable_of_another_model_adds_nothing(env, keep):
    first, second = vp.Model("a", env), vp.Model("b", env)
    try:
        x, y = first.addMVar(2), second.addMVar(2)
        first.update(), second.update()
        with pytest.raises(VordalError) as info:
            first.addConstr(np.eye(2) @ x + np.eye(2) @ y <= 1)
        refused = (VDL.ERROR_NOT_IN_MODEL, "Var not in model")
        if keep:  # the compact expression goes to addMConstr
            assert (info.value.errno, info.value.message) == refused
        else:  # the full one's elements are refused as addLConstr refuses them
            assert (info.value.errno, info.value.message) == (0, "Invalid argument to Model.addLConstr")
            assert (info.value.__context__.errno, info.value.__context__.message) == refused
        first.update()
        assert first.NumConstrs == 0 and first.getConstrs() == []
    finally:
        first.dispose(), second.dispose()


def test_the_compact_road_leaves_the_expression_compact(model):
    x = model.addMVar(3)
    e = sp.eye(3) @ x + 1
    e._add_matmul_part(sp.eye(3), x)
    model.addConstr(e <= 2)
    lhs = (e <= 2)._lhs
    assert e._is_compact and lhs._is_compact


# ---- objectives ------------------------------------------------------------------------------

def small_lp(model):
    """max x0 + 2 x1 + 3 x2 - 1 with x0 + x1 + x2 <= 4, x1 - x0 <= 1, x2 <= 2:
    optimum 10 - 1 at (0.5, 1.5, 2)."""
    x = model.addMVar(3, ub=[10.0, 10.0, 2.0])
    model.addConstr(np.array([[1.0, 1.0, 1.0], [-1.0, 1.0, 0.0]]) @ x <= np.array([4.0, 1.0]))
    return x


@pytest.mark.parametrize("objective", [
    lambda x: np.array([1.0, 2.0, 3.0]) @ x - 1,
    lambda x: (x * np.array([1.0, 2.0, 3.0])).sum() - 1,
    lambda x: MLinExpr._from_mvar(x, force_full=True).sum(axis=()).sum() + x[1:].sum() + x[2:].sum() - 1,
], ids=["product", "sum of a product", "full sum"])
def test_matrix_objectives_reach_the_scalar_optimum(keep, env, model, objective):
    x = small_lp(model)
    model.setObjective(objective(x), VDL.MAXIMIZE)
    model.optimize()
    assert model.Status == VDL.OPTIMAL and model.ObjVal == pytest.approx(8.5)
    scalar = vp.Model("scalar", env)
    try:
        v = [scalar.addVar(ub=ub) for ub in (10.0, 10.0, 2.0)]
        scalar.addConstr(v[0] + v[1] + v[2] <= 4)
        scalar.addConstr(v[1] - v[0] <= 1)
        scalar.setObjective(v[0] + 2 * v[1] + 3 * v[2] - 1, VDL.MAXIMIZE)
        scalar.optimize()
        assert scalar.ObjVal == pytest.approx(model.ObjVal)
    finally:
        scalar.dispose()


def test_set_m_objective_linear_and_quadratic(model):
    x = model.addMVar(2)
    # min (x0 - 1)^2 + (x1 - 2)^2 = x'Ix - 2 x0 - 4 x1 + 5: optimum 0 at (1, 2)
    model.setMObjective(sp.eye(2), np.array([-2.0, -4.0]), 5.0, x, x, x)
    model.optimize()
    assert model.ObjVal == pytest.approx(0.0, abs=1e-6) and np.allclose(x.X, [1.0, 2.0], atol=1e-4)
    assert model.getQ().toarray().tolist() == [[1.0, 0.0], [0.0, 1.0]]
    # The same Q listed through reversed vectors: cleaned, same objective.
    reversed_x = x[::-1]
    model.setMObjective(np.array([[1.0, 0.0], [0.0, 1.0]]), np.array([-4.0, -2.0]), 5, reversed_x, reversed_x,
                        reversed_x, sense=VDL.MINIMIZE)
    model.optimize()
    assert model.ObjVal == pytest.approx(0.0, abs=1e-6)
    model.setMObjective(None, None, 3.0)
    model.update()
    assert model.getObjective().getConstant() == 3.0 and model.NumQNZs == 0
    model.setMObjective(np.zeros((2, 2)), None, 0.0, x, x)
    model.update()
    assert model.NumQNZs == 0


def test_v811_set_m_objective_takes_every_variable(model):
    x = model.addMVar(2, ub=1.0)
    model._v811_setMObjective(None, np.array([1.0, -1.0]))
    model.ModelSense = VDL.MAXIMIZE
    model.optimize()
    assert model.ObjVal == pytest.approx(1.0) and np.allclose(x.X, [1.0, 0.0])


@pytest.mark.parametrize("args, error, message", [
    ((None, np.ones((1, 2)), 0.0), VordalError, "'c' argument must be a 1-D array"),
    ((None, [1.0, 2.0], 0.0), AttributeError, None),
    ((None, np.ones(3), 0.0), VordalError, "Incompatible 'c' argument length"),
    ((np.ones((3, 2)), None, 0.0), VordalError, "Q and x dimensions do not match"),
    ((None, None, "text"), TypeError, None),
    ((None, None, 0.0, None, None, None, "<"), ValueError, None),
    # Entries the library refuses reach it as given, not summed with their
    # mirror entry into a NaN.
    ((np.array([[0.0, np.inf], [-np.inf, 0.0]]), None, 0.0), VordalError, "Infinity given"),
    ((sp.csr_matrix(np.array([[0.0, np.inf], [-np.inf, 0.0]])), None, 0.0), VordalError, "Infinity given"),
    ((np.array([[np.nan, 0.0], [0.0, 1.0]]), None, 0.0), VordalError, "NaN given"),
])
def test_set_m_objective_refusals_keep_the_objective(model, args, error, message):
    x = model.addMVar(2)
    model.setObjective(x.sum() + 7)
    model.update()
    with pytest.raises(error, match=message):
        model.setMObjective(*args)
    model.update()
    assert model.getObjective().getConstant() == 7.0 and model.getObjective().size() == 2


def test_set_m_objective_refuses_another_models_variables(env):
    first, second = vp.Model("a", env), vp.Model("b", env)
    try:
        first.addMVar(2)
        y = second.addMVar(2)
        with pytest.raises(VordalError, match="Var not in model"):
            first.setMObjective(None, np.ones(2), 0.0, xc=y)
        with pytest.raises(VordalError, match="Var not in model"):
            first.setMObjective(np.eye(2), None, 0.0, y, y)
    finally:
        first.dispose(), second.dispose()


def test_a_netlib_lp_rebuilt_with_matrix_comparisons(env):
    original = vp.read("/work/shared/data/models/adlittle.mps", env)
    try:
        variables, constrs = original.getVars(), original.getConstrs()
        A = original.getA()
        senses = np.array(original.getAttr("Sense", constrs))
        rhs = np.array(original.getAttr("RHS", constrs))
        rebuilt = vp.Model("rebuilt", env)
        x = rebuilt.addMVar(len(variables), lb=original.getAttr("LB", variables),
                            ub=original.getAttr("UB", variables))
        for sense, compare in (("<", lambda lhs, b: lhs <= b), (">", lambda lhs, b: lhs >= b),
                               ("=", lambda lhs, b: lhs == b)):
            chosen = senses == sense
            rebuilt.addConstr(compare(A[chosen] @ x, rhs[chosen]), name=sense)
        rebuilt.setObjective(np.array(original.getAttr("Obj", variables)) @ x, original.ModelSense)
        rebuilt.optimize()
        assert rebuilt.Status == VDL.OPTIMAL
        assert rebuilt.ObjVal == pytest.approx(225494.96316, rel=1e-8)
        assert rebuilt.NumConstrs == len(constrs) and rebuilt.NumNZs == original.NumNZs
        rebuilt.dispose()
    finally:
        original.dispose()


def stored_quadratic(model):
    """The model's quadratic objective as {(i, j): coefficient}, i <= j."""
    model.update()
    q = model.getObjective()
    terms = {}
    for k in range(q.size()):
        pair = tuple(sorted((q.getVar1(k).index, q.getVar2(k).index)))
        terms[pair] = terms.get(pair, 0.0) + q.getCoeff(k)
    return terms


def reference_quadratic(Q, left, right):
    """x_L' Q x_R as {(i, j): coefficient}, summed term by term in Python."""
    terms = {}
    for r, c in zip(*np.nonzero(Q)):
        pair = tuple(sorted((left[r], right[c])))
        terms[pair] = terms.get(pair, 0.0) + float(Q[r, c])
    return {pair: value for pair, value in terms.items() if value != 0.0}


@pytest.mark.parametrize("form", [
    lambda Q: Q,
    lambda Q: np.asfortranarray(Q.astype(np.float32)),
    lambda Q: sp.coo_matrix(Q),
    lambda Q: sp.csr_matrix(Q),
    # Every entry split in two, one of them listed twice as an explicit zero.
    lambda Q: sp.coo_matrix((np.concatenate([Q[Q != 0] / 2, Q[Q != 0] / 2, np.zeros(3)]),
                             (np.concatenate([np.nonzero(Q)[0]] * 2 + [[0, 1, 2]]),
                              np.concatenate([np.nonzero(Q)[1]] * 2 + [[2, 1, 0]]))), shape=Q.shape),
], ids=["dense", "fortran-float32", "coo", "csr", "coo-duplicates"])
@pytest.mark.parametrize("sides", ["same", "reversed", "other"])
def test_quadratic_objective_forms_match_a_term_by_term_sum(model, form, sides):
    rng = np.random.default_rng(11)
    x, y = model.addMVar(6), model.addMVar(6)
    model.update()
    Q = rng.integers(-3, 4, (6, 6)).astype(float) * (rng.random((6, 6)) < 0.6)
    Q[0, 1], Q[1, 0] = 2.0, -2.0  # x0 x1 cancels on one vector
    left, right = {"same": (x, x), "reversed": (x, x[::-1]), "other": (x, y)}[sides]
    model.setMObjective(form(Q), None, 0.0, left, right)
    expected = reference_quadratic(Q, left._idxarr().tolist(), right._idxarr().tolist())
    stored = stored_quadratic(model)
    assert stored.keys() == expected.keys()
    assert all(stored[pair] == pytest.approx(expected[pair]) for pair in expected)
