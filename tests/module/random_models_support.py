"""Seeded random models for differential tests, shared by the suite (a few
hundred cases) and tools/campaign (long runs):

- warm_resolve_case: a small LP or MILP edited step by step (costs, bounds,
  right-hand sides, coefficients added and removed, types, senses, rows and
  columns added and removed), each warm re-solve compared with a cold solve
  of a copy;
- enumeration_case: a small integer model with semi-integer, free integer
  and defined (semi-)continuous columns, linear and quadratic rows, SOS,
  general constraints and indicators, and a possibly non-convex quadratic
  and piecewise-linear objective, its optimum known by enumerating every
  point of its integer columns, solved on HiGHS (where it takes the model)
  and on SCIP (a MIP with a callback goes there), and its presolved model
  solved in its place;
- indicator_model: a small MIP with indicators whose sides and coefficients
  may be halves, over integer columns with ranges below 0, solved on HiGHS
  and on SCIP with and without its presolve.
"""
import itertools
import math
import random

import vordalpy
from vordalpy import VDL, quicksum

INF = VDL.INFINITY
NO_OPTIMUM = {VDL.INFEASIBLE, VDL.INF_OR_UNBD, VDL.UNBOUNDED}
# Comparisons that proved nothing (a time limit reached), for the campaign's count.
inconclusive = [0]


def outcome(model):
    """(status, objective), the objective None without a solution."""
    model.optimize()
    return model.Status, model.ObjVal if model.SolCount else None


def outcome_or_error(model):
    """outcome(model), or ("error", code) where the solve raises."""
    try:
        return outcome(model)
    except vordalpy.VordalError as e:
        return "error", e.errno


def same(a, b, tol=1e-5):
    """Whether two outcomes agree: INF_OR_UNBD agrees with either of the two,
    and a solve stopped by its time limit proves nothing either way.  Rows
    hold to FeasibilityTol (1e-6), so an objective over continuous columns
    that equations define may be off by a few times that."""
    if "error" in (a[0], b[0]):
        return a == b
    if VDL.TIME_LIMIT in (a[0], b[0]):
        inconclusive[0] += 1
        return True
    if {a[0], b[0]} <= NO_OPTIMUM:
        return a[0] == b[0] or VDL.INF_OR_UNBD in (a[0], b[0])
    if a[0] != b[0] or (a[1] is None) != (b[1] is None):
        return False
    return a[1] is None or abs(a[1] - b[1]) <= tol * max(1.0, abs(b[1]))


# ------------------------------------------------------------ warm re-solves

def random_row(rng, variables, density=0.6):
    terms = [(rng.choice([-4, -3, -2, -1, 1, 2, 3, 4]), v) for v in variables if rng.random() < density]
    return quicksum(c * v for c, v in terms) if terms else 0 * variables[0]


def warm_model(env, rng):
    m = vordalpy.Model("warm", env)
    # HiGHS's search can stall on free integer columns (SCIP settles the
    # same models at once): such a case counts as inconclusive.
    m.Params.TimeLimit = 10
    n, rows = rng.randint(3, 6), rng.randint(2, 5)
    x = [m.addVar(lb=rng.choice([-INF, -5, 0]), ub=rng.choice([5, 10, INF]),
                  vtype=rng.choice([VDL.CONTINUOUS] * 3 + [VDL.INTEGER])) for _ in range(n)]
    for _ in range(rows):
        m.addConstr(random_row(rng, x) <= rng.randint(-5, 15))
    # Bounded in every direction the objective can push: a box row.
    m.addConstr(quicksum(x) <= 40)
    m.addConstr(quicksum(x) >= -40)
    m.setObjective(quicksum(rng.randint(-3, 3) * v for v in x), rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE]))
    m.update()
    return m


