"""Maximise c'x - (f'x)^2 (a concave objective) over eight columns, one of
them an integer in [-6, 0], free and half-bounded columns among them, with a
range row (stated as an equation with a bounded slack) and a row: SCIP's
objective column z, z <= -(f'x)^2, is free, its first LP unbounded, and the
cuts it adds at the LP's unbounded points never close the root: no dual
bound until the time limit, 70.606 reported where 77.984 is optimal (by the
seven values of the integer).  With z <= 0 (what -(f'x)^2 never exceeds) it
is solved at the root."""
import sys

import pyscipopt as ps

LB = [-5, -1, -1, -5, -6, None, None, 0]
UB = [3, 1, 1, None, 0, 3, 10, 1]
C = [4, 18, -2, 0, 10, 12, -14, -20]
F = [-2, 0, -2, 3, -2, 3, 3, 1]


def solve(epigraph_upper):
    s = ps.Model()
    s.hideOutput()
    x = [s.addVar(f"x{j}", "I" if j == 4 else "C", LB[j], UB[j]) for j in range(8)]
    slack = s.addVar("slack", "C", 0, 1.153376)
    z = s.addVar("z", "C", None, epigraph_upper)
    s.markDoNotMultaggrVar(z)
    s.addCons(-6 * x[0] - 15 * x[1] + 10 * x[2] - 10 * x[3] - 15 * x[5] + 2 * x[6] + 2 * x[7] + slack == -9.782624)
    s.addCons(-11 * x[2] + 8 * x[4] + 14 * x[5] + 15 * x[7] <= -16.02)
    f = ps.quicksum(a * v for a, v in zip(F, x))
    s.addCons(-f * f - z >= 0)
    s.setObjective(ps.quicksum(a * v for a, v in zip(C, x)) + z, "maximize")
    s.setParam("limits/time", 10)
    s.optimize()
    return s.getStatus(), round(s.getObjVal(), 5)


default, bounded = solve(None), solve(0.0)
print(f"right (optimal, 77.98398); SCIP {default}; with z <= 0 {bounded}")
sys.exit(default != ("optimal", 77.98398))
