"""Seeded models with an answer known independently of the engines, and their check.

Two kinds of model, each a plain-data description made from a seed:

- ``enumeration``: small integer models mixing every element kind of the public
  API (linear, range and quadratic rows, a quadratic objective, semi-continuous
  and semi-integer columns, overlapping SOS, max/min/abs/and/or/norm and
  indicator constraints, piecewise-linear objectives, several objectives by
  priority).  Every column is either enumerated over a small integer domain or
  determined by the others (an equality row or a general constraint), so
  walking all enumerated points gives the exact status and optimum.
- ``constructed``: continuous and mixed-integer models built around a
  certificate: an improving ray for unbounded ones, Farkas multipliers or a
  divisibility argument for infeasible ones, a KKT point for a planted optimum.

``run_case(kind, seed)`` builds the model, solves it on both engines (the
default choice, then SCIP forced by ``LazyConstraints=1``) and returns the
list of faults found: a wrong status, a wrong optimum, a reported point that
violates the model.  It is meant to run in a child process; tools/crosscheck
runs many of them in a pool and counts crashes and hangs too.
"""

import itertools
import math
import os
import random
import tempfile

INF = float("inf")
RUN_PARAMS = ({}, {"LazyConstraints": 1})


# ---------------------------------------------------------------- description

class Spec:
    """A model as plain data; column values are evaluated by ``values()``."""

    def __init__(self):
        self.cols = []      # dicts: vtype, lb, ub, domain (enumerated) or None (determined)
        self.defs = []      # (column, how) in evaluation order for determined columns
        self.rows = []      # (coeffs {j: a}, lo, hi)
        self.qrows = []     # (coeffs, quad {(i, j): c}, lo, hi)
        self.sos = []       # (type, cols, weights)
        self.gens = []      # (kind, result, args, extra)
        self.indicators = []  # (binary column, value, coeffs, lo, hi)
        self.objective = ({}, {}, 0.0)   # linear, quadratic, constant
        self.pwl = {}       # column: (xs, ys)
        self.multi = []     # (coeffs, constant, priority, weight)
        self.sense = 1      # 1 minimise, -1 maximise
        self.params = {}
        self.expect = None  # constructed kind: "optimal", "infeasible", "unbounded"
        self.optimum = None
        self.ray = None
        self.point = None   # constructed kind: a feasible point (the ray's start, the planted optimum)
        self.label = ""

    def add_col(self, vtype, lb, ub, domain=None):
        self.cols.append(dict(vtype=vtype, lb=lb, ub=ub, domain=domain))
        return len(self.cols) - 1


def linear_value(coeffs, x):
    return sum(a * x[j] for j, a in coeffs.items())


def quad_value(quad, x):
    return sum(c * x[i] * x[j] for (i, j), c in quad.items())


def pwl_value(xs, ys, t):
    """The piecewise-linear function through the points, its end pieces extended."""
    if t <= xs[0]:
        k = 0
    elif t >= xs[-1]:
        k = len(xs) - 2
    else:
        k = max(i for i in range(len(xs) - 1) if xs[i] <= t)
    slope = (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k])
    return ys[k] + slope * (t - xs[k])


def gen_value(kind, args, extra, x):
    vals = [x[j] for j in args]
    if kind == "max":
        return max(vals + ([extra] if extra is not None else []))
    if kind == "min":
        return min(vals + ([extra] if extra is not None else []))
    if kind == "abs":
        return abs(vals[0])
    if kind == "and":
        return float(all(round(v) == 1 for v in vals))
    if kind == "or":
        return float(any(round(v) == 1 for v in vals))
    if kind == "norm":
        if extra == 0:
            return float(sum(abs(v) > 1e-6 for v in vals))
        if extra == 1:
            return sum(abs(v) for v in vals)
        if extra == 2:
            return math.sqrt(sum(v * v for v in vals))
        return max(abs(v) for v in vals)
    raise ValueError(kind)


def objective_value(spec, x):
    lin, quad, const = spec.objective
    # a column's piecewise-linear term replaces its linear coefficient
    lin = {j: a for j, a in lin.items() if j not in spec.pwl}
    value = linear_value(lin, x) + quad_value(quad, x) + const
    return value + sum(pwl_value(xs, ys, x[j]) for j, (xs, ys) in spec.pwl.items())


def level_values(spec, x):
    """Blended objective of each priority level, highest priority first."""
    levels = sorted({p for _, _, p, _ in spec.multi}, reverse=True)
    return [sum(w * (linear_value(c, x) + k) for c, k, p, w in spec.multi if p == level)
            for level in levels]


