"""Seeded random cases for the derived analyses, shared by the suite (a few
dozen seeds) and tools/derived_campaign (long runs).  Each case returns the
list of its disagreements (empty when it agrees):

- feasrelax_case: a small LP, often infeasible, relaxed by feasRelax (every
  relaxobjtype, minrelax both ways, bounds and rows, random penalties)
  against a penalty formulation of our own solved by scipy (linprog for sums
  of violations, SLSQP for sums of squares, enumeration of the relaxed sides
  for counts);
- ranging_case: a small LP (with repeated rows, so that equality rows end
  basic) whose right-hand side ranges are checked by perturbation on its
  final basis: inside the range the basis stays feasible, beyond it not;
- cone_case: a mean-variance model with linear equality rows, its risk as a
  second-order cone, a rotated cone or a convex quadratic row, or an
  equality-constrained convex QP, against the closed-form optimum, its rows
  held to FeasibilityTol relative to their size.
"""
import itertools
import math
import random

import numpy as np
from scipy.optimize import linprog, minimize

import vordalpy
from vordalpy import VDL, quicksum

INF = math.inf
BIG_M = 1e6  # FeasRelaxBigM's default: the bound on a counted violation


# ------------------------------------------------------------ random LPs

def random_lp(rng, n_range=(2, 4), m_range=(2, 4)):
    """(A, senses, rhs, lb, ub, cost, sense) with small integer data."""
    n, m = rng.randint(*n_range), rng.randint(*m_range)
    lb = [rng.choice([-INF, -2.0, 0.0, 0.0, 1.0]) for _ in range(n)]
    ub = [rng.choice([INF, 3.0, 5.0, 8.0]) for _ in range(n)]
    a = [[rng.choice([-4, -3, -2, -1, 0, 1, 2, 3, 4]) for _ in range(n)] for _ in range(m)]
    senses = [rng.choice("<>=") for _ in range(m)]
    rhs = [float(rng.randint(-8, 8)) for _ in range(m)]
    cost = [float(rng.randint(-5, 5)) for _ in range(n)]
    return a, senses, rhs, lb, ub, cost, rng.choice([1, -1])


def build(env, data):
    a, senses, rhs, lb, ub, cost, sense = data
    m = vordalpy.Model("random", env)
    x = [m.addVar(lb=lo, ub=hi) for lo, hi in zip(lb, ub)]
    rows = []
    for coefs, s, b in zip(a, senses, rhs):
        expr = quicksum(c * v for c, v in zip(coefs, x) if c)
        rows.append(m.addConstr(expr <= b if s == "<" else expr >= b if s == ">" else expr == b))
    m.setObjective(quicksum(c * v for c, v in zip(cost, x)), VDL.MINIMIZE if sense == 1 else VDL.MAXIMIZE)
    m.update()
    return m, x, rows


def close(a, b, tol):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


# ------------------------------------------------- feasibility relaxations

def relaxable_sides(data, lbpen, ubpen, rhspen):
    """Every side that gets a violation: ('lb'|'ub', j, weight) for a finite
    bound with a finite penalty, ('lo'|'hi', i, weight) for a finite row side."""
    a, senses, rhs, lb, ub = data[:5]
    sides = []
    for j in range(len(lb)):
        if lbpen[j] < INF and lb[j] > -INF:
            sides.append(("lb", j, lbpen[j]))
        if ubpen[j] < INF and ub[j] < INF:
            sides.append(("ub", j, ubpen[j]))
    for i, s in enumerate(senses):
        if rhspen[i] < INF:
            if s in ">=":
                sides.append(("lo", i, rhspen[i]))
            if s in "<=":
                sides.append(("hi", i, rhspen[i]))
    return sides


