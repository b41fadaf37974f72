"""Small models on which an engine once gave a wrong answer (its presolve, or
SCIP's propagation without its presolve): a worse optimum reported OPTIMAL,
or a feasible model called INFEASIBLE.  Each is solved in its own interpreter
(a crash fails one row) and checked against its optimum found by enumerating
the integer points; continuous columns are fixed by the integer ones through
equations.  Plain MILPs given as data are checked against a point of theirs
known to be optimal, larger ones read from files against their optimum from
pyscipopt alone without presolve and highspy alone, which agree (or, without
an objective, a point of theirs)."""
import itertools
import json
import math
import pathlib

import pytest

from vordalpy import VDL

pytestmark = pytest.mark.answers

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

# Two equality rows over one continuous column x, a binary b and an integer
# n; f (fixed at 1) stands for the fixed columns that make the rows' sides
# large.  HiGHS's presolve and its root propagation, and SCIP's presolve,
# fix x by the second row and leave the first with short sides, whose
# tolerance misses b = 1 by 4e-7: all three called the model infeasible,
# though b = 1, n = 0 meets both rows within 4e-11 (x from the first row).
LONG_SIDES = """
x = m.addVar(-5, VDL.INFINITY); b = m.addVar(vtype=VDL.BINARY)
n = m.addVar(0, VDL.INFINITY, vtype=VDL.INTEGER); f = m.addVar(1, 1)
m.addConstr(8060359.870561602 * f - 53870 * x + 0.09137 * b + 14 * n == 8307814.4690898415)
m.addConstr(1694622.35 * f - 4.59 * x == 1694643.4343918297)
"""


def long_sides_feasible(b, n):
    x = (8307814.4690898415 - 8060359.870561602 - 0.09137 * b - 14 * n) / -53870
    return x >= -5 and abs(1694622.35 - 4.59 * x - 1694643.4343918297) <= 1e-9


# name, model body, its enumeration (domains, feasible, objective, sense)
# SCIP's SOS1 bound cuts, where a member can be negative (x3), cut off
# x1 = x4 = 3 and reported x1 = x4 = 1 optimal.  x1 >= 1 leaves x0, x2, x3,
# x5 at 0; x5 is enumerated at the ends of its range, where its convex
# objective is largest.
SOS1_NEGATIVE_MEMBER = """
x0 = m.addVar(0, 2, vtype=VDL.INTEGER); x1 = m.addVar(1, 5, vtype=VDL.INTEGER); x2 = m.addVar(vtype=VDL.BINARY)
x3 = m.addVar(-1, 3, vtype=VDL.INTEGER); x4 = m.addVar(-3, 3); x5 = m.addVar(0, 6)
m.addSOS(VDL.SOS_TYPE1, [x3, x1, x2], [10, 8, 11]); m.addSOS(VDL.SOS_TYPE1, [x5, x1, x0], [5, 12, 2])
m.addGenConstrMax(x4, [x1, x0], constant=-1)
m.setObjective(2 * x0 + 3 * x1 - x2 - 2 * x3 - 2 * x4 + 4 * x5 + x5 * x5 + 2 * x0 * x2 - 3 * x2 * x3, VDL.MAXIMIZE)
"""


def sos1_negative_member_objective(x0, x1, x2, x3, x5):
    x4 = max(x1, x0, -1)
    return 2 * x0 + 3 * x1 - x2 - 2 * x3 - 2 * x4 + 4 * x5 + x5 * x5 + 2 * x0 * x2 - 3 * x2 * x3


SOS1_NEGATIVE_MEMBER_OPTIMUM = (
    [range(3), range(1, 6), range(2), range(-1, 4), [0, 6]],
    lambda x0, x1, x2, x3, x5: (max(x1, x0, -1) <= 3 and at_most_nonzero([x3, x1, x2])
                                and at_most_nonzero([x5, x1, x0])),
    sos1_negative_member_objective, "max")

# A non-convex piecewise-linear objective term of a binary (x3): through the
# convex-combination form it once had, SCIP's root cuts (Gomory, MIR) cut off
# x3 = 1 and reported x3 = 0, x5 = 1 optimal.  y is fixed at 3.2; r0 = r2 =
# x3 x5, r1 = max(x6, x5, 1) and r3 follow.
def norm_and_pwl_objective(y_type):
    """x3's term (its coefficient 4.673 folded in) beside and, max, a 2-norm
    and y, fixed at 3.2 or, semi-continuous, also 0."""
    return f"""
x1 = m.addVar(1, 5, vtype=VDL.INTEGER); x2 = m.addVar(-1, 2, vtype=VDL.INTEGER)
x3 = m.addVar(vtype=VDL.BINARY); x5 = m.addVar(vtype=VDL.BINARY); x6 = m.addVar(3, 4, vtype=VDL.SEMIINT)
r0 = m.addVar(vtype=VDL.BINARY); m.addGenConstrAnd(r0, [x3, x5])
r1 = m.addVar(-100, 100); m.addGenConstrMax(r1, [x6, x5], constant=1)
r2 = m.addVar(vtype=VDL.BINARY); m.addGenConstrAnd(r2, [x3, x5])
r3 = m.addVar(-100, 1, vtype=VDL.INTEGER); m.addGenConstrNorm(r3, [r0, r2, x5], 2.0)
y = m.addVar(3.2, 3.2, vtype={y_type}); m.addConstr(y >= -3 * x2 - 0.25)
m.setObjective(1.528 * x5 - 5 * r2 - 0.65 * y, VDL.MAXIMIZE)
m.setPWLObj(x3, [0, 0.5, 0.75, 1, 1.5], [0, 6.6715, 2.50475, 3.673, 7.0095])
"""


# A rotated cone x^2 + y^2 <= u w beside an integer k in a general
# constraint or an SOS set, which sends the model to SCIP: its point broke
# u, w >= 0 and the cone by 1e-8 each, within tolerance, and so reached
# 3x + 1.5y = -3.4e-4 at the apex.  The optimum is 0 (all columns 0): u + 3w
# >= 2 sqrt(3 u w) >= 3.464 |(x, y)|, while |3x + 1.5y| <= |(3, 1.5)| |(x, y)|
# = 3.354 |(x, y)|, and z >= 0.
def cone_apex_beside(logical):
    """The cone block with z tied to k by `logical`."""
    return f"""
x = m.addVar(-3, 3); y = m.addVar(-3, 3); u = m.addVar(0, 30); w = m.addVar(0, 33)
k = m.addVar(-6, 7, vtype=VDL.INTEGER); z = m.addVar(0, 5)
{logical}
m.addQConstr(x * x + y * y <= u * w)
m.setObjective(3 * x + 1.5 * y + u + 3 * w + z)
"""


PWL_OBJECTIVE_CUT_OFF = norm_and_pwl_objective("VDL.CONTINUOUS")
PWL_OBJECTIVE_CUT_OFF_OPTIMUM = (
    [range(-1, 3), range(2), range(2), [0, 3, 4]],
    lambda x2, x3, x5, x6: 3.2 >= -3 * x2 - 0.25 and math.sqrt(2 * x3 * x5 + x5) in (0.0, 1.0),
    lambda x2, x3, x5, x6: 1.528 * x5 - 5 * x3 * x5 - 0.65 * 3.2 + pwl([0, 1], [0, 3.673], x3), "max")

