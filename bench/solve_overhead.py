"""What solving through vordalpy costs over HiGHS itself.

Each benchmark model is solved with `Model.optimize()` and with HiGHS's own
Python package (`pip install highspy==1.16.0`, for benchmarks only; the same
HiGHS release the library links), both silent and with default settings.
highspy's HiGHS is compiled separately, with other flags, and its speed
differs from the library vordalpy links by several percent on some models:
read a ratio near 1 as "no overhead of ours" rather than to the percent.
Only the solve is timed: reading the file happens before, and every run
starts from scratch (a fresh Highs object; `reset(1)` on the model, which
drops the previous solution and basis).  Our solve is all that `optimize()`
does: the update, handing the model to HiGHS, the run, the checks of the
answer and storing the results.

The runs are interleaved in rotating order so that drifting machine load
falls on both sides alike.  The ratio is vordalpy's median time over
highspy's.

    python bench/solve_overhead.py [directory of .mps files]
"""
import pathlib
import statistics
import sys
import time

import highspy

import vordalpy

MODELS = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data/models")
RUNS = 7


def vordalpy_solver(env, path):
    code, cmodel = vordalpy._bridge.VDLreadmodel(env._cenv, str(path).encode())
    if code:
        raise vordalpy.VordalError(code, env)
    model = vordalpy.Model(cmodel=cmodel)

    def timed():
        model.reset(1)
        start = time.perf_counter()
        model.optimize()
        return time.perf_counter() - start
    return model, timed


def highspy_solver(path):
    def timed():
        highs = highspy.Highs()
        highs.setOptionValue("output_flag", False)
        highs.readModel(str(path))
        start = time.perf_counter()
        highs.run()
        return time.perf_counter() - start
    return timed


def median_times(solvers):
    """Median time of each solver, the solvers' runs interleaved in rotating order."""
    times = [[] for _ in solvers]
    for run in range(RUNS):
        for k in range(len(solvers)):
            which = (run + k) % len(solvers)
            times[which].append(solvers[which]())
    return [statistics.median(t) for t in times]


def row(name, times):
    """A table row: vordalpy's time, highspy's and their ratio, in milliseconds."""
    return f"{name:10} {times[0] * 1e3:11.3f} {times[1] * 1e3:11.3f} {times[0] / times[1]:7.3f}"


def main():
    env = vordalpy.Env(params={"OutputFlag": 0})
    print(f"{'model':10} {'vordalpy ms':>11} {'highspy ms':>11} {'ratio':>7}  status")
    totals = [0.0, 0.0]
    for path in sorted(MODELS.glob("*.mps")):
        model, ours = vordalpy_solver(env, path)
        medians = median_times([ours, highspy_solver(path)])
        for k, t in enumerate(medians):
            totals[k] += t
        print(row(path.stem, medians) + f"  {model.Status}")
        model.dispose()
    print(row("all", totals))
    env.dispose()


if __name__ == "__main__":
    main()