class Elastic:
    """The relaxed LP over (x, v): v[k] >= 0 the violation of sides[k], bounded
    by vmax; A_ub z <= b_ub, A_eq z = b_eq."""

    def __init__(self, data, sides, vmax):
        a, senses, rhs, lb, ub = data[:5]
        n, k = len(lb), len(sides)
        self.n, self.k = n, k
        relaxed_lb = {j for kind, j, _ in sides if kind == "lb"}
        relaxed_ub = {j for kind, j, _ in sides if kind == "ub"}
        self.bounds = [(-INF if j in relaxed_lb else lb[j], INF if j in relaxed_ub else ub[j]) for j in range(n)]
        self.bounds += [(0.0, vmax)] * k
        ub_rows, ub_rhs, eq_rows, eq_rhs = [], [], [], []
        side_of = {(kind, idx): pos for pos, (kind, idx, _) in enumerate(sides)}
        for pos, (kind, j, _) in enumerate(sides):
            if kind in ("lb", "ub"):
                row = [0.0] * (n + k)
                sign = -1.0 if kind == "lb" else 1.0   # -x - v <= -lb ; x - v <= ub
                row[j], row[n + pos] = sign, -1.0
                ub_rows.append(row)
                ub_rhs.append(-lb[j] if kind == "lb" else ub[j])
        for i, (coefs, s, b) in enumerate(zip(a, senses, rhs)):
            lo_v, hi_v = side_of.get(("lo", i)), side_of.get(("hi", i))
            if s == "=" and lo_v is None and hi_v is None:
                eq_rows.append(list(map(float, coefs)) + [0.0] * k)
                eq_rhs.append(b)
                continue
            if s in ">=":   # -a x - v_lo <= -b
                row = [-float(c) for c in coefs] + [0.0] * k
                if lo_v is not None:
                    row[n + lo_v] = -1.0
                ub_rows.append(row)
                ub_rhs.append(-b)
            if s in "<=":   # a x - v_hi <= b
                row = [float(c) for c in coefs] + [0.0] * k
                if hi_v is not None:
                    row[n + hi_v] = -1.0
                ub_rows.append(row)
                ub_rhs.append(b)
        self.a_ub, self.b_ub = np.array(ub_rows).reshape(-1, n + k), np.array(ub_rhs)
        self.a_eq, self.b_eq = np.array(eq_rows).reshape(-1, n + k), np.array(eq_rhs)

    def linprog(self, c, extra_row=None, extra_rhs=None):
        a_ub, b_ub = self.a_ub, self.b_ub
        if extra_row is not None:
            a_ub, b_ub = np.vstack([a_ub, extra_row]), np.append(b_ub, extra_rhs)
        r = linprog(c, A_ub=a_ub if len(b_ub) else None, b_ub=b_ub if len(b_ub) else None,
                    A_eq=self.a_eq if len(self.b_eq) else None, b_eq=self.b_eq if len(self.b_eq) else None,
                    bounds=self.bounds, method="highs")
        # 2 infeasible, 3 unbounded
        return r.status, (r.fun if r.status == 0 else None)

    def squares(self, weights, objective=None, cap=None):
        """min sum w v^2 (or, with `objective`, min objective'z s.t. sum w v^2
        <= cap) by SLSQP from the LP's point; None when it fails."""
        n, k = self.n, self.k
        w = np.array(weights)
        penalty = lambda z: float(w @ z[n:] ** 2)  # noqa: E731
        cons = [{"type": "ineq", "fun": lambda z: self.b_ub - self.a_ub @ z, "jac": lambda z: -self.a_ub}]
        if len(self.b_eq):
            cons.append({"type": "eq", "fun": lambda z: self.a_eq @ z - self.b_eq, "jac": lambda z: self.a_eq})
        if objective is None:
            fun, jac = penalty, lambda z: np.concatenate([np.zeros(n), 2 * w * z[n:]])
        else:
            c = np.array(objective)
            fun, jac = (lambda z: float(c @ z)), (lambda z: c)
            cons.append({"type": "ineq", "fun": lambda z: cap - penalty(z),
                         "jac": lambda z: -np.concatenate([np.zeros(n), 2 * w * z[n:]])})
        start = linprog(np.concatenate([np.zeros(n), w]), A_ub=self.a_ub if len(self.b_ub) else None,
                        b_ub=self.b_ub if len(self.b_ub) else None, A_eq=self.a_eq if len(self.b_eq) else None,
                        b_eq=self.b_eq if len(self.b_eq) else None, bounds=self.bounds, method="highs")
        if start.status != 0:
            return None
        bounds = [(None if lo == -INF else lo, None if hi == INF else hi) for lo, hi in self.bounds]
        r = minimize(fun, start.x, jac=jac, constraints=cons, bounds=bounds, method="SLSQP",
                     options={"ftol": 1e-13, "maxiter": 500})
        return r.fun if r.success else None


def count_reference(data, sides, objective=None, cap=None):
    """Type 2 by enumeration: the least total weight of sides that, relaxed
    (each violation within BIG_M), make the model feasible; with `objective`,
    the best objective over the sets within `cap`."""
    best = None
    for chosen in itertools.product([False, True], repeat=len(sides)):
        weight = sum(s[2] for s, on in zip(sides, chosen) if on)
        picked = [s for s, on in zip(sides, chosen) if on]
        if objective is None and best is not None and weight >= best:
            continue
        if cap is not None and weight > cap + 1e-9:
            continue
        e = Elastic(data, picked, BIG_M)
        if objective is None:
            status, _ = e.linprog(np.zeros(e.n + e.k))
            if status == 0:
                best = weight
        else:
            status, value = e.linprog(np.concatenate([objective, np.zeros(e.k)]))
            if status == 3:
                return "unbounded"
            if status == 0 and (best is None or value < best):
                best = value
    return best