# Seven bounded integer columns under abs, and, or, max, a 2-norm and SOS2,
# with a non-convex piecewise-linear objective term on x6: SCIP reported a
# worse point optimal (18.994), or ran to its time limit with the term beside
# a linear coefficient.
ABS_MAX_SOS2 = """
x0 = m.addVar(2, 8, vtype=VDL.INTEGER); x1 = m.addVar(0, 1, vtype=VDL.INTEGER)
x2 = m.addVar(vtype=VDL.BINARY); x3 = m.addVar(1, 7, vtype=VDL.INTEGER)
x4 = m.addVar(-3, 1, vtype=VDL.INTEGER); x5 = m.addVar(vtype=VDL.BINARY)
x6 = m.addVar(-5, -3, vtype=VDL.INTEGER)
r0 = m.addVar(-VDL.INFINITY, VDL.INFINITY); r1 = m.addVar(vtype=VDL.BINARY)
r2 = m.addVar(vtype=VDL.BINARY); r3 = m.addVar(-VDL.INFINITY, VDL.INFINITY, vtype=VDL.INTEGER)
r4 = m.addVar(0, VDL.INFINITY)
m.addGenConstrAbs(r0, x1); m.addGenConstrAnd(r1, [x5, x2]); m.addGenConstrOr(r2, [x5, x2])
m.addGenConstrMax(r3, [r0, x4, x2]); m.addGenConstrNorm(r4, [x6, x3, x0], 2.0)
m.addSOS(VDL.SOS_TYPE2, [x6, x2, x4, x1, x3], [13, 2, 11, 16, 15])
m.setObjective(-0.498 * x1 + 4.351 * x2 + 4 * x3 - x5 - 4 * r0 - 0.965 * r1 - 4 * r3 - 1.26, VDL.MINIMIZE)
m.setPWLObj(x6, [-5, -4, -3, 1], [20.775, 16.254, 11.083, -6.635])
"""


def sos2_allows(values):
    """At most two non-zero values, and two only when adjacent (values in weight order)."""
    nonzero = [k for k, v in enumerate(values) if v != 0]
    return len(nonzero) <= 1 or (len(nonzero) == 2 and nonzero[1] == nonzero[0] + 1)


ABS_MAX_SOS2_OPTIMUM = (
    [range(2, 9), range(2), range(2), range(1, 8), range(-3, 2), range(2), range(-5, -2)],
    lambda x0, x1, x2, x3, x4, x5, x6: sos2_allows([x2, x4, x6, x3, x1]),
    lambda x0, x1, x2, x3, x4, x5, x6: (-0.498 * x1 + 4.351 * x2 + 4 * x3 - x5 - 4 * abs(x1) - 0.965 * (x5 and x2)
                                        - 4 * max(abs(x1), x4, x2) - 1.26
                                        + pwl([-5, -4, -3, 1], [20.775, 16.254, 11.083, -6.635], x6)), "min")

# Maximising a convex quadratic over six bounded integers with linear and
# non-convex quadratic rows: the generalized variable bounds of SCIP's OBBT
# cut off x = (2, 1, 1, 1, 1, 1) and reported 74.46 optimal.
MIQCP_Q = {(0, 0): 9, (0, 2): 6, (0, 4): 8, (0, 5): 2, (2, 2): 6, (2, 4): -4, (2, 5): -10, (4, 4): 4, (4, 5): 8,
           (5, 5): 6, (0, 1): 2, (0, 3): 4, (1, 1): 1, (1, 2): 2, (1, 3): 4, (1, 5): -2, (2, 3): 4, (3, 3): 4,
           (3, 5): -4}
MIQCP_CONVEX_MAXIMUM = f"""
Q = {MIQCP_Q!r}
x = [m.addVar(lb, ub, vtype=VDL.INTEGER) for lb, ub in [(-2, 3), (0, 1), (-1, 4), (0, 3), (-1, 1), (0, 1)]]
m.setObjective(3.85 - 6 * x[0] - 2.39 * x[1] + 3 * x[3] + 5 * x[5]
               + quicksum(v * x[i] * x[j] for (i, j), v in Q.items()), VDL.MAXIMIZE)
m.addConstr(-3 * x[2] + 2 * x[4] + 2 * x[0] + 5 * x[5] - x[1] + 2 * x[3] >= 7)
m.addConstr(-3 * x[2] + 3 * x[1] + x[3] + 3 * x[5] - 5 * x[0] - 3 * x[4] >= -11)
m.addConstr(-x[1] + x[5] - 3 * x[2] + x[3] - 3 * x[4] + 4 * x[0] == 3)
m.addQConstr(1.56 * x[0] * x[5] - 1.09 * x[1] * x[2] - 1.36 * x[2] * x[5] >= 0.67)
m.addQConstr(2 * x[3] * x[5] - 3 * x[2] * x[5] - 0.91 * x[0] * x[3] - 1.77 * x[1] * x[4] >= -4.59)
m.Params.NonConvex = 2; m.Params.MIPGap = 0
"""
MIQCP_CONVEX_MAXIMUM_OPTIMUM = (
    [range(-2, 4), range(2), range(-1, 5), range(4), range(-1, 2), range(2)],
    lambda *x: (-3 * x[2] + 2 * x[4] + 2 * x[0] + 5 * x[5] - x[1] + 2 * x[3] >= 7
                and -3 * x[2] + 3 * x[1] + x[3] + 3 * x[5] - 5 * x[0] - 3 * x[4] >= -11
                and -x[1] + x[5] - 3 * x[2] + x[3] - 3 * x[4] + 4 * x[0] == 3
                and 1.56 * x[0] * x[5] - 1.09 * x[1] * x[2] - 1.36 * x[2] * x[5] >= 0.67
                and 2 * x[3] * x[5] - 3 * x[2] * x[5] - 0.91 * x[0] * x[3] - 1.77 * x[1] * x[4] >= -4.59),
    lambda *x: (3.85 - 6 * x[0] - 2.39 * x[1] + 3 * x[3] + 5 * x[5]
                + sum(v * x[i] * x[j] for (i, j), v in MIQCP_Q.items())), "max")

# SCIP's presolve probing b aggregated x wrongly (its lower bound 2.5e-10
# below the -0.3125 that b = 0 gives) and fixed b to 0.  x follows from b.
PROBED_BINARY_PRODUCT = """
b = m.addVar(vtype=VDL.BINARY); x = m.addVar(-0.31250000025, -0.05); v = m.addVar(-VDL.INFINITY, VDL.INFINITY)
m.addQConstr(b * x - b + 4 * x == -1.25); m.addConstr(v <= 324)
m.setObjective(5 * b + v, VDL.MAXIMIZE)
"""
PROBED_BINARY_PRODUCT_OPTIMUM = (
    [range(2)], lambda b: -0.31250000025 <= (b - 1.25) / (b + 4) <= -0.05, lambda b: 5 * b + 324, "max")


# Presolve's probing on x0 (in {1, 2}, a binary to SCIP) found x3 within
# 5e-10 of 2.5 at x0 = 2, where the quadratic rows' propagation had left its
# bound, and aggregated x3 with that error; QC1, tight at the optimum, then
# ruled x0 = 2 out and -1 was reported optimal.  x3 and x4 follow from the
# equations.
TIGHT_QUADRATIC_ROW = """
x0 = m.addVar(0, 3, vtype=VDL.INTEGER); x1 = m.addVar(-1, 0, vtype=VDL.INTEGER)
x2 = m.addVar(-3, -1, vtype=VDL.INTEGER); x3 = m.addVar(-VDL.INFINITY, VDL.INFINITY); x4 = m.addVar(-5, -1)
m.addConstr(x3 - 0.5 * x2 - 2 * x0 - 0.5 * x1 == 0); m.addConstr(x4 + x1 + x2 + 2 * x3 == 1)
m.addConstr(3 * x2 - 3 * x0 <= -4)
m.addQConstr(-2 * x0 * x4 >= 1); m.addQConstr(2 * x4 + x1 * x0 + 2 * x4 * x3 >= -7)
m.setObjective(-x1 + x2 + x4 + x0 * x2 + 2)
m.Params.NonConvex = 2
"""


