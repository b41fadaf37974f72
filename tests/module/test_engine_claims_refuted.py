"""Claims the library settles or refutes itself: an INFEASIBLE that a point
of the model refutes (HiGHS called a convex QP infeasible with and without
presolve, SCIP a convex model with quadratic rows), models unbounded with no
improving ray (proven by a curve of their points), and a ray that a
non-convex row's linear part keeps.  Each known case comes with planted
variants of other sizes and signs that reach the same fault, and with
bounded twins that keep their optimum.  Each model runs in its own
interpreter, so a crash or a hang fails one row."""
import itertools
import json
import math
import re

import pytest
from test_engine_claims import PRELUDE, REPORT

from vordalpy import VDL

pytestmark = pytest.mark.answers

UNBOUNDED = {VDL.UNBOUNDED}

# A convex QP that HiGHS 1.16.0 called infeasible with and without presolve
# (its presolve calls even the feasibility LP of these rows infeasible):
# min c'x + (u'x)^2 over four rows, x3 <= 2, the other columns free.  The
# rows hold at x = -c/2 = (-3.5, -1.5, -0.5, 1, -0.5), and along
# d = (-1, -2, 0, 0, 0) their activities change by 0, -6, 0 and 6, each on
# its side, while u'd = 0 and c'd = -13: the objective falls without limit.
# Planted variants write x_j = sign_j scale_j y_j,
# the model over y.  With the objective c'x + |x|^2 instead, its optimum is
# -|c|^2 / 4 = -16 at x = -c/2, which the rows keep: HiGHS calls that one
# infeasible too.
QP_CALLED_INFEASIBLE = """
signs, scales, objective = {signs!r}, {scales!r}, {objective!r}
y = [m.addVar(lb=-INF) for _ in range(5)]
x = [s * k * v for s, k, v in zip(signs, scales, y)]
if signs[3] > 0:
    y[3].UB = 2 / scales[3]
else:
    y[3].LB = -2 / scales[3]
m.addConstr(x[2] - x[4] >= -2)
m.addConstr(2 * x[0] + 2 * x[1] - x[2] - 3 * x[3] + 2 * x[4] <= -3)
m.addConstr(2 * x[0] - x[1] - x[2] - x[3] + 3 * x[4] <= -3)
m.addConstr(-2 * x[0] - 2 * x[1] + 2 * x[2] + 3 * x[3] - 3 * x[4] >= 3)
c = [7, 3, 1, -2, 1]
linear = quicksum(cj * xj for cj, xj in zip(c, x))
if objective == "rank-one":
    u = quicksum(uj * xj for uj, xj in zip([2, -1, -2, -2, -1], x))
    m.setObjective(linear + u * u)
else:
    m.setObjective(linear + quicksum(xj * xj for xj in x))
"""


def qp_called_infeasible(signs, scales, objective):
    return QP_CALLED_INFEASIBLE.format(signs=signs, scales=scales, objective=objective)


# maximise x over x^2 <= y z with y >= 0 and 1 <= z <= 1000: x = sqrt(1000 y)
# grows without limit, while every direction of the recession cone keeps x
# (d_x^2 <= d_y d_z with d_z = 0).  `bound` caps y (the bounded twin:
# optimum sqrt(1000 bound)).
ROTATED_CONE = """
x = m.addVar(lb=-INF); y = m.addVar(ub={bound}); z = m.addVar(lb={zlow}, ub={zhigh})
m.addQConstr({a} * x * x <= y * z)
m.setObjective({sign} * x, VDL.{sense})
"""


def rotated_cone(sense="MAXIMIZE", sign=1, a=1, zlow=1, zhigh=1000, bound="INF"):
    return ROTATED_CONE.format(sense=sense, sign=sign, a=a, zlow=zlow, zhigh=zhigh, bound=bound)


INTEGER_BESIDE = "k = m.addVar(ub=1, vtype=VDL.INTEGER)\n"

# max x1 over |(x1, x2)| <= t with t - x2 <= 1: x1^2 <= (t - x2)(t + x2)
# <= 2 x2 + 1, a parabola; bounded by x2 <= 12 at x1 = 5.
SOC_PARABOLA = """
x1 = m.addVar(lb=-INF); x2 = m.addVar(lb=-INF, ub={bound}); t = m.addVar()
m.addQConstr(x1 * x1 + x2 * x2 <= t * t)
m.addConstr(t - x2 <= 1)
m.setObjective({sign} * x1, VDL.MAXIMIZE)
"""

# The non-convex MIQCP of a report (maximise): v3 -> -inf keeps every row
# (the product v1 v2 is held, QC0's linear part -3 v3 rises), and the
# objective grows as 2 v3^2.  `k` is QC0's coefficient of v3; with k > 0,
# QC0 bounds v3 below and the optimum is found by enumeration (nonconvex_twin).
# `flip` writes v3 as -w, the ray then w -> +inf.
NONCONVEX_ROW = """
k, flip = {k}, {flip}
v0 = m.addVar(-1, 2, vtype=VDL.INTEGER); v1 = m.addVar(3, 5, vtype=VDL.SEMIINT)
v2 = m.addVar(-3, -2, vtype=VDL.INTEGER)
w = m.addVar(lb=-2.5, ub=INF) if flip else m.addVar(lb=-INF, ub=2.5)
v3 = -w if flip else 1 * w
m.addConstr(2 * v2 - 2 * v0 + 3 * v3 <= 0.25); m.addConstr(2 * v0 >= -1)
m.addConstr(2 * v1 + 2 * v0 + v2 >= -2.75)
m.addQConstr(k * v3 + 2 * v0 + 3 * v2 + v1 * v2 >= 0.5)
m.setObjective(-v0 - v1 - 3 * v2 + 4 * v3 + 2 * v0 * v2 + 2 * v0 * v1 + v0 * v3 + 2 * v3 * v3, VDL.MAXIMIZE)
"""


