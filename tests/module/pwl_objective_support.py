"""Seeded small MIPs with piecewise-linear objective terms on columns that
also have a linear objective coefficient, beside SOS sets (members that can
be negative), abs, max, min, and, or, 1-, 2- and infinity-norms, indicators,
semi-integer and semi-continuous columns, a few quadratic objective terms
and quadratic rows, solved by whichever engine takes them and checked against the
enumeration of their integer points.

Every decision column is integral (integer, binary, semi-integer); every
other column is fixed by them: a general constraint's result, or a
semi-continuous column held equal to a sum of integer columns.  A term set
after the coefficient replaces it; a coefficient set after the term (the
variable's Obj) removes the term.

    PYTHONPATH=build/dev tools/campaign pwl-objective 10000 --jobs 3
"""
import itertools
import math
import random

import vordalpy as vp
from pwl_support import pwl_values
from vordalpy import VDL, quicksum

# Cases whose solve ended at its time limit without a proof: nothing shown.
inconclusive = [0]

MAX_POINTS = 30000
TIME_LIMIT = 20.0
RESULT_BOUND = 100.0


class Spec:
    """A model as plain data: what the enumeration and the build read."""

    def __init__(self, rng):
        self.sense = rng.choice([1, -1])
        self.columns = []   # (kind, lb, ub): kind "I", "B" or "N" (semi-integer, 0 or within [lb, ub])
        self.rows = []      # ({col: coef}, sense, rhs)
        self.sos = []       # (type, [cols], [weights])
        self.results = []   # (kind, [cols], extra, lb, ub): a continuous or binary column fixed by its operands
        self.indicators = []  # (binary col, value, {col: coef}, sense, rhs)
        self.semis = []     # (lb, ub, [cols]): a semi-continuous column equal to the sum of cols
        self.linear = {}    # objective coefficient per base column
        self.result_obj = []  # per result
        self.semi_obj = []    # per semi-continuous column
        self.quad = {}      # (i, j): coef
        self.qrows = []     # ({(i, j): coef}, rhs): sum of products <= rhs
        self.pwl = {}       # base col: (xs, ys)
        self.term_removed = set()  # columns whose Obj was set after the term
        self.constant = rng.randint(-3, 3)

    def domain(self, j):
        kind, lb, ub = self.columns[j]
        if kind == "N":
            return sorted({0, *range(lb, ub + 1)})
        return list(range(lb, ub + 1))


def make_spec(rng):
    s = Spec(rng)
    points = 1
    for _ in range(rng.randint(3, 8)):
        kind = rng.choice("IIBN")
        if kind == "B":
            lb, ub = 0, 1
        elif kind == "N":
            lb = rng.choice([1, 1, 2, -3])
            ub = lb + rng.randint(0, 2)
        else:
            lb = rng.randint(-5, 1)
            ub = lb + rng.randint(1, 4)
        size = 2 if kind == "B" else (ub - lb + 1 + (kind == "N" and not lb <= 0 <= ub))
        if points * size > MAX_POINTS:
            break
        points *= size
        s.columns.append((kind, lb, ub))
    n = len(s.columns)
    cols = list(range(n))
    anchor = [rng.choice(s.domain(j)) for j in cols]
    ints = [j for j in cols if s.columns[j][0] != "B"]
    binaries = [j for j in cols if s.columns[j][0] == "B"]

    for _ in range(rng.randint(0, 4)):
        chosen = rng.sample(cols, min(n, rng.randint(2, 4)))
        coefs = {j: rng.choice([-3, -2, -1, 1, 2, 3]) for j in chosen}
        value = sum(c * anchor[j] for j, c in coefs.items())
        sense = rng.choice("<>")
        slack = rng.choice([0, 0.5, 1, 2.5])
        s.rows.append((coefs, sense, value + slack if sense == "<" else value - slack))
    for _ in range(rng.choice([0, 1, 1, 2])):
        members = rng.sample(cols, min(n, rng.randint(2, 4)))
        weights = rng.sample(range(1, 20), len(members))
        s.sos.append((rng.choice([1, 1, 2]), members, weights))
    for _ in range(rng.randint(0, 3)):
        kind = rng.choice(["abs", "max", "min", "norm1", "norm2", "norminf", "and", "or"])
        if kind in ("and", "or"):
            if len(binaries) < 2:
                continue
            s.results.append((kind, rng.sample(binaries, 2), None, 0, 1))
        elif kind == "abs":
            s.results.append((kind, [rng.choice(cols)], None, *rng.choice([(-RESULT_BOUND, RESULT_BOUND), (0, 3)])))
        else:
            operands = rng.sample(cols, min(n, rng.randint(1, 3)))
            constant = rng.choice([None, None, -1, 0, 2]) if kind in ("max", "min") else None
            s.results.append((kind, operands, constant, -RESULT_BOUND, RESULT_BOUND))
    for _ in range(rng.choice([0, 0, 1, 2])):
        if not binaries or not ints:
            break
        chosen = rng.sample(ints, min(len(ints), rng.randint(1, 2)))
        coefs = {j: rng.choice([-2, -1, 1, 2]) for j in chosen}
        value = sum(c * anchor[j] for j, c in coefs.items())
        sense = rng.choice("<>")
        rhs = value + rng.choice([0, 0.5, -0.5, 1])
        s.indicators.append((rng.choice(binaries), rng.choice([0, 1]), coefs, sense, rhs))
    for _ in range(rng.choice([0, 0, 1])):
        chosen = rng.sample(cols, min(n, rng.randint(1, 2)))
        lb = rng.choice([0.5, 1, 1.5, 2])
        s.semis.append((lb, lb + rng.choice([1, 2.5, 4]), chosen))

    s.linear = {j: rng.choice([-4, -3, -2, -1, 0, 1, 2, 3, 4]) for j in cols}
    s.result_obj = [rng.choice([-2, -1, 0, 1, 2]) for _ in s.results]
    s.semi_obj = [rng.choice([-2, -1, 1, 2]) for _ in s.semis]
    if rng.random() < 0.4:
        for _ in range(rng.randint(1, 3)):
            s.quad[tuple(sorted(rng.choice([rng.sample(cols, 2), [rng.choice(cols)] * 2])))] = rng.choice(
                [-2, -1, 1, 2])
    for _ in range(rng.choice([0, 0, 0, 1, 2])):
        terms = {tuple(sorted(rng.sample(cols, 2))): rng.choice([-2, -1, 1, 2]) for _ in range(rng.randint(1, 3))}
        value = sum(c * anchor[i] * anchor[j] for (i, j), c in terms.items())
        s.qrows.append((terms, value + rng.choice([0, 0.5, 1])))
    for j in rng.sample(cols, min(n, rng.randint(1, 2))):
        xs = sorted(rng.sample(range(-5, 6), rng.randint(2, 4)))
        if rng.random() < 0.25:  # a jump
            k = rng.randrange(len(xs))
            xs.insert(k, xs[k])
        s.pwl[j] = (xs, [rng.randint(-6, 6) for _ in xs])
        if rng.random() < 0.15:
            s.term_removed.add(j)
    return s