def tight_quadratic_row_columns(x0, x1, x2):
    x3 = 0.5 * x2 + 2 * x0 + 0.5 * x1
    return x3, 1 - x1 - x2 - 2 * x3


TIGHT_QUADRATIC_ROW_OPTIMUM = (
    [range(4), range(-1, 1), range(-3, 0)],
    lambda x0, x1, x2: ((x4 := tight_quadratic_row_columns(x0, x1, x2)[1]) >= -5 and x4 <= -1
                        and 3 * x2 - 3 * x0 <= -4 and -2 * x0 * x4 >= 1
                        and 2 * x4 + x1 * x0 + 2 * x4 * tight_quadratic_row_columns(x0, x1, x2)[0] >= -7),
    lambda x0, x1, x2: -x1 + x2 + tight_quadratic_row_columns(x0, x1, x2)[1] + x0 * x2 + 2, "min")


# A convex MIQCP: x1 in {2, 3} became 2 + b for a binary b in SCIP's
# presolve, and (2 + b)^2 was written 4 + 5b, which leaves the rows it took
# as convex (no curvature check) non-convex; their gradient cuts cut off
# (0, 2, 3) and 4 was reported optimal.
CONVEX_MIQCP_BINARY_SQUARE = """
x0 = m.addVar(0, 4, vtype=VDL.INTEGER); x1 = m.addVar(1, 3, vtype=VDL.INTEGER); x2 = m.addVar(1, 4, vtype=VDL.INTEGER)
m.addConstr(-x0 - 3 * x1 - 3 * x2 <= -12); m.addConstr(-2 * x1 <= -4); m.addConstr(-3 * x0 + x1 - 3 * x2 >= -10)
m.addQConstr((x0 - 2 * x1 + 2 * x2) * (x0 - 2 * x1 + 2 * x2) <= 4)
m.setObjective(3 * x1 + x2 - (2 * x0 + x1) * (2 * x0 + x1), VDL.MAXIMIZE)
"""
CONVEX_MIQCP_BINARY_SQUARE_OPTIMUM = (
    [range(5), range(1, 4), range(1, 5)],
    lambda x0, x1, x2: (-x0 - 3 * x1 - 3 * x2 <= -12 and x1 >= 2 and -3 * x0 + x1 - 3 * x2 >= -10
                        and (x0 - 2 * x1 + 2 * x2) ** 2 <= 4),
    lambda x0, x1, x2: 3 * x1 + x2 - (2 * x0 + x1) ** 2, "max")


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
    pytest.param(SOS1_NEGATIVE_MEMBER, SOS1_NEGATIVE_MEMBER_OPTIMUM, id="scip-sos1-bound-cuts-negative-member"),
    pytest.param(PWL_OBJECTIVE_CUT_OFF, PWL_OBJECTIVE_CUT_OFF_OPTIMUM, id="scip-pwl-objective-root-cuts"),
    pytest.param(ABS_MAX_SOS2, ABS_MAX_SOS2_OPTIMUM, id="scip-abs-max-sos2-pwl-objective"),
    pytest.param(MIQCP_CONVEX_MAXIMUM, MIQCP_CONVEX_MAXIMUM_OPTIMUM, id="scip-obbt-generalized-bounds"),
    pytest.param(PROBED_BINARY_PRODUCT, PROBED_BINARY_PRODUCT_OPTIMUM, id="scip-probing-binary-product"),
    pytest.param(TIGHT_QUADRATIC_ROW, TIGHT_QUADRATIC_ROW_OPTIMUM, id="scip-probing-tight-quadratic-row"),
    pytest.param(CONVEX_MIQCP_BINARY_SQUARE, CONVEX_MIQCP_BINARY_SQUARE_OPTIMUM, id="scip-convex-miqcp-binary-square"),
    pytest.param(LONG_SIDES, ([range(2), range(3)], long_sides_feasible, lambda b, n: 0.0, "min"),
                 id="highs-and-scip-presolve-short-sides-called-infeasible"),
]


# Cases whose engine called the model infeasible and a second opinion found
# the optimum: a claim so refuted leaves the model SUBOPTIMAL on that point.
REFUTED_CLAIMS = {"highs-and-scip-presolve-short-sides-called-infeasible", "highs-and-scip-search-called-infeasible"}


def expected_status(request):
    return VDL.SUBOPTIMAL if request.node.callspec.id in REFUTED_CLAIMS else VDL.OPTIMAL


@pytest.mark.parametrize("body, reference", CASES)
def test_engine_answers_match_enumeration(run_python, request, body, reference):
    optimum = best(*reference)
    assert optimum is not None, "the reference model itself must be feasible"
    proc = run_python(HEADER + body + FOOTER)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    assert (status, objective) == (expected_status(request), pytest.approx(optimum, abs=1e-6))


# Models whose optimum an independent solve gave (pyscipopt alone, on the
# model as stated, or on the original the model derives from): each once
# reported OPTIMAL at a worse point.
def lp_file(text):
    return f"""
with open("case.lp", "w") as f:
    f.write({text!r})
m = vp.read("case.lp", env)
m.Params.TimeLimit = 20
"""


