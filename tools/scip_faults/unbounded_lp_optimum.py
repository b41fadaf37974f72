"""max y - 5 s with s = min(y, x), x in [-2, 3] and y in [-1, 4] integer and
s a free integer, stated as the library states min() to SCIP: s <= y,
s <= x, binaries b1 + b2 = 1 with indicators b1 = 1 -> s >= y and b2 = 1 ->
s >= x.  The optimum is 14 (x = -2, y = 4, s = -2).  Without presolve
(as the library runs models whose general constraints meet an abs or norm
expression) SCIP's relaxation has no bound below s: SCIP "solves" node LPs
to a value below its -infinity ("LP solution value is below SCIP's
-infinity value"), takes them as optimal, and its reduced-cost and
indicator propagation then prune the nodes that hold the optimum: 4 is
reported optimal.  With the indicator handler's propagation off, 14 is
proven; with reduced-cost propagation off, 14 is found but the search runs
to its time limit.  With the bound s >= -2 that the min's operands imply
(as the library derives it), 14."""
import sys

import pyscipopt as ps


def solve(derived_bound):
    m = ps.Model()
    m.hideOutput()
    x = m.addVar("x", "I", -2, 3)
    y = m.addVar("y", "I", -1, 4)
    s = m.addVar("s", "I", -2 if derived_bound else None, None)
    picks = []
    for v in (y, x):
        m.addCons(s - v <= 0)
        picks.append(m.addVar(vtype="B"))
        m.addConsIndicator(-s + v <= 0, picks[-1])
    m.addCons(picks[0] + picks[1] == 1)
    m.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    m.setParam("limits/time", 20)
    m.setObjective(y - 5 * s, "maximize")
    m.optimize()
    return m.getStatus(), m.getObjVal()


(status, default), (_, bounded) = solve(False), solve(True)
print(f"right 14; SCIP {status} {default}; with the derived bound s >= -2: {bounded}")
sys.exit(status != "optimal" or abs(default - 14) > 1e-6)
