"""Random models whose status is known by construction, around the claims
an engine makes at the edges of its arithmetic (tools/campaign runs them for
long as the kind "known-status", the suite runs seeded ones):

- farkas: infeasible by a planted Farkas certificate, over integer,
  semi-continuous and semi-integer columns: rows with multipliers that sum to
  0 <= a negative number, or to a row that the columns' domains (a semi
  column's {0} and its range) keep above the planted right-hand side; with
  several objectives, rotated cones or non-convex objectives beside it;
- semi-zero: semi-continuous or semi-integer columns that a row keeps below
  their lower bound, so that only their zero is left, in a model that is
  unbounded along a planted ray or bounded with a known point;
- ray: an integer point and an integer ray of a linear MIP (semi columns,
  bounds as large as 5e19 on the sides the ray leaves alone);
- rotated-cone: a ray inside sum w_i^2 <= y z with y and z far apart along
  it, the objective improving along it;
- nonconvex: a maximised convex (or minimised concave) quadratic that grows
  along a planted ray;
- levels: several objectives with priorities and weights of either sign over
  a model whose only rays are single columns; by priority, the first level
  that improves along a ray left is unbounded, a level that worsens along a
  ray keeps it from the levels after it, and with no ray improved the model
  is optimal.
"""
from constructed_support import (Built, bounds_along, campaign_kind, dot, expr, farkas_rows, improving, orthogonal,
                                 solve_known, worse_than_known_point)
from vordalpy import VDL, quicksum

KINDS = ("farkas", "semi-zero", "ray", "rotated-cone", "nonconvex", "levels")
UNBOUNDED = {VDL.UNBOUNDED, VDL.INF_OR_UNBD}
inconclusive = [0]


def semi_hull(lo, hi):
    """The hull of a semi column's domain {0} union [lo, hi]."""
    return min(0.0, lo), max(0.0, hi)


def ray_columns(rng, n, semi=True):
    """A point x0, an integer ray d, and bounds and types keeping x0 and d:
    semi columns only where d does not go below 0 (their zero or their range
    at x0), and now and then a bound of 1e15 to 5e19 on a side d leaves."""
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    d = [rng.choice([-2, -1, 0, 0, 1, 2]) for _ in range(n)]
    if not any(d):
        d[rng.randrange(n)] = 1
    lb, ub = bounds_along(rng, x0, d)
    vtypes = []
    for j in range(n):
        vtype = rng.choice("CCIIISN" if semi and d[j] >= 0 else "CCIII")
        if vtype in "SN":
            lb[j] = rng.randint(1, 3)
            x0[j] = rng.choice([0, lb[j] + rng.randint(0, 2)])
            ub[j] = VDL.INFINITY if d[j] > 0 else max(x0[j], lb[j]) + rng.randint(0, 3)
        else:
            huge = rng.choice([1e15, 1e18, 5e19])
            if lb[j] == -VDL.INFINITY and d[j] >= 0 and rng.random() < 0.2:
                lb[j] = -huge
            if ub[j] == VDL.INFINITY and d[j] <= 0 and rng.random() < 0.2:
                ub[j] = huge
        vtypes.append(vtype)
    return x0, d, lb, ub, vtypes


def sense_of(m, rng, objective):
    """Sets `objective` (to be minimised) as the model's, maximising its
    negative half of the time; the sense taken."""
    if rng.random() < 0.5:
        m.setObjective(-objective, VDL.MAXIMIZE)
        return VDL.MAXIMIZE
    m.setObjective(objective, VDL.MINIMIZE)
    return VDL.MINIMIZE


def ray_model(m, rng):
    """A model of 2 to 6 columns around the point and ray of ray_columns,
    with rows that keep both; the model under construction and the ray."""
    n = rng.randint(2, 6)
    x0, d, lb, ub, vtypes = ray_columns(rng, n)
    b = Built(m, rng, x0, lb, ub, vtypes)
    for _ in range(rng.randint(1, n + 1)):
        b.row_along([rng.randint(-3, 3) for _ in d], d)
    return b, d


def build_ray(m, rng):
    b, d = ray_model(m, rng)
    sense_of(m, rng, expr(improving(rng, d), b.x))
    return UNBOUNDED, None


