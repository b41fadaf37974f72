"""Solving SOS, piecewise-linear, polynomial and function constraints end to
end: optima against values known by hand or by brute force, the
approximation's error within FuncPieceError (and on the side FuncPieceRatio
asks), the piece rules, and the refusals at optimize that name the
constraint and the variable."""
import math

import pytest

from vordalpy import VDL, VordalError

NOT_SUPPORTED = VDL.ERROR_NOT_SUPPORTED


def solved(model):
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    return model.ObjVal


# ---- SOS and piecewise-linear constraints: exact ------------------------------------------


def test_sos2_interpolates_between_neighbouring_grid_points(model):
    grid, values = [0, 1, 2, 3, 4], [0, 1, 4, 9, 16]
    weights = [model.addVar(ub=1) for _ in grid]
    x, y = model.addVar(), model.addVar()
    model.addConstr(sum(weights) == 1)
    model.addConstr(x == sum(g * w for g, w in zip(grid, weights)))
    model.addConstr(y == sum(f * w for f, w in zip(values, weights)))
    model.addConstr(x == 2.5)
    model.setObjective(y, VDL.MAXIMIZE)
    # Without the set the outer points mix: 0.375 * 0 + 0.625 * 16 = 10.
    assert solved(model) == pytest.approx(10)
    model.addSOS(VDL.SOS_TYPE2, weights, grid)
    assert solved(model) == pytest.approx(6.5)
    assert [w.X for w in weights] == pytest.approx([0, 0, 0.5, 0.5, 0], abs=1e-7)


def test_sos1_picks_one(model):
    xs = [model.addVar(ub=1) for _ in range(3)]
    model.setObjective(3 * xs[0] + 2 * xs[1] + 4 * xs[2], VDL.MAXIMIZE)
    model.addSOS(VDL.SOS_TYPE1, xs, [1, 2, 3])
    assert solved(model) == pytest.approx(4)
    assert [v.X for v in xs] == pytest.approx([0, 0, 1], abs=1e-7)


def test_concave_cost_on_a_flow_against_brute_force(model):
    # Two sources meet a demand of 7; source 1 is dear at first and cheap
    # from 5 units on, source 2 costs 2 a unit.  A convex hull of the costs
    # would ship everything from source 1 for 12.25.
    c1 = lambda t: 3 * t if t <= 5 else 15 + 0.5 * (t - 5)  # noqa: E731
    best = min(c1(t / 100) + 2 * (7 - t / 100) for t in range(701))
    x1, x2 = model.addVar(ub=10), model.addVar(ub=10)
    cost1, cost2 = model.addVar(), model.addVar()
    model.addConstr(x1 + x2 == 7)
    model.addGenConstrPWL(x1, cost1, [0, 5, 10], [0, 15, 17.5], "source1")
    model.addGenConstrPWL(x2, cost2, [0, 10], [0, 20])
    model.setObjective(cost1 + cost2)
    assert solved(model) == pytest.approx(best) and best == pytest.approx(14)
    assert (x1.X, x2.X) == pytest.approx((0, 7), abs=1e-6)


def test_pwl_continues_its_end_pieces_and_takes_jumps(model):
    x, y = model.addVar(lb=-2, ub=6), model.addVar(lb=-100)
    # slope 1 up to x = 1, a jump from 1 to 3 at x = 1, then slope -1
    model.addGenConstrPWL(x, y, [0, 1, 1, 2], [0, 1, 3, 2])
    model.setObjective(y)
    fixed = model.addConstr(x == -2)
    assert solved(model) == pytest.approx(-2)
    for at, lowest in ((6, -2), (1, 1), (0.5, 0.5)):
        fixed.RHS = at
        assert solved(model) == pytest.approx(lowest)
    model.ModelSense = VDL.MAXIMIZE
    fixed.RHS = 1
    assert solved(model) == pytest.approx(3)


# ---- function constraints: approximated -------------------------------------------------


def test_exp_against_its_calculus_optimum(model):
    x, y = model.addVar(ub=2), model.addVar(lb=-100)
    model.addGenConstrExp(x, y, "e")
    model.setObjective(y - 2 * x)
    error = model.Params.FuncPieceError
    assert solved(model) == pytest.approx(2 - 2 * math.log(2), abs=error)
    assert x.X == pytest.approx(math.log(2), abs=0.05)
    assert abs(y.X - math.exp(x.X)) <= error + 1e-9


def test_pow_against_the_convex_qp_optimum(env):
    import vordalpy
    results = []
    for approximated in (False, True):
        m = vordalpy.Model("m", env)
        x, y = m.addVar(lb=-3, ub=3), m.addVar(lb=-100)
        if approximated:
            m.addGenConstrPow(x, y, 2, options="FuncPieceError=1e-5")
            m.setObjective(y - 3 * x + 1)
        else:
            m.setObjective(x * x - 3 * x + 1)
        results.append((solved(m), x.X))
        m.dispose()
    (qp, qx), (pwl, px) = results
    assert qp == pytest.approx(-1.25)
    assert pwl == pytest.approx(qp, abs=1e-5) and px == pytest.approx(qx, abs=1e-2)


