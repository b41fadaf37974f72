"""Models for the callback tests: a TSP whose subtour rows come from cbLazy
(with its Held-Karp optimum known by dynamic programming), a knapsack with
cover cuts from cbCut, and running code on the HiGHS road, which a process
takes when SCIP cannot be loaded."""
import itertools
import json
import math
import os
import pathlib
import random
import subprocess
import sys

import vordalpy

CB = vordalpy.VDL.Callback


def cities(n, seed=7):
    rnd = random.Random(seed)
    return [(rnd.randint(0, 100), rnd.randint(0, 100)) for _ in range(n)]


def distance(p, q):
    return round(math.dist(p, q))


def held_karp(n, seed=7):
    """The shortest tour's length by dynamic programming over subsets."""
    d = [[distance(p, q) for q in cities(n, seed)] for p in cities(n, seed)]
    best = {(1 << k, k): d[0][k] for k in range(1, n)}
    for size in range(2, n):
        for subset in itertools.combinations(range(1, n), size):
            bits = sum(1 << k for k in subset)
            for k in subset:
                rest = bits & ~(1 << k)
                best[bits, k] = min(best[rest, j] + d[j][k] for j in subset if j != k)
    every = (1 << n) - 2
    return min(best[every, k] + d[k][0] for k in range(1, n))


def shortest_subtour(edges, n):
    neighbours = {i: [] for i in range(n)}
    for i, j in edges:
        neighbours[i].append(j)
        neighbours[j].append(i)
    unvisited, shortest = set(range(n)), list(range(n))
    while unvisited:
        stack = [unvisited.pop()]
        tour = list(stack)
        while stack:
            for k in neighbours[stack.pop()]:
                if k in unvisited:
                    unvisited.remove(k)
                    stack.append(k)
                    tour.append(k)
        if len(tour) < len(shortest):
            shortest = tour
    return shortest


def solve_tsp(n, seed=7, output=0, stop_after=None):
    """Degree rows only; every subtour of a new solution is cut off by a
    lazy row (the solve is stopped once stop_after rows are handed in).
    Returns (objective or None, status, lazy rows handed in, tour, run time
    in seconds, the length of the shortest subtour of each pool solution)."""
    points = cities(n, seed)
    m = vordalpy.Model("tsp")
    m.Params.OutputFlag = output
    m.Params.LazyConstraints = 1
    x = {(i, j): m.addVar(vtype="B", obj=distance(points[i], points[j]))
         for i, j in itertools.combinations(range(n), 2)}
    for i in range(n):
        m.addConstr(vordalpy.quicksum(x[min(i, j), max(i, j)] for j in range(n) if j != i) == 2)
    rows = []

    def subtour_rows(model, where):
        if where != CB.MIPSOL:
            return
        values = model.cbGetSolution(x)
        tour = shortest_subtour([e for e, v in values.items() if v > 0.5], n)
        if len(tour) < n:
            inside = [x[min(i, j), max(i, j)] for i, j in itertools.combinations(tour, 2)]
            model.cbLazy(vordalpy.quicksum(inside) <= len(tour) - 1)
            rows.append(len(tour))
            if len(rows) == stop_after:
                model.terminate()

    m.optimize(subtour_rows)
    def tour(attr):
        return shortest_subtour([e for e, v in x.items() if v.getAttr(attr) > 0.5], n)

    pool = []
    for k in range(m.SolCount):
        m.Params.SolutionNumber = k
        pool.append(len(tour("Xn")))
    result = (m.ObjVal if m.SolCount else None, m.Status, len(rows), tour("X") if m.SolCount else [], m.Runtime,
              pool)
    m.dispose()
    return result


def solve_pair():
    """max x + y over binaries, one lazy row x + y <= 1 handed in for a
    solution that takes both; presolve alone solves it.  Returns
    (objective, status, MIPSOL events); a run showing more than 20
    candidates is stopped."""
    m = vordalpy.Model("pair")
    m.Params.OutputFlag = 0
    m.Params.LazyConstraints = 1
    x, y = m.addVar(vtype="B", obj=1.0), m.addVar(vtype="B", obj=1.0)
    m.ModelSense = vordalpy.VDL.MAXIMIZE
    shown = []

    def pair_row(model, where):
        if where == CB.MIPSOL:
            shown.append(model.cbGetSolution([x, y]))
            if len(shown) > 20:
                model.terminate()
            elif sum(shown[-1]) > 1.5:
                model.cbLazy(x + y <= 1)

    m.optimize(pair_row)
    result = (m.ObjVal, m.Status, len(shown))
    m.dispose()
    return result


