"""min x1 + 4 x2 - x3 - 3 x4 with 3 x1 + x4 - 3 x3 - 3 x0 <= -16,
2 x3 + 2 x0 + x4 + 3 x1 >= 3.5, x3 <= x2, x0 = 5 d0 + d2 - 2 over integers
x0 in [0, 4], x1 in [-2, 0], x2 in [-2, 2], x4 in [1, 2], a binary x3 and
d0, d2 in [0, 1]: x0 = 4, x1 = -2, x2 = x3 = 0, x4 = 2 meets every row and
is worth -8, the optimum (as without presolve).  SCIP's presolve reports -5
optimal; without the linear handler's simplification of inequalities it
finds -8.  (Found as a piecewise-linear objective term in the incremental
form beside the rows of a small MIP.)"""
import sys

import pyscipopt as ps


def solve(simplify):
    s = ps.Model()
    s.hideOutput()
    x0 = s.addVar("x0", "I", 0, 4)
    x1 = s.addVar("x1", "I", -2, 0)
    x2 = s.addVar("x2", "I", -2, 2)
    x3 = s.addVar("x3", "B")
    x4 = s.addVar("x4", "I", 1, 2)
    d0 = s.addVar("d0", "C", 0, 1)
    d2 = s.addVar("d2", "C", 0, 1)
    s.addCons(3 * x1 + x4 - 3 * x3 - 3 * x0 <= -16)
    s.addCons(2 * x3 + 2 * x0 + x4 + 3 * x1 >= 3.5)
    s.addCons(x3 - x2 <= 0)
    s.addCons(5 * d0 + d2 - x0 == 2)
    s.setObjective(x1 + 4 * x2 - x3 - 3 * x4)
    s.setParam("constraints/linear/simplifyinequalities", simplify)
    s.optimize()
    return s.getObjVal()


default, unsimplified = solve(True), solve(False)
print(f"right -8; SCIP {default}; without simplifying inequalities {unsimplified}")
sys.exit(abs(default + 8) > 1e-6)
