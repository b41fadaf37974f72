"""Models reduced from tools/status_grid's findings, each with its right
answer known by hand (the ray or the point is in the comment): unbounded
models whose ray moves the arguments and results of MAX, MIN, ABS and norm
constraints (once reported OPTIMAL, or solved without end; a MAX whose
free argument a row ties to the result once reported OPTIMAL), a range row
with both sides infinite (once refused by HiGHS, or called INFEASIBLE next
to a quadratic row), an infeasible model with an improving ray (once
called UNBOUNDED), an SOS set and piecewise-linear terms and constraints
over columns without finite bounds (once refused, as a piecewise-linear
function over a variable without a finite bound had no exact form), and
cones unbounded without a ray beside SOS sets, integer columns, non-convex
rows and function constraints, or behind a norm's result (once called
OPTIMAL where SCIP stopped), with bounded twins; quadratic rows unbounded
along a curve with a callback's lazy rows (once called INFEASIBLE), and
a lazy row handed in once that a later road of the solve lost (once
UNBOUNDED); rays that leave an
indicator's row once its binary is switched off, and optima at a cone's
apex (through a callback too) or over a cone with a binary head (once
reported OPTIMAL at worse or tolerance-inflated values).  Each runs in its
own interpreter under a time limit, so a hang shows as TIME_LIMIT."""
import json

import pytest

pytestmark = pytest.mark.answers

HEADER = """
import json
import os
import vordalpy as vp
from vordalpy import VDL
INF = VDL.INFINITY
env = vp.Env(params={"OutputFlag": 0})
m = vp.Model("case", env)
# Longer on an instrumented build (tools/sanitizebuild), whose engines run several times slower.
m.Params.TimeLimit = 20 * float(os.environ.get("VORDAL_TEST_TIME_SCALE", 1))
"""
FOOTER = """
m.optimize(globals().get("CALLBACK"))
print(json.dumps([m.Status, m.ObjVal if m.SolCount else None]))
"""

OPTIMAL, INFEASIBLE, INF_OR_UNBD, UNBOUNDED, INTERRUPTED, NUMERIC, SUBOPTIMAL = 2, 3, 4, 5, 11, 12, 13

# Quadratic rows unbounded along a curve, beside a 0-norm and integer columns that the callbacks' lazy rows hold.
CURVE_WITH_LAZY_ROWS = """
cols = [(-5, INF, 'C'), (-INF, INF, 'I'), (-INF, INF, 'C'), (0, INF, 'C'), (0, 1, 'C'), (-1e30, INF, 'I'), (-1, 0, 'I'),
        (-2, 16, 'C'), (-1, 1, 'I'), (2, 3, 'I'), (1, 3, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addQConstr(2 * v[0] + 2 * v[1] + 2.25 * v[0] * v[0] + 4.5 * v[0] * v[1] + 2.25 * v[1] * v[1] <= 6)
m.addConstr(-v[0] + 4 * v[1] <= 3); m.addConstr(v[3] - v[0] <= 0); m.addQConstr(v[2] * v[2] - v[3] * v[4] <= 0)
m.addRange(v[5], 0, 3); m.addGenConstrNorm(v[7], [v[5], v[6]], 0.0)
m.setObjective(v[2] - v[5] + 4 * v[6] - 2 * v[8] + 4 * v[9] + 4 * v[10], VDL.MAXIMIZE)
m.Params.LazyConstraints = 1
"""

