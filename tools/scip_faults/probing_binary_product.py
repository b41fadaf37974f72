"""b binary, x in [-0.31250000025, -0.05], b x - b + 4x = -1.25 (b = 1 needs
x = -0.05, b = 0 needs x = -0.3125), maximise 5b + v with v <= 324: the
optimum is 329 (b = 1); presolve's probing of b fixes it to 0 (324).  With
x's lower bound exactly -0.3125 SCIP is right."""
import sys

import pyscipopt as ps


def solve(params):
    s = ps.Model()
    s.hideOutput()
    b = s.addVar("b", "B")
    x = s.addVar("x", "C", -0.31250000025, -0.05)
    v = s.addVar("v", "C", None, None)
    s.addCons(v <= 324)
    s.addCons(b * x - b + 4 * x == -1.25)
    s.setObjective(5 * b + v, "maximize")
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getObjVal()


default, switched = solve({}), solve({"propagating/probing/maxprerounds": 0})
print(f"right 329; SCIP {default}; without probing in presolve {switched}")
sys.exit(abs(default - 329) > 1e-6)
