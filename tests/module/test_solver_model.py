"""The solver model a solve hands to its engine, read without solving.

The user's columns and rows come first, as the model states them (but for
the range a general constraint's operands imply for its result column); the
exact reformulations of what the engine has no form for follow.  Their meaning is
checked point by point, whatever the layout of their rows: with the user's
columns fixed at a point, the solver model has a completion (found by
scipy's milp) exactly when the point satisfies the original element, and the
completion's best objective is the user's objective there.  What SCIP takes
in its own constraint kinds goes to it as it is, adding no columns or rows."""
import collections
import itertools
import math
import random
from typing import Callable, NamedTuple

import numpy as np
import pytest
from scipy.optimize import Bounds, LinearConstraint, milp
from scipy.sparse import csc_matrix

import vordalpy
from vordalpy import VDL, quicksum

HIGHS, SCIP = 0, 1
INF = VDL.INFINITY
INTEGRALITY = {"C": 0, "I": 1, "S": 2, "N": 3}
# Counts of what the engine takes in its own constraint kinds.
NATIVE = ("numqconstrs", "numsos", "numgenconstrs")


def read(model, engine):
    """(code, solver model dict or None) of the model for `engine`."""
    return vordalpy._bridge.VDLgetsolvermodel(model._cmodel, engine)


def error_message(model):
    return vordalpy._bridge.VDLgetmerrormsg(model._cmodel).decode()


def solver_model(model, engine):
    """The solver model for `engine`, checked well formed."""
    code, lp = read(model, engine)
    assert code == 0, error_message(model)
    assert_well_formed(lp)
    return lp


def assert_well_formed(lp):
    """Sizes agree, each column's row indices are in range and ascend, and the
    quadratic terms are pairs i <= j, each once, none zero."""
    n, m = len(lp["obj"]), len(lp["rowlb"])
    assert len(lp["lb"]) == len(lp["ub"]) == len(lp["vtype"]) == n and len(lp["rowub"]) == m
    beg, ind = lp["cbeg"], lp["cind"]
    assert len(beg) == n + 1 and beg[0] == 0 and beg[-1] == len(ind) == len(lp["cval"])
    for j in range(n):
        assert beg[j] <= beg[j + 1]
        rows = ind[beg[j]:beg[j + 1]]
        assert rows == sorted(set(rows)) and all(0 <= i < m for i in rows), f"column {j}: rows {rows}"
    pairs = list(zip(lp["qrow"], lp["qcol"]))
    assert all(0 <= i <= j < n for i, j in pairs) and len(set(pairs)) == len(pairs) and 0.0 not in lp["qval"]


def matrix(lp):
    return csc_matrix((lp["cval"], lp["cind"], lp["cbeg"]), shape=(len(lp["rowlb"]), len(lp["obj"])))


def unbounded(values):
    """The library's infinity 1e100 as numpy's."""
    a = np.array(values, dtype=float)
    return np.where(a >= INF, np.inf, np.where(a <= -INF, -np.inf, a))


def best_completion(lp, point):
    """The best objective of the solver model with its leading columns fixed at
    `point`, or None when no values of the other columns satisfy it."""
    lb, ub = unbounded(lp["lb"]), unbounded(lp["ub"])
    for j, v in enumerate(point):
        if not (lb[j] <= v <= ub[j] or (lp["vtype"][j] in "SN" and v == 0)):
            return None
    lb[:len(point)] = ub[:len(point)] = point
    rows = [LinearConstraint(matrix(lp), unbounded(lp["rowlb"]), unbounded(lp["rowub"]))] if lp["rowlb"] else []
    # Without presolve: the HiGHS in SciPy 1.15 presolves a feasible
    # completion (the jump case at x = 0.5) to infeasible.
    result = milp(lp["sense"] * np.array(lp["obj"]), integrality=[INTEGRALITY[t] for t in lp["vtype"]],
                  bounds=Bounds(lb, ub), constraints=rows, options={"presolve": False})
    assert result.status in (0, 2), result.message
    return lp["offset"] + lp["sense"] * result.fun if result.status == 0 else None


