"""max 3.1 x0 - 4.9 x1 + 2 x2 + 4.5 x3 + 3.2 b - 4.9 x5 - 2.6 y - 4.25 x1^2
- 6.2 x1 x3 - 3.25 x3^2 with x5 = x2, y = |x2|, -1.3 x3 >= -1.9404,
-2.8 x1 + 0.2 x3 + 3.6 y = -4.8 and an SOS1 set {x1, x3}, over x0 in [0, 5],
a binary b and integers x1 in [-2, 3], x2 in [-5, 3], x3 in [-2, 5]: the
row leaves x1 = 3, x3 = 0 and |x2| = 1, so x2 = -1 and the optimum is
-33.95.  SCIP without presolve (as the library runs models whose quadratic
parts meet SOS constraints) reports x2 = 1, -39.75, optimal; with the SOS1
handler's propagation of its implication graph off it finds the optimum."""
import sys

import pyscipopt as ps


def solve(implication_propagation):
    s = ps.Model()
    s.hideOutput()
    x0 = s.addVar("x0", "C", 0, 5)
    x1 = s.addVar("x1", "I", -2, 3)
    x2 = s.addVar("x2", "I", -5, 3)
    x3 = s.addVar("x3", "I", -2, 5)
    b = s.addVar("b", "B")
    x5 = s.addVar("x5", "C", -5, 3)
    y = s.addVar("y", "C", -2, 8)
    t = s.addVar("t", "C", None, None)
    s.addCons(-1.3 * x3 >= -1.9403723970253168)
    s.addCons(-2.8 * x1 + 0.2 * x3 + 3.6 * y == -4.8)
    s.addConsSOS1([x1, x3], [9, 13])
    s.addCons(x5 == x2)
    s.addCons(y == abs(x2))
    s.addCons(t <= 3.1 * x0 - 4.9 * x1 + 2 * x2 + 4.5 * x3 + 3.2 * b - 4.9 * x5 - 2.6 * y
              - 4.25 * x1 * x1 - 6.2 * x1 * x3 - 3.25 * x3 * x3)
    s.setObjective(t, "maximize")
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    s.setParam("constraints/SOS1/boundcutsfreq", -1)
    s.setParam("constraints/SOS1/implprop", implication_propagation)
    s.optimize()
    return s.getObjVal()


default, without = solve(True), solve(False)
print(f"right -33.95; SCIP {default}; without implication propagation {without}")
sys.exit(abs(default + 33.95) > 1e-6)