# A plain MILP with range rows and free integers (HiGHS's presolve, 1.15.1).
MILP_RANGES_LP = """\
Maximize
 obj: 13 x0 - 2 x1 - 3 x2 - 18 x3 - x4 - 3 x5 + 16 x6 + 11 x7
   - 4 x8 - 12 x9 - 5 x10 - 8 x11 - 14 x12 - 11 x13 + 19 x14 - 11 x15
   - 3 x16 - 19 x17 + 15 x18 - 7 x19 + 2 x20 - 16 x21 + 2 x22 + 7 x23
   - 7 x24 - 17 x25 + 15 x26 - 16 x27 + 11 x28 + 8 x29 + x30 + 10 x31
   + 15 x32 + 10 x33 - 15 x34
Subject To
 r0: x25 - 8 x30 - 5 x27 <= -20.64612491148644
 r1: - 3 x20 + 8 x21 - 3 x1 - 6 x15 <= 17
 r2: 0.675 x21 + 6 x0 + 3.67 x18 + 4.039 x32 + 1.9 x17 + 5 x10 - x1 + C35 = -109.18603474549326
 r3: - 2.455 x10 - 7 x11 >= 87.185
 r4: - 7 x31 + 2.216 x0 + 2.041 x18 - 3 x9 - x29 - 2.215 x11 - 8 x21 + C36 = -58.361346228240365
 r5: - 5 x19 - 2 x2 <= 35.44625506781169
 r6: - x30 + 3.725 x34 - x31 + 1.64 x4 - 6 x16 + 2.7 x29 - 2 x5 - x9 <= -55.91
 r7: - 3 x0 - 4.061 x24 - 6 x16 - 2 x8 - 3 x22 - 6 x26 + 2 x10 >= -27.331825217935908
 r8: 2 x21 + x5 + 5 x15 >= -25.83028227270364
 r9: 4.532 x24 <= 42.92307333329883
 r10: - 8 x29 - 3 x30 - 1.589 x34 + 5 x19 + 0.927 x18 - 1.183 x32 >= -37.84717714626174
 r11: 2.528 x23 - x12 + 2 x32 + 6 x24 + 4 x15 - 4 x34 + 8 x7 >= -4.910921649657668
 r12: - 3.894 x6 + C37 = -36.17628373088388
 r13: 1.571 x13 - 9 x4 + 3 x23 - 5 x6 + 3.82 x26 + 1.259 x32 <= -59.971000000000004
 r14: - 2.724 x29 = 0
 r15: 7 x24 - 9 x4 - 2.602 x17 + 3.36 x15 - 4.913 x11 + C38 = 71.87744890829877
 r16: 8 x2 + 3 x0 + 3 x34 + 4 x3 - 2.412 x13 >= 60.42307433503161
 r17: - 2 x32 + x34 + 9 x0 <= -43
 r18: - 6 x6 - 2.059 x28 + 9 x20 >= -23.53380940826234
 r19: - x6 + 1.45 x10 + 4 x26 - 0.604 x20 - 0.353 x31 - 0.703 x32 <= -27.314
 r20: 4 x25 - 0.686 x21 - 0.627 x11 + C39 = 18.40282600276317
 r21: x17 - 2.76 x12 - 6 x31 + 6 x0 - 4 x21 + C40 = -74.4707913007678
 r22: - 3.005 x32 - 1.343 x26 + 1.263 x30 + C41 = 33.526161939962314
 r23: 4 x25 + 6 x24 - 9 x32 + C42 = 140.98598472386175
 r24: 6 x23 - 1.646 x16 - 8 x15 - 1.716 x6 - 2 x13 - 6 x3 + 9 x1 - 8 x25 >= -35.16
 r25: 7 x31 + x0 + 4.402 x4 + C43 = 49.141296842292995
 r26: 3 x5 + x9 >= 78
 r27: x20 - 6 x13 - 9 x17 + 2.185 x12 <= 12.100877358669383
 r28: 3 x11 + 4.298 x26 - 9 x7 - 3 x22 + 0.612 x20 <= -29.536000000000005
 r29: - 3.495 x20 - 7 x30 >= -31.475
 r30: 2 x18 + 2.923 x24 + 7 x26 + 4.535 x1 <= 21.17866233557354
 r31: - 5 x27 - 1.189 x32 + x10 + 5 x2 - 0.205 x9 + 7 x0 <= -45.42994481009192
 r32: x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7
   + x8 + x9 + x10 + x11 + x12 + x13 + x14 + x15
   + x16 + x17 + x18 + x19 + x20 + x21 + x22 + x23
   + x24 + x25 + x26 + x27 + x28 + x29 + x30 + x31
   + x32 + x33 + x34 + C44 = 1000
Bounds
 -inf <= x0 <= 10
 0 <= x2 <= 3
 0 <= x4 <= 4
 0 <= x5 <= 22
 -5 <= x6 <= inf
 -3 <= x7 <= -1
 -inf <= x9 <= 22
 -inf <= x10 <= 11
 x11 = -10
 x12 = 0
 x13 = 0
 -inf <= x15 <= 10
 x19 free
 -4 <= x21 <= 0
 0 <= x22 <= 3
 0 <= x23 <= 23
 0 <= x25 <= 6
 -inf <= x26 <= 7
 -inf <= x27 <= 3
 0 <= x28 <= 8
 0 <= x30 <= 6
 -12 <= x32 <= -6
 -9 <= x33 <= 18
 0 <= x34 <= 9
 0 <= C35 <= 6.2927336515805905
 0 <= C36 <= 4.481863847358284
 0 <= C37 <= 7.4156865172116255
 0 <= C38 <= 4.7118126918280865
 0 <= C39 <= 7.747203872518156
 0 <= C40 <= 2.4022390250186874
 0 <= C41 <= 4.958664601984232
 0 <= C42 <= 7.8321542981526875
 0 <= C43 <= 5.943874043432153
 0 <= C44 <= 2000
Generals
 x0 x2 x3 x4 x5 x7 x8 x9 x10 x11
 x15 x19 x21 x22 x23 x27 x28 x30 x33 x34
Binaries
 x1 x14 x16 x17 x18 x29
End
"""

# SOS1 sets with a member that can be negative, abs, max and an indicator
# (SCIP's SOS1 bound cuts): 3 at x1 = x4 = 3.
SOS_GENERAL_LP = """\
Maximize
 obj: 2 x0 + 3 x1 - x2 - 2 x3 - 2 x4 + 4 x5 + [ 2 x5 ^ 2 + 4 x0 * x2
   - 6 x2 * x3 ] / 2
Subject To
 R0: - 3 x2 - x5 <= 0
 QC0: x2 - x5 + [ x5 * x3 - x5 * x4 ] <= 0
Bounds
 0 <= x0 <= 2
 1 <= x1 <= 5
 -1 <= x3 <= 3
 -3 <= x4 <= 3
 0 <= x5 <= 6
Generals
 x0 x1 x3
Binaries
 x2
Semi-Continuous
 x4
SOS
 s0: S1 :: x3 : 10 x1 : 8 x2 : 11
 s1: S1 :: x5 : 5 x1 : 12 x0 : 2
General Constraints
 GC0: MAX | x4 | x1 x0 | | -1 | | 
 GC1: ABS | x5 | x0 | | | | 
 GC2: INDICATOR | x2 | x2 x3 | 2 1 | 0 0 | < | 
End
"""

