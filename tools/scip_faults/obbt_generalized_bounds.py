"""Maximise c'x + z with z <= x'Qx (x'Qx convex, so the row is non-convex)
over six bounded integers with linear and quadratic rows: SCIP ends at 70.61
while x = (2, 1, 1, 1, 1, 1) is feasible and worth 92.61 (the optimum, by
enumeration).  Without OBBT's generalized variable bounds it is found."""
import sys

import pyscipopt as ps

BOUNDS = [("I", -2, 3), ("B", 0, 1), ("I", -1, 4), ("I", 0, 3), ("I", -1, 1), ("B", 0, 1)]
Q = {(0, 0): 9, (0, 2): 6, (0, 4): 8, (0, 5): 2, (2, 2): 6, (2, 4): -4, (2, 5): -10, (4, 4): 4, (4, 5): 8, (5, 5): 6,
     (0, 1): 2, (0, 3): 4, (1, 1): 1, (1, 2): 2, (1, 3): 4, (1, 5): -2, (2, 3): 4, (3, 3): 4, (3, 5): -4}
C = [-6, -2.39, 0, 3, 0, 5]


def solve(params):
    s = ps.Model()
    s.hideOutput()
    x = [s.addVar(f"x{k}", kind, lb, ub) for k, (kind, lb, ub) in enumerate(BOUNDS)]
    z = s.addVar("z", "C", None, None)
    s.addCons(ps.quicksum(v * x[i] * x[j] for (i, j), v in Q.items()) - z >= 0)
    s.setObjective(ps.quicksum(c * v for c, v in zip(C, x)) + z, "maximize")
    s.addCons(-3 * x[2] + 2 * x[4] + 2 * x[0] + 5 * x[5] - x[1] + 2 * x[3] >= 7)
    s.addCons(-3 * x[2] + 3 * x[1] + x[3] + 3 * x[5] - 5 * x[0] - 3 * x[4] >= -11)
    s.addCons(-x[1] + x[5] - 3 * x[2] + x[3] - 3 * x[4] + 4 * x[0] == 3)
    s.addCons(1.56 * x[0] * x[5] - 1.09 * x[1] * x[2] - 1.36 * x[2] * x[5] >= 0.67)
    s.addCons(2 * x[3] * x[5] - 3 * x[2] * x[5] - 0.91 * x[0] * x[3] - 1.77 * x[1] * x[4] >= -4.59)
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getObjVal()


default, switched = solve({}), solve({"propagating/obbt/creategenvbounds": False})
print(f"right 92.61; SCIP {default}; without OBBT's generalized bounds {switched}")
sys.exit(abs(default - 92.61) > 1e-6)
