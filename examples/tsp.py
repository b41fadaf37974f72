"""The travelling salesman problem with lazy constraints from a callback.

The shortest round trip through twelve cities.  One binary variable per
pair of cities says whether the trip goes straight between them, and every
city has two such neighbours.  That alone allows several separate small
loops (subtours); the rows that forbid them are too many to write down, so
the callback adds one each time a new solution contains a subtour.
"""
import itertools
import math

import vordalpy as vp
from vordalpy import VDL

points = [(2, 8), (15, 3), (27, 11), (9, 22), (31, 29), (20, 18),
          (4, 35), (38, 7), (26, 40), (12, 13), (35, 19), (17, 31)]
n = len(points)
pairs = list(itertools.combinations(range(n), 2))
distance = {(i, j): round(math.dist(points[i], points[j])) for i, j in pairs}


def shortest_cycle(edges):
    """The cities of the shortest loop that the chosen edges form."""
    neighbours = {i: [] for i in range(n)}
    for i, j in edges:
        neighbours[i].append(j)
        neighbours[j].append(i)
    unvisited, cycles = set(range(n)), []
    while unvisited:
        cycle, city = [], unvisited.pop()
        while city is not None:
            cycle.append(city)
            city = next((k for k in neighbours[city] if k in unvisited), None)
            unvisited.discard(city)
        cycles.append(cycle)
    return min(cycles, key=len)


def eliminate_subtours(model, where):
    # Called by the solver at many points; act when it found a new solution.
    if where != VDL.Callback.MIPSOL:
        return
    values = model.cbGetSolution(x)
    cycle = shortest_cycle([pair for pair, value in values.items() if value > 0.5])
    if len(cycle) < n:
        # At most len(cycle) - 1 edges inside these cities: the loop is cut
        # off.  A lazy row rejects this solution and stays in the model.
        inside = itertools.combinations(sorted(cycle), 2)
        model.cbLazy(vp.quicksum(x[pair] for pair in inside) <= len(cycle) - 1)


with vp.Env(params={"OutputFlag": 0}) as env, vp.Model("tsp", env=env) as m:
    # The objective is in the variables' Obj coefficients.
    x = m.addVars(pairs, obj=distance, vtype=VDL.BINARY, name="edge")
    # Two chosen edges at every city: the pairs holding i, in first place
    # or in second.
    m.addConstrs((x.sum(i, "*") + x.sum("*", i) == 2 for i in range(n)), name="degree")

    # Tell the solver that the callback adds lazy rows, so that it applies
    # no reduction that could cut off the solutions they are checked on.
    m.Params.LazyConstraints = 1
    m.optimize(eliminate_subtours)

    print("optimal" if m.Status == VDL.OPTIMAL else "status %d" % m.Status)
    print("tour length: %g" % m.ObjVal)
    tour = shortest_cycle([pair for pair in pairs if x[pair].X > 0.5])
    print("tour:", " -> ".join(str(city) for city in tour + tour[:1]))