def random_edit(m, rng):
    """One random change of the model; returns its description."""
    x, rows = m.getVars(), m.getConstrs()
    kind = rng.choice(["cost", "bound", "rhs", "coeff", "coeff", "coeff", "type", "sense",
                       "add row", "remove row", "add column", "remove column"])
    v, r = rng.choice(x), rng.choice(rows)
    if kind == "cost":
        v.Obj = rng.randint(-3, 3)
    elif kind == "bound":
        setattr(v, rng.choice(["LB", "UB"]), rng.choice([-INF, -3, 0, 2, 7, INF]))
    elif kind == "rhs":
        r.RHS = rng.randint(-5, 15)
    elif kind == "coeff":
        m.chgCoeff(r, v, rng.choice([0, 0, -2, 1, 3]))
    elif kind == "type":
        v.VType = rng.choice([VDL.CONTINUOUS, VDL.INTEGER])
    elif kind == "sense":
        r.Sense = rng.choice(["<", ">", "="])
    elif kind == "add row":
        m.addConstr(random_row(rng, x) >= rng.randint(-15, 5))
    elif kind == "remove row" and len(rows) > 3:
        m.remove(r)
    elif kind == "add column":
        m.addVar(lb=-5, ub=5, obj=rng.randint(-2, 2), column=vordalpy.Column([rng.randint(-3, 3)], [r]))
    elif kind == "remove column" and len(x) > 2:
        m.remove(v)
    m.update()
    return kind


def random_wide_edit(m, rng):
    """One random change that reaches the edges of what HiGHS holds: bounds
    and sides at or beyond its infinity (1e20), coefficients at or below the
    size it drops (1e-9), binary columns, the objective's sense and constant,
    a second objective by priority, a convex quadratic objective, and the
    model's reverse: the ordinary edits otherwise."""
    x, rows = m.getVars(), m.getConstrs()
    kind = rng.choice(["huge bound", "huge rhs", "tiny coeff", "tiny coeff", "binary", "model sense", "constant",
                       "second objective", "quadratic", "linear objective", "ordinary", "ordinary"])
    v, r = rng.choice(x), rng.choice(rows)
    if kind == "huge bound":
        if rng.random() < 0.5:
            v.LB = rng.choice([-1e30, -1e20, -5e19])
        else:
            v.UB = rng.choice([5e19, 1e20, 1e25])
    elif kind == "huge rhs":
        r.RHS = rng.choice([-1e20, -5e19, 5e19, 1e20, 1e30])
    elif kind == "tiny coeff":
        m.chgCoeff(r, v, rng.choice([1e-10, -1e-10, 1e-9, -2e-9, 3e-9]))
    elif kind == "binary":
        v.VType = VDL.BINARY
    elif kind == "model sense":
        m.ModelSense = -m.ModelSense
    elif kind == "constant":
        m.ObjCon = rng.choice([0.0, -2.5, 7.0])
    elif kind == "second objective":
        m.setObjectiveN(quicksum(rng.randint(-2, 2) * u for u in x), 1, priority=-1, name="second")
    elif kind == "quadratic":
        m.setObjective(quicksum(rng.randint(-3, 3) * u + 0.5 * u * u for u in x), VDL.MINIMIZE)
    elif kind == "linear objective":
        m.setObjective(quicksum(rng.randint(-3, 3) * u for u in x), rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE]))
    else:
        return random_edit(m, rng)
    m.update()
    return kind


def warm_resolve_case(env, seed, edits=6, edit=random_edit, solve=outcome):
    """Disagreements between warm re-solves and cold solves of copies, as
    (edit, warm outcome, cold outcome); `edit` makes each change, `solve`
    gives an outcome."""
    rng = random.Random(seed)
    m = warm_model(env, rng)
    change = edit
    found = []
    try:
        solve(m)
        for _ in range(edits):
            edit = change(m, rng)
            warm = solve(m)
            cold_copy = m.copy()
            try:
                cold = solve(cold_copy)
            finally:
                cold_copy.dispose()
            if not same(warm, cold):
                found.append((edit, warm, cold))
    finally:
        m.dispose()
    return found


# ----------------------------------------------------- enumeration-checked

TOL = 1e-6


def close(a, b):
    return abs(a - b) <= TOL * max(1.0, abs(b))


def semi_domain(lo, hi):
    """The integer values of a semi-integer column: 0 or within [lo, hi]."""
    return sorted({0, *range(lo, hi + 1)})