CASES = {
    # Lazy rows from the callback make this MIP infeasible (4 x5 = 0 against x5 >= 0.5) while without them its
    # objective falls without limit; the question asked without the objectives runs no callback, so its
    # point is not the model's (once UNBOUNDED).
    "lazy rows that a question without the objectives does not see": ("""
cols = [(-2.0, INF, 'I'), (-6.0, -2.0, 'I'), (-1e20, INF, 'I'), (-6.0, INF, 'I'), (-1.0, 4.0, 'I'), (-1e20, 1e20, 'I'),
        (-3.0, 0.0, 'I'), (-1e30, INF, 'C'), (0.0, 1.0, 'I'), (-1e20, 1e20, 'I'), (2.0, 3.0, 'N'), (0.0, 1.0, 'B'),
        (0.0, 1.0, 'B'), (0.0, 1.0, 'B'), (0.0, 1.0, 'B')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addConstr(-3 * v[2] <= 3); m.addRange(v[4], -1, 3); m.addRange(v[5], 0, 2); m.addConstr(-4 * v[4] <= 2)
m.addConstr(v[5] >= 0.5); m.addGenConstrPWL(v[6], v[7], [-3.5, -1.0, 0.0, 1.0], [6.0, 4.0, 2.0, 4.0])
m.addConstr(4 * v[6] - 1.5 * v[7] - 4 * v[8] <= 0); m.addConstr(v[9] <= 3); m.addConstr(-v[9] <= -1)
m.addConstr(-4 * v[9] - 2 * v[10] <= -14); m.addConstr(3 * v[9] - v[10] <= 6)
m.addGenConstrAnd(v[14], [v[11], v[12], v[13]]); m.addConstr(2 * v[11] - 2 * v[12] - 3 * v[13] <= -2)
m.setObjective(-3 * v[0] - 2 * v[1] - 2 * v[2] + 6 * v[3] - 5 * v[5] - 3 * v[6] - 5 * v[7] - 2 * v[8] + 4 * v[9]
               - v[10] - 4 * v[11] - 2 * v[12] + 2 * v[13], VDL.MINIMIZE)
m.Params.LazyConstraints = 1
LAZY = [([0.5, -1.5, -0.5], [1, 2, 3], '<', 3.0), ([4.0], [5], '=', 0.0), ([1.0, 1.0], [4, 5], '<', 3.0)]

def CALLBACK(model, where):
    if where != VDL.Callback.MIPSOL:
        return
    for coefs, cols, sense, rhs in LAZY:
        value = sum(a * model.cbGetSolution(v[j]) for a, j in zip(coefs, cols))
        if value > rhs + 1e-6 or (sense == '=' and value < rhs - 1e-6):
            row = vp.quicksum(a * v[j] for a, j in zip(coefs, cols))
            model.cbLazy(row <= rhs if sense == '<' else row == rhs)
""", {INFEASIBLE, INF_OR_UNBD}, None),
    # x1 = -k, x0 = k keeps the first two rows for every integer k >= 0, so x3 = x0 and x2 = sqrt(x0) keep
    # x2^2 <= x3 x4 (x4 = 1) while the objective grows with x2: unbounded without a ray.  SCIP's spatial search
    # called it infeasible (its node LPs without a bound); the question without the objectives that refutes
    # such a claim runs no callback, so with lazy rows the claim stood (once INFEASIBLE).  SUBOPTIMAL, at the
    # point that refutes it, where the curve's check runs out of time.
    "quadratic rows unbounded along a curve, with lazy rows": (CURVE_WITH_LAZY_ROWS + """
def CALLBACK(model, where):
    if where == VDL.Callback.MIPSOL and 4 * model.cbGetSolution(v[9]) - 1.5 * model.cbGetSolution(v[10]) < 8 - 1e-6:
        model.cbLazy(4 * v[9] - 1.5 * v[10] >= 8)
""", {UNBOUNDED, SUBOPTIMAL}, None),
    # The same model with a row handed in once that no point keeps (x9 + x10 <= 6): a later road of the solve
    # (the search for any point, a second opinion) started without it and took a point it cuts off (once
    # UNBOUNDED).
    "a lazy row handed in once holds on every road of the solve": (CURVE_WITH_LAZY_ROWS + """
handed_in = []


def CALLBACK(model, where):
    if where == VDL.Callback.MIPSOL and not handed_in:
        handed_in.append(True)
        model.cbLazy(v[9] + v[10] >= 100)
""", {INFEASIBLE}, None),
    # x3 = max(x0, x1, x2, -2) with x2 free: x2 = x3 = t, x0 = 1, x1 = 5 keeps the row (-14 - 5.5 t) and the
    # objective is t - 1.  SCIP stops at x2 = -21 (OPTIMAL 58); the ray's max follows its free argument,
    # which the looser ray LP moves away (the result growing past every argument).
    "max whose free argument overtakes the bounded ones": ("""
x0 = m.addVar(lb=1, ub=8, vtype=VDL.INTEGER); x1 = m.addVar(lb=-8, ub=5, vtype=VDL.INTEGER)
x2 = m.addVar(lb=-INF); x3 = m.addVar()
m.addGenConstrMax(x3, [x0, x1, x2], constant=-2.0); m.addConstr(x0 - 3 * x1 - 1.5 * x2 - 4 * x3 <= -7.5)
m.setObjective(-x0 - 2 * x2 + 3 * x3, VDL.MAXIMIZE)
""", {UNBOUNDED}, None),
    # A non-convex row -(1.5 x0 - x1 + 4 x2)^2 + x0 + 2 x1 + 4 x2 <= -10 holds along x2 = t (x0 = 0, x1 = -3)
    # while the objective falls as -4 t: unbounded, with points (x = (0, -3, 0, ...) below).  SCIP calls it
    # unbounded at its infinity, and infeasible with presolve; without the objectives it finds the point.
    # The ray runs through the row's quadratic columns, which no ray LP moves: SUBOPTIMAL on the point.
    "a non-convex row that SCIP's presolve calls infeasible": ("""
cols = [(-INF, 1e20, 'I'), (-INF, -2.0, 'C'), (-1e30, INF, 'C'), (-3.0, INF, 'C'), (1.0, 8.0, 'I'), (-INF, INF, 'I'),
        (0.0, 3.0, 'I'), (1.0, 3.5, 'S'), (0.0, 3.0, 'I'), (0.0, INF, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addQConstr(v[0] + 2 * v[1] + 4 * v[2] - (1.5 * v[0] - v[1] + 4 * v[2]) * (1.5 * v[0] - v[1] + 4 * v[2]) <= -10)
m.addConstr(v[3] >= -1); m.addRange(v[4], 2, 3); m.addConstr(v[5] <= 2); m.addConstr(-v[5] <= 3)
m.addConstr(2 * v[4] - 4 * v[5] - 4 * v[6] + v[7] >= -9); m.addConstr(2 * v[4] + 0.5 * v[5] + 3 * v[7] >= 6.5)
m.addConstr(v[9] <= 1); m.addConstr(-v[9] <= 0); m.addQConstr(v[8] * v[8] - v[9] * v[9] <= 0)
m.setObjective(v[0] - 4 * v[2] + 0.5 * v[4] - 2 * v[5] - 5 * v[7] - 5 * v[8] + v[9], VDL.MINIMIZE)
""", {UNBOUNDED, SUBOPTIMAL}, None),
    # Along b = r = -t the min holds (r = min(a, -t) = -t) and 2b - r = -t.
    "min, a free argument": ("""
a = m.addVar(lb=-3.0, ub=0.0); b = m.addVar(lb=-INF); r = m.addVar(lb=-INF)
m.addGenConstrMin(r, [a, b]); m.setObjective(2 * b - r, VDL.MINIMIZE)
""", {UNBOUNDED}, None),
    # The same from the tie a = b = r = 0: only b may move.
    "min, a fixed argument ties": ("""
a = m.addVar(lb=0.0, ub=0.0); b = m.addVar(lb=-INF); r = m.addVar(lb=-INF)
m.addGenConstrMin(r, [a, b]); m.setObjective(2 * b - r, VDL.MINIMIZE)
""", {UNBOUNDED}, None),
    # Rows alone bound x2 and x4; x = (-2, -1, 0), r = -2 gives -17.  SCIP's presolve (its strong dual
    # reductions) "solved" it at -7.
    "min over integers that rows alone bound": ("""
x2 = m.addVar(lb=-INF, vtype=VDL.INTEGER); x3 = m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER)
x4 = m.addVar(lb=-INF, vtype=VDL.INTEGER); r = m.addVar(lb=-INF)
m.addConstr(x2 <= 2); m.addConstr(-x2 <= 2); m.addConstr(x4 <= 0); m.addConstr(-x4 <= 3)
m.addGenConstrMin(r, [x2, x3, x4]); m.addConstr(-4 * x2 + 2 * x3 + 2 * x4 == 6)
m.setObjective(3 * x2 + x3 - 4 * x4 + 5 * r, VDL.MINIMIZE)
""", {OPTIMAL}, -17.0),
    # Along b = r = t (a, c bounded, the constant 0 passed) 4b - 3r = t.
    "max with a constant, without presolve": ("""
a = m.addVar(lb=-1, ub=9, vtype=VDL.INTEGER); c = m.addVar(lb=-4, ub=-1, vtype=VDL.INTEGER)
b = m.addVar(lb=-INF, vtype=VDL.INTEGER); r = m.addVar(lb=3.0)
m.addGenConstrMax(r, [a, c, b], constant=0.0); m.setObjective(4 * b - 3 * r, VDL.MAXIMIZE)
m.Params.Presolve = 0
""", {UNBOUNDED}, None),
    # Along b = r = t, a = 0: -r = -t; from the origin every argument ties.
    "infinity norm from the origin": ("""
a = m.addVar(lb=-1e30, ub=1e30, vtype=VDL.INTEGER); b = m.addVar(lb=-INF, vtype=VDL.INTEGER)
r = m.addVar(lb=-1e30); m.addGenConstrNorm(r, [a, b], VDL.INFINITY); m.setObjective(-r, VDL.MINIMIZE)
m.Params.InfUnbdInfo = 1
""", {UNBOUNDED}, None),
    "2-norm from the origin": ("""
a = m.addVar(lb=-1e30, ub=1e30, vtype=VDL.INTEGER); b = m.addVar(lb=-INF, vtype=VDL.INTEGER)
r = m.addVar(lb=-1e30); m.addGenConstrNorm(r, [a, b], 2.0); m.setObjective(-r, VDL.MINIMIZE)
m.Params.InfUnbdInfo = 1
""", {UNBOUNDED, INF_OR_UNBD}, None),
    # From the optimum SCIP claimed (x0 = r = 4, at x0's bound), only far along x1 = r = t is the max x1's.
    "max whose free argument overtakes a bounded one": ("""
x0 = m.addVar(lb=1, ub=4, vtype=VDL.INTEGER); x1 = m.addVar(); r = m.addVar(lb=-1e30)
m.addGenConstrMax(r, [x0, x1], constant=2.0); m.setObjective(-4 * x0 - r, VDL.MINIMIZE)
m.Params.InfUnbdInfo = 1
""", {UNBOUNDED}, None),
    # Along a = r = t (b = 4): 2t + 2 - 3t; the row ties a to r, so the looser LP's best direction
    # lifts r above both arguments, whose fastest argument is the bounded b (SCIP proved -26 optimal).
    "max whose bounded argument a row makes the looser LP's choice": ("""
a = m.addVar(lb=-INF, vtype=VDL.INTEGER); b = m.addVar(lb=-7, ub=4, vtype=VDL.INTEGER); r = m.addVar(lb=-4)
m.addGenConstrMax(r, [a, b]); m.addConstr(3 * a + 3 * r >= -14)
m.setObjective(2 * a + 0.5 * b - 3 * r, VDL.MINIMIZE); m.Params.Presolve = 0
""", {UNBOUNDED}, None),
    # The same mirrored, continuous: along a = r = -t (b = -4) the objective grows as t.
    "min whose bounded argument a row makes the looser LP's choice, continuous": ("""
a = m.addVar(lb=-INF); b = m.addVar(lb=-4, ub=7); r = m.addVar(lb=-INF, ub=4)
m.addGenConstrMin(r, [a, b]); m.addConstr(a + r <= 5)
m.setObjective(2 * a + 0.5 * b - 3 * r, VDL.MAXIMIZE)
""", {UNBOUNDED}, None),
    # Along x0 = -t the norm (held by nothing else) grows as t plus a constant: 1.5t - 3.89t.
    "2-norm whose result only the objective holds": ("""
x0 = m.addVar(lb=-INF, ub=-1, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF, ub=2, vtype=VDL.INTEGER); r = m.addVar()
m.addGenConstrNorm(r, [x0, x1], 2.0); m.addConstr(-x0 >= -2)
m.setObjective(-1.5 * x0 - 3 * x1 - 3.889 * r, VDL.MINIMIZE); m.Params.InfUnbdInfo = 1
""", {UNBOUNDED}, None),
    # Along x0 = r = t (x1 = 2): -10t + 3t; x0 starts below 0, where |x0| falls.
    "1-norm whose argument crosses 0": ("""
x0 = m.addVar(lb=-2, vtype=VDL.INTEGER); x1 = m.addVar(lb=2, vtype=VDL.INTEGER); r = m.addVar(lb=-INF)
m.addGenConstrNorm(r, [x0, x1], 1.0); m.addConstr(-1.5 * x1 <= 0)
m.setObjective(-10 * x0 + 3 * r, VDL.MINIMIZE); m.Params.InfUnbdInfo = 1
""", {UNBOUNDED}, None),
    # Along x1 = r = t: 3t - 0 (x0 in [-5, 4] is the maximum at first).
    "infinity norm under a callback": ("""
x0 = m.addVar(lb=-5, ub=4, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER)
x2 = m.addVar(lb=-1e30, vtype=VDL.INTEGER); r = m.addVar(lb=-1e30)
m.addGenConstrNorm(r, [x0, x1, x2], VDL.INFINITY); m.setObjective(4 * x0 + 3 * x1 - 2.5 * x2, VDL.MAXIMIZE)
CALLBACK = lambda model, where: None  # noqa: E731 (only the road through a callback is taken)
""", {UNBOUNDED}, None),
    # Along x0 = r = t: 0.5 t; the non-convex part is over bounded columns.
    "infinity norm beside a non-convex objective": ("""
x0 = m.addVar(lb=4, vtype=VDL.INTEGER); x1 = m.addVar(lb=-1e30, vtype=VDL.INTEGER); r = m.addVar()
s = m.addVar(lb=1, ub=7, vtype=VDL.INTEGER); w = m.addVar(lb=-1, ub=1, vtype=VDL.INTEGER)
m.addGenConstrNorm(r, [x0, x1], VDL.INFINITY); m.addConstr(s <= 2)
m.setObjective(0.5 * r - 4 * s - 3 * w + 4 * s * s + 4 * w * w - 3 * s * w, VDL.MAXIMIZE)
m.Params.NonConvex = 2
""", {UNBOUNDED}, None),
    # The first objective grows along x1 = -3t, x2 = -2t (rows kept), beside an indicator on a free column.
    "objective levels beside an indicator": ("""
x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER); x2 = m.addVar(lb=-INF, ub=-2, vtype=VDL.INTEGER)
z = m.addVar(vtype=VDL.BINARY); y = m.addVar(lb=-INF, ub=1e20, vtype=VDL.INTEGER)
m.addConstr(-4 * x1 - x2 >= 8); m.addConstr(2 * x1 - 3 * x2 >= 3); m.addRange(y, -2, 0)
m.addGenConstrIndicator(z, 0, -4 * y == 0)
m.ModelSense = -1
m.setObjectiveN(-5 * x1 + 4 * x2 - 3 * z, 0, priority=2); m.setObjectiveN(-x1 + 3 * x2, 1, priority=1)
""", {UNBOUNDED}, None),
    # Along x1 = t alone (the set's one nonzero member): -t.
    "SOS1 member on a free column": ("""
x0 = m.addVar(lb=-INF, ub=1e20, vtype=VDL.INTEGER); x1 = m.addVar(lb=-1e30, vtype=VDL.INTEGER)
x2 = m.addVar(lb=-3, ub=1, vtype=VDL.INTEGER); x3 = m.addVar(lb=-1e30)
m.addSOS(VDL.SOS_TYPE1, [x0, x1, x2, x3], [1, 5, 11, 17]); m.addConstr(3 * x0 - 4 * x1 - 4 * x2 <= -4)
m.setObjective(-x0 - x1 - 4 * x2 + x3, VDL.MINIMIZE)
CALLBACK = lambda model, where: None  # noqa: E731
""", {UNBOUNDED}, None),
    # f through (-1, 0), (0, 2), (1, 0) on a free integer x held to [-1, 1] by rows: f(-1) = f(1) = 0.
    "non-convex PWL objective, free column held by rows": ("""
x = m.addVar(lb=-INF, vtype=VDL.INTEGER); m.addConstr(x <= 1); m.addConstr(x >= -1)
m.setPWLObj(x, [-1.0, 0.0, 1.0], [0.0, 2.0, 0.0])
""", {OPTIMAL}, 0.0),
    # The same f continued: along x = -1 - t it is -2t, falling without limit.
    "non-convex PWL objective falling beyond its first point": ("""
x = m.addVar(lb=-INF); m.setPWLObj(x, [-1.0, 0.0, 1.0], [0.0, 2.0, 0.0])
""", {UNBOUNDED}, None),
    # y = f(x), f through (0, 0), (1, 1), (2, 0), continued: y = x below 0, 2 - x above 2.
    "PWL constraint continued, maximised": ("""
x = m.addVar(lb=-INF, ub=5); y = m.addVar(lb=-INF); m.addGenConstrPWL(x, y, [0, 1, 2], [0, 1, 0])
m.setObjective(y, VDL.MAXIMIZE)
""", {OPTIMAL}, 1.0),
    "PWL constraint continued below its first point": ("""
x = m.addVar(lb=-INF, ub=5); y = m.addVar(lb=-INF); m.addGenConstrPWL(x, y, [0, 1, 2], [0, 1, 0])
m.setObjective(y, VDL.MINIMIZE)
""", {UNBOUNDED}, None),
    "PWL constraint continued to rows on both sides": ("""
x = m.addVar(lb=-INF); y = m.addVar(lb=-INF); m.addGenConstrPWL(x, y, [0, 1, 2], [0, 1, 0])
m.addConstr(x >= -7); m.addConstr(x <= 5); m.setObjective(y, VDL.MINIMIZE)
""", {OPTIMAL}, -7.0),
    # Beyond a jump at the last point the value is the last one: x = -1 gives y = -4 (x = -2: y = 1 > 0.5).
    "PWL constraint beyond a jump at its last point": ("""
x = m.addVar(lb=-INF, vtype=VDL.INTEGER); y = m.addVar(lb=-INF)
m.addGenConstrPWL(x, y, [-3, -1.5, -1.5], [-3, 3, -4]); m.addConstr(x >= -2); m.addConstr(x <= -1)
m.addConstr(y <= 0.5); m.setObjective(x, VDL.MINIMIZE)
""", {OPTIMAL}, -1.0),
    # At a jump inside, y takes one of the two values: 3 or -4 at x = -1.5.
    "PWL constraint at a jump, free column": ("""
x = m.addVar(lb=-INF); y = m.addVar(lb=-INF); m.addGenConstrPWL(x, y, [-3, -1.5, -1.5, 0], [-3, 3, -4, 0])
m.addConstr(x == -1.5); m.addConstr(y <= 1); m.setObjective(y, VDL.MAXIMIZE)
""", {OPTIMAL}, -4.0),
    # f's first piece (slope 1) continued along x0 = -t, beside a PWL constraint whose binaries
    # the point far along the ray must be completed with: the objective falls as -t.
    "non-convex PWL objective beside a PWL constraint": ("""
x0 = m.addVar(lb=-INF, ub=0, vtype=VDL.INTEGER); x3 = m.addVar(lb=-3, ub=-1, vtype=VDL.INTEGER)
x4 = m.addVar(lb=-11, ub=20)
m.addGenConstrPWL(x3, x4, [-4, -2, -1.5, -0.5], [3, -3, -5, -4]); m.addConstr(x4 == 0)
m.setObjective(-x3 + x4, VDL.MINIMIZE); m.setPWLObj(x0, [-4, -3.5, 0.5, 1], [-6, -5.5, 0.5, 1])
CALLBACK = lambda model, where: None  # noqa: E731
""", {UNBOUNDED}, None),
    # A row with no finite side holds for every x.
    "free range row on HiGHS": ("""
x = m.addVar(lb=-3.0, ub=3.0); m.addRange(2 * x, -1e25, 1e25); m.setObjective(x, VDL.MAXIMIZE)
""", {OPTIMAL}, 3.0),
    "free range row of infinite bounds, integer": ("""
x = m.addVar(lb=-3.0, ub=3.0, vtype=VDL.INTEGER); m.addRange(2 * x, -INF, INF); m.setObjective(x, VDL.MAXIMIZE)
m.Params.InfUnbdInfo = 1
""", {OPTIMAL}, 3.0),
    # x = 3, y = 1, z = 1.
    "free range row beside a quadratic row": ("""
x = m.addVar(lb=-3.0, ub=3.0, vtype=VDL.INTEGER); y = m.addVar(ub=1.0); z = m.addVar(lb=-INF)
m.addRange(x + y, -1e30, 1e30); m.addQConstr(z * z <= y); m.setObjective(x + z, VDL.MAXIMIZE)
""", {OPTIMAL}, 4.0),
    # v6 >= 2 v5 + 30.4 > 30: no point, though the objective grows along x0
    # (the conic method failed at once and kept its starting point).
    "infeasible cone model with an improving ray": ("""
x0 = m.addVar(); x1 = m.addVar(); x2 = m.addVar(ub=4.0); v3 = m.addVar(lb=-1e30, ub=1e30); v4 = m.addVar(lb=-INF)
v5 = m.addVar(ub=30.0); v6 = m.addVar(ub=30.0)
m.addQConstr(x2 * x2 - x0 * x1 <= 0); m.addRange(v3, -3.0, 3.0); m.addRange(v4, -3.0, 3.0)
m.addQConstr(v3 * v3 + v4 * v4 - v5 * v6 <= 0); m.addConstr(2 * v5 - v6 <= -30.4)
m.setObjective(4 * x0 - 3 * x1 - 3 * x2 - 5 * v3 - v4 + v5 + 4 * v6, VDL.MAXIMIZE); m.Params.Presolve = 0
""", {INFEASIBLE, INF_OR_UNBD}, None),
    # Unbounded without a ray: w = sqrt(y) along y = x0 = t (x1 = 0, the set's other member); SCIP stopped
    # x0 and y just short of its infinity and called that optimal.  No curve keeps the set's members.
    "SOS1 member that carries a cone's y to SCIP's infinity": ("""
x0 = m.addVar(lb=-1, vtype=VDL.INTEGER); x1 = m.addVar(lb=-1, ub=2, vtype=VDL.INTEGER)
w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar(ub=1)
m.addSOS(VDL.SOS_TYPE1, [x0, x1], [1, 2]); m.addConstr(y <= x0); m.addQConstr(w * w <= y * z)
m.setObjective(w - 3 * x1, VDL.MAXIMIZE)
""", {UNBOUNDED, NUMERIC}, None),
    # The curve y = x0 = l^2, w = l (x1, x0 in the set, held at the point's values): SCIP called it optimal at 1e10.
    "cone beside an SOS set of other columns": ("""
x0 = m.addVar(lb=-INF); x1 = m.addVar(lb=-1, ub=1, vtype=VDL.INTEGER)
w = m.addVar(lb=-INF); y = m.addVar(lb=-1); z = m.addVar(ub=1)
m.addSOS(VDL.SOS_TYPE1, [x0, x1], [1, 2]); m.addConstr(0.5 * x0 + 3 * x1 <= 3.5)
m.addConstr(z <= y); m.addQConstr(w * w <= y * z); m.setObjective(-w, VDL.MINIMIZE)
""", {UNBOUNDED}, None),
    # The curve x1 = y = l^2 (whole steps of the integer x1), w = l: a concave row falls away as x1 grows.
    "cone whose y an integer column behind a non-convex row carries": ("""
x0 = m.addVar(ub=3); x1 = m.addVar(lb=-3, vtype=VDL.INTEGER); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar(ub=1)
m.addQConstr(x0 - 4 * x1 - 2.25 * (x0 + x1) * (x0 + x1) <= 4); m.addConstr(y <= x1); m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE); m.Params.NonConvex = 2
""", {UNBOUNDED}, None),
    # The curve x1 = y = 2 l^2, x2 = l^2 (the convex row's square kept), w = l, beside a function
    # constraint written with auxiliary columns: SCIP called it optimal at x1 = 1e5.
    "cone behind a convex row, beside a function constraint": ("""
x0 = m.addVar(lb=-6, ub=0, vtype=VDL.INTEGER); x1 = m.addVar(lb=-2, vtype=VDL.INTEGER); x2 = m.addVar(lb=1)
w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar(ub=1); a = m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER)
b = m.addVar(lb=-INF)
m.addQConstr(-x0 + 4 * x1 - 8 * x2 + (2 * x0 - 0.75 * x1 + 1.5 * x2) * (2 * x0 - 0.75 * x1 + 1.5 * x2) <= -3)
m.addConstr(y <= x1); m.addQConstr(w * w <= y * z); m.addGenConstrPoly(a, b, [1.0, 0.0])
m.setObjective(w + 5 * b, VDL.MAXIMIZE); m.Params.Presolve = 0
""", {UNBOUNDED}, None),
    # The curve x0 = y = x4 = k (x1 = 0), z = 1, w = sqrt(k) from a moderate point: SCIP's point has z = 0, where
    # w cannot move, and SCIP called it optimal (0) under a callback.  The convex row holds along x1 = 2k, x2 = -k.
    "cone whose y an integer column carries, from a point at z = 0": ("""
cols = [(-3.0, 0.0, 'C'), (-1e30, INF, 'I'), (-INF, 6.0, 'I'), (-INF, INF, 'C'), (0.0, INF, 'C'), (0.0, INF, 'C')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
s = v[0] - 2 * v[1] - 4 * v[2]; m.addQConstr(2 * v[0] + v[1] + 2 * v[2] + s * s <= 446)
m.addConstr(v[5] <= 1); m.addConstr(v[4] <= v[1]); m.addQConstr(v[3] * v[3] <= v[4] * v[5])
m.setObjective(-v[3], VDL.MINIMIZE)
CALLBACK = lambda model, where: None  # noqa: E731
""", {UNBOUNDED}, None),
    # r = ||(x0, x1, x2)|| follows x1 = -k off the origin (r - k -> 0, no ray keeps the norm): the objective
    # grows as r, about k (SCIP: OPTIMAL at x1 = -3.75e9).  With x1 >= -100: x0 = x2 = -6, x1 = -100.
    "2-norm off the origin following a free integer": ("""
x0 = m.addVar(lb=-6, ub=1, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER)
x2 = m.addVar(lb=-6, ub=4, vtype=VDL.INTEGER); r = m.addVar(lb=-INF)
m.addGenConstrNorm(r, [x0, x1, x2], 2.0); m.addConstr(1.5 * x0 + 2 * x1 <= -2)
m.setObjective(-3 * x0 - 2 * x2 + r, VDL.MAXIMIZE); m.Params.InfUnbdInfo = 1
""", {UNBOUNDED}, None),
    "2-norm off the origin, its free integer capped": ("""
x0 = m.addVar(lb=-6, ub=1, vtype=VDL.INTEGER); x1 = m.addVar(lb=-100, vtype=VDL.INTEGER)
x2 = m.addVar(lb=-6, ub=4, vtype=VDL.INTEGER); r = m.addVar(lb=-INF)
m.addGenConstrNorm(r, [x0, x1, x2], 2.0); m.addConstr(1.5 * x0 + 2 * x1 <= -2)
m.setObjective(-3 * x0 - 2 * x2 + r, VDL.MAXIMIZE)
""", {OPTIMAL}, 30 + 10072 ** 0.5),
    # Along x2 = -k with x0 = x1 = 0 (x1 and x2 a window of the set): the objective grows as k.  The search's
    # first point uses the window (x0, x1), from which no ray keeps the set (once SUBOPTIMAL or OPTIMAL).
    "SOS2 whose ray leaves the window of the point found": ("""
x0 = m.addVar(lb=-2, ub=1); x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER); x2 = m.addVar(lb=-INF, vtype=VDL.INTEGER)
m.addSOS(VDL.SOS_TYPE2, [x0, x1, x2], [4, 5, 24]); m.addConstr(-4 * x0 - 3 * x1 - 3 * x2 >= 2)
y = m.addVar(lb=-5, ub=2, vtype=VDL.INTEGER); z = m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER)
m.addQConstr(3 * y * y - 4 * y * z + 2 * z * z >= 20)
m.setObjective(-3 * x0 + x1 - x2 + y, VDL.MAXIMIZE); m.Params.Presolve = 0
""", {UNBOUNDED}, None),
    # The cone w^2 <= y z behind a 2-norm (y <= x0, x2 = ||(x0, x1)||), beside a 1-norm whose free arguments
    # rows hold in ranges: along x0 = x2 = y = k, w = sqrt(k), the 1-norm stays at its point (putting it on
    # its axis broke the rows; SCIP: OPTIMAL at x0 = 1.7e9).
    "cone behind a 2-norm, beside a 1-norm held by rows": ("""
cols = [(-2.0, INF, 'I'), (-3.0, 1.0, 'I'), (-1e30, INF, 'C'), (-INF, INF, 'C'), (0.0, INF, 'C'), (0.0, 1.0, 'C'),
        (-1e30, INF, 'I'), (-1e20, 1e20, 'I'), (-1.0, 8.0, 'I'), (0.0, 25.0, 'C')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addGenConstrNorm(v[2], [v[0], v[1]], 2.0); m.addConstr(-4 * v[0] + 4 * v[1] + 4 * v[2] <= 1)
m.addConstr(v[4] <= v[0]); m.addQConstr(v[3] * v[3] <= v[4] * v[5])
m.addConstr(v[6] <= 1); m.addConstr(v[6] >= 0); m.addConstr(v[7] <= 2); m.addConstr(v[7] >= -3); m.addRange(v[8], 1, 3)
m.addGenConstrNorm(v[9], [v[6], v[7], v[8]], 1.0); m.addConstr(-v[6] + 2 * v[8] <= 4)
m.setObjective(v[3] + 2.5 * v[6] + 2 * v[7] + 4 * v[8] + v[9], VDL.MAXIMIZE); m.Params.Presolve = 0
""", {UNBOUNDED}, None),
}


