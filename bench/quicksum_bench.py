"""Summing 1 000 000 terms into one LinExpr: `quicksum` against the built-in
`sum()` (which starts from 0 and makes a new expression at every step; the
continuation chain bounds each step's copy) and against a loop of `+=`.

Two kinds of items: the variables themselves, and one-term expressions 2.0 * x
made beforehand (what a generator such as c[i] * x[i] yields). The last rows
time the generator form, where making each product is part of the cost."""
import statistics
import time

from vordalpy import LinExpr, quicksum

from bench_support import make_vars

TERMS = 1_000_000
RUNS = 3


def in_place(items):
    e = LinExpr()
    for item in items:
        e += item
    return e


def measure(build, items):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        size = build(items).size()  # the first read joins a chain
        times.append(time.perf_counter() - start)
        assert size == TERMS
    return statistics.median(times)


def main():
    vs = make_vars(TERMS)
    products = [2.0 * v for v in vs]
    forms = [
        ("quicksum(vars)", quicksum, vs),
        ("sum(vars)", sum, vs),
        ("+= over vars", in_place, vs),
        ("quicksum(2.0*x items)", quicksum, products),
        ("sum(2.0*x items)", sum, products),
        ("+= over 2.0*x items", in_place, products),
        ("quicksum(2.0*x for x)", lambda vs: quicksum(2.0 * v for v in vs), vs),
        ("sum(2.0*x for x)", lambda vs: sum(2.0 * v for v in vs), vs),
    ]
    print(f"{TERMS} terms, median of {RUNS} runs (time includes the first read and the release)")
    for name, build, items in forms:
        seconds = measure(build, items)
        print(f"  {name:<24} {seconds * 1000:8.1f} ms ({seconds / TERMS * 1e9:6.0f} ns/term)")


if __name__ == "__main__":
    main()