KNOWN_OPTIMA = [
    pytest.param(lp_file(MILP_RANGES_LP) + "m.Params.MIPGap = 0\n", 69.0798687115, id="highs-milp-ranges"),
    pytest.param(lp_file(SOS_GENERAL_LP), 3.0, id="scip-sos1-general-constraints-file"),
    # The presolved model of a non-convex MIQCP, whose original optimum
    # (486.32) maps into it.
    pytest.param("""
spec = [(0, 1, 'B'), (-4, 1, 'C'), (0, 12, 'C'), (0, 9, 'C'), (0, 12, 'I'), (1, 8, 'C'),
        (0, 1, 'B'), (0, 1, 'B'), (0, 5, 'I'), (0, 12, 'I'), (0, 11, 'C')]
x = [m.addVar(lb, ub, vtype=t) for lb, ub, t in spec]
m.addConstr(-x[6] - 4 * x[5] >= -11.0); m.addConstr(-5 * x[1] - 4 * x[9] + 4 * x[6] + 3 * x[2] <= 24.89)
m.addConstr(-5 * x[1] - 5 * x[5] - 2 * x[10] <= -27.14); m.addConstr(x[9] <= 2)
m.addConstr(2 * x[6] - x[7] + 2 * x[9] - 2 * x[1] + 4 * x[2] - x[0] == 45.62)
m.addQConstr(x[10] + x[4] * x[5] == 30.32); m.addQConstr(x[8] + x[0] * x[2] <= 17.88)
m.addQConstr(-x[8] + x[8] * x[1] == -5.25)
m.setObjective(-x[0] + 6 * x[2] + 5 * x[3] + 5 * x[4] - 2 * x[5] + 3 * x[6] - 6 * x[7] + 5 * x[8] - 3 * x[10]
               + 3 * x[3] * x[4] + 1, VDL.MAXIMIZE)
m.Params.NonConvex = 2
m = m.presolve()
""", 486.32, id="scip-presolved-non-convex"),
    # The sum of row violations of an infeasible MIQP (a MILP once the
    # penalty is the objective): 0.2 + 1.62 + 3.44 + 5.0 at its best point.
    pytest.param("""
spec = [(0, 1, 'B'), (0, 4, 'C'), (-3, 11, 'I'), (-4, VDL.INFINITY, 'I'), (-9, 3, 'C'), (-1, 9, 'C'),
        (-1, 6, 'I'), (-3, 2, 'C'), (0, 5, 'C'), (0, 1, 'B'), (0, 6, 'I')]
x = [m.addVar(lb, ub, vtype=t) for lb, ub, t in spec]
rows = [({5: -3, 9: 2, 0: -5}, '<', -23.21), ({8: 4, 5: 4, 2: -1}, '<', 44.36),
        ({8: -2, 3: 5, 4: -1, 0: 2, 2: 5, 9: -4}, '>', -10.03), ({2: -1, 0: -5, 3: 4, 1: -4}, '=', 5.8),
        ({9: 1, 7: 1, 0: 5}, '<', 0.38), ({9: 4, 8: 3, 6: -4, 10: -2, 1: 5}, '=', -15.44),
        ({7: -3, 10: 3}, '>', 13.86), ({0: 2, 6: -3}, '<', 4), ({6: -1}, '<', 0), ({0: 2, 6: -4}, '>', 7)]
for lin, sense, rhs in rows:
    e = quicksum(c * x[j] for j, c in lin.items())
    m.addConstr(e <= rhs if sense == '<' else e >= rhs if sense == '>' else e == rhs)
m.setObjective(2 * x[0] + 3 * x[2] - 4 * x[3] - 3 * x[4] + 4 * x[5] - 6 * x[6] - 6 * x[7] + 6 * x[8] - x[10]
               - 4 * x[4] * x[4] - 4 * x[8] * x[8] - 4, VDL.MAXIMIZE)
m.feasRelaxS(0, False, False, True)
""", 10.26, id="feasrelax-milp"),
    # Piecewise-linear objective terms of binaries beside SOS1 and a 2-norm
    # (x2 = 1, the rest 0), each term with its variable's coefficient folded in.
    pytest.param("""
x0 = m.addVar(-1, 0, vtype=VDL.INTEGER); x1 = m.addVar(vtype=VDL.BINARY); x2 = m.addVar(vtype=VDL.BINARY)
x3 = m.addVar(-5, 1, vtype=VDL.INTEGER); x4 = m.addVar(vtype=VDL.BINARY); r0 = m.addVar(0, 100)
m.addGenConstrNorm(r0, [x3, x0, x1], 2.0)
m.addConstr(-2.56 * x2 - 5 * x1 + 3 * x0 - 3.66 * r0 >= -16.634); m.addConstr(5 * r0 + x3 <= 13.311)
m.addSOS(VDL.SOS_TYPE1, [x0, x2, x4, x3, x1], [6, 14, 12, 8, 7])
m.setObjective(-5 * x0 - x3 + 2.644 * x4, VDL.MAXIMIZE)
m.setPWLObj(x1, [0, 1], [-3, 6.733]); m.setPWLObj(x2, [0, 1], [-4.638, 5.229])
""", 2.229, id="scip-sos1-norm-pwl-objective"),
    # x3 = 1, x5 = 0, y = 0 with a semi-continuous y.
    pytest.param(norm_and_pwl_objective("VDL.SEMICONT"), 3.673, id="scip-norm-semicontinuous-pwl-objective"),
    # The term replaces x's coefficient 10: maximise PWL(x) + y with PWL(1) = -3.
    pytest.param("""
x = m.addVar(vtype=VDL.BINARY); y = m.addVar(vtype=VDL.BINARY)
m.setObjective(10 * x + y, VDL.MAXIMIZE)
m.setPWLObj(x, [0, 1], [0, -3])
""", 1.0, id="pwl-objective-replaces-coefficient"),
    # An or of one operand beside a product of binaries and an indicator
    # (SCIP, without presolve): SCIP took a = 1 with b = 0 and reported -4.
    # The indicator keeps d = 0, so the objective is 3b - 4a - 4 + 4 with
    # a = b: -1.
    pytest.param("""
a, b, c, d = (m.addVar(vtype=VDL.BINARY) for _ in range(4))
w = m.addVar(); u = m.addVar(-4, 2); v = m.addVar(0, 4)
m.addConstr(4 * a + v >= 4); m.addConstr(-a + v >= -1); m.addConstr(-b + 2 * c + 2 * d - w <= -1)
m.addGenConstrIndicator(d, True, w <= 0)
m.addGenConstrOr(a, [b])
m.setObjective(3 * b - 3 * d + u + v + 2 * c * d)
""", -1.0, id="scip-or-of-one-operand"),
    # An or beside an absolute value and an indicator (SCIP without
    # presolve): its mpec heuristic's point kept r = 0 with a = 1, which the
    # check rejected (NUMERIC).  a = 1, b = 0, x = 0 (y = -4), s = 1, z = 0:
    # -2 - 4 = -6, and no point does better (-2a + 2b >= -2, y >= -4).
    pytest.param("""
r, a, b, z, w, x = (m.addVar(vtype=VDL.BINARY) for _ in range(6))
y = m.addVar(-4, 0); t = m.addVar(); u = m.addVar(); s = m.addVar()
m.setObjective(-2 * a + 2 * b + y)
m.addConstr(y >= 4 * x - 4); m.addConstr(u == t); m.addConstr(r <= u + s); m.addConstr(z + w == 1)
m.addGenConstrAbs(t, x); m.addGenConstrIndicator(z, True, s <= 0); m.addGenConstrOr(r, [a, b])
""", -6.0, id="scip-mpec-heuristic-breaks-or"),
    # A piecewise-linear term with a jump at its end beside rows over
    # integers, on SCIP (lazy constraints take a MIP there): SCIP's
    # simplification of inequalities lost x2 = x3 = 0 and reported -6.
    # Enumerated: x = (4, -2, 0, 0, 2) with PWL(4) = 1, worth -9.
    pytest.param("""
m.Params.LazyConstraints = 1
x0 = m.addVar(0, 4, vtype=VDL.INTEGER); x1 = m.addVar(-2, 0, vtype=VDL.INTEGER)
x2 = m.addVar(-2, 2, vtype=VDL.INTEGER); x3 = m.addVar(vtype=VDL.BINARY); x4 = m.addVar(1, 2, vtype=VDL.INTEGER)
m.addConstr(3 * x1 + x4 - 3 * x3 - 3 * x0 <= -16); m.addConstr(2 * x3 + 2 * x0 + x4 + 3 * x1 >= 3.5)
m.addConstr(x3 <= x2); m.addConstr(-3 * x3 - 2 * x0 - 3 * x1 <= 0.5)
m.addGenConstrIndicator(x3, True, -2 * x4 - 2 * x0 <= -11.5)
m.setObjective(x1 + 4 * x2 - x3 - 3 * x4 - 2)
m.setPWLObj(x0, [-2, 3, 3], [6, -2, 1])
""", -9.0, id="scip-simplified-inequalities-pwl-jump"),
    # An SOS1 set beside max, the infinity-norm and a concave quadratic
    # objective (SCIP without presolve): the row leaves x1 = 3, x3 = 0 and
    # |x2| = 1, and x2 = -1 is the better sign; SCIP's SOS1 implication
    # propagation kept x2 = 1 and reported -42.95.
    pytest.param("""
x0 = m.addVar(0, 5); x1 = m.addVar(-2, 3, vtype=VDL.INTEGER); x2 = m.addVar(-5, 3, vtype=VDL.INTEGER)
x3 = m.addVar(-2, 5, vtype=VDL.INTEGER); x4 = m.addVar(vtype=VDL.BINARY); x5 = m.addVar(-5, 3); x6 = m.addVar(-2, 8)
m.addConstr(-1.3 * x3 >= -1.9403723970253168); m.addConstr(-2.8 * x1 + 0.2 * x3 + 3.6 * x6 == -4.8)
m.addSOS(VDL.SOS_TYPE1, [x1, x3], [9, 13])
m.addConstr((x4 == 1) >> (0.6 * x1 == 0.846))
m.addConstr(x5 == vp.max_([x2])); m.addGenConstrNorm(x6, [x2], VDL.INFINITY)
m.setObjective(3.1 * x0 - 4.9 * x1 + 2 * x2 + 4.5 * x3 + 3.2 * x4 - 4.9 * x5 - 2.6 * x6
               - 4.25 * x1 * x1 - 6.2 * x1 * x3 - 3.25 * x3 * x3, VDL.MAXIMIZE)
""", -37.15, id="scip-sos1-implications-abs"),
    # An SOS1 set beside a 1-norm, max and a quadratic objective (SCIP
    # without presolve): x4 = 0 and |x1| = x8 = 2.8122/3.9 give the optimum;
    # SCIP's SOS1 implied-bound cuts kept x4 = x8 = 0.375 and reported 0.712.
    pytest.param("""
b = m.addVar(vtype=VDL.BINARY); x1 = m.addVar(-5, 10); x3 = m.addVar(-2, 5, vtype=VDL.INTEGER); x4 = m.addVar(-2, 5)
x6 = m.addVar(-5, -2, vtype=VDL.SEMICONT); x7 = m.addVar(0, 5); x8 = m.addVar(-2, 20)
m.addConstr(-3.6 * x4 + x6 + 4 * x7 - 3.9 * x8 == 5.187810113064252)
m.addSOS(VDL.SOS_TYPE1, [x4, x1, x3], [1, 12, 14])
m.addGenConstrMax(x7, [b], constant=2.0); m.addGenConstrNorm(x8, [x1, x3, x4], 1.0)
m.setObjective(1.5 * x4 - 2.3 * x6 + 0.4 * x8 + 2.89 * b * b)
""", 0.4 * 2.812189886935748 / 3.9, id="scip-sos1-implied-cuts-norm"),
    # A concave objective maximised over one integer in [-6, 0] and free
    # columns: SCIP's root had no dual bound until the time limit (its
    # objective column free) and 70.606 was reported.  The optimum, at
    # x4 = -6, by the seven continuous QPs of the integer's values.
    pytest.param("""
lb = [-5, -1, -1, -5, -6, -VDL.INFINITY, -VDL.INFINITY, 0]
ub = [3, 1, 1, VDL.INFINITY, 0, 3, 10, 1]
x = [m.addVar(lb[j], ub[j], vtype=VDL.INTEGER if j == 4 else VDL.CONTINUOUS) for j in range(8)]
m.addRange(-6 * x[0] - 10 * x[3] + 2 * x[6] - 15 * x[1] + 2 * x[7] - 15 * x[5] + 10 * x[2], -10.936, -9.782624)
m.addConstr(-11 * x[2] + 15 * x[7] + 8 * x[4] + 14 * x[5] <= -16.02)
f = quicksum(a * v for a, v in zip([-2, 0, -2, 3, -2, 3, 3, 1], x))
m.setObjective(quicksum(a * v for a, v in zip([4, 18, -2, 0, 10, 12, -14, -20], x)) - f * f, VDL.MAXIMIZE)
""", 77.98397530864, id="scip-concave-objective-free-epigraph"),
    # A non-convex QCP asked for a gap of 0: SCIP's bound settled 1.3e-6
    # below the optimum it had found and the search ran to its time limit.
    # The optimum from pyscipopt alone (rows in another order).
    pytest.param("""
x0 = m.addVar(0, 6); x1 = m.addVar(-5, 1); x2 = m.addVar(0, 1); x3 = m.addVar(-1, 0)
m.addConstr(x3 + 5 * x0 <= 4.31); m.addConstr(-5 * x2 + x3 == -0.43); m.addConstr(-4 * x3 + x0 + 2 * x1 >= -3.7)
m.addQConstr(x1 + 3 * x2 - 3.9000000000000004 * x1 * x2 >= -2.89)
m.addQConstr(3.9000000000000004 * x3 * x3 <= 3.128)
m.addQConstr(-2.6 * x1 * x3 + 3.9000000000000004 * x0 * x3 <= -0.208)
m.setObjective(-2 * x0 + x1 - 5 * x2 + 4 * x3 + 3 * x1 * x3 + 3)
m.Params.NonConvex = 2; m.Params.MIPGap = 0
""", -1.40231218197, id="scip-gap-zero-spatial-bound-floor"),
    # An SOS1 set beside the absolute value of a semi-integer column and a
    # concave objective (SCIP without presolve): x3 = 10 (x2 = x0 = 0 by the
    # set), and x6 = (18.6 + 2.5 x4) / 3.1, whole as |x5| must be, at x4 = 0
    # only (x6 <= 7 keeps x4 <= 1.24): x5 = x6 = 6, w = 0, 23 + 8.4.  Once an
    # incumbent's cutoff made x3 nonzero, SCIP's SOS1 handler fixed x0 and x2
    # at 0 and the root was cut off at 10.03.
    pytest.param("""
x0 = m.addVar(0, 3, vtype=VDL.INTEGER); x2 = m.addVar(0, 3); x3 = m.addVar(-5, 10)
x4 = m.addVar(1, 7, vtype=VDL.SEMIINT); x5 = m.addVar(2, 7, vtype=VDL.SEMIINT); x6 = m.addVar(0, 7); w = m.addVar(0, 7)
m.addConstr(-4.4 * x0 + 1.2 * x2 + 2.5 * x4 - 3.1 * x6 == -18.6)
m.addSOS(VDL.SOS_TYPE1, [x3, x2, x0], [9, 12, 16])
m.addGenConstrAbs(x6, x5)
m.setObjective(2.3 * x3 + 1.4 * x6 - 0.64 * w * w, VDL.MAXIMIZE)
""", 31.4, id="scip-sos1-fixed-member-beside-abs"),
    # A concave MIQP maximised beside max, min and a semi-integer column
    # (SCIP without presolve): its optimum lies on the second row, tight to
    # 3e-15 at x = (3.7989964433, 3, 0, 3.7989964433, 3); SCIP's conflicts
    # from infeasible LPs cut it off and x2 = -2 was reported, -156.07.
    # Enumerated over x1 in 3..8, x2 in -2..5, x0's sign and the argument
    # max and min pick, each a concave QP (Clarabel): -142.9500994533.
    pytest.param("""
x0 = m.addVar(-5, 10); x1 = m.addVar(3, 8, vtype=VDL.SEMIINT); x2 = m.addVar(-2, 5, vtype=VDL.INTEGER)
x3 = m.addVar(-2, 15); x4 = m.addVar(-5, 10)
m.setObjective(2.1 * x3 - 6.61 * x0 * x0 - 1.8 * x0 * x2 - 6.17 * x1 * x1 + 3.8 * x1 * x2 - x2 * x2, VDL.MAXIMIZE)
m.addConstr(-1.3 * x1 <= -2.184938866961521)
m.addConstr(-3.8 * x1 + 3.3 * x2 + 4.4 * x3 - 4.7 * x4 <= -8.784415649340797)
m.addConstr(2.3 * x0 - 3.7 * x1 - 3.9 * x3 == -17.17839430933062)
m.addConstr(0.1 * x0 - 2.8 * x1 + 4.3 * x4 >= 3.349222949739063)
m.addGenConstrNorm(x3, [x0, x2], VDL.INFINITY); m.addGenConstrMin(x4, [x1, x0])
""", -142.9500994533, id="scip-infeasible-lp-conflicts-tight-row"),
    # A convex MIQP beside abs, or, max and a semi-integer column (SCIP
    # without presolve): its reduced-cost fixings cut off the root and
    # x1 = -0.112 was reported, 38.965.  Each choice of the discrete values
    # leaves 3.39 x1^2 + b x1 - 2.9 max(x1, x5), minimised in closed form on
    # both sides of x5: the best, x2 = 1, x3 = -4, x4 = -2, the rest 0, gives
    # x1 = -3.9 / 6.78.
    pytest.param("""
x0 = m.addVar(vtype=VDL.BINARY); x1 = m.addVar(-2, 5); x2 = m.addVar(0, 3, vtype=VDL.INTEGER)
x3 = m.addVar(-6, -2, vtype=VDL.SEMIINT); x4 = m.addVar(-5, 3, vtype=VDL.INTEGER); x5 = m.addVar(vtype=VDL.BINARY)
x6 = m.addVar(-2, 9); x7 = m.addVar(vtype=VDL.BINARY); x8 = m.addVar(-2, 5)
m.setObjective(-1.3 * x0 + 2.3 * x1 + 0.6 * x2 - 3.6 * x3 - 3.9 * x4 - 1.2 * x5 + 3.5 * x6 + 4.6 * x7 - 2.9 * x8
               + 3.39 * x1 * x1 + 1.6 * x1 * x2 - 5.08 * x1 * x5 + 2.56 * x2 * x2 + 1.92 * x2 * x5 + 4.36 * x5 * x5)
m.addConstr(1.8 * x2 - 4.2 * x4 - 1.9 * x6 == 2.6000000000000014)
m.addConstr(-3.4 * x3 - x4 - 1.8 * x5 <= 15.83596807499132)
m.addGenConstrAbs(x6, x3); m.addGenConstrOr(x7, [x0, x5]); m.addGenConstrMax(x8, [x1, x5])
""", 0.6 + 14.4 + 7.8 + 14.0 + 2.56 - 3.9 ** 2 / (4 * 3.39), id="scip-redcost-without-presolve"),
    pytest.param(cone_apex_beside("m.addGenConstrNorm(z, [k], 2.0)"), 0.0, id="scip-cone-apex-beside-norm"),
    pytest.param(cone_apex_beside("m.addGenConstrAbs(z, k)"), 0.0, id="scip-cone-apex-beside-abs"),
    # A member bounded at 1e5 keeps the set in SCIP's SOS1 kind.
    pytest.param(cone_apex_beside("m.addSOS(VDL.SOS_TYPE1, [k, z, m.addVar(0, 1e5)], [1, 2, 3])"), 0.0,
                 id="scip-cone-apex-beside-sos1"),
    # a = |y| = 2 and n = ||y|| with n fixed by a row at 5.6 / 2.8 (2 + 4e-16
    # in doubles): y = -2, worth 5.4.  x is 0 or within [2, 4], and the
    # piecewise-linear term falls from 6 at -3 to -5 at 2, then rises to -2
    # at 5: f(0) = -0.6, and on [2, 4] f is at most f(4) = -3, so x = 0 and
    # the optimum is 5.4 - 0.6 = 4.8.  SCIP's nonlinear propagation, leaving
    # the fixed a and n unrelaxed, cut off the root and reported 2.4 (x = 4).
    pytest.param("""
y = m.addVar(lb=-5, ub=3, obj=-2.7)
x = m.addVar(lb=2, ub=4, vtype=VDL.SEMICONT)
a = m.addVar(lb=-2, ub=5)
n = m.addVar(lb=-2, ub=5)
m.setPWLObj(x, [-3.0, 2.0, 5.0], [6.0, -5.0, -2.0])
m.addConstr(a == 2)
m.addConstr(0.2 * a - 2.8 * n == -5.2)
m.addGenConstrAbs(a, y)
m.addGenConstrNorm(n, [y], 2.0)
m.ModelSense = VDL.MAXIMIZE
""", 4.8, id="scip-nonlinear-fixed-bounds-unrelaxed"),
]


