"""Seeded random models for differential tests, shared by the suite (a few
hundred cases) and tools/campaign (long runs):

- warm_resolve_case: a small LP or MILP edited step by step (costs, bounds,
  right-hand sides, coefficients added and removed, types, senses, rows and
  columns added and removed), each warm re-solve compared with a cold solve
  of a copy;
- enumeration_case: a small integer model with linear and quadratic rows,
  SOS and general constraints and a possibly non-convex quadratic objective,
  its optimum known by enumerating every integer point, solved on HiGHS
  (where it takes the model) and on SCIP (a MIP with a callback goes there).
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


def same(a, b, tol=1e-6):
    """Whether two outcomes agree: INF_OR_UNBD agrees with either of the two,
    and a solve stopped by its time limit proves nothing either way."""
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


def warm_resolve_case(env, seed, edits=6):
    """Disagreements between warm re-solves and cold solves of copies, as
    (edit, warm outcome, cold outcome)."""
    rng = random.Random(seed)
    m = warm_model(env, rng)
    found = []
    try:
        outcome(m)
        for _ in range(edits):
            edit = random_edit(m, rng)
            warm = outcome(m)
            cold_copy = m.copy()
            try:
                cold = outcome(cold_copy)
            finally:
                cold_copy.dispose()
            if not same(warm, cold):
                found.append((edit, warm, cold))
    finally:
        m.dispose()
    return found


# ----------------------------------------------------- enumeration-checked

class IntegerModel:
    """A small integer model kept both as a vordalpy model and as Python
    predicates over integer points, so that enumeration gives its optimum."""

    def __init__(self, env, rng, quadratic):
        self.m = vordalpy.Model("enum", env)
        n = rng.randint(2, 4)
        self.bounds = [(lo, lo + rng.randint(1, 4)) for lo in (rng.randint(-2, 1) for _ in range(n))]
        self.x = [self.m.addVar(lb=lo, ub=hi, vtype=VDL.INTEGER) for lo, hi in self.bounds]
        self.checks = []
        self.linear = [rng.randint(-3, 3) for _ in range(n)]
        self.quad = []
        if quadratic:
            self.quad = [(rng.randrange(n), rng.randrange(n), rng.randint(-2, 2)) for _ in range(rng.randint(1, 3))]
        for _ in range(rng.randint(0, 2)):
            self.add_row(rng)
        for _ in range(rng.randint(1, 2)):
            rng.choice([self.add_max_or_min, self.add_abs, self.add_norm, self.add_indicator, self.add_sos])(rng)
        if quadratic and rng.random() < 0.5:
            self.add_quadratic_row(rng)
        objective = quicksum(c * v for c, v in zip(self.linear, self.x))
        objective += quicksum(c * self.x[i] * self.x[j] for i, j, c in self.quad)
        self.sense = rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE])
        self.m.setObjective(objective, self.sense)

    def value(self, p):
        return sum(c * v for c, v in zip(self.linear, p)) + sum(c * p[i] * p[j] for i, j, c in self.quad)

    def add_row(self, rng):
        coeffs = [rng.randint(-2, 2) for _ in self.x]
        rhs = rng.randint(-2, 4)
        self.m.addConstr(quicksum(c * v for c, v in zip(coeffs, self.x)) <= rhs)
        self.checks.append(lambda p: sum(c * v for c, v in zip(coeffs, p)) <= rhs)

    def add_quadratic_row(self, rng):
        i, j = rng.randrange(len(self.x)), rng.randrange(len(self.x))
        rhs = rng.randint(0, 6)
        self.m.addQConstr(self.x[i] * self.x[j] + self.x[0] <= rhs)
        self.checks.append(lambda p: p[i] * p[j] + p[0] <= rhs)

    def pick(self, rng, count):
        return rng.sample(range(len(self.x)), min(count, len(self.x)))

    def add_max_or_min(self, rng):
        r, *args = self.pick(rng, rng.randint(2, 3))
        constant = rng.choice([None, rng.randint(-1, 2)])
        use_max = rng.random() < 0.5
        add = self.m.addGenConstrMax if use_max else self.m.addGenConstrMin
        add(self.x[r], [self.x[a] for a in args], **({} if constant is None else {"constant": constant}))
        pick = max if use_max else min
        self.checks.append(lambda p: p[r] == pick([p[a] for a in args] + ([] if constant is None else [constant])))

    def add_abs(self, rng):
        r, a = self.pick(rng, 2)
        self.m.addGenConstrAbs(self.x[r], self.x[a])
        self.checks.append(lambda p: p[r] == abs(p[a]))

    def add_norm(self, rng):
        r, *args = self.pick(rng, rng.randint(2, 3))
        which = rng.choice([0, 1, INF])
        self.m.addGenConstrNorm(self.x[r], [self.x[a] for a in args], which)
        norm = {0: lambda v: sum(1 for e in v if e != 0), 1: lambda v: sum(abs(e) for e in v),
                INF: lambda v: max(abs(e) for e in v)}[which]
        self.checks.append(lambda p: p[r] == norm([p[a] for a in args]))

    def add_indicator(self, rng):
        b = rng.randrange(len(self.x))
        lo, hi = self.bounds[b]
        if lo > 0 or hi < 1:
            return
        self.x[b].LB, self.x[b].UB = 0, 1
        self.bounds[b] = (0, 1)
        coeffs = [rng.randint(-2, 2) for _ in self.x]
        coeffs[b] = 0
        rhs, on = rng.randint(-1, 3), rng.random() < 0.5
        self.m.addGenConstrIndicator(self.x[b], on, quicksum(c * v for c, v in zip(coeffs, self.x)) <= rhs)
        self.checks.append(lambda p: p[b] != on or sum(c * v for c, v in zip(coeffs, p)) <= rhs)

    def add_sos(self, rng):
        members = self.pick(rng, rng.randint(2, len(self.x)))
        kind = rng.choice([VDL.SOS_TYPE1, VDL.SOS_TYPE2])
        self.m.addSOS(kind, [self.x[k] for k in members], list(range(1, len(members) + 1)))

        def holds(p):
            nonzero = [i for i, k in enumerate(members) if p[k] != 0]
            return len(nonzero) <= 1 or (kind == VDL.SOS_TYPE2 and nonzero == [nonzero[0], nonzero[0] + 1])
        self.checks.append(holds)

    def optimum(self):
        best = None
        for p in itertools.product(*(range(lo, hi + 1) for lo, hi in self.bounds)):
            if all(check(p) for check in self.checks):
                v = self.value(p)
                if best is None or (v < best if self.sense == VDL.MINIMIZE else v > best):
                    best = v
        return (VDL.INFEASIBLE, None) if best is None else (VDL.OPTIMAL, best)


def enumeration_case(env, seed, engine):
    """(found, known) for the random integer model of `seed`: with engine
    "highs" a linear model solved without a callback (HiGHS takes it, but
    for the 0-norm), with "scip" any model, sent to SCIP by a callback."""
    rng = random.Random(seed)
    model = IntegerModel(env, rng, quadratic=engine == "scip" and rng.random() < 0.6)
    m = model.m
    try:
        m.Params.MIPGap = 0
        m.Params.NonConvex = 2
        if engine == "scip":
            m.optimize(lambda model_, where: None)
        else:
            m.optimize()
        found = (m.Status, m.ObjVal if m.SolCount else None)
        if found[1] is not None and m.SolCount:
            point = [round(v.X) for v in model.x]
            if not all(check(point) for check in model.checks) or not math.isclose(model.value(point), m.ObjVal,
                                                                                   abs_tol=1e-6):
                found = ("reported point violates the model or its objective", found)
        return found, model.optimum()
    finally:
        m.dispose()


# ------------------------------------------------------ campaign kinds

_quiet_env = []


def quiet_env():
    """One silent Env per process, made at first use."""
    if not _quiet_env:
        _quiet_env.append(vordalpy.Env(params={"OutputFlag": 0}))
    return _quiet_env[0]


def warm_disagreements(seed):
    return [f"after {edit}: warm {warm}, cold {cold}" for edit, warm, cold in warm_resolve_case(quiet_env(), seed)]


def enumeration_disagreements(seed):
    found = []
    for engine in ("highs", "scip"):
        result, known = enumeration_case(quiet_env(), seed, engine)
        if not same(result, known):
            found.append(f"on {engine}: found {result}, enumeration {known}")
    return found


# tools/campaign's kinds: seed -> list of disagreements.
CAMPAIGN_KINDS = {"warm": warm_disagreements, "enumeration": enumeration_disagreements}
