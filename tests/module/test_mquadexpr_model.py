"""Matrix quadratic expressions in a model: addMQConstr, quadratic matrix
comparisons through addConstr, and quadratic matrix objectives, each solved
and compared with values known by hand."""
import math

import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import VDL, MQConstr, MQuadExpr, QConstr, VordalError

INF = VDL.INFINITY


def qc_terms(model, qc):
    """The quadratic terms of a quadratic constraint as sorted (coefficient, i, j)."""
    row = model.getQCRow(qc)
    return sorted((row.getCoeff(k), row.getVar1(k).index, row.getVar2(k).index) for k in range(row.size()))


# ---- addMQConstr ------------------------------------------------------------------------

def test_ball_constraint_from_matrix_data_solves(model):
    # min -x - y, x^2 + y^2 <= 2: x = y = 1
    x = model.addMVar(2, lb=-INF)
    model.setObjective(-x.sum())
    qc = model.addMQConstr(np.eye(2), None, VDL.LESS_EQUAL, 2.0, x, x, name="ball")
    assert isinstance(qc, QConstr) and qc._qconstrno == -1 and repr(qc) == "<vordal.QConstr Not Yet Added>"
    model.optimize()
    assert model.Status == VDL.OPTIMAL and np.allclose(x.X, [1.0, 1.0], atol=1e-5)
    assert qc.QCName == "ball" and qc._qconstrno == 0


def test_matrix_constraint_with_both_parts_solves(model):
    # min -y, x^2 + 2xy + y^2 + x - y <= 4 with x = 1: y^2 + y - 2 <= 0, y <= 1
    x = model.addMVar(2, lb=-INF)
    model.setObjective(-1.0 * x[1:2].sum())
    model.addConstr(x[0:1] == 1)
    Q = sp.coo_matrix(np.array([[1.0, 2.0], [0.0, 1.0]]))
    model.addMQConstr(Q, np.array([1.0, -1.0]), "<", np.array([4.0]), x, x, x)
    model.optimize()
    assert np.allclose(x.X, [1.0, 1.0], atol=1e-5)


def test_quadratic_part_is_always_merged(model):
    x = model.addMVar(2)
    model.update()
    # Three stored entries on two positions, variables in increasing order.
    Q = sp.coo_matrix(([1.0, 2.0, 3.0], ([0, 0, 1], [1, 1, 1])), shape=(2, 2))
    qc = model.addMQConstr(Q, None, VDL.LESS_EQUAL, 1.0, x, x)
    model.update()
    first, second = x.tolist()
    assert qc_terms(model, qc) == [(3.0, first.index, second.index), (3.0, second.index, second.index)]


@pytest.mark.parametrize("Q, c", [(None, np.array([1.0, 2.0])), (None, None), (sp.coo_matrix((2, 2)), None)],
                         ids=["linear only", "neither", "empty Q"])
def test_constraints_without_a_quadratic_part(model, Q, c):
    x = model.addMVar(2)
    qc = model.addMQConstr(Q, c, VDL.LESS_EQUAL, 3.0, x, x, x)
    model.update()
    assert model.NumQConstrs == 1 and model.getQCRow(qc).size() == 0 and qc.QCRHS == 3.0


@pytest.mark.parametrize("call, error", [
    (lambda m, x: m.addMQConstr(np.eye(2), None, "<", np.ones(2), x, x), ValueError),
    (lambda m, x: m.addMQConstr(np.eye(2), None, "<=", 1.0, x, x), ValueError),
    (lambda m, x: m.addMQConstr(np.eye(2), None, 1, 1.0, x, x), TypeError),
    (lambda m, x: m.addMQConstr(np.eye(2), None, "<", 1.0, x, x, name=None), TypeError),
    (lambda m, x: m.addMQConstr(np.eye(3), None, "<", 1.0, x, x), VordalError),
    (lambda m, x: m.addMQConstr(None, np.ones((1, 2)), "<", 1.0, xc=x), VordalError),
    (lambda m, x: m.addMQConstr(None, np.ones(3), "<", 1.0, xc=x), VordalError),
    (lambda m, x: m.addMQConstr(np.eye(2), None, "<", "abc", x, x), ValueError),
], ids=["rhs of two", "long sense", "int sense", "None name", "Q shape", "2-D c", "c length", "text rhs"])
def test_refused_constraints_add_nothing(model, call, error):
    x = model.addMVar(2)
    model.update()
    with pytest.raises(error):
        call(model, x)
    model.update()
    assert model.NumQConstrs == 0 and model.getQConstrs() == []


def test_accepted_forms_of_sense_rhs_and_name(model):
    x = model.addMVar(2)
    handles = [model.addMQConstr(np.eye(2), None, b"<", np.array(2.0), x, x),
               model.addMQConstr(np.eye(2), None, ">", "1.5", x, x, name=b"lower")]
    assert [q._qconstrno for q in handles] == [-1, -1]
    model.update()
    assert [q._qconstrno for q in handles] == [0, 1] and model.getQConstrs() == handles
    assert [q.QCSense for q in handles] == ["<", ">"] and handles[1].QCRHS == 1.5 and handles[1].QCName == "lower"


# ---- quadratic matrix comparisons -----------------------------------------------------------

def test_compact_comparison_goes_through_one_constraint(model):
    x = model.addMVar(3, lb=-INF)
    model.update()
    constrs = model.addConstr(MQuadExpr.zeros((1, 1)) + x @ np.eye(3) @ x - 4 <= 0, name="q")
    assert isinstance(constrs, MQConstr) and constrs.shape == (1, 1)
    model.update()
    assert constrs.QCName.tolist() == [["q[0,0]"]] and constrs.QCRHS.tolist() == [[4.0]]
    model.setObjective(-x.sum())
    model.optimize()
    # min -sum x, |x|^2 <= 4: x_i = 2 / sqrt 3
    assert np.allclose(x.X, 2 / math.sqrt(3), atol=1e-5)