def feasrelax_case(env, seed, types=(0, 1, 2)):
    rng = random.Random(seed)
    data = random_lp(rng)
    a, senses, rhs, lb, ub, cost, sense = data
    n, m = len(lb), len(rhs)
    pen = lambda: rng.choice([1.0, 2.0, 3.0, 0.5, INF])  # noqa: E731
    lbpen, ubpen = [pen() for _ in range(n)], [pen() for _ in range(n)]
    rhspen = [pen() for _ in range(m)]
    sides = relaxable_sides(data, lbpen, ubpen, rhspen)
    if len(sides) > 8:
        return []
    relaxobjtype, minrelax = rng.choice([0, 1, 2]), rng.random() < 0.5
    if relaxobjtype not in types:
        return []
    label = f"type {relaxobjtype}, minrelax {minrelax}"

    weights = [s[2] for s in sides]
    if relaxobjtype == 2:
        minimum = count_reference(data, sides)
    else:
        e = Elastic(data, sides, INF)
        status, value = e.linprog(np.concatenate([np.zeros(n), weights]))
        minimum = None if status != 0 else value if relaxobjtype == 0 else e.squares(weights)
        if status == 0 and minimum is None:
            return []   # SLSQP gave no reference

    model, x, rows = build(env, data)
    # HiGHS's QP solver has been seen to cycle on sums of squares: a case
    # stopped by the limit proves nothing.
    model.Params.TimeLimit = 20
    try:
        try:
            got = model.feasRelax(relaxobjtype, minrelax, x, lbpen, ubpen, rows, rhspen)
        except vordalpy.VordalError as err:
            if f"status {VDL.TIME_LIMIT})" in str(err):
                return []
            return [] if minimum is None else [f"{label}: feasRelax failed ({err}), reference minimum {minimum}"]
        if minrelax and minimum is None:
            return [f"{label}: feasRelax gave {got}, the reference finds no relaxation"]
        model.optimize()
        if model.Status == VDL.TIME_LIMIT:
            return []
        if minimum is None:
            return [] if model.Status in (VDL.INFEASIBLE, VDL.INF_OR_UNBD) else [
                f"{label}: status {model.Status}, the reference finds no relaxation"]
        if not minrelax:
            if model.Status != VDL.OPTIMAL or not close(model.ObjVal, minimum, 1e-5):
                return [f"{label}: status {model.Status} value {model.ObjVal if model.SolCount else None}, "
                        f"reference minimum {minimum}"]
            return []
        if not close(got, minimum, 1e-5):
            return [f"{label}: minimum {got}, reference {minimum}"]
        # The model's own objective under the least penalty.
        objective = np.array(cost) * sense
        if relaxobjtype == 2:
            best = count_reference(data, sides, objective, minimum)
        else:
            e = Elastic(data, sides, INF)
            if relaxobjtype == 0:
                status, best = e.linprog(np.concatenate([objective, np.zeros(e.k)]),
                                         np.concatenate([np.zeros(n), weights]), minimum * (1 + 1e-9) + 1e-9)
                best = "unbounded" if status == 3 else best
            else:
                # The penalty held at its least value leaves no interior, so
                # the optimum moves like the square root of the tolerance
                # the cap is held to (and SLSQP's with it): compared to 3e-3.
                best = e.squares(weights, np.concatenate([objective, np.zeros(e.k)]), minimum * (1 + 1e-7) + 1e-9)
                if best is None:
                    return []
        if best == "unbounded":
            return [] if model.Status in (VDL.UNBOUNDED, VDL.INF_OR_UNBD) else [
                f"{label}: status {model.Status}, the reference is unbounded"]
        tol = 3e-3 if relaxobjtype == 1 else 1e-5
        if model.Status != VDL.OPTIMAL or not close(model.ObjVal * sense, best, tol):
            return [f"{label}: status {model.Status} objective {model.ObjVal if model.SolCount else None}, "
                    f"reference {best * sense}"]
        return []
    finally:
        model.dispose()


# ------------------------------------------------------------ LP ranging

