"""Claims that are checked cheaply and still checked: an infeasible LP proven
by HiGHS's own dual ray (verified here as a Farkas certificate, with numpy,
in either sign), a ray too weak to prove anything not reported as a proof,
an LP optimum whose duals leave a rounding-size reduced cost on a free
column certified on HiGHS's road, and warm re-solves after a right-hand
side change that give the cold solve's answer.  Each case runs in its own
interpreter; highspy (a development reference) gives the expected status
and optimum."""
import json

import pytest

pytestmark = pytest.mark.answers

PRELUDE = """
import json, pathlib
import numpy as np
import vordalpy as vp
from vordalpy import VDL
MODELS = pathlib.Path("/work/shared/data/models")
env = vp.Env(params={"OutputFlag": 0})
def solve_logged(m):
    log = pathlib.Path("solve.log")
    log.unlink(missing_ok=True)
    m.Params.LogFile = str(log)
    m.Params.LogToConsole = 0
    m.Params.OutputFlag = 1
    m.optimize()
    return log.read_text()
def cut_off(m, upper):
    x = m.getVars()
    m.addConstr(vp.quicksum(v.Obj * v for v in x if v.Obj) <= upper)
def farkas_margin(m, y):
    # The largest gap, over both signs of y, between what y'Ax can reach on
    # the rows' sides and what it must reach within the bounds: positive
    # proves that no point meets both.  Like the library, a term of A'y
    # within 1e-9 of the terms that make it counts as the rounding it is.
    a = m.getA().tocsr()
    lower = np.array([c.RHS if c.Sense != "<" else -np.inf for c in m.getConstrs()])
    upper = np.array([c.RHS if c.Sense != ">" else np.inf for c in m.getConstrs()])
    lb = np.array([v.LB for v in m.getVars()]); ub = np.array([v.UB for v in m.getVars()])
    lb[lb <= -1e30] = -np.inf; ub[ub >= 1e30] = np.inf
    best = -np.inf
    for sign in (1.0, -1.0):
        z = sign * np.asarray(y)
        r = a.T @ z
        r[np.abs(r) <= 1e-9 * (abs(a).T @ np.abs(z))] = 0.0
        with np.errstate(invalid="ignore"):
            rows_high = np.sum(np.where(z > 0, z * upper, np.where(z < 0, z * lower, 0.0)))
            cols_low = np.sum(np.where(r > 0, r * lb, np.where(r < 0, r * ub, 0.0)))
        scale = 1e-6 * (np.abs(z).sum() + np.abs(r).sum())
        if np.isfinite(rows_high) and np.isfinite(cols_low):
            best = max(best, cols_low - rows_high - scale)
    return best
"""

# name: (build of m, its right status from highspy or by hand)
INFEASIBLE_LPS = {
    # The optimum is 5501.85: the cut-off row leaves no point.  HiGHS's
    # presolved run ends infeasible without a ray of the user's LP.
    "25fv47 cut off": 'm = vp.read(str(MODELS / "25fv47.mps"), env); cut_off(m, 5000.0)',
    # x + y >= 2.001 with x, y <= 1: infeasible by 1e-3, found by presolve.
    "two bounded columns": """
m = vp.Model(env=env)
x = m.addVar(ub=1); y = m.addVar(ub=1); z = m.addVar(ub=5)
m.addConstr(x + y >= 2.001); m.addConstr(x - z <= 3)
m.setObjective(x + y + z)
""",
}


@pytest.mark.parametrize("name", INFEASIBLE_LPS)
def test_infeasible_lp_is_proven_by_a_checked_ray(run_python, name):
    out = run_python(PRELUDE + INFEASIBLE_LPS[name] + """
m.Params.Threads = 1
m.Params.InfUnbdInfo = 1
log = solve_logged(m)
print(json.dumps({"status": m.Status, "log": log, "margin": farkas_margin(m, m.FarkasDual),
                  "proof": m.FarkasProof}))
""").stdout
    result = json.loads(out.strip().splitlines()[-1])
    assert result["status"] == 3
    assert "Farkas certificate" in result["log"]
    # The ray proves it: no second solve of the model on the safer road.
    assert "safer road" not in result["log"]
    assert result["margin"] > 0 and result["proof"] > 0


def test_a_ray_that_proves_nothing_is_not_reported_as_a_proof(run_python):
    # Infeasible by 2.5e-6, within what violations of the feasibility
    # tolerance in every row and bound could bridge: HiGHS calls it
    # infeasible, but its ray is no certificate at that tolerance.
    out = run_python(PRELUDE + """
m = vp.Model(env=env)
x = m.addVar(ub=1); y = m.addVar(ub=1)
m.addConstr(x + y >= 2 + 2.5e-6)
m.Params.InfUnbdInfo = 1
log = solve_logged(m)
try:
    m.FarkasDual
    farkas = True
except vp.VordalError:
    farkas = False
print(json.dumps({"status": m.Status, "log": log, "farkas": farkas}))
""").stdout
    result = json.loads(out.strip().splitlines()[-1])
    assert not result["farkas"]
    assert "is a Farkas certificate" not in result["log"]
    assert "No checked Farkas certificate" in result["log"]


def test_free_column_rounding_is_certified_on_highs(run_python):
    highspy = pytest.importorskip("highspy")
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.readModel("/work/shared/data/models/etamacro.mps")
    h.run()
    optimum = h.getInfo().objective_function_value
    out = run_python(PRELUDE + """
m = vp.read(str(MODELS / "etamacro.mps"), env)
log = solve_logged(m)
print(json.dumps({"status": m.Status, "objective": m.ObjVal, "log": log}))
""").stdout
    result = json.loads(out.strip().splitlines()[-1])
    assert result["status"] == 2
    assert result["objective"] == pytest.approx(optimum, rel=1e-7)
    assert "Certificate:" in result["log"]
    assert "conic interior-point" not in result["log"] and "safer road" not in result["log"]


# model: rows whose right-hand side is moved, by what factor of their slack
# (0.5: the basis stays optimal; 2: past the row's slack, so the basis changes)
WARM = [("25fv47", 0.5), ("25fv47", 2.0), ("afiro", 0.5), ("afiro", 2.0), ("etamacro", 2.0)]


@pytest.mark.parametrize("name,factor", WARM)
def test_warm_resolve_after_a_rhs_change_matches_a_cold_solve(run_python, name, factor):
    out = run_python(PRELUDE + f"""
def changed(m, row, value):
    m.getConstrs()[row].RHS = value
name, factor = {name!r}, {factor!r}
m = vp.read(str(MODELS / (name + ".mps")), env)
m.optimize()
rows = m.getConstrs()
slack = [abs(c.Slack) if c.Sense != "=" else 0.0 for c in rows]
row = int(np.argmax(slack))
value = rows[row].RHS + (-1 if rows[row].Sense == "<" else 1) * factor * slack[row]
changed(m, row, value)
m.optimize()
warm = [m.Status, m.ObjVal if m.SolCount else None, m.IterCount]
cold = vp.read(str(MODELS / (name + ".mps")), env)
changed(cold, row, value)
cold.optimize()
print(json.dumps({{"warm": warm, "cold": [cold.Status, cold.ObjVal if cold.SolCount else None]}}))
""").stdout
    result = json.loads(out.strip().splitlines()[-1])
    warm, cold = result["warm"], result["cold"]
    assert warm[0] == cold[0]
    if cold[1] is not None:
        assert warm[1] == pytest.approx(cold[1], rel=1e-7, abs=1e-7)
    if factor < 1:
        assert warm[2] == 0  # the kept basis stays optimal
