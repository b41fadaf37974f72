"""Building a 100 000-term linear sum: in place with `add` and `+=`, with
repeated `+` (the continuation chain keeps each step bounded), and the cost
of the first read, which joins the chain."""
import statistics
import time

from vordalpy import LinExpr

from bench_support import make_vars

TERMS = 100_000
RUNS = 5


def with_add(vs):
    e = LinExpr()
    add = e.add
    for v in vs:
        add(v)
    return e


def with_add_terms(vs):
    e = LinExpr()
    e.addTerms([1.0] * len(vs), vs)
    return e


def with_inplace_plus(vs):
    e = LinExpr()
    for v in vs:
        e += v
    return e


def with_plus(vs):
    e = LinExpr()
    for v in vs:
        e = e + v
    return e


def with_inplace_plus_scaled(vs):
    e = LinExpr()
    for v in vs:
        e += 2.0 * v
    return e


def with_plus_scaled(vs):
    e = LinExpr()
    for v in vs:
        e = e + 2.0 * v
    return e


def measure(build, vs):
    build_times, read_times = [], []
    for _ in range(RUNS):
        start = time.perf_counter()
        e = build(vs)
        built = time.perf_counter()
        size = e.size()  # the first read joins a chain
        read_times.append(time.perf_counter() - built)
        build_times.append(built - start)
        assert size == len(vs)
    return statistics.median(build_times), statistics.median(read_times)


def main():
    vs = make_vars(TERMS)
    forms = [
        ("add(v)", with_add),
        ("addTerms(list, list)", with_add_terms),
        ("+= v", with_inplace_plus),
        ("e = e + v", with_plus),
        ("+= 2.0 * v", with_inplace_plus_scaled),
        ("e = e + 2.0 * v", with_plus_scaled),
    ]
    print(f"{TERMS} terms, median of {RUNS} runs")
    for name, build in forms:
        build_s, read_s = measure(build, vs)
        per_term_ns = build_s / TERMS * 1e9
        print(f"  {name:<26} build {build_s * 1000:8.1f} ms ({per_term_ns:6.0f} ns/term), "
              f"first read {read_s * 1000:6.1f} ms")


if __name__ == "__main__":
    main()
