"""The library's conic interior-point method against Clarabel on real-size
continuous convex models (conic_models.py): chance-constrained and
factor-model portfolios, many small cones, double-integrator QPs, sparse
convex QPs and a robust LP.

vordalpy's time is its optimize() call on the built model (the conic form,
the method, the certificate and the checks of its answer); Clarabel's is its
own solve time (cvxpy's solver_stats.solve_time, cvxpy's compilation left
out), at its default tolerances, which vordalpy's BarConvTol (1e-8) matches.
Each solve runs in a fresh interpreter; the rounds are interleaved (each
round runs every model on both sides in turn) and the figures are medians.
A model passes when vordalpy ends OPTIMAL (its answer certified by its
duals) at Clarabel's optimum within 1e-6 relative, in at most 1.5 times
Clarabel's time.  The growth columns give each side's time over its time at
the kind's smallest size.

    pip install cvxpy clarabel      # the reference, for benchmarks only
    PYTHONPATH=build/dev python bench/conic_vs_clarabel.py [rounds] [--kinds portfolio,control] [--timeout S]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import conic_models  # noqa: E402
import side_by_side  # noqa: E402

RATIO_GOAL = 1.5
OBJECTIVE_TOL = 1e-6


def child(side, kind, size):
    data = getattr(conic_models, kind)(size)
    if side == "vordalpy":
        import vordalpy
        model = vordalpy.Model("bench", env=vordalpy.Env(params={"OutputFlag": 0}))
        getattr(conic_models, "vdl_" + kind)(model, data, vordalpy.VDL)
        model.update()
        begun = time.perf_counter()
        model.optimize()
        seconds = time.perf_counter() - begun
        solved = model.Status == vordalpy.VDL.OPTIMAL
        return dict(seconds=seconds, status=model.Status, objective=model.ObjVal if model.SolCount else None,
                    optimal=solved)
    import cvxpy
    problem = getattr(conic_models, "cvx_" + kind)(data, cvxpy)
    problem.solve(solver=cvxpy.CLARABEL)
    return dict(seconds=problem.solver_stats.solve_time, status=problem.status, objective=problem.value,
                optimal=problem.status == "optimal")


def run(side, kind, size, timeout):
    return side_by_side.child_result(__file__, side, kind, size, timeout,
                                     dict(seconds=float("inf"), objective=None, optimal=False))


def seconds_text(s):
    return "-" if s == float("inf") else f"{s:.3f}"


def main():
    args = side_by_side.parse_args(3, conic_models.KINDS, 900.0, child)
    if args is None:
        return
    cases = [(kind, size) for kind in args.kinds.split(",") for size in conic_models.KINDS[kind][0]]
    results = side_by_side.interleaved(cases, args.rounds, lambda side, kind, size: run(side, kind, size, args.timeout))
    print(side_by_side.load_line(args.rounds))
    print("| model | size | vordalpy s | Clarabel s | ratio | growth vordalpy | growth Clarabel | vordalpy status |"
          " objective vs Clarabel | goal met |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    first = {}
    for kind, size in cases:
        mine, theirs = results[((kind, size), "vordalpy")], results[((kind, size), "clarabel")]
        tm = statistics.median(r["seconds"] for r in mine)
        tc = statistics.median(r["seconds"] for r in theirs)
        first.setdefault(kind, (tm, tc))
        ratio = tm / tc if tc > 0 and tc != float("inf") else float("inf")
        objectives = [r["objective"] for r in mine if r["objective"] is not None]
        reference = next((r["objective"] for r in theirs if r["optimal"]), None)
        if objectives and reference is not None:
            rel = max(abs(v - reference) for v in objectives) / max(1.0, abs(reference))
            agree = f"{rel:.1e}"
        else:
            rel, agree = float("inf"), "-"
        statuses = sorted({str(r["status"]) for r in mine})
        optimal = all(r["optimal"] for r in mine)
        met = optimal and rel <= OBJECTIVE_TOL and ratio <= RATIO_GOAL
        label = conic_models.KINDS[kind][1].format(size)
        print(f"| {conic_models.TITLES[kind]} | {label} | {seconds_text(tm)} | {seconds_text(tc)} | {ratio:.2f} | "
              f"{tm / first[kind][0]:.1f} | {tc / first[kind][1]:.1f} | {'/'.join(statuses)} | {agree} | "
              f"{'yes' if met else 'no'} |")


if __name__ == "__main__":
    main()