def in_new_process(call, scip=True):
    """The result of `call` (an expression over this module) in a new
    process, whose library cannot load SCIP unless `scip`, and its standard
    output."""
    here = pathlib.Path(__file__).parent
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(here)] + sys.path))
    if not scip:
        env["VDL_SCIP_LIBRARY"] = str(here / "no-such-libscip.so")
    code = f"import json, callback_support as s\nprint(json.dumps(s.{call}))"
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    *log, result = done.stdout.strip().splitlines()
    return json.loads(result), "\n".join(log)


def on_highs_road(call):
    """`call` in a new process that takes the HiGHS road (see in_new_process)."""
    return in_new_process(call, scip=False)


# ---- misbehaving callbacks -------------------------------------------------

class Stop(BaseException):
    """An exception outside the Exception hierarchy."""


def raising(kind):
    def action(model, c):
        raise kind()
    return action


def row(coefficient=1.0, rhs=None, sense="<"):
    """coefficient * x0 <= coefficient (x0 is binary, so the row cuts
    nothing off when it is taken), or with another right-hand side."""
    return lambda c: (coefficient * c.x[0], sense, coefficient if rhs is None else rhs)


def variables_of(which):
    """The actions that hand a callback method `which` variable (of another
    model, or removed before the solve) next to one of the model's own."""
    def pick(c):
        return [c.x[0], getattr(c, which)]
    return {
        f"cbGetSolution {which}": (CB.MIPSOL, lambda m, c: m.cbGetSolution(pick(c))),
        f"cbGetSolution {which} alone": (CB.MIPSOL, lambda m, c: m.cbGetSolution(getattr(c, which))),
        f"cbGetSolution {which} in a dict": (CB.MIPSOL, lambda m, c: m.cbGetSolution(dict(enumerate(pick(c))))),
        f"cbGetSolution {which} in a matrix": (CB.MIPSOL, lambda m, c: m.cbGetSolution(
            [vordalpy.MVar.fromlist([c.x[0]]), vordalpy.MVar.fromlist([getattr(c, which)])])),
        f"cbSetSolution {which}": (CB.MIPSOL, lambda m, c: m.cbSetSolution(pick(c), [1.0, 0.0])),
        f"cbSetSolution {which} in a dict": (CB.MIPSOL, lambda m, c: m.cbSetSolution(dict(enumerate(pick(c))),
                                                                                    {0: 1.0, 1: 0.0})),
        f"cbLazy {which}": (CB.MIPSOL, lambda m, c: m.cbLazy(vordalpy.quicksum(pick(c)) <= 2)),
        f"cbGetNodeRel {which}": (CB.MIPNODE, lambda m, c: m.cbGetNodeRel(pick(c))),
        f"cbCut {which}": (CB.MIPNODE, lambda m, c: m.cbCut(vordalpy.quicksum(pick(c)) <= 2)),
    }


def bad_rows(method, where):
    rows = {"coefficient 1e16": row(1e16), "coefficient 1e20": row(1e20), "coefficient 1e100": row(1e100),
            "coefficient inf": row(math.inf), "coefficient nan": row(math.nan, rhs=1.0),
            "rhs 1e20": row(rhs=1e20), "rhs -1e20": row(rhs=-1e20, sense=">"), "rhs inf": row(rhs=math.inf)}
    return {f"{method} {name}": (where, lambda m, c, r=r: getattr(m, method)(*r(c))) for name, r in rows.items()}


# What a callback does at every event of its `where` (raising) or at the
# first one (any other call, whose result or error is recorded); "after" runs
# once optimize has returned.
MISBEHAVIOURS = {
    **{f"raises {kind.__name__}": (CB.MIPSOL, raising(kind)) for kind in (ValueError, SystemExit, KeyboardInterrupt,
                                                                          Stop)},
    **variables_of("foreign"),
    **variables_of("removed"),
    **bad_rows("cbLazy", CB.MIPSOL),
    **bad_rows("cbCut", CB.MIPNODE),
    "terminate": (CB.MIPSOL, lambda m, c: m.terminate()),
    "addVar": (CB.MIPSOL, lambda m, c: m.addVar()),
    "addConstr": (CB.MIPSOL, lambda m, c: m.addConstr(c.x[0] <= 0)),
    "set UB": (CB.MIPSOL, lambda m, c: setattr(c.x[0], "UB", 0.0)),
    "update": (CB.MIPSOL, lambda m, c: m.update()),
    "remove": (CB.MIPSOL, lambda m, c: m.remove(c.x[0])),
    "optimize": (CB.MIPSOL, lambda m, c: m.optimize()),
    "dispose": (CB.MIPSOL, lambda m, c: m.dispose()),
    "cbGetSolution after optimize": ("after", lambda m, c: m.cbGetSolution(c.x)),
    "cbLazy after optimize": ("after", lambda m, c: m.cbLazy(c.x[0] <= 1)),
    "cbGet after optimize": ("after", lambda m, c: m.cbGet(CB.RUNTIME)),
}