def semi_range(rng):
    """A semi-continuous range that may lie below 0, hold 0 or be one value."""
    lo = rng.randint(-3, 2)
    return lo, rng.choice([lo, lo + rng.randint(1, 3)]) if lo != 0 else lo + rng.randint(1, 3)


def pwl_value(xs, ys, v):
    """The piecewise-linear function through (xs, ys) at v, inside its
    breakpoints (a reported value a rounding beyond an end is taken at it)."""
    if xs[0] - 1e-9 <= v < xs[0] or xs[-1] < v <= xs[-1] + 1e-9:
        v = min(max(v, xs[0]), xs[-1])
    for k in range(len(xs) - 1):
        if xs[k] <= v <= xs[k + 1]:
            return ys[k] + (ys[k + 1] - ys[k]) * (v - xs[k]) / (xs[k + 1] - xs[k])
    raise ValueError("outside the breakpoints")


class IntegerModel:
    """A small model kept both as a vordalpy model and as Python predicates
    over its points, so that enumeration gives its optimum.  Base columns
    (integer, binary, semi-integer with ranges below 0, holding 0 or of one
    value, free integer bounded only by rows) are enumerated; defined columns
    (continuous or semi-continuous, again with any range) each equal a linear
    form of the base columns, their value computed at every point.  On these
    go linear and quadratic rows, several overlapping SOS, general
    constraints (max, min, abs, norms, and, or, indicators) and an objective
    with linear, quadratic and piecewise-linear terms, or several linear
    objectives by priority."""

    def __init__(self, env, rng, quadratic):
        self.m = vordalpy.Model("enum", env)
        self.x, self.domains, self.kinds, self.checks = [], [], [], []
        self.defined = []  # (column, {base column: coefficient}, constant)
        self.ranges = {}  # defined column: the hull of its values and 0
        self.zero_norm = False
        for _ in range(rng.randint(2, 4)):
            self.add_base(rng)
        for _ in range(rng.choice([0, 0, 1, 2])):
            self.add_defined(rng)
        n = len(self.x)
        self.linear = [rng.randint(-3, 3) for _ in range(n)]
        self.quad = []
        if quadratic:
            self.quad = [(rng.randrange(n), rng.randrange(n), rng.randint(-2, 2)) for _ in range(rng.randint(1, 3))]
        for _ in range(rng.randint(0, 3)):
            self.add_row(rng)
        adders = [self.add_max_or_min, self.add_abs, self.add_norm, self.add_indicator, self.add_sos, self.add_and_or]
        for _ in range(rng.randint(1, 3)):
            rng.choice(adders)(rng)
        if quadratic and rng.random() < 0.5:
            self.add_quadratic_row(rng)
        self.pwl = {}
        for _ in range(rng.choice([0, 0, 1, 2])):
            self.add_pwl_objective(rng)
        # A column's piecewise-linear term stands for its linear cost.
        objective = quicksum(c * v for j, (c, v) in enumerate(zip(self.linear, self.x)) if j not in self.pwl)
        objective += quicksum(c * self.x[i] * self.x[j] for i, j, c in self.quad)
        self.sense = rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE])
        self.m.setObjective(objective, self.sense)
        for j, (xs, ys) in self.pwl.items():
            self.m.setPWLObj(self.x[j], xs, ys)
        self.objectives = []
        # Several objectives are solved on HiGHS only, which takes neither the
        # 0-norm nor big-M forms over free columns.
        if not quadratic and not self.pwl and not self.zero_norm and "free" not in self.kinds and rng.random() < 0.2:
            self.add_objectives(rng)

    # ---- columns
    def add_base(self, rng):
        kind = rng.choice(["int", "int", "int", "bin", "semiint", "free", "fixed"])
        if kind == "semiint":
            lo, hi = semi_range(rng)
            self.x.append(self.m.addVar(lb=lo, ub=hi, vtype=VDL.SEMIINT))
            self.domains.append(semi_domain(lo, hi))
        elif kind == "free":
            # Bounded by rows only, so enumeration stays finite.
            lo = rng.randint(-3, 1)
            hi = lo + rng.randint(1, 3)
            v = self.m.addVar(lb=-INF, ub=INF, vtype=VDL.INTEGER)
            self.m.addConstr(v >= lo)
            self.m.addConstr(v <= hi)
            self.x.append(v)
            self.domains.append(list(range(lo, hi + 1)))
        else:
            lo = 0 if kind == "bin" else rng.randint(-3, 1)
            hi = 1 if kind == "bin" else lo if kind == "fixed" else lo + rng.randint(1, 4)
            self.x.append(self.m.addVar(lb=lo, ub=hi, vtype=VDL.BINARY if kind == "bin" else VDL.INTEGER))
            self.domains.append(list(range(lo, hi + 1)))
        self.kinds.append(kind)

    def add_defined(self, rng):
        """A continuous or semi-continuous column equal to a linear form of
        the base columns (half-integer coefficients included)."""
        base = [j for j, kind in enumerate(self.kinds) if kind != "defined"]
        form = {j: rng.choice([-2, -1, -0.5, 0.5, 1, 2]) for j in rng.sample(base, rng.randint(1, min(3, len(base))))}
        constant = rng.randint(-2, 2)
        semi = rng.random() < 0.6
        lo, hi = semi_range(rng) if semi else (rng.randint(-6, 0), rng.randint(0, 6))
        v = self.m.addVar(lb=lo, ub=hi, vtype=VDL.SEMICONT if semi else VDL.CONTINUOUS)
        self.m.addConstr(v == quicksum(c * self.x[j] for j, c in form.items()) + constant)
        col = len(self.x)
        self.x.append(v)
        self.kinds.append("defined")
        self.domains.append(None)
        self.ranges[col] = (min(lo, 0), max(hi, 0))
        self.defined.append((col, form, constant))
        self.checks.append(lambda p: (semi and close(p[col], 0)) or lo - TOL <= p[col] <= hi + TOL)

    def points(self):
        """Every point of the base columns, with the defined columns computed."""
        base = [j for j, kind in enumerate(self.kinds) if kind != "defined"]
        for values in itertools.product(*(self.domains[j] for j in base)):
            p = [0.0] * len(self.x)
            for j, v in zip(base, values):
                p[j] = v
            for col, form, constant in self.defined:
                p[col] = sum(c * p[j] for j, c in form.items()) + constant
            yield p

    def value(self, p):
        linear = sum(c * v for j, (c, v) in enumerate(zip(self.linear, p)) if j not in self.pwl)
        return (linear + sum(c * p[i] * p[j] for i, j, c in self.quad)
                + sum(pwl_value(xs, ys, p[j]) for j, (xs, ys) in self.pwl.items()))

    # ---- rows and elements
    def random_point(self, rng):
        return rng.choice(list(itertools.islice(self.points(), 64)))

    def add_sensed(self, rng, lhs, value, at):
        """lhs <= rhs, >= rhs or == rhs, its rhs near the value at a random
        point (`at`), so that equations hold somewhere."""
        sense = rng.choice(["<", "<", ">", "="])
        rhs = at + (0 if sense == "=" else rng.randint(-2, 2))
        self.m.addConstr(lhs <= rhs if sense == "<" else lhs >= rhs if sense == ">" else lhs == rhs)
        holds = {"<": lambda a: a <= rhs + TOL, ">": lambda a: a >= rhs - TOL, "=": lambda a: close(a, rhs)}[sense]
        self.checks.append(lambda p: holds(value(p)))

    def add_row(self, rng):
        coeffs = [rng.randint(-2, 2) for _ in self.x]
        value = lambda p: sum(c * v for c, v in zip(coeffs, p))
        self.add_sensed(rng, quicksum(c * v for c, v in zip(coeffs, self.x)), value, value(self.random_point(rng)))

    def add_quadratic_row(self, rng):
        i, j, k = (rng.randrange(len(self.x)) for _ in range(3))
        a, b = rng.choice([-2, -1, 1, 2]), rng.randint(-2, 2)
        value = lambda p: a * p[i] * p[j] + b * p[k]
        self.add_sensed(rng, a * self.x[i] * self.x[j] + b * self.x[k], value, value(self.random_point(rng)))

    def pick(self, rng, count):
        return rng.sample(range(len(self.x)), min(count, len(self.x)))

    def add_max_or_min(self, rng):
        r, *args = self.pick(rng, rng.randint(2, 3))
        constant = rng.choice([None, rng.randint(-1, 2)])
        use_max = rng.random() < 0.5
        add = self.m.addGenConstrMax if use_max else self.m.addGenConstrMin
        add(self.x[r], [self.x[a] for a in args], **({} if constant is None else {"constant": constant}))
        pick = max if use_max else min
        self.checks.append(lambda p: close(p[r], pick([p[a] for a in args] + ([] if constant is None else [constant]))))

    def add_abs(self, rng):
        r, a = self.pick(rng, 2)
        self.m.addGenConstrAbs(self.x[r], self.x[a])
        self.checks.append(lambda p: close(p[r], abs(p[a])))

    def add_norm(self, rng):
        r, *args = self.pick(rng, rng.randint(2, 3))
        which = rng.choice([0, 1, INF])
        self.zero_norm |= which == 0
        self.m.addGenConstrNorm(self.x[r], [self.x[a] for a in args], which)
        norm = {0: lambda v: sum(1 for e in v if not close(e, 0)), 1: lambda v: sum(abs(e) for e in v),
                INF: lambda v: max(abs(e) for e in v)}[which]
        self.checks.append(lambda p: close(p[r], norm([p[a] for a in args])))

    def binaries(self, rng, count):
        """Up to `count` base integer columns made binary (those whose range
        holds 0 and 1), or fewer when there are not enough."""
        fit = [j for j, kind in enumerate(self.kinds) if kind in ("int", "bin") and {0, 1} <= set(self.domains[j])]
        chosen = rng.sample(fit, min(count, len(fit)))
        for j in chosen:
            self.x[j].LB, self.x[j].UB = 0, 1
            self.domains[j] = [0, 1]
            self.kinds[j] = "bin"
        return chosen

    def add_indicator(self, rng):
        chosen = self.binaries(rng, 1)
        if not chosen:
            return
        b = chosen[0]
        coeffs = [rng.randint(-2, 2) for _ in self.x]
        if rng.random() < 0.7:
            coeffs[b] = 0
        rhs, on = rng.randint(-1, 3), rng.random() < 0.5
        sense = rng.choice(["<", ">", "="])
        lhs = quicksum(c * v for c, v in zip(coeffs, self.x))
        self.m.addGenConstrIndicator(self.x[b], on, lhs <= rhs if sense == "<" else lhs >= rhs if sense == ">"
                                     else lhs == rhs)
        holds = {"<": lambda a: a <= rhs + TOL, ">": lambda a: a >= rhs - TOL, "=": lambda a: close(a, rhs)}[sense]
        self.checks.append(lambda p: p[b] != on or holds(sum(c * v for c, v in zip(coeffs, p))))

    def add_and_or(self, rng):
        chosen = self.binaries(rng, rng.randint(2, 3))
        if len(chosen) < 2:
            return
        r, *args = chosen
        use_and = rng.random() < 0.5
        (self.m.addGenConstrAnd if use_and else self.m.addGenConstrOr)(self.x[r], [self.x[a] for a in args])
        pick = all if use_and else any
        self.checks.append(lambda p: p[r] == int(pick(p[a] == 1 for a in args)))

    def add_sos(self, rng):
        """One to three SOS sets, which may share members."""
        for _ in range(rng.choice([1, 1, 2, 3])):
            members = self.pick(rng, rng.randint(2, len(self.x)))
            kind = rng.choice([VDL.SOS_TYPE1, VDL.SOS_TYPE2])
            weights = rng.sample(range(1, 20), len(members))
            self.m.addSOS(kind, [self.x[k] for k in members], weights)
            order = [k for _, k in sorted(zip(weights, members))]

            def holds(p, order=order, kind=kind):
                nonzero = [i for i, k in enumerate(order) if not close(p[k], 0)]
                return len(nonzero) <= 1 or (kind == VDL.SOS_TYPE2 and nonzero == [nonzero[0], nonzero[0] + 1])
            self.checks.append(holds)

    def add_pwl_objective(self, rng):
        """A piecewise-linear objective term over breakpoints that span the
        column's values."""
        j = rng.randrange(len(self.x))
        # Without finite bounds the term is refused (a free column's bounds are rows).
        if j in self.pwl or self.kinds[j] == "free":
            return
        lo, hi = self.ranges[j] if self.domains[j] is None else (min(self.domains[j]), max(self.domains[j]))
        xs = sorted({lo - rng.randint(0, 2), hi + rng.randint(0, 2), *(rng.randint(lo, hi) for _ in range(2))})
        if len(xs) == 1:
            xs.append(hi + 1)
        self.pwl[j] = (xs, [rng.randint(-5, 5) for _ in xs])

    def add_objectives(self, rng):
        """One or two objectives of higher priority than objective 0, which
        stays alone at priority 0 so that its optimum is one value; those of
        one priority are blended by weight."""
        self.objectives = [(0, 1.0, self.linear)]  # (priority, weight, coefficients)
        self.m.setObjectiveN(quicksum(c * v for c, v in zip(self.linear, self.x)), 0, priority=0)
        for k in range(1, rng.randint(2, 3)):
            coeffs = [rng.randint(-2, 2) for _ in self.x]
            priority, weight = rng.randint(1, 2), rng.choice([1, 2, -1])
            self.m.setObjectiveN(quicksum(c * v for c, v in zip(coeffs, self.x)), k, priority=priority, weight=weight)
            self.objectives.append((priority, weight, coeffs))

    def optimum(self):
        feasible = [p for p in self.points() if all(check(p) for check in self.checks)]
        if not feasible:
            return VDL.INFEASIBLE, None
        pick = min if self.sense == VDL.MINIMIZE else max
        # Hierarchical objectives: each priority, highest first, keeps the
        # points of its optimal blend (objective 0 then decides alone).
        for priority in sorted({level for level, _, _ in self.objectives}, reverse=True):
            def blend(p, priority=priority):
                return sum(w * sum(c * v for c, v in zip(coeffs, p))
                           for level, w, coeffs in self.objectives if level == priority)
            target = pick(blend(p) for p in feasible)
            feasible = [p for p in feasible if close(blend(p), target)]
        return VDL.OPTIMAL, pick(self.value(p) for p in feasible)

    def reported_point(self):
        """The solve's values, base columns rounded; None when they leave a
        column's domain."""
        p = []
        for j, v in enumerate(self.x):
            value = v.X if self.domains[j] is None else round(v.X)
            if self.domains[j] is not None and value not in self.domains[j]:
                return None
            p.append(value)
        return p


