"""What the checks of an engine's claims cost: vordalpy against highspy 1.16.0
on the workloads where a claim is checked before it is reported.

  inflp     25fv47 with an objective cut-off row (cost row <= 5000, the
            optimum is 5501.85): INFEASIBLE, proven by a checked Farkas
            ray; goal <= 1.3
  infmip    lseu with a cut-off row (cost row <= 1100, the optimum is
            1120): INFEASIBLE after the second opinion; goal <= 1.5
  warm      a re-solve after one right-hand side change that leaves the
            basis optimal (0 simplex iterations): a random sparse LP of
            20,000 columns and 5,000 rows, and 25fv47; goal <= 1.1
  etamacro  the etamacro LP solved cold (its optimum is certified from
            HiGHS's duals, some of which leave a reduced cost of rounding
            size on a free column); no goal of its own

Every measurement runs in a fresh interpreter and times only the solve (the
model is read or built first); HiGHS runs on one thread on both sides
(Threads 1, threads 1).  Rounds are interleaved and the figures are medians.
Each side's answer (status, objective) is printed too, and a side whose
answer differs from the expected one is marked.

    pip install highspy==1.16.0
    PYTHONPATH=build/dev python bench/claim_checks.py [rounds] [--rows inflp,infmip,warm,etamacro]
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys

MODELS = next((p / "shared" / "data" / "models" for p in pathlib.Path(__file__).resolve().parents
               if (p / "shared" / "data" / "models").is_dir()), pathlib.Path("/work/shared/data/models"))

COMMON = """
import json, sys, time
import numpy as np
MODELS = sys.argv[1]
def cut_off(costs, upper):
    index = np.flatnonzero(costs)
    return index, np.asarray(costs)[index], upper
def random_lp(n, m, seed=1):
    # Eight entries per column, rows loose enough that the optimum is quick.
    rng = np.random.default_rng(seed)
    rows = rng.integers(0, m, size=8 * n)
    cols = np.repeat(np.arange(n), 8)
    import scipy.sparse as sp
    a = sp.csr_matrix((rng.uniform(0.1, 1.0, 8 * n), (rows, cols)), shape=(m, n))
    b = a @ np.ones(n) * 0.97 + rng.uniform(0.0, 1.0, m)
    return a, b, -rng.uniform(0.1, 1.0, n)
def report(seconds, status, objective=None, iterations=None):
    print(json.dumps({"time": seconds, "status": status, "objective": objective, "iterations": iterations}))
"""

VORDALPY = COMMON + """
import vordalpy as vp
env = vp.Env(params={"OutputFlag": 0, "Threads": 1})
STATUS = {2: "Optimal", 3: "Infeasible", 4: "Infeasible or unbounded", 5: "Unbounded", 12: "Numeric"}
def read(name, upper=None):
    m = vp.read(f"{MODELS}/{name}.mps", env)
    if upper is not None:
        x = m.getVars()
        index, values, upper = cut_off([v.Obj for v in x], upper)
        m.addConstr(vp.LinExpr(values.tolist(), [x[j] for j in index]) <= upper)
        m.update()
    return m
def timed(m):
    start = time.perf_counter()
    m.optimize()
    spent = time.perf_counter() - start
    report(spent, STATUS.get(m.Status, str(m.Status)), m.ObjVal if m.SolCount else None, int(m.IterCount))
def warm(m, constrs, rhs, slack):
    m.optimize()
    i = int(np.argmax(slack()))
    constrs[i].RHS = rhs[i] - 0.5 * slack()[i]
    timed(m)
row = sys.argv[2]
if row == "inflp":
    timed(read("25fv47", 5000.0))
elif row == "infmip":
    timed(read("lseu", 1100.0))
elif row == "etamacro":
    timed(read("etamacro"))
elif row == "warm25fv47":
    m = read("25fv47")
    c = m.getConstrs()
    m.optimize()
    rhs = np.array([r.RHS for r in c])
    slack = lambda: np.array([abs(r.Slack) if r.Sense != "=" else 0.0 for r in c])
    warm(m, c, rhs, slack)
elif row == "warmrandom":
    a, b, cost = random_lp(20_000, 5_000)
    m = vp.Model(env=env)
    x = m.addMVar(a.shape[1], ub=1.0)
    c = m.addConstr(a @ x <= b).tolist()
    m.setObjective(cost @ x)
    warm(m, c, b, lambda: b - a @ x.X)
"""

HIGHSPY = COMMON + """
import highspy
h = highspy.Highs()
h.setOptionValue("output_flag", False)
h.setOptionValue("threads", 1)
INF = highspy.kHighsInf
def read(name, upper=None):
    h.readModel(f"{MODELS}/{name}.mps")
    if upper is not None:
        index, values, upper = cut_off(h.getLp().col_cost_, upper)
        h.addRow(-INF, upper, len(index), index.astype(np.int32), values)
