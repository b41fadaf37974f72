"""max 3a - 2b - 2c + 2d with c >= a, c >= d and SOS1 {b: 10, a: 8}, b in
[-1, 3]: the optimum 7 (a = 3, b = 0, c = 3, d = 2) is cut off by the SOS1
handler's bound cuts (presolve off, as the library runs such models)."""
import sys

import pyscipopt as ps


def solve(params):
    s = ps.Model()
    s.hideOutput()
    a = s.addVar("a", "I", 0, 5)
    b = s.addVar("b", "I", -1, 3)
    c = s.addVar("c", "C", -3, 3)
    d = s.addVar("d", "I", 0, 2)
    s.setObjective(3 * a - 2 * b - 2 * c + 2 * d, "maximize")
    s.addCons(c >= d)
    s.addCons(c >= a)
    s.addConsSOS1([b, a], [10, 8])
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    for name, value in params.items():
        s.setParam(name, value)
    s.optimize()
    return s.getObjVal()


default, switched = solve({}), solve({"constraints/SOS1/boundcutsfreq": -1})
print(f"right 7; SCIP {default}; without SOS1 bound cuts {switched}")
sys.exit(abs(default - 7) > 1e-6)