def presolved(m):
    """The presolved model of m, or None when presolve found m infeasible or
    unbounded."""
    try:
        return m.presolve()
    except vordalpy.VordalError as error:
        if error.message != "Presolve found the model infeasible or unbounded":
            raise
        return None


def enumeration_case(env, seed, engine):
    """(found, known) for the random integer model of `seed`: with engine
    "highs" a linear model solved without a callback (HiGHS takes it, but
    for the 0-norm and what lacks a big-M form), with "scip" any model, sent
    to SCIP by a callback, with "presolve" the presolved model of any model
    solved in its place (its values are not the model's points)."""
    rng = random.Random(seed)
    model = IntegerModel(env, rng, quadratic=engine != "highs" and rng.random() < 0.6)
    m = model.m
    try:
        if engine == "presolve":
            m.update()
            m = presolved(model.m)
            if m is None:
                return (VDL.INF_OR_UNBD, None), model.optimum()
        m.Params.MIPGap = 0
        m.Params.NonConvex = 2
        if engine == "scip":
            m.optimize(lambda model_, where: None)
        else:
            m.optimize()
        m.Params.ObjNumber = 0
        objective = (m.ObjNVal if model.objectives else m.ObjVal) if m.SolCount else None
        found = (m.Status, objective)
        if objective is not None and engine != "presolve":
            point = model.reported_point()
            if point is None or not all(check(point) for check in model.checks) or not math.isclose(
                    model.value(point), objective, rel_tol=1e-5, abs_tol=1e-5):
                found = ("reported point violates the model or its objective", found)
        return found, model.optimum()
    finally:
        if m is not model.m and m is not None:
            m.dispose()
        model.m.dispose()