def nonconvex_twin(k):
    """The optimum of NONCONVEX_ROW with k > 0: for each integer point the
    rows leave v3 an interval, over which the objective (convex in v3) is
    largest at an end."""
    best = -math.inf
    for a, b, c in itertools.product(range(-1, 3), [0, 3, 4, 5], range(-3, -1)):
        if 2 * a < -1 or 2 * b + 2 * a + c < -2.75:
            continue
        low, high = (0.5 - 2 * a - 3 * c - b * c) / k, min(2.5, (0.25 - 2 * c + 2 * a) / 3)
        for v in (low, high) if low <= high else ():
            best = max(best, -a - b - 3 * c + 4 * v + 2 * a * c + 2 * a * b + a * v + 2 * v * v)
    return best


# A convex model SCIP 6.3 calls infeasible (alone too, with and without
# presolve), the conic method ending without an optimum: u = a - c keeps
# u^2 + u <= -{gap}, and w^2 <= y z with y <= a, z <= 1.  With gap 0.1 it
# has the point a = 5, c = 5.5, y = 5, z = 1, w = sqrt(5); along a = t,
# c = t + 0.5, y = t, z = 1, w = sqrt(t) every row holds while w grows
# without limit, and no ray improves w (w^2 <= y z with z <= 1).  `bound`
# caps y (the bounded twin: w at most sqrt(bound)); with gap 0.3 no u
# keeps the row (u^2 + u >= -0.25): infeasible.
QUADRATIC_ROW_BESIDE_CONE = """
a = m.addVar(lb=-INF); c = m.addVar(lb=-INF); w = m.addVar(lb=-INF); y = m.addVar(ub={bound}); z = m.addVar(ub=1)
m.addQConstr((a - c) * (a - c) + a - c <= -{gap})
m.addConstr(y <= a); m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE)
"""


def quadratic_row_beside_cone(gap=0.1, bound="INF"):
    return QUADRATIC_ROW_BESIDE_CONE.format(gap=gap, bound=bound)


# max x over 2.05 x^2 <= 2.4 y z with y free and z in [0.69, 1e6 + 0.69]:
# x = sqrt(2.4 y z / 2.05) grows without limit, with no improving ray.  SCIP
# stopped at y = 8.8e13, where y z nears its infinity, and called that
# optimal.  `bound` caps y: the optimum is then sqrt(2.4 bound (1e6 + 0.69) / 2.05).
BILINEAR_ROW_FREE_COLUMN = """
x = m.addVar(lb=-INF); y = m.addVar(lb=-INF, ub={bound}); z = m.addVar(lb=0.69, ub=1000000.69)
m.addQConstr(2.05 * x * x - 2.4 * y * z <= 0)
m.setObjective(-1.65 * x + 3.3)
"""

# A second-order cone whose axis is tied to a free column by rows: along
# x2 -> inf the cone lets x0 fall like -sqrt(x2), with no improving ray.
# Through a do-nothing callback SCIP called it optimal at 4.344 with every
# value below 3; within a box a hundred times that, points beat it.
CONE_AXIS_ON_FREE_COLUMN = """
lbs = [-INF, -1e9, -INF, 0, -INF, -6.1, -6.78, -5.87]
ubs = [1e9, INF, INF, INF, INF, -0.16, 1.47, -2.83]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in zip(lbs, ubs)]
m.addConstr(x[3] - x[4] == 1.91); m.addConstr(x[4] - 0.5 * x[2] <= -0.39)
m.addConstr(1.64 * x[2] >= 4.4608); m.addConstr(0.85 * x[2] - 1.62 * x[1] >= 2.312)
m.addQConstr(-2.25 * x[0] * x[0] - 2.25 * x[1] * x[1] - 0.25 * x[2] * x[2] + x[3] * x[3] >= 0)
m.addQConstr(1.6693 * x[5] * x[5] - 1.903 * x[5] * x[6] + 2.465 * x[6] * x[6] + 2.16 * x[5] - 0.98 * x[6]
             - 0.01 * x[7] <= 5.69952482)
m.setObjective(-1.88 * x[0] + 1.93 * x[1] + 0.35 * x[5] + 0.52 * x[6] + 4.4, VDL.MAXIMIZE)
CALLBACK = lambda model, where: None
"""

# SCIP's dual fixing sets a column that no row locks one way at its bound
# on that side; at a huge bound the column's squares and products pass
# SCIP's infinity, or ask a factor for less than its epsilon, and feasible
# models were called infeasible.  Here x6 (the head of a cone beside a
# second row over its members) went to 2.5e12.  Beside it, min x0 over
# ||(x0, x1)|| - x1 <= 1.03: x0^2 <= 2.06 x1 + 1.03^2 falls without limit,
# with no improving ray; `bound` caps x1 (the twin's optimum
# -1.65 sqrt(2.06 bound + 1.03^2) + 0.89).
CONE_HEAD_AT_HUGE_BOUND = """
lbs = [-INF, -INF, 0, -0.7, -1e12, -6.54, 0]
ubs = [2.5e11, {bound}, INF, 7.48, 5e9, -3.56, 2.5e12]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in zip(lbs, ubs)]
m.addConstr(2 * x[2] - 2 * x[1] <= 2.06); m.addConstr(1.8 * x[1] + 1.23 * x[0] >= 0.85)
m.addQConstr(x[3] * x[3] + x[4] * x[4] + 0.34 * x[5] * x[5] - 1.39 * x[6] * x[6] <= 0)
m.addQConstr(0.9409 * x[4] * x[4] + 1.4356 * x[4] * x[3] + 0.5476 * x[3] * x[3] - 2.17 * x[3] + 2.97 * x[4]
             - 0.89 * x[5] <= -8.55962711)
m.addGenConstrNorm(x[2], [x[0], x[1]], 2.0)
m.setObjective(1.65 * x[0] + 0.89)
"""

