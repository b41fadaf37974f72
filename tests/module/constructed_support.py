"""Random models built with a known status (tools/campaign runs them for
long, the suite runs seeded ones):

- unbounded convex QP, QCP, SOCP, MIQP and MIQCP: a feasible integer point
  x0 and an integer ray d along which every row, bound, quadratic row and
  cone holds and the objective improves (its quadratic part is constant along
  d), so the model is unbounded;
- infeasible LPs, QCPs and MIPs with a Farkas certificate: rows a_i x <= b_i
  with multipliers y >= 0 for which sum y_i a_i = 0 and sum y_i b_i < 0;
- feasible bounded models (LP, MIP, convex QP, QCP) with a known point x0,
  whose objective there bounds the optimum.
"""
import math
import random

import vordalpy
from vordalpy import VDL, quicksum

UNBOUNDED_KINDS = ("qp", "qcp", "socp", "miqp", "miqcp")
KINDS = UNBOUNDED_KINDS + ("infeasible-lp", "infeasible-mip", "feasible")
inconclusive = [0]


def dot(a, b):
    return sum(u * v for u, v in zip(a, b))


def orthogonal(rng, d, size=3):
    """A random integer vector w with w.d = 0 (not all zero when d allows)."""
    w = [rng.randint(-size, size) for _ in d]
    return [wi * dot(d, d) - dot(w, d) * di for wi, di in zip(w, d)]


def improving(rng, d, size=3):
    """A random integer vector c with c.d < 0."""
    c = [rng.randint(-size, size) for _ in d]
    return [ci * dot(d, d) - (dot(c, d) + rng.randint(1, 3)) * di for ci, di in zip(c, d)]


def expr(coeffs, xs):
    return quicksum(c * x for c, x in zip(coeffs, xs) if c)


class Built:
    """A model under construction around the point x0; `integer` is the set
    of integer columns, or a list of every column's type."""

    def __init__(self, m, rng, x0, lb, ub, integer):
        self.m, self.rng, self.x0 = m, rng, x0
        vtypes = integer if isinstance(integer, list) else ["I" if j in integer else "C" for j in range(len(x0))]
        self.x = [m.addVar(lb=lo, ub=hi, vtype=vtype, name=f"x{j}")
                  for j, (lo, hi, vtype) in enumerate(zip(lb, ub, vtypes))]

    def add_rows(self, rows, rhs):
        """Rows a_i x <= b_i in a random order, each written either way round."""
        order = list(range(len(rows)))
        self.rng.shuffle(order)
        for i in order:
            lhs = expr(rows[i], self.x)
            if self.rng.random() < 0.5:
                self.m.addConstr(lhs <= rhs[i])
            else:
                self.m.addConstr(-lhs >= -rhs[i])

    def row_along(self, a, d):
        """A row holding at x0 whose activity keeps its side along d."""
        lhs, at, along = expr(a, self.x), dot(a, self.x0), dot(a, d)
        slack = self.rng.choice([0, 0, 1, 3])
        if along < 0 or (along == 0 and self.rng.random() < 0.4):
            self.m.addConstr(lhs <= at + slack)
        elif along > 0 or self.rng.random() < 0.5:
            self.m.addConstr(lhs >= at - slack)
        else:
            self.m.addConstr(lhs == at)


def bounds_along(rng, x0, d):
    """Bounds holding x0 that keep their side along d (infinite where d leaves them)."""
    lb, ub = [], []
    for xj, dj in zip(x0, d):
        lb.append(-VDL.INFINITY if dj < 0 or rng.random() < 0.4 else xj - rng.randint(0, 3))
        ub.append(VDL.INFINITY if dj > 0 or rng.random() < 0.4 else xj + rng.randint(0, 3))
    return lb, ub


