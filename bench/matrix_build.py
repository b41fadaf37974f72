"""Matrix building against HiGHS's own bulk calls, in one run.

Workloads (vordalpy's times include the model update that applies the
additions to the stored model; highspy's arrays are made before its clock
starts, except where the row says otherwise):

  vars      10^6 variables: Model.addMVar + update against Highs.addVars
  rows      a random 10^5 x 10^5 CSR matrix with 10^6 stored entries:
            Model.addMConstr against Highs.addRows of the same arrays
  compact   the same rows as addConstr(A @ x <= b), against Highs.addRows
  qobj      a dense 1000 x 1000 Q: Model.setMObjective(Q) against
            Highs.passHessian, whose lower triangle of Q + Q' (column-wise)
            is made inside the clock, as setMObjective takes Q as it is
  qexpr     the same Q as setObjective(x @ Q @ x), against the same call
  memory    the peak memory growth per variable of the vars workload

Every measurement runs in a fresh interpreter, so that its peak resident
memory is its own.  The runs are interleaved (each round runs every
workload of every side once, in turn) and each figure is the median over
the rounds, so that the load of a shared machine falls on all sides alike.

Several builds of the module can be measured in the same run, each given as
label=directory (the directory holding the built module); the default is
the module found on the current path:

    pip install highspy==1.15.1        # the bench extra, for benchmarks only
    PYTHONPATH=build/dev python bench/matrix_build.py [rounds] [label=dir ...]
"""
import json
import os
import statistics
import subprocess
import sys
import time

NVARS = 10 ** 6
ROWS = COLS = 10 ** 5
NNZ = 10 ** 6
QDIM = 1000

# workload: (row text, highspy counterpart, goal of the time ratio)
WORKLOADS = {
    "vars": ("10^6 variables: addMVar + update vs addVars", "vars", 2.5),
    "rows": ("10^5 x 10^5 CSR, 10^6 nonzeros: addMConstr vs addRows", "rows", 1.3),
    "compact": ("addConstr(A @ x <= b), same matrix, vs addRows", "rows", 1.5),
    "qobj": ("dense 1000 x 1000 setMObjective(Q) vs passHessian", "hessian", 1.2),
    "qexpr": ("dense 1000 x 1000 setObjective(x @ Q @ x) vs passHessian", "hessian", 1.2),
}
MEMORY_GOAL = 150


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


def measured(step):
    """(seconds, peak growth in bytes) of step()."""
    reset_peak()
    before = peak_rss()
    start = time.perf_counter()
    step()
    return time.perf_counter() - start, peak_rss() - before


def random_csr():
    import numpy
    import scipy.sparse
    rng = numpy.random.default_rng(0)
    A = scipy.sparse.random(ROWS, COLS, density=NNZ / (ROWS * COLS), format="csr", random_state=rng)
    A.sort_indices()
    return A.astype(numpy.float64)


def dense_q():
    import numpy
    return numpy.random.default_rng(1).uniform(-1.0, 1.0, (QDIM, QDIM))


# ---------------------------------------------------------------- vordalpy

def vdl_model(columns=0):
    import vordalpy
    env = vordalpy.Env(params={"OutputFlag": 0})
    model = vordalpy.Model("bench", env)
    x = model.addMVar(columns, ub=10.0) if columns else None
    model.update()
    return model, x


def vdl_vars():
    import numpy
    model, _ = vdl_model()
    ub = numpy.full(NVARS, 10.0)

    def step():
        model.addMVar(NVARS, ub=ub)
        model.update()
    return measured(step)


def vdl_rows(add):
    import numpy
    A = random_csr()
    model, x = vdl_model(COLS)
    rhs = numpy.ones(ROWS)

    def step():
        add(model, A, x, rhs)
        model.update()
    return measured(step)


def vdl_quadratic(set_objective):
    import scipy.sparse  # noqa: F401  (loaded before the clock, as on highspy's side)
    Q = dense_q()
    model, x = vdl_model(QDIM)

    def step():
        set_objective(model, Q, x)
        model.update()
    return measured(step)


VDL_CASES = {
    "vars": vdl_vars,
    "rows": lambda: vdl_rows(lambda m, A, x, rhs: m.addMConstr(A, x, "<", rhs)),
    "compact": lambda: vdl_rows(lambda m, A, x, rhs: m.addConstr(A @ x <= rhs)),
    "qobj": lambda: vdl_quadratic(lambda m, Q, x: m.setMObjective(Q, None, 0.0)),
    "qexpr": lambda: vdl_quadratic(lambda m, Q, x: m.setObjective(x @ Q @ x)),
}


# ----------------------------------------------------------------- highspy