# The cone and row of the SCIP fault alone (tools/scip_faults/
# dual_fixing_huge_bound.py), any point wanted, beside a non-convex row that
# takes them to SCIP: the head's bound past 1e6, its coefficient times the
# bound past 1e6 at a moderate bound, or the bound stated by a row.
HEAD_BESIDE_ROW = """
x3 = m.addVar(lb=-0.7, ub=7.48); x4 = m.addVar(lb=-1e3, ub=1e3); x5 = m.addVar(lb=-6.54, ub=-3.56)
x6 = m.addVar(ub={bound})
m.addConstr({row})
m.addQConstr(x3 * x3 + x4 * x4 + 0.34 * x5 * x5 - {a} * x6 * x6 <= 0)
m.addQConstr(0.9409 * x4 * x4 + 1.4356 * x4 * x3 + 0.5476 * x3 * x3 - 2.17 * x3 + 2.97 * x4 - 0.89 * x5 <= -8.55962711)
u = m.addVar(lb=0.5, ub=3); v = m.addVar(lb=0.5, ub=3); m.addQConstr(u * v >= 1)
"""

# Fixed at 5e9, x4 leaves x5 in 0.77 x3^2 <= x4 x5 (x3 <= -1.29) a least
# value of 2.6e-10, below SCIP's epsilon: presolve called the model
# infeasible.  The free columns x0, x1, x2 take the objective down along a
# curve (an ellipse's multiple grows with x2).
PRODUCT_AT_HUGE_BOUND = """
lbs = [-INF, -INF, -INF, -8.11, 0, 0, -6.78, 0]
ubs = [INF, INF, INF, -1.29, 5e9, 12.763026315789475, -1.13, 12.905074494577107]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in zip(lbs, ubs)]
m.addConstr(1.54 * x[2] + 1.98 * x[0] - 0.42 * x[5] >= -0.4230710526315786)
m.addQConstr(11.6609 * x[0] * x[0] - 7.1576 * x[0] * x[1] + 12.6772 * x[1] * x[1] - 2.8 * x[2] <= 1.47)
m.addQConstr(0.77 * x[3] * x[3] - x[4] * x[5] <= 0)
m.addQConstr(-2.77 * x[6] * x[6] + x[7] * x[7] >= 0)
m.setObjective(0.58 * x[0] + 1.12 * x[1] - 0.79 * x[6])
m.Params.InfUnbdInfo = 1
"""

# Improving along a ray of the relaxation, the model is searched for any
# point without its objective; there dual fixing may set every column that
# no row locks one way, x6 and x7 of x6 x7 >= 0.64 x5^2 at 5e10 and 5e12.
RAY_WITH_HUGE_PRODUCT = """
lbs = [-INF, -2.84, 0, -1.98, 0.81, -6.798, 0, 0]
ubs = [0.78, INF, INF, 2.53, 2.5e11, 5e11, 5e10, 5e12]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in zip(lbs, ubs)]
m.addConstr(x[5] + 1.57 * x[3] + 1.8 * x[4] == -0.77); m.addConstr(1.61 * x[0] + 1.41 * x[5] <= -8.32278)
m.addConstr(-2.97 * x[2] + 1.3 * x[1] - 2.86 * x[4] <= -12.187229302924592)
m.addQConstr(x[0] * x[0] + x[1] * x[1] <= x[2] * x[2])
m.addQConstr(-0.64 * x[5] * x[5] + x[6] * x[7] >= 0)
m.setObjective(-1.59 * x[0] + 1.26 * x[1] - 1.570929470735808 * x[2] - 1.67 * x[4])
m.Params.Presolve = 0
"""

# What a model unbounded without a ray may end as where no curve is found:
# anything but a false optimum or a false INFEASIBLE.
NOT_OPTIMAL = {VDL.UNBOUNDED, VDL.INF_OR_UNBD, VDL.NUMERIC, VDL.SUBOPTIMAL, VDL.TIME_LIMIT}


def bilinear_twin(bound):
    return -1.65 * math.sqrt(2.4 * bound * 1000000.69 / 2.05) + 3.3

# A 2-norm over a free integer column, unbounded along a parabola:
# min x0 with x2 = ||(x1, x0)|| and x2 - x1 <= 2.63 holds for x0 = -k and
# x1 = k^2 / 5.26, where x2 - x1 = k^2 / (x2 + x1) stays below 2.63.  Beside
# an idle integer column SCIP called it optimal at x0 = -2988, where the
# row's fall along the parabola is lost among terms of 1.7e6; no line
# through the origin follows it, the norm's cone (x2 may only fall) does,
# from a moderate point.
NORM_ALONG_PARABOLA = """
x0 = m.addVar(lb={low}, ub={high}, vtype=VDL.INTEGER)
x1 = m.addVar(lb=-INF)
x2 = m.addVar(lb=-INF)
m.addVar(lb=-2.13, ub=5.01, vtype=VDL.INTEGER)
m.addConstr(x2 - x1 <= 2.63)
m.addConstr(1.81 * x1 >= -0.3399)
m.addGenConstrNorm(x2, [x1, x0], 2.0)
m.setObjective({sign} * 0.86 * x0 - 3.73)
"""

