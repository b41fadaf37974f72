"""General constraints whose result column has no bounds of its own.  The
translation bounds such a column by what its operands imply, for every
engine: without that, SCIP's relaxation had no bound along the column (its
LP "below -infinity") and it reported worse optima, a feasible model
infeasible, or ran to its time limit.  Each model runs in its own
interpreter with a time limit and is checked against its optimum found by
enumerating the integer points (result columns follow from them); the
solver model shows the derived bounds themselves."""
import itertools
import json
import math

import pytest

import vordalpy
from vordalpy import VDL
from test_engine_wrong_answers import FOOTER, HEADER, best, pwl

INF = VDL.INFINITY
SEMI_INT_2_5 = [0, 2, 3, 4, 5]

# r = |y|, s = min(r, x) with r and s free integers: 0 was reported optimal.
ABS_MIN = """
x = m.addVar(-2, 3, vtype=VDL.INTEGER); y = m.addVar(-1, 4, vtype=VDL.INTEGER)
r = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER); s = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER)
m.addGenConstrAbs(r, y); m.addGenConstrMin(s, [r, x])
m.setObjective(r - 5 * s, VDL.MAXIMIZE)
"""

# The seeded seven-column model ABS_MIN comes from: 4 was reported optimal.
ABS_MIN_SEEDED = """
x0 = m.addVar(-1, 1, vtype=VDL.INTEGER); x1 = m.addVar(1, 3, vtype=VDL.INTEGER)
x2 = m.addVar(-2, 3, vtype=VDL.INTEGER); x3 = m.addVar(-1, 4, vtype=VDL.INTEGER)
r4 = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER); r5 = m.addVar(-VDL.INFINITY, 100, vtype=VDL.INTEGER)
r6 = m.addVar(-100, 100)
m.addGenConstrAbs(r4, x3); m.addGenConstrMin(r5, [r4, x3, x2]); m.addGenConstrAbs(r6, x3)
m.setObjective(5 * x0 - x1 - x2 + 4 * x3 + r4 - 5 * r5 + 2 * r6, VDL.MAXIMIZE)
"""

# A semi-integer x2, r3 = pwl(x2) and r4 = min(x0, r3, x2) a free integer;
# b is in no constraint.  With two objective levels the top level was lost.
SEMI_PWL_MIN = """
x0 = m.addVar(0, 5, vtype=VDL.INTEGER); b = m.addVar(vtype=VDL.BINARY)
x2 = m.addVar(2, 5, vtype=VDL.SEMIINT); r3 = m.addVar(-VDL.INFINITY, 100)
r4 = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER)
m.addGenConstrPWL(x2, r3, [0, 4], [-4, 0]); m.addGenConstrMin(r4, [x0, r3, x2])
"""


def semi_pwl_min_top(x0, b, x2):
    return 2 * x0 + b - x2 - 3 * (x2 - 4) + min(x0, x2 - 4, x2)


# min() of min() with free integer results beside indicators and SOS1: the
# solve ran to its time limit at -4.
MIN_FREE_RESULTS = """
b = m.addVar(vtype=VDL.BINARY); x1 = m.addVar(-3, 0, vtype=VDL.INTEGER); x2 = m.addVar(-2, 3, vtype=VDL.INTEGER)
x3 = m.addVar(2, 3, vtype=VDL.SEMIINT)
r4 = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER); r5 = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER)
r6 = m.addVar(-1, 2)
m.addGenConstrMin(r4, [x2, x3, b], constant=1); m.addGenConstrMin(r5, [r4, x1, x2]); m.addGenConstrMin(r6, [x2, x1])
m.addGenConstrIndicator(b, 0, -2 * r4 == 4); m.addGenConstrIndicator(b, 0, -r5 - r6 >= -2)
m.addSOS(VDL.SOS_TYPE1, [x3, b], [9, 7])
m.setObjective(2 * b + 4 * x1 - 4 * x2 + 4 * x3 + 5 * r4 + 3 * r5 - 2 * r6)
"""


def min_free_results_feasible(b, x1, x2, x3):
    r4 = min(x2, x3, b, 1)
    r5, r6 = min(r4, x1, x2), min(x2, x1)
    return -1 <= r6 <= 2 and (x3 == 0 or b == 0) and (b == 1 or (-2 * r4 == 4 and -r5 - r6 >= -2))


