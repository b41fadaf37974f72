"""Terminal claims of the engines checked before they become the model's
status: optima of models with an improving ray, internal limits of one road,
solve errors on certified-infeasible models, and HiGHS's QP solver on the
quadratic feasibility relaxations it fails.  Each case runs in its own
interpreter, so a crash or a hang fails one row."""
import json
import pathlib

import pytest

from vordalpy import VDL

pytestmark = pytest.mark.answers

# Each snippet builds `m` from `from vordalpy import *` names and `env`; the
# row gives the statuses that are right and the optimum where there is one.
PRELUDE = """
import json
import os
from vordalpy import Env, LinExpr, Model, VDL, quicksum
env = Env(params={"OutputFlag": 0})
m = Model(env=env)
# Longer on an instrumented build (tools/sanitizebuild), whose engines run several times slower.
m.Params.TimeLimit = 20 * float(os.environ.get("VORDAL_TEST_TIME_SCALE", 1))
INF = VDL.INFINITY
"""
REPORT = """
import time
begun = time.monotonic()
m.optimize()
print(json.dumps([m.Status, m.ObjVal if m.SolCount else None, time.monotonic() - begun, m.Params.TimeLimit]))
"""
UNBOUNDED = {VDL.UNBOUNDED, VDL.INF_OR_UNBD}
INFEASIBLE = {VDL.INFEASIBLE}

