"""max -2.7 y + t with t = f(x) piecewise linear through (-3, 6), (2, -5),
(5, -2) (segments filled in order), x semi-continuous (0 or within [2, 4]),
a = 2, 0.2 a - 2.8 n = -5.2, |y| = a and sqrt(y^2) = n.  So n = 2 (5.6 / 2.8
in doubles: 2 + 4e-16) and y = -2; f(0) = -0.6 and f is at most -3 on
[2, 4], so the optimum is x = 0, 5.4 - 0.6 = 4.8.  SCIP without presolve
(as the library runs models where abs or norm constraints meet
semi-continuous columns or piecewise-linear objective terms) finds x = 4
(2.4) by a heuristic, the objective's propagation then takes y to
[-2, -1.1], and the nonlinear handler's propagation, which relaxes a
column's bounds by at most a thousandth of its width and so a fixed
column's not at all, finds |y| = 2 and sqrt(y^2) = 2 + 4e-16 without a
common y: the root is cut off and 2.4 reported optimal.  With bounds
relaxed by the absolute epsilon (`constraints/nonlinear/varboundrelax` 'a')
it answers 4.8."""
import sys

import pyscipopt as ps


def solve(relax):
    s = ps.Model()
    s.hideOutput()
    y = s.addVar("y", "C", -5, 3)
    x = s.addVar("x", "C", 0, 4)
    a = s.addVar("a", "C", 0, 5)  # results of abs and norm: not negative
    n = s.addVar("n", "C", 0, 5)
    t = s.addVar("t", "C", -5, -0.6)  # the range of f over x's domain
    d0, d1 = s.addVar("d0", "C", 0, 1), s.addVar("d1", "C", 0, 1)
    full0 = s.addVar("full0", "B")
    s.addConsDisjunction([x <= 0, x >= 2])
    s.addCons(x == -3 + 5 * d0 + 3 * d1)
    s.addCons(t == 6 - 11 * d0 + 3 * d1)
    s.addCons(full0 <= d0)
    s.addCons(d1 <= full0)
    s.addCons(a == 2)
    s.addCons(0.2 * a - 2.8 * n == -5.2)
    s.addCons(abs(y) - a == 0)
    s.addCons((y**2) ** 0.5 - n == 0)
    s.setObjective(-2.7 * y + t, "maximize")
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    if relax:
        s.setParam("constraints/nonlinear/varboundrelax", "a")
    s.optimize()
    return s.getObjVal()


default, relaxed = solve(False), solve(True)
print(f"right 4.8; SCIP {default:.6g}; bounds relaxed absolutely {relaxed:.6g}")
sys.exit(abs(default - 4.8) > 1e-6)
