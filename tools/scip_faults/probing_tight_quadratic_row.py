"""Minimise -x1 + x2 + x4 + x0 x2 + 2 over three integers and two continuous
columns that two equations fix, with quadratic rows: SCIP ends at -1 while
x = (2, 0, -3, 2.5, -1) is feasible and worth -8 (the optimum, by
enumeration), its row QC1 tight.  Presolve's probing on the binary that
x0 in {1, 2} becomes finds x3 within 5e-10 of 2.5 at x0 = 2 (the bound that
the quadratic rows' propagation, relaxing their sides by 1e-9, leaves) and
aggregates x3 with that error; QC1's propagation then finds x0 = 2 violating
it by more than 1e-9 and fixes x0 = 1.  Without probing in presolve it is
found."""
import itertools
import sys

import pyscipopt as ps


def solve(params):
    s = ps.Model()
    s.hideOutput()
    x0, x1, x2 = (s.addVar(f"x{k}", "I", lb, ub) for k, (lb, ub) in enumerate([(0, 3), (-1, 0), (-3, -1)]))
    x3 = s.addVar("x3", "C", None, None)
    x4 = s.addVar("x4", "C", -5, -1)
    z = s.addVar("z", "C", None, None)
    s.addCons(x3 - 0.5 * x2 - 2 * x0 - 0.5 * x1 == 0)
    s.addCons(x4 + x1 + x2 + 2 * x3 == 1)
    s.addCons(3 * x2 - 3 * x0 <= -4)
    s.addCons(-2 * x0 * x4 >= 1)
    s.addCons(2 * x4 + x1 * x0 + 2 * x4 * x3 >= -7, name="QC1")
    s.addCons(x0 * x2 - z <= 0)
    s.setObjective(-x1 + x2 + x4 + z + 2)
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getObjVal()


def enumerated():
    """The optimum over the integers; the equations give x3 and x4."""
    best = None
    for a, b, c in itertools.product(range(0, 4), range(-1, 1), range(-3, 0)):
        d = 0.5 * c + 2 * a + 0.5 * b
        e = 1 - b - c - 2 * d
        if -5 <= e <= -1 and 3 * c - 3 * a <= -4 and -2 * a * e >= 1 and 2 * e + b * a + 2 * e * d >= -7:
            value = -b + c + e + a * c + 2
            best = value if best is None else min(best, value)
    return best


right = enumerated()
default, switched = solve({}), solve({"propagating/probing/maxprerounds": 0})
print(f"right {right}; SCIP {default}; without probing in presolve {switched}")
sys.exit(abs(default - right) > 1e-6)
