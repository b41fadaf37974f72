"""Continuous convex blocks (rows, ranges, convex quadratic objective and
rows, second-order and rotated cones) answered by cvxpy with Clarabel."""
import math

from . import draw
from .spec import INF, Spec


class ContBlock:
    def __init__(self, rng):
        self.rng = rng
        self.spec = Spec()
        self.x0 = {}
        self.box = {}  # column -> (lo, hi) its bounds or rows hold it in
        self.cones = []  # ("psd", F, cols, a, r) / ("soc", xs, t) / ("rsoc", xs, y, z)
        self.obj_F = None

    def col(self, lo=-5, hi=5, nonneg=False):
        rng = self.rng
        lo = 0 if nonneg else lo
        lb, ub = draw.loose_bounds(rng, lo, hi)
        if nonneg:
            lb = 0.0
        j = self.spec.col(lb, ub, "C")
        if (lb, ub) != (lo, hi):
            self.spec.add("range", coefs={j: 1.0}, lo=float(lo), hi=float(hi))
        self.x0[j] = rng.uniform(lo, hi) if not nonneg else rng.uniform(0.5, hi)
        self.box[j] = (lo, hi)
        return j

    def rows(self, cols, count):
        rng = self.rng
        for _ in range(count):
            a = draw.sparse(rng, cols)
            value = sum(v * self.x0[j] for j, v in a.items())
            if rng.random() < 0.5:
                self.spec.add("lin", coefs=a, sense="<", rhs=round(value + rng.uniform(0, 2), 3))
            else:
                self.spec.add("range", coefs=a, lo=round(value - rng.uniform(0, 2), 3),
                              hi=round(value + rng.uniform(0, 2), 3))

    def objective(self, cols):
        self.spec.add_obj({j: draw.coef(self.rng, -5, 5) for j in cols})


def c_linear(C):
    x = [C.col() for _ in range(C.rng.randint(1, 6))]
    C.rows(x, C.rng.randint(1, 4))
    C.objective(x)


def c_qobj_convex(C):
    rng = C.rng
    x = [C.col() for _ in range(rng.randint(1, 5))]
    C.rows(x, rng.randint(0, 3))
    C.objective(x)
    F = [[draw.coef(rng, -2, 2, nonzero=False) for _ in x] for _ in range(rng.randint(1, len(x)))]
    C.obj_F = (F, x)
    C.spec.qobj += draw.symmetric_terms(F, x)


def c_qrow_convex(C):
    rng = C.rng
    x = [C.col() for _ in range(rng.randint(1, 5))]
    F = [[draw.coef(rng, -2, 2, nonzero=False) for _ in x] for _ in range(rng.randint(1, len(x)))]
    a = {j: draw.coef(rng, nonzero=False) for j in x}
    value = sum(sum(r[k] * C.x0[j] for k, j in enumerate(x)) ** 2 for r in F) + sum(v * C.x0[j] for j, v in a.items())
    r = round(value + rng.uniform(0.1, 3), 3)
    C.spec.add("quad", coefs=a, quad=draw.symmetric_terms(F, x), sense="<", rhs=r)
    C.cones.append(("psd", F, x, a, r))
    C.rows(x, rng.randint(0, 2))
    C.objective(x)


def c_soc(C):
    rng = C.rng
    x = [C.col() for _ in range(rng.randint(1, 4))]
    t = C.col(0, 12, nonneg=True)
    C.x0[t] = math.sqrt(sum(C.x0[j] ** 2 for j in x)) + 0.5
    C.spec.add("quad", coefs={}, quad=[(j, j, 1.0) for j in x] + [(t, t, -1.0)], sense="<", rhs=0.0)
    C.cones.append(("soc", x, t))
    C.rows(x + [t], rng.randint(0, 2))
    C.objective(x + [t])


def c_rsoc(C):
    rng = C.rng
    x = [C.col(-3, 3) for _ in range(rng.randint(1, 3))]
    y, z = C.col(0, 30, nonneg=True), C.col(0, 30, nonneg=True)
    C.x0[y] = C.x0[z] = math.sqrt(sum(C.x0[j] ** 2 for j in x)) + 0.5
    C.spec.add("quad", coefs={}, quad=[(j, j, 1.0) for j in x] + [(y, z, -1.0)], sense="<", rhs=0.0)
    C.cones.append(("rsoc", x, y, z))
    C.rows(x + [y, z], rng.randint(0, 2))
    C.objective(x + [y, z])


CONT_BLOCKS = {"linear": c_linear, "range": c_linear, "qobj_convex": c_qobj_convex,
               "qrow_convex": c_qrow_convex, "soc": c_soc, "rsoc": c_rsoc}


def solve(C, extra_row=None, goal=None):
    """Clarabel's optimum of the block (or of `goal`, minimised), None when
    it does not end optimal."""
    import cvxpy as cp
    S = C.spec
    n = len(S.cols)
    x = cp.Variable(n)
    cons = []
    for j, c in enumerate(S.cols):
        if c.lb > -INF:
            cons.append(x[j] >= c.lb)
        if c.ub < INF:
            cons.append(x[j] <= c.ub)

    def lin(coefs):
        return sum(a * x[j] for j, a in coefs.items())

    rows = [(k, d) for k, d in S.elems] + ([extra_row] if extra_row else [])
    for k, d in rows:
        if k == "lin":
            e = lin(d["coefs"])
            cons.append(e <= d["rhs"] if d["sense"] == "<" else e >= d["rhs"] if d["sense"] == ">" else e == d["rhs"])
        elif k == "range":
            e = lin(d["coefs"])
            if d["lo"] > -1e25:
                cons.append(e >= d["lo"])
            if d["hi"] < 1e25:
                cons.append(e <= d["hi"])
    for cone in C.cones:
        if cone[0] == "psd":
            _, F, cols, a, r = cone
            Fx = [sum(row[k] * x[j] for k, j in enumerate(cols)) for row in F]
            cons.append(sum(cp.square(e) for e in Fx) + lin(a) <= r)
        elif cone[0] == "soc":
            _, xs, t = cone
            cons.append(cp.norm(cp.hstack([x[j] for j in xs])) <= x[t])
        else:
            _, xs, y, z = cone
            cons.append(cp.norm(cp.hstack([2 * x[j] for j in xs] + [x[y] - x[z]])) <= x[y] + x[z])
    if goal is not None:
        obj = lin(goal)
    else:
        obj = S.obj_con + lin(S.obj) if S.obj else cp.Constant(S.obj_con)
        if C.obj_F:
            F, cols = C.obj_F
            obj = obj + sum(cp.square(sum(row[k] * x[j] for k, j in enumerate(cols))) for row in F)
    prob = cp.Problem(cp.Minimize(obj), cons)
    try:
        prob.solve(solver=cp.CLARABEL)
    except cp.error.SolverError:
        return None
    return prob.value if prob.status == cp.OPTIMAL else None
