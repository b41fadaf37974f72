"""The floor of the scalar-road facility build: the same loops as
build_models.py's facloop over objects that do nothing (no modelling
library at all), timed per element at 100 and 10,000 customers.

What grows here grows in every library's build of the model: the data
dictionaries (10^6 costs) and the dictionary of 10^6 variables read
column by column outgrow the caches.  Run it next to matrix_goals.py's
"scale" row to tell the library's own cost per element from the floor:

    python bench/facility_floor.py [rounds]
"""
import statistics
import sys
import time

import build_models

FACILITIES = 100
CUSTOMERS = (100, 10_000)


class Nothing:
    """A variable, expression and comparison at once, doing nothing."""
    __slots__ = ()

    def __le__(self, other):
        return self

    def __eq__(self, other):
        return self

    __hash__ = object.__hash__

    def __mul__(self, other):
        return self

    __rmul__ = __mul__


def consume(terms):
    for _ in terms:
        pass
    return Nothing()


def facloop(customers):
    C, F, demand, capacity, fixed, cost = build_models.fac_data(customers, FACILITIES)
    constraints = []
    is_open = [Nothing() for f in F]
    x = {(c, f): Nothing() for c in C for f in F}
    for c in C:
        constraints.append(consume(x[c, f] for f in F) == 1)
    for c in C:
        for f in F:
            constraints.append(x[c, f] <= is_open[f])
    for f in F:
        constraints.append(consume(demand[c] * x[c, f] for c in C) <= capacity[f] * is_open[f])
    consume(fixed[f] * is_open[f] for f in F)
    consume(cost[k] * x[k] for k in x)
    return constraints


def per_element(customers):
    facloop(10)  # warm-up, as matrix_goals.py's scale row does
    begun = time.perf_counter()
    facloop(customers)
    return (time.perf_counter() - begun) / (customers * FACILITIES)


def main(argv):
    rounds = int(argv[1]) if len(argv) > 1 else 5
    samples = {n: [] for n in CUSTOMERS}
    for _ in range(rounds):
        for n in CUSTOMERS:
            samples[n].append(per_element(n))
    small, large = (statistics.median(samples[n]) for n in CUSTOMERS)
    print(f"floor per element: {small * 1e6:.2f} us at {CUSTOMERS[0]} customers, "
          f"{large * 1e6:.2f} us at {CUSTOMERS[1]}: grows {large / small:.2f}x")


if __name__ == "__main__":
    main(sys.argv)
