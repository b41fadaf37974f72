"""max, infinity-norm and 2-norm results over a free argument: unbounded
models reported OPTIMAL (min is in min_free_argument_unbounded_optimal.py).

Models, each unbounded along a ray:
  1. maximise 4 b - 3 r, r = max(a, c, b, 0), a in [-1, 9], c in [-4, -1]
     integers, b a free integer: along b = r = t the objective is t.
  2. minimise -r, r = norm_inf(a, b), a, b free integers: along b = r = t
     the objective is -t.
  3. minimise -r, r = norm_2(a, b), a, b free integers: the same ray.

Right answer: UNBOUNDED for each (each ray keeps the constraint: the
result equals the growing argument).

vordalpy: 1. OPTIMAL 9 (Presolve 0; a = b = r = 9), 2. OPTIMAL 0 at the origin
(InfUnbdInfo 1), 3. INF_OR_UNBD here (weak), but OPTIMAL in the grid's larger
norm2/unbounded/100 and norm2/unbounded/109.  Found by tools/status_grid (max/unbounded/111,
norminf/unbounded/117, norm2/unbounded/100).
"""
import vordalpy as vp
from vordalpy import VDL

INF = VDL.INFINITY


def report(name, m):
    m.optimize()
    print(f"{name}: right UNBOUNDED; vordalpy:", m.Status, m.ObjVal if m.SolCount else None)


with vp.Env(params={"OutputFlag": 0}) as env:
    with vp.Model(env=env) as m:
        a = m.addVar(lb=-1, ub=9, vtype=VDL.INTEGER)
        c = m.addVar(lb=-4, ub=-1, vtype=VDL.INTEGER)
        b = m.addVar(lb=-INF, ub=INF, vtype=VDL.INTEGER)
        r = m.addVar(lb=3.0, ub=INF)
        m.addGenConstrMax(r, [a, c, b], constant=0.0)
        m.setObjective(4 * b - 3 * r, VDL.MAXIMIZE)
        m.Params.Presolve = 0
        report("max", m)
    for which in (VDL.INFINITY, 2.0):
        with vp.Model(env=env) as m:
            a = m.addVar(lb=-1e30, ub=1e30, vtype=VDL.INTEGER)
            b = m.addVar(lb=-INF, ub=INF, vtype=VDL.INTEGER)
            r = m.addVar(lb=-1e30, ub=INF)
            m.addGenConstrNorm(r, [a, b], which)
            m.setObjective(-r, VDL.MINIMIZE)
            m.Params.InfUnbdInfo = 1
            report(f"norm {which:g}", m)