# A cone w^2 <= y z (z <= 1) whose y a norm's result caps: y <= r = ||(a, b)||, w maximised.  With a
# free, for every whole k >= 1 the point a = -k, b = 0, r = y = k, z = 1, w = sqrt(k) holds every row,
# so w passes any bound; no ray improves it (w grows only as the square root of y).  SCIP stops part
# way along (b = 2 at its bound, a = -6.7e8: OPTIMAL), or gives up (NUMERIC).
NORM_CONE = """
a = m.addVar(lb=-INF, vtype=VDL.{vtype}); b = m.addVar(lb=-INF, ub=2, vtype=VDL.{vtype})
r = m.addVar(lb=-INF); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar(ub=1)
m.{norm}; m.addConstr(y <= r); m.addQConstr(w * w <= y * z){cap}
m.setObjective(w, VDL.MAXIMIZE)
"""


def indicator_cone(on):
    return f"""
b = m.addVar(lb={int(on)}, vtype=VDL.BINARY); x = m.addVar(lb=-INF); w = m.addVar(lb=-INF); y = m.addVar()
z = m.addVar(ub=1); s = [m.addVar(lb=-INF, vtype=VDL.INTEGER) for _ in range(3)]
m.addGenConstrIndicator(b, 1, 4 * x <= {400 if on else -4})
m.addConstr(s[0] <= 3); m.addConstr(s[1] <= 1); m.addConstr(s[2] <= 2); m.addSOS(VDL.SOS_TYPE2, s, [3, 5, 18])
m.addConstr(y <= x); m.addQConstr(w * w <= y * z)
m.setObjective(w + 4 * s[0] + 5 * s[1] + 3 * s[2], VDL.MAXIMIZE)
"""