def assert_completion(lp, point, expected):
    """The point extends to the solver model with the best objective `expected`,
    or not at all for None."""
    found = best_completion(lp, point)
    if expected is None:
        assert found is None, point
    else:
        assert found == pytest.approx(expected, abs=1e-6), point


def user_part(lp, n, m):
    """The solver model's first n columns and m rows."""
    part = {key: lp[key][:n] for key in ("obj", "lb", "ub", "vtype")}
    part.update({key: lp[key][:m] for key in ("rowlb", "rowub")})
    part.update(sense=lp["sense"], offset=lp["offset"], matrix=matrix(lp)[:m, :n].toarray().tolist())
    return part


def auxiliary_columns(lp, n):
    """The columns after the first n, counted by (lower, upper, type)."""
    return collections.Counter(zip(lp["lb"][n:], lp["ub"][n:], lp["vtype"][n:]))


# ---------------------------------------------------------------- references

def constraint(holds):
    """A constraint's reference: objective 0 where it holds, no completion elsewhere."""
    return lambda point: 0.0 if holds(*point) else None


def graph_values(xs, ys, x):
    """The values at x of the piecewise-linear function through (xs, ys): on
    every piece of positive width that holds x, and the values given at x."""
    values = [ys[k] for k in range(len(xs)) if xs[k] == x]
    for k in range(len(xs) - 1):
        if xs[k] < x < xs[k + 1]:
            values.append(ys[k] + (ys[k + 1] - ys[k]) * (x - xs[k]) / (xs[k + 1] - xs[k]))
    return values


def on_graph(xs, ys):
    return constraint(lambda x, y: any(math.isclose(y, v, abs_tol=1e-9) for v in graph_values(xs, ys, x)))


def pwl_objective(xs, ys, sense):
    """The best value the term takes at x (points over the whole domain)."""
    best = min if sense == VDL.MINIMIZE else max
    return lambda point: best(graph_values(xs, ys, point[0]))


def nonzeros_adjacent(width, order):
    """SOS of the given width: the nonzero members, in weight order, fit in `width` adjacent places."""
    def holds(*xs):
        places = [k for k, j in enumerate(order) if xs[j] != 0]
        return not places or places[-1] - places[0] < width
    return constraint(holds)


# ------------------------------------------------------------------- elements

def var(lb=0.0, ub=INF, vtype=VDL.CONTINUOUS):
    return dict(lb=lb, ub=ub, vtype=vtype)


BINARY = var(0, 1, VDL.BINARY)


def grid(*values):
    return list(itertools.product(*values))


class Case(NamedTuple):
    variables: list
    add: Callable            # (model, vars) adds the element
    reference: Callable      # point -> user objective there, None where the element fails
    points: list
    aux: dict                # HiGHS's auxiliary columns by (lower, upper, type)
    rows: int                # HiGHS's auxiliary rows
    scip_native: dict        # what SCIP takes as it is (NATIVE counts); empty when it is reformulated
    sense: int = VDL.MINIMIZE
    narrowed: dict = {}      # column: (lower, upper) its constraint's operands imply


def pwl_objective_case(xs, ys, sense, domain, extended, points, aux, rows):
    return Case([var(*domain)], lambda m, v: m.setPWLObj(v[0], xs, ys), pwl_objective(*extended, sense),
                [(x,) for x in points], aux, rows, {}, sense)


GEN, SOS = {"numgenconstrs": 1}, {"numsos": 1}
BIN = (0.0, 1.0, "I")
FRACTION = (0.0, 1.0, "C")