def test_full_comparison_adds_one_constraint_per_element(model):
    x = model.addMVar(2, lb=-INF)
    y = model.addMVar(2, lb=-INF)
    constrs = model.addConstr(x * x + y * y <= np.array([1.0, 4.0]), name="disc")
    assert constrs.shape == (2,)
    model.setObjective(-x.sum() - y.sum())
    model.optimize()
    # each (x_i, y_i) on a circle of radius r_i: x_i = y_i = r_i / sqrt 2
    r = np.array([1.0, 2.0]) / math.sqrt(2)
    assert np.allclose(x.X, r, atol=1e-5) and np.allclose(y.X, r, atol=1e-5)
    assert constrs.QCName.tolist() == ["disc[0]", "disc[1]"]
    assert np.allclose((x * x + y * y).getValue(), [1.0, 4.0], atol=1e-4)


def test_empty_and_unnamed_comparisons(model):
    x = model.addMVar(2)
    empty = model.addConstr(x[0:0] * x[0:0] <= 1)
    assert empty.shape == (0,)
    unnamed = model.addConstr(x @ x <= 1)
    model.update()
    assert unnamed.shape == () and model.NumQConstrs == 1


def test_compact_comparison_with_a_full_linear_part(model):
    x = model.addMVar(2, lb=-INF)
    model.update()
    e = x @ x
    e._ndle._convert_to_full()
    e += 2 * x[0].item() + x[0].item()
    model.addConstr(e <= 1)
    model.update()
    row = model.getQCRow(model.getQConstrs()[0]).getLinExpr()
    assert row.size() == 1 and row.getCoeff(0) == 3.0


# ---- quadratic matrix objectives ------------------------------------------------------------

def test_convex_qp_reaches_the_kkt_optimum(model):
    rng = np.random.default_rng(3)
    n = 5
    M = rng.normal(size=(n, n))
    Q = M @ M.T + n * np.eye(n)
    c = rng.normal(size=n)
    A = np.ones((1, n))
    b = np.array([-1.0])
    # min x'Qx + c'x s.t. sum x <= -1: the unconstrained optimum violates the
    # row, so it is active: [2Q A'; A 0] [x; l] = [-c; b].
    assert A @ np.linalg.solve(2 * Q, -c) > b
    kkt = np.block([[2 * Q, A.T], [A, np.zeros((1, 1))]])
    expected = np.linalg.solve(kkt, np.concatenate([-c, b]))[:n]
    x = model.addMVar(n, lb=-INF)
    model.setObjective(x @ Q @ x + c @ x)
    model.addConstr(A @ x <= b)
    model.optimize()
    assert model.Status == VDL.OPTIMAL and np.allclose(x.X, expected, atol=1e-5)
    assert np.isclose(model.ObjVal, expected @ Q @ expected + c @ expected, atol=1e-6)
    assert np.isclose((x @ Q @ x + c @ x).getValue(), model.ObjVal, atol=1e-6)


def portfolio(env, matrix_form):
    # min w' S w - mu' w, sum w = 1, w >= 0: the same model in two notations
    S = np.array([[0.04, 0.006, 0.0], [0.006, 0.09, 0.012], [0.0, 0.012, 0.16]])
    mu = np.array([0.1, 0.15, 0.2])
    m = vp.Model("portfolio", env)
    if matrix_form:
        w = m.addMVar(3)
        m.setObjective(w @ S @ w - mu @ w)
        m.addConstr(w.sum() == 1)
    else:
        w = [m.addVar() for _ in range(3)]
        m.setObjective(vp.quicksum(S[i, j] * w[i] * w[j] for i in range(3) for j in range(3))
                       - vp.quicksum(mu[i] * w[i] for i in range(3)))
        m.addConstr(vp.quicksum(w) == 1)
    m.optimize()
    return m, np.array(m.getAttr("X", m.getVars()))


def test_portfolio_in_matrix_and_scalar_form_agree(env):
    matrix_model, matrix_w = portfolio(env, True)
    scalar_model, scalar_w = portfolio(env, False)
    assert np.allclose(matrix_w, scalar_w, atol=1e-6)
    assert np.isclose(matrix_model.ObjVal, scalar_model.ObjVal)
    assert np.allclose(matrix_model.getQ().toarray(), scalar_model.getQ().toarray())
    assert np.isclose(matrix_w.sum(), 1.0)
    matrix_model.dispose()
    scalar_model.dispose()


def test_full_quadratic_objective_of_one_element(model):
    x = model.addMVar(2, lb=-INF)
    e = (x * x).sum() - 2 * x.sum()
    assert not e._is_compact
    model.setObjective(e)
    model.optimize()
    assert np.allclose(x.X, [1.0, 1.0], atol=1e-5) and np.isclose(e.getValue(), -2.0)


def test_a_failing_element_keeps_the_rows_added_before_it(model, env):
    other = vp.Model("other", env)
    x = model.addMVar(2)
    stranger = other.addVar()
    model.update()
    other.update()
    e = x * x
    e._qearr[1].add(stranger * stranger)
    with pytest.raises(VordalError):
        model.addConstr(e <= 1, name="q")
    model.update()
    assert model.NumQConstrs == 1 and [q.QCName for q in model.getQConstrs()] == ["q[0]"]
    other.dispose()
