"""Model building speed: the same models built with vordalpy and with
PyOptInterface over HiGHS, timed from the empty model to the finished one
(vordalpy's time includes the model update that applies the additions).

Models, two sizes each:
  fac-N  the facility-location model: N facilities on a grid of (N+1)^2
         customers, binary assignments, distance and big-M rows.  Its
         second-order cone rows are left out on both sides: HiGHS holds no
         quadratic constraints, so the model built is the linear MILP part.
  tra-N  a dense transportation LP: N sources, N sinks, every pair a
         variable with a cost, one supply row per source and one demand row
         per sink.

The vordalpy code is written as a user writes it with the API offered so
far: rows from the expression operators and quicksum handed to addLConstr,
objective coefficients through addVars (addConstr and setObjective arrive
separately).

PyOptInterface is a benchmark-only dependency, never one of the package:
    pip install --target /tmp/poi_deps pyoptinterface
    PYTHONPATH=/tmp/poi_deps:build/dev python bench/build_speed.py
Without it the script says so and times a plain HiGHS baseline instead:
the same rows handed to highspy in bulk arrays, when highspy is present.
"""
import gc
import glob
import math
import os
import sys
import time

import vordalpy
from vordalpy import VDL, quicksum

SIZES = {"fac": (25, 50), "tra": (200, 500)}
RUNS = 3


# ------------------------------------------------------------------ vordalpy

def vdl_model():
    env = vordalpy.Env(params={"OutputFlag": 0})
    return vordalpy.Model("bench", env), env


def vdl_fac(n):
    m, env = vdl_model()
    g, f_count = n, n
    big_m = 2 * math.sqrt(2.0)
    points = range(g + 1)
    y = m.addVars(f_count, 2, ub=1.0)
    s = m.addVars(points, points, f_count)
    z = m.addVars(points, points, f_count, vtype=VDL.BINARY)
    r = m.addVars(points, points, f_count, 2, lb=-VDL.INFINITY)
    d = m.addVar(obj=1.0)
    for i in points:
        for j in points:
            m.addLConstr(quicksum(z[i, j, f] for f in range(f_count)) == 1.0)
            for f in range(f_count):
                m.addLConstr(s[i, j, f] - d + big_m * z[i, j, f] == big_m)
                m.addLConstr(r[i, j, f, 0] + y[f, 0] == i / g)
                m.addLConstr(r[i, j, f, 1] + y[f, 1] == j / g)
    m.update()
    return m, env


def vdl_tra(n):
    m, env = vdl_model()
    supply, demand, cost = transport_data(n)
    x = m.addVars(n, n, obj=[cost(i, j) for i in range(n) for j in range(n)])
    for i in range(n):
        m.addLConstr(quicksum(x[i, j] for j in range(n)) <= supply[i])
    for j in range(n):
        m.addLConstr(quicksum(x[i, j] for i in range(n)) >= demand[j])
    m.update()
    return m, env


def vdl_dispose(built):
    m, env = built
    m.dispose()
    env.dispose()


# ----------------------------------------------------------- PyOptInterface

def poi_setup():
    try:
        import highsbox
        from pyoptinterface import highs
    except ImportError:
        return None
    libs = glob.glob(os.path.join(highsbox.highs_dist_dir(), "lib", "libhighs.so*"))
    if not libs or not highs.load_library(libs[0]):
        return None
    return highs


def poi_fac(n):
    import pyoptinterface as poi
    from pyoptinterface import highs
    m = highs.Model()
    m.set_model_attribute(poi.ModelAttribute.Silent, True)
    g, f_count = n, n
    big_m = 2 * math.sqrt(2.0)
    points = range(g + 1)
    y = m.add_variables(range(f_count), range(2), lb=0.0, ub=1.0)
    s = m.add_variables(points, points, range(f_count), lb=0.0)
    z = m.add_variables(points, points, range(f_count), domain=poi.VariableDomain.Binary)
    r = m.add_variables(points, points, range(f_count), range(2))
    d = m.add_variable(lb=0.0)
    m.set_objective(d, poi.ObjectiveSense.Minimize)
    for i in points:
        for j in points:
            m.add_linear_constraint(poi.quicksum(z[i, j, f] for f in range(f_count)), poi.Eq, 1.0)
            for f in range(f_count):
                m.add_linear_constraint(s[i, j, f] - d + big_m * z[i, j, f], poi.Eq, big_m)
                m.add_linear_constraint(r[i, j, f, 0] + y[f, 0], poi.Eq, i / g)
                m.add_linear_constraint(r[i, j, f, 1] + y[f, 1], poi.Eq, j / g)
    return m


