"""Peak memory of a model built, and of the same model built and handed to
HiGHS: vordalpy against highspy building the same model on its own Highs
instance.

The model is the capacitated facility location of build_models.py (C
customers, F facilities), written both ways that file has: idiomatic (fac)
and with plain loops (facloop).  "built" is the peak while the model is
built; "built + optimize" the peak while it is built and then solved within
a time limit, 0 by default: HiGHS stops at its first look at the clock,
after its presolve, so the figure is the model handed over and HiGHS's start
on it rather than its search.  Each figure comes from a fresh process: its
peak resident set (VmHWM) above its size before the build, after the
imports.  The target is a ratio of at most 1.15 on every row.

    PYTHONPATH=build/dev python bench/model_memory.py [--size 2000x100]
        [--models fac,facloop] [--time-limit 0] [--reps 1]
"""
import argparse
import gc
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_models import LIBRARIES  # noqa: E402

TARGET = 1.15
SIDES = ("vordalpy", "highspy")
ROWS = ("built", "built + optimize")


def status_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def optimize(key, built, time_limit):
    if key == "vordalpy":
        built.Params.TimeLimit = time_limit
        built.optimize()
    else:
        built.setOptionValue("time_limit", time_limit)
        built.run()


def child(key, workload, row, size, time_limit):
    """Builds (and solves) in this process; prints the peak above the start, in MB."""
    lib = LIBRARIES[key]()
    gc.collect()
    base = status_kb("VmRSS:")
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")  # the peak starts again from the current size
    built = getattr(lib, workload)(size)
    if row == ROWS[1]:
        optimize(key, built, time_limit)
    print((status_kb("VmHWM:") - base) / 1024.0)


def measure(key, workload, row, size, time_limit):
    argv = [sys.executable, __file__, "--child", key, workload, row, "--size", f"{size[0]}x{size[1]}",
            "--time-limit", str(time_limit)]
    out = subprocess.run(argv, capture_output=True, text=True)
    if out.returncode != 0 or not out.stdout.strip():
        raise RuntimeError(f"{key} {workload} {row}: {out.stderr.strip()[-400:]}")
    return float(out.stdout.split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", default="2000x100")
    parser.add_argument("--models", default="fac,facloop")
    parser.add_argument("--time-limit", type=float, default=0.0)
    parser.add_argument("--reps", type=int, default=1)
    parser.add_argument("--child", nargs=3)
    args = parser.parse_args()
    size = tuple(int(part) for part in args.size.split("x"))
    if args.child:
        return child(*args.child, size, args.time_limit)
    print(f"{'model':<20}{'row':<20}{'vordalpy MB':>12}{'highspy MB':>12}{'ratio':>8}")
    for workload in args.models.split(","):
        label = f"{workload}-{size[0]}x{size[1]}"
        for row in ROWS:
            # The least peak of the repeats: other processes never lower it.
            peaks = {key: min(measure(key, workload, row, size, args.time_limit) for _ in range(args.reps))
                     for key in SIDES}
            ratio = peaks["vordalpy"] / peaks["highspy"]
            mark = "" if ratio <= TARGET else f"  (target {TARGET})"
            print(f"{label:<20}{row:<20}{peaks['vordalpy']:>12.1f}{peaks['highspy']:>12.1f}{ratio:>8.2f}{mark}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
