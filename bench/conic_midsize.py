"""Mid-size second-order cone models (50 to 500 columns) end to end: vordalpy
building the model through its Python API and solving it, against cvxpy
building the same problem and solving it with Clarabel.  At these sizes the
fixed costs around the method (the translation into conic form, the
equilibration, the symbolic analysis, the certificate, the engine choice's
convexity tests, the Python-side building) weigh as much as the iterations.

Two measures per side, from one run in a fresh interpreter (imports and the
data left out):
  end to end   vordalpy: Model() through optimize(); cvxpy: the Problem built
               and solve(solver=CLARABEL) returned;
  solve only   vordalpy: optimize() on the updated model; Clarabel: its own
               solve time (cvxpy's solver_stats.solve_time).
The rounds are interleaved (each round runs every model on both sides in
turn) and the figures are medians.  The models are those of conic_models.py
at mid sizes.

    PYTHONPATH=build/dev python bench/conic_midsize.py [rounds] [--kinds socp,portfolio,robust,norms]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import conic_models  # noqa: E402
import side_by_side  # noqa: E402

SIZES = {"socp": (50, 200, 500), "portfolio": (50, 200, 500), "robust": (50, 200, 500), "norms": (50, 200, 500)}
LABELS = {"socp": "{} columns", "portfolio": "n = {}", "robust": "{} columns", "norms": "{} norms"}
OBJECTIVE_TOL = 1e-6


def child(side, kind, size):
    data = getattr(conic_models, kind)(size)
    if side == "vordalpy":
        import vordalpy
        env = vordalpy.Env(params={"OutputFlag": 0})
        begun = time.perf_counter()
        model = vordalpy.Model("bench", env=env)
        getattr(conic_models, "vdl_" + kind)(model, data, vordalpy.VDL)
        model.update()
        solve_begun = time.perf_counter()
        model.optimize()
        ended = time.perf_counter()
        return dict(total=ended - begun, solve=ended - solve_begun, status=model.Status,
                    objective=model.ObjVal if model.SolCount else None, optimal=model.Status == vordalpy.VDL.OPTIMAL)
    import cvxpy
    begun = time.perf_counter()
    problem = getattr(conic_models, "cvx_" + kind)(data, cvxpy)
    problem.solve(solver=cvxpy.CLARABEL)
    ended = time.perf_counter()
    return dict(total=ended - begun, solve=problem.solver_stats.solve_time, status=problem.status,
                objective=problem.value, optimal=problem.status == "optimal")


def run(side, kind, size, timeout):
    return side_by_side.child_result(__file__, side, kind, size, timeout,
                                     dict(total=float("inf"), solve=float("inf"), objective=None, optimal=False))


def main():
    args = side_by_side.parse_args(5, SIZES, 300.0, child)
    if args is None:
        return
    cases = [(kind, size) for kind in args.kinds.split(",") for size in SIZES[kind]]
    results = side_by_side.interleaved(cases, args.rounds, lambda side, kind, size: run(side, kind, size, args.timeout))
    print(side_by_side.load_line(args.rounds))
    print("| model | size | end to end: vordalpy s | cvxpy+Clarabel s | ratio | solve only: vordalpy s | "
          "Clarabel s | ratio | status | objective vs Clarabel |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for kind, size in cases:
        mine, theirs = results[((kind, size), "vordalpy")], results[((kind, size), "clarabel")]
        cells = []
        for measure in ("total", "solve"):
            tm = statistics.median(r[measure] for r in mine)
            tc = statistics.median(r[measure] for r in theirs)
            cells += [f"{tm:.4f}", f"{tc:.4f}", f"{tm / tc:.2f}"]
        objectives = [r["objective"] for r in mine if r["objective"] is not None]
        reference = next((r["objective"] for r in theirs if r["optimal"]), None)
        agree = "-"
        if objectives and reference is not None:
            agree = f"{max(abs(v - reference) for v in objectives) / max(1.0, abs(reference)):.1e}"
        statuses = "/".join(sorted({str(r["status"]) for r in mine}))
        label = LABELS[kind].format(size)
        print(f"| {conic_models.TITLES[kind]} | {label} | {' | '.join(cells)} | {statuses} | {agree} |")


if __name__ == "__main__":
    main()