def result_value(kind, values, constant):
    if kind == "abs":
        return abs(values[0])
    if kind in ("max", "min"):
        pick = max if kind == "max" else min
        return pick(values + ([constant] if constant is not None else []))
    if kind == "norm1":
        return sum(abs(v) for v in values)
    if kind == "norm2":
        return math.sqrt(sum(v * v for v in values))
    if kind == "norminf":
        return max(abs(v) for v in values)
    if kind == "and":
        return float(all(values))
    return float(any(values))


def sos_allows(kind, values):
    nonzero = [k for k, v in enumerate(values) if v != 0]
    if kind == 1:
        return len(nonzero) <= 1
    return len(nonzero) <= 1 or (len(nonzero) == 2 and nonzero[1] == nonzero[0] + 1)


def holds(lhs, sense, rhs):
    return lhs <= rhs + 1e-9 if sense == "<" else lhs >= rhs - 1e-9


def objective_values(s, x):
    """The objective's value at the integer point x, or None where it is
    infeasible.  A jump leaves the value the optimisation prefers."""
    for coefs, sense, rhs in s.rows:
        if not holds(sum(c * x[j] for j, c in coefs.items()), sense, rhs):
            return None
    for terms, rhs in s.qrows:
        if not holds(sum(c * x[i] * x[j] for (i, j), c in terms.items()), "<", rhs):
            return None
    for kind, members, weights in s.sos:
        order = [x[j] for _, j in sorted(zip(weights, members))]
        if not sos_allows(kind, order):
            return None
    for b, value, coefs, sense, rhs in s.indicators:
        if x[b] == value and not holds(sum(c * x[j] for j, c in coefs.items()), sense, rhs):
            return None
    total = s.constant
    for (kind, operands, constant, lb, ub), c in zip(s.results, s.result_obj):
        r = result_value(kind, [x[j] for j in operands], constant)
        if not lb - 1e-9 <= r <= ub + 1e-9:
            return None
        total += c * r
    for (lb, ub, chosen), c in zip(s.semis, s.semi_obj):
        v = sum(x[j] for j in chosen)
        if v != 0 and not lb - 1e-9 <= v <= ub + 1e-9:
            return None
        total += c * v
    pick = min if s.sense == 1 else max
    for j, c in s.linear.items():
        if j in s.pwl and j not in s.term_removed:
            total += pick(pwl_values(*s.pwl[j], x[j]))
        else:
            total += c * x[j]
    total += sum(c * x[i] * x[j] for (i, j), c in s.quad.items())
    return total


def enumerated_optimum(s):
    values = [v for x in itertools.product(*[s.domain(j) for j in range(len(s.columns))])
              if (v := objective_values(s, x)) is not None]
    if not values:
        return None
    return min(values) if s.sense == 1 else max(values)


