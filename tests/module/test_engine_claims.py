"""Terminal claims of the engines checked before they become the model's
status: optima of models with an improving ray, internal limits of one road,
solve errors on certified-infeasible models, and HiGHS's QP solver on the
quadratic feasibility relaxations it fails.  Each case runs in its own
interpreter, so a crash or a hang fails one row."""
import json
import pathlib

import pytest

from vordalpy import VDL

# Each snippet builds `m` from `from vordalpy import *` names and `env`; the
# row gives the statuses that are right and the optimum where there is one.
PRELUDE = """
import json
from vordalpy import Env, Model, VDL, quicksum
env = Env(params={"OutputFlag": 0})
m = Model(env=env)
m.Params.TimeLimit = 20
INF = VDL.INFINITY
"""
REPORT = """
m.optimize()
print(json.dumps([m.Status, m.ObjVal if m.SolCount else None]))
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


@pytest.mark.parametrize("name", sorted(CASES))
def test_engine_claims_are_checked(run_python, name):
    build, statuses, optimum = CASES[name]
    proc = run_python(PRELUDE + build + REPORT)
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    assert status in statuses
    if optimum is not None:
        assert objective == pytest.approx(optimum, abs=1e-5)


CONSTRUCTED = """
import json, sys
sys.path.insert(0, {here!r})
import vordalpy
from constructed_support import constructed_case
env = vordalpy.Env(params={{"OutputFlag": 0}})
print(json.dumps({{seed: wrong for seed in {seeds!r} if (wrong := constructed_case(env, seed))}}))
"""


def wrong_outcomes(run_python, seeds):
    proc = run_python(CONSTRUCTED.format(here=str(pathlib.Path(__file__).parent), seeds=list(seeds)))
    return json.loads(proc.stdout.strip().splitlines()[-1])


# Models built with a known status (constructed_support.py): unbounded
# convex models with an improving ray, Farkas-certified infeasible LPs and
# MIPs, feasible models with a known point.
@pytest.mark.parametrize("first", range(0, 400, 100))
def test_constructed_models_get_their_known_status(run_python, first):
    assert wrong_outcomes(run_python, range(first, first + 100)) == {}


# Seeds that once failed: unbounded QCPs, SOCPs, MIQPs and MIQCPs that ran
# to the time limit in spatial branch-and-bound, infeasible MIPs that HiGHS
# left infeasible-or-unbounded, unbounded QPs whose rank-one Hessian HiGHS's
# QP solver called non-convex, bounded QPs it ended on NaN and called
# optimal at a worse point or unbounded.
@pytest.mark.parametrize("seed", [2, 11, 17, 19, 26, 28, 33, 49, 57, 60, 62, 142, 398, 584, 1072, 10079, 30919])
def test_constructed_models_that_once_failed(run_python, seed):
    assert wrong_outcomes(run_python, [seed]) == {}