INDICATOR_CURVES = {
    # An indicator that the point leaves off (b = 0) binds nothing: x = y = k, z = 1, w = sqrt(k), the SOS2
    # members at s = (3, 1, 0) (SCIP: OPTIMAL at x = 4.9e12, where holding the indicator's row columns at
    # the point left no curve).  Its twin with b = 1 keeps the row x <= 100 and so w <= 10: 10 + 12 + 5.
    "cone behind an indicator left off, beside an SOS2": (indicator_cone(on=False), {UNBOUNDED}, None),
    "cone behind an indicator turned on, beside an SOS2": (indicator_cone(on=True), {OPTIMAL}, 27.0),
}


def norm_cone(norm="addGenConstrNorm(r, [a, b], 2.0)", vtype="INTEGER", cap=""):
    return NORM_CONE.format(norm=norm, vtype=vtype, cap=cap)


# Several objective levels whose first decides: unbounded there, the model is unbounded whatever the
# levels below it ask.
LEVELS = {
    # HiGHS's presolve leaves the first level "infeasible or unbounded"; x = 3, 4, ... are points and
    # the objective grows along them.
    "levels: the first improves along a ray of a MIP": ("""
x = m.addVar(lb=3, vtype=VDL.INTEGER); m.addConstr(4 * x >= 11); m.ModelSense = VDL.MAXIMIZE
m.setObjectiveN(x, 0, priority=2); m.setObjectiveN(vp.LinExpr(), 1, priority=1)
""", {UNBOUNDED}, None),
    # The first level maximises w over w^2 <= y z (z <= 1, y <= u, u without an upper bound): no ray,
    # the curve y = u = k, z = 1, w = sqrt(k) (SCIP stops at 1e10: NUMERIC).
    "levels: the first improves along a curve": ("""
x = m.addVar(lb=2, ub=3, vtype=VDL.INTEGER); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar()
u = m.addVar(lb=-1); m.addConstr(z <= 1); m.addConstr(y <= u); m.addQConstr(w * w <= y * z)
m.setObjectiveN(-x, 0, priority=0); m.setObjectiveN(-2 * w, 1, priority=2)
""", {UNBOUNDED}, None),
    # The same with the cone capped (u <= 16): w = 4 on the first level, then x = 3.
    "levels: the first bounded by a cap": ("""
x = m.addVar(lb=2, ub=3, vtype=VDL.INTEGER); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar()
u = m.addVar(lb=-1, ub=16); m.addConstr(z <= 1); m.addConstr(y <= u); m.addQConstr(w * w <= y * z)
m.setObjectiveN(-x, 0, priority=0); m.setObjectiveN(-2 * w, 1, priority=2)
""", {OPTIMAL}, -3.0),
}