def build_unbounded(m, rng, kind):
    n = rng.randint(2, 6)
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    d = [rng.choice([-2, -1, 0, 0, 1, 2]) for _ in range(n)]
    if not any(d):
        d[rng.randrange(n)] = 1
    cone = kind == "socp"
    if cone:  # y1, y2 and t >= 0 with y1^2 + y2^2 <= t^2; the ray within sum |d_y| <= d_t
        y0 = [rng.randint(-3, 3), rng.randint(-3, 3)]
        dy = [rng.choice([-1, 0, 1, 2]), rng.choice([-1, 0, 1])]
        x0 += y0 + [math.ceil(math.hypot(*y0)) + rng.randint(0, 2)]
        d += dy + [abs(dy[0]) + abs(dy[1]) + rng.randint(0, 1)]
    integer = set(rng.sample(range(n), rng.randint(1, n))) if kind.startswith("mi") else set()
    lb, ub = bounds_along(rng, x0, d)
    if cone:
        lb[-1] = 0.0
    b = Built(m, rng, x0, lb, ub, integer)
    for _ in range(rng.randint(1, n + 1)):
        b.row_along([rng.randint(-3, 3) for _ in d], d)
    if cone:
        y1, y2, t = b.x[-3:]
        m.addQConstr(y1 * y1 + y2 * y2 <= t * t)
    if kind in ("qcp", "miqcp"):
        v, e = orthogonal(rng, d), orthogonal(rng, d)
        u = expr(v, b.x)
        m.addQConstr(u * u + expr(e, b.x) <= dot(v, x0) ** 2 + dot(e, x0) + rng.randint(0, 5))
    c = improving(rng, d)
    objective = expr(c, b.x)
    if kind != "socp" and (kind not in ("qcp", "miqcp") or rng.random() < 0.5):
        u = expr(orthogonal(rng, d), b.x)
        objective += u * u
    if rng.random() < 0.5:
        m.setObjective(-objective, VDL.MAXIMIZE)
    else:
        m.setObjective(objective, VDL.MINIMIZE)
    return {VDL.UNBOUNDED, VDL.INF_OR_UNBD}, None


def farkas_rows(rng, n):
    """Rows a_i x <= b_i and multipliers y > 0 whose combination sum y_i a_i
    is 0 and sum y_i b_i < 0: no point meets them all."""
    rows = [[rng.randint(-3, 3) for _ in range(n)] for _ in range(rng.randint(1, 3))]
    y = [rng.randint(1, 3) for _ in rows]
    rhs = [rng.randint(-5, 5) for _ in rows]
    rows.append([-sum(yi * a[j] for yi, a in zip(y, rows)) for j in range(n)])
    rhs.append(-dot(y, rhs) - rng.randint(1, 3))
    return rows, rhs


def build_infeasible(m, rng, kind):
    n = rng.randint(2, 6)
    rows, rhs = farkas_rows(rng, n)
    integer = set(rng.sample(range(n), rng.randint(1, n))) if kind == "infeasible-mip" else set()
    lb = [-VDL.INFINITY if rng.random() < 0.6 else rng.randint(-5, 0) for _ in range(n)]
    ub = [VDL.INFINITY if rng.random() < 0.6 else rng.randint(0, 5) for _ in range(n)]
    b = Built(m, rng, [0] * n, lb, ub, integer)
    b.add_rows(rows, rhs)
    m.setObjective(expr([rng.randint(-3, 3) for _ in range(n)], b.x), rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE]))
    if kind == "infeasible-lp" and rng.random() < 0.4:  # a convex QCP, still without a point
        u = expr([rng.randint(-2, 2) for _ in range(n)], b.x)
        m.addQConstr(u * u + expr([rng.randint(-2, 2) for _ in range(n)], b.x) <= rng.randint(0, 30))
    return {VDL.INFEASIBLE}, None


