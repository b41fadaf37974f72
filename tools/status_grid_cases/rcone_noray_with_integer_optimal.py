"""Unbounded without a ray, beside one integer column: reported OPTIMAL.

Model: maximise w subject to w^2 <= y z, 0 <= y, 0 <= z <= 1, and an
integer column k in [0, 1] that appears nowhere else.

Right answer: UNBOUNDED.  With z = 1 and y = t^2, w = t holds for every t,
so the objective has no limit.  There is no improving ray (a direction with
dw > 0 needs dw^2 <= dy dz, and dz = 0 since z is bounded), which is why
the model is unbounded "without a ray"; NUMERIC would be a weak answer,
OPTIMAL is false.

vordalpy: without k the status is NUMERIC (a known weak answer); with k
(a MIQCP, on SCIP) it is OPTIMAL with w = 9999999998.68, y = 9.99999999736e19,
just under the 1e20 that the library never reports optimal.  Found by
tools/status_grid in every "unbounded (no ray)" cell where the model holds
an integer, SOS, semi-continuous or general constraint.
"""
import vordalpy as vp
from vordalpy import VDL

with vp.Env(params={"OutputFlag": 0}) as env, vp.Model(env=env) as m:
    w = m.addVar(lb=-VDL.INFINITY, name="w")
    y = m.addVar(lb=0.0, name="y")
    z = m.addVar(lb=0.0, ub=1.0, name="z")
    k = m.addVar(lb=0.0, ub=1.0, vtype=VDL.INTEGER, name="k")
    m.addQConstr(w * w - y * z <= 0)
    m.setObjective(w, VDL.MAXIMIZE)
    m.optimize()
    print("right: UNBOUNDED (NUMERIC weak); vordalpy:", m.Status,
          m.ObjVal if m.SolCount else None)