@pytest.mark.parametrize("body, optimum", KNOWN_OPTIMA)
def test_engine_answers_match_known_optimum(run_python, body, optimum):
    proc = run_python(HEADER + body + FOOTER)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    assert (status, objective) == (VDL.OPTIMAL, pytest.approx(optimum, abs=1e-6, rel=1e-8))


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


# Plain MILPs given as data, each with its optimum: the point's objective
# (the point meets every row within 1e-9 of its size).  Columns are
# name: (lower, upper, type), rows (coefficients, lower side, upper side).
# On the first, HiGHS's presolve at a restart of its search (taking x6,
# which its MIP scaling had narrowed to a width of 9.5e-7, as fixed at its
# lower bound) cut off the optimum and reported n44 = 5 (-46.941) optimal;
# its optimum comes from an
# exact rational LP at each integer point (n41 in -2..5, n44 in -5..11, n47 =
# 2 n41 - 4 by the first row).
RESTART = dict(
    columns={"x6": (-5, 3, "C"), "x12": (0, math.inf, "C"), "x20": (-math.inf, 5, "C"), "x25": (0, math.inf, "C"),
             "x29": (-5, 5, "C"), "n41": (-2, 5, "I"), "n44": (-math.inf, math.inf, "I"),
             "n47": (-math.inf, math.inf, "I")},
    rows=[({"n41": -2, "n47": 1}, -4, -4),
          ({"x12": -0.05273, "x20": -2578, "x25": -100.5, "x29": -3850}, -8313.044043713715, -8313.044043713715),
          ({"x6": -0.07512, "x12": 404000, "x25": 160800, "n47": 35950}, 1978013.1794125277, 1978013.1794125277),
          ({"x29": -0.02142, "n41": 26.6}, -0.19762732300042493, math.inf),
          ({"x20": 2.268, "x29": 10560, "n44": -21970}, -math.inf, -37012.65795399848)],
    objective={"x6": -11.046, "x29": -9.226, "n41": 5.951, "n44": 7.639, "n47": 1.467},
    point={"x6": 3.0, "x12": 0.0, "x20": -4.484942956716254, "x25": 13.195356994854029, "x29": 4.817946391726075,
           "n41": 0, "n44": 4, "n47": -4})