CASES = {
    # Three arguments can be the maximum: a binary each, two rows each, one choice.
    "max": Case([var(0, 3), var(-2, 4), var(-10, 10)],
                lambda m, v: m.addGenConstrMax(v[2], v[:2], constant=1),
                constraint(lambda x, y, z: z == max(x, y, 1)),
                grid([0, 2, 3], [-2, 1, 4], [1, 2, 3, 4]), {BIN: 3}, 7, GEN, narrowed={2: (1, 4)}),
    "min": Case([var(0, 5), var(0, 5), var(-10, 10)],
                lambda m, v: m.addGenConstrMin(v[2], v[:2]),
                constraint(lambda x, y, z: z == min(x, y)),
                grid([0, 1, 4], [1, 3], [0, 1, 3, 4]), {BIN: 2}, 5, GEN, narrowed={2: (0, 5)}),
    "abs": Case([var(-3, 2), var(0, 10)],
                lambda m, v: m.addGenConstrAbs(v[1], v[0]),
                constraint(lambda x, z: z == abs(x)),
                grid([-3, -1.5, 0, 2], [0, 1.5, 2, 3]), {BIN: 2}, 5, GEN, narrowed={1: (0, 3)}),
    "and": Case([BINARY] * 3, lambda m, v: m.addGenConstrAnd(v[2], v[:2]),
                constraint(lambda x, y, z: z == (x and y)), grid([0, 1], [0, 1], [0, 1]), {}, 3, GEN),
    "or": Case([BINARY] * 3, lambda m, v: m.addGenConstrOr(v[2], v[:2]),
               constraint(lambda x, y, z: z == (x or y)), grid([0, 1], [0, 1], [0, 1]), {}, 3, GEN),
    "indicator": Case([BINARY, var(0, 4), var(0, 4)],
                      lambda m, v: m.addGenConstrIndicator(v[0], 1, v[1] + v[2] <= 3),
                      constraint(lambda b, x, y: not b or x + y <= 3),
                      grid([0, 1], [0, 1, 3], [0, 2, 4]), {}, 1, GEN),
    # An equation on value 0: both of its sides.
    "indicator on 0": Case([BINARY, var(0, 4), var(0, 4)],
                           lambda m, v: m.addGenConstrIndicator(v[0], 0, v[1] - v[2] == 1),
                           constraint(lambda b, x, y: b or x - y == 1),
                           grid([0, 1], [0, 1, 3], [0, 2, 4]), {}, 2, GEN),
    # A member with a negative lower bound needs a row on each side.  SCIP
    # takes an SOS1 set the same way while its members' bounds are small,
    # and in its own kind once one reaches past 1e4.
    "sos1": Case([var(-1, 2), var(0, 2), var(0, 2)],
                 lambda m, v: m.addSOS(VDL.SOS_TYPE1, v, [1, 2, 3]),
                 nonzeros_adjacent(1, [0, 1, 2]),
                 grid([-1, 0, 1.5], [0, 2], [0, 1]), {BIN: 3}, 5, {}),
    "sos1 with a large bound": Case([var(-1, 2), var(0, 2e4), var(0, 2)],
                                    lambda m, v: m.addSOS(VDL.SOS_TYPE1, v, [1, 2, 3]),
                                    nonzeros_adjacent(1, [0, 1, 2]),
                                    grid([-1, 0, 1.5], [0, 50], [0, 1]), {BIN: 3}, 5, SOS),
    # Weight order y, z, x, w: only those neighbours may be nonzero together.
    "sos2": Case([var(0, 2)] * 4,
                 lambda m, v: m.addSOS(VDL.SOS_TYPE2, v, [3, 1, 2, 4]),
                 nonzeros_adjacent(2, [1, 2, 0, 3]),
                 grid(*[[0, 1]] * 4), {BIN: 3}, 5, SOS),
    # A jump at x = 3 and the domain beyond the breakpoints (slope 2 on the
    # left, 0 after the jump): the incremental form takes a fill per segment
    # (the jump's binary) and a binary per segment but the last.
    "pwl constraint": Case([var(-1, 4), var(-10, 10)],
                           lambda m, v: m.addGenConstrPWL(v[0], v[1], [0, 1, 3, 3], [0, 2, 2, 5]),
                           on_graph([-1, 0, 1, 3, 3, 4], [-2, 0, 2, 2, 5, 5]),
                           grid([-1, 0.5, 2, 3, 3.5, 4], [-2, 1, 1.5, 2, 3, 5]),
                           {FRACTION: 4, BIN: 4}, 9, {}),
    "norm 1": Case([var(-2, 3), var(-4, 1), var(0, 20)],
                   lambda m, v: m.addGenConstrNorm(v[2], v[:2], 1),
                   constraint(lambda x, y, z: z == abs(x) + abs(y)),
                   grid([-2, 3], [-4, 1], [3, 4, 5, 7]), {(0.0, 3.0, "C"): 1, (0.0, 4.0, "C"): 1, BIN: 4}, 11,
                   GEN, narrowed={2: (0, 7)}),
    "norm inf": Case([var(-2, 3), var(-4, 1), var(0, 20)],
                     lambda m, v: m.addGenConstrNorm(v[2], v[:2], VDL.INFINITY),
                     constraint(lambda x, y, z: z == max(abs(x), abs(y))),
                     grid([-2, 3], [-4, 1], [3, 4, 5, 7]), {BIN: 4}, 9, GEN, narrowed={2: (0, 4)}),
    # Convex when minimised: the term's column above each piece's line, and
    # within the values the term takes on the domain.
    "pwl objective convex": pwl_objective_case(
        [0, 1, 3], [2, 0, 1], VDL.MINIMIZE, (-5, 5), ([-5, 0, 1, 3, 5], [12, 2, 0, 1, 2]),
        [-5, -1, 0, 0.5, 1, 2, 3, 5], {(0.0, 12.0, "C"): 1}, 2),
    "pwl objective concave maximised": pwl_objective_case(
        [0, 1, 3], [0, 2, 3], VDL.MAXIMIZE, (-5, 5), ([-5, 0, 1, 3, 5], [-10, 0, 2, 3, 4]),
        [-5, -1, 0, 0.5, 1, 2, 3, 5], {(-10.0, 4.0, "C"): 1}, 2),
    # With a jump at 1, where minimising takes the lower value: the
    # incremental form over the six extended points, a fill per segment (the
    # jump's binary) and a binary for each full segment but the last.
    "pwl objective with a jump": pwl_objective_case(
        [0, 1, 1, 3], [0, 2, 1, 3], VDL.MINIMIZE, (-1, 4), ([-1, 0, 1, 1, 3, 4], [-2, 0, 2, 1, 3, 4]),
        [-1, 0, 0.5, 1, 2, 4], {(-2.0, 4.0, "C"): 1, FRACTION: 4, BIN: 4}, 9),
}


