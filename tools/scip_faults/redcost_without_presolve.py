"""min -1.3 x0 + 2.3 x1 + 0.6 x2 - 3.6 x3 - 3.9 x4 - 1.2 x5 + 3.5 x6 + 4.6 x7 - 2.9 x8
+ 3.39 x1^2 + 1.6 x1 x2 - 5.08 x1 x5 + 2.56 x2^2 + 1.92 x2 x5 + 4.36 x5^2 (convex)
with x6 = |x3|, x7 = x0 or x5, x8 = max(x1, x5) (as the library states max:
indicators picking the argument), x3 semi-integer {0} u [-6, -2], and two
rows.  Enumerating the discrete values, each leaving a convex function of x1
alone: 38.23832 at x2 = 1, x3 = -4, x4 = -2, x1 = -0.57522, the rest 0.  SCIP
without presolve (as the library runs models whose general constraints meet
semi-integer columns) reports 41.14941 (x1 = -0.11216) optimal on seed 0, and
a worse point optimal on 3 of 12 seeds; with its propagation of reduced costs
off (`propagating/redcost/freq` -1), on none."""
import sys

import pyscipopt as ps

OPTIMUM = 38.2383185840708
# The library's settings beside presolve off.
SETTINGS = {"constraints/nonlinear/checkvarlocks": "d", "constraints/indicator/dualreductions": False,
            "constraints/bounddisjunction/maxprerounds": 0, "propagating/obbt/creategenvbounds": False,
            "constraints/linear/rangedrowpropagation": False, "constraints/linear/simplifyinequalities": False,
            "limits/gap": 1e-4, "limits/absgap": 1e-10, "conflict/useinflp": "o"}


def solve(seed, redcost):
    s = ps.Model()
    s.hideOutput()
    x0 = s.addVar("x0", "B")
    x1 = s.addVar("x1", "C", -2, 5)
    x2 = s.addVar("x2", "I", 0, 3)
    x3 = s.addVar("x3", "I", -6, 0)
    x4 = s.addVar("x4", "I", -5, 3)
    x5 = s.addVar("x5", "B")
    x6 = s.addVar("x6", "C", 0, 6)
    x7 = s.addVar("x7", "B")
    x8 = s.addVar("x8", "C", 0, 5)
    z = s.addVar("z", "C", 0, None)  # the quadratic objective's epigraph
    s.addConsDisjunction([x3 >= 0, x3 <= -2])
    s.addCons(1.8 * x2 - 4.2 * x4 - 1.9 * x6 == 2.6000000000000014)
    s.addCons(-3.4 * x3 - x4 - 1.8 * x5 <= 15.83596807499132)
    s.addCons(3.39 * x1 * x1 + 1.6 * x1 * x2 - 5.08 * x1 * x5 + 2.56 * x2 * x2 + 1.92 * x2 * x5 + 4.36 * x5 * x5 - z
              <= 0)
    s.addCons(abs(x3) - x6 == 0)
    s.addConsOr([x0, x5], x7)
    picks = []
    for v in (x1, x5):
        s.addCons(x8 - v >= 0)
        picks.append(s.addVar(vtype="B"))
        s.addConsIndicator(x8 - v <= 0, picks[-1])
    s.addCons(picks[0] + picks[1] == 1)
    s.setObjective(-1.3 * x0 + 2.3 * x1 + 0.6 * x2 - 3.6 * x3 - 3.9 * x4 - 1.2 * x5 + 3.5 * x6 + 4.6 * x7 - 2.9 * x8
                   + z, "minimize")
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    for name, value in SETTINGS.items():
        s.setParam(name, value)
    s.setParam("randomization/randomseedshift", seed)
    if not redcost:
        s.setParam("propagating/redcost/freq", -1)
    s.optimize()
    return s.getObjVal()


seeds = range(12)
wrong = sum(solve(k, True) > OPTIMUM + 1e-3 for k in seeds)
wrong_without = sum(solve(k, False) > OPTIMUM + 1e-3 for k in seeds)
print(f"right {OPTIMUM:.5f}; SCIP worse on {wrong} of 12 seeds; without reduced-cost propagation on {wrong_without}")
sys.exit(wrong > 0)
