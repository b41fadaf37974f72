"""The build goals against highspy 1.16.0, every row of the table in one run.

  vars      10^6 variables: addMVar + update against Highs.addVars;
            time ratio <= 1.3
  rows      a random 10^5 x 10^5 CSR matrix with 10^6 stored entries:
            addMConstr against Highs.addRows; time ratio <= 1.1
  compact   the same rows as addConstr(A @ x <= b); time ratio <= 1.3
  qhand     a dense convex 1000 x 1000 Q set with setMObjective and handed
            over by the first optimize (TimeLimit 0), against passHessian
            and Highs.run (time_limit 0), HiGHS on one thread on both
            sides; time ratio <= 1.2
  facmem    peak memory of the capacitated facility location model of
            2000 customers and 100 facilities (build_models.py, each side
            written as its users write it), built, and built and handed
            over by optimize (time limit 0 on both sides); ratio <= 1.15
  bytes     peak memory growth per variable of the vars row; <= 80 B
  scale     the facility model built on the scalar road (plain loops,
            one addVar / addConstr per element) with 100 facilities and
            100 and 10,000 customers: the time per element at 10,000 over
            the time per element at 100 must stay <= 1.3 (flat); every
            build follows a warm-up build of 10 customers in its process
  sqp       random sparse convex QPs (Q = F'F + 0.1 I) of 1,500, 3,000,
            6,000 and 10,000 columns solved, against highspy's passHessian
            and run (convex_sparse.py); time ratio <= 1.2
  grid      the singular Hessian of a 500 x 500 grid set and handed over
            (TimeLimit 0), against passHessian and run (time_limit 0): the
            time vordalpy adds to highspy's, the convexity test above all,
            <= 1 s
  npscalar  a NumPy float64 times, plus and <= a Var against the same with
            a Python float (vordalpy alone): time ratio <= 1.5
  smallops  operations on 3-element matrix variables (x + y, x - y, 2 * x,
            x + 1, A @ x, x <= b, A @ x <= b) and the row of a row-by-row
            build, addConstr(A[i] @ x <= b[i]) (vordalpy alone): <= 20 us
            each; the same row with 200 columns, without a goal

Every measurement runs in a fresh interpreter (its peak resident memory is
its own); the rounds are interleaved (each round runs every measurement of
every side once, in turn) and each figure is the median over the rounds, so
that the load of a shared machine falls on all sides alike.  vordalpy's
times include the update that applies the additions to the stored model.

Several builds of the module can be compared in one run, each given as
label=directory (the directory holding the built module); the default is
the module found on the current path.  --rows picks some of the rows:

    pip install highspy==1.16.0        # the bench extra, for benchmarks only
    PYTHONPATH=build/dev python bench/matrix_goals.py [rounds] [label=dir ...] [--rows vars,qhand,...]
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convex_sparse  # noqa: E402
import matrix_build  # noqa: E402
from build_models import Highspy, Vordalpy  # noqa: E402
from matrix_build import NVARS, QDIM, measured  # noqa: E402

FACILITY = (2000, 100)
SCALE_CUSTOMERS = (100, 10_000)
SCALE_FACILITIES = 100
WARM_UP_CUSTOMERS = 10
MB = 2 ** 20


def convex_q():
    """A dense positive definite QDIM x QDIM matrix."""
    import numpy
    M = matrix_build.dense_q()
    return M.T @ M / QDIM + numpy.eye(QDIM)


# -------------------------------------------------------------- vordalpy

def vdl_convex_handover():
    model, _ = matrix_build.vdl_model(QDIM)
    model.Params.Threads = 1
    model.Params.TimeLimit = 0.0
    Q = convex_q()

    def step():
        model.setMObjective(Q, None, 0.0)
        model.optimize()
    return measured(step)


def vdl_facility(optimize):
    lib = Vordalpy()

    def step():
        model = lib.fac(FACILITY)
        if optimize:
            model.Params.TimeLimit = 0.0
            model.optimize()
    return measured(step)


# --------------------------------------------------------------- highspy

def highs_convex_handover():
    import scipy.sparse  # noqa: F401  (loaded before the clock, as on vordalpy's side)
    h = matrix_build.highs_model(QDIM)
    h.setOptionValue("threads", 1)
    h.setOptionValue("time_limit", 0.0)
    Q = convex_q()

    def step():
        matrix_build.pass_hessian(h, Q)
        h.run()
    return measured(step)


def highs_facility(optimize):
    lib = Highspy()

    def step():
        h = lib.fac(FACILITY)
        if optimize:
            h.setOptionValue("time_limit", 0.0)
            h.run()
    return measured(step)


# ------------------------------------------------------------------ both

# Operators with a NumPy scalar on the left and their small matrix
# counterparts, timed in one process: the best of ROUNDS_IN_PROCESS runs of
# a loop, per operation.
ROUNDS_IN_PROCESS = 7


def per_operation(op, count):
    import timeit
    best = min(timeit.repeat(op, number=count, repeat=ROUNDS_IN_PROCESS)) / count
    return best, 0


def scalar_operators(numpy_scalar):
    import numpy
    import vordalpy
    model = vordalpy.Model("bench", vordalpy.Env(params={"OutputFlag": 0}))
    x = model.addVar()
    model.update()
    c = numpy.float64(2.5) if numpy_scalar else 2.5
    return per_operation(lambda: (c * x, c + x, c <= x), 20_000)


SMALL_OPS = {
    "x + y": lambda s: s.x + s.y,
    "x - y": lambda s: s.x - s.y,
    "2 * x": lambda s: 2 * s.x,
    "x + 1": lambda s: s.x + 1,
    "A @ x": lambda s: s.A @ s.x,
    "x <= b": lambda s: s.x <= s.b,
    "A @ x <= b": lambda s: s.A @ s.x <= s.b,
    "addConstr(A[i] @ x <= b[i])": lambda s: s.model.addConstr(s.A[1] @ s.x <= s.b[1]),
}
ROW_COLUMNS = 200


def small_operation(name, columns=3):
    import types
    import numpy
    import vordalpy
    rng = numpy.random.default_rng(0)
    model = vordalpy.Model("bench", vordalpy.Env(params={"OutputFlag": 0}))
    s = types.SimpleNamespace(model=model, x=model.addMVar(columns), y=model.addMVar(columns),
                              A=rng.uniform(0, 1, (columns, columns)), b=rng.uniform(50, 100, columns))
    model.update()
    op = SMALL_OPS[name]
    return per_operation(lambda: op(s), 300)


def scalar_build(lib_class, customers):
    """(seconds, peak bytes) of the scalar-road facility build, after a
    warm-up build in the same process."""
    lib = lib_class()
    lib.facloop((WARM_UP_CUSTOMERS, SCALE_FACILITIES))
    return measured(lambda: lib.facloop((customers, SCALE_FACILITIES)))


CASES = {
    "vdl": {
        "vars": matrix_build.vdl_vars,
        "rows": matrix_build.VDL_CASES["rows"],
        "compact": matrix_build.VDL_CASES["compact"],
        "qhand": vdl_convex_handover,
        "fac": lambda: vdl_facility(False),
        "facopt": lambda: vdl_facility(True),
        **{f"scale{n}": (lambda n=n: scalar_build(Vordalpy, n)) for n in SCALE_CUSTOMERS},
        **{f"sqp{n}": (lambda n=n: convex_sparse.vdl_sqp(n)) for n in convex_sparse.SQP_SIZES},
        "grid": convex_sparse.vdl_grid,
        "npops": lambda: scalar_operators(True),
        "floatops": lambda: scalar_operators(False),
        **{f"op {name}": (lambda name=name: small_operation(name)) for name in SMALL_OPS},
        "row200": lambda: small_operation("addConstr(A[i] @ x <= b[i])", ROW_COLUMNS),
    },
    "highs": {
        "vars": matrix_build.highs_vars,
        "rows": matrix_build.highs_rows,
        "qhand": highs_convex_handover,
        "fac": lambda: highs_facility(False),
        "facopt": lambda: highs_facility(True),
        **{f"scale{n}": (lambda n=n: scalar_build(Highspy, n)) for n in SCALE_CUSTOMERS},
        **{f"sqp{n}": (lambda n=n: convex_sparse.highs_sqp(n)) for n in convex_sparse.SQP_SIZES},
        "grid": convex_sparse.highs_grid,
    },
}


# ---------------------------------------------------------------- metrics
# Each line of the table: (text, vordalpy case, highspy case, metric, goal).
# A metric maps the medians of one side to (value, cell text); "ratio"
# goals are met by vordalpy's value over highspy's, "added" goals by
# vordalpy's value less highspy's, the others by vordalpy's value itself.

def seconds(result, case):
    t = result[case][0]
    return t, f"{t:.3f} s"


def peak(result, case):
    t, grown = result[case]
    return grown, f"{grown / MB:.1f} MB ({t:.2f} s)"


def per_variable(result, case):
    grown = result[case][1] / NVARS
    return grown, f"{grown:.0f} B"


def microseconds(result, case):
    t = result[case][0] * 1e6
    return t, f"{t:.1f} us"


def scalar_ratio(result, _):
    numpy_scalar, python_float = result["npops"][0], result["floatops"][0]
    return numpy_scalar / python_float, (f"{numpy_scalar / python_float:.2f} ({numpy_scalar * 1e6:.2f} vs "
                                         f"{python_float * 1e6:.2f} us for *, +, <=)")


def growth(result, _):
    """Time per element at the largest size over that at the smallest."""
    small, large = (result[f"scale{n}"][0] / (n * SCALE_FACILITIES) for n in SCALE_CUSTOMERS)
    return large / small, f"{large / small:.2f} ({small * 1e6:.2f} -> {large * 1e6:.2f} us/element)"


ROWS = {
    "vars": [("addMVar(10**6) + update vs addVars", "vars", "vars", seconds, ("ratio", 1.3))],
    "rows": [("addMConstr, 10^5 x 10^5 CSR, 10^6 nonzeros, vs addRows", "rows", "rows", seconds, ("ratio", 1.1))],
    "compact": [("addConstr(A @ x <= b), same matrix, vs addRows", "compact", "rows", seconds, ("ratio", 1.3))],
    "qhand": [("dense convex Q 1000 x 1000 set and handed over (TimeLimit 0)", "qhand", "qhand", seconds,
               ("ratio", 1.2))],
    "facmem": [("peak memory, facility 2000 x 100 built", "fac", "fac", peak, ("ratio", 1.15)),
               ("peak memory, facility 2000 x 100 built and handed over", "facopt", "facopt", peak,
                ("ratio", 1.15))],
    "bytes": [("bytes per variable, addMVar(10**6)", "vars", "vars", per_variable, ("value", 80))],
    "scale": [(f"time per element, scalar facility {SCALE_CUSTOMERS[0]} -> {SCALE_CUSTOMERS[1]} customers",
               None, None, growth, ("value", 1.3))],
    "sqp": [(f"random sparse convex QP F'F + 0.1 I, {n:,} columns, solved", f"sqp{n}", f"sqp{n}", seconds,
             ("ratio", 1.2)) for n in convex_sparse.SQP_SIZES],
    "grid": [("500 x 500 grid Hessian set and handed over (TimeLimit 0)", "grid", "grid", seconds,
              ("added", 1.0))],
    "npscalar": [("numpy.float64 on the left of *, +, <= with a Var, over a float there", ("npops", "floatops"),
                  (), scalar_ratio, ("value", 1.5))],
    "smallops": [*[(f"3-element MVar operation {name}", f"op {name}", (), microseconds, ("value", 20))
                   for name in SMALL_OPS],
                 (f"row of a row-by-row build, {ROW_COLUMNS} columns", "row200", (), microseconds, None)],
}
SCALE_CASES = [f"scale{n}" for n in SCALE_CUSTOMERS]


def row_cases(case):
    """The cases a row's cell reads: one, several (a tuple), the scale
    cases (None) or none (an empty tuple: a side the row does not run)."""
    if case is None:
        return SCALE_CASES
    return list(case) if isinstance(case, tuple) else [case]


def cases_of(rows):
    """The (vordalpy cases, highspy cases) the rows need, in table order."""
    ours, theirs = [], []
    for row in rows:
        for _, vdl_case, highs_case, _, _ in ROWS[row]:
            for case, into in ((vdl_case, ours), (highs_case, theirs)):
                for c in row_cases(case):
                    if c not in into:
                        into.append(c)
    return ours, theirs


# ------------------------------------------------------------------ driver

def measure(rows, builds, rounds):
    """{(label, case): (median seconds, median peak bytes) or None}, with
    highspy's cases under the label "highspy"."""
    ours, theirs = cases_of(rows)
    samples = {}
    for _ in range(rounds):
        for case in dict.fromkeys(ours + theirs):
            if case in ours:
                for label, path in builds:
                    samples.setdefault((label, case), []).append(matrix_build.run("vdl", case, path, __file__))
            if case in theirs:
                samples.setdefault(("highspy", case), []).append(matrix_build.run("highs", case, "", __file__))
    return {key: matrix_build.medians(values) for key, values in samples.items()}