def narrowed(lp, bounds):
    """The solver model with the given columns' bounds replaced."""
    lb, ub = list(lp["lb"]), list(lp["ub"])
    for j, (lower, upper) in bounds.items():
        lb[j], ub[j] = lower, upper
    return lp | {"lb": lb, "ub": ub}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_reformulation(model, case):
    xs = [model.addVar(**kwargs) for kwargs in case.variables]
    # A user row the reformulation must leave as it is, in its place.
    model.addConstr(quicksum(xs) <= 100)
    model.ModelSense = case.sense
    model.update()
    before = {engine: narrowed(solver_model(model, engine), case.narrowed) for engine in (HIGHS, SCIP)}
    case.add(model, xs)
    model.update()
    n, m = len(xs), 1

    highs = solver_model(model, HIGHS)
    assert user_part(highs, n, m) == user_part(before[HIGHS], n, m)
    assert auxiliary_columns(highs, n) == case.aux
    assert len(highs["rowlb"]) - m == case.rows
    for point in case.points:
        assert_completion(highs, point, case.reference(point))

    assert all(highs[key] == 0 for key in NATIVE)
    scip = solver_model(model, SCIP)
    assert scip == (before[SCIP] | case.scip_native if case.scip_native else highs)


@pytest.mark.parametrize("vtype, lb, ub, highs_column, aux", [
    # A range below 0: the hull [lb, 0] with a binary choosing 0 or the range.
    ("S", -5, -2, (-5.0, 0.0, "C"), {BIN: 1}),
    ("N", -5, -2, (-5.0, 0.0, "I"), {BIN: 1}),
    # A range that holds 0 is all the column may take.
    ("S", -3, 2, (-3.0, 2.0, "C"), {}),
    # A range above 0 HiGHS takes as it is.
    ("S", 2, 4, (2.0, 4.0, "S"), {}),
])
def test_semicontinuous_ranges(model, vtype, lb, ub, highs_column, aux):
    model.addVar(lb=lb, ub=ub, vtype=vtype)
    model.update()
    highs = solver_model(model, HIGHS)
    assert (highs["lb"][0], highs["ub"][0], highs["vtype"][0]) == highs_column
    assert auxiliary_columns(highs, 1) == aux and len(highs["rowlb"]) == 2 * len(aux)
    for x in [-6, -5, -3, -2.5, -2, -1.5, 0, 1, 2, 3, 4, 5]:
        holds = x == 0 or (lb <= x <= ub and (vtype == "S" or x == int(x)))
        assert_completion(highs, (x,), 0.0 if holds else None)
    # SCIP keeps the column semi-continuous, whatever its range.
    scip = solver_model(model, SCIP)
    assert (scip["lb"], scip["ub"], scip["vtype"], scip["rowlb"]) == ([lb], [ub], vtype, [])


