"""Continuous convex models whose optimum an engine once reported at a worse
point, or failed to report: second-order and rotated cones whose optimum the
interior-point method behind SCIP left at a cone's apex (where the gradient
of x'x - t^2 vanishes and its multipliers blow up), and convex QPs on which
HiGHS's active-set method ended suboptimal, NUMERIC or inaccurate.  Every
OPTIMAL now carries a certificate (a Lagrangian bound from the duals that
meets the objective), and cones are solved by the conic interior-point
method.  Each model is solved in its own process (a crash fails one row)
and checked against its optimum from cvxpy with Clarabel, or by hand."""
import json
import pathlib

import pytest

pytestmark = pytest.mark.answers

DATA = pathlib.Path(__file__).parent / "data" / "cones"

PRELUDE = """
import json
import vordalpy as vp
from vordalpy import VDL
INF = VDL.INFINITY
"""
NEW_MODEL = """
m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
"""
REPORT = """
m.Params.TimeLimit = 20
m.optimize()
print(json.dumps([m.Status, m.ObjVal if m.SolCount else None]))
"""

# name: (build, optimum).  By hand: min -3 x0 + 4 x1 + 2 t with |x| <= t <= 3
# is -5 t + 2 t = -9 at t = 3; the rotated cone x1^2 + x2^2 <= u w, u <= 1,
# min 3 x1 + 3 x2 + 2 u + 2 w is 4 a^2 - 6 a + 2 at u = 1, x = -a, least
# -0.25; min 3 x + x^2 / 2 + 2 over x in [-3, 0] is -2.5.
INLINE = {
    "cone apex, members bounded": ("""
x0 = m.addVar(lb=-5, ub=5); x1 = m.addVar(lb=-5, ub=5); t = m.addVar()
m.addConstr(x0 * x0 + x1 * x1 - t * t <= 0); m.addConstr(t <= 3)
m.setObjective(-3 * x0 + 4 * x1 + 2 * t)
""", -9.0),
    "cone apex, members free": ("""
x0 = m.addVar(lb=-INF); x1 = m.addVar(lb=-INF); t = m.addVar()
m.addConstr(x0 * x0 + x1 * x1 - t * t <= 0); m.addConstr(t <= 3)
m.setObjective(-3 * x0 + 4 * x1 + 2 * t)
""", -9.0),
    "rotated cone apex": ("""
x1 = m.addVar(lb=-INF); x2 = m.addVar(lb=-INF); u = m.addVar(); w = m.addVar()
m.addConstr(x1 * x1 + x2 * x2 - u * w <= 0); m.addConstr(u <= 1)
m.setObjective(3 * x1 + 3 * x2 + 2 * u + 2 * w)
""", -0.25),
    "rotated cone apex, fixed column": ("""
x = m.addVar(lb=-5, ub=5); w = m.addVar(lb=-5, ub=3); y = m.addVar(); z = m.addVar()
m.addConstr(-4 * w == -12); m.addConstr(-x >= -0.5); m.addConstr(5 * x <= 0); m.addConstr(0.5 * x >= -1.5)
m.addQConstr(x * x <= y * z); m.addConstr(z <= 2)
m.setObjective(3 * x + y + z)
""", -2.5),
    "two cones, one at its apex": ("""
spec = [(0, 10), (-INF, 5), (0, INF), (-1, 4), (-INF, 12), (-2, 7), (-INF, 2), (0, 9), (0, 9)]
x = [m.addVar(lb=lb, ub=ub) for lb, ub in spec]
m.addConstr(2 * x[0] - 2 * x[3] - 2 * x[2] == -11.96)
m.addQConstr(x[1] * x[1] + x[0] * x[0] + x[6] * x[6] - x[7] * x[7] <= 0)
m.addQConstr(x[0] * x[0] + x[5] * x[5] + x[3] * x[3] + x[1] * x[1] - x[8] * x[8] <= 0)
m.setObjective(6 * x[0] - 3 * x[1] - 3 * x[2] - 6 * x[4] - 6 * x[5] - 6 * x[7] + 4 * x[8]
               + 2 * x[3] * x[3] + 2 * x[7] * x[7] + x[2] * x[2] + 2 * x[8] * x[8])
""", -62.369715178557556),
    # x <= sqrt(2) y, so 2x - y - y^2 / 4 is at most (2 sqrt(2) - 1) y - y^2 / 4,
    # largest at y = 2 (2 sqrt(2) - 1): (2 sqrt(2) - 1)^2.  The method's duals
    # at its tolerance left a reduced cost of 7e-10 on x (no upper bound).
    "cone with a scaled member, concave objective": ("""
x = m.addVar(lb=-5); y = m.addVar()
m.addConstr(-2 * x <= 8.690911); m.addQConstr(0.5 * x * x <= y * y)
m.setObjective(2 * x - y - 0.25 * y * y, VDL.MAXIMIZE)
""", (2 * 2 ** 0.5 - 1) ** 2),
}

# file: optimum (all minimise but the last, maximised)
FILES = {
    "cone_wrong_optimum_a.lp": -40.03813,  # a cone reported at a worse point (-32.60)
    "cone_wrong_optimum_b.lp": -1.02226,   # (0.3667)
    "cone_wrong_optimum_c.lp": -0.035898,  # at the apex (-2.1e-5)
    "cone_wrong_optimum_d.lp": -12.83333,  # (-11.20)
    "socp_suboptimal_3644.lp": 8.476885054517203,     # (10.7434)
    "socp_suboptimal_9916.lp": -108.91357100018197,   # (-107.4586)
    "socp_time_limit_10148600.lp": 48.13699750595834,  # a quadratic objective and a cone: no answer in 20 s
    "qp_suboptimal_2284.lp": -80.70962047015843,      # HiGHS's QP method ended at 29.2405
    "qp_suboptimal_10161.lp": 2844.666405208696,      # (8455.66)
    "qp_numeric_1080.lp": -119.10571637945904,        # NUMERIC without a point
    "qp_numeric_5174.lp": -286.4232739002175,         # NUMERIC without a point
    "qp_inaccurate_4734.lp": -851.756572922919,       # 9e-6 relative off, its duals certify no optimum
    # Every row holds with slack 0.5 somewhere; the conic method stalled 0.009 off a quadratic row: NUMERIC
    "qcp_conic_stall.lp": 1071.2471807557179,
}

CASES = {name: build for name, (build, _) in INLINE.items()}
CASES.update({name: f"m = vp.read({str(DATA / name)!r}, vp.Env(params={{'OutputFlag': 0}}))\n" for name in FILES})
OPTIMA = {name: optimum for name, (_, optimum) in INLINE.items()}
OPTIMA.update(FILES)


@pytest.mark.parametrize("name", sorted(CASES))
def test_convex_optimum_is_the_certified_one(run_python, name):
    build = CASES[name]
    program = PRELUDE + ("" if build.startswith("m = vp.read") else NEW_MODEL) + build + REPORT
    status, objective = json.loads(run_python(program).stdout.strip().splitlines()[-1])
    assert status == 2  # OPTIMAL
    optimum = OPTIMA[name]
    assert objective == pytest.approx(optimum, rel=1e-6, abs=1e-6)