def basis_feasible(data, vbasis, cbasis, x, rhs, tol, lb=None, ub=None):
    """Whether the final basis, with right-hand sides `rhs` (and bounds lb,
    ub when given), gives a point within the bounds and rows: None when the
    basis is not square."""
    a, senses = data[0], data[1]
    lb, ub = lb or data[3], ub or data[4]
    a = np.array(a, dtype=float)
    basic_cols = [j for j, b in enumerate(vbasis) if b == 0]
    nonbasic_rows = [i for i, b in enumerate(cbasis) if b != 0]
    if len(basic_cols) != len(nonbasic_rows):
        return None
    values = np.array(x, dtype=float)
    for j, b in enumerate(vbasis):
        if b == -1:
            values[j] = lb[j]
        elif b == -2:
            values[j] = ub[j]
    if basic_cols:
        values[basic_cols] = 0.0
        sub = a[np.ix_(nonbasic_rows, basic_cols)]
        target = np.array([rhs[i] for i in nonbasic_rows]) - a[nonbasic_rows] @ values
        try:
            values[basic_cols] = np.linalg.solve(sub, target)
        except np.linalg.LinAlgError:
            return None
    activity = a @ values
    scale = lambda v: tol * max(1.0, abs(v))  # noqa: E731
    for j in range(len(values)):
        if values[j] < lb[j] - scale(lb[j]) or values[j] > ub[j] + scale(ub[j]):
            return False
    for i, s in enumerate(senses):
        if (s in ">=" and activity[i] < rhs[i] - scale(rhs[i])) or (s in "<=" and activity[i] > rhs[i] + scale(rhs[i])):
            return False
    return True


def probes(value, low, up):
    """Points inside [low, up] (an infinite end taken 100 away) and points
    just beyond its finite ends."""
    inside = [value] + [v if abs(v) < INF else value + math.copysign(100.0, v) for v in (low, up)]
    inside += [(value + v) / 2 for v in inside[1:]]
    beyond = [v + d * 1e-3 * max(1.0, abs(v)) for v, d in ((low, -1.0), (up, 1.0)) if abs(v) < INF]
    return inside, beyond


def range_disagreements(what, value, low, up, feasible):
    """feasible(v, tol): the basis with the number at v."""
    if not low - 1e-9 <= value <= up + 1e-9:
        return [f"{what}: range [{low}, {up}] leaves out its value {value}"]
    inside, beyond = probes(value, low, up)
    found = [f"{what}: range [{low}, {up}], the basis is infeasible at {v}" for v in inside if not feasible(v, 1e-7)]
    found += [f"{what}: range [{low}, {up}], the basis stays feasible at {v}" for v in beyond if feasible(v, 1e-9)]
    return found


def ranging_case(env, seed):
    rng = random.Random(seed)
    data = list(random_lp(rng, (2, 5), (2, 5)))
    a, senses, rhs = data[0], data[1], data[2]
    if rng.random() < 0.5:   # a multiple of an equality row: one of the two ends basic
        i = rng.randrange(len(a))
        factor = rng.choice([2, -1, 3])
        a.append([factor * c for c in a[i]])
        senses.append("=" if senses[i] == "=" else senses[i] if factor > 0 else {"<": ">", ">": "<"}[senses[i]])
        rhs.append(factor * rhs[i])
    # Finite bounds keep the LP bounded, so that it has a final basis.
    data[3] = [lo if lo > -INF else -10.0 for lo in data[3]]
    data[4] = [hi if hi < INF else 10.0 for hi in data[4]]
    model, x, rows = build(env, data)
    try:
        model.optimize()
        if model.Status != VDL.OPTIMAL:
            return []
        vbasis, cbasis = model.getAttr("VBasis", x), model.getAttr("CBasis", rows)
        values = model.getAttr("X", x)
        low, up = model.getAttr("SARHSLow", rows), model.getAttr("SARHSUp", rows)
        lb, ub = data[3], data[4]
        if basis_feasible(data, vbasis, cbasis, values, rhs, 1e-7) is None:
            return []
        found = []
        for i in range(len(rows)):
            def row_at(v, tol, i=i):
                return basis_feasible(data, vbasis, cbasis, values, rhs[:i] + [v] + rhs[i + 1:], tol)
            found += range_disagreements(f"row {i} right-hand side", rhs[i], low[i], up[i], row_at)
        for j in range(len(x)):
            def lower_at(v, tol, j=j):
                return basis_feasible(data, vbasis, cbasis, values, rhs, tol, lb[:j] + [v] + lb[j + 1:], ub)

            def upper_at(v, tol, j=j):
                return basis_feasible(data, vbasis, cbasis, values, rhs, tol, lb, ub[:j] + [v] + ub[j + 1:])
            found += range_disagreements(f"column {j} lower bound", lb[j], x[j].SALBLow, x[j].SALBUp, lower_at)
            found += range_disagreements(f"column {j} upper bound", ub[j], x[j].SAUBLow, x[j].SAUBUp, upper_at)
        return found
    finally:
        model.dispose()


