"""min z with z >= 3 b - 3 d + u + v + 2 c d, 4 a + v >= 4, -a + v >= -1,
-b + 2 c + 2 d - w <= -1, d = 1 -> w <= 0, a = or(b), binaries a, b, c, d,
w >= 0, u in [-4, 2], v in [0, 4]: the indicator keeps d = 0, so the
objective is 3 b - 4 + 4 - 4 a and the optimum -1 (a = b = 1, u = -4,
v = 0).  SCIP without presolve (as the library runs models whose quadratic
parts meet general constraints) takes a = 1 with b = 0 and reports -4 at a
point that violates the or-constraint; a = b as a row gives -1."""
import sys

import pyscipopt as ps


def solve(single_operand_or):
    s = ps.Model()
    s.hideOutput()
    a, b, c, d = (s.addVar(name, "B") for name in "abcd")
    w = s.addVar("w", "C", 0, None)
    u = s.addVar("u", "C", -4, 2)
    v = s.addVar("v", "C", 0, 4)
    z = s.addVar("z", "C", None, None)
    s.addCons(4 * a + v >= 4)
    s.addCons(-a + v >= -1)
    s.addCons(-b + 2 * c + 2 * d - w <= -1)
    s.addConsIndicator(w <= 0, d)
    if single_operand_or:
        s.addConsOr([b], a)
    else:
        s.addCons(a == b)
    s.addCons(z >= 3 * b - 3 * d + u + v + 2 * c * d)
    s.setObjective(z)
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    s.optimize()
    point = [s.getVal(x) for x in (a, b)]
    return s.getObjVal(), abs(point[0] - point[1]) < 0.5


(default, kept), (as_row, _) = solve(True), solve(False)
print(f"right -1; SCIP {default} (or-constraint {'kept' if kept else 'violated'}); as a row {as_row}")
sys.exit(not kept or abs(default + 1) > 1e-6)