def within(value, lo, hi, tol):
    return lo - tol <= value <= hi + tol


def violation(spec, x, tol):
    """The first element the point violates (a text), or None; tolerances scale with size."""
    def near(a, b):
        return abs(a - b) <= tol * (1 + abs(a) + abs(b))

    for j, c in enumerate(spec.cols):
        v, lb, ub = x[j], c["lb"], c["ub"]
        if c["vtype"] in "BIN" and abs(v - round(v)) > tol:
            return f"column {j} not integral: {v}"
        in_range = within(v, lb, ub, tol * (1 + abs(v)))
        if c["vtype"] in "SN":
            in_range = in_range or abs(v) <= tol
        if not in_range:
            return f"column {j} = {v} outside [{lb}, {ub}] ({c['vtype']})"
    for k, (coeffs, lo, hi) in enumerate(spec.rows):
        size = 1 + sum(abs(a * x[j]) for j, a in coeffs.items())
        if not within(linear_value(coeffs, x), lo, hi, tol * size):
            return f"row {k}"
    for k, (coeffs, quad, lo, hi) in enumerate(spec.qrows):
        size = 1 + sum(abs(a * x[j]) for j, a in coeffs.items()) + \
            sum(abs(c * x[i] * x[j]) for (i, j), c in quad.items())
        if not within(linear_value(coeffs, x) + quad_value(quad, x), lo, hi, tol * size):
            return f"quadratic row {k}"
    for k, (kind, cols, weights) in enumerate(spec.sos):
        order = [j for _, j in sorted(zip(weights, cols))]
        nonzero = [i for i, j in enumerate(order) if abs(x[j]) > tol * 10]
        if len(nonzero) > kind or (kind == 2 and len(nonzero) == 2 and nonzero[1] != nonzero[0] + 1):
            return f"SOS{kind} {k}"
    for k, (kind, res, args, extra) in enumerate(spec.gens):
        if not near(x[res], gen_value(kind, args, extra, x)):
            return f"{kind} constraint {k}"
    for k, (b, val, coeffs, lo, hi) in enumerate(spec.indicators):
        size = 1 + sum(abs(a * x[j]) for j, a in coeffs.items())
        if round(x[b]) == val and not within(linear_value(coeffs, x), lo, hi, tol * size):
            return f"indicator {k}"
    return None


# ---------------------------------------------------------------- enumeration kind

def _coeffs(rng, cols, low=-3, high=3):
    chosen = rng.sample(cols, min(len(cols), rng.randint(1, 3)))
    return {j: rng.choice([a for a in range(low, high + 1) if a]) for j in chosen}


def _row_bounds(rng, value):
    """Bounds of one of the forms <=, >=, ==, range; mostly kept by the anchor's value."""
    if rng.random() < 0.15:
        value += rng.randint(-4, 4)
    form = rng.choice(["<=", ">=", "==", "range"])
    if form == "<=":
        return -INF, math.ceil(value - 1e-9) + rng.choice([0, 0, 1])
    if form == ">=":
        return math.floor(value + 1e-9) - rng.choice([0, 0, 1]), INF
    if form == "==":
        return value, value
    return math.floor(value + 1e-9) - rng.randint(0, 3), math.ceil(value - 1e-9) + rng.randint(0, 2)