# ------------------------------------------------- cones and convex QPs

def min_norm_direction(covariance, rows, rhs, mu):
    """max mu'w s.t. rows w = rhs, w'Sw <= s^2 is w0 + k d: w0 the least-risk
    point of the rows, d = P mu with P S-orthogonal to them."""
    inverse = np.linalg.inv(covariance)
    gram = rows @ inverse @ rows.T
    w0 = inverse @ rows.T @ np.linalg.solve(gram, rhs)
    project = inverse - inverse @ rows.T @ np.linalg.solve(gram, rows @ inverse)
    return w0, project @ mu


FORMS = ("cone", "rotated", "quadratic", "qp")


def cone_case(env, seed, forms=FORMS):
    rng = np.random.default_rng(seed)
    n = int(rng.integers(3, 9))
    f = rng.normal(size=(n, n))
    covariance = f @ f.T / n * rng.choice([0.01, 1.0, 100.0]) + np.eye(n) * 1e-3
    rows = np.vstack([np.ones(n), rng.normal(size=(int(rng.integers(0, 3)), n))])
    rhs = np.concatenate([[1.0], rng.normal(size=len(rows) - 1)])
    mu = rng.uniform(-1, 1, n)
    w0, d = min_norm_direction(covariance, rows, rhs, mu)
    floor = w0 @ covariance @ w0
    if mu @ d <= 1e-9 * (mu @ mu):
        return []   # mu lies in the rows' span: every feasible point has the same return
    sigma = math.sqrt(floor) * float(rng.uniform(1.2, 3.0))
    form = FORMS[seed % 4]
    if form not in forms:
        return []
    def optimum(budget, sides):
        if form == "qp":   # min w'Sw/2 - mu'w s.t. rows w = rhs: its KKT system
            kkt = np.block([[covariance, rows.T], [rows, np.zeros((len(rows), len(rows)))]])
            return np.linalg.solve(kkt, np.concatenate([mu, sides]))[:n]
        start, direction = min_norm_direction(covariance, rows, sides, mu)
        return start + math.sqrt((budget - start @ covariance @ start) / (mu @ direction)) * direction

    expected = optimum(sigma**2, rhs)
    # How far the optimum moves when the risk budget and the rows' sides move
    # by 1e-8 of their size, as a solver's tolerance moves them: an
    # ill-conditioned case is held to that, times 100, beyond 1e-6.
    moved = [optimum(sigma**2 * (1 + 1e-8), rhs), optimum(sigma**2, rhs + 1e-8 * rng.choice([-1, 1], len(rhs)))]
    sensitivity = max(np.abs(v - expected).max() for v in moved)
    m = vordalpy.Model("cone", env)
    try:
        w = m.addMVar(n, lb=-np.inf)
        m.addConstr(rows @ w == rhs)
        risk_rows = []
        if form == "qp":
            m.setObjective(0.5 * (w @ covariance @ w) - mu @ w)
        else:
            m.setObjective(mu @ w, VDL.MAXIMIZE)
        if form in ("cone", "rotated"):
            y = m.addMVar(n, lb=-np.inf)
            m.addConstr(y == np.linalg.cholesky(covariance).T @ w)
            if form == "cone":
                t = m.addVar(ub=sigma)
                risk_rows.append(m.addConstr(y @ y <= t * t))
            else:
                u, v = m.addVar(ub=sigma), m.addVar(ub=sigma)
                risk_rows.append(m.addConstr(y @ y <= u * v))
        elif form == "quadratic":
            risk_rows.append(m.addConstr(w @ covariance @ w <= sigma**2))
        m.optimize()
        label = f"{form} n={n} rows={len(rows)}"
        if m.Status != VDL.OPTIMAL:
            return [f"{label}: status {m.Status}"]
        scale = max(1.0, np.abs(expected).max())
        found = []
        if np.abs(w.X - expected).max() > 1e-6 * scale + 100 * sensitivity:
            found.append(f"{label}: weights {np.abs(w.X - expected).max():.2g} from the closed form")
        tol = m.Params.FeasibilityTol
        for q in m.getQConstrs():
            if -q.QCSlack > tol * sigma**2:
                found.append(f"{label}: cone violated by {-q.QCSlack:.2g} on {sigma**2:.3g}")
        if np.abs(rows @ w.X - rhs).max() > tol * max(1.0, np.abs(rhs).max()):
            found.append(f"{label}: rows violated by {np.abs(rows @ w.X - rhs).max():.2g}")
        return found
    finally:
        m.dispose()