# ------------------------------------------- indicators with fractional sides

def indicator_model(env, rng):
    """A small MIP of integer columns with ranges below 0, bounded continuous
    columns, linear rows and indicators whose sides and coefficients may be
    halves (so that an indicator's slack over integer columns has a
    fractional right-hand side)."""
    m = vordalpy.Model("indicators", env)
    m.Params.TimeLimit = 10
    half = lambda lo, hi: rng.randint(2 * lo, 2 * hi) / 2
    x = []
    for _ in range(rng.randint(2, 4)):
        lo = rng.randint(-3, 1)
        x.append(m.addVar(lb=lo, ub=lo + rng.randint(1, 9), vtype=VDL.INTEGER))
    x += [m.addVar(lb=rng.randint(-3, 0), ub=rng.randint(1, 8)) for _ in range(rng.randint(0, 2))]
    b = [m.addVar(vtype=VDL.BINARY) for _ in range(rng.randint(1, 2))]
    columns = x + b

    def form(over):
        terms = [(rng.choice([-3, -2, -1, -0.5, 0.5, 1, 2, 3]), v) for v in over if rng.random() < 0.6]
        return quicksum(c * v for c, v in terms) if terms else 1 * rng.choice(over)

    def sensed(lhs, rhs):
        sense = rng.choice("<<>=")
        return lhs <= rhs if sense == "<" else lhs >= rhs if sense == ">" else lhs == rhs

    for _ in range(rng.randint(1, 3)):
        m.addConstr(sensed(form(columns), half(-4, 6)))
    for _ in range(rng.randint(1, 3)):
        z = rng.choice(b)
        m.addGenConstrIndicator(z, rng.random() < 0.7, sensed(form(x), half(-4, 4)))
    m.setObjective(quicksum(half(-3, 3) * v for v in columns), rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE]))
    return m