def trap_at_zero(m, rng, column, lower):
    """A range row a s in a [-eps, theta lower] that leaves the semi column s
    only its zero."""
    a = rng.choice([-4, -3, -1, 1, 2, 5])
    ends = sorted((a * -rng.uniform(0.001, 0.05), a * lower * rng.uniform(0.1, 0.9)))
    m.addRange(a * column, ends[0], ends[1])


def build_semi_zero(m, rng):
    n = rng.randint(2, 6)
    bounded = rng.random() < 0.4
    x0, d, lb, ub, vtypes = ray_columns(rng, n)
    trapped = [j for j in range(n) if vtypes[j] in "SN" and d[j] == 0]
    if not trapped:  # make one: a semi column at 0 off the ray
        j = rng.randrange(n)
        d[j], x0[j], vtypes[j] = 0, 0, rng.choice("SN")
        lb[j], ub[j] = rng.randint(1, 3), rng.randint(3, 6)
        trapped = [j]
    for j in trapped:
        x0[j] = 0
    if bounded or not any(d):
        d = [0] * n
        for j in range(n):
            if vtypes[j] in "SN":
                ub[j] = max(x0[j], lb[j]) + rng.randint(0, 3)
            else:
                lb[j], ub[j] = x0[j] - rng.randint(0, 3), x0[j] + rng.randint(0, 3)
    b = Built(m, rng, x0, lb, ub, vtypes)
    for j in trapped:
        trap_at_zero(m, rng, b.x[j], lb[j])
    for _ in range(rng.randint(0, n)):
        b.row_along([rng.randint(-3, 3) for _ in d], d)
    if not any(d):
        c = [rng.randint(-3, 3) for _ in range(n)]
        value = dot(c, x0)
        if sense_of(m, rng, expr(c, b.x)) == VDL.MAXIMIZE:
            return {VDL.OPTIMAL}, ("max", -value)
        return {VDL.OPTIMAL}, ("min", value)
    sense_of(m, rng, expr(improving(rng, d), b.x))
    return UNBOUNDED, None


def bounded_farkas_rows(rng, n, hull):
    """Rows a_i x <= b_i, multipliers y > 0 and r = sum y_i a_i whose least
    value over the columns' domains (hull[j], finite on the side r_j needs)
    lies above sum y_i b_i."""
    rows = [[rng.randint(-3, 3) for _ in range(n)] for _ in range(rng.randint(2, 4))]
    y = [rng.randint(1, 3) for _ in rows]
    r = [sum(yi * a[j] for yi, a in zip(y, rows)) for j in range(n)]
    least = sum(rj * (hull[j][0] if rj > 0 else hull[j][1]) for j, rj in enumerate(r) if rj)
    rhs = [rng.randint(-5, 5) for _ in rows[:-1]]
    rhs.append((least - rng.uniform(0.5, 3.0) - dot(y[:-1], rhs)) / y[-1])
    return rows, rhs


def add_side_parts(m, rng, xs):
    """Parts beside the rows that decide the status: a rotated cone over new
    columns, several objectives, a non-convex objective."""
    if rng.random() < 0.3:
        w = m.addVar(lb=-VDL.INFINITY)
        y, z = m.addVar(), m.addVar()
        m.addQConstr(w * w <= y * z)
    if rng.random() < 0.3:
        for k in range(rng.randint(2, 3)):
            m.setObjectiveN(expr([rng.randint(-2, 2) for _ in xs], xs), k, priority=rng.randint(0, 2),
                            weight=rng.choice([-2.0, -1.0, 0.5, 1.0]))
    elif rng.random() < 0.4:
        u = expr([rng.randint(-2, 2) for _ in xs], xs)
        m.setObjective(u * u, VDL.MAXIMIZE)


