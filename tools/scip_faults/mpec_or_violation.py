"""min -2a + 2b + y with y >= 4x - 4, u = t = |x|, r <= u + s, z + w = 1,
z = 1 -> s <= 0, r = or(a, b), binaries r, a, b, z, w, x, y in [-4, 0],
t, u, s >= 0: a = 1, b = 0 (so r = 1), x = 0 (y = -4), s = 1 (z = 0) gives
the optimum -6.  SCIP without presolve (as the library runs models whose
parts meet general constraints, and as its safer road runs any model)
reports "optimal" -6 at a point with r = 0 while a = 1, which its own
check of the original problem rejects: the point comes from the mpec
heuristic.  With the heuristic off the point keeps the or-constraint."""
import sys

import pyscipopt as ps


def solve(mpec):
    s = ps.Model()
    s.hideOutput()
    s.setParam("presolving/maxrounds", 0)
    if not mpec:
        s.setParam("heuristics/mpec/freq", -1)
    r, a, b, z, w, x = (s.addVar(name, "B") for name in ("r", "a", "b", "z", "w", "x"))
    y = s.addVar("y", "C", -4, 0)
    t, u, slack = (s.addVar(name, "C", 0, None) for name in ("t", "u", "s"))
    s.setObjective(-2 * a + 2 * b + y)
    s.addCons(y >= 4 * x - 4)
    s.addCons(u == t)
    s.addCons(r <= u + slack)
    s.addCons(z + w == 1)
    s.addCons(t == abs(x))
    s.addConsIndicator(slack <= 0, binvar=z)
    s.addConsOr([a, b], r)
    s.optimize()
    best = s.getBestSol()
    return s.getObjVal(), s.checkSol(best, original=True)


(with_mpec, kept), (without_mpec, _) = solve(True), solve(False)
print(f"right -6; SCIP {with_mpec:.6f} (its point {'passes' if kept else 'fails'} its own check); "
      f"mpec heuristic off {without_mpec:.6f}")
sys.exit(not kept)