CASES = {
    # Unbounded convex QP: x grows along (1, 0) with y fixed at 0, the
    # objective falls by 4 per step.
    "qp-ray": ("""
x = m.addVar(lb=-INF); y = m.addVar(lb=-INF)
m.addConstr(x - y >= -3); m.addConstr(y == 0)
m.setObjective(y * y - 4 * x - 3 * y)
""", UNBOUNDED, None),
    # Unbounded SOCP: the ray x3 = t1 = t2 = s lowers the objective by s.
    "socp-ray": ("""
x = [m.addVar(lb=-INF) for _ in range(7)]
x[5].UB = 10
t1 = m.addVar(); t2 = m.addVar()
m.addConstr(-0.942 * x[5] + x[6] == -4.9052)
m.addQConstr(x[6] * x[6] + x[3] * x[3] + x[0] * x[0] <= t1 * t1)
m.addQConstr(x[3] * x[3] <= t2 * t2)
m.setObjective(-3 * x[3] + 3 * x[5] - 2 * x[6] + t1 + t2)
""", UNBOUNDED, None),
    # Unbounded SOCP whose only rays lie on the cone's boundary, (3, 4, 5)
    # lowering the objective by 0.5 per step: outside the inner polyhedral
    # cone |d_y1| + |d_y2| <= d_t, found through the huge point's direction.
    "socp-boundary-ray": ("""
y1 = m.addVar(lb=-INF); y2 = m.addVar(lb=-INF); t = m.addVar()
m.addQConstr(y1 * y1 + y2 * y2 <= t * t)
m.addConstr(y1 - y2 <= 1000)
m.setObjective(-3 * y1 - 4 * y2 + 4.9 * t)
""", UNBOUNDED, None),
    # Unbounded MIQP: feasible at (2, 1, -1); the ray (2, -1, -10) keeps u
    # at 13 and raises the objective by 5 per step.
    "miqp-ray": ("""
x0 = m.addVar(lb=-INF, vtype="I"); x1 = m.addVar(lb=-INF); x2 = m.addVar(lb=-INF, ub=0)
m.addConstr(x0 - 2 * x1 + 3 * x2 <= -3); m.addConstr(x0 + 2 * x1 <= 5)
m.addConstr(-6 * x0 - 2 * x1 - x2 == -13); m.addConstr(-3 * x0 - 2 * x1 - 3 * x2 >= -8)
u = 6 * x0 + 2 * x1 + x2
m.setObjective(-3 * x0 - x1 - x2 - u * u, VDL.MAXIMIZE)
""", UNBOUNDED, None),
    # Unbounded convex QCP (the interior-point path): the ray (1, 1, 0)
    # keeps (x - y)^2 at its value and lowers the objective by 2 per step.
    "qcp-ray": ("""
x = [m.addVar(lb=-INF) for _ in range(7)]
m.addConstr(x[0] - x[1] + x[2] <= 4)
m.addConstr(x[2] + x[3] == 1); m.addConstr(x[3] - x[4] >= -2); m.addConstr(x[4] <= 3)
m.addConstr(x[5] + x[6] == 2); m.addConstr(x[5] - x[6] == 0)
u = x[0] - x[1] + 2 * x[4]
m.addQConstr(u * u <= 65)
m.setObjective(-x[0] - x[1] + x[4] * x[4] + x[2])
""", UNBOUNDED, None),
    # Infeasible convex QCP: the disc x^2 + y^2 <= 65 misses x + y >= 20.
    "qcp-infeasible": ("""
x = [m.addVar(lb=-INF) for _ in range(7)]
m.addConstr(x[0] + x[1] >= 20); m.addConstr(x[2] + x[3] == 1); m.addConstr(x[3] - x[4] >= -2)
m.addConstr(x[4] <= 3); m.addConstr(x[5] + x[6] == 2); m.addConstr(x[5] - x[6] == 0)
m.addQConstr(x[0] * x[0] + x[1] * x[1] <= 65)
m.setObjective(x[0] + x[2] * x[2])
""", INFEASIBLE | {VDL.INF_OR_UNBD}, None),
    # Certified infeasible: twice the first row plus the second gives 0 >= 1
    # (multipliers (2, 1)).
    "lp-farkas-no-presolve": ("""
x = [m.addVar(lb=-INF) for _ in range(4)]
m.addConstr(3 * x[0] - x[1] + x[2] + 3 * x[3] <= 1)
m.addConstr(6 * x[0] - 2 * x[1] + 2 * x[2] + 6 * x[3] >= 3)
m.setObjective(-3 * x[0] - x[1] + 2 * x[2] - 3 * x[3])
m.Params.Presolve = 0
""", INFEASIBLE, None),
    # SOS1 over two variables fixed at non-zero values: no point.  The
    # free z keeps the model off HiGHS's big-M form, so SCIP solves it.
    "sos1-fixed-nonzero-scip": ("""
x = m.addVar(lb=1, ub=1); y = m.addVar(lb=2, ub=2); z = m.addVar(lb=-INF)
m.addSOS(VDL.SOS_TYPE1, [x, y, z], [1, 2, 3])
m.setObjective(x + y)
m.Params.Presolve = 0
""", INFEASIBLE, None),
    # Quadratic feasibility relaxations (HiGHS's QP solver): a sum of
    # squares is bounded below, so never unbounded; optimum 157.636.
    "feasrelax-quadratic-unbounded-claim": ("""
x0 = m.addVar(); x1 = m.addVar(lb=-2)
c0 = m.addConstr(-4 * x0 <= -5); c1 = m.addConstr(-2 * x0 >= 6)
m.setObjective(-5 * x0 - 2 * x1, VDL.MAXIMIZE)
m.feasRelax(1, False, [x1], [1.0], [4.0], [c0, c1], [2.0, 3.0])
""", {VDL.OPTIMAL}, 157.63636),
    # The active-set method cycles at 16.000002; optimum 16 (the row 0 >= 4
    # relaxed by 4).
    "feasrelax-quadratic-cycling": ("""
x0 = m.addVar(ub=4); x1 = m.addVar(ub=8); x2 = m.addVar(); x3 = m.addVar(ub=6)
m.addConstr(-2 * x0 + 4 * x2 <= 5); m.addConstr(-4 * x0 - 4 * x1 - x3 <= -10)
m.addConstr(-3 * x3 <= -12); m.addConstr(0 * x0 >= 4)
m.setObjective(-5 * x0 + 2 * x1 - 2 * x2 - x3)
m.feasRelaxS(1, False, False, True)
""", {VDL.OPTIMAL}, 16.0),
    # A feasible LP's relaxation: no violation needed, optimum 0.
    "feasrelax-quadratic-solve-error": ("""
x0 = m.addVar(); x1 = m.addVar(ub=6); x2 = m.addVar(lb=-1, ub=8); x3 = m.addVar(lb=-2, ub=5)
m.addConstr(-x2 - x3 >= -6); m.addConstr(x0 + 4 * x1 <= 12); m.addConstr(4 * x0 + 4 * x1 - x2 <= 19)
m.addConstr(-3 * x1 + 4 * x2 - x3 <= 10); m.addConstr(4 * x0 - 3 * x2 - x3 <= -1)
m.setObjective(2 * x0 - 4 * x1 - 4 * x2 - 4 * x3)
m.feasRelaxS(1, False, True, False)
""", {VDL.OPTIMAL}, 0.0),
}