NORM_CURVES = {
    "2-norm, integer arguments": (norm_cone(), {UNBOUNDED}, None),
    "2-norm, continuous arguments": (norm_cone(vtype="CONTINUOUS"), {UNBOUNDED}, None),
    "2-norm of one argument": (norm_cone("addGenConstrNorm(r, [a], 2.0)"), {UNBOUNDED}, None),
    "1-norm": (norm_cone("addGenConstrNorm(r, [a, b], 1.0)"), {UNBOUNDED}, None),
    "infinity norm": (norm_cone("addGenConstrNorm(r, [a, b], VDL.INFINITY)", vtype="CONTINUOUS",
                                cap="; m.addConstr(1.5 * a - b <= 2.5)"), {UNBOUNDED}, None),
    "abs": (norm_cone("addGenConstrAbs(r, a)", vtype="CONTINUOUS"), {UNBOUNDED}, None),
    # r = ||(a, b, c)|| with -4 a - c + 3 r >= -2 holds along a = b = l^2 (c = 0, r = sqrt(2) l^2), and then
    # y = a, w = l keep w^2 <= y z: unbounded.  SCIP stops at a point where the row holds with equality along
    # the point's own line; the first sign line (a = b = -t) breaks y <= a, which ended the search for the others
    # (once OPTIMAL 620.29).
    "2-norm on a sign line after one that breaks a row": ("""
a = m.addVar(lb=-INF, vtype=VDL.INTEGER); b = m.addVar(lb=-INF, vtype=VDL.INTEGER)
c = m.addVar(lb=-1, ub=1, vtype=VDL.INTEGER); r = m.addVar(lb=-INF); w = m.addVar(lb=-INF); y = m.addVar()
z = m.addVar(ub=1)
m.addGenConstrNorm(r, [a, b, c], 2.0); m.addConstr(-4 * a - c + 3 * r >= -2); m.addConstr(y - a <= 0)
m.addQConstr(w * w - y * z <= 0)
m.setObjective(w, VDL.MAXIMIZE)
""", {UNBOUNDED}, None),
    # The family with a = 0, b = -k (a in [-6, 7]); SCIP stopped at b = -171184 with three columns in no
    # row, and found the ray's end without them.
    "2-norm, the argument along the axis bounded": ("""
a = m.addVar(lb=-6, ub=7, vtype=VDL.INTEGER); b = m.addVar(lb=-INF, ub=3, vtype=VDL.INTEGER)
r = m.addVar(lb=-INF); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar()
m.addVar(lb=-INF, ub=1e20); m.addVar(lb=-7, ub=7); m.addVar(lb=-1, ub=2, vtype=VDL.INTEGER)
m.addGenConstrNorm(r, [a, b], 2.0); m.addConstr(z <= 1); m.addConstr(y <= r); m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE)
""", {UNBOUNDED}, None),
    # A row 1.5 a - b <= 2.5 on the arguments, which a = -k, b = 0 keeps (SCIP: OPTIMAL at a = -4.0e8 on
    # integer ones).
    "2-norm under a row on its arguments": (norm_cone(vtype="CONTINUOUS", cap="; m.addConstr(1.5 * a - b <= 2.5)"),
                                            {UNBOUNDED}, None),
    # x1 <= 1 and x2 >= 1 hold two arguments on the side SCIP's point has them (x1 = x2 = 1): x0 = y = k,
    # x1 = x2 = 1, r = sqrt(k^2 + 2), z = 1, w = sqrt(k) (SCIP: OPTIMAL at x0 = 1235015).
    "2-norm beside arguments held by bounds on their side": ("""
x0 = m.addVar(lb=-3, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF, ub=1, vtype=VDL.INTEGER)
x2 = m.addVar(lb=1, vtype=VDL.INTEGER); r = m.addVar(lb=-1e30); w = m.addVar(lb=-INF)
y = m.addVar(); z = m.addVar(ub=1); m.addGenConstrNorm(r, [x0, x1, x2], 2.0); m.addConstr(3 * x0 + 3 * x2 >= 16)
m.addConstr(y <= x0); m.addQConstr(w * w <= y * z); m.setObjective(-w, VDL.MINIMIZE); m.Params.Presolve = 0
""", {UNBOUNDED}, None),
    # Beside a non-convex row and a piecewise-linear objective (written with auxiliary columns) on the
    # bounded x6: x0 = y = k >= 3, x1 = -k, x2 = 0 (2 x0 + 2 x1 - 3 x2 = 0, so the concave row is
    # -3k <= 16.5; the linear row -2k <= -6), z = 1, x3 = sqrt(k) (SCIP: OPTIMAL at x0 = 1.7e9).
    "cone beside a non-convex row and a piecewise-linear objective": ("""
cols = [(-4.0, INF, 'I'), (-INF, INF, 'C'), (-1e30, 1e30, 'C'), (-INF, INF, 'C'), (0.0, INF, 'C'), (0.0, 1.0, 'C'),
        (1.0, 2.0, 'I'), (-2.0, 0.0, 'I'), (-INF, INF, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
s = 2 * v[0] + 2 * v[1] - 3 * v[2]; m.addQConstr(-4 * v[0] - v[1] + 1.5 * v[2] - s * s <= 16.5)
m.addConstr(-3 * v[0] - v[1] - 4 * v[2] <= -6); m.addConstr(v[4] <= v[0]); m.addQConstr(v[3] * v[3] <= v[4] * v[5])
m.addRange(v[6], 1, 2); m.addRange(v[8], 1, 3)
m.setObjective(v[3] - v[7] + 2 * v[8] - 5 * v[6], VDL.MAXIMIZE)
m.setPWLObj(v[6], [-3.0, -2.0, 0.0, 2.5], [-3.0, 0.0, 4.0, -3.5]); m.Params.NonConvex = 2
""", {UNBOUNDED}, None),
    # A 2-norm of integers a = (x0, x1, x2) whose row 4 x0 + 0.5 x1 - 2 x2 + r <= 3 is tight where SCIP
    # stops (a = (-50112, 129712, 1736): OPTIMAL 380.16), so neither the axis nor the line through that
    # point keeps it; the sign vector (-1, 1, 1) does: a = k (-1, 1, 1), r = k sqrt(3) keeps it
    # (-5.5 k + 1.73 k <= 3), y = x5 = k <= x1, z = 1, w = x4 = sqrt(k).
    "2-norm moving along a sign vector": ("""
cols = [(-INF, INF, 'I'), (-2.0, INF, 'I'), (-1e30, INF, 'I'), (-1e30, INF, 'C'), (-INF, INF, 'C'), (0.0, INF, 'C'),
        (0.0, INF, 'C'), (-3.0, 0.0, 'I'), (2.0, 3.0, 'I'), (0.0, 1.0, 'I'), (0.0, 1e20, 'C')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addGenConstrNorm(v[3], [v[0], v[1], v[2]], 2.0); m.addConstr(4 * v[0] + 0.5 * v[1] - 2 * v[2] + v[3] <= 3)
m.addConstr(v[6] <= 1); m.addConstr(v[5] <= v[1]); m.addQConstr(v[4] * v[4] <= v[5] * v[6])
m.addGenConstrNorm(v[10], [v[7], v[8], v[9]], VDL.INFINITY); m.addConstr(-4 * v[7] + 2 * v[8] == 16)
m.setObjective(v[4] + 2 * v[7] + 5 * v[8] + 4 * v[9] + 4 * v[10], VDL.MAXIMIZE)
""", {UNBOUNDED}, None),
    # A twin with no such direction: with 5 r, ||(-1, -1.5, 4)|| < 5 leaves ||a|| <= 1.64 on
    # -a0 - 1.5 a1 + 4 a2 + 5 r <= 1, no whole a with a0 >= 1 keeps it, so y <= a0 is 0 and w too
    # (within the tolerance's square root).
    "2-norm whose row has no direction": ("""
a0 = m.addVar(lb=-2, vtype=VDL.INTEGER); a1 = m.addVar(lb=-1, vtype=VDL.INTEGER)
a2 = m.addVar(lb=-INF, ub=1, vtype=VDL.INTEGER)
r = m.addVar(); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar(ub=1)
m.addGenConstrNorm(r, [a0, a1, a2], 2.0); m.addConstr(-a0 - 1.5 * a1 + 4 * a2 + 5 * r <= 1)
m.addConstr(y <= a0); m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE)
""", {OPTIMAL}, None),
    # Bounded twins: r <= 100 caps w at sqrt(100 * 1) = 10; arguments in a box cap r at ||(5, 5)||,
    # so w = sqrt(sqrt(50)) at a = +-5, b = -5.
    "2-norm with its result capped": (norm_cone(cap="; m.addConstr(r <= 100)"), {OPTIMAL}, 10.0),
    "2-norm of bounded arguments": (norm_cone(cap="; a.LB = -5; a.UB = 5; b.LB = -5"), {OPTIMAL}, 50 ** 0.25),
}


