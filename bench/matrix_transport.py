"""The dense transportation LP of build_speed.py (tra-N: N sources, N sinks,
every pair a variable with a cost, one supply row per source and one demand
row per sink) written with matrix variables, timed against PyOptInterface's
and highspy's matrix building in the same run, from the empty model to the
finished one (vordalpy's time includes the model update).

vordalpy is timed twice: rows as sums of the matrix variable
(x.sum(axis=1) <= supply, the element road) and rows as one sparse matrix
product (A @ x.reshape(-1) <= b, the compact road); the objective is
C.ravel() @ x.reshape(-1) in both.  PyOptInterface: add_m_variables and
add_m_linear_constraints with the same sparse matrix.  highspy: addVars,
changeColsCost and addRows with the CSR arrays.  Target: ratio <= 1.0
against PyOptInterface.

PyOptInterface and highspy are benchmark-only dependencies:
    pip install --target /tmp/bench_deps pyoptinterface highspy
    PYTHONPATH=build/dev:/tmp/bench_deps python bench/matrix_transport.py
"""
import gc
import glob
import os
import time

import numpy as np
import scipy.sparse as sp

import vordalpy
from vordalpy import VDL

SIZES = (200, 500)
RUNS = 3


def transport(n):
    """Supplies, demands, the cost matrix and the stacked row matrix of the
    supply rows over the demand rows (variables in C order of (i, j))."""
    supply = np.array([10.0 + (7 * i) % 13 for i in range(n)])
    demand = np.array([5.0 + (11 * j) % 9 for j in range(n)])
    i, j = np.meshgrid(np.arange(n), np.arange(n), indexing="ij")
    cost = 1.0 + (i * 31 + j * 17) % 23
    rows = sp.vstack([sp.kron(sp.eye(n), np.ones((1, n))), sp.kron(np.ones((1, n)), sp.eye(n))], format="csr")
    return supply, demand, cost, rows


def vdl_sums(n):
    supply, demand, cost, _ = transport(n)
    env = vordalpy.Env(params={"OutputFlag": 0})
    m = vordalpy.Model("bench", env)
    x = m.addMVar((n, n))
    m.setObjective(cost.ravel() @ x.reshape(-1), VDL.MINIMIZE)
    m.addConstr(x.sum(axis=1) <= supply)
    m.addConstr(x.sum(axis=0) >= demand)
    m.update()
    return m, env


def vdl_matrix(n):
    supply, demand, cost, rows = transport(n)
    env = vordalpy.Env(params={"OutputFlag": 0})
    m = vordalpy.Model("bench", env)
    x = m.addMVar(n * n)
    m.setObjective(cost.ravel() @ x, VDL.MINIMIZE)
    m.addConstr(rows[:n] @ x <= supply)
    m.addConstr(rows[n:] @ x >= demand)
    m.update()
    return m, env


def vdl_dispose(built):
    m, env = built
    m.dispose()
    env.dispose()


def poi_setup():
    try:
        import highsbox
        from pyoptinterface import highs
    except ImportError:
        return False
    libs = glob.glob(os.path.join(highsbox.highs_dist_dir(), "lib", "libhighs.so*"))
    return bool(libs) and highs.load_library(libs[0])


def poi_matrix(n):
    import pyoptinterface as poi
    from pyoptinterface import highs
    supply, demand, cost, rows = transport(n)
    m = highs.Model()
    m.set_model_attribute(poi.ModelAttribute.Silent, True)
    x = m.add_m_variables(n * n, lb=0.0)
    m.set_objective(poi.ScalarAffineFunction(cost.ravel().tolist(), [v.index for v in x]),
                    poi.ObjectiveSense.Minimize)
    m.add_m_linear_constraints(sp.csr_array(rows[:n]), x, poi.Leq, supply)
    m.add_m_linear_constraints(sp.csr_array(rows[n:]), x, poi.Geq, demand)
    return m


def highs_matrix(n):
    import highspy
    supply, demand, cost, rows = transport(n)
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    total = n * n
    h.addVars(total, np.zeros(total), np.full(total, np.inf))
    h.changeColsCost(total, np.arange(total, dtype=np.int32), cost.ravel())
    lower = np.concatenate([np.full(n, -np.inf), demand])
    upper = np.concatenate([supply, np.full(n, np.inf)])
    h.addRows(2 * n, lower, upper, rows.nnz, rows.indptr[:-1].astype(np.int32), rows.indices.astype(np.int32),
              rows.data)
    return h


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
    builders = {"vordalpy sums": (vdl_sums, vdl_dispose), "vordalpy A @ x": (vdl_matrix, vdl_dispose)}
    if poi_setup():
        builders["PyOptInterface"] = (poi_matrix, None)
    else:
        print("PyOptInterface not found (see the module docstring)")
    try:
        import highspy  # noqa: F401
        builders["highspy"] = (highs_matrix, None)
    except ImportError:
        print("highspy not found (see the module docstring)")
    for n in SIZES:
        times = {name: best_time(build, n, dispose) for name, (build, dispose) in builders.items()}
        print(f"tra-{n}: " + ", ".join(f"{name} {t:.4f} s" for name, t in times.items()))
        for peer in ("PyOptInterface", "highspy"):
            if peer in times:
                print(f"  ratio to {peer}: " +
                      ", ".join(f"{name} {times[name] / times[peer]:.2f}" for name in times if name.startswith("vordalpy")))


if __name__ == "__main__":
    main()
