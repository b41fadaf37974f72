"""What solving through vordalpy costs over HiGHS itself.

Each benchmark model is solved with `Model.optimize()` and with HiGHS run
through its C API from the very shared library vordalpy links (the one in
highsbox), both silent and with default settings, so the ratio measures our
layer and nothing else.  Only the solve is timed: reading the file happens
before, and every run starts from scratch (a fresh Highs object; `reset(1)`
on the model, which drops the previous solution and basis).  Our solve is
all that `optimize()` does: the update, handing the model to HiGHS, the run
and storing the results.

Where HiGHS's own Python package is installed (`pip install highspy==1.15.1`,
for benchmarks only) its times are shown too, for reference.  It ships a
HiGHS compiled separately, with another compiler, whose speed differs from
the library vordalpy uses by several percent on some models: a difference of
builds, not overhead of ours, so the target ratio is taken against the same
library.

The runs are interleaved in rotating order so that drifting machine load
falls on all sides alike.  The ratio is vordalpy's median time over HiGHS's;
the target is at most 1.05 over all models.

    python bench/solve_overhead.py [directory of .mps files]
"""
import ctypes
import pathlib
import statistics
import sys
import time

import highsbox

import vordalpy

try:
    import highspy
except ImportError:
    highspy = None

MODELS = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data/models")
RUNS = 7
HIGHS_ERROR = -1


def load_highs():
    lib = ctypes.CDLL(str(pathlib.Path(highsbox.highs_lib_dir()) / "libhighs.so"))
    lib.Highs_create.restype = ctypes.c_void_p
    for name in ("Highs_destroy", "Highs_run", "Highs_clear"):
        getattr(lib, name).argtypes = [ctypes.c_void_p]
    lib.Highs_readModel.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.Highs_setBoolOptionValue.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    return lib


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


def highs_solver(lib, path, spent):
    """Solves on a fresh Highs object each time.  Used ones are cleared and
    kept in `spent` until the end: the C API's Highs_destroy also stops
    HiGHS's shared worker threads, and the next solve in the process (often
    ours) would pay for starting them again."""
    def timed():
        highs = lib.Highs_create()
        spent.append(highs)
        lib.Highs_setBoolOptionValue(highs, b"output_flag", 0)
        if lib.Highs_readModel(highs, str(path).encode()) == HIGHS_ERROR:
            raise RuntimeError(f"HiGHS cannot read {path}")
        start = time.perf_counter()
        lib.Highs_run(highs)
        elapsed = time.perf_counter() - start
        lib.Highs_clear(highs)
        return elapsed
    return timed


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
    """A table row: vordalpy's time, HiGHS's and their ratio, then highspy's
    and ours over it when present; times in milliseconds."""
    text = f"{name:10} {times[0] * 1e3:11.3f} {times[1] * 1e3:11.3f} {times[0] / times[1]:7.3f}"
    if len(times) > 2:
        text += f" {times[2] * 1e3:10.3f} {times[0] / times[2]:6.3f}"
    return text


def main():
    lib = load_highs()
    env = vordalpy.Env(params={"OutputFlag": 0})
    reference = " highspy ms  ratio" if highspy else ""
    print(f"{'model':10} {'vordalpy ms':>11} {'HiGHS ms':>11} {'ratio':>7}{reference}  status")
    totals = [0.0, 0.0, 0.0]
    spent = []
    for path in sorted(MODELS.glob("*.mps")):
        model, ours = vordalpy_solver(env, path)
        solvers = [ours, highs_solver(lib, path, spent)] + ([highspy_solver(path)] if highspy else [])
        medians = median_times(solvers)
        for k, t in enumerate(medians):
            totals[k] += t
        print(row(path.stem, medians) + f"  {model.Status}")
        model.dispose()
    print(row("all", totals if highspy else totals[:2]))
    env.dispose()
    for highs in spent:
        lib.Highs_destroy(highs)


if __name__ == "__main__":
    main()
