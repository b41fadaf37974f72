"""Random continuous cone models against cvxpy with Clarabel.

`cone_model(seed)` draws a small continuous convex model: 2 to 9 columns
with bounds from -inf/-5/-2/0 and 3/5/10/inf, one or two second-order or
rotated cones (their heads bounded below by 0), sometimes a convex quadratic
row and a convex quadratic objective, linear rows anchored at a random point
that every row and cone holds (so the model has a point), costs of both
signs, minimised or maximised.  `cone_disagreements(seed)` solves it with
vordalpy and with cvxpy + Clarabel (a development tool, never a dependency)
and names what differs:

- "wrong optimum": OPTIMAL at an objective off the reference's;
- "false status": any other status where the reference has an optimum, or
  an optimum where the reference proves the model unbounded.

A reference optimum at a point of size beyond 1e3 is an infimum no point
attains (columns are bounded by 10 or anchored within 4 otherwise): such a
comparison, like one stopped by a time limit, proves nothing.

Run as a campaign: PYTHONPATH=build/dev tools/campaign cones 5000 --jobs 3
"""
import math
import random

INF = math.inf
# Comparisons stopped by the reference's inaccuracy or a time limit.
inconclusive = [0]


def _psd(rng, cols, scale):
    """A positive semidefinite matrix F'F over `cols` as {(i, j): v}, i <= j."""
    rank = rng.randint(1, len(cols))
    f = [[rng.choice([-2, -1, 0, 1, 2]) * scale for _ in cols] for _ in range(rank)]
    q = {}
    for a, i in enumerate(cols):
        for b, j in enumerate(cols):
            if i <= j:
                v = sum(row[a] * row[b] for row in f)
                if v:
                    q[(i, j)] = q.get((i, j), 0.0) + (v if i == j else 2 * v)
    return q


def _quad_value(q, x):
    return sum(v * x[i] * x[j] for (i, j), v in q.items())


def cone_model(seed):
    """The model of `seed` as plain data."""
    rng = random.Random(seed)
    n = rng.randint(2, 9)
    lb = [rng.choice([-INF, -5, -2, 0]) for _ in range(n)]
    ub = [rng.choice([3, 5, 10, INF]) for _ in range(n)]
    cones = []
    heads = set()
    for _ in range(rng.randint(1, 2)):
        rotated = rng.random() < 0.35 and n >= 3
        head = rng.sample(range(n), 2 if rotated else 1)
        others = [j for j in range(n) if j not in head]
        if not others:
            continue
        members = rng.sample(others, rng.randint(1, min(len(others), 4)))
        for h in head:
            lb[h] = 0
            heads.add(h)
        cones.append({"head": head, "members": members, "a": [rng.choice([1, 1, 2, 0.5]) for _ in members],
                      "b": rng.choice([1, 1, 2, 0.5])})
    # The anchor: within the bounds, every cone held (members shrunk toward 0
    # where a head's upper bound is too small).
    p = [rng.uniform(max(lo, -4), min(hi, 4)) for lo, hi in zip(lb, ub)]
    for c in cones:
        lhs = sum(a * p[j] ** 2 for a, j in zip(c["a"], c["members"]))
        if len(c["head"]) == 1:
            t = c["head"][0]
            p[t] = min(ub[t], math.sqrt(lhs / c["b"]) + rng.uniform(0, 1.5))
            room = c["b"] * p[t] ** 2
        else:
            y, z = c["head"]
            p[y] = min(ub[y], rng.uniform(0.2, 3))
            p[z] = min(ub[z], lhs / (c["b"] * p[y]) + rng.uniform(0, 1.5))
            room = c["b"] * p[y] * p[z]
        if lhs > room:
            shrink = math.sqrt(room / lhs) * 0.999
            for j in c["members"]:
                if j not in heads:
                    p[j] *= shrink
    for c in cones:  # a later cone's shrinking may not break an earlier one
        lhs = sum(a * p[j] ** 2 for a, j in zip(c["a"], c["members"]))
        room = c["b"] * (p[c["head"][0]] ** 2 if len(c["head"]) == 1 else p[c["head"][0]] * p[c["head"][1]])
        if lhs > room + 1e-9:
            return cone_model(seed + 7919 * 1000003)
    rows = []
    for _ in range(rng.randint(0, 5)):
        cols = rng.sample(range(n), rng.randint(1, min(n, 4)))
        coef = {j: rng.choice([-3, -2, -1, -0.5, 0.5, 1, 2, 3]) for j in cols}
        at = sum(v * p[j] for j, v in coef.items())
        sense = rng.choice(["<", "<", ">", "="])
        slack = rng.choice([0.0, rng.uniform(0, 3)])
        rhs = at if sense == "=" else at + slack if sense == "<" else at - slack
        rows.append((coef, sense, round(rhs, 6) if sense != "=" else rhs))
    qrows = []
    if rng.random() < 0.3:
        cols = rng.sample(range(n), rng.randint(1, min(n, 3)))
        q = _psd(rng, cols, 1)
        lin = {j: rng.choice([-2, -1, 1, 2]) for j in rng.sample(range(n), rng.randint(0, 2))}
        rhs = _quad_value(q, p) + sum(v * p[j] for j, v in lin.items()) + rng.uniform(0, 4)
        qrows.append((q, lin, rhs))
    cost = [rng.choice([-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5]) for _ in range(n)]
    qobj = _psd(rng, rng.sample(range(n), rng.randint(1, min(n, 4))), rng.choice([0.5, 1])) if rng.random() < 0.4 else {}
    sense = rng.choice([1, -1])
    if sense == -1:  # a concave objective to maximise
        qobj = {k: -v for k, v in qobj.items()}
    return {"n": n, "lb": lb, "ub": ub, "cones": cones, "rows": rows, "qrows": qrows, "cost": cost, "qobj": qobj,
            "sense": sense, "anchor": p}


