"""Time of `import vordalpy` in a fresh interpreter, beyond the interpreter's
own start-up, with `import highspy` (HiGHS's own Python package, the bench
extra) measured in the same run for reference; and the time of a process's
first matrix constraint of a dense NumPy array (goal: a few milliseconds,
SciPy never loaded).

The runs are interleaved (each round starts one interpreter per side, in
turn) and each figure is the median over the rounds.  Several builds of the
module can be measured in the same run, each given as label=directory (the
directory holding the built module); the default is the module found on the
current path:

    PYTHONPATH=build/dev python bench/import_time.py [rounds] [label=dir ...]
"""
import os
import statistics
import subprocess
import sys

PROBE = "import time; {setup}; t = time.perf_counter(); {statement}; print(time.perf_counter() - t)"
DENSE_MODEL = ("import numpy, vordalpy as vp; m = vp.Model('m', vp.Env(params={'OutputFlag': 0})); "
               "x = m.addMVar(10); A = numpy.ones((3, 10))")


def timed(statement, path, setup="pass"):
    env = dict(os.environ)
    if path:
        env["PYTHONPATH"] = os.pathsep.join(p for p in (path, env.get("PYTHONPATH")) if p)
    out = subprocess.run([sys.executable, "-c", PROBE.format(setup=setup, statement=statement)], capture_output=True,
                         text=True, env=env, check=True)
    return float(out.stdout)


def main(argv):
    rounds = int(argv[0]) if argv and argv[0].isdigit() else 21
    builds = [tuple(a.split("=", 1)) for a in argv if "=" in a] or [("vordalpy", "")]
    sides = [(f"import vordalpy ({label})", "import vordalpy", path, "pass") for label, path in builds]
    sides += [(f"first dense A @ x <= b ({label})", "m.addConstr(A @ x <= 1)", path, DENSE_MODEL)
              for label, path in builds]
    sides.append(("import highspy", "import highspy", "", "pass"))
    sides.append(("interpreter alone", "pass", "", "pass"))
    samples = {name: [] for name, _, _, _ in sides}
    for _ in range(rounds):
        for name, statement, path, setup in sides:
            samples[name].append(timed(statement, path, setup))
    baseline = statistics.median(samples["interpreter alone"])
    print(f"medians of {rounds} interleaved fresh interpreters, beyond the interpreter's start-up")
    for name, _, _, _ in sides[:-1]:
        print(f"{name:<32}{(statistics.median(samples[name]) - baseline) * 1000:8.1f} ms")


if __name__ == "__main__":
    main(sys.argv[1:])