# Claims of SCIP's search that the model's rows contradict.
SCIP_CLAIMS = {
    # Unbounded without a ray: x0 and x1 grow together inside the convex
    # quadratic row, y <= x0 with them, and w^2 <= y z lets w grow like
    # sqrt(x0).  SCIP's spatial search (a callback keeps the model on SCIP)
    # called it INFEASIBLE with presolve and without; the model without its
    # objective has a point (x0 = 0, x1 = 1), which refutes that.
    "quadratic row and cone unbounded along a curve": ("""
x0 = m.addVar(lb=-INF); x1 = m.addVar(lb=-5); x2 = m.addVar(lb=-1, ub=1, vtype=VDL.INTEGER)
w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar(ub=1)
m.addQConstr(5.25 * x0 * x0 - 10.5 * x0 * x1 + 5.25 * x1 * x1 - 4 * x0 * x2 + 4 * x1 * x2 + 21 * x2 * x2
             - 4 * x0 + 4 * x1 - 4 * x2 <= 12.25)
m.addConstr(3 * x0 - 3 * x1 + 3 * x2 <= -2)
m.addConstr(y <= x0)
m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE)
CALLBACK = lambda model, where: None
""", {UNBOUNDED, INF_OR_UNBD, SUBOPTIMAL}, None),
    # v3 = min(v0, v1, v2) falls with v1 along v1 = v3 = -t (the row
    # -2 v0 + 4 v2 - 4 v3 >= 1 holds from t = 1.75 at v0 = v2 = -3), and
    # the objective's -v3 grows by t.  Beside an and, a cone and a
    # non-convex piecewise-linear term, SCIP called it OPTIMAL at -10.5
    # (v1 = 2, above the other operands).
    "min whose result falls with a free operand": ("""
cols = [(-3.0, 7.0, 'I'), (-INF, 2.0, 'C'), (-3.0, 6.0, 'I'), (-INF, 1e+20, 'C'), (-4.0, INF, 'C'),
        (0.0, 1.0, 'B'), (0.0, 1.0, 'B'), (0.0, 1.0, 'B'), (1.0, 4.0, 'I'), (-INF, INF, 'I'), (-1e+20, 1e+20, 'I'),
        (-INF, INF, 'I'), (-1e+30, 1e+30, 'I'), (0.0, 1e+30, 'I'), (0.0, INF, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addGenConstrMin(v[3], [v[0], v[1], v[2]])
m.addConstr(-2 * v[0] + 4 * v[2] - 4 * v[3] >= 1)
m.addConstr(v[4] >= -1)
m.addGenConstrAnd(v[7], [v[5], v[6]])
m.addConstr(4 * v[5] - 4 * v[6] <= 3)
m.addConstr(v[8] <= 2); m.addConstr(v[8] >= 1); m.addConstr(v[9] <= 3); m.addConstr(v[9] >= 1)
m.addRange(v[10], 1, 2); m.addRange(v[11], 2, 3); m.addConstr(v[12] <= 2); m.addConstr(v[12] >= 0)
m.addConstr(v[13] <= 3); m.addConstr(v[13] >= 0); m.addRange(v[14], 0, 2)
m.addQConstr(v[11] * v[11] + v[12] * v[12] - v[13] * v[14] <= 0)
m.setObjective(-4 * v[2] - v[3] - 2 * v[5] - 5 * v[6] + 2 * v[7] - 2.5 * v[8] - 3 * v[10] - 4 * v[11]
               - 4 * v[13] - 3 * v[14], VDL.MAXIMIZE)
m.setPWLObj(v[9], [-1.5, 0.75, 1.5, 2.25, 2.5, 4.25], [-1.0, -3.0, -4.0, 5.0, -5.0, 4.0])
""", {UNBOUNDED, INF_OR_UNBD, SUBOPTIMAL}, None),
    # r = ||(x0, x1)|| with x1 <= 0 free below, y <= r, w^2 <= y z: w grows
    # like sqrt(t) along x1 = -t.  SCIP stopped at x1 = -192435 and called
    # 438.67 OPTIMAL; the norm moved onto its axis (r exactly 192435) left
    # y <= r 1.1e-9 off, which the line's check, measured against 1, took as
    # breaking the row.
    "norm behind a cone, SCIP's point 1e5 out": ("""
x0 = m.addVar(ub=1, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF, ub=0, vtype=VDL.INTEGER)
r = m.addVar(); w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar()
m.addGenConstrNorm(r, [x0, x1], 2.0)
m.addConstr(z <= 1); m.addConstr(y - r <= 0)
m.addQConstr(w * w - y * z <= 0)
m.setObjective(w, VDL.MAXIMIZE)
CALLBACK = lambda model, where: None
""", {UNBOUNDED, INF_OR_UNBD}, None),
    # x4 <= x2 grows with x2 along f = (-1, -2, 3) over (x0, x1, x2), which
    # keeps x0 + x1 + x2 and the quadratic row's linear part falling, and
    # x3^2 <= x4 x5 lets x3 grow like sqrt(x2).  SCIP stopped at x2 = 98415
    # and called -344.18 OPTIMAL; the curve from that point was refused, its
    # row's l^2 term (-2) measured against products of 1e5 that cancel.
    "quadratic row and cone, SCIP's point 1e5 out": ("""
cols = [(-INF, 3, 'I'), (-INF, INF, 'C'), (-INF, INF, 'I'), (-INF, INF, 'C'), (0, INF, 'C'), (0, INF, 'C'),
        (0, 6, 'I'), (0, 4, 'I'), (-1, 2, 'I'), (-29, 21, 'C'), (-1, 0, 'I'), (-22, 30, 'C'), (-3, -1, 'I'),
        (-1e20, 1e20, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addQConstr(-v[0] + 5 * v[1] + 2 * v[2] + v[0] * v[0] + 2 * v[0] * v[1] + 2 * v[0] * v[2] + v[1] * v[1]
             + 2 * v[1] * v[2] + v[2] * v[2] <= -2)
m.addConstr(2 * v[0] + 2 * v[1] - 2 * v[2] <= -3)
m.addConstr(v[5] <= 1); m.addConstr(v[4] - v[2] <= 0)
m.addQConstr(v[3] * v[3] - v[4] * v[5] <= 0)
m.addConstr(v[6] <= 3); m.addConstr(v[6] >= 1); m.addRange(v[7], 2, 3)
m.addGenConstrNorm(v[9], [v[6], v[7], v[8]], 2.0)
m.addGenConstrPWL(v[10], v[11], [-1.0, -0.5, 0.0, 1.0], [6.0, 5.0, -3.0, -1.0])
m.addConstr(v[13] <= 2); m.addConstr(v[13] >= -1)
m.setObjective(-v[3] + 4 * v[7] + 3 * v[8] - 4 * v[9] - v[10] + 2.5 * v[11] + 4 * v[12] + v[13], VDL.MINIMIZE)
m.Params.Presolve = 0
""", {UNBOUNDED, INF_OR_UNBD}, None),
    # x0^2 + x1^2 <= x2 x3 over integers, x2 and x3 binary only through
    # their rows: the optimum is 0.5 (x1 = -1, x2 = x3 = 1).  SCIP's
    # reformulation of the product x2 x3, with the cone's columns kept as
    # variables, "solved" it in presolve at 0.
    "rotated cone over integers with a binary head": ("""
x0 = m.addVar(lb=-INF, ub=1e20, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER)
x2 = m.addVar(ub=1e20, vtype=VDL.INTEGER); x3 = m.addVar(vtype=VDL.INTEGER)
m.addRange(x0, -1, 3); m.addRange(x1, -2, 2); m.addConstr(x2 <= 1); m.addConstr(x3 <= 1)
m.addQConstr(x0 * x0 + x1 * x1 - x2 * x3 <= 0)
m.setObjective(-2 * x0 - 5 * x1 - 4 * x2 - 0.5 * x3, VDL.MAXIMIZE)
""", {OPTIMAL}, 0.5),
    # (3 x0 - 2 x1 + x2)^2 <= 49 lets x0 = y = k grow with x1 = 1.5 k, and
    # x3^2 <= y z (z <= 1) lets -x3 fall like -sqrt(k).  SCIP's LPs hit
    # numerical trouble and it called -31.67 OPTIMAL at z = 0, where no
    # curve starts; the non-convex row over integer columns kept the point
    # with z inside its bound from being looked for.
    "cone beside a non-convex row over integers, SCIP's point at z = 0": ("""
cols = [(-3, INF, 'I'), (-5, INF, 'C'), (-3, INF, 'C'), (-INF, INF, 'C'), (0, INF, 'C'), (0, INF, 'C'), (1, 2, 'I'),
        (-1e20, 1e20, 'C'), (-1e20, 1e20, 'I'), (1, 3, 'I'), (-1e20, 1e20, 'I'), (-1e20, 1e20, 'I'), (-1e20, 1e20, 'I'),
        (-1e30, 1e30, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addQConstr(9 * v[0] * v[0] - 12 * v[0] * v[1] + 6 * v[0] * v[2] + 4 * v[1] * v[1] - 4 * v[1] * v[2]
             + v[2] * v[2] <= 49)
m.addConstr(2 * v[0] - 3 * v[1] <= 1); m.addConstr(v[5] <= 1); m.addConstr(v[4] - v[0] <= 0)
m.addQConstr(v[3] * v[3] - v[4] * v[5] <= 0)
m.addGenConstrPWL(v[6], v[7], [0.5, 2.0], [0.0, -5.0])
m.addRange(v[8], -1, 3); m.addRange(v[10], 1, 2); m.addRange(v[11], 1, 2); m.addConstr(4 * v[8] + 3 * v[9] == 21)
m.addConstr(v[12] <= 0); m.addConstr(-v[12] <= 1); m.addRange(v[13], 1, 2)
m.addQConstr(-2 * v[12] - 3 * v[13] + 4 * v[12] * v[12] >= 0)
m.setObjective(-v[3] + v[6] + 4 * v[7] - 3 * v[8] - 4 * v[9] - 2 * v[10] + 2 * v[11] + 2 * v[12] - 3 * v[13],
               VDL.MINIMIZE)
m.Params.LazyConstraints = 1


def CALLBACK(model, where):
    if where == VDL.Callback.MIPSOL and (-2 * model.cbGetSolution(v[8]) - model.cbGetSolution(v[10])
                                         + model.cbGetSolution(v[11]) > -4 + 1e-6):
        model.cbLazy(-2 * v[8] - v[10] + v[11] <= -4)
""", {UNBOUNDED, INF_OR_UNBD}, None),
}


