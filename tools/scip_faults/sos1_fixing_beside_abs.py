"""max 2.3 a + 1.4 n with -4.4 b + 2.5 y - 3.1 n = -18.6, n = |z|, SOS1 {a, b},
a = 10, b in [0, 3], y and z integers in [0, 7], n in [0, 7]: b = 0 (a is not),
so 3.1 n = 18.6 + 2.5 y, whole (as |z| is) only at y = 0, n = z = 6: the
optimum 23 + 8.4 = 31.4.  SCIP without presolve (as the library runs models
whose general constraints meet SOS sets) and without heuristics calls it
infeasible: once the SOS1 handler fixes b at 0, the propagation of the row and
of |z| cuts off the root.  With heuristics an incumbent's cutoff does the same
beside a member that may be 0 (the library's case: a worse point reported
optimal).  Stated as big-M rows over a binary, the set keeps the optimum."""
import sys

import pyscipopt as ps


def solve(sos_as_rows):
    s = ps.Model()
    s.hideOutput()
    a = s.addVar("a", "C", 10, 10)
    b = s.addVar("b", "I", 0, 3)
    y = s.addVar("y", "I", 0, 7)
    z = s.addVar("z", "I", 0, 7)
    n = s.addVar("n", "C", 0, 7)
    s.addCons(-4.4 * b + 2.5 * y - 3.1 * n == -18.6)
    s.addCons(n == abs(z))
    if sos_as_rows:
        k = s.addVar("k", "B")
        s.addCons(a <= 10 * k)
        s.addCons(b <= 3 * (1 - k))
    else:
        s.addConsSOS1([a, b])
    s.setObjective(2.3 * a + 1.4 * n, "maximize")
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    s.setHeuristics(ps.SCIP_PARAMSETTING.OFF)
    s.optimize()
    return s.getObjVal() if s.getNSols() else None


def shown(v):
    return "no point" if v is None else f"{v:.5f}"


default, rows = solve(False), solve(True)
print(f"right 31.4; SCIP {shown(default)}; the set as big-M rows {shown(rows)}")
sys.exit(default is None or abs(default - 31.4) > 1e-6)