def timed():
    start = time.perf_counter()
    h.run()
    spent = time.perf_counter() - start
    info = h.getInfo()
    status = h.modelStatusToString(h.getModelStatus())
    objective = info.objective_function_value if status == "Optimal" else None
    report(spent, status, objective, int(max(info.simplex_iteration_count, 0)))
def warm(rhs, slack):
    h.run()
    i = int(np.argmax(slack()))
    h.changeRowBounds(i, h.getLp().row_lower_[i], rhs[i] - 0.5 * slack()[i])
    timed()
def row_slack():
    lp, activity = h.getLp(), np.array(h.getSolution().row_value)
    lower, upper = np.array(lp.row_lower_), np.array(lp.row_upper_)
    equal = lower == upper
    return np.where(equal, 0.0, np.minimum(np.where(upper < INF, upper - activity, np.inf),
                                           np.where(lower > -INF, activity - lower, np.inf)))
row = sys.argv[2]
if row == "inflp":
    read("25fv47", 5000.0); timed()
elif row == "infmip":
    read("lseu", 1100.0); timed()
elif row == "etamacro":
    read("etamacro"); timed()
elif row == "warm25fv47":
    read("25fv47")
    h.run()
    lp = h.getLp()
    # The side a change moves: the upper one, else the lower one (as vordalpy's RHS).
    rhs = np.where(np.array(lp.row_upper_) < INF, lp.row_upper_, lp.row_lower_)
    def warm_side(i, value):
        lower, upper = lp.row_lower_[i], lp.row_upper_[i]
        h.changeRowBounds(i, lower, value) if upper < INF else h.changeRowBounds(i, value, upper)
    slack = row_slack()
    i = int(np.argmax(slack))
    warm_side(i, rhs[i] - 0.5 * slack[i] if lp.row_upper_[i] < INF else rhs[i] + 0.5 * slack[i])
    timed()
elif row == "warmrandom":
    a, b, cost = random_lp(20_000, 5_000)
    n, m = a.shape[1], a.shape[0]
    h.addVars(n, np.zeros(n), np.ones(n))
    h.changeColsCost(n, np.arange(n, dtype=np.int32), cost)
    h.addRows(m, np.full(m, -INF), b, a.nnz, a.indptr[:-1].astype(np.int32), a.indices.astype(np.int32), a.data)
    warm(b, lambda: b - a @ np.array(h.getSolution().col_value))
"""

ROWS = {  # row: (what, expected status, goal)
    "inflp": ("infeasible LP, 25fv47 with a cut-off row", "Infeasible", 1.3),
    "infmip": ("infeasible MIP, lseu with a cut-off row", "Infeasible", 1.5),
    "warmrandom": ("warm re-solve after one RHS change, random LP 20,000 x 5,000", "Optimal", 1.1),
    "warm25fv47": ("warm re-solve after one RHS change, 25fv47", "Optimal", 1.1),
    "etamacro": ("etamacro LP, cold", "Optimal", None),
}


def measure(side, row):
    source = VORDALPY if side == "vordalpy" else HIGHSPY
    done = subprocess.run([sys.executable, "-c", source, str(MODELS), row], capture_output=True, text=True,
                          timeout=600)
    if done.returncode:
        raise RuntimeError(f"{side} on {row}: {done.stderr[-2000:]}")
    return json.loads(done.stdout.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("rounds", nargs="?", type=int, default=7)
    parser.add_argument("--rows", default=",".join(ROWS))
    args = parser.parse_args()
    rows = [r for r in args.rows.split(",") if r]
    unknown = set(rows) - set(ROWS)
    if unknown:
        parser.error(f"unknown rows: {', '.join(sorted(unknown))}")
    sides = ["vordalpy", "highspy"]
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores", flush=True)
    print("| workload | vordalpy (ms) | highspy (ms) | ratio | goal | iterations (ours / theirs) | answers |")
    print("|---|---|---|---|---|---|---|")
    for row in rows:
        what, expected, goal = ROWS[row]
        times = {side: [] for side in sides}
        last = {}
        for round_ in range(args.rounds):
            for side in (sides if round_ % 2 == 0 else sides[::-1]):
                result = measure(side, row)
                times[side].append(result["time"])
                last[side] = result
        ours, theirs = (statistics.median(times[side]) for side in sides)
        ratio = ours / theirs
        objectives = [last[side]["objective"] for side in sides]
        same = all(last[side]["status"] == expected for side in sides) and (
            None in objectives or abs(objectives[0] - objectives[1]) <= 1e-6 * max(1.0, abs(objectives[1])))
        answers = "same" if same else "DIFFER: " + "; ".join(f"{side} {last[side]['status']} {last[side]['objective']}"
                                                             for side in sides)
        met = "-" if goal is None else f"<= {goal} {'met' if ratio <= goal else 'NOT met'}"
        print(f"| {what} | {1000 * ours:.2f} | {1000 * theirs:.2f} | {ratio:.2f} | {met} | "
              f"{last['vordalpy']['iterations']} / {last['highspy']['iterations']} | {answers} |", flush=True)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