# Claims at the edges of the engines' arithmetic: optima at their infinity,
# rays of rotated cones and non-convex objectives, Farkas tests of
# semi-continuous columns, levels of several objectives, integer lattices,
# MIPGap on SCIP and HiGHS with free or huge-bounded integer columns.
CASES.update({
    # The rays (k, 1, k^2) of x^2 <= u w lower u - x by k - 1 per step,
    # far from u = w where the inner cone |d_x| <= min(d_u, d_w) lies.
    "rotated-cone-ray-far-from-u-equal-w": ("""
x = m.addVar(lb=-INF); u = m.addVar(); w = m.addVar()
m.addQConstr(x * x <= u * w)
m.setObjective(u - x)
""", UNBOUNDED, None),
    # A maximised convex quadratic grows along y -> -inf.
    "nonconvex-maximised-square-free-below": ("""
y = m.addVar(lb=-INF, ub=2.5)
m.setObjective(y + 0.5 * y * y, VDL.MAXIMIZE)
""", UNBOUNDED, None),
    # The same beside a product with a column fixed at 0 and a semi-integer
    # column: SCIP's epigraph stopped at its infinity, 1e20, called optimal.
    "nonconvex-epigraph-at-engine-infinity": ("""
x0 = m.addVar(lb=0, ub=0, vtype=VDL.INTEGER); s = m.addVar(lb=2, ub=2, vtype=VDL.SEMIINT)
y = m.addVar(lb=-INF, ub=2.5)
m.setObjective(y + x0 * y + 0.5 * y * y, VDL.MAXIMIZE)
""", UNBOUNDED, None),
    # A product row holds y in the ray test, so nothing proves the model
    # unbounded; SCIP's optimum at its infinity is not reported.
    "nonconvex-optimum-at-engine-infinity-unproven": ("""
x0 = m.addVar(lb=0, ub=0, vtype=VDL.INTEGER); s = m.addVar(lb=2, ub=2, vtype=VDL.SEMIINT)
y = m.addVar(lb=-INF, ub=2.5); w = m.addVar(lb=-INF)
m.addQConstr(w * y <= 3)
m.setObjective(y + x0 * y + 0.5 * y * y, VDL.MAXIMIZE)
""", UNBOUNDED | {VDL.NUMERIC}, None),
    # Along d = (-2, 0, 0, 1) every row keeps its side and the objective
    # changes by -7 t + 4 t^2: unbounded.  SCIP stopped at x0 = -1385132,
    # x3 = 553603 (objective 1.38e12) and called it optimal; the direction
    # of that point moves the bounded x1 by 2e-6 too, which no direction can.
    "nonconvex-miqp-point-direction-is-a-ray": ("""
x0 = m.addVar(lb=-INF, ub=5, vtype=VDL.INTEGER)
x1 = m.addVar(lb=2, ub=3, vtype=VDL.SEMICONT)
x2 = m.addVar(lb=1, ub=4, vtype=VDL.SEMICONT)
x3 = m.addVar(lb=3, ub=INF, vtype=VDL.SEMICONT)
m.addConstr(-3 * x0 - 3 * x1 + x3 >= -7)
m.addConstr(-x0 + 2 * x1 + x2 + 2 * x3 >= 8)
m.addConstr(x0 - 3 * x1 - 2 * x3 <= -6)
m.addConstr(x0 - x1 - 3 * x3 <= -9)
m.setObjective(2 * x0 + 3 * x1 + x2 - 3 * x3 + 0.5 * (-4 * x0 * x0 - 70 * x0 * x1 - 20 * x0 * x3 - 52 * x1 * x1
               - 94 * x1 * x3 - 16 * x3 * x3 + 10 * x0 * x2 + 20 * x1 * x2 + 10 * x2 * x3), VDL.MAXIMIZE)
""", UNBOUNDED, None),
    # The range row leaves the semi-continuous x0 (0 or 2..3) only its zero,
    # where every row holds; x1 falls without limit.  A feasibility LP that
    # kept x0 within [2, 3] had a Farkas certificate.
    "semicontinuous-zero-in-feasibility-lp": ("""
x0 = m.addVar(lb=2, ub=3, vtype=VDL.SEMICONT); x1 = m.addVar(lb=-INF, vtype=VDL.INTEGER)
m.addRange(-4 * x0, -4.07, 0.18)
m.setObjective(-4 * x1)
""", UNBOUNDED, None),
    # The first level maximises objective 0 (y) by weight -1: y = 0, kept
    # within 1e-6, which bounds x at 5 in the second; y alone grows.
    "levels-negative-weight-bounds-the-next": ("""
x = m.addVar(ub=10); y = m.addVar()
m.addConstr(x - y <= 5); m.addQConstr(x * x <= 100)
m.ModelSense = VDL.MAXIMIZE
m.setObjectiveN(y + 0, 0, priority=1, weight=-1.0)
m.setObjectiveN(x + 0, 1, priority=0)
m.Params.FeasibilityTol = 1e-7
""", {VDL.OPTIMAL}, 0.0),
    # Objective 0 (x + y) runs last: the level before keeps y at 0.
    "levels-objective-0-runs-last": ("""
x = m.addVar(lb=-1, ub=1); y = m.addVar()
m.addQConstr(x * x <= 1)
m.ModelSense = VDL.MAXIMIZE
m.setObjectiveN(x + y, 0, priority=0)
m.setObjectiveN(-y, 1, priority=2)
""", {VDL.OPTIMAL}, 1.0),
    # The last level maximises -1 * (-y): y grows without limit.
    "levels-last-level-unbounded": ("""
x = m.addVar(lb=-1, ub=1); y = m.addVar()
m.addQConstr(x * x <= 1)
m.ModelSense = VDL.MAXIMIZE
m.setObjectiveN(-y, 0, priority=0, weight=-1.0)
m.setObjectiveN(x + 0, 1, priority=5)
""", {VDL.UNBOUNDED}, None),
    # A point of the model: x1 = 1 (the indicator off), x0 = 0, x4 = pwl(0)
    # = 1.5, x5 = 1 (4 * 1.5 - 3.2 <= 3.98).  HiGHS finds the first level's
    # optimum -4 at x1 = 0 on a point that breaks the row on x4 by 7e-6;
    # the kept row then leaves the second level no point.  Objective 0 is
    # the constant 2.
    "levels-later-level-without-point": ("""
x0 = m.addVar(lb=-5, ub=5); x1 = m.addVar(vtype=VDL.BINARY); x2 = m.addVar(vtype=VDL.BINARY)
x3 = m.addVar(ub=10); x4 = m.addVar(lb=-1, ub=8); x5 = m.addVar(vtype=VDL.BINARY); x6 = m.addVar(vtype=VDL.BINARY)
m.addConstr(4 * x4 - 3.2 * x5 <= 3.9835223501280526)
m.addGenConstrPWL(x0, x4, [1.0, 7.0, 8.0], [2.0, 5.0, 6.0])
m.addGenConstrIndicator(x1, False, 1.7 * x0 + 3.2 * x1 + 4.3 * x2 == 5.306)
m.setObjectiveN(LinExpr(2.0), 0, priority=2, weight=-1.0, abstol=0.0, reltol=0.0)
m.setObjectiveN(-1.4 * x1 + 2.0, 1, priority=2, weight=-1.0, abstol=0.0, reltol=0.0)
m.setObjectiveN(LinExpr(-1.0), 2, priority=0, weight=-0.5, abstol=1e-6, reltol=0.0)
""", {VDL.OPTIMAL, VDL.SUBOPTIMAL}, 2.0),
    # 4x - 6y is even for integers x and y: never -5.
    "integer-lattice-equation-parity": ("""
x = m.addVar(lb=-INF, vtype=VDL.INTEGER); y = m.addVar(lb=-INF, vtype=VDL.INTEGER); z = m.addVar(ub=10)
m.addConstr(4 * x - 6 * y == -5); m.addConstr(z + x <= 100); m.addConstr(x + y <= 1e6)
m.setObjective(-3 * y + z)
""", INFEASIBLE, None),
    # 0.5 x + 1.5 y takes multiples of 0.5: none within [0.2, 0.3].
    "integer-lattice-range-binary-fractions": ("""
x = m.addVar(lb=-INF, vtype=VDL.INTEGER); y = m.addVar(lb=-INF, vtype=VDL.INTEGER)
m.addRange(0.5 * x + 1.5 * y, 0.2, 0.3)
m.setObjective(x - y)
""", INFEASIBLE, None),
    # Decimals are binary fractions: 0.1 x + 0.2 y = 0.3 holds at (1, 1)
    # within the tolerance, the least x + y.
    "integer-lattice-decimals-feasible": ("""
x = m.addVar(vtype=VDL.INTEGER); y = m.addVar(vtype=VDL.INTEGER)
m.addConstr(0.1 * x + 0.2 * y == 0.3)
m.setObjective(x + y)
""", {VDL.OPTIMAL}, 2.0),
    # SCIP's gap limit is 0 unless MIPGap reaches it: at the default 1e-4
    # it stops at once (a gap of 6e-9), without it it branched for 15-30 s.
    "scip-stops-at-default-mipgap": ("""
m.Params.TimeLimit = 5
spec = [(-1, 7), (3, 10), (0, 10), (-1, 6), (0, 6), (0, 6)]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in spec]
m.addRange(-4 * x[3] - 2 * x[2] + 4 * x[1] + 4 * x[0] + 3 * x[5] - 3 * x[4], -9.41, -8.41)
m.addConstr(2 * x[5] + 3 * x[4] + 4 * x[3] == 37.89)
m.addConstr(-2 * x[4] + 5 * x[5] - 2 * x[3] - 4 * x[2] + 4 * x[0] <= -40.84)
m.addConstr(x[3] >= 3.91); m.addConstr(x[2] + 4 * x[4] - 3 * x[5] >= 23.89)
m.addQConstr(x[3] + x[3] * x[0] >= 12.493); m.addQConstr(-x[4] + x[3] * x[1] == 36.064)
m.setObjective(4 * x[0] - 5 * x[1] + x[4] - 4 * x[5] - 3 * x[0] * x[3] - 5, VDL.MAXIMIZE)
""", {VDL.OPTIMAL}, -59.37677),
    # An integer bound of 5e19 took HiGHS's bound on the objective to its
    # infinity: its LP relaxation ended "Empty" and RENS crashed; at 1e18 it
    # called 4.5 optimal.  The objective is 2z - 2k for k = x - y, with
    # w = 0.5 + 2z - 5k in [-4, 5]: best 13.5 at k = 3, z = 9.75, w = 5
    # (y = 2 holds the second row).
    "highs-integer-bound-5e19": ("""
x = m.addVar(lb=-INF, vtype=VDL.INTEGER); y = m.addVar(ub=5e19, vtype=VDL.INTEGER)
z = m.addVar(ub=10); w = m.addVar(lb=-4, ub=5)
m.addConstr(5 * x - 5 * y - 2 * z + w == 0.5); m.addConstr(-3 * x - 3 * w - 3 * y + 3 * z <= -5.6)
m.setObjective(2 * y - 2 * x + 2 * z, VDL.MAXIMIZE)
""", {VDL.OPTIMAL}, 13.5),
    "highs-integer-bound-1e18": ("""
x = m.addVar(lb=-INF, vtype=VDL.INTEGER); y = m.addVar(ub=1e18, vtype=VDL.INTEGER)
z = m.addVar(ub=10); w = m.addVar(lb=-4, ub=5)
m.addConstr(5 * x - 5 * y - 2 * z + w == 0.5); m.addConstr(-3 * x - 3 * w - 3 * y + 3 * z <= -5.6)
m.setObjective(2 * y - 2 * x + 2 * z, VDL.MAXIMIZE)
""", {VDL.OPTIMAL}, 13.5),
    # Bounds and sides from 1e20 on are infinite on every road, as HiGHS
    # and SCIP take them: these models are unbounded.
    "lp-bound-past-engine-infinity": ("""
x = m.addVar(ub=1e21)
m.setObjective(x, VDL.MAXIMIZE)
""", {VDL.UNBOUNDED}, None),
    "lp-side-past-engine-infinity": ("""
x = m.addVar(); y = m.addVar()
m.addConstr(x + y <= 1e21)
m.setObjective(x + y, VDL.MAXIMIZE)
""", {VDL.UNBOUNDED}, None),
    "mip-bound-past-engine-infinity": ("""
x = m.addVar(ub=1e21, vtype=VDL.INTEGER)
m.setObjective(x, VDL.MAXIMIZE)
""", {VDL.UNBOUNDED, VDL.INF_OR_UNBD}, None),
    # y grows without limit whatever x's bound: the ray keeps it.
    "lp-bound-past-engine-infinity-beside-a-ray": ("""
x = m.addVar(ub=1e21); y = m.addVar(lb=-INF)
m.addConstr(x - y <= 3)
m.setObjective(x + y, VDL.MAXIMIZE)
""", {VDL.UNBOUNDED}, None),
    # Four equations of 36 binaries (market split) beside a free integer
    # column: the search stops at its limit.
    "highs-free-integer-time-limit": ("""
import random
rng = random.Random(1)
x = [m.addVar(vtype=VDL.BINARY) for _ in range(36)]
free = m.addVar(lb=-INF, vtype=VDL.INTEGER)
for _ in range(4):
    a = [rng.randint(0, 99) for _ in x]
    m.addConstr(quicksum(c * v for c, v in zip(a, x)) == sum(a) // 2)
m.addConstr(free - x[0] >= 0)
m.setObjective(free)
m.Params.TimeLimit = 1
""", {VDL.TIME_LIMIT, VDL.OPTIMAL, VDL.INFEASIBLE}, None),
})