def test_objective_as_the_engines_take_it(model):
    """Sense, constant, costs and the quadratic terms merged over pairs i <= j."""
    x, y = model.addVar(lb=-INF), model.addVar(lb=-INF)
    model.setObjective(-x * x - x * y - y * x - 3 * y * y + x + 5, VDL.MAXIMIZE)
    model.update()
    for engine in (HIGHS, SCIP):
        lp = solver_model(model, engine)
        assert (lp["sense"], lp["offset"], lp["obj"]) == (-1, 5.0, [1.0, 0.0])
        assert dict(zip(zip(lp["qrow"], lp["qcol"]), lp["qval"])) == {(0, 0): -1.0, (0, 1): -2.0, (1, 1): -3.0}


@pytest.mark.parametrize("build, code, why, scip_native", [
    (lambda m, x, y, z: m.addQConstr(x * x + y * y <= 4), VDL.ERROR_NOT_SUPPORTED,
     "Quadratic constraints are not supported by the HiGHS engine", {"numqconstrs": 1}),
    (lambda m, x, y, z: m.addGenConstrNorm(z, [x, y], 2), VDL.ERROR_NOT_SUPPORTED, "is a 2-norm", GEN),
    (lambda m, x, y, z: m.addGenConstrMax(x, [y, z]), VDL.ERROR_NOT_SUPPORTED, "has no finite lower bound", GEN),
    (lambda m, x, y, z: m.setObjective(x * y), VDL.ERROR_Q_NOT_PSD, "not convex", {}),
])
def test_what_highs_cannot_take_is_refused(model, build, code, why, scip_native):
    x, y = model.addVar(lb=-1, ub=1), model.addVar(lb=-1, ub=1)
    z = model.addVar(lb=-INF)
    build(model, x, y, z)
    model.update()
    assert read(model, HIGHS) == (code, None)
    assert why in error_message(model)
    scip = solver_model(model, SCIP)
    assert {key: scip[key] for key in NATIVE if scip[key]} == scip_native