def min_free_results_objective(b, x1, x2, x3):
    r4 = min(x2, x3, b, 1)
    return 2 * b + 4 * x1 - 4 * x2 + 4 * x3 + 5 * r4 + 3 * min(r4, x1, x2) - 2 * min(x2, x1)


# x is free and held to x >= -2 by indicators alone, so s = min(r, x) has
# no bound below in any relaxation: SCIP (without presolve, for the abs)
# "solved" node LPs below its -infinity and reported 0 optimal.  A larger x
# never helps the objective, so x runs over -2..9.
INDICATORS_BOUND_OPERAND = """
x = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER); y = m.addVar(-1, 4, vtype=VDL.INTEGER)
z = m.addVar(vtype=VDL.BINARY)
r = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER); s = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER)
m.addGenConstrIndicator(z, 1, x >= -2); m.addGenConstrIndicator(z, 0, x >= 1)
m.addGenConstrAbs(r, y); m.addGenConstrMin(s, [r, x])
m.setObjective(r - 5 * s, VDL.MAXIMIZE)
"""

INDICATORS_MIN_PRESOLVE_OFF = """
x = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER); y = m.addVar(-1, 4, vtype=VDL.INTEGER)
z = m.addVar(vtype=VDL.BINARY); s = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER)
m.addGenConstrIndicator(z, 1, x >= -2); m.addGenConstrIndicator(z, 0, x - y >= 1)
m.addGenConstrMin(s, [y, x])
m.setObjective(y - 5 * s, VDL.MAXIMIZE)
m.Params.Presolve = 0
"""

# Each general constraint kind with a free result column that the objective
# pushes towards its missing bound.  x in [-2, 3], y in [-1, 4] integer and
# w semi-integer in {0} or [2, 5] are enumerated.
OPERANDS = """
x = m.addVar(-2, 3, vtype=VDL.INTEGER); y = m.addVar(-1, 4, vtype=VDL.INTEGER)
w = m.addVar(2, 5, vtype=VDL.SEMIINT)
r = m.addVar(-VDL.INFINITY, VDL.INFINITY)
"""
OPERAND_DOMAINS = [range(-2, 4), range(-1, 5), SEMI_INT_2_5]


def operands_case(statements, objective, sense, reference):
    """A case over OPERANDS: the statements that constrain r, the objective
    (text) and its value at (x, y, w) by enumeration."""
    body = OPERANDS + statements + f"\nm.setObjective({objective}, VDL.{sense.upper()}IMIZE)\n"
    return body, (OPERAND_DOMAINS, lambda x, y, w: True, reference, sense)


def norm(values, which):
    if which == 0:
        return sum(1 for v in values if v != 0)
    return max(map(abs, values)) if which == INF else sum(abs(v) ** which for v in values) ** (1 / which)