def poi_tra(n):
    import pyoptinterface as poi
    from pyoptinterface import highs
    m = highs.Model()
    m.set_model_attribute(poi.ModelAttribute.Silent, True)
    supply, demand, cost = transport_data(n)
    x = m.add_variables(range(n), range(n), lb=0.0)
    m.set_objective(poi.quicksum(cost(i, j) * x[i, j] for i in range(n) for j in range(n)),
                    poi.ObjectiveSense.Minimize)
    for i in range(n):
        m.add_linear_constraint(poi.quicksum(x[i, j] for j in range(n)), poi.Leq, supply[i])
    for j in range(n):
        m.add_linear_constraint(poi.quicksum(x[i, j] for i in range(n)), poi.Geq, demand[j])
    return m


# ------------------------------------------------------ plain HiGHS baseline

def highs_setup():
    try:
        import highspy
    except ImportError:
        return None
    return highspy


def highs_model():
    import highspy
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    return h


def highs_rows(h, rows):
    """rows: list of (indices, values, lower, upper), added in one call."""
    import numpy as np
    starts, index, value, lower, upper = [], [], [], [], []
    for ind, val, lo, hi in rows:
        starts.append(len(index))
        index.extend(ind)
        value.extend(val)
        lower.append(lo)
        upper.append(hi)
    h.addRows(len(rows), np.array(lower), np.array(upper), len(index), np.array(starts, dtype=np.int32),
              np.array(index, dtype=np.int32), np.array(value))


def highs_fac(n):
    import numpy as np
    h = highs_model()
    g, f_count = n, n
    big_m = 2 * math.sqrt(2.0)
    p = g + 1
    ny, ns = 2 * f_count, p * p * f_count
    y0, s0, z0, r0, d = 0, ny, ny + ns, ny + 2 * ns, ny + 4 * ns
    total = d + 1
    lb = np.zeros(total)
    ub = np.full(total, math.inf)
    ub[y0:s0] = 1.0
    ub[z0:r0] = 1.0
    lb[r0:d] = -math.inf
    cost = np.zeros(total)
    cost[d] = 1.0
    h.addVars(total, lb, ub)
    h.changeColsCost(total, np.arange(total, dtype=np.int32), cost)
    h.changeColsIntegrality(ns, np.arange(z0, r0, dtype=np.int32), np.ones(ns, dtype=np.uint8))
    rows = []
    for i in range(p):
        for j in range(p):
            k = (i * p + j) * f_count
            rows.append((list(range(z0 + k, z0 + k + f_count)), [1.0] * f_count, 1.0, 1.0))
            for f in range(f_count):
                rows.append(([s0 + k + f, d, z0 + k + f], [1.0, -1.0, big_m], big_m, big_m))
                rows.append(([r0 + 2 * (k + f), y0 + 2 * f], [1.0, 1.0], i / g, i / g))
                rows.append(([r0 + 2 * (k + f) + 1, y0 + 2 * f + 1], [1.0, 1.0], j / g, j / g))
    highs_rows(h, rows)
    return h


def highs_tra(n):
    import numpy as np
    h = highs_model()
    supply, demand, cost = transport_data(n)
    total = n * n
    h.addVars(total, np.zeros(total), np.full(total, math.inf))
    h.changeColsCost(total, np.arange(total, dtype=np.int32),
                     np.array([cost(i, j) for i in range(n) for j in range(n)]))
    rows = [(list(range(i * n, (i + 1) * n)), [1.0] * n, -math.inf, supply[i]) for i in range(n)]
    rows += [(list(range(j, total, n)), [1.0] * n, demand[j], math.inf) for j in range(n)]
    highs_rows(h, rows)
    return h


# -------------------------------------------------------------------- timing

def transport_data(n):
    supply = [float(10 + (7 * i) % 13) for i in range(n)]
    demand = [float(5 + (11 * j) % 9) for j in range(n)]
    return supply, demand, lambda i, j: float(1 + (i * 31 + j * 17) % 23)


def best_time(build, n, dispose=None):
    times = []
    for _ in range(RUNS):
        gc.collect()
        start = time.perf_counter()
        built = build(n)
        times.append(time.perf_counter() - start)
        if dispose:
            dispose(built)
        del built
    return min(times)


def main():
    if poi_setup():
        peer_name, peers = "PyOptInterface", {"fac": poi_fac, "tra": poi_tra}
    elif highs_setup():
        print("PyOptInterface is not installed: comparing with a plain HiGHS array baseline")
        peer_name, peers = "HiGHS arrays", {"fac": highs_fac, "tra": highs_tra}
    else:
        sys.exit("Neither PyOptInterface nor highspy is installed: nothing to compare with")
    ours = {"fac": vdl_fac, "tra": vdl_tra}
    print(f"{'model':<10}{'vordalpy s':>12}{peer_name + ' s':>20}{'ratio':>8}")
    for kind, sizes in SIZES.items():
        for n in sizes:
            t_ours = best_time(ours[kind], n, vdl_dispose)
            t_peer = best_time(peers[kind], n)
            print(f"{kind}-{n:<6}{t_ours:>12.3f}{t_peer:>20.3f}{t_ours / t_peer:>8.2f}")


if __name__ == "__main__":
    main()