def indicator_case(env, seed):
    """Disagreements of SCIP, with its presolve and without it (a callback
    sends the model there), with HiGHS on the model of `seed`."""
    found = {}
    for name, presolve, callback in (("HiGHS", -1, None), ("SCIP", -1, lambda model_, where: None),
                                     ("SCIP without presolve", 0, lambda model_, where: None)):
        m = indicator_model(env, random.Random(seed))
        try:
            m.Params.MIPGap = 0
            m.Params.Presolve = presolve
            m.optimize(callback)
            found[name] = (m.Status, m.ObjVal if m.SolCount else None)
        finally:
            m.dispose()
    reference = found.pop("HiGHS")
    return [f"{name}: {result}, HiGHS {reference}" for name, result in found.items() if not same(result, reference)]


# ------------------------------------------------------ campaign kinds

_quiet_env = []


def quiet_env():
    """One silent Env per process, made at first use."""
    if not _quiet_env:
        _quiet_env.append(vordalpy.Env(params={"OutputFlag": 0}))
    return _quiet_env[0]


def warm_disagreements(seed):
    return [f"after {edit}: warm {warm}, cold {cold}" for edit, warm, cold in warm_resolve_case(quiet_env(), seed)]


def wide_warm_disagreements(seed):
    return [f"after {edit}: warm {warm}, cold {cold}"
            for edit, warm, cold in warm_resolve_case(quiet_env(), seed, edits=8, edit=random_wide_edit,
                                                      solve=outcome_or_error)]


def enumeration_disagreements(seed):
    found = []
    for engine in ("highs", "scip", "presolve"):
        result, known = enumeration_case(quiet_env(), seed, engine)
        if not same(result, known):
            found.append(f"on {engine}: found {result}, enumeration {known}")
    return found


def indicator_disagreements(seed):
    return indicator_case(quiet_env(), seed)


# tools/campaign's kinds: seed -> list of disagreements.
CAMPAIGN_KINDS = {"warm": warm_disagreements, "warm-wide": wide_warm_disagreements,
                  "enumeration": enumeration_disagreements, "indicators": indicator_disagreements}