# The same family upwards beside a third row: the centre of the continuous
# relaxation rounds to x0 = -9, where the cone folded over the held column
# (x1^2 + 81 <= x2^2) is no cone, but the cone as it stands is.
NORM_ALONG_PARABOLA_BESIDE_ROW = """
x0 = m.addVar(lb=-INF, ub={high}, vtype=VDL.INTEGER)
x1 = m.addVar(lb=-INF)
x2 = m.addVar()
m.addConstr(2 * x2 - 2 * x1 <= 5.28)
m.addConstr(1.51 * x1 >= -1.0545)
m.addConstr(0.62 * x1 - 1.59 * x0 >= -1.839)
m.addGenConstrNorm(x2, [x1, x0], 2.0)
m.setObjective(-1.1 * x0)
"""

# A lazy row from a callback bounds it: a curve keeps the rows the callback
# handed in, as the model's own.
LAZY_BOUND = """
m.Params.LazyConstraints = 1
def CALLBACK(model, where):
    if where == VDL.Callback.MIPSOL and model.cbGetSolution(x0) < -10 - 1e-6:
        model.cbLazy(x0 >= -10)
"""

# The family beside an absolute value and a non-convex row over bounded
# columns, the free integer bounded at -1e8: the moderate start draws that
# bound in, keeps the bounded integer at the point's value and leaves out
# the row that holding them makes constant.
NORM_ALONG_PARABOLA_BESIDE_ABS = """
x0 = m.addVar(lb=-1e8, ub={high}, vtype=VDL.INTEGER)
x1 = m.addVar(lb=-INF)
x2 = m.addVar(lb=-INF)
x3 = m.addVar(lb=-5.08, ub=-1.55)
x4 = m.addVar(lb=-5.73, ub=-1.44, vtype=VDL.INTEGER)
x5 = m.addVar(lb=1.54, ub=3.71)
m.addConstr(x2 - x1 <= 1.75)
m.addConstr(1.25 * x1 - 2.59 * x0 + 0.17 * x4 >= 1.4275)
m.addConstr(1.06 * x1 + 1.74 * x0 - 2.06 * x4 >= 5.079)
m.addQConstr(-0.08 * x3 * x3 + 1.6 * x3 * x4 + 0.12 * x4 * x4 + 1.89 * x3 - 0.55 * x4 <= 5.2223)
m.addGenConstrNorm(x2, [x1, x0], 2.0)
m.addGenConstrAbs(x5, x3)
m.setObjective(1.17 * x0 - 0.82 * x3 + 1.44, VDL.MAXIMIZE)
m.Params.InfUnbdInfo = 1
"""

# A continuous operand beside an integer column bounded at -5e10 (held
# there, the rest must go to 2.6e10): the start comes from the relaxation,
# that integer moved in from its huge bound.
NORM_ALONG_PARABOLA_HUGE_INTEGER = """
x0 = m.addVar(lb=-INF, ub=1e12)
x1 = m.addVar(lb=-INF)
x2 = m.addVar(lb=-INF)
x3 = m.addVar(lb=-5e10, ub=8, vtype=VDL.INTEGER)
m.addVar(lb=-1.9, ub=1e11)
m.addConstr(x2 - x1 <= 2.86)
m.addConstr(1.85 * x1 + 1.68 * x0 + 0.97 * x3 >= 7.395)
m.addConstr(1.61 * x1 + 2.65 * x0 - 1.94 * x3 >= -4.917)
m.addGenConstrNorm(x2, [x1, x0], 2.0)
m.setObjective(1.98 * x0 + 1.42 * x3)
m.Params.Method = 0
"""

# A continuous operand beside a cone and bounds to 5e12: SCIP's far point
# leaves the curve's fall among rounding, so the curve starts from a
# moderate point of the continuous model instead.
NORM_ALONG_PARABOLA_BESIDE_CONE = """
x = [m.addVar(lb=-INF) for _ in range(3)]
x += [m.addVar(lb=low, ub=high) for low, high in
      [(-1e12, 5e12), (-1e9, 0.49), (-6.2159, 1e12), (-2.5e12, 1e11), (-5.1666, 2.9034), (0, 25), (-3.66, -2.02)]]
m.addConstr(x[2] - x[1] <= 2.21)
m.addConstr(x[5] - 0.17 * x[4] - 1.02 * x[3] == -0.55)
m.addConstr(x[7] + 1.9 * x[6] - 1.18 * x[4] == -0.83)
m.addConstr(x[8] - x[9] == 6.2338113177193595)
m.addQConstr(1.98 * x[5] * x[5] + x[7] * x[7] <= 2.04 * x[8] * x[8])
m.addGenConstrNorm(x[2], [x[1], x[0]], 2.0)
m.setObjective(-1.42 * x[0] + 1.83 * x[3] - 0.79 * x[5] - 1.15 * x[6] - 0.23 * x[7], VDL.MAXIMIZE)
m.Params.NonConvex = 2
"""

# A non-convex row whose terms pass SCIP's infinity (1e20) within x4's
# bound: SCIP stops short of the optimum at x4's bound and calls its point
# optimal (-6.26e11 where -7.1e11 holds).  At a bound of 2.7e10 the point
# SCIP finds is the optimum (SCIP alone agrees), and the LP relaxation's
# bound proves it.
ROW_PAST_INFINITY = """
lbs = [-5e10, -INF, 1.58, 0, 0.05, -4.24, -1e9]
ubs = [0.82, 5e8, 3.13, 7.7026287754117275, {bound}, 0.81, 5e10]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in zip(lbs, ubs)]
m.addConstr(0.12 * x[5] + 2.9 * x[1] >= -3.1096)
m.addConstr(-1.13 * x[1] - 2.72 * x[6] == -4.387)
m.addQConstr(x[1] * x[1] + x[2] * x[2] - 1.41 * x[3] * x[3] <= 0)
m.addQConstr(0.13 * x[4] * x[4] - 1.04 * x[4] * x[2] - 0.72 * x[2] * x[2] + 2.68 * x[4] >= -4.090572)
m.setObjective(-2.55 * x[0] + 0.66 * x[2] - 2.79 * x[3] - 0.71 * x[4] - 0.71 * x[5] - 0.51 * x[6])
m.Params.InfUnbdInfo = 1
"""

