"""x0 in [-1, 3], x1 in [-2, 2] integers, x2, x3 binary, x0^2 + x1^2 <= x2 x3
(a rotated cone), maximise -2 x0 - 5 x1 - 4 x2 - 0.5 x3: the optimum is 0.5
(x1 = -1, x2 = x3 = 1).  With the cone's columns marked not to be
aggregated (so that SCIP keeps recognising the cone), presolve's
reformulation of the binary product x2 x3 ends at 0, the problem "solved"
in presolve; without that reformulation SCIP is right."""
import sys

import pyscipopt as ps


def solve(params):
    s = ps.Model()
    s.hideOutput()
    x0 = s.addVar("x0", "I", -1, 3)
    x1 = s.addVar("x1", "I", -2, 2)
    x2 = s.addVar("x2", "I", 0, None)
    x3 = s.addVar("x3", "I", 0, None)
    s.addCons(x2 <= 1)
    s.addCons(x3 <= 1)
    s.addCons(x0 * x0 + x1 * x1 - x2 * x3 <= 0)
    s.setObjective(-2 * x0 - 5 * x1 - 4 * x2 - 0.5 * x3, "maximize")
    for v in (x0, x1, x2, x3):
        s.markDoNotAggrVar(v)
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getObjVal()


default, switched = solve({}), solve({"constraints/nonlinear/reformbinprods": False})
print(f"right 0.5; SCIP {default}; without the binary products' reformulation {switched}")
sys.exit(abs(default - 0.5) > 1e-6)
