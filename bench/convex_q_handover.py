"""A dense convex quadratic objective handed to HiGHS, against HiGHS's own start.

Workloads (1000 columns in [0, 10], Q = A'A / n + 1e-3 I for a random A,
made before the clock starts):

  qobj      Model.setMObjective(Q), then the first optimize with TimeLimit 0:
            the update, the convexity test, the translation and the
            hand-over to HiGHS, whose run stops at once
  qexpr     the same with setObjective(x @ Q @ x)
  second    a second optimize of the qobj model: the convexity verdict is
            kept, so this is the hand-over alone
  highspy   Highs.passHessian of the lower triangle of Q + Q' (made inside
            the clock, as setMObjective takes Q as it is) and Highs.run with
            time_limit 0

HiGHS runs on one thread on both sides (vordalpy's Threads 1, highspy's
threads 1); HiGHS 1.16.0 may find the optimum (x = 0) before it looks at
the time limit, so either status ends a run.  Every measurement runs in a fresh interpreter; the runs are interleaved and
each figure is the median over the rounds, so that the load of a shared
machine falls on all sides alike.  The goal is a ratio of at most 1.2.

    pip install highspy==1.16.0        # the bench extra, for benchmarks only
    PYTHONPATH=build/dev python bench/convex_q_handover.py [rounds]
"""
import json
import statistics
import subprocess
import sys
import time

N = 1000
GOAL = 1.2


def convex_q():
    import numpy
    a = numpy.random.default_rng(1).uniform(-1.0, 1.0, (N, N))
    return a.T @ a / N + 1e-3 * numpy.eye(N)


def vdl_case(set_objective, optimizes):
    """Seconds of setting the objective and `optimizes` optimizes (the last alone when second)."""
    import scipy.sparse  # noqa: F401  (loaded before the clock, as on highspy's side)
    import vordalpy
    q = convex_q()
    env = vordalpy.Env(params={"OutputFlag": 0, "Threads": 1})
    model = vordalpy.Model("bench", env)
    x = model.addMVar(N, ub=10.0)
    model.update()
    model.Params.TimeLimit = 0
    start = time.perf_counter()
    set_objective(model, q, x)
    for _ in range(optimizes):
        if optimizes > 1:
            start = time.perf_counter()
        model.optimize()
    elapsed = time.perf_counter() - start
    assert model.Status in (vordalpy.VDL.TIME_LIMIT, vordalpy.VDL.OPTIMAL), model.Status
    return elapsed


def highs_case():
    import highspy
    import numpy
    import scipy.sparse
    q = convex_q()
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.setOptionValue("threads", 1)
    h.addVars(N, numpy.zeros(N), numpy.full(N, 10.0))
    h.setOptionValue("time_limit", 0.0)
    start = time.perf_counter()
    hessian = scipy.sparse.tril(q + q.T, format="csc")
    hessian.sort_indices()
    h.passHessian(N, hessian.nnz, highspy.HessianFormat.kTriangular, hessian.indptr.astype(numpy.int32),
                  hessian.indices.astype(numpy.int32), hessian.data)
    h.run()
    elapsed = time.perf_counter() - start
    assert h.getModelStatus() in (highspy.HighsModelStatus.kTimeLimit, highspy.HighsModelStatus.kOptimal), \
        h.getModelStatus()
    return elapsed


CASES = {
    "qobj": ("dense convex 1000 x 1000 setMObjective(Q) + first optimize (TimeLimit 0)",
             lambda: vdl_case(lambda m, q, x: m.setMObjective(q, None, 0.0), 1)),
    "qexpr": ("the same with setObjective(x @ Q @ x)",
              lambda: vdl_case(lambda m, q, x: m.setObjective(x @ q @ x), 1)),
    "second": ("second optimize of the same model (verdict kept)",
               lambda: vdl_case(lambda m, q, x: m.setMObjective(q, None, 0.0), 2)),
    "highspy": ("passHessian + run (time_limit 0)", highs_case),
}


def run(case):
    proc = subprocess.run([sys.executable, __file__, "--case", case], capture_output=True, text=True, check=False)
    if proc.returncode != 0:
        print(f"{case} failed: {(proc.stderr.strip().splitlines() or ['?'])[-1]}", file=sys.stderr)
        return None
    return json.loads(proc.stdout.splitlines()[-1])


def main(argv):
    rounds = int(argv[0]) if argv else 5
    samples = {case: [] for case in CASES}
    for _ in range(rounds):
        for case in CASES:
            samples[case].append(run(case))
    median = {case: statistics.median(s for s in values if s is not None) if any(v is not None for v in values)
              else None for case, values in samples.items()}
    theirs = median["highspy"]
    print(f"medians of {rounds} interleaved rounds, one fresh interpreter per measurement")
    print("| workload | vordalpy s | highspy s | ratio | goal |")
    print("|---|---|---|---|---|")
    for case, (text, _) in CASES.items():
        if case == "highspy":
            continue
        ours = median[case]
        ratio = f"{ours / theirs:.2f}" if ours and theirs else "-"
        cells = [text, f"{ours:.3f}" if ours else "failed", f"{theirs:.3f}" if theirs else "failed", ratio,
                 f"<= {GOAL}"]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--case"]:
        print(json.dumps(CASES[sys.argv[2]][1]()))
    else:
        main(sys.argv[1:])
