"""Large sparse continuous models against cvxpy with Clarabel: the conic
interior-point road at real sizes (tools/campaign's kind "large-continuous").

`large_model(seed)` draws, as plain NumPy/SciPy data, one of

- qp:    a convex QP, 1/2 x'Qx + c'x with Q = F'F + delta I (F sparse), over
         sparse rows (<=, >=, =) and bounds, 200 to 3,000 columns;
- qcp:   a sparse LP objective with rows and a few convex quadratic rows
         x'Q_k x + a_k'x <= r_k (Q_k = F_k'F_k over a few hundred columns);
- socp:  many small second-order cones |B_i x + d_i| <= t_i (3 to 6
         members, the members columns defined by equations) and one large
         cone |x_S| <= t over hundreds of columns;
- lp:    a sparse LP, solved with Method=2 (the barrier road);

each around an anchor point that holds every row and cone (so the model has
a point), or planted infeasible (two rows that contradict: a'x <= b and
a'x >= b + 1 over one set of columns) or unbounded (a column that no row,
cone or quadratic term reaches, no bound in the direction its cost
improves).  Columns have finite bounds but for a few free ones; a bounded
kind has a strictly convex objective or only bounded columns in its cost.

`large_disagreements(seed)` solves the model with vordalpy and with cvxpy +
Clarabel (imported here only: a development tool, never a dependency) and
names what differs: an OPTIMAL off the reference's optimum (1e-5 relative),
or a status that is not the reference's (INF_OR_UNBD counts for either
infeasible or unbounded).  A model planted infeasible is infeasible whatever
the reference says: Clarabel reports a dual ray ("unbounded") when the model
also has an improving ray, so its two contradicting rows decide.  A comparison where the reference is inaccurate or
fails, or vordalpy stops at its time limit, proves nothing (`inconclusive`).

    PYTHONPATH=build/dev tools/campaign large-continuous 1000 --jobs 3
"""
import math

INF = math.inf
KINDS = ("qp", "qcp", "socp", "lp")
PLANTS = ("optimal", "optimal", "optimal", "infeasible", "unbounded")
inconclusive = [0]


def _sparse(rng, rows, cols, per_row, scale=1.0):
    """A rows x cols CSR matrix with about per_row entries a row, normal
    values (rounded to 3 decimals) times scale."""
    import numpy
    import scipy.sparse
    count = rows * per_row
    r = rng.integers(0, rows, count)
    c = rng.integers(0, cols, count)
    v = numpy.round(rng.normal(size=count), 3) * scale
    return scipy.sparse.csr_matrix((v, (r, c)), shape=(rows, cols))


