"""Selection on a 1 000 000-tuple list and pattern sums over a tupledict.

Tuples (i, j, k) over 100 x 100 x 100.  For each pattern:
  first      the first select of the pattern (one pass: builds its index),
  new key    mean per call over keys not asked for before (hands out the
             key's bucket: cost follows the size of the result),
  repeated   mean per call over keys already asked for (cached bucket).
tupledict.sum is timed the same way.  When the module has no `quicksum` yet,
sum runs through a stand-in that only consumes its terms, so that figure is
the selection and value lookup alone.
"""
import collections
import gc
import time

import vordalpy

N = 100


def seconds(fn):
    gc.collect()  # charge no phase with the garbage of the one before
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def phases(container, query, keys):
    """(first call, per-call new key, per-call repeated key) in seconds."""
    first = seconds(lambda: query(container, keys[0]))
    rest = keys[1:]
    new = seconds(lambda: [query(container, k) for k in rest]) / len(rest)
    repeated = seconds(lambda: [query(container, k) for k in rest]) / len(rest)
    return first, new, repeated


def report(name, size, figures):
    first, new, repeated = figures
    print(f"{name:28s} result {size:6d}: first {first * 1e3:7.1f} ms, "
          f"new key {new * 1e6:8.1f} us, repeated {repeated * 1e6:6.1f} us")


def bench_select(items):
    keys = list(range(N))
    patterns = [
        ("select(i, '*', '*')", lambda t, i: t.select(i, "*", "*"), N * N),
        ("select('*', j, k)", lambda t, i: t.select("*", i, (i * 7) % N), N),
        ("select(i, j, k)", lambda t, i: t.select(i, (i * 3) % N, (i * 7) % N), 1),
        ("select([i, i+1], '*', k)", lambda t, i: t.select([i, (i + 1) % N], "*", i), 2 * N),
    ]
    for name, query, size in patterns:
        assert len(query(vordalpy.tuplelist(items[: N * N * 2]), 1)) <= size
        report(name, size, phases(vordalpy.tuplelist(items), query, keys))


def bench_sum(items):
    ns = vars(vordalpy)
    stand_in = "quicksum" not in ns
    if stand_in:
        ns["quicksum"] = lambda terms: collections.deque(terms, maxlen=0)
    try:
        td = vordalpy.tupledict((key, 1.0) for key in items)
        keys = list(range(N))
        report("tupledict.sum('*', j, '*')", N * N, phases(td, lambda d, j: d.sum("*", j, "*"), keys))
        report("tupledict.sum(i, j, '*')", N, phases(td, lambda d, i: d.sum(i, (i * 3) % N, "*"), keys))
        if stand_in:
            print("  (quicksum stand-in: terms consumed, not summed; first includes building the key list)")
    finally:
        if stand_in:
            del ns["quicksum"]


def main():
    items = [(i, j, k) for i in range(N) for j in range(N) for k in range(N)]
    build = seconds(lambda: vordalpy.tuplelist(items))
    print(f"tuplelist of {len(items)} tuples: built in {build * 1e3:.1f} ms")
    bench_select(items)
    bench_sum(items)


if __name__ == "__main__":
    main()