def enumeration_spec(seed):
    """Up to six enumerated columns, up to three determined ones, and rows mostly kept
    by one anchor point so that about half of the models are feasible."""
    rng = random.Random(seed)
    s = Spec()
    s.label = "enumeration"
    s.sense = rng.choice([1, -1])
    for _ in range(rng.randint(2, 6)):
        kind = rng.choice("BBIIIINSFZ")
        if kind == "B":
            s.add_col("B", 0, 1, [0, 1])
        elif kind == "I":
            a = rng.randint(-3, 2)
            b = a + rng.choice([0, 1, 2, 3])
            s.add_col("I", a, b, list(range(a, b + 1)))
        elif kind == "N":
            a = rng.randint(-3, 2)
            b = a + rng.choice([0, 1, 2])
            s.add_col("N", a, b, sorted({0, *range(a, b + 1)}))
        elif kind == "S":      # continuous semi-continuous, degenerate range: 0 or k
            k = rng.choice([-3, -2, -1, 1, 2, 3])
            s.add_col("S", k, k, sorted({0, k}))
        elif kind == "Z":      # free integer column, bounded by rows only
            a = rng.randint(-3, 1)
            b = a + rng.randint(0, 3)
            j = s.add_col("I", -INF, INF, list(range(a, b + 1)))
            if rng.random() < 0.5:
                s.rows.append(({j: 1}, a, b))
            else:
                s.rows.append(({j: 2}, -INF, 2 * b + 1))
                s.rows.append(({j: -1}, -INF, -a))
        else:                  # fixed integer
            k = rng.randint(-3, 3)
            s.add_col("I", k, k, [k])
    anchor = {j: rng.choice(c["domain"]) for j, c in enumerate(s.cols)}
    for _ in range(rng.randint(0, 3)):
        _add_determined(rng, s, anchor)
    cols = list(range(len(s.cols)))

    for _ in range(rng.randint(0, 3)):
        coeffs = _coeffs(rng, cols)
        s.rows.append((coeffs, *_row_bounds(rng, linear_value(coeffs, anchor))))
    if rng.random() < 0.3:
        coeffs = _coeffs(rng, cols)
        quad = {(rng.choice(cols), rng.choice(cols)): rng.choice([-2, -1, 1, 2])}
        lo, hi = _row_bounds(rng, linear_value(coeffs, anchor) + quad_value(quad, anchor))
        if -INF < lo < hi < INF:   # a quadratic row has one right-hand side
            lo, hi = rng.choice([(lo, INF), (-INF, hi)])
        s.qrows.append((coeffs, quad, lo, hi))
    for _ in range(rng.choice([0, 0, 1, 2])):
        members = rng.sample(cols, min(len(cols), rng.randint(2, 4)))
        s.sos.append((rng.choice([1, 2]), members, rng.sample(range(1, 20), len(members))))
    binaries = [j for j in cols if s.cols[j]["vtype"] == "B"]
    if binaries and rng.random() < 0.4:
        coeffs = _coeffs(rng, cols)
        row = _row_bounds(rng, linear_value(coeffs, anchor))
        s.indicators.append((rng.choice(binaries), rng.choice([0, 1]), coeffs, *row))

    if rng.random() < 0.25:
        for _ in range(rng.randint(2, 3)):
            s.multi.append((_coeffs(rng, cols), rng.randint(-2, 2), rng.randint(0, 2), rng.choice([1, 1, 2, -1])))
    else:
        quad = {}
        if rng.random() < 0.4:
            for _ in range(rng.randint(1, 2)):
                quad[(rng.choice(cols), rng.choice(cols))] = rng.choice([-3, -2, -1, 1, 2, 3])
        s.objective = (_coeffs(rng, cols, -4, 4), quad, rng.randint(-2, 2))
        if rng.random() < 0.3:
            j = rng.choice(cols)
            xs = sorted(rng.sample(range(-4, 5), rng.randint(2, 4)))
            s.pwl[j] = (xs, [rng.randint(-5, 5) for _ in xs])
    s.params = {"MIPGap": 0, "TimeLimit": 10}
    if rng.random() < 0.2:
        s.params["Presolve"] = 0
    return s


def _add_determined(rng, s, anchor):
    """A column fixed by the others: an equality row or a general constraint."""
    cols = list(range(len(s.cols)))
    how = rng.choice(["lin", "lin", "max", "min", "abs", "and", "or", "norm"])
    binaries = [j for j in cols if s.cols[j]["vtype"] == "B"]
    if how in ("and", "or") and not binaries:
        how = "lin"
    if how in ("and", "or"):
        args = rng.sample(binaries, min(len(binaries), rng.randint(1, 3)))
        j = s.add_col("B", 0, 1)
        s.gens.append((how, j, args, None))
        s.defs.append((j, ("gen", how, args, None)))
    elif how == "lin":
        coeffs = _coeffs(rng, cols)
        const = rng.randint(-2, 2)
        j = _determined_col(rng, s, linear_value(coeffs, anchor) + const)
        scale = rng.choice([1, -1, 2])
        row = {k: -scale * v for k, v in coeffs.items()}
        row[j] = scale
        s.rows.append((row, scale * const, scale * const))
        s.defs.append((j, ("lin", coeffs, const)))
    else:
        args = rng.sample(cols, 1 if how == "abs" else min(len(cols), rng.randint(1, 3)))
        extra = None
        if how in ("max", "min") and rng.random() < 0.4:
            extra = rng.randint(-2, 2)
        if how == "norm":
            extra = rng.choice([0, 1, 2, INF])
        j = _determined_col(rng, s, gen_value(how, args, extra, anchor))
        s.gens.append((how, j, args, extra))
        s.defs.append((j, ("gen", how, args, extra)))
    anchor[j] = complete_one(s, j, anchor)