def large_model(seed):
    """The model of `seed` as plain data: a dict of NumPy/SciPy arrays."""
    import numpy
    import scipy.sparse
    rng = numpy.random.default_rng(seed)
    kind = KINDS[seed % len(KINDS)]
    plant = PLANTS[int(rng.integers(len(PLANTS)))]
    n = int(rng.integers(200, 3001))
    lb = numpy.where(rng.random(n) < 0.5, 0.0, -10.0)
    ub = numpy.where(rng.random(n) < 0.8, 10.0, INF)
    free = rng.random(n) < 0.03
    lb[free], ub[free] = -INF, INF
    x0 = rng.uniform(numpy.maximum(lb, -5), numpy.minimum(ub, 5))
    m = int(rng.integers(n // 10, n // 2 + 1))
    A = _sparse(rng, m, n, int(rng.integers(2, 8)))
    at = A @ x0
    sense = rng.choice(numpy.array(["<", ">", "="]), m, p=[0.45, 0.35, 0.2])
    slack = numpy.where(rng.random(m) < 0.3, 0.0, rng.uniform(0, 2, m))
    rhs = numpy.where(sense == "<", at + slack, numpy.where(sense == ">", at - slack, at))
    model = dict(kind=kind, plant=plant, n=n, lb=lb, ub=ub, A=A, sense=sense, rhs=rhs,
                 c=numpy.round(rng.normal(size=n), 2), Q=None, qrows=[], cones=None, big=None)
    if kind == "qp":
        F = _sparse(rng, n, n, 2)
        model["Q"] = (F.T @ F + float(rng.choice([1e-3, 0.1, 1.0])) * scipy.sparse.identity(n)).tocsr()
    elif kind == "qcp":
        for _ in range(int(rng.integers(1, 5))):
            cols = rng.choice(n, int(rng.integers(20, min(n, 400) + 1)), replace=False)
            F = _sparse(rng, len(cols) // 2 + 1, n, 3)[:, :]
            F = F[:, cols] @ scipy.sparse.csr_matrix(
                (numpy.ones(len(cols)), (numpy.arange(len(cols)), cols)), shape=(len(cols), n))
            Qk = (F.T @ F).tocsr()
            a = numpy.zeros(n)
            a[rng.choice(n, 5, replace=False)] = numpy.round(rng.normal(size=5), 2)
            r = float(x0 @ (Qk @ x0) + a @ x0 + rng.uniform(0.1, 5))
            model["qrows"].append((Qk, a, r))
    elif kind == "socp":
        k = int(rng.integers(3, 7))
        count = int(rng.integers(n // 20, n // 4 + 1))
        B = _sparse(rng, count * k, n, 3)
        d = numpy.round(rng.normal(size=count * k), 2)
        norms = numpy.linalg.norm((B @ x0 + d).reshape(count, k), axis=1)
        t = norms + rng.uniform(0, 1, count)
        big = rng.choice(n, int(rng.integers(50, min(n, 800) + 1)), replace=False)
        model["cones"] = (B, d, k, count, t)
        model["big"] = (big, float(numpy.linalg.norm(x0[big]) + rng.uniform(0, 2)))
    if plant == "infeasible":
        cols = rng.choice(n, 4, replace=False)
        row = numpy.zeros(n)
        row[cols] = 1.0
        low = float(row @ x0)
        extra = scipy.sparse.csr_matrix(numpy.vstack([row, row]))
        model["A"] = scipy.sparse.vstack([model["A"], extra]).tocsr()
        model["sense"] = numpy.append(model["sense"], ["<", ">"])
        model["rhs"] = numpy.append(model["rhs"], [low, low + 1.0])
    elif plant == "unbounded":
        # A new column no row, cone or quadratic term reaches: its cost
        # improves toward its side without a bound.
        model["n"] = n + 1
        model["lb"] = numpy.append(lb, 0.0)
        model["ub"] = numpy.append(ub, INF)
        model["c"] = numpy.append(model["c"], -1.0)
        grow = lambda M: scipy.sparse.hstack([M, scipy.sparse.csr_matrix((M.shape[0], 1))]).tocsr()
        model["A"] = grow(model["A"])
        if model["Q"] is not None:
            model["Q"] = scipy.sparse.block_diag([model["Q"], scipy.sparse.csr_matrix((1, 1))]).tocsr()
        model["qrows"] = [(scipy.sparse.block_diag([Qk, scipy.sparse.csr_matrix((1, 1))]).tocsr(),
                           numpy.append(a, 0.0), r) for Qk, a, r in model["qrows"]]
        if model["cones"]:
            B, d, k, count, t = model["cones"]
            model["cones"] = (grow(B), d, k, count, t)
    return model


def _rows(A, sense, rhs):
    """(matrix, rhs) of each sense's rows."""
    return {s: (A[sense == s], rhs[sense == s]) for s in ("<", ">", "=") if (sense == s).any()}


def solve_vordal(model, time_limit=120):
    """(status, objective or None) of the model solved by vordalpy."""
    import vordalpy
    from vordalpy import VDL
    m = vordalpy.Model(env=vordalpy.Env(params={"OutputFlag": 0}))
    m.Params.TimeLimit = time_limit
    big = VDL.INFINITY
    lb = [(-big if v == -INF else v) for v in model["lb"]]
    ub = [(big if v == INF else v) for v in model["ub"]]
    x = m.addMVar(model["n"], lb=lb, ub=ub)
    for s, (A, b) in _rows(model["A"], model["sense"], model["rhs"]).items():
        m.addConstr(A @ x <= b if s == "<" else A @ x >= b if s == ">" else A @ x == b)
    for Qk, a, r in model["qrows"]:
        m.addConstr(x @ Qk @ x + a @ x <= r)
    if model["cones"]:
        B, d, k, count, t = model["cones"]
        y = m.addMVar((count, k), lb=-big)
        m.addConstr(y.reshape(-1) == B @ x + d)
        head = m.addMVar(count, lb=0.0, ub=t)
        m.addConstr((y * y).sum(axis=1) <= head * head)
        cols, radius = model["big"]
        top = m.addMVar(1, lb=0.0, ub=radius)
        members = x[cols]
        m.addConstr(members @ members <= top * top)
    objective = model["c"] @ x
    if model["Q"] is not None:
        objective = objective + 0.5 * (x @ model["Q"] @ x)
    m.setObjective(objective, VDL.MINIMIZE)
    if model["kind"] == "lp":
        m.Params.Method = 2
    m.optimize()
    return m.Status, (m.ObjVal if m.SolCount else None)


def solve_reference(model):
    """(cvxpy status, objective) from Clarabel."""
    import cvxpy as cp
    import numpy
    n = model["n"]
    x = cp.Variable(n)
    lb, ub = model["lb"], model["ub"]
    cons = []
    if numpy.isfinite(lb).any():
        cons.append(x[numpy.isfinite(lb)] >= lb[numpy.isfinite(lb)])
    if numpy.isfinite(ub).any():
        cons.append(x[numpy.isfinite(ub)] <= ub[numpy.isfinite(ub)])
    for s, (A, b) in _rows(model["A"], model["sense"], model["rhs"]).items():
        cons.append(A @ x <= b if s == "<" else A @ x >= b if s == ">" else A @ x == b)
    for Qk, a, r in model["qrows"]:
        cons.append(cp.quad_form(x, cp.psd_wrap(Qk)) + a @ x <= r)
    if model["cones"]:
        B, d, k, count, t = model["cones"]
        y = cp.reshape(B @ x + d, (count, k), order="C")
        head = cp.Variable(count)
        cons += [head >= 0, head <= t, cp.SOC(head, y, axis=1)]
        cols, radius = model["big"]
        cons.append(cp.norm(x[cols]) <= radius)
    objective = model["c"] @ x
    if model["Q"] is not None:
        objective = objective + 0.5 * cp.quad_form(x, cp.psd_wrap(model["Q"]))
    problem = cp.Problem(cp.Minimize(objective), cons)
    try:
        problem.solve(solver="CLARABEL")
    except cp.error.SolverError:
        return "error", None
    return problem.status, problem.value


def large_disagreements(seed):
    from vordalpy import VDL
    model = large_model(seed)
    ref_status, ref_value = solve_reference(model)
    status, value = solve_vordal(model)
    label = f"{model['kind']} ({model['plant']}, {model['n']} columns)"
    if status == VDL.TIME_LIMIT:
        inconclusive[0] += 1
        return []
    if model["plant"] == "infeasible":
        if status in (VDL.INFEASIBLE, VDL.INF_OR_UNBD):
            return []
        return [f"false status: {label}: status {status} ({value!r}), planted infeasible"]
    if ref_status == "optimal":
        if status != VDL.OPTIMAL:
            return [f"false status: {label}: status {status}, reference optimal {ref_value!r}"]
        if abs(value - ref_value) > 1e-5 * max(1.0, abs(ref_value)):
            return [f"wrong optimum: {label}: OPTIMAL {value!r}, reference {ref_value!r}"]
        return []
    expected = {"infeasible": (VDL.INFEASIBLE, VDL.INF_OR_UNBD), "unbounded": (VDL.UNBOUNDED, VDL.INF_OR_UNBD)}
    if ref_status in expected:
        if status in expected[ref_status]:
            return []
        return [f"false status: {label}: status {status} ({value!r}), reference {ref_status}"]
    inconclusive[0] += 1  # the reference is inaccurate or failed
    return []


CAMPAIGN_KINDS = {"large-continuous": large_disagreements}