# The same row alone: its optimum at x4's bound, the row at 1.3e23, is the
# LP relaxation's.
ROW_PAST_INFINITY_ALONE = """
x2 = m.addVar(lb=1.58, ub=3.13); x4 = m.addVar(lb=0.05, ub=1e12)
m.addQConstr(0.13 * x4 * x4 - 1.04 * x4 * x2 - 0.72 * x2 * x2 + 2.68 * x4 >= -4.090572)
m.setObjective(-0.71 * x4 + 0.66 * x2)
"""

# Rows that admit no point (a planted Farkas certificate) beside a
# non-convex objective: SCIP's LP fails beyond repair on every road, and
# the certificate settles the model.
FARKAS_BESIDE_NONCONVEX_OBJECTIVE = """
x = [m.addVar(lb=lb, ub=ub, vtype=vtype) for lb, ub, vtype in
     [(-INF, 3, "C"), (-INF, 5, "C"), (-INF, INF, "C"), (-4, 2, "C"), (-1, 2, "I")]]
m.addConstr(3 * x[1] - 2 * x[2] + x[3] + x[4] <= 1)
m.addConstr(-2 * x[0] - 2 * x[1] + x[2] - 3 * x[3] - 3 * x[4] >= 1)
m.addConstr(-3 * x[1] + x[2] + 3 * x[3] - x[4] >= 3)
m.addConstr(2 * x[0] + 17 * x[1] - 8 * x[2] - 4 * x[3] + 8 * x[4] >= -5)
m.setObjective(x[0] * x[0] + 4 * x[0] * x[1] - 2 * x[0] * x[3] - 2 * x[0] * x[4] + 4 * x[1] * x[1]
               - 4 * x[1] * x[3] - 4 * x[1] * x[4] + x[3] * x[3] + 2 * x[3] * x[4] + x[4] * x[4], VDL.MAXIMIZE)
m.Params.Presolve = 0
"""

# The same beside a rotated cone, a semi-integer column and a convex
# objective maximised: an improving ray of the relaxation sends SCIP to
# search for any point, which integrality keeps branching to the time limit;
# the certificate settles the model first.
FARKAS_BESIDE_RAY = """
x0 = m.addVar(lb=2, ub=INF, vtype=VDL.SEMIINT); x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER); x2 = m.addVar(lb=-INF)
w = m.addVar(lb=-INF); y = m.addVar(); z = m.addVar()
m.addConstr(-2 * x0 - 3 * x1 >= -1)
m.addConstr(-7 * x0 - 6 * x1 + 9 * x2 >= 4)
m.addConstr(-3 * x0 - 3 * x1 + 3 * x2 <= 0)
m.addQConstr(w * w <= y * z)
m.setObjective(x0 * x0, VDL.MAXIMIZE)
m.Params.TimeLimit = 10
"""

# The cone's y grows only through a semi-integer column, which a curve moves
# by whole steps away from its zero.
CONE_THROUGH_SEMI_INTEGER = """
x0 = m.addVar(lb=2, ub={bound}, vtype=VDL.SEMIINT)
y = m.addVar(); z = m.addVar(ub=1); w = m.addVar(lb=-INF)
m.addConstr(y <= x0)
m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE)
"""

# Or through the result of a max (or a min, negated), which a curve moves
# on the piece where its operand attains it.
CONE_THROUGH_EXTREMUM = """
x0 = m.addVar(lb={low}, ub={high}, vtype=VDL.INTEGER); x1 = m.addVar(lb=-1, ub=1); r = m.addVar(lb=-INF)
y = m.addVar(); z = m.addVar(ub=1); w = m.addVar(lb=-INF)
m.addGenConstr{kind}(r, [x0, x1], constant={sign} * 3)
m.addConstr(y <= {sign} * r)
m.addQConstr(w * w <= y * z)
m.setObjective(w, VDL.MAXIMIZE)
"""

# Or through a member of an SOS set, or an operand of a 0-norm, which a
# curve moves on the piece where the members off 0 at the point stay so.
CONE_THROUGH_SET = """
x0 = m.addVar(ub={bound}, vtype=VDL.INTEGER); x1 = m.addVar(lb=-1, ub=1)
y = m.addVar(); z = m.addVar(ub=1); w = m.addVar(lb=-INF)
{element}
m.addConstr(y <= x0)
m.addQConstr(w * w <= y * z)
m.setObjective(w + x1, VDL.MAXIMIZE)
"""
SOS_OF_TWO = "m.addSOS(VDL.SOS_TYPE1, [x0, x1], [1, 2])"
ZERO_NORM_OF_TWO = "r = m.addVar(ub=1); m.addGenConstrNorm(r, [x0, x1], 0.0)"

# The family upwards beside a concave row over an integer with a huge bound:
# the relaxation's centre has no conic form with that row, so the start
# comes from the model without it (the curve is checked on it).
NORM_ALONG_PARABOLA_BESIDE_CONCAVE_ROW = """
x0 = m.addVar(lb=-2.5e12, ub={high}, vtype=VDL.INTEGER); x1 = m.addVar(lb=-INF); x2 = m.addVar(lb=-INF)
x3 = m.addVar(lb=-1, ub=1e12, vtype=VDL.INTEGER)
m.addConstr(2 * x2 - 2 * x1 <= 5.64)
m.addConstr(1.51 * x1 - 0.08 * x3 >= 2.7088)
m.addQConstr(-0.02 * x3 * x3 <= 0)
m.addGenConstrNorm(x2, [x0, x1], 2.0)
m.setObjective(-0.99 * x0 + 4.74)
"""

