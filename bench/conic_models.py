"""The models of conic_vs_clarabel.py, each built from the same data for
vordalpy and for cvxpy (solved by Clarabel).  Each kind is a function of its
size returning the data; vdl_<kind>(model, data) writes it into a vordalpy
model and cvx_<kind>(data) returns a cvxpy problem.  Imported, not run."""
import numpy as np

# The kinds, their sizes, and how the size reads in the table.
KINDS = {
    "portfolio": ((400, 1000, 4000), "n = {:,}"),
    "factor": ((20_000, 100_000), "n = {:,}, k = 20"),
    "norms": ((2_000, 20_000), "{:,} norms"),
    "control": ((2_000, 20_000, 200_000), "N = {:,}"),
    "sparseqp": ((6_000, 20_000), "{:,} columns"),
    "robust": ((500, 2_000), "{:,} columns"),
    "socp": ((500, 2_000), "{:,} columns"),
}
TITLES = {
    "portfolio": "chance-constrained portfolio, dense factor (one cone of n + 1)",
    "factor": "factor-model portfolio (one cone of n + 20)",
    "norms": "sum of 2-dimensional norms (many small cones)",
    "control": "double-integrator QP",
    "sparseqp": "sparse convex QP x'(F'F + 0.1 I)x with rows",
    "robust": "robust LP, ellipsoidal uncertainty",
    "socp": "general SOCP, dense cones |A_i x + b_i| <= c_i'x + d_i and equations",
}


def portfolio(n):
    rng = np.random.default_rng(n)
    mu = rng.uniform(0.02, 0.16, n)
    f = rng.normal(size=(n, 5)) * 0.05
    sigma = f @ f.T + np.diag(rng.uniform(0.002, 0.02, n))
    return dict(n=n, mu=mu, L=np.linalg.cholesky(sigma), z=1.6448536269514722, cap=max(0.05, 2.0 / n))


def vdl_portfolio(m, d, VDL):
    n = d["n"]
    x = m.addMVar(n, lb=0, ub=d["cap"])
    y = m.addMVar(n, lb=-VDL.INFINITY)
    t = m.addMVar(1, lb=0)
    m.addConstr(x.sum() == 1)
    m.addConstr(y == d["L"].T @ x)
    m.addConstr(y @ y <= t * t)
    m.addConstr(d["mu"] @ x - d["z"] * t >= 0)
    m.setObjective(d["mu"] @ x, VDL.MAXIMIZE)


def cvx_portfolio(d, cp):
    x = cp.Variable(d["n"])
    return cp.Problem(cp.Maximize(d["mu"] @ x), [cp.sum(x) == 1, x >= 0, x <= d["cap"],
                                                 d["mu"] @ x - d["z"] * cp.norm(d["L"].T @ x) >= 0])


def factor(n, k=20):
    rng = np.random.default_rng(n + 1)
    return dict(n=n, k=k, mu=rng.uniform(0.0, 0.1, n), F=rng.normal(size=(n, k)) * 0.1,
                D=np.sqrt(rng.uniform(0.01, 0.04, n)), gamma=1.0)


def vdl_factor(m, d, VDL):
    n, k = d["n"], d["k"]
    x = m.addMVar(n, lb=0)
    f = m.addMVar(k, lb=-VDL.INFINITY)
    e = m.addMVar(n, lb=-VDL.INFINITY)
    t = m.addMVar(1, lb=0)
    m.addConstr(x.sum() == 1)
    m.addConstr(f == d["F"].T @ x)
    m.addConstr(e == d["D"] * x)
    m.addConstr(f @ f + e @ e <= t * t)
    m.setObjective(d["mu"] @ x - d["gamma"] * t.sum(), VDL.MAXIMIZE)


def cvx_factor(d, cp):
    x = cp.Variable(d["n"])
    risk = cp.norm(cp.hstack([d["F"].T @ x, cp.multiply(d["D"], x)]))
    return cp.Problem(cp.Maximize(d["mu"] @ x - d["gamma"] * risk), [cp.sum(x) == 1, x >= 0])


