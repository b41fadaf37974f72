"""What the element handles cost: a scalar addVar, a scalar
addConstr(x <= y), a read of x.LB, the bytes of one handle, and a full
garbage collection with a million handles alive.

Each measurement runs in a fresh interpreter; the rounds are interleaved
and each figure is the median over the rounds.  Several builds of the module
can be measured in the same run, each given as label=directory (the
directory holding the built module); the default is the module found on the
current path:

    PYTHONPATH=build/dev python bench/handle_costs.py [rounds] [label=dir ...]
"""
import os
import statistics
import subprocess
import sys

SETUP = """
import gc, time, tracemalloc
import vordalpy
m = vordalpy.Model()
m.Params.OutputFlag = 0
"""

# Each prints one number: nanoseconds per operation, or bytes per handle.
PROBES = {
    "addVar (ns)": """
n = 200_000
t = time.perf_counter()
for _ in range(n):
    m.addVar()
print((time.perf_counter() - t) / n * 1e9)
""",
    "addConstr(x <= y) (ns)": """
n = 200_000
x, y = m.addVar(), m.addVar()
m.update()
t = time.perf_counter()
for _ in range(n):
    m.addConstr(x <= y)
print((time.perf_counter() - t) / n * 1e9)
""",
    "x.LB (ns)": """
n = 1_000_000
x = m.addVar()
m.update()
t = time.perf_counter()
for _ in range(n):
    x.LB
print((time.perf_counter() - t) / n * 1e9)
""",
    "bytes per handle, addMVar": """
n = 1_000_000
gc.collect()
tracemalloc.start()
before = tracemalloc.get_traced_memory()[0]
handles = m.addMVar(n).tolist()
grown = tracemalloc.get_traced_memory()[0] - before
tracemalloc.stop()
print((grown - 8 * n) / n)  # less the list's own pointer per handle
""",
    "gc.collect, 10^6 handles (ms)": """
handles = m.addMVar(1_000_000).tolist()
m.update()
gc.collect()
t = time.perf_counter()
gc.collect()
print((time.perf_counter() - t) * 1e3)
""",
}


def measured(probe, path):
    env = dict(os.environ)
    if path:
        env["PYTHONPATH"] = os.pathsep.join(p for p in (path, env.get("PYTHONPATH")) if p)
    out = subprocess.run([sys.executable, "-c", SETUP + probe], capture_output=True, text=True, env=env, check=True)
    return float(out.stdout)


def main(argv):
    rounds = int(argv[0]) if argv and argv[0].isdigit() else 5
    builds = [tuple(a.split("=", 1)) for a in argv if "=" in a] or [("vordalpy", "")]
    samples = {(name, label): [] for name in PROBES for label, _ in builds}
    for _ in range(rounds):
        for name, probe in PROBES.items():
            for label, path in builds:
                samples[name, label].append(measured(probe, path))
    print(f"medians of {rounds} interleaved fresh interpreters")
    print("| measure | " + " | ".join(label for label, _ in builds) + " |")
    print("|---|" + "---:|" * len(builds))
    for name in PROBES:
        print(f"| {name} | " + " | ".join(f"{statistics.median(samples[name, label]):.1f}" for label, _ in builds)
              + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