CASES = [
    pytest.param(ABS_MIN, ([range(-2, 4), range(-1, 5)], lambda x, y: True,
                           lambda x, y: abs(y) - 5 * min(abs(y), x), "max"), id="abs-min-free-integers"),
    pytest.param(ABS_MIN_SEEDED, ([range(-1, 2), range(1, 4), range(-2, 4), range(-1, 5)],
                                  lambda a, b, c, d: min(abs(d), d, c) <= 100,
                                  lambda a, b, c, d: 5 * a - b - c + 4 * d + 3 * abs(d) - 5 * min(abs(d), d, c),
                                  "max"), id="abs-min-seeded"),
    pytest.param(SEMI_PWL_MIN + "m.setObjective(2 * x0 + b - x2 - 3 * r3 + r4)\n",
                 ([range(6), range(2), SEMI_INT_2_5], lambda x0, b, x2: True, semi_pwl_min_top, "min"),
                 id="semi-integer-pwl-min"),
    pytest.param(MIN_FREE_RESULTS, ([range(2), range(-3, 1), range(-2, 4), [0, 2, 3]], min_free_results_feasible,
                                    min_free_results_objective, "min"), id="min-of-min-time-limit"),
    pytest.param(INDICATORS_BOUND_OPERAND,
                 ([range(-2, 10), range(-1, 5), range(2)], lambda x, y, z: x >= (-2 if z else 1),
                  lambda x, y, z: abs(y) - 5 * min(abs(y), x), "max"), id="scip-lp-below-minus-infinity"),
    # The same without abs, under the user's Presolve 0: 4 was reported optimal.
    pytest.param(INDICATORS_MIN_PRESOLVE_OFF,
                 ([range(-2, 10), range(-1, 5), range(2)], lambda x, y, z: x >= (-2 if z else y + 1),
                  lambda x, y, z: y - 5 * min(y, x), "max"), id="scip-lp-below-minus-infinity-presolve-off"),
    # w's 0 is allowed: r = max(x, 0, -1) there.
    pytest.param(*operands_case("m.addGenConstrMax(r, [x, w], constant=-1)", "y - r", "max",
                                lambda x, y, w: y - max(x, w, -1)), id="max-semi-integer-operand-constant"),
    pytest.param(*operands_case("m.addGenConstrMax(r, [x, w], constant=2.5)", "r + x", "min",
                                lambda x, y, w: max(x, w, 2.5) + x), id="max-constant-above-operands"),
    pytest.param(*operands_case("m.addGenConstrMin(r, [x, y, w])", "y - r", "max",
                                lambda x, y, w: y - min(x, y, w)), id="min"),
    pytest.param(*operands_case("m.addGenConstrMin(r, [], constant=1.5)", "r", "max", lambda x, y, w: 1.5),
                 id="min-of-a-constant-alone"),
    pytest.param(*operands_case("m.addGenConstrAbs(r, x)", "r - x", "max", lambda x, y, w: abs(x) - x), id="abs"),
    pytest.param(*operands_case("m.addGenConstrNorm(r, [x, y, w], 1.0)", "r - 2 * y", "max",
                                lambda x, y, w: norm([x, y, w], 1) - 2 * y), id="norm-1"),
    pytest.param(*operands_case("m.addGenConstrNorm(r, [x, y, w], 2.0)", "r + x", "max",
                                lambda x, y, w: norm([x, y, w], 2) + x), id="norm-2"),
    pytest.param(*operands_case("m.addGenConstrNorm(r, [x, y, w], VDL.INFINITY)", "r + 2 * x", "max",
                                lambda x, y, w: norm([x, y, w], INF) + 2 * x), id="norm-infinity"),
    pytest.param(*operands_case("m.addGenConstrNorm(r, [x, y, w], 0.0)", "r - x - y - w", "max",
                                lambda x, y, w: norm([x, y, w], 0) - x - y - w), id="norm-0"),
    # The end pieces continue beyond the breakpoints: w = 0 lies left of them.
    pytest.param(*operands_case("m.addGenConstrPWL(w, r, [1, 3, 4], [2, -2, 6])", "y - r", "max",
                                lambda x, y, w: y - pwl([0, 1, 3, 4, 5], [4, 2, -2, 6, 14], w)), id="pwl"),
    # A jump at 3: f(3) is -2 or 5.
    pytest.param(*operands_case("m.addGenConstrPWL(w, r, [1, 3, 3, 4], [2, -2, 5, 6])", "r + x", "min",
                                lambda x, y, w: {0: 4, 2: 0, 3: -2, 4: 6, 5: 7}[w] + x), id="pwl-jump"),
    # An operand (r) whose range comes from a constraint stated after.
    pytest.param(*operands_case("t = m.addVar(-VDL.INFINITY, VDL.INFINITY)\n"
                                "m.addGenConstrMax(t, [r, y]); m.addGenConstrAbs(r, x)", "2 * t - 3 * y", "max",
                                lambda x, y, w: 2 * max(abs(x), y) - 3 * y), id="max-of-a-later-result"),
    # z = 1 asks x + y >= 8, which the bounds never allow: z is 0.
    pytest.param(*operands_case("z = m.addVar(vtype=VDL.BINARY)\nm.addGenConstrIndicator(z, 1, x + y >= 8)\n"
                                "m.addConstr(r == x)", "3 * z + y", "max", lambda x, y, w: y),
                 id="indicator-never-holds"),
]


@pytest.mark.parametrize("body, reference", CASES)
def test_free_results_solved_to_the_enumerated_optimum(run_python, body, reference):
    optimum = best(*reference)
    proc = run_python(HEADER + body + FOOTER)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    assert (status, objective) == (VDL.OPTIMAL, pytest.approx(optimum, abs=1e-6))


