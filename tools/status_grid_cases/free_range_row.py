"""A range row with both sides infinite: optimize() raises on HiGHS's road
and calls a feasible model INFEASIBLE on SCIP's.

Model: maximise x, x in [-3, 3], and the row -1e25 <= 2x <= 1e25 (addRange
documents -1e25 or below and 1e25 or above as infinite, so the row holds
for every x; 1e30 and VDL.INFINITY give the same).

Right answer: OPTIMAL 3 at x = 3 (the row is free; continuous or integer x).

vordalpy: VordalError "HiGHS refused the model" on every road tried
(InfUnbdInfo 0 or 1, integer or continuous x).  Found by tools/status_grid
as range/optimal/114 (a random range row drawn with both sides infinite).

Second model (SCIP, for its quadratic row): maximise x + z with x an integer
in [-3, 3], y in [0, 1], z free, z^2 <= y and the row -1e30 <= x + y <= 1e30.
Right answer: OPTIMAL 4 at x = 3, y = 1, z = 1.  vordalpy: INFEASIBLE, with
Presolve 1 and 0 (the grid's abs/noray/101 was called INFEASIBLE the same way).
"""
import vordalpy as vp
from vordalpy import VDL

with vp.Env(params={"OutputFlag": 0}) as env:
    for side in (1e25, VDL.INFINITY):
        with vp.Model(env=env) as m:
            x = m.addVar(lb=-3.0, ub=3.0, name="x")
            m.addRange(2.0 * x, -side, side)
            m.setObjective(x, VDL.MAXIMIZE)
            try:
                m.optimize()
                got = (m.Status, m.ObjVal if m.SolCount else None)
            except vp.VordalError as e:
                got = f"VordalError: {e}"
            print(f"sides +-{side:g}: right OPTIMAL 3; vordalpy:", got)

    with vp.Model(env=env) as m:
        x = m.addVar(lb=-3.0, ub=3.0, vtype=VDL.INTEGER, name="x")
        y = m.addVar(lb=0.0, ub=1.0, name="y")
        z = m.addVar(lb=-VDL.INFINITY, name="z")
        m.addRange(x + y, -1e30, 1e30)
        m.addQConstr(z * z <= y)
        m.setObjective(x + z, VDL.MAXIMIZE)
        m.optimize()
        print("with a quadratic row: right OPTIMAL 4; vordalpy:", m.Status, m.ObjVal if m.SolCount else None)
