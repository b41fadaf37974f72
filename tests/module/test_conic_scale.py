"""The conic interior-point method on the kinds of continuous convex model it
takes at scale (conic_scale_support.py), at sizes that solve in about a
second: each ends OPTIMAL, its answer certified by its duals, at the optimum
cvxpy with Clarabel gives the same model (tolerances 1e-10, computed once),
on the road the model belongs to.  Each solve runs in its own interpreter.
Speed is measured in bench/conic_vs_clarabel.py, not here."""
import json
import pathlib

import pytest

from vordalpy import VDL

SUPPORT = pathlib.Path(__file__).resolve().parent

CHILD = """
import json, sys
sys.path.insert(0, {support!r})
from conic_scale_support import solve
print(json.dumps(solve({kind!r}, {size!r}, {params!r}, {log!r})))
"""

CONES = "Engine: conic interior point (continuous convex quadratic constraints or cones)"


def solved(run_python, tmp_path, kind, size, params=None):
    code = CHILD.format(support=str(SUPPORT), kind=kind, size=size, params=params or {},
                        log=str(tmp_path / "run.log"))
    return json.loads(run_python(code).stdout.strip().splitlines()[-1])


@pytest.mark.parametrize("kind, size, optimum, engine", [
    # One cone of 451 members: beyond what once went to SCIP.
    ("portfolio", 450, 0.1574464187707624, CONES),
    ("factor", 2000, 0.08497224279361874, CONES),
    ("norms", 300, 241.89326843663287, CONES),
    ("robust", 200, 24.487208889862767, CONES),
    ("control", 600, 3.096825783128984,
     "Engine: conic interior point (continuous convex QP of 1802 columns and 1805 rows: interior point first)"),
    ("sparseqp", 2500, -228.27494440365382,
     "Engine: conic interior point (continuous convex QP of 2500 columns and 250 rows: interior point first)"),
])
def test_models_at_scale_end_optimal_at_the_reference(run_python, tmp_path, kind, size, optimum, engine):
    result = solved(run_python, tmp_path, kind, size)
    assert result["status"] == VDL.OPTIMAL
    assert result["objective"] == pytest.approx(optimum, rel=1e-6, abs=1e-7)
    assert result["engine"] == engine


@pytest.mark.parametrize("lb", [-1e20, -VDL.INFINITY], ids=["1e20", "infinity"])
def test_columns_bounded_by_1e20_are_free(run_python, tmp_path, lb):
    from conic_scale_support import free_columns_optimum
    result = solved(run_python, tmp_path, "free_columns", (200, lb))
    assert result["status"] == VDL.OPTIMAL
    assert result["objective"] == pytest.approx(free_columns_optimum(200), rel=1e-7)


LP = "Engine: conic interior point (continuous convex LP with Method=2 (barrier): interior point first)"
QP = "Engine: conic interior point (continuous convex QP with Method=2 (barrier): interior point first)"


@pytest.mark.parametrize("quadratic, engine, optimum", [(False, LP, -2.75), (True, QP, -0.5)], ids=["LP", "QP"])
def test_barrier_method_sends_lps_and_qps_to_the_conic_method(model, tmp_path, quadratic, engine, optimum):
    # min -x - y (+ x^2 + y^2) over x + 2y <= 4, 3x + y <= 6, 0 <= x, y <= 1.5:
    # the LP's optimum is at x = 1.5 (its bound), y = 1.25; the QP's at x = y = 1/2.
    model.Params.LogFile = str(tmp_path / "run.log")
    model.Params.OutputFlag = 1
    model.Params.LogToConsole = 0
    model.Params.Method = 2
    x = model.addVar(ub=1.5)
    y = model.addVar(ub=1.5)
    model.addConstr(x + 2 * y <= 4)
    model.addConstr(3 * x + y <= 6)
    model.setObjective(-x - y + (x * x + y * y if quadratic else 0))
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(optimum, abs=1e-7)
    log = (tmp_path / "run.log").read_text()
    assert next(line for line in log.splitlines() if line.startswith("Engine: ")) == engine


def test_a_convex_quadratic_row_over_many_columns(model):
    # min c'x over x'Qx <= 1, Q = I + the differences of a chain of 800
    # columns (tridiagonal): a convex row, no cone, factored sparsely; its
    # optimum is -sqrt(c' Q^-1 c) at x = -Q^-1 c / sqrt(c' Q^-1 c).
    import numpy as np
    import scipy.sparse
    n = 800
    c = np.random.default_rng(5).standard_normal(n)
    d = scipy.sparse.diags([np.ones(n - 1), -np.ones(n - 1)], [0, 1], shape=(n - 1, n))
    q = (scipy.sparse.identity(n) + d.T @ d).tocsr()
    x = model.addMVar(n, lb=-VDL.INFINITY)
    model.addConstr(x @ q @ x <= 1.0)
    model.setObjective(c @ x)
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(-np.sqrt(c @ np.linalg.solve(q.toarray(), c)), rel=1e-7)


# A 1,841-column SOCP, 458 cones, beside a column that no row or cone
# reaches and whose cost improves without limit (seed 1000038 of the
# campaign's large-continuous kind; Clarabel certifies it unbounded): the
# method runs away along the ray, its last point holds no row, and the model
# ends UNBOUNDED on a point found without the objective, long before
# TimeLimit (SCIP, searching for a point, took all of it).
def test_unbounded_socp_ends_unbounded(run_python):
    code = f"""
import sys
sys.path.insert(0, {str(SUPPORT)!r})
import large_continuous_support as support
print(support.solve_vordal(support.large_model(1000038), time_limit=60)[0])
"""
    assert run_python(code).stdout.split()[-1] == str(VDL.UNBOUNDED)