# Two objective levels.  SEMI_PWL_MIN's top level was lost (b = 1, which only
# the lower level prefers); the second model, with semi-integer columns, a
# PWL, an AND and an indicator, was called infeasible.
SEMI_PWL_MIN_LEVELS = SEMI_PWL_MIN + """
m.ModelSense = VDL.MINIMIZE
m.setObjectiveN(x0 - 3 * b + x2 + r3 - 2 * r4, 0, priority=0, weight=2)
m.setObjectiveN(-3 * x0 - x2 + 3 * r3 + 2 * r4, 1, priority=0, weight=1)
m.setObjectiveN(2 * x0 + b - x2 - 3 * r3 + r4, 2, priority=2, weight=1)
"""


def semi_pwl_min_levels(x0, b, x2, r3, r4):
    return (2 * x0 + b - x2 - 3 * r3 + r4, 2 * (x0 - 3 * b + x2 + r3 - 2 * r4) + (-3 * x0 - x2 + 3 * r3 + 2 * r4))


def semi_pwl_min_point(x0, b, x2):
    return x0, b, x2, x2 - 4, min(x0, x2 - 4, x2)


AND_INDICATOR_C = ([-3, 2, -1, 2, 2, -3, 0], [-2, 3, 2, 0, -2, 1, 2], [-2, -1, 0, 1, 1, -2, 2])
AND_INDICATOR_LEVELS = f"""
C0, C1, C2 = {AND_INDICATOR_C!r}
x0 = m.addVar(3, 6, vtype=VDL.SEMIINT); b1 = m.addVar(vtype=VDL.BINARY); b2 = m.addVar(vtype=VDL.BINARY)
x3 = m.addVar(0, 2, vtype=VDL.INTEGER); x4 = m.addVar(1, 2, vtype=VDL.SEMIINT)
r5 = m.addVar(-VDL.INFINITY, 100); r6 = m.addVar(vtype=VDL.BINARY)
m.addConstr(2 * x4 <= 3); m.addConstr(4 * r6 - 2 * x0 - 2 * b1 == -4)
m.addGenConstrPWL(x4, r5, [1.5, 2, 3.5, 5], [3, 1, -5, 1]); m.addGenConstrAnd(r6, [b2, b1])
m.addGenConstrIndicator(b2, 1, r5 == 5)
X = [x0, b1, b2, x3, x4, r5, r6]
m.ModelSense = VDL.MINIMIZE
m.setObjectiveN(vp.LinExpr(C0, X), 0, priority=0, weight=-1)
m.setObjectiveN(vp.LinExpr(C1, X), 1, priority=0, weight=2)
m.setObjectiveN(vp.LinExpr(C2, X), 2, priority=2, weight=-1)
"""


def dot(c, x):
    return sum(a * v for a, v in zip(c, x))


def and_indicator_levels(*x):
    c0, c1, c2 = AND_INDICATOR_C
    return -dot(c2, x), -dot(c0, x) + 2 * dot(c1, x)


def and_indicator_point(x0, b1, b2, x3, x4):
    # The PWL's first piece continued to x4 = 0 and 1.
    return x0, b1, b2, x3, x4, 3 - 4 * (x4 - 1.5), b1 * b2


def and_indicator_feasible(x0, b1, b2, x3, x4):
    _, _, _, _, _, r5, r6 = and_indicator_point(x0, b1, b2, x3, x4)
    return 2 * x4 <= 3 and 4 * r6 - 2 * x0 - 2 * b1 == -4 and (b2 == 0 or r5 == 5)


@pytest.mark.parametrize("body, domains, point, feasible, levels", [
    pytest.param(SEMI_PWL_MIN_LEVELS, [range(6), range(2), SEMI_INT_2_5], semi_pwl_min_point,
                 lambda *x: True, semi_pwl_min_levels, id="top-level-kept"),
    pytest.param(AND_INDICATOR_LEVELS, [[0, 3, 4, 5, 6], range(2), range(2), range(3), range(3)],
                 and_indicator_point, and_indicator_feasible, and_indicator_levels, id="and-indicator-feasible"),
])
def test_free_results_keep_every_objective_level(run_python, body, domains, point, feasible, levels):
    best_levels = min(levels(*point(*p)) for p in itertools.product(*domains) if feasible(*p))
    proc = run_python(HEADER + body + """
m.optimize()
print(json.dumps([m.Status, [v.X for v in m.getVars()]]))
""")
    status, x = json.loads(proc.stdout.strip().splitlines()[-1])
    assert status == VDL.OPTIMAL
    assert levels(*x) == pytest.approx(best_levels, abs=1e-6)