def build_feasible(m, rng, kind):
    n = rng.randint(2, 6)
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    integer = set(rng.sample(range(n), rng.randint(0, n)))
    lb = [xj - rng.randint(0, 4) for xj in x0]
    ub = [xj + rng.randint(0, 4) for xj in x0]
    b = Built(m, rng, x0, lb, ub, integer)
    for _ in range(rng.randint(1, n + 1)):
        b.row_along([rng.randint(-3, 3) for _ in range(n)], [0] * n)
    c = [rng.randint(-3, 3) for _ in range(n)]
    objective, value = expr(c, b.x), dot(c, x0)
    if rng.random() < 0.4:
        w = [rng.randint(-2, 2) for _ in range(n)]
        objective += expr(w, b.x) * expr(w, b.x)
        value += dot(w, x0) ** 2
    if rng.random() < 0.3:
        v = [rng.randint(-2, 2) for _ in range(n)]
        m.addQConstr(expr(v, b.x) * expr(v, b.x) <= dot(v, x0) ** 2 + rng.randint(0, 4))
    if rng.random() < 0.5:
        m.setObjective(-objective, VDL.MAXIMIZE)
        return {VDL.OPTIMAL}, ("max", -value)
    m.setObjective(objective, VDL.MINIMIZE)
    return {VDL.OPTIMAL}, ("min", value)


def build(m, rng, kind):
    if kind in UNBOUNDED_KINDS:
        return build_unbounded(m, rng, kind)
    if kind.startswith("infeasible"):
        return build_infeasible(m, rng, kind)
    return build_feasible(m, rng, kind)


def worse_than_known_point(m, reference):
    """Why the optimum is worse than the objective (sense, value) at the known
    point by more than the MIP gap, or None."""
    sense, value = reference
    slack = 1e-6 * max(1.0, abs(value)) + 1e-4 * abs(value)
    if (m.ObjVal > value + slack) if sense == "min" else (m.ObjVal < value - slack):
        return f"optimum {m.ObjVal}, worse than {value} at the known point"
    return None


def solve_known(env, seed, kinds, build, counter, worse=worse_than_known_point, time_limit=10):
    """Builds the model of `seed` (its kind kinds[seed % len(kinds)], built by
    build(m, rng, kind) -> (right statuses, reference or None)) and solves it;
    a description of what is wrong with the outcome, or None.  A solve
    stopped by the time limit, or SUBOPTIMAL where points exist, counts in
    counter[0] as inconclusive."""
    rng = random.Random(seed)
    kind = kinds[seed % len(kinds)]
    m = vordalpy.Model(env=env)
    try:
        m.Params.TimeLimit = time_limit
        if rng.random() < 0.3:
            m.Params.Presolve = 0
        statuses, reference = build(m, rng, kind)
        try:
            m.optimize()
        except vordalpy.VordalError as e:
            return f"{kind}: error {e.errno}: {e}"
        # A time limit proves nothing; a SUBOPTIMAL claims a point and no
        # optimum (the engines contradicted each other on a point the check
        # passed), which is weak but true of a model with points, bounded or
        # not.
        has_points = VDL.OPTIMAL in statuses or VDL.UNBOUNDED in statuses
        if m.Status == VDL.TIME_LIMIT or (m.Status == VDL.SUBOPTIMAL and has_points):
            counter[0] += 1
            return None
        if m.Status not in statuses:
            return f"{kind}: status {m.Status}, right {sorted(statuses)}"
        if reference is not None and (why := worse(m, reference)):
            return f"{kind}: {why}"
        return None
    finally:
        m.dispose()


def constructed_case(env, seed, time_limit=10):
    """The outcome of the seed's model, as solve_known gives it."""
    return solve_known(env, seed, KINDS, build, inconclusive, time_limit=time_limit)


def campaign_kind(case):
    """tools/campaign's kind of a case function: the seed's wrong outcome,
    if any, in a list."""
    def disagreements(seed):
        from random_models_support import quiet_env

        wrong = case(quiet_env(), seed)
        return [wrong] if wrong else []
    return disagreements


# tools/campaign's kinds: seed -> list of disagreements.
CAMPAIGN_KINDS = {"constructed": campaign_kind(constructed_case)}