def complete_one(s, j, x):
    how = dict(s.defs)[j]
    if how[0] == "lin":
        return linear_value(how[1], x) + how[2]
    return gen_value(how[1], how[2], how[3], x)


def _determined_col(rng, s, value):
    """Bounds that mostly keep the anchor's value, sometimes cut it, sometimes are missing."""
    vtype = rng.choice("CCCIISN")
    form = rng.choice(["wide", "wide", "free", "near", "near", "cut", "nonneg"])
    lo, hi = math.floor(value + 1e-9), math.ceil(value - 1e-9)
    if form == "free" and vtype not in "SN":
        return s.add_col(vtype, -INF, INF)
    if form == "nonneg" and vtype not in "SN":
        return s.add_col(vtype, 0, INF)
    if form == "cut":
        k = rng.randint(lo - 3, hi + 3)
        return s.add_col(vtype, k, k + rng.randint(0, 2))
    if form == "near" or vtype in "SN":
        return s.add_col(vtype, lo - rng.randint(0, 2), hi + rng.randint(0, 2))
    return s.add_col(vtype, -10, 10)


def complete(spec, point):
    """The full column vector for values of the enumerated columns."""
    x = {}
    it = iter(point)
    determined = {j for j, _ in spec.defs}
    for j in range(len(spec.cols)):
        if j not in determined:
            x[j] = next(it)
    for j, _ in spec.defs:
        x[j] = complete_one(spec, j, x)
    return x


def enumerate_reference(spec):
    """("infeasible", None) or ("optimal", objective values): one per level when several."""
    determined = {j for j, _ in spec.defs}
    domains = [c["domain"] for j, c in enumerate(spec.cols) if j not in determined]
    points = []
    for point in itertools.product(*domains):
        x = complete(spec, point)
        if violation(spec, x, 1e-9) is None:
            points.append(x)
    if not points:
        return "infeasible", None
    if spec.multi:
        values = []
        for level in range(len(level_values(spec, points[0]))):
            vals = [spec.sense * level_values(spec, x)[level] for x in points]
            top = min(vals)
            values.append(spec.sense * top)
            points = [x for x, v in zip(points, vals) if v <= top + 1e-6]
        return "optimal", values
    return "optimal", [spec.sense * min(spec.sense * objective_value(spec, x) for x in points)]


# ---------------------------------------------------------------- constructed kind

def _int_vec(rng, n, low=-3, high=3):
    return [rng.randint(low, high) for _ in range(n)]


def _dot(a, b):
    return sum(p * q for p, q in zip(a, b))


def _gram(rows, n):
    """The quadratic form x'B'Bx of the integer rows B, as {(i, j): coefficient} with i <= j."""
    q = {}
    for i in range(n):
        for j in range(i, n):
            v = sum(r[i] * r[j] for r in rows)
            if v:
                q[(i, j)] = v * (1 if i == j else 2)
    return q


def _gram_gradient(rows, x):
    """The gradient 2 B'B x of x'B'Bx."""
    bx = [_dot(r, x) for r in rows]
    return [2 * sum(r[i] * v for r, v in zip(rows, bx)) for i in range(len(x))]


def _psd_annihilating(rng, n, d, rank):
    """Q = B'B with B d = 0 (integer B), so x'Qx is convex and flat along d."""
    rows = []
    for _ in range(rank):
        b = _int_vec(rng, n, -2, 2)
        dd = _dot(d, d)
        # project out d and scale to integers: b*dd - (b.d) d
        bd = _dot(b, d)
        rows.append([bi * dd - bd * di for bi, di in zip(b, d)])
    return _gram(rows, n)


def _rows_through(rng, s, x0, ray, m, eq=0):
    """m rows satisfied by x0 that keep the ray feasible (a.ray <= 0 for <=, 0 for ==)."""
    n = len(x0)
    for k in range(m):
        a = _int_vec(rng, n)
        ad = _dot(a, ray) if ray else 0
        if k < eq:
            if ray and ad:
                # make a.ray zero by adjusting one coefficient on a non-zero ray entry
                i = next(i for i in range(n) if ray[i])
                a = [ai * ray[i] for ai in a]
                a[i] -= _dot(a, ray) // ray[i]
                if _dot(a, ray):
                    continue
            val = _dot(a, x0)
            s.rows.append(({j: v for j, v in enumerate(a) if v}, val, val))
            continue
        if ray and ad > 0:
            a = [-v for v in a]
        slack = rng.choice([0, 0, 1, 2])
        val = _dot(a, x0)
        if rng.random() < 0.5:
            s.rows.append(({j: v for j, v in enumerate(a) if v}, -INF, val + slack))
        else:
            s.rows.append(({j: -v for j, v in enumerate(a) if v}, -val - slack, INF))


