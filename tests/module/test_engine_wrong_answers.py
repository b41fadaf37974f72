"""Small models on which an engine once gave a wrong answer (its presolve, or
SCIP's propagation without its presolve): a worse optimum reported OPTIMAL,
or a feasible model called INFEASIBLE.  Each is solved in its own interpreter
(a crash fails one row) and checked against its optimum found by enumerating
the integer points; continuous columns are fixed by the integer ones through
equations."""
import itertools
import json
import math

import pytest

from vordalpy import VDL

HEADER = """
import json
import vordalpy as vp
from vordalpy import VDL, quicksum
env = vp.Env(params={"OutputFlag": 0})
m = vp.Model("case", env)
m.Params.TimeLimit = 20
"""
FOOTER = """
m.optimize()
print(json.dumps([m.Status, m.ObjVal if m.SolCount else None]))
"""


def pwl(xs, ys, v):
    for k in range(len(xs) - 1):
        if xs[k] <= v <= xs[k + 1]:
            return ys[k] + (ys[k + 1] - ys[k]) * (v - xs[k]) / (xs[k + 1] - xs[k])
    raise ValueError(v)


def at_most_nonzero(values, count=1):
    return sum(1 for v in values if v != 0) <= count


def semi(v, lo, hi):
    return math.isclose(v, 0.0, abs_tol=1e-9) or lo - 1e-9 <= v <= hi + 1e-9


def best(domains, feasible, objective, sense):
    """The optimum over the integer points of `domains`, None when none is feasible."""
    values = [objective(*p) for p in itertools.product(*domains) if feasible(*p)]
    if not values:
        return None
    return max(values) if sense == "max" else min(values)


# An indicator whose slack (over integer columns) has a fractional
# right-hand side: SCIP without its presolve cut off n = -3 and reported
# n = -2 optimal.  x1 follows from n.
FRACTIONAL_INDICATOR = """
x0 = m.addVar(0, 8, vtype=VDL.INTEGER); x1 = m.addVar(0, 5)
b = m.addVar(vtype=VDL.BINARY); n = m.addVar(-3, 6, vtype=VDL.INTEGER)
m.addConstr(x1 + n == -1.5); m.addConstr(-x1 + 2 * n + 3 * x0 <= 3.5)
m.addGenConstrIndicator(b, True, -3 * n <= -3.5)
"""


def fractional_indicator(objective, extra=lambda x0, b, n: True):
    """The enumeration of FRACTIONAL_INDICATOR over (x0, b, n), with an
    objective to maximize and a further condition of the model's."""
    def feasible(x0, b, n):
        x1 = -1.5 - n
        return 0 <= x1 <= 5 and -x1 + 2 * n + 3 * x0 <= 3.5 and (b == 0 or -3 * n <= -3.5) and extra(x0, b, n)
    return [range(9), range(2), range(-3, 7)], feasible, objective, "max"


def fractional_indicator_objective(x0, b, n):
    return x0 + 0.5 * (-1.5 - n) + 2 * b - 3 * n


# Without presolve (the semi-continuous column) HiGHS pruned the root of this
# model once a row held x4 + 0.5 b0 + 0.25 n1 (at most 4.5) within one
# feasibility tolerance of 4.5, the kept row of a multi-objective level too,
# and called its heuristic's point, n2 (in no row) at its lower bound,
# optimal.  x4 is best as large as x0 >= 0 allows.
SLIVER = """
x0 = m.addVar(0, 5); x2 = m.addVar(-5, 8); x3 = m.addVar(-5, 3); x4 = m.addVar(-5, 3)
b0 = m.addVar(vtype=VDL.BINARY); n0, n1, n2 = (m.addVar(-3, 6, vtype=VDL.INTEGER) for _ in range(3))
sc = m.addVar(1.5, 4, vtype=VDL.SEMICONT)
m.addConstr(x2 - 0.5 * n1 == 0); m.addConstr(2 * x0 + 2 * x4 - x2 == 2)
m.addConstr(b0 + 0.5 * x3 + 2 * n0 + 2 * x2 == 2); m.addConstr(sc + x0 >= 1)
"""
SLIVER_OPTIMUM = ([range(2), range(-3, 7), range(-3, 7), range(-3, 7)],
                  lambda b0, n0, n1, n2: (-5 <= 4 - 2 * b0 - 4 * n0 - 2 * n1 <= 3 and -5 <= n1 / 2 <= 8
                                          and min(3, 1 + n1 / 4) >= max(-5, n1 / 4 - 4)
                                          and min(3, 1 + n1 / 4) + 0.5 * b0 + 0.25 * n1 >= 4.5 - 1e-6),
                  lambda b0, n0, n1, n2: -1.5 * n1 + min(3, 1 + n1 / 4) + 2 * n2, "max")

