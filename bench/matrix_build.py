"""Matrix building speed and memory: Model.addMVar of 10^6 variables and
Model.addMConstr of a random sparse A (10^5 x 10^5, 10^6 stored entries),
against highspy's own bulk calls (addVars, addRows with the same CSR arrays)
in the same run.  vordalpy's times include the model update that applies the
additions to the stored model.  Target: time ratio <= 1.5 for both.

The same rows written as a comparison, addConstr(A @ x <= b), take the
compact road of the matrix expressions (one sparse matrix, no expression per
row); target: at most 1.2 times the direct addMConstr of the same A.

A quadratic objective written setObjective(x @ Q @ x) for a random sparse Q
(10^5 x 10^5, 10^6 stored entries) takes the compact road of MQuadExpr (one
COO matrix between two variable vectors) and is timed, with the update,
against highspy's passHessian of the same matrix (its lower triangle of
Q + Q', column-wise, prepared before the clock starts); target: ratio <= 2.0.

Each case runs in a fresh interpreter so that its peak resident memory is its
own; the peak growth over the state before the call is reported per
variable or per stored entry.

highspy is a benchmark-only dependency, never one of the package:
    pip install --target /tmp/highspy_deps highspy
    PYTHONPATH=build/dev:/tmp/highspy_deps python bench/matrix_build.py
"""
import json
import os
import subprocess
import sys
import time

NVARS = 10 ** 6
ROWS = COLS = 10 ** 5
NNZ = 10 ** 6
RUNS = 3


def peak_rss():
    """The process's peak resident set so far, in bytes."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


def reset_peak():
    """Lowers the recorded peak to the current resident set (Linux)."""
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")


def random_csr():
    import numpy
    import scipy.sparse
    rng = numpy.random.default_rng(0)
    A = scipy.sparse.random(ROWS, COLS, density=NNZ / (ROWS * COLS), format="csr", random_state=rng)
    A.sort_indices()
    return A.astype(numpy.float64)


def vdl_model():
    import vordalpy
    env = vordalpy.Env(params={"OutputFlag": 0})
    return vordalpy.Model("bench", env)


def case_vdl_vars():
    import numpy
    m = vdl_model()
    ub = numpy.full(NVARS, 10.0)
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    m.addMVar(NVARS, ub=ub)
    m.update()
    return time.perf_counter() - start, peak_rss() - before, NVARS


def vdl_rows(add):
    import numpy
    A = random_csr()
    m = vdl_model()
    x = m.addMVar(COLS, ub=10.0)
    m.update()
    rhs = numpy.ones(ROWS)
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    add(m, A, x, rhs)
    m.update()
    return time.perf_counter() - start, peak_rss() - before, A.nnz


def case_vdl_rows():
    return vdl_rows(lambda m, A, x, rhs: m.addMConstr(A, x, "<", rhs))


def case_vdl_compact_rows():
    return vdl_rows(lambda m, A, x, rhs: m.addConstr(A @ x <= rhs))


def case_vdl_quad_objective():
    Q = random_csr()
    m = vdl_model()
    x = m.addMVar(COLS, ub=10.0)
    m.update()
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    m.setObjective(x @ Q @ x)
    m.update()
    return time.perf_counter() - start, peak_rss() - before, Q.nnz


def highs_model():
    import highspy
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    return h


def case_highs_vars():
    import numpy
    h = highs_model()
    lb, ub = numpy.zeros(NVARS), numpy.full(NVARS, 10.0)
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    h.addVars(NVARS, lb, ub)
    return time.perf_counter() - start, peak_rss() - before, NVARS


def case_highs_rows():
    import numpy
    A = random_csr()
    h = highs_model()
    h.addVars(COLS, numpy.zeros(COLS), numpy.full(COLS, 10.0))
    lower, upper = numpy.full(ROWS, -numpy.inf), numpy.ones(ROWS)
    indptr, indices = A.indptr.astype(numpy.int32), A.indices.astype(numpy.int32)
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    h.addRows(ROWS, lower, upper, A.nnz, indptr[:-1], indices, A.data)
    return time.perf_counter() - start, peak_rss() - before, A.nnz


def case_highs_hessian():
    import highspy
    import numpy
    import scipy.sparse
    Q = random_csr()
    h = highs_model()
    h.addVars(COLS, numpy.zeros(COLS), numpy.full(COLS, 10.0))
    # The objective x'Qx is 1/2 x'Hx with H = Q + Q', of which HiGHS takes
    # the lower triangle column by column.
    H = scipy.sparse.tril(Q + Q.T, format="csc")
    H.sort_indices()
    start_arr, index = H.indptr.astype(numpy.int32), H.indices.astype(numpy.int32)
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    h.passHessian(COLS, H.nnz, highspy.HessianFormat.kTriangular, start_arr, index, H.data)
    return time.perf_counter() - start, peak_rss() - before, Q.nnz


CASES = {"vdl_vars": case_vdl_vars, "vdl_rows": case_vdl_rows, "vdl_compact_rows": case_vdl_compact_rows,
         "vdl_quad_objective": case_vdl_quad_objective, "highs_vars": case_highs_vars,
         "highs_rows": case_highs_rows, "highs_hessian": case_highs_hessian}


def run_case(name):
    """The best of RUNS fresh interpreters: (seconds, peak bytes, count)."""
    results = []
    for _ in range(RUNS):
        proc = subprocess.run([sys.executable, __file__, name], capture_output=True, text=True,
                              env=dict(os.environ), check=False)
        if proc.returncode != 0:
            return None, proc.stderr.strip().splitlines()[-1] if proc.stderr else "failed"
        results.append(json.loads(proc.stdout.splitlines()[-1]))
    return min(results), None


def main():
    try:
        import highspy  # noqa: F401
        have_highs = True
    except ImportError:
        have_highs = False
        print("highspy not found: only vordalpy's own numbers (see the module docstring)")
    print(f"{'case':<28}{'seconds':>10}{'peak MB':>10}{'bytes/item':>12}")
    times = {}
    for name in CASES:
        if name.startswith("highs") and not have_highs:
            continue
        result, error = run_case(name)
        if result is None:
            print(f"{name:<28}failed: {error}")
            continue
        seconds, peak, count = result
        times[name] = seconds
        print(f"{name:<28}{seconds:>10.3f}{peak / 2 ** 20:>10.1f}{peak / count:>12.1f}")
    for what in ("vars", "rows"):
        if "vdl_" + what in times and "highs_" + what in times:
            ratio = times["vdl_" + what] / times["highs_" + what]
            print(f"time ratio {what}: {ratio:.2f} (target <= 1.5)")
    if "vdl_quad_objective" in times and "highs_hessian" in times:
        ratio = times["vdl_quad_objective"] / times["highs_hessian"]
        print(f"time ratio setObjective(x @ Q @ x) / passHessian: {ratio:.2f} (target <= 2.0)")
    if "vdl_compact_rows" in times and "vdl_rows" in times:
        ratio = times["vdl_compact_rows"] / times["vdl_rows"]
        print(f"time ratio addConstr(A @ x <= b) / addMConstr: {ratio:.2f} (target <= 1.2)")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        print(json.dumps(CASES[sys.argv[1]]()))
    else:
        main()