def test_sin_on_zero_to_pi(model):
    x, y = model.addVar(ub=math.pi), model.addVar(lb=-2)
    model.addGenConstrSin(x, y)
    model.setObjective(y - 0.5 * x, VDL.MAXIMIZE)
    # cos x = 0.5 at the optimum
    assert solved(model) == pytest.approx(math.sin(math.pi / 3) - math.pi / 6, abs=model.Params.FuncPieceError)


FUNCTIONS = [
    ("exp", lambda m, x, y, o: m.addGenConstrExp(x, y, options=o), math.exp, (-1, 2)),
    ("expa", lambda m, x, y, o: m.addGenConstrExpA(x, y, 0.5, options=o), lambda t: 0.5 ** t, (-2, 3)),
    ("log", lambda m, x, y, o: m.addGenConstrLog(x, y, options=o), math.log, (0.1, 5)),
    ("loga", lambda m, x, y, o: m.addGenConstrLogA(x, y, 2, options=o), math.log2, (0.5, 8)),
    ("pow 3", lambda m, x, y, o: m.addGenConstrPow(x, y, 3, options=o), lambda t: t ** 3, (-2, 1.5)),
    ("pow 0.5", lambda m, x, y, o: m.addGenConstrPow(x, y, 0.5, options=o), math.sqrt, (0, 4)),
    ("pow -1", lambda m, x, y, o: m.addGenConstrPow(x, y, -1, options=o), lambda t: 1 / t, (-4, -0.5)),
    ("sin", lambda m, x, y, o: m.addGenConstrSin(x, y, options=o), math.sin, (-4, 7)),
    ("cos", lambda m, x, y, o: m.addGenConstrCos(x, y, options=o), math.cos, (-1, 9)),
    ("tan", lambda m, x, y, o: m.addGenConstrTan(x, y, options=o), math.tan, (-1.4, 1.2)),
    ("logistic", lambda m, x, y, o: m.addGenConstrLogistic(x, y, options=o), lambda t: 1 / (1 + math.exp(-t)),
     (-6, 5)),
    ("poly", lambda m, x, y, o: m.addGenConstrPoly(x, y, [1, 0, -3, 1, 2], options=o),
     lambda t: t ** 4 - 3 * t ** 2 + t + 2, (-2, 2)),
]


@pytest.mark.parametrize("ratio", [-1, 0, 0.5, 1])
@pytest.mark.parametrize("add, f, bounds", [k[1:] for k in FUNCTIONS], ids=[k[0] for k in FUNCTIONS])
def test_error_stays_within_func_piece_error(model, add, f, bounds, ratio):
    error = 0.01
    lo, hi = bounds
    x, y = model.addVar(lb=lo, ub=hi), model.addVar(lb=-1e6, ub=1e6)
    add(model, x, y, "FuncPieces=-1 FuncPieceError=%g FuncPieceRatio=%g" % (error, ratio))
    at = model.addConstr(x == lo)
    for k in range(41):
        at.RHS = lo + (hi - lo) * k / 40
        model.setObjective(y)
        model.optimize()
        assert model.Status == VDL.OPTIMAL
        gap = y.X - f(x.X)
        assert abs(gap) <= error + 1e-7
        if ratio == 0:
            assert gap <= 1e-7  # below the function
        if ratio == 1:
            assert gap >= -1e-7  # above it


@pytest.mark.parametrize("params, options, at, expected", [
    # two pieces on [0, 2]: breakpoints 0, 1, 2
    ({"FuncPieces": 2}, "", 0.5, (1 + math.e) / 2),
    ({"FuncPieces": 2}, "", 1.0, math.e),
    # pieces of length 0.5: breakpoints 0, 0.5, ...
    ({"FuncPieces": 1, "FuncPieceLength": 0.5}, "", 0.25, (1 + math.exp(0.5)) / 2),
    # the constraint's own options win over the model's parameters
    ({"FuncPieces": 2}, "FuncPieces=4", 0.25, (1 + math.exp(0.5)) / 2),
    ({}, "FuncPieces=1 FuncPieceLength=2", 1.0, (1 + math.exp(2)) / 2),
])
def test_piece_rules(model, params, options, at, expected):
    for name, value in params.items():
        model.setParam(name, value)
    x, y = model.addVar(ub=2), model.addVar(lb=-10)
    model.addGenConstrExp(x, y, options=options)
    model.addConstr(x == at)
    model.setObjective(y)
    assert solved(model) == pytest.approx(expected)


