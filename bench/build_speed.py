"""Model building speed and memory: vordalpy against the other Python
modelling layers, each model written as that library's users write it.

Peers (benchmark-only installs, never dependencies of the package):
PyOptInterface over HiGHS, highspy's modelling layer, python-mip, Pyomo and
PuLP.  Every peer that imports is measured; the others are skipped.
    pip install --target /tmp/peers pyoptinterface highspy mip pyomo pulp
    PYTHONPATH=/tmp/peers:build/dev python bench/build_speed.py

Workloads (the timed part is the model or expression named):
  fac-C×F      capacitated facility location, C customers, F facilities,
               idiomatic: named variable groups, constraints from generators,
               sums over a variable group, products with coefficient maps
  facloop-C×F  the same model written with plain loops and scalar calls
  tra-N        dense transportation LP, N sources, N sinks
  rows-1e6     10^6 rows x[i] + y[i] <= 1 (variables made outside the timing)
  qsum-1e6     quicksum of 10^6 products c[i] * x[i]
  iadd-1e5     e += c[i] * x[i], 10^5 times
  prod-1e5     the coefficient-map product of 10^5 variables

The models, one class per library, are in build_models.py.  vordalpy's
times include the model update that applies the additions.  The
repetitions rotate the order of the libraries; medians and minimums are
printed, and the ratio of vordalpy's median to the best peer's median.
Peak memory (resident, above the process's state before the build) is taken
per library in separate processes.

Options: --only fac,rows (workload prefixes), --peers poi,highspy,... ,
--reps N, --no-memory, --memory-only.
"""
import argparse
import gc
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_models import LIBRARIES, coeffs  # noqa: E402

FAC_SIZES = ((400, 60), (2000, 100))
TRA_SIZES = (300, 1000)
ROWS, QSUM, IADD, PROD = 10**6, 10**6, 10**5, 10**5
SLOW = 10.0  # seconds: such a build is not repeated


# ----------------------------------------------------------------- workloads
# Each workload: (label, prepare(lib) -> state outside the timing,
# run(lib, state) -> the built object).

def model_workload(kind, size):
    label = f"{kind}-{size[0]}x{size[1]}" if isinstance(size, tuple) else f"{kind}-{size}"
    return label, lambda lib: None, lambda lib, _: getattr(lib, kind)(size)


def rows_prepare(lib):
    # x and y from one group of 2n variables, so that every peer's handles
    # come from its own bulk call.
    model, v = lib.vars(2 * ROWS)
    return model, [v[i] for i in range(ROWS)], [v[ROWS + i] for i in range(ROWS)]


def expr_prepare(n, group):
    def prepare(lib):
        model, v = lib.vars(n)
        return model, coeffs(n), v if group else [v[i] for i in range(n)]
    return prepare


WORKLOADS = (
    [model_workload("fac", s) for s in FAC_SIZES]
    + [model_workload("facloop", s) for s in FAC_SIZES]
    + [model_workload("tra", n) for n in TRA_SIZES]
    + [("rows-1e6", rows_prepare, lambda lib, p: lib.rows(ROWS, p)),
       ("qsum-1e6", expr_prepare(QSUM, False), lambda lib, p: lib.qsum(p[1], p[2])),
       ("iadd-1e5", expr_prepare(IADD, False), lambda lib, p: lib.iadd(p[1], p[2])),
       ("prod-1e5", expr_prepare(PROD, True), lambda lib, p: lib.prod(p[1], p[2]))]
)


def timed(lib, prepare, run):
    state = prepare(lib)
    gc.collect()
    start = time.perf_counter()
    built = run(lib, state)
    elapsed = time.perf_counter() - start
    del built, state
    gc.collect()
    return elapsed


def load(keys):
    libs = []
    for key in keys:
        try:
            libs.append(LIBRARIES[key]())
        except ImportError as error:
            print(f"{LIBRARIES[key].name}: not measured ({error})")
    return libs


# ------------------------------------------------------------------- memory

def rss_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def memory_child(key, label):
    """Runs one build in this process; prints the peak resident memory above
    the state before it, in MB."""
    lib = LIBRARIES[key]()
    _, prepare, run = next(w for w in WORKLOADS if w[0] == label)
    state = prepare(lib)
    gc.collect()
    base = rss_kb("VmRSS:")
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")  # resets the peak to the current size
    built = run(lib, state)
    print((rss_kb("VmHWM:") - base) / 1024.0)
    del built


def memory(keys, label):
    result = {}
    for key in keys:
        out = subprocess.run([sys.executable, __file__, "--memory-child", key, label], capture_output=True, text=True)
        if out.returncode == 0 and out.stdout.strip():
            result[LIBRARIES[key].name] = float(out.stdout.split()[-1])
    return result


# --------------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", default="")
    parser.add_argument("--peers", default=",".join(k for k in LIBRARIES if k != "vordalpy"))
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--no-memory", action="store_true")
    parser.add_argument("--memory-only", action="store_true")
    parser.add_argument("--memory-child", nargs=2)
    args = parser.parse_args()
    if args.memory_child:
        return memory_child(*args.memory_child)
    keys = ["vordalpy"] + [k for k in args.peers.split(",") if k]
    prefixes = [p for p in args.only.split(",") if p]
    workloads = [w for w in WORKLOADS if not prefixes or any(w[0].startswith(p) for p in prefixes)]
    if not args.memory_only:
        libs = load(keys)
        print(f"{'workload':<18}{'library':<16}{'median s':>10}{'min s':>10}")
        for label, prepare, run in workloads:
            times = {lib.name: [] for lib in libs}
            for rep in range(args.reps):
                shift = rep % len(libs)
                for lib in libs[shift:] + libs[:shift]:
                    # A build far slower than the rest is measured once.
                    if rep == 0 or times[lib.name][0] < SLOW:
                        times[lib.name].append(timed(lib, prepare, run))
            medians = {name: statistics.median(t) for name, t in times.items()}
            for name, t in times.items():
                print(f"{label:<18}{name:<16}{medians[name]:>10.3f}{min(t):>10.3f}")
            peers = {name: value for name, value in medians.items() if name != "vordalpy"}
            if peers:
                best = min(peers, key=peers.get)
                print(f"{label:<18}ratio vordalpy/{best}: {medians['vordalpy'] / peers[best]:.2f}")
            sys.stdout.flush()
    if not args.no_memory:
        label = f"fac-{FAC_SIZES[-1][0]}x{FAC_SIZES[-1][1]}"
        for name, mb in memory(keys, label).items():
            print(f"peak memory {label} {name:<16}{mb:>8.1f} MB")


if __name__ == "__main__":
    main()
