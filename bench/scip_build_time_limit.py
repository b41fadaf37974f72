"""How long optimize() takes to stop at TimeLimit 0.01 on a model of many
columns and one quadratic row, which goes to SCIP: building SCIP's problem
counts against the limit and stops when it is spent (the issue this guards:
56 s at 10^7 columns).  Model building in Python is not timed.

    python bench/scip_build_time_limit.py [columns ...]   (default 1e5 1e6 1e7)
"""
import sys

import vordalpy as vp
from bench_support import timed_optimize


def one(columns, row):
    m = vp.Model("wide")
    m.Params.OutputFlag = 0
    m.Params.TimeLimit = 0.01
    x = m.addMVar(columns, ub=1.0, obj=-1.0)
    m.addConstr(x[0] * x[0] + x[1] * x[1] <= 1.0 if row == "convex" else x[0] * x[1] >= 0.5)
    return timed_optimize(m)


def main():
    sizes = [int(float(a)) for a in sys.argv[1:]] or [100_000, 1_000_000, 10_000_000]
    print(f"{'columns':>10}  {'row':>9}  {'optimize s':>10}  status")
    for columns in sizes:
        for row in ("convex", "nonconvex"):
            spent, status = one(columns, row)
            print(f"{columns:>10}  {row:>9}  {spent:>10.2f}  {status}", flush=True)


if __name__ == "__main__":
    main()