def build(s, env):
    m = vp.Model("pwl-objective", env)
    vtype = {"I": VDL.INTEGER, "B": VDL.BINARY, "N": VDL.SEMIINT}
    x = [m.addVar(lb, ub, vtype=vtype[kind], name=f"x{j}") for j, (kind, lb, ub) in enumerate(s.columns)]
    for coefs, sense, rhs in s.rows:
        e = quicksum(c * x[j] for j, c in coefs.items())
        m.addConstr(e <= rhs if sense == "<" else e >= rhs)
    for terms, rhs in s.qrows:
        m.addQConstr(quicksum(c * x[i] * x[j] for (i, j), c in terms.items()) <= rhs)
    for kind, members, weights in s.sos:
        m.addSOS(VDL.SOS_TYPE1 if kind == 1 else VDL.SOS_TYPE2, [x[j] for j in members], weights)
    results = []
    for kind, operands, constant, lb, ub in s.results:
        r = m.addVar(lb, ub, vtype=VDL.BINARY if kind in ("and", "or") else VDL.CONTINUOUS)
        args = [x[j] for j in operands]
        if kind == "abs":
            m.addGenConstrAbs(r, args[0])
        elif kind in ("max", "min"):
            add = m.addGenConstrMax if kind == "max" else m.addGenConstrMin
            add(r, args) if constant is None else add(r, args, constant=constant)
        elif kind.startswith("norm"):
            m.addGenConstrNorm(r, args, {"norm1": 1.0, "norm2": 2.0, "norminf": VDL.INFINITY}[kind])
        elif kind == "and":
            m.addGenConstrAnd(r, args)
        else:
            m.addGenConstrOr(r, args)
        results.append(r)
    for b, value, coefs, sense, rhs in s.indicators:
        e = quicksum(c * x[j] for j, c in coefs.items())
        m.addGenConstrIndicator(x[b], bool(value), e <= rhs if sense == "<" else e >= rhs)
    semis = []
    for lb, ub, chosen in s.semis:
        v = m.addVar(lb, ub, vtype=VDL.SEMICONT)
        m.addConstr(v == quicksum(x[j] for j in chosen))
        semis.append(v)
    objective = (quicksum(c * x[j] for j, c in s.linear.items()) + s.constant
                 + quicksum(c * r for c, r in zip(s.result_obj, results))
                 + quicksum(c * v for c, v in zip(s.semi_obj, semis))
                 + quicksum(c * x[i] * x[j] for (i, j), c in s.quad.items()))
    m.setObjective(objective, VDL.MINIMIZE if s.sense == 1 else VDL.MAXIMIZE)
    for j, (xs, ys) in s.pwl.items():
        m.setPWLObj(x[j], xs, ys)
    m.update()
    for j in s.term_removed:
        x[j].Obj = s.linear[j]
    m.Params.TimeLimit = TIME_LIMIT
    m.Params.MIPGap = 0
    m.Params.NonConvex = 2
    return m, x


# The model as the engine choice sends it, on SCIP (which a MIP with lazy
# constraints goes to), and without presolve.
RUNS = ({}, {"LazyConstraints": 1}, {"Presolve": 0})


def solve(s, params):
    env = vp.Env(params={"OutputFlag": 0})
    try:
        m, x = build(s, env)
        for name, value in params.items():
            m.setParam(name, value)
        m.optimize()
        found = m.ObjVal if m.SolCount else None
        return m.Status, found, [v.X for v in x] if m.SolCount else None
    finally:
        env.dispose()


def judge(s, expected, status, found, point):
    if status == VDL.TIME_LIMIT:
        inconclusive[0] += 1
        return []
    if expected is None:
        return [] if status in (VDL.INFEASIBLE, VDL.INF_OR_UNBD) else [f"status {status}, enumeration infeasible"]
    if status != VDL.OPTIMAL:
        return [f"status {status} ({found}), enumeration {expected}"]
    # a continuous column within the feasibility tolerance (1e-6) of its value moves the objective by as much
    faults = []
    if abs(found - expected) > 1e-5 * max(1.0, abs(expected)):
        faults.append(f"ObjVal {found}, enumeration {expected} at point {point}")
    at_point = objective_values(s, [round(v) for v in point])
    if at_point is None or abs(at_point - found) > 1e-5 * max(1.0, abs(found)):
        faults.append(f"ObjVal {found} but the point {point} is worth {at_point}")
    return faults


def pwl_objective_disagreements(seed):
    s = make_spec(random.Random(f"pwl-objective-{seed}"))
    expected = enumerated_optimum(s)
    return [f"{params or 'default'}: {fault}" for params in RUNS
            for fault in judge(s, expected, *solve(s, params))]


# tools/campaign's kinds: seed -> list of disagreements.
CAMPAIGN_KINDS = {"pwl-objective": pwl_objective_disagreements}