# Points of SCIP's continuous part solved again, each taken only where it
# passes the check and does not pass SCIP's dual bound.
POLISHED = {
    # Maximising 2 x0 - 2 x1 - 2 x2 - 4 x3 over ||(x0, x1, x2)|| <= x3 gives
    # 0 at the cone's apex (||(2, -2, -2)|| < 4), and the rest holds at 0
    # too (Clarabel: -1.3e-9).  The interior-point point x0 = -x1 = -x2 =
    # 5.5e-5 with x3 = 0 breaks the row only by 9e-9, yet made the objective
    # 3.3e-4, past the 0 SCIP had proven.
    "cone at its apex beside min, or and a piecewise-linear term": ("""
cols = [(-5, 5, 'C'), (-INF, INF, 'C'), (-7, 7, 'C'), (0, 13, 'C'), (-1e30, 1e30, 'I'), (-1e30, 1e30, 'I'),
        (-1e30, 1e30, 'I'), (-INF, 1e20, 'C'), (0, 1, 'B'), (0, 1, 'B'), (0, 1, 'B'), (0, 1, 'B'), (2, 3, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addRange(v[1], -5, 5); m.addRange(v[2], -5, 5); m.addRange(v[3], 0, 12)
m.addQConstr(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - v[3] * v[3] <= 0)
m.addRange(v[4], 0, 3); m.addConstr(v[5] <= 2); m.addConstr(v[5] >= -1); m.addConstr(v[6] <= 0)
m.addConstr(v[6] >= -2)
m.addGenConstrMin(v[7], [v[4], v[5], v[6]])
m.addConstr(4 * v[4] + v[5] <= 15)
m.addGenConstrOr(v[11], [v[8], v[9], v[10]])
m.addConstr(2 * v[9] - 2 * v[10] == 2)
m.setObjective(2 * v[0] - 2 * v[1] - 2 * v[2] - 4 * v[3] - 4 * v[4] - 4 * v[5] + 3 * v[6] + 2 * v[7] + 3 * v[9]
               - v[10] - v[11] + 5 * v[12], VDL.MAXIMIZE)
m.setPWLObj(v[12], [-1.5, -1.0, -0.5, 1.0, 3.0], [5.0, 6.0, -5.0, -6.0, -4.0])
""", {OPTIMAL}, 0.0),
    # The same through a do-nothing callback: the cone ||(x3, x4, x5, x6)|| <= x7 sits at its apex at the
    # optimum, -1.5 (enumeration with Clarabel).  SCIP's point broke it by 1e-8 with x3 = -7.6e-5 and
    # reported -1.49974; the Newton method's completion kept the gain (-1.49975), the conic one does not.
    "cone at its apex beside a norm and a concave objective, through a callback": ("""
cols = [(-2, 3, 'I'), (-3, 2, 'I'), (-8, 5, 'I'), (-5, 5, 'C'), (-5, 5, 'C'), (-5, 5, 'C'), (-7, 5, 'C'), (0, 16, 'C'),
        (-6, 0, 'I'), (-1e30, INF, 'I'), (-1e30, 1e30, 'I'), (-INF, INF, 'I'), (-2, -1, 'I'), (-3, 5, 'I'),
        (-1e30, 1e30, 'I'), (0, 24, 'C')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addConstr(v[1] <= -2); m.addConstr(-v[2] == 1); m.addConstr(2 * v[0] - 3 * v[2] <= 14)
m.addRange(v[6], -5, 5); m.addRange(v[7], 0, 12)
m.addQConstr(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6] - v[7] * v[7] <= 0)
m.addRange(v[8], -3, -1); m.addRange(v[9], 0, 3); m.addRange(v[10], 0, 2); m.addRange(v[11], 1, 2)
m.addConstr(2 * v[8] + v[10] == -3); m.addRange(v[13], 2, 3); m.addRange(v[14], 0, 0)
m.addGenConstrNorm(v[15], [v[12], v[13], v[14]], 1.0)
m.setObjective(-2.5 * v[1] - 2 * v[3] + v[4] + v[5] + v[6] - 4 * v[7] + 2 * v[8] - v[9] + 3 * v[10] - 2 * v[11]
               + 2.5 * v[12] + 5 * v[13] - v[14] - v[15] - 0.25 * v[8] * v[8] - 2 * v[8] * v[9] - v[8] * v[10]
               - v[8] * v[11] - 5 * v[9] * v[9] - 5 * v[10] * v[10] - 10 * v[10] * v[11] - 5 * v[11] * v[11],
               VDL.MAXIMIZE)
m.setPWLObj(v[0], [-0.5, 4.0], [-2.0, -15.5])
CALLBACK = lambda model, where: None
""", {OPTIMAL}, -1.5),
    # x10^2 <= x11 x12 at its apex: the optimum is 0 there (enumeration).  SCIP's point broke the cone within
    # its tolerance and reported 1.5e-4; its callback hands in a lazy row, so the point solved again is
    # shown to it before it is taken.
    "cone at its apex, through a callback that hands in lazy rows": ("""
cols = [(1, 2, 'I'), (-1e30, 1e30, 'I'), (0, 2, 'I'), (-9, 23, 'C'), (-7, 5, 'I'), (-3, 3, 'I'), (2, 3, 'I'),
        (-INF, INF, 'I'), (1, 2, 'I'), (2, 3, 'I'), (-INF, 1e20, 'C'), (0, 34, 'C'), (0, 30, 'C')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addConstr(v[1] <= 3); m.addConstr(-v[1] <= 0); m.addGenConstrMax(v[3], [v[0], v[1], v[2]])
m.addConstr(-2 * v[0] - 1.5 * v[2] >= -7); m.addRange(v[4], -2, 0); m.addConstr(v[7] <= 3); m.addConstr(-v[7] <= 1)
m.addSOS(VDL.SOS_TYPE2, [v[8], v[9]], [16, 12]); m.addConstr(-4 * v[8] <= -1); m.addConstr(4 * v[8] + 4 * v[9] <= 16)
m.addRange(v[10], -3, 3); m.addRange(v[11], 0, 30); m.addQConstr(v[10] * v[10] - v[11] * v[12] <= 0)
m.addRange(v[10], -0.612, 0.73)
m.setObjective(2.5 * v[0] + 3 * v[1] - v[2] + 5 * v[4] + 2 * v[5] - 4 * v[6] - 2 * v[8] - 5 * v[9] + 1.5 * v[10]
               - 3 * v[11] - 3 * v[12], VDL.MAXIMIZE)
m.Params.Presolve = 0
m.Params.LazyConstraints = 1


def CALLBACK(model, where):
    if where == VDL.Callback.MIPSOL and -2 * model.cbGetSolution(v[5]) - model.cbGetSolution(v[7]) > -2 + 1e-6:
        model.cbLazy(-2 * v[5] - v[7] <= -2)
""", {OPTIMAL}, 0.0),
}