@pytest.mark.parametrize("name", sorted(CASES))
def test_engine_claims_are_checked(run_python, name):
    build, statuses, optimum = CASES[name]
    proc = run_python(PRELUDE + build + REPORT)
    status, objective, seconds, time_limit = json.loads(proc.stdout.strip().splitlines()[-1])
    assert status in statuses
    if optimum is not None:
        assert objective == pytest.approx(optimum, rel=1e-4, abs=1e-5)
    # The answer comes within the time limit (with room for a loaded machine).
    assert seconds < time_limit + 10


CONSTRUCTED = """
import json, sys
sys.path.insert(0, {here!r})
import vordalpy
from {module} import {case}
env = vordalpy.Env(params={{"OutputFlag": 0}})
print(json.dumps({{seed: wrong for seed in {seeds!r} if (wrong := {case}(env, seed))}}))
"""


def wrong_outcomes(run_python, seeds, module="constructed_support", case="constructed_case"):
    proc = run_python(CONSTRUCTED.format(here=str(pathlib.Path(__file__).parent), seeds=list(seeds), module=module,
                                         case=case))
    return json.loads(proc.stdout.strip().splitlines()[-1])


# Models built with a known status (constructed_support.py): unbounded
# convex models with an improving ray, Farkas-certified infeasible LPs and
# MIPs, feasible models with a known point.
@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 400, 100))
def test_constructed_models_get_their_known_status(run_python, first):
    assert wrong_outcomes(run_python, range(first, first + 100)) == {}


