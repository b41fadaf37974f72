"""x3^2 + x4^2 + 0.34 x5^2 <= 1.39 x6^2 (a cone whose head x6 lies in
[0, 9e9]) beside a row over x3, x4, x5, with no objective.  The point
x3 = 7.48, x4 = -7.28, x5 = -3.56, x6 = 10 holds both rows.  No row locks x6
upward, so dual fixing sets it at 9e9; 1.39 x6^2 is then past SCIP's
infinity (1e20) and the cone's row has no value: SCIP calls the problem
infeasible, with presolve and without.  With an upper bound of 8e9 it is
right, and without strong dual reductions at 9e9 too."""
import sys

import pyscipopt as ps

POINT = {"x3": 7.48, "x4": -7.28, "x5": -3.56, "x6": 10.0}


def solve(params):
    s = ps.Model()
    s.hideOutput()
    x3 = s.addVar("x3", "C", -0.7, 7.48)
    x4 = s.addVar("x4", "C", -1e3, 1e3)
    x5 = s.addVar("x5", "C", -6.54, -3.56)
    x6 = s.addVar("x6", "C", 0, 9e9)
    cone = x3 * x3 + x4 * x4 + 0.34 * x5 * x5 - 1.39 * x6 * x6 <= 0
    row = 0.9409 * x4 * x4 + 1.4356 * x4 * x3 + 0.5476 * x3 * x3 - 2.17 * x3 + 2.97 * x4 - 0.89 * x5 <= -8.55962711
    s.addCons(cone)
    s.addCons(row)
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getStatus()


def holds():
    x3, x4, x5, x6 = (POINT[name] for name in ("x3", "x4", "x5", "x6"))
    cone = x3 * x3 + x4 * x4 + 0.34 * x5 * x5 - 1.39 * x6 * x6
    row = 0.9409 * x4 * x4 + 1.4356 * x4 * x3 + 0.5476 * x3 * x3 - 2.17 * x3 + 2.97 * x4 - 0.89 * x5
    return cone <= 0 and row <= -8.55962711


default = solve({})
unpresolved = solve({"presolving/maxrounds": 0})
switched = solve({"misc/allowstrongdualreds": False})
print(f"right: feasible (the point holds: {holds()}); SCIP {default}; without presolve {unpresolved}; "
      f"without strong dual reductions {switched}")
sys.exit(default == "infeasible" or unpresolved == "infeasible")