def test_solver_model_bounds_result_columns_by_their_operands(model):
    x = model.addVar(-3, 2, vtype=VDL.INTEGER)
    y = model.addVar(-1.5, 4)
    w = model.addVar(2, 5, vtype=VDL.SEMICONT)
    low = model.addVar(-INF, INF, vtype=VDL.INTEGER)  # min(|x|, y, 2), stated before |x|
    size = model.addVar(-INF, INF)                    # |x|
    high = model.addVar(-INF, INF)                    # max(w, -1): w may be 0
    total = model.addVar(-INF, INF)                   # |x| + |y|
    line = model.addVar(-INF, 10)                     # 3 x: held to [-9, 6] by its graph's rows
    z = model.addVar(vtype=VDL.BINARY)                # z = 1 asks x >= 5
    top = model.addVar(-INF, INF)                     # max(3 x, y)
    model.addGenConstrMin(low, [size, y], constant=2)
    model.addGenConstrAbs(size, x)
    model.addGenConstrMax(high, [w], constant=-1)
    model.addGenConstrNorm(total, [x, y], 1.0)
    model.addGenConstrPWL(x, line, [0, 1], [0, 3])
    model.addGenConstrIndicator(z, 1, x >= 5)
    model.addGenConstrMax(top, [line, y])
    model.update()
    expected = [(-3, 2), (-1.5, 4), (2, 5), (-1, 2), (0, 3), (0, 5), (0, 7), (-INF, 10), (0, 0), (-1.5, 6)]
    for engine in (0, 1):  # HiGHS, SCIP
        code, lp = vordalpy._bridge.VDLgetsolvermodel(model._cmodel, engine)
        assert code == 0
        assert list(zip(lp["lb"], lp["ub"]))[:len(expected)] == expected
    # The user's attributes stay as given.
    assert [(v.LB, v.UB) for v in (low, line, z)] == [(-math.inf, math.inf), (-math.inf, 10), (0, 1)]


# Free integers held from below by indicators alone, under min() and abs():
# SCIP's relaxation has no bound on either side of its presolve, it "solves"
# node LPs below its -infinity and prunes the optimum, -30 at (c0, c1, c2,
# c3) = (0, -2, 4, 4).  Its -27 was reported optimal; now only an optimum
# that a run with bounded LPs proves is, else the point is SUBOPTIMAL.
UNPROVEN = """
c0, c1 = (m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER) for _ in range(2))
c2, c3 = (m.addVar(-3, 4, vtype=VDL.INTEGER) for _ in range(2))
z0, z1 = (m.addVar(vtype=VDL.BINARY) for _ in range(2))
low, mid, size = (m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER) for _ in range(3))
m.addGenConstrIndicator(z0, 1, c0 >= 0); m.addGenConstrIndicator(z0, 0, c0 - c2 >= 0)
m.addGenConstrIndicator(z1, 1, c1 >= -2); m.addGenConstrIndicator(z1, 0, c1 - c2 >= 2)
m.addGenConstrMin(low, [c2, c0, c3]); m.addGenConstrMin(mid, [c3, c2, c1]); m.addGenConstrAbs(size, low)
m.setObjective(3 * c0 + 3 * c1 - c2 - 3 * c3 - 4 * low + 4 * mid + 2 * size)
"""


def unproven_objective(c0, c1, c2, c3):
    low = min(c2, c0, c3)
    return 3 * c0 + 3 * c1 - c2 - 3 * c3 - 4 * low + 4 * min(c3, c2, c1) + 2 * abs(low)


def test_an_optimum_scip_cannot_prove_is_not_reported_optimal(run_python):
    # c0 and c1 above 9 only add to the objective.
    optimum = best([range(-3, 10), range(-3, 10), range(-3, 5), range(-3, 5)],
                   lambda c0, c1, c2, c3: (c0 >= 0 or c0 >= c2) and (c1 >= -2 or c1 >= c2 + 2),
                   unproven_objective, "min")
    proc = run_python(HEADER + UNPROVEN + FOOTER)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    assert optimum == -30
    assert (status, objective) == (VDL.OPTIMAL, -30) or (status == VDL.SUBOPTIMAL and objective >= optimum)