@pytest.mark.parametrize("build, code, message", [
    (lambda m, x, y: (m.addGenConstrExp(x, y, "e"), setattr(x, "UB", VDL.INFINITY)), NOT_SUPPORTED,
     "General constraint 'e' (EXP) cannot be approximated: variable 'x' has no finite upper bound"),
    (lambda m, x, y: (m.addGenConstrSin(x, y), setattr(x, "LB", -VDL.INFINITY)), NOT_SUPPORTED,
     "General constraint 0 (SIN) cannot be approximated: variable 'x' has no finite lower bound"),
    (lambda m, x, y: m.addGenConstrLog(x, y, "lg"), VDL.ERROR_INVALID_ARGUMENT,
     "General constraint 'lg' (LOG) cannot be approximated on the bounds of variable 'x': the logarithm needs "
     "x > 0, but the lower bound of x is 0"),
    (lambda m, x, y: m.addGenConstrTan(x, y, "t"), VDL.ERROR_INVALID_ARGUMENT,
     "General constraint 't' (TAN) cannot be approximated on the bounds of variable 'x': tan has a pole at "
     "x = 1.5707963267948966 within the bounds of x"),
    (lambda m, x, y: (m.addGenConstrPow(x, y, 0.5, "r"), setattr(x, "LB", -1)), VDL.ERROR_INVALID_ARGUMENT,
     "General constraint 'r' (POW) cannot be approximated on the bounds of variable 'x': x^0.5 needs x >= 0, but "
     "the lower bound of x is -1"),
    (lambda m, x, y: (m.addGenConstrPow(x, y, -2, "inv"), setattr(x, "LB", -1)), VDL.ERROR_INVALID_ARGUMENT,
     "General constraint 'inv' (POW) cannot be approximated on the bounds of variable 'x': x^-2 needs x other "
     "than 0, but the bounds of x include 0"),
    (lambda m, x, y: (m.addGenConstrExp(x, y, "big"), setattr(x, "UB", 100)), NOT_SUPPORTED,
     "General constraint 'big' (EXP) cannot be approximated on the bounds of variable 'x': takes the value "),
    (lambda m, x, y: m.addGenConstrCos(x, y, "fine", "FuncPieces=1 FuncPieceLength=1e-5"), NOT_SUPPORTED,
     "General constraint 'fine' (COS) cannot be approximated on the bounds of variable 'x': needs more than "
     "100000 pieces of length FuncPieceLength"),
    # Periods that doubles cannot tell apart: refused rather than searched for ever.
    (lambda m, x, y: (m.addGenConstrSin(x, y, "far"), setattr(x, "LB", 3e16), setattr(x, "UB", 3e16 + 100)),
     VDL.ERROR_INVALID_ARGUMENT, "General constraint 'far' (SIN) cannot be approximated on the bounds of variable "
     "'x': sin needs the bounds of x within [-1e15, 1e15], but they are [3e+16, 3.00000000000001e+16]"),
])
def test_refused_at_optimize(model, build, code, message):
    x, y = model.addVar(ub=4, name="x"), model.addVar(lb=-10, name="y")
    build(model, x, y)
    model.setObjective(y)
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.errno == code
    assert info.value.message.startswith(message)


def test_constraint_attributes_override_options_and_parameters(model):
    model.setParam("FuncPieces", 8)
    x, y = model.addVar(ub=2), model.addVar(lb=-10)
    g = model.addGenConstrExp(x, y, options="FuncPieces=4")
    model.addConstr(x == 0.25)
    model.setObjective(y)
    assert solved(model) == pytest.approx((1 + math.exp(0.5)) / 2)  # options: 4 pieces
    g.FuncPieces = 2
    assert solved(model) == pytest.approx(1 + 0.25 * (math.e - 1))
    g.FuncPieces = -1  # the default again: the options decide
    assert solved(model) == pytest.approx((1 + math.exp(0.5)) / 2)
    g.FuncPieceRatio = 3
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.message.startswith("General constraint 0 (EXP) has an invalid FuncPieceRatio attribute 3")


@pytest.mark.parametrize("xs, ys, at, allowed, refused", [
    ([0, 1, 1, 2], [0, 1, 3, 2], 1, (1, 3), (2,)),
    # only the first and the last value given at an x count
    ([0, 1, 1, 1, 2], [0, 1, 5, 3, 2], 1, (1, 3), (5, 2)),
    # a jump at the end of the domain
    ([0, 2, 2], [0, 2, -1], 2, (2, -1), (0.5,)),
])
def test_pwl_jump_takes_its_first_or_last_value(model, xs, ys, at, allowed, refused):
    x, y = model.addVar(ub=2), model.addVar(lb=-10)
    model.addGenConstrPWL(x, y, xs, ys)
    model.addConstr(x == at)
    pinned = model.addConstr(y == 0)
    for value, feasible in [(v, True) for v in allowed] + [(v, False) for v in refused]:
        pinned.RHS = value
        model.optimize()
        assert model.Status == (VDL.OPTIMAL if feasible else VDL.INFEASIBLE), value
