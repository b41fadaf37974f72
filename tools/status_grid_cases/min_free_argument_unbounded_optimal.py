"""r = min(a, b) with b free: an unbounded model reported OPTIMAL.

Model: minimise 2 b - r subject to r = min(a, b), a in [lo, 0], b and r
free (continuous; an integer b gives the same).

Right answer: UNBOUNDED.  Along the ray b = r = -t (a fixed, t >= -a) the
constraint holds (r = min(a, -t) = -t) and the objective is 2(-t) - (-t) = -t,
falling without limit.

vordalpy: OPTIMAL -50000 at b = r = -50000 for a in [-3, 0] (a point of the
ray, not an optimum), and OPTIMAL 0 for a fixed at 0.  With the constant 0
in place of a the status is INF_OR_UNBD (weak, not false).  Found by
tools/status_grid in the cell min x unbounded (ray) (e.g. min/unbounded/1).
"""
import vordalpy as vp
from vordalpy import VDL

with vp.Env(params={"OutputFlag": 0}) as env:
    for lo in (-3.0, 0.0):
        with vp.Model(env=env) as m:
            a = m.addVar(lb=lo, ub=0.0, name="a")
            b = m.addVar(lb=-VDL.INFINITY, name="b")
            r = m.addVar(lb=-VDL.INFINITY, name="r")
            m.addGenConstrMin(r, [a, b])
            m.setObjective(2.0 * b - r, VDL.MINIMIZE)
            m.optimize()
            print(f"a in [{lo}, 0]: right UNBOUNDED; vordalpy:", m.Status,
                  m.ObjVal if m.SolCount else None)