def constructed_spec(seed):
    rng = random.Random(seed)
    which = rng.choice(["unbounded", "unbounded", "infeasible", "optimal"])
    return {"unbounded": _unbounded, "infeasible": _infeasible, "optimal": _planted}[which](rng)


def _unbounded(rng):
    s = Spec()
    s.expect = "unbounded"
    cls = rng.choice(["LP", "QP", "QCP", "SOCP", "MIQP", "MIQCP", "MILP"])
    s.label = "unbounded " + cls
    n = rng.randint(2, 6)
    integer = cls.startswith("MI")
    ray = _int_vec(rng, n, -2, 2)
    if not any(ray):
        ray[0] = 1
    x0 = _int_vec(rng, n)
    for j in range(n):
        kind = rng.choice(["free", "free", "box"]) if ray[j] == 0 else rng.choice(["free", "half"])
        if kind == "free":
            lb, ub = -INF, INF
        elif kind == "half":
            lb, ub = (x0[j] - rng.randint(0, 2), INF) if ray[j] > 0 else (-INF, x0[j] + rng.randint(0, 2))
        else:
            lb, ub = x0[j] - rng.randint(0, 2), x0[j] + rng.randint(0, 2)
        vtype = "I" if integer and rng.random() < 0.7 else "C"
        s.add_col(vtype, lb, ub)
    _rows_through(rng, s, x0, ray, rng.randint(1, 5), eq=rng.randint(0, 2))
    c = _int_vec(rng, n)
    cd = _dot(c, ray)
    if cd >= 0:   # make the objective improve along the ray by a fixed amount
        i = next(i for i in range(n) if ray[i])
        c[i] -= (cd + rng.randint(1, 3)) * (1 if ray[i] > 0 else -1)
    quad = {}
    if cls in ("QP", "QCP", "MIQP", "MIQCP", "SOCP") and rng.random() < 0.8:
        quad = _psd_annihilating(rng, n, ray, rng.randint(1, 2))
    if cls in ("QCP", "MIQCP"):
        for _ in range(rng.randint(1, 2)):
            p = _psd_annihilating(rng, n, ray, 1)
            lin = _int_vec(rng, n)
            if _dot(lin, ray) > 0:
                lin = [-v for v in lin]
            val = quad_value(p, dict(enumerate(x0))) + _dot(lin, x0)
            s.qrows.append(({j: v for j, v in enumerate(lin) if v}, p, -INF, val + rng.randint(0, 5)))
    if cls == "SOCP":
        # t >= ||(x_i for chosen i)||, with t growing along the ray at least as fast
        members = rng.sample(range(n), rng.randint(1, min(3, n)))
        need = math.sqrt(sum(ray[i] ** 2 for i in members))
        t0 = math.ceil(math.sqrt(sum(x0[i] ** 2 for i in members))) + rng.randint(0, 2)
        t = s.add_col("C", 0, INF)
        x0.append(t0)
        ray.append(math.ceil(need) + rng.randint(0, 1))
        c.append(rng.randint(0, 1))
        cq = {(i, i): 1 for i in members}
        cq[(t, t)] = -1
        s.qrows.append(({}, cq, -INF, 0))
        cd = _dot(c, ray)
        if cd >= 0:
            i = next(i for i in range(n) if ray[i])
            c[i] -= (cd + rng.randint(1, 3)) * (1 if ray[i] > 0 else -1)
    s.sense = rng.choice([1, -1])
    s.objective = ({j: s.sense * v for j, v in enumerate(c) if v},
                   {k: s.sense * v for k, v in quad.items()}, 0.0)
    # the objective was built for minimising; a maximised model gets it negated
    s.ray = ray
    s.point = x0
    s.params = {"TimeLimit": 10}
    if rng.random() < 0.3:
        s.params["Presolve"] = 0
    return s


