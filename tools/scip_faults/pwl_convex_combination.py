"""Two small MIPs with a non-convex piecewise-linear objective term t =
f(x), stated in the convex-combination form (weights l_k on the breakpoints,
a binary z_s per piece, l_k <= the binaries of the pieces at point k) and in
the incremental form (segments filled in order).  Through the first form
SCIP reports worse points optimal: on the first model its root cuts
(Gomory, MIR, aggregation) cut off the optimum, on the second its
propagation does.  Both are right in the incremental form, which the
library uses.  Presolve is off, as the library runs such models."""
import sys

import pyscipopt as ps


def term(s, x, t, xs, ys, form):
    if form == "convex combination":
        z = [s.addVar(f"z{k}", "B") for k in range(len(xs) - 1)]
        l = [s.addVar(f"l{k}", "C", 0, 1) for k in range(len(xs))]
        for k in range(len(xs)):
            s.addCons(l[k] <= ps.quicksum(z[p] for p in (k - 1, k) if 0 <= p < len(z)))
        s.addCons(ps.quicksum(l) == 1)
        s.addCons(ps.quicksum(a * w for a, w in zip(xs, l)) - x == 0)
        s.addCons(ps.quicksum(a * w for a, w in zip(ys, l)) - t == 0)
        s.addCons(ps.quicksum(z) == 1)
        return
    d = [s.addVar(f"d{k}", "C", 0, 1) for k in range(len(xs) - 1)]
    full = [s.addVar(f"f{k}", "B") for k in range(len(xs) - 2)]
    s.addCons(x == xs[0] + ps.quicksum((xs[k + 1] - xs[k]) * d[k] for k in range(len(d))))
    s.addCons(t == ys[0] + ps.quicksum((ys[k + 1] - ys[k]) * d[k] for k in range(len(d))))
    for k, f in enumerate(full):
        s.addCons(f <= d[k])
        s.addCons(d[k + 1] <= f)


def settings(s):
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    s.setParam("constraints/nonlinear/checkvarlocks", "d")
    s.setParam("constraints/indicator/dualreductions", False)
    s.setParam("constraints/bounddisjunction/maxprerounds", 0)


def maximum(s, r, operands, constant=None):
    picks = []
    for v in operands:
        s.addCons(r - v >= 0)
        picks.append(s.addVar("", "B"))
        s.addConsIndicator(r - v <= 0, picks[-1])
    if constant is not None:
        s.addCons(r >= constant)
        picks.append(s.addVar("", "B"))
        s.addConsIndicator(r <= constant, picks[-1])
    s.addCons(ps.quicksum(picks) == 1)


def cut_off_by_cuts(form):
    """x3 = 1, t = -1, x5 = 0 is feasible and worth 1.593."""
    s = ps.Model()
    s.hideOutput()
    x1 = s.addVar("x1", "I", 1, 5)  # in no row: without it SCIP is right
    x2 = s.addVar("x2", "I", -1, 2)
    x3 = s.addVar("x3", "B")
    x5 = s.addVar("x5", "B")
    x6 = s.addVar("x6", "I", 0, 4)
    r0 = s.addVar("r0", "B")
    r1 = s.addVar("r1", "C", -100, 100)
    r2 = s.addVar("r2", "B")
    r3 = s.addVar("r3", "I", -100, 1)
    y = s.addVar("y", "C", 3.2, 3.2)
    t = s.addVar("t", "C", -1, 4.335)
    s.setObjective(4.673 * x3 + 1.528 * x5 - 5 * r2 - 0.65 * y + t, "maximize")
    s.addConsDisjunction([x6 <= 0, x6 >= 3])
    s.addCons(3 * x2 + y >= -0.25)
    term(s, x3, t, [0, 0.5, 0.75, 1, 1.5], [0, 4.335, -1, -1, 0], form)
    s.addConsAnd([x3, x5], r0)
    maximum(s, r1, [x6, x5], 1)
    s.addCons(r1 >= 1)
    s.addCons(r1 <= 4)
    s.addConsAnd([x3, x5], r2)
    s.addCons((r0 * r0 + r2 * r2 + x5 * x5) ** 0.5 - r3 == 0)
    settings(s)
    s.optimize()
    return s.getObjVal()


def cut_off_by_propagation(form):
    """The optimum 12.823 (enumeration) at x = (2, 0, 0, 1, 0, 1, -3)."""
    s = ps.Model()
    s.hideOutput()
    x0 = s.addVar("x0", "I", 2, 8)
    x1 = s.addVar("x1", "I", 0, 1)
    x2 = s.addVar("x2", "B")
    x3 = s.addVar("x3", "I", 1, 7)
    x4 = s.addVar("x4", "I", -3, 1)
    x5 = s.addVar("x5", "B")
    x6 = s.addVar("x6", "I", -5, -3)
    r0 = s.addVar("r0", "C", None, None)
    r1 = s.addVar("r1", "B")
    r2 = s.addVar("r2", "B")
    r3 = s.addVar("r3", "I", None, None)
    r4 = s.addVar("r4", "C", 0, None)
    t = s.addVar("t", "C", 11.083, 20.775)
    s.setObjective(-0.498 * x1 + 4.351 * x2 + 4 * x3 - x5 - 4 * r0 - 0.965 * r1 - 4 * r3 - 1.26 + t, "minimize")
    term(s, x6, t, [-5, -4, -3, 1], [20.775, 16.254, 11.083, -6.635], form)
    s.addCons(abs(x1) - r0 == 0)
    s.addConsAnd([x5, x2], r1)
    s.addConsOr([x5, x2], r2)
    maximum(s, r3, [r0, x4, x2])
    s.addCons(r3 >= 0)
    s.addCons((x6 * x6 + x3 * x3 + x0 * x0) ** 0.5 - r4 == 0)
    s.addConsSOS2([x6, x2, x4, x1, x3], [13, 2, 11, 16, 15])
    settings(s)
    s.setParam("misc/usesymmetry", 0)
    s.setParam("limits/time", 20)
    s.optimize()
    return s.getObjVal()


wrong = False
for model, right in ((cut_off_by_cuts, 1.593), (cut_off_by_propagation, 12.823)):
    combination, incremental = model("convex combination"), model("incremental")
    print(f"{model.__name__}: right {right}; convex combination {combination}; incremental {incremental}")
    wrong = wrong or abs(combination - right) > 1e-6
sys.exit(wrong)