# Seeds that once failed: unbounded QCPs, SOCPs, MIQPs and MIQCPs that ran
# to the time limit in spatial branch-and-bound, infeasible MIPs that HiGHS
# left infeasible-or-unbounded, unbounded QPs whose rank-one Hessian HiGHS's
# QP solver called non-convex, bounded QPs it ended on NaN and called
# optimal at a worse point or unbounded, and an unbounded SOCP the conic
# method called infeasible on the reduced costs of its run-away point.
@pytest.mark.parametrize("seed", [2, 11, 17, 19, 26, 28, 33, 49, 57, 60, 62, 142, 398, 584, 1072, 10079, 30919,
                                  1008402])
def test_constructed_models_that_once_failed(run_python, seed):
    assert wrong_outcomes(run_python, [seed]) == {}


# Models built with a known status around the engines' edges
# (known_status_support.py): Farkas certificates over semi-continuous and
# semi-integer columns, semi columns left only their zero, rays of MIPs with
# bounds up to 5e19, of rotated cones and of non-convex objectives, and
# hierarchies of objectives with weights of either sign.
@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 600, 100))
def test_known_status_models_get_their_status(run_python, first):
    seeds = range(first, first + 100)
    assert wrong_outcomes(run_python, seeds, "known_status_support", "known_status_case") == {}


# 6216211: a MILP with a bound of 5e19 on which SCIP's LPs fail and HiGHS,
# its user's Presolve 0 already off, called the model without objectives
# infeasible: repeating that run is no second opinion.  9039538: a
# non-convex MIQP falling along d = (0, 9, 10, 0, 5, 0), which SCIP ended
# OPTIMAL at its gap limit; the ray search went round two vertices of the
# direction cone, past the falling directions between them.
@pytest.mark.parametrize("seed", [6216211, 9039538])
def test_known_status_models_that_once_failed(run_python, seed):
    assert wrong_outcomes(run_python, [seed], "known_status_support", "known_status_case") == {}