def check_ray(s):
    """The ray is a recession direction that improves the objective without end."""
    x0, d = dict(enumerate(s.point)), dict(enumerate(s.ray))
    if violation(s, x0, 1e-9):
        return "start point infeasible: " + violation(s, x0, 1e-9)
    for t in (1, 10, 1000):
        x = {j: x0[j] + t * d[j] for j in x0}
        v = violation(s, x, 1e-9)
        if v:
            return f"ray leaves the model at step {t}: {v}"
    lin, quad, _ = s.objective
    if s.sense * (linear_value(lin, d) + 0) >= 0 or abs(quad_value(quad, d)) > 1e-9:
        return "ray does not improve the objective"
    return None


def _infeasible(rng):
    s = Spec()
    s.expect = "infeasible"
    form = rng.choice(["farkas LP", "farkas LP", "farkas MIP", "parity MIP"])
    s.label = "infeasible " + form
    n = rng.randint(2, 6)
    integer = "MIP" in form
    for _ in range(n):
        box = rng.random() < 0.3
        vtype = "I" if integer and rng.random() < 0.7 else "C"
        s.add_col(vtype, -5 if box else -INF, 5 if box else INF)
    if form == "parity MIP":
        for j in range(n):
            s.cols[j]["vtype"] = "I"
        g = rng.choice([2, 3])
        a = [g * rng.choice([-2, -1, 1, 2]) for _ in range(n)]
        b = g * rng.randint(-3, 3) + rng.randint(1, g - 1)
        s.rows.append(({j: v for j, v in enumerate(a)}, b, b))
        s.certificate = ("gcd", g)
    else:
        m = rng.randint(1, 4)
        A = [_int_vec(rng, n) for _ in range(m)]
        b = _int_vec(rng, m, -5, 5)
        y = [rng.randint(1, 3) for _ in range(m)]
        last = [-sum(y[i] * A[i][j] for i in range(m)) for j in range(n)]
        b_last = -sum(y[i] * b[i] for i in range(m)) - rng.randint(1, 3)
        A.append(last)
        b.append(b_last)
        y.append(1)
        for a, bi in zip(A, b):
            scale = rng.choice([1, 1, 2, -1])
            coeffs = {j: scale * v for j, v in enumerate(a) if v}
            if scale > 0:
                s.rows.append((coeffs, -INF, scale * bi))
            else:
                s.rows.append((coeffs, scale * bi, INF))
        s.certificate = ("farkas", y, A, b)
    s.objective = ({j: rng.randint(-3, 3) for j in range(n)}, {}, 0.0)
    s.sense = rng.choice([1, -1])
    s.params = {"TimeLimit": 10}
    if rng.random() < 0.4:
        s.params["Presolve"] = 0
    return s


def check_certificate(s):
    kind = s.certificate[0]
    if kind == "gcd":
        g = s.certificate[1]
        coeffs, lo, _ = s.rows[0]
        if any(v % g for v in coeffs.values()) or lo % g == 0:
            return "bad divisibility certificate"
        return None
    _, y, A, b = s.certificate
    n = len(s.cols)
    if any(sum(y[i] * A[i][j] for i in range(len(y))) for j in range(n)):
        return "y'A != 0"
    if _dot(y, b) >= 0 or min(y) < 0:
        return "y'b >= 0"
    return None


def _planted(rng):
    """min c'x + x'Qx s.t. rows, with a KKT point x* and multipliers y >= 0 on active rows."""
    s = Spec()
    s.expect = "optimal"
    cls = rng.choice(["LP", "LP", "QP", "MILP", "QCP"])
    s.label = "planted " + cls
    n = rng.randint(2, 6)
    x = _int_vec(rng, n)
    for j in range(n):
        vtype = "I" if cls == "MILP" else "C"
        s.add_col(vtype, rng.choice([-INF, x[j] - rng.randint(1, 3)]), rng.choice([INF, x[j] + rng.randint(1, 3)]))
    grad = [0] * n    # c + 2Qx + sum y_i a_i = 0 for rows a_i x <= b_i
    quad = {}
    if cls in ("QP", "QCP"):
        B = [_int_vec(rng, n, -2, 2) for _ in range(rng.randint(1, n))]
        quad = _gram(B, n)
        grad = _gram_gradient(B, x)
    m = rng.randint(n, n + 3)
    dual = [0] * n
    for k in range(m):
        a = _int_vec(rng, n)
        active = k < n or rng.random() < 0.3
        y = rng.randint(1, 3) if active else 0
        val = _dot(a, x)
        hi = val if active else val + rng.randint(1, 3)
        s.rows.append(({j: v for j, v in enumerate(a) if v}, -INF, hi))
        for j in range(n):
            dual[j] += y * a[j]
    if cls == "QCP":
        P = [_int_vec(rng, n, -1, 1) for _ in range(2)]
        pq = _gram(P, n)
        lin = _int_vec(rng, n)
        val = quad_value(pq, dict(enumerate(x))) + _dot(lin, x)
        s.qrows.append(({j: v for j, v in enumerate(lin) if v}, pq, -INF, val))
        mu = rng.randint(1, 2)
        for i, g in enumerate(_gram_gradient(P, x)):
            dual[i] += mu * (g + lin[i])
    c = [-(grad[j] + dual[j]) for j in range(n)]
    # every KKT point of a convex model is optimal, so x*'s value is the optimum
    s.sense = rng.choice([1, -1])
    s.objective = ({j: s.sense * v for j, v in enumerate(c) if v}, {k: s.sense * v for k, v in quad.items()}, 0.0)
    s.point = x
    s.optimum = objective_value(s, dict(enumerate(x)))
    s.params = {"TimeLimit": 10, "MIPGap": 0}
    if rng.random() < 0.3:
        s.params["Presolve"] = 0
    return s