# SCIP calls the MIP unbounded, its best point at its infinity: a point it
# stored passes the check, and a ray found without the non-convex row
# (whose square falls along it) and checked on it proves the claim.
NONCONVEX_ROW_BESIDE_INTEGER_RAY = """
x0 = m.addVar(lb=1, ub=3, vtype=VDL.INTEGER); x1 = m.addVar(lb={low}, ub=4, vtype=VDL.INTEGER); x2 = m.addVar(lb=-INF)
m.addQConstr(3 * x0 + 1.5 * x1 - 16 * x0 * x0 - 32 * x0 * x1 - 16 * x1 * x1 <= 10)
m.addConstr(x2 >= -1)
m.setObjective(2 * x0 + x1)
m.Params.Presolve = 0
"""

# A MILP with an integer ray beside bounds of 5e19 and 1e15: HiGHS leaves it
# infeasible or unbounded, SCIP with presolve alone calls it infeasible and
# the other roads cannot tell.
RAY_BESIDE_HUGE_BOUNDS = """
lbs = [-INF, -5, -5e19, 1, -1e15, -4]
ubs = [5e19, INF, INF, INF, INF, INF]
x = [m.addVar(lb=lb, ub=ub, vtype=vtype) for lb, ub, vtype in zip(lbs, ubs, "CCIICI")]
m.addConstr(-2 * x[1] - 2 * x[2] - 3 * x[3] - x[4] - x[5] <= 8)
m.addConstr(-3 * x[0] - 3 * x[1] - 3 * x[2] + x[4] - x[5] == 4)
m.setObjective(6 * x[0] + 32 * x[1] - 28 * x[2] + 8 * x[3] - 11 * x[4] - 25 * x[5], VDL.MAXIMIZE)
"""

# A rotated cone whose y only a row of its own keeps from 0, beside a
# bounded column of 2.5e11 in the objective: SCIP stops at that bound, and
# the curve sees the cone once the row is taken as y's bound.
CONE_BOUND_BY_ROW_BESIDE_FAR_BOUND = """
x0 = m.addVar(lb=-2.5e9); y = m.addVar(lb=-INF); z = m.addVar(lb=1.48, ub=1000.48); far = m.addVar(ub={far})
m.addConstr(1.4 * y >= 2.604)
m.addQConstr(2.98 * x0 * x0 <= 2.62 * y * z)
m.setObjective(0.46 * x0 + 1.39 * far, VDL.MAXIMIZE)
"""