# name, model body, its enumeration (domains, feasible, objective, sense)
CASES = [
    pytest.param("""
x0 = m.addVar(0, 1, vtype=VDL.INTEGER); x1 = m.addVar(vtype=VDL.BINARY)
x2 = m.addVar(0, 1, vtype=VDL.INTEGER); x3 = m.addVar(vtype=VDL.BINARY)
m.addQConstr(-2 * x2 * x1 <= 0)
m.addSOS(VDL.SOS_TYPE1, [x1, x2, x3, x0], [3, 16, 10, 2])
m.setObjective(2 * x0 + 3 * x2 + x2 * x0, VDL.MAXIMIZE)
""", ([range(2)] * 4, lambda x0, x1, x2, x3: -2 * x2 * x1 <= 0 and at_most_nonzero([x1, x2, x3, x0]),
      lambda x0, x1, x2, x3: 2 * x0 + 3 * x2 + x2 * x0, "max"), id="scip-sos-quadratic-worse-optimum"),
    pytest.param("""
x0 = m.addVar(vtype=VDL.BINARY); x1 = m.addVar(-1, 3, vtype=VDL.INTEGER); x2 = m.addVar(-3, -3, vtype=VDL.INTEGER)
x3 = m.addVar(1, 4, vtype=VDL.INTEGER); x4 = m.addVar(0, 5); x5 = m.addVar(1, 4)
m.addGenConstrAbs(x4, x3)
m.addConstr(x5 == x4 + x3 - 1); m.addConstr(-x4 - x1 - 3 * x3 >= -6); m.addConstr(2 * x0 - 2 * x3 >= 0)
m.setObjective(2 * x1 - 2 * x4 + 2 * x5 + x5 * x3 + 2 * x2 * x0, VDL.MAXIMIZE)
m.Params.MIPGap = 0
""", ([range(2), range(-1, 4), [-3], range(1, 5)],
      lambda x0, x1, x2, x3: 1 <= 2 * abs(x3) - 1 <= 4 and -abs(x3) - x1 - 3 * x3 >= -6 and 2 * x0 - 2 * x3 >= 0,
      lambda x0, x1, x2, x3: 2 * x1 - 2 * abs(x3) + (2 + x3) * (2 * abs(x3) - 1) + 2 * x2 * x0, "max"),
        id="scip-abs-miqp-worse-optimum"),
    pytest.param("""
x0 = m.addVar(1, 4, vtype=VDL.INTEGER); x1 = m.addVar(-2, 1, vtype=VDL.INTEGER)
x2 = m.addVar(vtype=VDL.BINARY); x3 = m.addVar(-10, 10)
m.addGenConstrAbs(x3, x1)
m.addConstr(2 * x0 + 3 * x1 - 2 * x2 - 3 * x3 <= -7); m.addConstr(2 * x0 + 2 * x1 + x3 == 4)
m.setObjective(-3 * x0 - 3 * x1 + 3 * x2 - x3, VDL.MINIMIZE)
""", ([range(1, 5), range(-2, 2), range(2)],
      lambda x0, x1, x2: 2 * x0 + 3 * x1 - 2 * x2 - 3 * abs(x1) <= -7 and 2 * x0 + 2 * x1 + abs(x1) == 4,
      lambda x0, x1, x2: -3 * x0 - 3 * x1 + 3 * x2 - abs(x1), "min"), id="highs-abs-called-infeasible"),
    pytest.param("""
x0 = m.addVar(1, 1, vtype=VDL.SEMIINT); x1 = m.addVar(-2, -2, vtype=VDL.INTEGER)
x2 = m.addVar(-3, -3, vtype=VDL.INTEGER); x3 = m.addVar(0, 6); x4 = m.addVar(2, 3, vtype=VDL.SEMICONT)
x5 = m.addVar(-10, 10, vtype=VDL.INTEGER)
m.addConstr(x3 - 0.5 * x0 + 2 * x2 - 2 * x1 == -2); m.addConstr(x4 - 2 * x0 + 2 * x3 == -1)
m.addConstr(x5 - 0.5 * x4 + x1 - x2 == 1); m.addConstr(x0 + 3 * x2 == -8)
""", ([range(2), [-2], [-3], range(-10, 11)],
      # x3 and x4 follow from the first two equations.
      lambda x0, x1, x2, x5: (0 <= (x3 := -2 + 0.5 * x0 - 2 * x2 + 2 * x1) <= 6
                              and semi(x4 := -1 + 2 * x0 - 2 * x3, 2, 3)
                              and x5 - 0.5 * x4 + x1 - x2 == 1 and x0 + 3 * x2 == -8),
      lambda *_: 0.0, "min"), id="highs-semi-degenerate-called-infeasible"),
    pytest.param("""
x0, x1, x2 = [m.addVar(vtype=VDL.BINARY) for _ in range(3)]
x3 = m.addVar(0, 2, vtype=VDL.INTEGER); x4 = m.addVar(vtype=VDL.BINARY)
m.addConstr(-2 * x0 == 0); m.addQConstr(-x4 * x0 <= 0)
m.addGenConstrIndicator(x2, False, 2 * x2 >= -1)
m.addGenConstrIndicator(x0, False, -3 * x4 + 2 * x2 + 2 * x0 >= -2)
m.setObjective(-2 * x2 + 4 * x4, VDL.MAXIMIZE)
m.setPWLObj(x1, [0, 3, 4], [-2, -5, 1])
""", ([range(2), range(2), range(2), range(3), range(2)],
      lambda x0, x1, x2, x3, x4: (x0 == 0 and -x4 * x0 <= 0 and (x2 != 0 or 2 * x2 >= -1)
                                  and (x0 != 0 or -3 * x4 + 2 * x2 + 2 * x0 >= -2)),
      lambda x0, x1, x2, x3, x4: -2 * x2 + 4 * x4 + pwl([0, 3, 4], [-2, -5, 1], x1), "max"),
        id="scip-indicator-pwl-called-infeasible"),
    pytest.param("""
x0 = m.addVar(-2, 2, vtype=VDL.INTEGER); x3 = m.addVar(-2, -1, vtype=VDL.INTEGER)
x4 = m.addVar(-3, -1, vtype=VDL.SEMIINT); x5 = m.addVar(1, 2, vtype=VDL.INTEGER)
x6 = m.addVar(1, 4, vtype=VDL.SEMICONT)
m.addConstr(x6 == 2 * x4 - x5 + x0); m.addConstr(2 * x5 + x6 + x3 == 1)
m.setObjective(x6, VDL.MAXIMIZE)
m.Params.MIPGap = 0
""", ([range(-2, 3), [-2, -1], [0, -3, -2, -1], [1, 2]],
      lambda x0, x3, x4, x5: semi(2 * x4 - x5 + x0, 1, 4) and 2 * x5 + (2 * x4 - x5 + x0) + x3 == 1,
      lambda x0, x3, x4, x5: 2 * x4 - x5 + x0, "max"), id="highs-semi-below-zero-worse-optimum"),
    pytest.param(FRACTIONAL_INDICATOR + """
m.addQConstr(b * n <= 0)
m.setObjective(x0 + 0.5 * x1 + 2 * b - 3 * n, VDL.MAXIMIZE)
""", fractional_indicator(fractional_indicator_objective, lambda x0, b, n: b * n <= 0),
        id="scip-indicator-fractional-side-quadratic-row-worse-optimum"),
    pytest.param(FRACTIONAL_INDICATOR + """
m.setObjective(x0 + 0.5 * x1 + 2 * b - 3 * n + n * n, VDL.MAXIMIZE)
""", fractional_indicator(lambda x0, b, n: fractional_indicator_objective(x0, b, n) + n * n),
        id="scip-indicator-fractional-side-non-convex-objective-worse-optimum"),
    pytest.param(FRACTIONAL_INDICATOR + """
m.setObjective(x0 + 0.5 * x1 + 2 * b - 3 * n, VDL.MAXIMIZE)
m.Params.Presolve = 0; m.Params.LazyConstraints = 1
""", fractional_indicator(fractional_indicator_objective),
        id="scip-indicator-fractional-side-presolve-off-worse-optimum"),
    # Objective 0 comes first; the free column u lets c take either value.
    pytest.param(FRACTIONAL_INDICATOR + """
u = m.addVar(-VDL.INFINITY, VDL.INFINITY); c = m.addVar(vtype=VDL.BINARY)
m.addGenConstrIndicator(c, True, u - n >= 0)
m.ModelSense = VDL.MAXIMIZE
m.setObjectiveN(x0 + 0.5 * x1 + 2 * b - 3 * n, 0, priority=1); m.setObjectiveN(-c, 1, priority=0)
m.Params.Presolve = 0
""", fractional_indicator(fractional_indicator_objective),
        id="scip-indicator-fractional-side-multi-objective-worse-optimum"),
    pytest.param(SLIVER + """
m.addConstr(x4 + 0.5 * b0 + 0.25 * n1 >= 4.5 - 1e-6)
m.setObjective(-3 * x2 + x4 + 2 * n2, VDL.MAXIMIZE)
""", SLIVER_OPTIMUM, id="highs-no-presolve-root-pruned-empty-column-worse-optimum"),
    pytest.param(SLIVER + """
m.ModelSense = VDL.MAXIMIZE
m.setObjectiveN(-3 * x2 + x4 + 2 * n2, 0, priority=1)
m.setObjectiveN(x4 + 0.5 * b0 + 0.25 * n1, 1, priority=2)
""", SLIVER_OPTIMUM, id="highs-no-presolve-root-pruned-level-worse-optimum"),
]


@pytest.mark.parametrize("body, reference", CASES)
def test_engine_answers_match_enumeration(run_python, body, reference):
    optimum = best(*reference)
    assert optimum is not None, "the reference model itself must be feasible"
    proc = run_python(HEADER + body + FOOTER)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    assert (status, objective) == (VDL.OPTIMAL, pytest.approx(optimum, abs=1e-6))


# A MIP that is infeasible (an even sum cannot be odd) stays INFEASIBLE once
# the second opinion confirms it: SCIP's for HiGHS's claim, HiGHS's for
# SCIP's claim on a MIP sent to SCIP for its callback.
@pytest.mark.parametrize("with_callback", [False, True])
def test_infeasible_mip_confirmed_by_second_opinion(model, with_callback):
    x = model.addVars(3, lb=0, ub=5, vtype=VDL.INTEGER)
    model.addConstr(2 * x[0] + 2 * x[1] - 2 * x[2] == 7)
    model.addSOS(VDL.SOS_TYPE1, [x[0], x[1]], [1, 2])
    model.setObjective(x[0] + x[1] + x[2], VDL.MAXIMIZE)
    model.optimize((lambda m, where: None) if with_callback else None)
    assert (model.Status, model.SolCount) == (VDL.INFEASIBLE, 0)