def test_reading_keeps_the_model_and_its_solution(lazy):
    x = lazy.addVar(ub=2, obj=-1)
    assert len(solver_model(lazy, HIGHS)["obj"]) == 0  # pending until the update
    lazy.update()
    lazy.optimize()
    assert read(lazy, 2) == (VDL.ERROR_INVALID_ARGUMENT, None)
    assert "Engine 2" in error_message(lazy)
    for engine in (HIGHS, SCIP):
        assert solver_model(lazy, engine)["obj"] == [-1.0]
    assert (lazy.Status, lazy.ObjVal, x.X) == (VDL.OPTIMAL, -2.0, 2.0)


def random_model(model, rng):
    """A random model: columns of every type, rows with their terms in random
    order, a removed row and column, then elements over what is left.
    Returns the variables and the rows as (coefficients by position, sense, rhs)."""
    types = [VDL.CONTINUOUS, VDL.INTEGER, VDL.BINARY, VDL.SEMICONT, VDL.SEMIINT]
    xs = []
    for _ in range(rng.randint(3, 8)):
        vtype = rng.choice(types)
        lb = 0 if vtype == VDL.BINARY else rng.randint(-5, 2)
        ub = 1 if vtype == VDL.BINARY else lb + rng.randint(0, 4)
        xs.append(model.addVar(lb=lb, ub=ub, vtype=vtype, obj=rng.randint(-3, 3)))
    model.update()
    rows = []
    for _ in range(rng.randint(1, 6)):
        terms = {j: rng.choice([-3, -1, 2, 4]) for j in rng.sample(range(len(xs)), rng.randint(1, len(xs)))}
        sense, rhs = rng.choice("<>="), rng.randint(-4, 6)
        constr = model.addLConstr(quicksum(c * xs[j] for j, c in terms.items()), sense, rhs)
        rows.append((constr, terms, sense, rhs))
    model.update()
    if len(rows) > 1:
        model.remove(rows.pop(rng.randrange(len(rows)))[0])
    gone = rng.randrange(len(xs))
    model.remove(xs.pop(gone))
    model.update()
    rows = [({j - (j > gone): c for j, c in terms.items() if j != gone}, sense, rhs) for _, terms, sense, rhs in rows]

    continuous = [x for x in xs if x.VType in "CI"]
    binaries = [x for x in xs if x.VType == VDL.BINARY]
    if len(continuous) >= 2:
        model.addGenConstrMax(model.addVar(lb=-10, ub=10), rng.sample(continuous, 2), constant=rng.randint(-2, 2))
        model.addGenConstrAbs(model.addVar(ub=10), rng.choice(continuous))
        model.addSOS(rng.choice([VDL.SOS_TYPE1, VDL.SOS_TYPE2]), continuous, list(range(1, len(continuous) + 1)))
        model.setPWLObj(rng.choice(continuous), [-1, 0, 2], [rng.randint(-2, 2) for _ in range(3)])
    if binaries and continuous:
        model.addGenConstrIndicator(binaries[0], rng.randint(0, 1), continuous[0] <= rng.randint(-1, 2))
    model.update()
    return xs, rows


def interval(sense, rhs):
    return {"<": (-INF, rhs), ">": (rhs, INF), "=": (rhs, rhs)}[sense]


@pytest.mark.parametrize("seed", range(20))
def test_random_models_lead_with_the_users_rows(model, seed):
    """The matrix of the user's rows, whatever was removed and added, is the one
    built; both engines' solver models keep the stated invariant."""
    xs, rows = random_model(model, random.Random(seed))
    built = np.zeros((len(rows), len(xs)))
    for i, (terms, _, _) in enumerate(rows):
        for j, c in terms.items():
            built[i, j] = c
    for engine in (HIGHS, SCIP):
        lp = solver_model(model, engine)
        assert (matrix(lp)[:len(rows), :len(xs)].toarray() == built).all()
        assert [(lp["rowlb"][i], lp["rowub"][i]) for i in range(len(rows))] == \
            [interval(sense, rhs) for _, sense, rhs in rows]
        assert lp["obj"][:len(xs)] == [x.Obj for x in xs]
