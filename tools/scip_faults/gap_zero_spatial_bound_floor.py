"""Minimise -2 x0 + x1 - 5 x2 + 4 x3 + 3 x1 x3 + 3 over four bounded
continuous columns with linear and non-convex quadratic rows, asked for a
gap of 0: SCIP finds the optimum, -1.4023121820, at once, but its bound
settles 1.3e-6 below it (its relaxations hold the rows to the feasibility
tolerance) and the search branches on to the time limit.  Stated with the
objective's row before the quadratic rows; after them, this model ends at
once and others stall instead.  With a gap limit of 1e-6 (the feasibility
tolerance) it ends at once."""
import sys

import pyscipopt as ps


def solve(gap):
    s = ps.Model()
    s.hideOutput()
    x0, x1, x2, x3 = (s.addVar(f"x{k}", "C", lb, ub) for k, (lb, ub) in enumerate([(0, 6), (-5, 1), (0, 1), (-1, 0)]))
    z = s.addVar("z", "C", None, None)
    s.addCons(x3 + 5 * x0 <= 4.31)
    s.addCons(-5 * x2 + x3 == -0.43)
    s.addCons(-4 * x3 + x0 + 2 * x1 >= -3.7)
    s.addCons(3 * x1 * x3 - z <= 0)
    s.addCons(x1 + 3 * x2 - 3.9000000000000004 * x1 * x2 >= -2.89)
    s.addCons(3.9000000000000004 * x3 * x3 <= 3.128)
    s.addCons(-2.6 * x1 * x3 + 3.9000000000000004 * x0 * x3 <= -0.208)
    s.setObjective(-2 * x0 + x1 - 5 * x2 + 4 * x3 + z + 3)
    s.setParam("limits/gap", gap)
    s.setParam("limits/time", 10)
    s.optimize()
    return s.getStatus(), round(s.getPrimalbound(), 9), round(s.getDualbound(), 9)


default, floored = solve(0.0), solve(1e-6)
print(f"right: optimal -1.402312182; SCIP with gap 0 {default}; with gap 1e-6 {floored}")
sys.exit(default[0] != "optimal")