# Feasible (no objective): HiGHS (its presolve, and its root propagation)
# and SCIP's search without presolve called it infeasible, SCIP's presolve
# found the point.  Most columns are fixed; without them, or folded into
# one, the faults go.
FIXED_COLUMNS = dict(
    columns={"x0": (2.2544768961395505, 2.2544768961395505, "C"), "x2": (-2.0, 10.0, "I"), "x3": (-math.inf, 5.0, "C"),
             "x4": (3.0, 3.0, "I"), "x6": (0.0, 3.0, "C"), "x7": (4.0, 4.0, "I"), "x10": (0.0, 0.0, "I"),
             "x17": (-1.0, -1.0, "I"), "x19": (5.0, 5.0, "I"), "x20": (0.0, 0.0, "I"), "x22": (0.0, 5.0, "I"),
             "x23": (0.0, 0.0, "I"), "x24": (1.0, 1.0, "I"), "x25": (0.46255815746327084, 0.46255815746327084, "C"),
             "x29": (-math.inf, math.inf, "I"), "x31": (-1.0, -1.0, "I"), "x34": (0.0, 0.0, "I"),
             "x35": (-2.0, 5.0, "C"), "x36": (-5.0, -5.0, "I"), "x39": (4.0, 4.0, "I"), "x44": (4.0, 4.0, "I")},
    rows=[({"x0": 466700.0, "x3": -268000.0, "x6": 0.0201, "x10": 0.2118, "x19": -0.2327, "x29": 7.216,
            "x31": -2.888, "x39": 93.78}, -242695.05001898904, -241210.15794244455),
          ({"x4": -161200.0, "x6": -108.4, "x7": -0.883, "x19": 15.66, "x22": -3.264, "x34": -53430.0,
            "x39": -250.7}, -484567.62723818736, -484567.62723818736),
          ({"x6": 2171.0, "x20": -6233.0, "x22": 40.58}, 718.629576611749, 2471.75277825959),
          ({"x2": -0.03193, "x17": -28000.0, "x23": 13000.0, "x25": -0.2419, "x31": 119400.0, "x35": -1.571},
           -91397.98709459476, -91397.98709459476),
          ({"x6": -0.09678, "x7": -2454.0, "x24": -3696.0, "x25": -324.5, "x36": -0.02928, "x39": -148.2,
            "x44": -662400.0}, -2663854.7803305597, -2663854.7803305597)],
    objective={},
    point={"x0": 2.2544768961395505, "x2": 0.0, "x3": 5.0, "x4": 3.0, "x6": 0.27493762165452335, "x7": 4.0,
           "x10": 0.0, "x17": -1.0, "x19": 5.0, "x20": 0.0, "x22": 3.0, "x23": 0.0, "x24": 1.0,
           "x25": 0.46255815746327084, "x29": 6409.0, "x31": -1.0, "x34": 0.0, "x35": -1.3525131912933122,
           "x36": -5.0, "x39": 4.0, "x44": 4.0})


