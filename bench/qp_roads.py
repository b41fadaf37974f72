"""Which road a continuous convex QP should start on: HiGHS's active-set
method or the conic interior-point method, measured where the rule of
lib/solve/engine_choice.cpp (kInteriorFirstSize) draws its line.

For each QP and each way of solving it: the first optimize() and a
re-solve after a small change (one column's cost raised by 10 %, or one
row's right-hand side moved by 1 %), on one model, each model in a fresh
interpreter:

  highs    the default road below the size of the rule (HiGHS first);
           above it, a build from before the rule given as before=DIR
  conic    Method=2: the conic method first

The QPs (each with many active bounds or rows at its optimum):

  dense N      min 1/2 x'Qx + c'x over 0 <= x <= 1, Q = A'A / N + 0.01 I
               dense (A N x N normal), c normal times 2: most bounds active
  sparse N     the sqp workload of matrix_goals.py (convex_sparse.py): Q =
               F'F + 0.1 I sparse, 0 <= x <= 1, c = 1 but -1 at 2 %
  control N    the double integrator of conic_models.py over N steps: 3 N
               columns, 2 N equations and the speed's upper bounds

    PYTHONPATH=build/dev python bench/qp_roads.py [rounds] [before=DIR] [--cases dense500,control300]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

CASES = ["dense500", "dense1000", "dense1500", "sparse1500", "sparse3000", "sparse6000",
         "control300", "control600", "control2000"]


def build(model, kind, n):
    import numpy
    from vordalpy import VDL
    if kind == "control":
        import conic_models
        conic_models.vdl_control(model, conic_models.control(n), VDL)
        return lambda: model.getVars()[0]  # the change: see change()
    if kind == "dense":
        rng = numpy.random.default_rng(n)
        a = rng.normal(size=(n, n))
        q = a.T @ a / n + 0.01 * numpy.eye(n)
        c = 2.0 * rng.normal(size=n)
    else:
        import convex_sparse
        q, c = convex_sparse.sparse_qp(n)
    x = model.addMVar(n, lb=0.0, ub=1.0)
    model.setObjective(0.5 * (x @ q @ x) + c @ x, VDL.MINIMIZE)
    return None


def change(model, kind):
    """A small change: the largest column's cost up 10 % (the control QP:
    its final position's equation moved by 1 %)."""
    if kind == "control":
        row = model.getConstrs()[2]  # x[N, 0] == 10
        row.RHS = 0.99 * row.RHS
        return
    xs = model.getVars()
    values = model.getAttr("X", xs)
    j = max(range(len(xs)), key=lambda k: values[k])
    xs[j].Obj = 1.1 * xs[j].Obj if xs[j].Obj else 0.1


def child(case, method):
    import vordalpy
    kind = case.rstrip("0123456789")
    n = int(case[len(kind):])
    model = vordalpy.Model("qp", env=vordalpy.Env(params={"OutputFlag": 0, "Threads": 1}))
    build(model, kind, n)
    if method == "conic":
        model.Params.Method = 2
    model.update()
    begun = time.perf_counter()
    model.optimize()
    first = time.perf_counter() - begun
    objective = model.ObjVal if model.SolCount else None
    status = model.Status
    change(model, kind)
    begun = time.perf_counter()
    model.optimize()
    again = time.perf_counter() - begun
    return dict(first=first, again=again, status=[status, model.Status], objective=objective,
                cols=model.NumVars, rows=model.NumConstrs)


def run(case, method, path, timeout):
    env = dict(os.environ, PYTHONPATH=path + os.pathsep + os.environ.get("PYTHONPATH", ""))
    cmd = [sys.executable, os.path.abspath(__file__), "--child", case, method]
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return None
    lines = out.stdout.strip().splitlines()
    return json.loads(lines[-1]) if out.returncode == 0 and lines else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rounds", nargs="?", type=int, default=3)
    parser.add_argument("before", nargs="?", default=None)
    parser.add_argument("--cases", default=",".join(CASES))
    parser.add_argument("--timeout", type=float, default=600.0)
    parser.add_argument("--child", nargs=2)
    args = parser.parse_args()
    if args.child:
        print(json.dumps(child(*args.child)))
        return
    here = os.environ.get("PYTHONPATH", "").split(os.pathsep)[0]
    sides = [("default", "highs", here), ("Method=2", "conic", here)]
    if args.before:
        sides.append(("before the rule", "highs", args.before.split("=", 1)[1]))
    cases = args.cases.split(",")
    results = {(c, s[0]): [] for c in cases for s in sides}
    for _ in range(args.rounds):
        for case in cases:
            for label, method, path in sides:
                results[(case, label)].append(run(case, method, path, args.timeout))
    load = os.getloadavg()
    print(f"Rounds: {args.rounds}; load average at the end {load[0]:.1f}, {load[1]:.1f}, {load[2]:.1f}\n")
    print("| QP | columns + rows | road | first solve s | re-solve s | statuses | objective |")
    print("|---|---|---|---|---|---|---|")
    for case in cases:
        for label, _, _ in sides:
            done = [r for r in results[(case, label)] if r]
            if not done:
                print(f"| {case} | - | {label} | timeout | - | - | - |")
                continue
            first = statistics.median(r["first"] for r in done)
            again = statistics.median(r["again"] for r in done)
            size = done[0]["cols"] + done[0]["rows"]
            print(f"| {case} | {size:,} | {label} | {first:.3f} | {again:.3f} | {done[0]['status']} | "
                  f"{done[0]['objective']:.8g} |")


if __name__ == "__main__":
    main()