def norms(count):
    """A path of `count` + 1 points in the plane, each within 0.3 of its
    datum (a box), the ends fixed: the least total length."""
    rng = np.random.default_rng(count)
    q = np.cumsum(rng.normal(size=(count + 1, 2)), axis=0)
    return dict(count=count, q=q, r=0.3)


def vdl_norms(m, d, VDL):
    q, r, count = d["q"], d["r"], d["count"]
    lb, ub = q - r, q + r
    lb[0] = ub[0] = q[0]
    lb[-1] = ub[-1] = q[-1]
    p = m.addMVar(q.shape, lb=lb, ub=ub)
    y = m.addMVar((count, 2), lb=-VDL.INFINITY)
    t = m.addMVar(count, lb=0)
    m.addConstr(y == p[1:, :] - p[:-1, :])
    m.addConstr((y * y).sum(axis=1) <= t * t)
    m.setObjective(t.sum(), VDL.MINIMIZE)


def cvx_norms(d, cp):
    q, r = d["q"], d["r"]
    p = cp.Variable(q.shape)
    cons = [p >= q - r, p <= q + r, p[0] == q[0], p[-1] == q[-1]]
    return cp.Problem(cp.Minimize(cp.sum(cp.norm(p[1:, :] - p[:-1, :], axis=1))), cons)


def control(steps):
    return dict(N=steps, T=8.0, umax=1.2, vmax=1.8, rho=0.05)


def _control_matrices(d):
    dt = d["T"] / d["N"]
    return dt, np.array([[1.0, dt], [0.0, 1.0]]), np.array([0.5 * dt * dt, dt])


def vdl_control(m, d, VDL):
    N = d["N"]
    dt, A, B = _control_matrices(d)
    x = m.addMVar((N + 1, 2), lb=-VDL.INFINITY)
    u = m.addMVar(N, lb=-d["umax"], ub=d["umax"])
    m.addConstr(x[0, :] == np.array([0.0, 0.0]))
    m.addConstr(x[N, :] == np.array([10.0, 0.0]))
    m.addConstr(x[1:, :] == x[:-1, :] @ A.T + u[:, None] * B[None, :])
    m.addConstr(x[:, 1] <= d["vmax"])
    m.setObjective(dt * (u @ u) + d["rho"] * dt * (x[:, 1] @ x[:, 1]), VDL.MINIMIZE)


def cvx_control(d, cp):
    N = d["N"]
    dt, A, B = _control_matrices(d)
    x = cp.Variable((N + 1, 2))
    u = cp.Variable(N)
    cons = [x[0] == np.array([0.0, 0.0]), x[N] == np.array([10.0, 0.0]), cp.abs(u) <= d["umax"],
            x[:, 1] <= d["vmax"],
            x[1:, :] == x[:-1, :] @ A.T + cp.reshape(u, (N, 1), order="C") @ B.reshape(1, 2)]
    return cp.Problem(cp.Minimize(dt * cp.sum_squares(u) + d["rho"] * dt * cp.sum_squares(x[:, 1])), cons)


