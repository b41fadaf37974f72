"""Continuous convex models of the kinds the conic interior-point method
takes at scale, small enough to solve in about a second, built from seeded
NumPy data (test_conic_scale.py).  Each builder writes its model into a
vordalpy model; solve(kind, size, params) returns the status, the objective
and the engine line of the log."""
import numpy as np

import vordalpy as vp
from vordalpy import VDL


def portfolio(m, n):
    """A chance-constrained portfolio: one cone y'y <= t^2 of n + 1 members
    with y = L'x, L a dense Cholesky factor."""
    rng = np.random.default_rng(n)
    mu = rng.uniform(0.02, 0.16, n)
    f = rng.normal(size=(n, 5)) * 0.05
    L = np.linalg.cholesky(f @ f.T + np.diag(rng.uniform(0.002, 0.02, n)))
    x = m.addMVar(n, lb=0, ub=max(0.05, 2.0 / n))
    y = m.addMVar(n, lb=-VDL.INFINITY)
    t = m.addMVar(1, lb=0)
    m.addConstr(x.sum() == 1)
    m.addConstr(y == L.T @ x)
    m.addConstr(y @ y <= t * t)
    m.addConstr(mu @ x - 1.6448536269514722 * t >= 0)
    m.setObjective(mu @ x, VDL.MAXIMIZE)


def factor(m, n, k=20):
    """A factor-model portfolio: one cone f'f + e'e <= t^2 of n + k members."""
    rng = np.random.default_rng(n + 1)
    mu, F, D = rng.uniform(0.0, 0.1, n), rng.normal(size=(n, k)) * 0.1, np.sqrt(rng.uniform(0.01, 0.04, n))
    x = m.addMVar(n, lb=0)
    f = m.addMVar(k, lb=-VDL.INFINITY)
    e = m.addMVar(n, lb=-VDL.INFINITY)
    t = m.addMVar(1, lb=0)
    m.addConstr(x.sum() == 1)
    m.addConstr(f == F.T @ x)
    m.addConstr(e == D * x)
    m.addConstr(f @ f + e @ e <= t * t)
    m.setObjective(mu @ x - t.sum(), VDL.MAXIMIZE)


def norms(m, count):
    """The shortest path through boxes of side 0.6 around a random walk in
    the plane, its ends fixed: a sum of `count` two-dimensional norms."""
    rng = np.random.default_rng(count)
    q = np.cumsum(rng.normal(size=(count + 1, 2)), axis=0)
    lb, ub = q - 0.3, q + 0.3
    lb[0] = ub[0] = q[0]
    lb[-1] = ub[-1] = q[-1]
    p = m.addMVar(q.shape, lb=lb, ub=ub)
    y = m.addMVar((count, 2), lb=-VDL.INFINITY)
    t = m.addMVar(count, lb=0)
    m.addConstr(y == p[1:, :] - p[:-1, :])
    for i in range(count):
        m.addConstr(y[i] @ y[i] <= t[i] * t[i])
    m.setObjective(t.sum(), VDL.MINIMIZE)


def control(m, steps):
    """A double integrator driven from rest at 0 to rest at 10 in time 8 with
    bounded force and speed, least force and speed squared."""
    dt = 8.0 / steps
    A, B = np.array([[1.0, dt], [0.0, 1.0]]), np.array([0.5 * dt * dt, dt])
    x = m.addMVar((steps + 1, 2), lb=-VDL.INFINITY)
    u = m.addMVar(steps, lb=-1.2, ub=1.2)
    m.addConstr(x[0, :] == np.array([0.0, 0.0]))
    m.addConstr(x[steps, :] == np.array([10.0, 0.0]))
    m.addConstr(x[1:, :] == x[:-1, :] @ A.T + u[:, None] * B[None, :])
    m.addConstr(x[:, 1] <= 1.8)
    m.setObjective(dt * (u @ u) + 0.05 * dt * (x[:, 1] @ x[:, 1]), VDL.MINIMIZE)


def sparse_rows(rng, rows, n, per_row):
    """A dense array of `rows` rows with `per_row` entries in [0, 1) each."""
    a = np.zeros((rows, n))
    for i in range(rows):
        a[i, rng.choice(n, per_row, replace=False)] = rng.random(per_row)
    return a


def sparseqp(m, n):
    """x'(F'F + 0.1 I)x + c'x over the unit box with n / 10 rows A x <= b."""
    import scipy.sparse
    rng = np.random.default_rng(n + 2)
    F = scipy.sparse.csr_matrix(sparse_rows(rng, n, n, 3))
    A = scipy.sparse.csr_matrix(sparse_rows(rng, n // 10, n, 10))
    c = np.where(rng.random(n) < 0.3, -1.0, 0.2)
    x = m.addMVar(n, lb=0, ub=1)
    m.addConstr(A @ x <= 0.5 * np.asarray(A.sum(axis=1)).ravel())
    m.setObjective(x @ (F.T @ F + 0.1 * scipy.sparse.identity(n)) @ x + c @ x, VDL.MINIMIZE)


def robust(m, n, k=5):
    """max c'x over x >= 0 with n / 2 rows a_i'x + |P_i'x| <= 1."""
    rng = np.random.default_rng(n + 3)
    rows = n // 2
    a = sparse_rows(rng, rows, n, 10)
    c = rng.uniform(0.5, 1.0, n)
    x = m.addMVar(n, lb=0)
    y = m.addMVar((rows, k), lb=-VDL.INFINITY)
    t = m.addMVar(rows, lb=0)
    m.addConstr(t == 1.0 - a @ x)
    for i in range(rows):
        m.addConstr(y[i] == 0.3 * sparse_rows(rng, k, n, 10) @ x)
        m.addConstr(y[i] @ y[i] <= t[i] * t[i])
    m.setObjective(c @ x, VDL.MAXIMIZE)


def free_columns(m, n, lb):
    """min c'x over |x - x0| <= 2 through y = x - x0, y'y <= t^2, t = 2,
    the columns x and y bounded below by `lb` only."""
    rng = np.random.default_rng(9)
    c, x0 = rng.standard_normal(n), rng.standard_normal(n)
    x = m.addMVar(n, lb=lb)
    y = m.addMVar(n, lb=lb)
    t = m.addVar(lb=2.0, ub=2.0)
    m.addConstr(y == x - x0)
    m.addConstr(y @ y <= t * t)
    m.setObjective(c @ x)


def free_columns_optimum(n):
    rng = np.random.default_rng(9)
    c, x0 = rng.standard_normal(n), rng.standard_normal(n)
    return float(c @ x0 - 2.0 * np.linalg.norm(c))


def solve(kind, size, params=None, log=None):
    m = vp.Model(kind, env=vp.Env(params={"OutputFlag": 0}))
    if log:
        m.Params.LogFile = log
        m.Params.OutputFlag = 1
        m.Params.LogToConsole = 0
    for name, value in (params or {}).items():
        m.setParam(name, value)
    builder = globals()[kind]
    builder(m, *size) if isinstance(size, (tuple, list)) else builder(m, size)
    m.optimize()
    engine = ""
    if log:
        with open(log) as f:
            engine = next((line.strip() for line in f if line.startswith("Engine: ")), "")
    return {"status": m.Status, "objective": m.ObjVal if m.SolCount else None, "engine": engine}
