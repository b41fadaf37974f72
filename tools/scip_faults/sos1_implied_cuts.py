"""min 1.5 a + 0.4 n with n = |a| + |b|, -3.6 a - 3.9 n = -2.812189886935748,
SOS1 {a: 1, b: 12}, a in [-2, 5], b in [-5, 10]: a = 0 and |b| = n =
0.72107 give the optimum 0.28843.  SCIP without presolve (as the library runs
models whose general constraints meet SOS sets), with the SOS1 handler's
bound cuts and implication propagation off as the library sets them, reports
a = n = 0.375, 0.71242, optimal; with the handler's implied-bound cuts off it
finds the optimum."""
import sys

import pyscipopt as ps


def solve(implied_cuts):
    s = ps.Model()
    s.hideOutput()
    a = s.addVar("a", "C", -2, 5)
    b = s.addVar("b", "C", -5, 10)
    n = s.addVar("n", "C", -2, 20)
    s.addCons(-3.6 * a - 3.9 * n == -2.812189886935748)
    s.addConsSOS1([a, b], [1, 12])
    s.addCons(n == abs(a) + abs(b))
    s.setObjective(1.5 * a + 0.4 * n, "minimize")
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    s.setParam("constraints/SOS1/boundcutsfreq", -1)
    s.setParam("constraints/SOS1/implprop", False)
    if not implied_cuts:
        s.setParam("constraints/SOS1/implcutsfreq", -1)
    s.optimize()
    return s.getObjVal()


default, without = solve(True), solve(False)
print(f"right 0.28843; SCIP {default:.5f}; without the SOS1 implied-bound cuts {without:.5f}")
sys.exit(abs(default - 0.2884297319934) > 1e-6)
