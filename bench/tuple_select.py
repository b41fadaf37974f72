"""Selection on a 1 000 000-tuple list and pattern sums over a tupledict.

Times, for tuples (i, j, k) over 100 x 100 x 100:
  - the first select of a pattern (builds that pattern's index),
  - repeated selects of the same pattern with changing keys (answered from the
    cached index; cost follows the size of the result),
  - tupledict.sum with a pattern, first and repeated.

When the module has no `quicksum` yet, sum runs through a stand-in that only
consumes its terms, so the figure is the selection and value lookup alone.
"""
import statistics
import time

import vordalpy

N = 100
REPEATS = 2000


def timed(fn):
    start = time.perf_counter()
    result = fn()
    return time.perf_counter() - start, result


def per_call_us(fn, keys):
    start = time.perf_counter()
    for key in keys:
        fn(key)
    return (time.perf_counter() - start) / len(keys) * 1e6


def bench_select(items):
    patterns = [
        ("select(i, '*', '*')", lambda t, i: t.select(i, "*", "*"), N * N),
        ("select('*', j, k)", lambda t, i: t.select("*", i, (i * 7) % N), N),
        ("select(i, j, k)", lambda t, i: t.select(i, (i * 3) % N, (i * 7) % N), 1),
    ]
    for name, query, size in patterns:
        t = vordalpy.tuplelist(items)
        first, result = timed(lambda: query(t, 0))
        assert len(result) == size
        keys = [k % N for k in range(REPEATS)]
        repeated = per_call_us(lambda k: query(t, k), keys)
        print(f"{name:22s} result {size:6d}: first {first * 1e3:8.1f} ms, repeated {repeated:8.2f} us/call")


def bench_sum(items):
    ns = vars(vordalpy)
    stand_in = "quicksum" not in ns
    if stand_in:
        ns["quicksum"] = lambda terms: sum(1 for _ in terms)
    try:
        td = vordalpy.tupledict((key, 1.0) for key in items)
        first, _ = timed(lambda: td.sum(0, "*", "*"))
        keys = [k % N for k in range(REPEATS)]
        repeated = per_call_us(lambda k: td.sum("*", k, "*"), keys)
        first_key = timed(lambda: td.keys())[0]
        note = " (quicksum stand-in: terms consumed, not summed)" if stand_in else ""
        print(f"tupledict.sum(i,'*','*') result {N * N}: first {first * 1e3:.1f} ms "
              f"(key list included); sum('*', j, '*') repeated {repeated:.1f} us/call{note}")
        print(f"  cached keys() {first_key * 1e6:.1f} us")
    finally:
        if stand_in:
            del ns["quicksum"]


def main():
    items = [(i, j, k) for i in range(N) for j in range(N) for k in range(N)]
    build, _ = timed(lambda: vordalpy.tuplelist(items))
    print(f"tuplelist of {len(items)} tuples: built in {build * 1e3:.1f} ms")
    bench_select(items)
    bench_sum(items)


if __name__ == "__main__":
    main()
