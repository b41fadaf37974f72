"""What solving through vordalpy costs over HiGHS itself: each benchmark model
is solved with `Model.optimize()` and with HiGHS's own Python package
(`pip install highspy==1.15.1`, for this benchmark only), both silent and
with default settings.  Only the solve is timed: reading the file happens
before, and every run starts from scratch (a fresh Highs object; `reset(1)`
on the model, which drops the previous solution and basis).  The ratio is
vordalpy's median time over HiGHS's; the target is at most 1.05 over all
models.

    python bench/solve_overhead.py [directory of .mps files]
"""
import pathlib
import statistics
import sys
import time

import highspy

import vordalpy

MODELS = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data/models")
RUNS = 5


def median_time(solve):
    times = []
    for _ in range(RUNS):
        prepare = solve()
        start = time.perf_counter()
        prepare()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def vordalpy_solver(env, path):
    code, cmodel = vordalpy._bridge.VDLreadmodel(env._cenv, str(path).encode())
    if code:
        raise vordalpy.VordalError(code, env)
    model = vordalpy.Model(cmodel=cmodel)

    def fresh():
        model.reset(1)
        return model.optimize
    return model, fresh


def highs_solver(path):
    def fresh():
        highs = highspy.Highs()
        highs.setOptionValue("output_flag", False)
        highs.readModel(str(path))
        return highs.run
    return fresh


def main():
    env = vordalpy.Env(params={"OutputFlag": 0})
    print(f"{'model':10} {'vordalpy s':>11} {'HiGHS s':>11} {'ratio':>7}  status")
    total_ours = total_highs = 0.0
    for path in sorted(MODELS.glob("*.mps")):
        model, ours = vordalpy_solver(env, path)
        ours_time = median_time(ours)
        highs_time = median_time(highs_solver(path))
        total_ours += ours_time
        total_highs += highs_time
        print(f"{path.stem:10} {ours_time:11.4f} {highs_time:11.4f} {ours_time / highs_time:7.3f}  {model.Status}")
        model.dispose()
    print(f"{'all':10} {total_ours:11.4f} {total_highs:11.4f} {total_ours / total_highs:7.3f}")
    env.dispose()


if __name__ == "__main__":
    main()