CASES = {
    # The report and variants: signs and scales of the columns.
    "qp-rank-one-called-infeasible": (qp_called_infeasible([1] * 5, [1] * 5, "rank-one"), UNBOUNDED, None),
    "qp-rank-one-columns-flipped": (qp_called_infeasible([-1, 1, -1, -1, 1], [1] * 5, "rank-one"), UNBOUNDED, None),
    "qp-rank-one-columns-scaled": (qp_called_infeasible([1] * 5, [3, 0.5, 1, 4, 10], "rank-one"), UNBOUNDED, None),
    # Called infeasible, refuted, and solved on the next road.
    "qp-definite-called-infeasible": (qp_called_infeasible([1] * 5, [1] * 5, "definite"), {VDL.OPTIMAL}, -16.0),
    "qp-definite-columns-flipped": (qp_called_infeasible([1, -1, 1, 1, -1], [2, 1, 1, 1, 1], "definite"),
                                    {VDL.OPTIMAL}, -16.0),
    # Called infeasible by SCIP; a point within a box refutes it, a curve
    # through it proves the model unbounded.
    "convex-quadratic-row-called-infeasible": (quadratic_row_beside_cone(), UNBOUNDED, None),
    "convex-quadratic-row-called-infeasible-bounded-twin": (quadratic_row_beside_cone(bound=9), {VDL.OPTIMAL}, 3.0),
    "convex-quadratic-row-infeasible-twin": (quadratic_row_beside_cone(gap=0.3), {VDL.INFEASIBLE}, None),
    # Unbounded along a curve of points, with no improving ray.
    "rotated-cone-bounded-apex-column": (rotated_cone(), UNBOUNDED, None),
    "rotated-cone-minimised-downwards": (rotated_cone("MINIMIZE", zlow=0.5, zhigh=2), UNBOUNDED, None),
    "rotated-cone-scaled-square": (rotated_cone("MAXIMIZE", sign=-3, a=7, zlow=2, zhigh=2), UNBOUNDED, None),
    "second-order-cone-parabola": (SOC_PARABOLA.format(sign=1, bound="INF"), UNBOUNDED, None),
    "second-order-cone-parabola-downwards": (SOC_PARABOLA.format(sign=-2, bound="INF"), UNBOUNDED, None),
    "convex-row-parabola": ("""
x = m.addVar(lb=-INF); y = m.addVar(lb=-INF); z = m.addVar(lb=2, ub=50)
m.addQConstr(3 * x * x - 2 * x <= y + z)
m.setObjective(-x)
""", UNBOUNDED, None),
    # SCIP's point at x = 1e10, y = 1e20 left y the reduced cost -5e-11,
    # once taken as rounding: a false certificate of an optimum.
    "convex-row-parabola-far-point": ("""
x = m.addVar(lb=-INF); y = m.addVar()
m.addQConstr(x * x <= y)
m.setObjective(-x)
""", UNBOUNDED, None),
    # Beside an integer column (a MIQCP, on SCIP), reported optimal at
    # y = 9.99999999736e19, short of SCIP's infinity: the curve keeps the
    # integers at the point's values.
    "rotated-cone-beside-an-integer": (rotated_cone() + INTEGER_BESIDE, UNBOUNDED, None),
    "rotated-cone-integer-apex-column": (rotated_cone().replace("ub=1000)", "ub=1000, vtype=VDL.INTEGER)"),
                                         UNBOUNDED, None),
    # Their bounded twins.
    "rotated-cone-bounded-twin": (rotated_cone(bound=10), {VDL.OPTIMAL}, 100.0),
    "rotated-cone-beside-an-integer-bounded-twin": (rotated_cone(bound=10) + INTEGER_BESIDE, {VDL.OPTIMAL}, 100.0),
    "second-order-cone-parabola-bounded-twin": (SOC_PARABOLA.format(sign=1, bound=12), {VDL.OPTIMAL}, 5.0),
    # SCIP's optima where a row's term nears its infinity, or that a point
    # within a box beats; their bounded twins keep their optimum.
    "bilinear-row-free-column": (BILINEAR_ROW_FREE_COLUMN.format(bound="INF"), NOT_OPTIMAL, None),
    "bilinear-row-free-column-bounded-twin": (BILINEAR_ROW_FREE_COLUMN.format(bound=1e6), {VDL.OPTIMAL},
                                              bilinear_twin(1e6)),
    "cone-axis-on-free-column-through-callback": (CONE_AXIS_ON_FREE_COLUMN, NOT_OPTIMAL, None),
    # A huge term from a large coefficient on moderate values is the model's own.
    "large-coefficient-row-keeps-its-optimum": ("""
y = m.addVar(lb=-INF); z = m.addVar(lb=-INF)
m.addQConstr(y * y + z * z <= 1e16)
m.addQConstr(y * z >= -1)
m.setObjective(y, VDL.MAXIMIZE)
""", {VDL.OPTIMAL}, 1e8),
    # Dual fixing at a huge bound of a squared or multiplied column.
    "cone-head-at-huge-bound-beside-norm": (CONE_HEAD_AT_HUGE_BOUND.format(bound="INF"), NOT_OPTIMAL, None),
    "cone-head-at-huge-bound-beside-norm-bounded-twin": (CONE_HEAD_AT_HUGE_BOUND.format(bound=100), {VDL.OPTIMAL},
                                                         -1.65 * math.sqrt(2.06 * 100 + 1.03**2) + 0.89),
    "cone-head-at-huge-bound": (HEAD_BESIDE_ROW.format(bound=9e9, a=1.39, row="x3 >= -1"), {VDL.OPTIMAL}, 0.0),
    "cone-head-huge-coefficient": (HEAD_BESIDE_ROW.format(bound=9e4, a=1.39e10, row="x3 >= -1"), {VDL.OPTIMAL}, 0.0),
    "cone-head-bound-by-a-row": (HEAD_BESIDE_ROW.format(bound="INF", a=1.39, row="2 * x6 <= 1.8e10"), {VDL.OPTIMAL},
                                 0.0),
    "product-at-huge-bound": (PRODUCT_AT_HUGE_BOUND, NOT_OPTIMAL, None),
    "ray-with-huge-product-point-search": (RAY_WITH_HUGE_PRODUCT, UNBOUNDED, None),
    "norm-of-free-integer-along-parabola": (NORM_ALONG_PARABOLA.format(low="-INF", high="INF", sign=1), UNBOUNDED,
                                            None),
    "norm-of-free-integer-along-parabola-upwards": (NORM_ALONG_PARABOLA.format(low="-INF", high="INF", sign=-1),
                                                    UNBOUNDED, None),
    "norm-of-free-integer-along-parabola-bounded-twin": (NORM_ALONG_PARABOLA.format(low=-10, high="INF", sign=1),
                                                         {VDL.OPTIMAL}, -0.86 * 10 - 3.73),
    "norm-of-free-integer-along-parabola-lazy-bound": (
        NORM_ALONG_PARABOLA.format(low="-INF", high="INF", sign=1) + LAZY_BOUND, {VDL.OPTIMAL}, -0.86 * 10 - 3.73),
    "norm-of-free-integer-along-parabola-beside-row": (NORM_ALONG_PARABOLA_BESIDE_ROW.format(high="INF"), UNBOUNDED,
                                                       None),
    "norm-of-free-integer-along-parabola-beside-row-bounded-twin": (
        NORM_ALONG_PARABOLA_BESIDE_ROW.format(high=10), {VDL.OPTIMAL}, -11.0),
    "norm-of-free-integer-along-parabola-beside-abs": (NORM_ALONG_PARABOLA_BESIDE_ABS.format(high="INF"), UNBOUNDED,
                                                       None),
    "norm-of-free-integer-along-parabola-beside-abs-bounded-twin": (
        NORM_ALONG_PARABOLA_BESIDE_ABS.format(high=100), {VDL.OPTIMAL}, 121.351),
    "norm-along-parabola-beside-huge-integer": (NORM_ALONG_PARABOLA_HUGE_INTEGER, UNBOUNDED, None),
    "norm-along-parabola-beside-cone": (NORM_ALONG_PARABOLA_BESIDE_CONE, UNBOUNDED, None),
    "norm-along-parabola-beside-concave-row": (NORM_ALONG_PARABOLA_BESIDE_CONCAVE_ROW.format(high="INF"), UNBOUNDED,
                                               None),
    "norm-along-parabola-beside-concave-row-bounded-twin": (
        NORM_ALONG_PARABOLA_BESIDE_CONCAVE_ROW.format(high=10), {VDL.OPTIMAL}, -0.99 * 10 + 4.74),
    "row-past-infinity-optimum-at-bound": (ROW_PAST_INFINITY.format(bound=1e12), NOT_OPTIMAL, None),
    "row-past-infinity-optimum-at-bound-found": (ROW_PAST_INFINITY.format(bound=2.7e10), {VDL.OPTIMAL},
                                                 -19170000024.17049),
    "row-past-infinity-alone": (ROW_PAST_INFINITY_ALONE, {VDL.OPTIMAL}, -0.71e12 + 0.66 * 1.58),
    "farkas-beside-nonconvex-objective": (FARKAS_BESIDE_NONCONVEX_OBJECTIVE, {VDL.INFEASIBLE}, None),
    "farkas-beside-ray": (FARKAS_BESIDE_RAY, {VDL.INFEASIBLE}, None),
    "rotated-cone-through-semi-integer": (CONE_THROUGH_SEMI_INTEGER.format(bound="INF"), UNBOUNDED, None),
    "rotated-cone-through-semi-integer-bounded-twin": (CONE_THROUGH_SEMI_INTEGER.format(bound=50), {VDL.OPTIMAL},
                                                       math.sqrt(50)),
    "rotated-cone-through-max": (CONE_THROUGH_EXTREMUM.format(kind="Max", low=-2, high="INF", sign=1), UNBOUNDED,
                                 None),
    "rotated-cone-through-max-bounded-twin": (CONE_THROUGH_EXTREMUM.format(kind="Max", low=-2, high=50, sign=1),
                                              {VDL.OPTIMAL}, math.sqrt(50)),
    "rotated-cone-through-min": (CONE_THROUGH_EXTREMUM.format(kind="Min", low="-INF", high=2, sign=-1), UNBOUNDED,
                                 None),
    "rotated-cone-through-sos-member": (CONE_THROUGH_SET.format(element=SOS_OF_TWO, bound="INF"), UNBOUNDED, None),
    "rotated-cone-through-sos-member-bounded-twin": (CONE_THROUGH_SET.format(element=SOS_OF_TWO, bound=50),
                                                     {VDL.OPTIMAL}, math.sqrt(50)),
    "rotated-cone-through-zero-norm": (CONE_THROUGH_SET.format(element=ZERO_NORM_OF_TWO, bound="INF"), UNBOUNDED,
                                       None),
    "rotated-cone-through-zero-norm-bounded-twin": (CONE_THROUGH_SET.format(element=ZERO_NORM_OF_TWO, bound=50),
                                                    {VDL.OPTIMAL}, math.sqrt(50)),
    "nonconvex-row-beside-integer-ray": (NONCONVEX_ROW_BESIDE_INTEGER_RAY.format(low="-INF"), UNBOUNDED, None),
    "nonconvex-row-beside-integer-ray-bounded-twin": (NONCONVEX_ROW_BESIDE_INTEGER_RAY.format(low=-100),
                                                      {VDL.OPTIMAL}, -98.0),
    "ray-beside-huge-bounds": (RAY_BESIDE_HUGE_BOUNDS, {VDL.INF_OR_UNBD, VDL.UNBOUNDED}, None),
    "cone-bound-by-row-beside-far-bound": (CONE_BOUND_BY_ROW_BESIDE_FAR_BOUND.format(far=2.5e11), UNBOUNDED, None),
    # A non-convex row's linear part keeps its side along the ray.
    "nonconvex-row-linear-part-along-ray": (NONCONVEX_ROW.format(k=-3, flip=False), UNBOUNDED, None),
    "nonconvex-row-linear-part-along-ray-flipped": (NONCONVEX_ROW.format(k=-3, flip=True), UNBOUNDED, None),
    "nonconvex-row-linear-part-bounds-twin": (NONCONVEX_ROW.format(k=3, flip=False), {VDL.OPTIMAL}, nonconvex_twin(3)),
    "nonconvex-row-linear-part-bounds-twin-flipped": (NONCONVEX_ROW.format(k=2, flip=True), {VDL.OPTIMAL},
                                                      nonconvex_twin(2)),
}