def build_farkas(m, rng):
    n = rng.randint(2, 6)
    vtypes = [rng.choice("CCIISN") for _ in range(n)]
    lb, ub = [], []
    for vtype in vtypes:
        if vtype in "SN":
            lo = rng.randint(1, 3)
            lb.append(lo)
            ub.append(rng.choice([VDL.INFINITY, lo + rng.randint(0, 4)]))
        else:
            lb.append(-VDL.INFINITY if rng.random() < 0.5 else rng.randint(-5, 0))
            ub.append(VDL.INFINITY if rng.random() < 0.5 else rng.randint(0, 5))
    if rng.random() < 0.5:
        rows, rhs = farkas_rows(rng, n)
    else:
        # The combination needs a finite side of each column's domain.
        for j in range(n):
            if vtypes[j] not in "SN":
                lb[j] = lb[j] if lb[j] > -VDL.INFINITY else rng.randint(-5, 0)
                ub[j] = ub[j] if ub[j] < VDL.INFINITY else rng.randint(0, 5)
            elif ub[j] == VDL.INFINITY:
                ub[j] = lb[j] + rng.randint(0, 4)
        hull = [semi_hull(lb[j], ub[j]) if vtypes[j] in "SN" else (lb[j], ub[j]) for j in range(n)]
        rows, rhs = bounded_farkas_rows(rng, n, hull)
    b = Built(m, rng, [0] * n, lb, ub, vtypes)
    b.add_rows(rows, rhs)
    m.setObjective(expr([rng.randint(-3, 3) for _ in range(n)], b.x), rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE]))
    add_side_parts(m, rng, b.x)
    return {VDL.INFEASIBLE}, None


def build_rotated_cone(m, rng):
    n = rng.randint(0, 3)
    x0, d, lb, ub, vtypes = ray_columns(rng, n, semi=False) if n else ([], [], [], [], [])
    k = rng.randint(1, 3)
    w0 = [rng.randint(-3, 3) for _ in range(k)]
    dw = [rng.randint(-2, 2) for _ in range(k)]
    y0 = rng.randint(1, 4)
    z0 = -(-sum(v * v for v in w0) // y0) + rng.randint(0, 2)
    # y and z far apart along the ray: sum dw^2 < dy dz with dy/dz from 1/16 to 16.
    dy = rng.choice([1, 2, 4])
    dz = sum(v * v for v in dw) // dy + rng.randint(1, 16)
    if rng.random() < 0.5:
        y0, z0, dy, dz = z0, y0, dz, dy
    x0 += w0 + [y0, z0]
    d += dw + [dy, dz]
    lb += [-VDL.INFINITY] * k + [0, 0]
    ub += [VDL.INFINITY] * (k + 2)
    vtypes += [rng.choice("CCI") for _ in range(k)] + ["C", "C"]
    b = Built(m, rng, x0, lb, ub, vtypes)
    for _ in range(rng.randint(0, n + 1)):
        b.row_along([rng.randint(-3, 3) for _ in d], d)
    w, (y, z) = b.x[n:n + k], b.x[n + k:]
    m.addQConstr(quicksum(v * v for v in w) <= y * z)
    sense_of(m, rng, expr(improving(rng, d), b.x))
    return UNBOUNDED, None


def build_nonconvex(m, rng):
    b, d = ray_model(m, rng)
    u = [rng.randint(-2, 2) for _ in d]
    while dot(u, d) == 0:
        u = [rng.randint(-2, 2) for _ in d]
    growing = expr(u, b.x)
    # A product constant along the ray (w.d = 0) makes it indefinite.
    objective = growing * growing + expr([rng.randint(-3, 3) for _ in d], b.x)
    if rng.random() < 0.5:
        objective += expr(orthogonal(rng, d), b.x) * expr([rng.randint(-2, 2) for _ in d], b.x)
    sense_of(m, rng, -objective)  # a convex form maximised, or a concave one minimised
    return UNBOUNDED, None


def side_row(rng, n, rays):
    """Coefficients and a side ('<' or '>') of a row that no ray (column j
    going the way of its sign) pushes past its side."""
    a = [rng.randint(-3, 3) for _ in range(n)]
    side = rng.choice("<>")
    for j, sign in rays.items():
        if (a[j] * sign > 0) == (side == "<"):
            a[j] = -a[j]
    return a, side


def levels_status(objectives, rays, sense):
    """The status a hierarchy of objectives [(coefficients, priority,
    weight)] has over rays {column: sign}, and its first level."""
    rays = dict(rays)
    priorities = sorted({p for _, p, _ in objectives}, reverse=True)
    levels = [[(c, w) for c, p, w in objectives if p == priority] for priority in priorities]
    for level in levels:
        for j, sign in list(rays.items()):
            change = sense * sign * sum(w * c[j] for c, w in level)  # below 0: the level improves
            if change < 0:
                return VDL.UNBOUNDED, levels[0]
            if change > 0:
                del rays[j]
    return VDL.OPTIMAL, levels[0]


def build_levels(m, rng):
    n = rng.randint(2, 6)
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    rays = {j: rng.choice([-1, 1]) for j in rng.sample(range(n), rng.randint(1, min(3, n)))}
    vtypes, lb, ub = [], [], []
    for j in range(n):
        vtype = rng.choice("CCIIS" if j not in rays else "CCII")
        if vtype == "S":
            lo = rng.randint(1, 3)
            x0[j] = rng.choice([0, lo])
            lb.append(lo)
            ub.append(lo + rng.randint(0, 3))
        else:
            lb.append(-VDL.INFINITY if rays.get(j) == -1 else x0[j] - rng.randint(0, 3))
            ub.append(VDL.INFINITY if rays.get(j) == 1 else x0[j] + rng.randint(0, 3))
        vtypes.append(vtype)
    b = Built(m, rng, x0, lb, ub, vtypes)
    for _ in range(rng.randint(0, n)):
        a, side = side_row(rng, n, rays)
        slack = rng.choice([0, 1, 3])
        if side == "<":
            m.addConstr(expr(a, b.x) <= dot(a, x0) + slack)
        else:
            m.addConstr(expr(a, b.x) >= dot(a, x0) - slack)
    bounded = [j for j in range(n) if j not in rays]
    if bounded and rng.random() < 0.4:  # a quadratic row that holds on the bounds: SCIP solves the model
        j = rng.choice(bounded)
        m.addQConstr(b.x[j] * b.x[j] <= max(lb[j] ** 2, ub[j] ** 2))
    sense = rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE])
    m.ModelSense = sense
    objectives = []
    for k in range(rng.randint(2, 4)):
        c = [rng.randint(-2, 2) if rng.random() < 0.7 else 0 for _ in range(n)]
        priority, weight = rng.randint(0, 2), rng.choice([-2.0, -1.0, -0.5, 1.0, 2.0])
        m.setObjectiveN(expr(c, b.x), k, priority=priority, weight=weight)
        objectives.append((c, priority, weight))
    status, first = levels_status(objectives, rays, sense)
    if status == VDL.UNBOUNDED:
        return UNBOUNDED, None
    return {VDL.OPTIMAL}, ("levels", first, x0, sense)