def solve_vordal(model, time_limit=20, output=0):
    """(status, objective or None) of the model solved by vordalpy."""
    import vordalpy as vp
    from vordalpy import VDL
    m = vp.Model(env=vp.Env(params={"OutputFlag": output}))
    m.Params.TimeLimit = time_limit
    big = VDL.INFINITY
    x = [m.addVar(lb=-big if lo == -INF else lo, ub=big if hi == INF else hi) for lo, hi in zip(model["lb"], model["ub"])]
    for coef, sense, rhs in model["rows"]:
        expr = vp.quicksum(v * x[j] for j, v in coef.items())
        m.addConstr(expr <= rhs if sense == "<" else expr >= rhs if sense == ">" else expr == rhs)
    for c in model["cones"]:
        lhs = vp.quicksum(a * x[j] * x[j] for a, j in zip(c["a"], c["members"]))
        head = c["head"]
        rhs = c["b"] * x[head[0]] * x[head[0]] if len(head) == 1 else c["b"] * x[head[0]] * x[head[1]]
        m.addQConstr(lhs <= rhs)
    for q, lin, rhs in model["qrows"]:
        m.addQConstr(vp.quicksum(v * x[i] * x[j] for (i, j), v in q.items())
                     + vp.quicksum(v * x[j] for j, v in lin.items()) <= rhs)
    obj = vp.quicksum(c * xj for c, xj in zip(model["cost"], x))
    obj += vp.quicksum(v * x[i] * x[j] for (i, j), v in model["qobj"].items())
    m.setObjective(obj, VDL.MINIMIZE if model["sense"] == 1 else VDL.MAXIMIZE)
    m.optimize()
    return m.Status, (m.ObjVal if m.SolCount else None)


def solve_reference(model):
    """(cvxpy status, objective) from Clarabel."""
    import cvxpy as cp
    import numpy as np
    n = model["n"]
    x = cp.Variable(n)
    cons = [x[j] >= lo for j, lo in enumerate(model["lb"]) if lo != -INF]
    cons += [x[j] <= hi for j, hi in enumerate(model["ub"]) if hi != INF]
    for coef, sense, rhs in model["rows"]:
        expr = sum(v * x[j] for j, v in coef.items())
        cons.append(expr <= rhs if sense == "<" else expr >= rhs if sense == ">" else expr == rhs)
    for c in model["cones"]:
        members = cp.hstack([math.sqrt(a) * x[j] for a, j in zip(c["a"], c["members"])])
        head = c["head"]
        if len(head) == 1:
            cons.append(cp.SOC(math.sqrt(c["b"]) * x[head[0]], members))
        else:
            y, z = c["b"] * x[head[0]], x[head[1]]
            cons.append(cp.SOC(y + z, cp.hstack([2 * members, cp.reshape(y - z, (1,), order="C")])))

    def quadratic(q):
        mat = np.zeros((n, n))
        for (i, j), v in q.items():
            if i == j:
                mat[i, i] += v
            else:
                mat[i, j] += v / 2
                mat[j, i] += v / 2
        return mat

    for q, lin, rhs in model["qrows"]:
        cons.append(cp.quad_form(x, cp.psd_wrap(quadratic(q))) + sum(v * x[j] for j, v in lin.items()) <= rhs)
    obj = np.array(model["cost"], dtype=float) @ x
    if model["qobj"]:
        mat = quadratic(model["qobj"])
        obj = obj + (cp.quad_form(x, cp.psd_wrap(mat)) if model["sense"] == 1 else -cp.quad_form(x, cp.psd_wrap(-mat)))
    problem = cp.Problem(cp.Minimize(obj) if model["sense"] == 1 else cp.Maximize(obj), cons)
    try:
        problem.solve(solver="CLARABEL")
    except cp.error.SolverError:
        return "error", None
    if problem.status == "optimal" and np.abs(x.value).max() > 1e3:
        # An optimum only approached as a column grows without limit (a
        # cone's head): no point attains it, and the reference is inexact.
        return "unattained", problem.value
    return problem.status, problem.value


def cone_disagreements(seed):
    from vordalpy import VDL
    model = cone_model(seed)
    ref_status, ref_value = solve_reference(model)
    status, value = solve_vordal(model)
    if ref_status == "optimal":
        if status == VDL.OPTIMAL:
            if abs(value - ref_value) > 1e-5 * max(1.0, abs(ref_value)):
                return [f"wrong optimum: OPTIMAL {value!r}, reference {ref_value!r}"]
            return []
        if status == VDL.TIME_LIMIT:
            inconclusive[0] += 1
            return []
        return [f"false status: status {status}, reference optimal {ref_value!r}"]
    if ref_status == "unbounded":
        if status in (VDL.UNBOUNDED, VDL.INF_OR_UNBD):
            return []
        return [f"false status: status {status} ({value!r}), reference unbounded"]
    inconclusive[0] += 1  # the reference is inaccurate or failed
    return []


CAMPAIGN_KINDS = {"cones": cone_disagreements}
