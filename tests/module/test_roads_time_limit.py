"""A solve that TimeLimit stops ends TIME_LIMIT on whichever road it was, never
NUMERIC, and the log names the reason of every change of road in words.

The models: a cone of a thousand members on the conic road; with a discrete
column the cone is SCIP's from the start (branch-and-bound), where SCIP's own
curvature check of a quadratic row (a dense eigendecomposition) once ran for
minutes past the limit; a convex QP that HiGHS calls infeasible, which goes
on to the next road.  Each
runs in its own process; the times are bench/roads_time_limit.py's."""
import json

import pytest
from test_engine_claims_refuted import qp_called_infeasible

PRELUDE = """
import json, re, sys
import numpy as np
import vordalpy as vp
from vordalpy import VDL
n, members_integer, time_limit, log = int(sys.argv[1]), sys.argv[2] == "1", float(sys.argv[3]), sys.argv[4]
rng = np.random.default_rng(7)
c, x0, r = rng.standard_normal(n), rng.standard_normal(n), 2.0
env = vp.Env(params={"OutputFlag": 1, "LogToConsole": 0, "LogFile": log})
m = vp.Model("cone", env)
x = m.addMVar(n, lb=-VDL.INFINITY)
y = m.addMVar(n, lb=-VDL.INFINITY)
t = m.addVar(lb=r, ub=r)
m.addConstr(y == x - x0)
m.addConstr(y @ y <= t * t)
objective = c @ x
if members_integer:
    # A binary that costs and constrains nothing makes the model a MIQCP.
    z = m.addVar(vtype=VDL.BINARY)
    m.addConstr(x[0] - z <= 1e3)
m.setObjective(objective)
m.Params.TimeLimit = time_limit
m.optimize()
env.dispose()
print(json.dumps([m.Status, m.SolCount, m.ObjVal if m.SolCount else None, float(c @ x0 - r * np.linalg.norm(c))]))
"""


def run_roads(run_python, tmp_path, members, integer, time_limit):
    log = tmp_path / "solve.log"
    script = tmp_path / "roads.py"
    script.write_text(PRELUDE)
    proc = run_python(f"import runpy, sys\nsys.argv = ['roads', '{members}', '{int(integer)}', '{time_limit}', "
                      f"{str(log)!r}]\nrunpy.run_path({str(script)!r}, run_name='__main__')")
    status, count, value, optimum = json.loads(proc.stdout.strip().splitlines()[-1])
    return status, count, value, optimum, log.read_text()


@pytest.mark.parametrize("members, integer, time_limit", [
    (1000, False, 1e-4),
    (1000, False, 0.3),
    (3000, True, 1e-4),
    (3000, True, 1.0),
])
def test_time_limit_ends_time_limit_on_every_road(run_python, tmp_path, members, integer, time_limit):
    from vordalpy import VDL
    status, count, value, optimum, log = run_roads(run_python, tmp_path, members, integer, time_limit)
    assert status in (VDL.TIME_LIMIT, VDL.OPTIMAL), log
    if status == VDL.OPTIMAL:
        assert value == pytest.approx(optimum, rel=1e-6)
    elif count:
        # A point reported at the limit passed the check: it is no better than the optimum.
        assert value >= optimum - 1e-6 * abs(optimum)


def test_a_large_cone_stays_on_the_conic_road(run_python, tmp_path):
    from vordalpy import VDL
    status, _, value, optimum, log = run_roads(run_python, tmp_path, 1000, False, 30.0)
    assert status == VDL.OPTIMAL and value == pytest.approx(optimum, rel=1e-6)
    assert "did not settle the model" not in log and "without a conic form" not in log


def test_every_change_of_road_says_why_in_words(run_python, tmp_path):
    # HiGHS calls this convex QP infeasible; its own rows refute that and the
    # next road solves it (optimum -16).
    log = tmp_path / "solve.log"
    proc = run_python("import vordalpy\nfrom vordalpy import VDL, quicksum\nINF = VDL.INFINITY\n"
                      f"m = vordalpy.Model(env=vordalpy.Env(params={{'LogToConsole': 0, 'LogFile': {str(log)!r}}}))\n"
                      + qp_called_infeasible([1] * 5, [1] * 5, "definite") + "m.optimize()\nprint(m.Status)\n")
    assert proc.stdout.split()[-1] == "2", log.read_text()
    handovers = [line for line in log.read_text().splitlines() if "did not settle the model" in line]
    assert handovers, log.read_text()
    for line in handovers:
        assert "(status" not in line
        reason = line.split("did not settle the model", 1)[1]
        assert any(c.isalpha() for c in reason.split(";")[0]), line


# A MIP with a callback is SCIP's; its presolve calls x + y == 7, x == y
# over integers infeasible, and HiGHS gives the second opinion.  A callback
# that sleeps past TimeLimit in the presolve leaves no time for that
# opinion: the claim is unchecked, and a feasible model that an engine
# wrongly called infeasible must not end INF_OR_UNBD so.
@pytest.mark.parametrize("sleep, time_limit, status", [(0.0, 30.0, "INFEASIBLE"), (1.0, 0.5, "TIME_LIMIT")])
def test_a_claim_left_unchecked_by_time_limit_ends_time_limit(run_python, sleep, time_limit, status):
    proc = run_python(f"""
import time
import vordalpy
from vordalpy import VDL
m = vordalpy.Model(env=vordalpy.Env(params={{"OutputFlag": 0}}))
x = m.addVar(vtype=VDL.INTEGER, ub=10)
y = m.addVar(vtype=VDL.INTEGER, ub=10)
m.addConstr(x + y == 7)
m.addConstr(x - y == 0)
m.setObjective(x + y, VDL.MAXIMIZE)
m.Params.TimeLimit = {time_limit}
slept = []
def sleep_in_presolve(model, where):
    if where == VDL.Callback.PRESOLVE and not slept:
        slept.append(True)
        time.sleep({sleep})
m.optimize(sleep_in_presolve)
print(m.Status, m.SolCount)
""")
    from vordalpy import VDL
    assert proc.stdout.split()[-2:] == [str(getattr(VDL, status)), "0"]