def highs_model(columns=0):
    import highspy
    import numpy
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    if columns:
        h.addVars(columns, numpy.zeros(columns), numpy.full(columns, 10.0))
    return h


def highs_vars():
    import numpy
    h = highs_model()
    lb, ub = numpy.zeros(NVARS), numpy.full(NVARS, 10.0)
    return measured(lambda: h.addVars(NVARS, lb, ub))


def highs_rows():
    import numpy
    A = random_csr()
    h = highs_model(COLS)
    lower, upper = numpy.full(ROWS, -numpy.inf), numpy.ones(ROWS)
    indptr, indices = A.indptr.astype(numpy.int32), A.indices.astype(numpy.int32)
    return measured(lambda: h.addRows(ROWS, lower, upper, A.nnz, indptr[:-1], indices, A.data))


def highs_hessian():
    import highspy  # noqa: F401  (loaded before the clock, as on vordalpy's side)
    import scipy.sparse  # noqa: F401
    Q = dense_q()
    h = highs_model(QDIM)

    return measured(lambda: pass_hessian(h, Q))


def pass_hessian(h, Q):
    """Hands the objective x'Qx to HiGHS, from Q as it is."""
    import highspy
    import numpy
    import scipy.sparse
    # The objective x'Qx is 1/2 x'Hx with H = Q + Q', of which HiGHS takes
    # the lower triangle column by column.
    H = scipy.sparse.tril(Q + Q.T, format="csc")
    H.sort_indices()
    h.passHessian(len(Q), H.nnz, highspy.HessianFormat.kTriangular, H.indptr.astype(numpy.int32),
                  H.indices.astype(numpy.int32), H.data)


HIGHS_CASES = {"vars": highs_vars, "rows": highs_rows, "hessian": highs_hessian}


# ------------------------------------------------------------------ driver

def run(side, case, path, script=__file__):
    """(seconds, peak bytes) of one case of script (run as `script --case
    side case`) in a fresh interpreter, or None."""
    env = dict(os.environ)
    if path:
        env["PYTHONPATH"] = os.pathsep.join(p for p in (path, env.get("PYTHONPATH")) if p)
    proc = subprocess.run([sys.executable, script, "--case", side, case], capture_output=True, text=True,
                          env=env, check=False)
    if proc.returncode != 0:
        print(f"{side} {case} failed: {(proc.stderr.strip().splitlines() or ['?'])[-1]}", file=sys.stderr)
        return None
    return tuple(json.loads(proc.stdout.splitlines()[-1]))


def medians(samples):
    kept = [s for s in samples if s is not None]
    if not kept:
        return None
    return statistics.median(s[0] for s in kept), statistics.median(s[1] for s in kept)


def main(argv):
    rounds = int(argv[0]) if argv and argv[0].isdigit() else 5
    builds = [tuple(a.split("=", 1)) for a in argv if "=" in a] or [("vordalpy", "")]
    samples = {}
    for _ in range(rounds):
        for workload in WORKLOADS:
            for label, path in builds:
                samples.setdefault((label, workload), []).append(run("vdl", workload, path))
        for case in HIGHS_CASES:
            samples.setdefault(("highspy", case), []).append(run("highs", case, ""))
    result = {key: medians(values) for key, values in samples.items()}

    def seconds(key):
        return f"{result[key][0]:.3f}" if result.get(key) else "failed"

    def ratio(label, workload, counterpart):
        ours, theirs = result.get((label, workload)), result.get(("highspy", counterpart))
        return f"{ours[0] / theirs[0]:.2f}" if ours and theirs else "-"

    labels = [label for label, _ in builds]
    head = ["workload", *[f"{label} s" for label in labels], "highspy s", *[f"ratio {label}" for label in labels],
            "goal"]
    print(f"medians of {rounds} interleaved rounds, one fresh interpreter per measurement")
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for workload, (text, counterpart, goal) in WORKLOADS.items():
        cells = [text, *[seconds((label, workload)) for label in labels], seconds(("highspy", counterpart)),
                 *[ratio(label, workload, counterpart) for label in labels], f"<= {goal}"]
        print("| " + " | ".join(cells) + " |")

    def per_variable(key):
        return f"{result[key][1] / NVARS:.0f} B" if result.get(key) else "failed"
    cells = ["memory per variable of addMVar", *[per_variable((label, "vars")) for label in labels],
             per_variable(("highspy", "vars")), *["" for _ in labels], f"<= {MEMORY_GOAL} B"]
    print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--case"]:
        side, case = sys.argv[2], sys.argv[3]
        print(json.dumps((VDL_CASES if side == "vdl" else HIGHS_CASES)[case]()))
    else:
        main(sys.argv[1:])