def linear_text(coefficients):
    return " + ".join("%r * %s" % (a, name) for name, a in coefficients.items()) or "0"


def model_text(columns, rows, objective):
    """The lines that build the model in the child's interpreter."""
    text = "".join("%s = m.addVar(%r, %r, vtype=%r)\n" % (name, max(lo, -1e100), min(hi, 1e100), vtype)
                   for name, (lo, hi, vtype) in columns.items())
    for coefficients, lo, hi in rows:
        if lo == hi:
            text += "m.addConstr(%s == %r)\n" % (linear_text(coefficients), lo)
        elif math.isinf(lo) or math.isinf(hi):
            text += "m.addConstr(%s %s %r)\n" % (linear_text(coefficients), ">=" if math.isinf(hi) else "<=",
                                                  hi if math.isinf(lo) else lo)
        else:
            text += "m.addRange(%s, %r, %r)\n" % (linear_text(coefficients), lo, hi)
    return text + "m.setObjective(%s)\n" % linear_text(objective)


@pytest.mark.parametrize("case", [pytest.param(RESTART, id="highs-restart-presolve-worse-optimum"),
                                  pytest.param(FIXED_COLUMNS, id="highs-and-scip-search-called-infeasible")])
def test_engine_answers_match_a_known_optimum(run_python, request, case):
    point = case["point"]
    for coefficients, lo, hi in case["rows"]:
        activity = sum(a * point[name] for name, a in coefficients.items())
        tolerance = 1e-9 * max(1.0, *(abs(side) for side in (lo, hi) if not math.isinf(side)))
        assert lo - tolerance <= activity <= hi + tolerance
    proc = run_python(HEADER + model_text(case["columns"], case["rows"], case["objective"]) + FOOTER)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    optimum = sum(c * point[name] for name, c in case["objective"].items())
    assert (status, objective) == (expected_status(request), pytest.approx(optimum, abs=1e-6))


# Generated MILPs written as LP files (their range rows as the equality rows
# and range columns vordalpy makes of them), each with its optimum: found by
# pyscipopt alone without presolve and by highspy alone on the rows as
# two-sided rows, whose points meet every row within 1e-11 of its size, or
# (without an objective) a point that meets every row within 1e-10.
MILP_FILES = pathlib.Path(__file__).parent / "data" / "milp"


@pytest.mark.parametrize("name, status, optimum", [
    # Two equality rows with coefficients from 0.09 to 9e5 (the larger case
    # of LONG_SIDES above): HiGHS's presolve and SCIP's called it infeasible
    # (SUBOPTIMAL on SCIP's point without presolve, as REFUTED_CLAIMS).
    pytest.param("milp_674.lp", VDL.SUBOPTIMAL, 0.0, id="highs-and-scip-presolve-called-infeasible"),
    # HiGHS's presolve called it infeasible; SCIP with its presolve then
    # reported a worse point (-489.166) optimal, SCIP without it the optimum.
    pytest.param("milp_2579.lp", VDL.SUBOPTIMAL, -487.5006762, id="highs-infeasible-scip-presolve-worse-optimum"),
    # HiGHS's presolve, reducing the range variables itself, cut off the
    # optimum: 18830.836 and 2.63455e14 were reported optimal.  The same rows
    # two-sided it solves right.
    pytest.param("milp_280.lp", VDL.OPTIMAL, 21959.5600551, id="highs-range-columns-worse-optimum"),
    pytest.param("milp_3912.lp", VDL.OPTIMAL, 2.66605708539e14, id="highs-range-columns-worse-optimum-large"),
])
def test_milp_files_reach_their_optimum(run_python, name, status, optimum):
    program = HEADER + "m = vp.read(%r, env)\nm.Params.TimeLimit = 20\n" % str(MILP_FILES / name) + FOOTER
    answer = json.loads(run_python(program).stdout.strip().splitlines()[-1])
    # Within the engines' default relative gap.
    assert answer == [status, pytest.approx(optimum, rel=1e-4, abs=1e-9)]


# Range variables of a MIP valued by hand: x + y + r1 = 7.5 with r1 in
# [0, 4.5], x - y + r2 = 1 with r2 in [0, 3]; maximising x + 2y over
# integers in [0, 10] gives (3, 4), so r1 = 0.5 and r2 = 2.  Every pool
# solution keeps its rows, with and without a callback reading the engine.
RANGE_VALUES = HEADER + """
x = m.addVar(ub=10, vtype=VDL.INTEGER); y = m.addVar(ub=10, vtype=VDL.INTEGER)
m.addRange(x + y, 3, 7.5); m.addRange(x - y, -2, 1)
m.setObjective(x + 2 * y, VDL.MAXIMIZE)
m.optimize(%s)
pool = []
for k in range(m.SolCount):
    m.Params.SolutionNumber = k
    pool.append([v.Xn for v in m.getVars()])
print(json.dumps([m.Status, [v.X for v in m.getVars()], [c.Slack for c in m.getConstrs()], pool]))
"""


@pytest.mark.parametrize("callback", ["None", "lambda model, where: None"], ids=["plain", "with-callback"])
def test_mip_range_variables_follow_their_rows(run_python, callback):
    status, x, slacks, pool = json.loads(run_python(RANGE_VALUES % callback).stdout.strip().splitlines()[-1])
    assert status == VDL.OPTIMAL
    assert x == pytest.approx([3, 4, 0.5, 2], abs=1e-9)
    assert slacks == pytest.approx([0, 0], abs=1e-9)
    assert pool and pool[0] == pytest.approx(x)
    for a, b, r1, r2 in pool:
        assert (a + b + r1, a - b + r2) == pytest.approx((7.5, 1), abs=1e-9)
        assert 0 <= r1 <= 4.5 and 0 <= r2 <= 3


def test_milp_called_infeasible_or_unbounded_is_settled(run_python):
    """HiGHS's presolve calls this MILP infeasible or unbounded.  It has a
    point (the generator's, every row met) and highspy alone finds its
    relaxation unbounded, so it is unbounded (a feasible MIP of rational
    data with an unbounded relaxation is): the second opinion's point and
    the relaxation's checked ray settle it."""
    program = HEADER + "m = vp.read(%r, env)\nm.Params.TimeLimit = 20\n" % str(MILP_FILES / "milp_969.lp") + FOOTER
    status, _ = json.loads(run_python(program).stdout.strip().splitlines()[-1])
    assert status == VDL.UNBOUNDED