def table(rows, labels, result, rounds):
    def side(label, case, metric):
        scoped = {c: result.get((label, c)) for c in row_cases(case)}
        return None if not scoped or None in scoped.values() else metric(scoped, case)

    head = ["goal row", *labels, "highspy", *[f"ratio {label}" for label in labels], "goal",
            *[f"{label} met" for label in labels]]
    lines = [f"medians of {rounds} interleaved rounds, one fresh interpreter per measurement",
             "| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for row in rows:
        for text, vdl_case, highs_case, metric, goal_of_row in ROWS[row]:
            kind, goal = goal_of_row or ("value", None)
            theirs = side("highspy", highs_case, metric)
            ours = [side(label, vdl_case, metric) for label in labels]
            ratios = [o[0] / theirs[0] if o and theirs else None for o in ours]
            judged = (ratios if kind == "ratio" else
                      [o[0] - theirs[0] if o and theirs else None for o in ours] if kind == "added" else
                      [o[0] if o else None for o in ours])
            unit = {per_variable: " B", microseconds: " us"}.get(metric, " s" if kind == "added" else "")
            cells = [text, *[o[1] if o else "failed" for o in ours],
                     (theirs[1] if theirs else "failed") if row_cases(highs_case) else "-",
                     *[f"{r:.2f}" if r is not None and kind == "ratio" else "-" for r in ratios],
                     "-" if goal is None else f"{kind + ' ' if kind != 'value' else ''}<= {goal}{unit}",
                     *["-" if j is None or goal is None else "met" if j <= goal else "not met" for j in judged]]
            lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description="The build goals against highspy, side by side.")
    parser.add_argument("runs", nargs="*", help="the number of rounds (default 7) and label=dir builds")
    parser.add_argument("--rows", default=",".join(ROWS), help="rows to run, of: " + ", ".join(ROWS))
    args = parser.parse_args(argv)
    rounds = next((int(a) for a in args.runs if a.isdigit()), 7)
    builds = [tuple(a.split("=", 1)) for a in args.runs if "=" in a] or [("vordalpy", "")]
    rows = [r for r in args.rows.split(",") if r]
    unknown = [r for r in rows if r not in ROWS]
    if unknown:
        parser.error(f"unknown rows {', '.join(unknown)}; rows are {', '.join(ROWS)}")
    result = measure(rows, builds, rounds)
    print(table(rows, [label for label, _ in builds], result, rounds))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--case"]:
        side, case = sys.argv[2], sys.argv[3]
        print(json.dumps(CASES[side][case]()))
    else:
        main(sys.argv[1:])