# A case that defines CALLBACK is solved through it.
SOLVE_AND_REPORT = REPORT.replace("m.optimize()", 'm.optimize(globals().get("CALLBACK"))')


@pytest.mark.parametrize("name", sorted(CASES))
def test_claims_the_library_refutes_or_proves(run_python, name):
    build, statuses, optimum = CASES[name]
    status, objective, *_ = json.loads(run_python(PRELUDE + build + SOLVE_AND_REPORT).stdout.strip().splitlines()[-1])
    assert status in statuses
    if optimum is not None:
        assert objective == pytest.approx(optimum, rel=1e-6, abs=1e-6)


# Far out, but bounded: y <= 1e16 caps x at sqrt(1e19).  No curve may call it
# unbounded, whatever the engines make of its size.
def test_a_far_bounded_optimum_is_never_unbounded(run_python):
    proc = run_python(PRELUDE + rotated_cone(bound=1e16) + REPORT)
    status, objective, *_ = json.loads(proc.stdout.strip().splitlines()[-1])
    assert status in (VDL.OPTIMAL, VDL.NUMERIC)
    if objective is not None:
        assert objective <= math.sqrt(1e19) * (1 + 1e-6)


# A claim that a second SCIP run puts to the test (here the box around an
# optimum over a free column) counts the nodes of both runs, as SCIP's log
# shows them.
@pytest.mark.parametrize("name", ["nonconvex-row-linear-part-bounds-twin",
                                  "nonconvex-row-linear-part-bounds-twin-flipped"])
def test_node_count_adds_up_every_run_of_a_checked_claim(run_python, name):
    build = CASES[name][0]
    proc = run_python(PRELUDE + build + "m.Params.OutputFlag = 1\nm.optimize()\nprint(json.dumps(m.NodeCount))\n")
    logged = [int(n) for n in re.findall(r"Solving Nodes\s*:\s*(\d+)", proc.stdout)]
    assert len(logged) == 2
    assert json.loads(proc.stdout.strip().splitlines()[-1]) == sum(logged)