# Rays that leave an indicator's row behind once its binary is switched
# off: SCIP's optimum sits where the binary switches the row on, so the ray
# from that point alone keeps the row.
INDICATOR_RAYS = {
    # x0 = 0 switches on -2 x1 - x2 <= 7, which holds x2 >= -7 (x1 <= 0);
    # with x0 = 1, x2 falls without limit and the objective with it.  SCIP
    # called -20.5 OPTIMAL at x0 = 0.
    "indicator holding a free column beside a norm and a non-convex objective": ("""
cols = [(0, 1, 'B'), (-8, 0, 'I'), (-INF, 4, 'C'), (0, INF, 'C'), (-1, 3, 'I'), (0, 14, 'C'), (1, 3, 'I'), (0, 1, 'I'),
        (-8, 0, 'I'), (-5, 3, 'I'), (-5, 1, 'I'), (1, 4.5, 'S')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addGenConstrIndicator(v[0], 0, -2 * v[1] - v[2] <= 7)
m.addConstr(v[3] >= -1); m.addGenConstrNorm(v[5], [v[4]], INF); m.addConstr(-v[4] <= -3)
m.addConstr(v[8] <= 0); m.addConstr(-v[8] <= 3); m.addConstr(3 * v[7] + 4 * v[8] == 3)
m.addConstr(v[9] <= 0); m.addConstr(-v[9] <= 1); m.addConstr(v[10] <= 1); m.addConstr(-v[10] <= 3)
m.addConstr(4 * v[9] + 2 * v[10] - 4 * v[11] <= -10)
m.setObjective(4 * v[0] + v[2] + 3 * v[4] + 5 * v[5] + 5 * v[6] - 2 * v[7] - 5 * v[8] - 4 * v[9] + 3 * v[10]
               - 3 * v[11] - 5 * v[6] * v[6] + 6 * v[6] * v[7] + 8 * v[6] * v[8] - v[7] * v[7] - 4 * v[8] * v[8],
               VDL.MINIMIZE)
""", {UNBOUNDED}, None),
    # With x0 = 1, x1 + t, x2 - 3t keeps -3 x1 - x2 <= -5 and gains 11 a
    # step.  SCIP with presolve stopped on an LP below its -infinity (after
    # a point of 99981); without presolve it called -17 OPTIMAL at x0 = 0.
    "indicator beside a non-convex piecewise-linear term, through a callback": ("""
cols = [(0, 1, 'B'), (-1e30, INF, 'C'), (-INF, 1e30, 'I'), (-3, 1, 'I'), (0, 2, 'I'), (-INF, INF, 'I')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addGenConstrIndicator(v[0], 0, -2 * v[1] - 3 * v[2] <= -9)
m.addConstr(-3 * v[1] - v[2] <= -5); m.addRange(v[5], -1, 2); m.addConstr(v[3] - v[4] <= -3)
m.setObjective(-4 * v[1] - 5 * v[2] + 2.5 * v[3] + v[5] + 5 * v[4], VDL.MAXIMIZE)
m.setPWLObj(v[4], [-3.5, -2.0, 0.5, 1.0, 2.5], [4.0, -5.0, 6.0, 2.0, -5.0])
CALLBACK = lambda model, where: None
""", {UNBOUNDED}, None),
}


@pytest.mark.parametrize("keeps_the_point", [True, False])
def test_a_solve_stopped_while_a_search_checks_an_infeasible_claim_ends_interrupted(run_python, keeps_the_point):
    # The search for any point of the curve model, which checks SCIP's INFEASIBLE, is stopped at its first
    # candidate, which the callback keeps or cuts off: INTERRUPTED, with a MIP gap, as any stopped solve (once
    # INF_OR_UNBD or SUBOPTIMAL, after a second opinion that ran on regardless).
    callback = f"""
seen = []


def CALLBACK(model, where):
    if where == VDL.Callback.MIPSOL:
        seen.append(True)
        if len(seen) == 1:
            model.cbLazy(4 * v[9] - 1.5 * v[10] >= 8)
        else:
            if not {keeps_the_point}:
                model.cbLazy(v[9] + v[10] >= 100)
            model.terminate()


m.optimize(CALLBACK)
print(json.dumps([m.Status, m.SolCount, m.MIPGap]))
"""
    status, count, gap = json.loads(run_python(HEADER + CURVE_WITH_LAZY_ROWS + callback).stdout.splitlines()[-1])
    assert (status, count) == (INTERRUPTED, 1 if keeps_the_point else 0) and gap == float("inf")


# SCIP takes about 7 s over this case on the ordinary build (over 25 s on integer arguments).
SLOW = {"infinity norm"}


@pytest.mark.parametrize("body, statuses, objective", [
    pytest.param(*case, id=name, marks=[pytest.mark.slow] if name in SLOW else [])
    for name, case in {**CASES, **LEVELS, **NORM_CURVES, **INDICATOR_CURVES, **SCIP_CLAIMS, **POLISHED,
                       **INDICATOR_RAYS}.items()])
def test_status_grid_case_gets_its_right_answer(run_python, body, statuses, objective):
    status, value = json.loads(run_python(HEADER + body + FOOTER).stdout.splitlines()[-1])
    assert status in statuses
    if objective is not None:
        assert value == pytest.approx(objective, abs=1e-6)