# ---------------------------------------------------------------- solving

def build(vp, env, s):
    m = vp.Model(env=env)
    xs = []
    for c in s.cols:
        lb = -vp.VDL.INFINITY if c["lb"] == -INF else c["lb"]
        ub = vp.VDL.INFINITY if c["ub"] == INF else c["ub"]
        xs.append(m.addVar(lb=lb, ub=ub, vtype=c["vtype"]))

    def lin(coeffs, const=0.0):
        return vp.LinExpr([float(a) for a in coeffs.values()], [xs[j] for j in coeffs]) + const

    def quad(q):
        e = vp.QuadExpr()
        for (i, j), c in q.items():
            e += c * xs[i] * xs[j]
        return e

    def add_row(expr, lo, hi):
        if lo == hi:
            m.addConstr(expr == lo)
        elif lo == -INF:
            m.addConstr(expr <= hi)
        elif hi == INF:
            m.addConstr(expr >= lo)
        else:
            m.addRange(expr, lo, hi)

    for coeffs, lo, hi in s.rows:
        add_row(lin(coeffs), lo, hi)
    for coeffs, q, lo, hi in s.qrows:
        add_row(lin(coeffs) + quad(q), lo, hi)
    for kind, cols, weights in s.sos:
        m.addSOS(vp.VDL.SOS_TYPE1 if kind == 1 else vp.VDL.SOS_TYPE2, [xs[j] for j in cols], weights)
    for kind, res, args, extra in s.gens:
        vars_ = [xs[j] for j in args]
        if kind == "max":
            m.addGenConstrMax(xs[res], vars_, constant=extra)
        elif kind == "min":
            m.addGenConstrMin(xs[res], vars_, constant=extra)
        elif kind == "abs":
            m.addGenConstrAbs(xs[res], vars_[0])
        elif kind == "and":
            m.addGenConstrAnd(xs[res], vars_)
        elif kind == "or":
            m.addGenConstrOr(xs[res], vars_)
        else:
            m.addGenConstrNorm(xs[res], vars_, vp.VDL.INFINITY if extra == INF else extra)
    for b, val, coeffs, lo, hi in s.indicators:
        if lo == hi:
            m.addGenConstrIndicator(xs[b], val, lin(coeffs) == lo)
        elif lo == -INF:
            m.addGenConstrIndicator(xs[b], val, lin(coeffs) <= hi)
        elif hi == INF:
            m.addGenConstrIndicator(xs[b], val, lin(coeffs) >= lo)
        else:   # a range in an indicator: two indicators on the same binary
            m.addGenConstrIndicator(xs[b], val, lin(coeffs) >= lo)
            m.addGenConstrIndicator(xs[b], val, lin(coeffs) <= hi)
    sense = vp.VDL.MINIMIZE if s.sense == 1 else vp.VDL.MAXIMIZE
    if s.multi:
        m.ModelSense = sense
        for k, (coeffs, const, prio, weight) in enumerate(s.multi):
            m.setObjectiveN(lin(coeffs, const), k, priority=prio, weight=weight)
    else:
        lin_c, q, const = s.objective
        m.setObjective(lin(lin_c, const) + quad(q), sense)
        for j, (px, py) in s.pwl.items():
            m.setPWLObj(xs[j], px, py)
    return m, xs


