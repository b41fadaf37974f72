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


def solve_pair(scale=1.0):
    """max x + y over binaries, one lazy row x + y <= 1 (times `scale`)
    handed in for a solution that takes both; presolve alone solves it.
    Returns (objective, status, MIPSOL events), or (error code, message,
    MIPSOL events) when the solve is refused; a run showing more than 20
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
                model.cbLazy(scale * x + scale * y <= scale)

    try:
        m.optimize(pair_row)
        result = (m.ObjVal, m.Status, len(shown))
    except vordalpy.VordalError as e:
        result = (e.errno, e.message, len(shown))
    m.dispose()
    return result


def on_highs_road(call):
    """The result of `call` (an expression over this module) in a new
    process whose library cannot load SCIP, and its standard output."""
    here = pathlib.Path(__file__).parent
    env = dict(os.environ, VDL_SCIP_LIBRARY=str(here / "no-such-libscip.so"),
               PYTHONPATH=os.pathsep.join([str(here)] + sys.path))
    code = f"import json, callback_support as s\nprint(json.dumps(s.{call}))"
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    *log, result = done.stdout.strip().splitlines()
    return json.loads(result), "\n".join(log)