def table_knapsack():
    """Two knapsack rows over 12 binaries, maximised, with lazy constraints
    on and the log written; a thirteenth variable removed before the solve.
    Returns the model, its variables, the removed one and the optimum found
    by enumeration."""
    rnd = random.Random(5)
    n = 12
    weights = [[rnd.randint(10, 60) for _ in range(n)] for _ in range(2)]
    profit = [w + rnd.randint(-5, 15) for w in weights[0]]
    capacity = [sum(w) // 3 for w in weights]
    m = vordalpy.Model("table")
    m.Params.LazyConstraints = 1
    x = [m.addVar(vtype="B", obj=p) for p in profit]
    removed = m.addVar(vtype="B")
    m.ModelSense = vordalpy.VDL.MAXIMIZE
    for w, cap in zip(weights, capacity):
        m.addConstr(vordalpy.quicksum(wi * xi for wi, xi in zip(w, x)) <= cap)
    m.update()
    m.remove(removed)
    optimum = max(sum(p for p, b in zip(profit, bits) if b) for bits in itertools.product((0, 1), repeat=n)
                  if all(sum(wi for wi, b in zip(w, bits) if b) <= cap for w, cap in zip(weights, capacity)))
    return m, x, removed, optimum


def outcome(result):
    """A call's result as JSON can hold it, or [type, errno, text] of what
    it raised."""
    try:
        value = result()
    except Exception as e:  # noqa: BLE001  (every kind is recorded)
        return [type(e).__name__, getattr(e, "errno", None), str(e)]
    return "ok" if value is None or isinstance(value, (float, list, dict)) else repr(value)


def misbehave(name):
    """Solves the table's knapsack with the callback of MISBEHAVIOURS[name].
    Returns the events of its where, what its first call gave (and whether a
    solution was pending after it), the types of the errors reported as
    unraisable, what was printed to sys.stderr, the log's lines about
    callback errors, and the solve's status, objective, optimum and
    variable count."""
    import io
    import types

    where, action = MISBEHAVIOURS[name]
    events, seen, reports = [], [], []
    log, printed, streams, hook = io.StringIO(), io.StringIO(), (sys.stdout, sys.stderr), sys.unraisablehook
    sys.stdout, sys.stderr = log, printed
    sys.unraisablehook = lambda info: reports.append(type(info.exc_value).__name__)
    try:
        m, x, removed, optimum = table_knapsack()
        other = vordalpy.Model("other")
        c = types.SimpleNamespace(x=x, removed=removed, foreign=other.addVar(vtype="B"))
        other.update()

        def callback(model, w):
            if w != where:
                return
            events.append(w)
            if name.startswith("raises"):
                action(model, c)
            elif len(events) == 1:
                seen.append(outcome(lambda: action(model, c)))
                seen.append(model._callback._setsol is not None)

        m.optimize(callback)
    finally:
        (sys.stdout, sys.stderr), sys.unraisablehook = streams, hook
    if where == "after":
        seen.append(outcome(lambda: action(m, c)))
    result = {"events": len(events), "seen": seen, "reports": reports, "printed": printed.getvalue(),
              "log": [line for line in log.getvalue().splitlines() if line.startswith("Callback errors")],
              "status": m.Status, "objective": m.ObjVal if m.SolCount else None, "optimum": optimum,
              "numvars": m.NumVars}
    m.dispose()
    other.dispose()
    return result


def misbehaving_table():
    """misbehave() of every case, in this process."""
    return {name: misbehave(name) for name in MISBEHAVIOURS}


def terminating_at(where, what):
    """A callback that records cbGet(what) at each event `where` and stops
    the run there, and the list it records into."""
    seen = []

    def on_event(model, at):
        if at == where:
            seen.append(model.cbGet(what))
            model.terminate()

    return on_event, seen
