"""r = min(x2, x3, x4) over integers, x3 in [-3, 3], x2 and x4 without
column bounds but held in [-2, 2] and [-3, 0] by rows, -4 x2 + 2 x3 + 2 x4
= 6; minimise 3 x2 + x3 - 4 x4 + 5 r.  The optimum is -17 (x2 = -2,
x3 = -1, x4 = 0, r = -2).  The min is stated as the library states it:
r <= each operand, and a binary per operand whose indicator constraint
holds r >= that operand, one of them on.  Presolve's strong dual
reductions (the indicators' presolve, dual fixing and probing together)
"solve" the problem at -7; without them SCIP is right."""
import sys

import pyscipopt as ps


def solve(params):
    s = ps.Model()
    s.hideOutput()
    x2 = s.addVar("x2", "I", None, None)
    x3 = s.addVar("x3", "I", -3, 3)
    x4 = s.addVar("x4", "I", None, None)
    r = s.addVar("r", "C", None, None)
    s.addCons(x2 <= 2)
    s.addCons(-x2 <= 2)
    s.addCons(x4 <= 0)
    s.addCons(-x4 <= 3)
    s.addCons(-4 * x2 + 2 * x3 + 2 * x4 == 6)
    picks = []
    for x in (x2, x3, x4):
        s.addCons(-r + x >= 0)
        picks.append(s.addVar(vtype="B"))
        s.addConsIndicator(-r + x <= 0, picks[-1])
    s.addCons(ps.quicksum(picks) == 1)
    s.addCons(r <= 3)
    s.setObjective(3 * x2 + x3 - 4 * x4 + 5 * r)
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getObjVal()


default, switched = solve({}), solve({"misc/allowstrongdualreds": False})
print(f"right -17; SCIP {default}; without strong dual reductions {switched}")
sys.exit(abs(default + 17) > 1e-6)