BUILDERS = {"farkas": build_farkas, "semi-zero": build_semi_zero, "ray": build_ray,
            "rotated-cone": build_rotated_cone, "nonconvex": build_nonconvex, "levels": build_levels}


def worse_than(m, reference):
    """Why the optimum (of the first level, with several objectives) is
    worse than the known point by more than the MIP gap, or None.  The
    levels after the first may take from it what its kept row allows: 1e-6
    (AbsTol), on SCIP 10 FeasibilityTol relative to its value."""
    if reference[0] != "levels":
        return worse_than_known_point(m, reference)
    _, first, x0, sense = reference
    at = lambda point: sum(w * dot(c, point) for c, w in first)
    value, objective = at(x0), at(m.getAttr("X", m.getVars())[:len(x0)])
    slack = 2e-5 * max(1.0, abs(value)) + 1e-4 * abs(value)
    if sense * (objective - value) > slack:
        return f"first level {objective}, worse than {value} at the known point"
    return None


def known_status_case(env, seed, time_limit=10):
    """The outcome of the seed's model, as solve_known gives it."""
    return solve_known(env, seed, KINDS, lambda m, rng, kind: BUILDERS[kind](m, rng), inconclusive, worse_than,
                       time_limit)


# tools/campaign's kinds: seed -> list of disagreements.
CAMPAIGN_KINDS = {"known-status": campaign_kind(known_status_case)}