def sparseqp(n):
    """min x'(F'F + 0.1 I)x + c'x over 0 <= x <= 1 with n / 10 random sparse
    rows A x <= b (A >= 0, b half of A's row sums)."""
    import scipy.sparse
    rng = np.random.default_rng(n + 2)
    F = scipy.sparse.random(n, n, density=3 / n, format="csr", random_state=rng)
    Q = (F.T @ F + 0.1 * scipy.sparse.identity(n)).tocsr()
    A = scipy.sparse.random(n // 10, n, density=10 / n, format="csr", random_state=rng)
    b = 0.5 * np.asarray(A.sum(axis=1)).ravel()
    c = np.where(rng.random(n) < 0.3, -1.0, 0.2)
    return dict(n=n, F=F, Q=Q, A=A, b=b, c=c)


def vdl_sparseqp(m, d, VDL):
    x = m.addMVar(d["n"], lb=0, ub=1)
    m.addConstr(d["A"] @ x <= d["b"])
    m.setObjective(x @ d["Q"] @ x + d["c"] @ x, VDL.MINIMIZE)


def cvx_sparseqp(d, cp):
    # The same quadratic form: cvxpy's sum_squares(F x) would hand Clarabel
    # another model, with F x as columns of their own.
    x = cp.Variable(d["n"])
    objective = cp.quad_form(x, cp.psd_wrap(d["Q"])) + d["c"] @ x
    return cp.Problem(cp.Minimize(objective), [x >= 0, x <= 1, d["A"] @ x <= d["b"]])


def robust(n, rows=None, k=5):
    """max c'x over x >= 0 with rows a_i'x + |P_i'x| <= b_i (P_i n x k with
    20 entries per column): each row's a_i uncertain within an ellipsoid."""
    import scipy.sparse
    rows = rows or n // 2
    rng = np.random.default_rng(n + 3)
    a = scipy.sparse.random(rows, n, density=20 / n, format="csr", random_state=rng)
    P = [scipy.sparse.random(n, k, density=20 / n, format="csc", random_state=rng) * 0.3 for _ in range(rows)]
    return dict(n=n, rows=rows, k=k, a=a, P=P, b=np.ones(rows), c=rng.uniform(0.5, 1.0, n))


def vdl_robust(m, d, VDL):
    import scipy.sparse
    x = m.addMVar(d["n"], lb=0)
    y = m.addMVar((d["rows"], d["k"]), lb=-VDL.INFINITY)
    t = m.addMVar(d["rows"], lb=0)
    m.addConstr(t == d["b"] - d["a"] @ x)
    m.addConstr(y.reshape(-1) == scipy.sparse.vstack([P.T for P in d["P"]], format="csr") @ x)
    m.addConstr((y * y).sum(axis=1) <= t * t)
    m.setObjective(d["c"] @ x, VDL.MAXIMIZE)


def cvx_robust(d, cp):
    x = cp.Variable(d["n"])
    cons = [x >= 0]
    for i, P in enumerate(d["P"]):
        cons.append(d["a"][i] @ x + cp.norm(P.T @ x) <= d["b"][i])
    return cp.Problem(cp.Maximize(d["c"] @ x), cons)


def socp(n, p=5):
    """min f'x subject to |A_i x + b_i| <= c_i'x + d_i for n / 10 cones
    (A_i dense, p x n) and n / 10 dense equations F x = g: the general
    second-order cone program, its data drawn so that x0 is strictly
    feasible and the dual too."""
    rng = np.random.default_rng(n + 4)
    cones, eqs = max(2, n // 10), max(1, n // 10)
    x0 = rng.normal(size=n)
    A = rng.normal(size=(cones, p, n))
    b = rng.normal(size=(cones, p))
    c = rng.normal(size=(cones, n))
    d = np.array([np.linalg.norm(A[i] @ x0 + b[i]) - c[i] @ x0 + 1.0 for i in range(cones)])
    F = rng.normal(size=(eqs, n))
    lam = rng.uniform(0.5, 1.5, cones)
    f = sum(lam[i] * c[i] for i in range(cones)) + F.T @ rng.normal(size=eqs)
    return dict(n=n, p=p, cones=cones, A=A, b=b, c=c, d=d, F=F, g=F @ x0, f=f)


def vdl_socp(m, d, VDL):
    x = m.addMVar(d["n"], lb=-VDL.INFINITY)
    for i in range(d["cones"]):
        y = m.addMVar(d["p"], lb=-VDL.INFINITY)
        t = m.addMVar(1, lb=0)
        m.addConstr(y == d["A"][i] @ x + d["b"][i])
        m.addConstr(t == d["c"][i] @ x + d["d"][i])
        m.addConstr(y @ y <= t * t)
    m.addConstr(d["F"] @ x == d["g"])
    m.setObjective(d["f"] @ x, VDL.MINIMIZE)


def cvx_socp(d, cp):
    x = cp.Variable(d["n"])
    cons = [cp.norm(d["A"][i] @ x + d["b"][i]) <= d["c"][i] @ x + d["d"][i] for i in range(d["cones"])]
    return cp.Problem(cp.Minimize(d["f"] @ x), cons + [d["F"] @ x == d["g"]])
