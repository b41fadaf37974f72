"""The two engines side by side, and the road chosen for convex QCQPs.

1. The shared MILP models (MIPLIB instances) solved by HiGHS, the engine the
   library chooses for them, and by SCIP in the same run: objective, time and
   nodes side by side (the table in the README).  A MILP reaches SCIP only
   when the model has something HiGHS cannot take, so the SCIP run adds one
   idle column w in [0, 1] with the quadratic row w^2 <= 1; SCIP's presolve
   removes both before the search.

2. A continuous convex QCQP of growing size,
       min c'x  subject to  ||A_k x||^2 <= r_k (k = 1..4),  sum x = 1,  x >= 0,
   solved on the road the library chooses (SCIP's interior-point NLP path)
   and through SCIP's branch-and-bound (forced by one idle binary column).
   The chosen road must be the faster one at every size.

3. A TSP of 30 and 60 random cities with degree rows only, its subtours cut
   off by lazy rows from a MIPSOL callback: on SCIP (the road of a MIP with
   a callback), whose search takes the rows, and on HiGHS (the road when
   SCIP cannot be loaded, run in a process that cannot load it), which
   solves again with the rows added.  Rounds of HiGHS runs, lazy rows
   handed in and run time side by side; both must reach the same tour.

    python bench/engines.py [directory of .mps files] [time limit per solve, s] [--qcqp-only | --lazy-only]
"""
import pathlib
import sys
import time

import numpy as np

import vordalpy
from vordalpy import VDL

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "module"))
import callback_support  # noqa: E402  (the TSP with lazy subtour rows)

MILPS = ["egout", "flugpl", "gt2", "lseu", "p0548", "bell5", "dcmulti", "rgn"]
SIZES = [50, 200, 800, 3200]
CITIES = [30, 60]


def solve(model, limit):
    model.Params.OutputFlag = 0
    model.Params.TimeLimit = limit
    start = time.perf_counter()
    model.optimize()
    elapsed = time.perf_counter() - start
    objective = model.ObjVal if model.SolCount else float("nan")
    return objective, elapsed, int(model.NodeCount), model.Status


def milp_row(path, limit):
    highs = vordalpy.read(str(path))
    on_highs = solve(highs, limit)
    scip = vordalpy.read(str(path))
    w = scip.addVar(ub=1.0)
    scip.addQConstr(w * w <= 1.0)
    on_scip = solve(scip, limit)
    for m in (highs, scip):
        m.dispose()
    return on_highs, on_scip


def qcqp(n, seed, force_branch_and_bound):
    rng = np.random.default_rng(seed)
    m = vordalpy.Model()
    x = [m.addVar() for _ in range(n)]
    c = rng.uniform(-1.0, 1.0, n)
    m.setObjective(vordalpy.quicksum(float(c[j]) * x[j] for j in range(n)))
    m.addConstr(vordalpy.quicksum(x) == 1.0)
    for _ in range(4):
        rows = rng.normal(size=(20, n)) * (rng.random((20, n)) < 20.0 / n)
        q = rows.T @ rows
        i, j = np.nonzero(np.triu(q))
        terms = [float(q[a, b] * (1 if a == b else 2)) * x[a] * x[b] for a, b in zip(i, j)]
        uniform = np.full(n, 1.0 / n)
        m.addQConstr(vordalpy.quicksum(terms) <= 1.2 * float(uniform @ q @ uniform))  # the uniform point is inside
    if force_branch_and_bound:
        m.addVar(vtype=VDL.BINARY)
    return m


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    directory = pathlib.Path(args[0] if args else "/work/shared/data/models")
    limit = float(args[1]) if len(args) > 1 else 60.0

    if "--lazy-only" not in sys.argv:
        if "--qcqp-only" not in sys.argv:
            milp_table(directory, limit)
        qcqp_table(limit)
    if "--qcqp-only" not in sys.argv:
        lazy_tsp_table()


def milp_table(directory, limit):
    print("MILP models: HiGHS (chosen) and SCIP, time limit %g s each" % limit)
    print("%-9s %16s %9s %8s | %16s %9s %8s" % ("model", "HiGHS objective", "time s", "nodes", "SCIP objective",
                                                "time s", "nodes"))
    for name in MILPS:
        path = directory / (name + ".mps")
        if not path.exists():
            continue
        (h_obj, h_t, h_n, _), (s_obj, s_t, s_n, _) = milp_row(path, limit)
        print("%-9s %16.6f %9.3f %8d | %16.6f %9.3f %8d" % (name, h_obj, h_t, h_n, s_obj, s_t, s_n))


def qcqp_table(limit):
    print()
    print("Convex QCQP, 4 quadratic rows: interior-point path (chosen) and branch-and-bound")
    print("%6s %14s %9s | %14s %9s  %s" % ("n", "NLP objective", "time s", "B&B objective", "time s", "faster"))
    all_faster = True
    for n in SIZES:
        results = []
        for forced in (False, True):
            m = qcqp(n, seed=n, force_branch_and_bound=forced)
            results.append(solve(m, limit))
            m.dispose()
        (a_obj, a_t, _, _), (b_obj, b_t, _, _) = results
        faster = a_t <= b_t
        all_faster &= faster
        print("%6d %14.6f %9.3f | %14.6f %9.3f  %s" % (n, a_obj, a_t, b_obj, b_t, "NLP" if faster else "B&B"))
    print("chosen road faster at every size: %s" % ("yes" if all_faster else "NO"))


def lazy_tsp_table():
    print()
    print("TSP with lazy subtour rows: SCIP (chosen) and HiGHS re-solving (SCIP not loadable)")
    print("%6s %10s %6s %9s | %10s %6s %6s %9s  %s" % ("cities", "SCIP tour", "rows", "time s", "HiGHS tour",
                                                       "rounds", "rows", "time s", "same"))
    for n in CITIES:
        s_obj, _, s_rows, s_tour, s_t, _ = callback_support.solve_tsp(n)
        (h_obj, _, h_rows, h_tour, h_t, _), log = callback_support.on_highs_road("solve_tsp(%d, output=1)" % n)
        same = s_obj == h_obj and len(s_tour) == len(h_tour) == n
        rounds = int(log.split("Lazy constraints: ")[1].split()[0])
        print("%6d %10.0f %6d %9.3f | %10.0f %6d %6d %9.3f  %s" % (n, s_obj, s_rows, s_t, h_obj, rounds, h_rows, h_t,
                                                                 "yes" if same else "NO"))


if __name__ == "__main__":
    main()
