"""How long optimize() takes past its TimeLimit on models that change road or
that SCIP solves by branch-and-bound with a large cone, and how long a cone
model with free columns written with lb=-1e20 takes beside the same model
with -INFINITY (they are one model on every road).  The goals: every line
within the TimeLimit plus a second; the two cone lines alike.  Model building
in Python is not timed.

    python bench/roads_time_limit.py [members ...]   (default 3000 6000 20000)

The cone: min c'x with ||x - x0|| <= 2 (y = x - x0, y'y <= t^2, t fixed),
one binary beside it for branch-and-bound (SCIP's curvature check of a cone
of n members was a dense n x n eigendecomposition that no time limit stops:
8 minutes at 20,020 members).
"""
import sys

import numpy as np
import vordalpy as vp
from bench_support import timed_optimize
from vordalpy import VDL


def cone(members, lb, integer, time_limit):
    rng = np.random.default_rng(9)
    c, x0 = rng.standard_normal(members), rng.standard_normal(members)
    m = vp.Model("cone", env=vp.Env(params={"OutputFlag": 0}))
    m.Params.Threads = 1
    m.Params.TimeLimit = time_limit
    x = m.addMVar(members, lb=lb)
    y = m.addMVar(members, lb=lb)
    t = m.addVar(lb=2.0, ub=2.0)
    m.addConstr(y == x - x0)
    m.addConstr(y @ y <= t * t)
    if integer:
        z = m.addVar(vtype=VDL.BINARY)
        m.addConstr(x[0] - z <= 1e3)
    m.setObjective(c @ x)
    return timed_optimize(m)


def main():
    sizes = [int(float(a)) for a in sys.argv[1:]] or [3000, 6000, 20000]
    print(f"{'model':>34}  {'members':>8}  {'TimeLimit':>9}  {'optimize s':>10}  status")
    for lb in (-1e20, -VDL.INFINITY):
        spent, status = cone(200, lb, False, 20.0)
        print(f"{'cone, free columns lb=%g' % lb:>34}  {200:>8}  {20.0:>9}  {spent:>10.3f}  {status}", flush=True)
    for members in sizes:
        for integer, time_limit in ((False, 2.0), (True, 2.0)):
            spent, status = cone(members, -VDL.INFINITY, integer, time_limit)
            kind = "cone with a binary (SCIP B&B)" if integer else "cone (conic, then SCIP)"
            print(f"{kind:>34}  {members:>8}  {time_limit:>9}  {spent:>10.2f}  {status}", flush=True)


if __name__ == "__main__":
    main()