def solve(s, extra_params):
    """Solve on a silent env; returns the status, objective(s), point and the engine named in the log."""
    import vordalpy as vp
    log = tempfile.NamedTemporaryFile(prefix="crosscheck-", suffix=".log", delete=False)
    log.close()
    try:
        env = vp.Env(empty=True)
        env.setParam("OutputFlag", 1)
        env.setParam("LogToConsole", 0)
        env.start()
        m, xs = build(vp, env, s)
        for k, v in {**s.params, **extra_params}.items():
            m.setParam(k, v)
        m.setParam("LogFile", log.name)
        try:
            m.optimize()
        except vp.VordalError as e:
            if e.errno != vp.VDL.ERROR_NOT_SUPPORTED:
                raise
            return {"refused": str(e)}   # a clear refusal is an honest answer
        out = {"status": m.Status, "solcount": m.SolCount}
        if m.SolCount > 0:
            out["x"] = dict(enumerate(v.X for v in xs))
            out["objval"] = m.ObjVal
        with open(log.name, errors="replace") as f:
            engines = [line.split("Engine:", 1)[1].strip() for line in f if "Engine:" in line]
        out["engine"] = engines[-1] if engines else "?"
        m.dispose()
        env.dispose()
        return out
    finally:
        os.unlink(log.name)


STATUS = {2: "OPTIMAL", 3: "INFEASIBLE", 4: "INF_OR_UNBD", 5: "UNBOUNDED", 7: "ITERATION_LIMIT",
          9: "TIME_LIMIT", 12: "NUMERIC"}


def judge(s, expect, values, got):
    """The fault in one solve, or None."""
    status = STATUS.get(got["status"], str(got["status"]))
    if expect == "infeasible":
        return None if status in ("INFEASIBLE", "INF_OR_UNBD") else f"status {status}, expected INFEASIBLE"
    if expect == "unbounded":
        return None if status in ("UNBOUNDED", "INF_OR_UNBD") else f"status {status}, expected UNBOUNDED"
    if status != "OPTIMAL":
        return f"status {status}, expected OPTIMAL {values}"
    x = got.get("x")
    if x is None:
        return "OPTIMAL without a point"
    bad = violation(s, x, 1e-5)
    if bad:
        return f"reported point violates {bad}"
    if s.multi:
        mine = level_values(s, x)
        for level, (a, b) in enumerate(zip(mine, values)):
            # a level may give up its objective's absolute tolerance (ObjNAbsTol, 1e-6) for the next
            if abs(a - b) > 1e-5 * max(1, abs(b)):
                return f"objective level {level}: point gives {a:.9g}, optimum {b:.9g}"
        return None
    mine = objective_value(s, x)
    if abs(mine - got["objval"]) > 1e-6 * max(1, abs(mine)):
        return f"ObjVal {got['objval']:.9g} but the point gives {mine:.9g}"
    if abs(got["objval"] - values[0]) > 1e-6 * max(1, abs(values[0])):
        return f"ObjVal {got['objval']:.9g}, optimum {values[0]:.9g}"
    return None


def run_case(kind, seed, runs=RUN_PARAMS):
    """Faults of one seeded model: a list of (run params, engine, text); generator faults raise."""
    if kind == "enumeration":
        s = enumeration_spec(seed)
        expect, values = enumerate_reference(s)
    else:
        s = constructed_spec(seed)
        expect, values = s.expect, [s.optimum]
        proof = {"unbounded": check_ray, "infeasible": check_certificate}.get(expect)
        if proof and proof(s):
            raise AssertionError(f"seed {seed}: {s.label}: {proof(s)}")
        if expect == "optimal" and violation(s, dict(enumerate(s.point)), 1e-9):
            raise AssertionError(f"seed {seed}: planted point infeasible")
    faults = []
    if s.multi:   # several objectives stay on HiGHS: the lazy-row run would be refused
        runs = runs[:1]
    for params in runs:
        got = solve(s, params)
        if "refused" in got:
            continue
        if expect == "optimal" and s.expect == "optimal" and got["status"] == 2 and "x" in got:
            # a planted LP optimum may be non-unique but its value is fixed; a better one is a fault of the plant
            if s.sense * (objective_value(s, got["x"]) - values[0]) < -1e-6 * max(1, abs(values[0])) \
                    and violation(s, got["x"], 1e-7) is None:
                raise AssertionError(f"seed {seed}: planted optimum beaten")
        fault = judge(s, expect, values, got)
        if fault:
            faults.append((params, got["engine"], fault))
    return s.label, expect, values, faults
