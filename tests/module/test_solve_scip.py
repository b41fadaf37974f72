"""The SCIP road: quadratic constraints, cones, MIQP, MIQCP, non-convex models
under NonConvex, norms, indicators beyond big-M, semi-continuous variables with
a quadratic objective, duals of the interior-point path, statuses, callbacks and
the engine line of the log.  Every value is known by hand (closed forms, KKT
conditions, brute force)."""
import importlib.util
import itertools
import json
import math
import random

import numpy as np
import pytest

import vordalpy
from batch_support import wait_done
from vordalpy import VDL, VordalError

pytestmark = pytest.mark.answers

INF = VDL.INFINITY


def ball(m):
    # min x + 2y, x^2 + y^2 <= 5, x + y >= -2.5.  KKT: both rows active, at
    # x = (-5 + sqrt 15) / 4, y = (-5 - sqrt 15) / 4: objective -(15 + sqrt 15) / 4.
    x, y = m.addVar(lb=-INF), m.addVar(lb=-INF)
    m.setObjective(x + 2 * y)
    m.addQConstr(x * x + y * y <= 5)
    m.addConstr(x + y >= -2.5)
    return -(15 + math.sqrt(15)) / 4


def second_order_cone(m):
    # min t, x^2 + y^2 <= t^2, t >= 0, x + y = 2: x = y = 1, t = sqrt 2
    x, y, t = m.addVar(lb=-INF), m.addVar(lb=-INF), m.addVar()
    m.setObjective(t)
    m.addQConstr(x * x + y * y - t * t <= 0)
    m.addConstr(x + y == 2)
    return math.sqrt(2)


def rotated_cone(m):
    # min y + z, x^2 <= y z, y, z >= 0, x = 2: y = z = 2
    x, y, z = m.addVar(lb=2, ub=2), m.addVar(), m.addVar()
    m.setObjective(y + z)
    m.addQConstr(x * x - y * z <= 0)
    return 4.0


def miqp(m):
    # min (x - 0.6)^2 + (y - 1.4)^2 + (z - 2.5)^2 over integers with x + y + z <= 4
    targets = (0.6, 1.4, 2.5)
    v = [m.addVar(lb=-10, ub=10, vtype=VDL.INTEGER) for _ in targets]
    m.setObjective(vordalpy.quicksum((vi - c) * (vi - c) for vi, c in zip(v, targets)))
    m.addConstr(v[0] + v[1] + v[2] <= 4)
    return min(sum((p - c) ** 2 for p, c in zip(point, targets))
               for point in itertools.product(range(-2, 5), repeat=3) if sum(point) <= 4)


def miqcp(m):
    # max x + y + z, x^2 + y^2 + z^2 <= 5.5, x and y integer: 2 + sqrt 3.5
    x, y = (m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER) for _ in range(2))
    z = m.addVar(lb=-3, ub=3)
    m.setObjective(x + y + z, VDL.MAXIMIZE)
    m.addQConstr(x * x + y * y + z * z <= 5.5)
    return 2 + math.sqrt(3.5)


def bilinear_objective(m):
    # min x - x y, x in [0, 2], y in [0, 3], x + y <= 4: y = 4 - x, x^2 - 3x at x = 1.5
    x, y = m.addVar(ub=2), m.addVar(ub=3)
    m.setObjective(x - x * y)
    m.addConstr(x + y <= 4)
    return -2.25


def bilinear_constraint(m):
    # min x + y, x y >= 1 on [0.1, 10]^2: x = y = 1
    x, y = m.addVar(lb=0.1, ub=10), m.addVar(lb=0.1, ub=10)
    m.setObjective(x + y)
    m.addQConstr(x * y >= 1)
    return 2.0


def two_norm(m):
    # min r = ||(x, y)||_2 with x + 2y = 5: the distance of the line, sqrt 5
    x, y, r = m.addVar(lb=-INF), m.addVar(lb=-INF), m.addVar()
    m.setObjective(r)
    m.addConstr(x + 2 * y == 5)
    m.addGenConstrNorm(r, [x, y], 2.0)
    return math.sqrt(5)


def zero_norm(m):
    # max r = ||x||_0 over x in [0, 1]^3 with sum x <= 1.5, x_2 = 0: two nonzeros
    x = [m.addVar(ub=1) for _ in range(3)]
    x[2].UB = 0
    r = m.addVar(ub=10)
    m.setObjective(r, VDL.MAXIMIZE)
    m.addConstr(x[0] + x[1] + x[2] <= 1.5)
    m.addGenConstrNorm(r, x, 0.0)
    return 2.0


def integer_zero_norm(m):
    # min r = ||x||_0 over integers with x_0 + x_1 >= 3, x in [-2, 2]^2: one
    # nonzero cannot reach 3, so two
    x = [m.addVar(lb=-2, ub=2, vtype=VDL.INTEGER) for _ in range(2)]
    r = m.addVar(ub=10)
    m.setObjective(r)
    m.addConstr(x[0] + x[1] >= 3)
    m.addGenConstrNorm(r, x, 0.0)
    return 2.0


def unbounded_indicator(m):
    # max x + 200 z, z = 1 -> x <= 3, x + z <= 100, x >= 0 without upper bound
    # (no big-M form): z = 1, x = 3
    x, z = m.addVar(), m.addVar(vtype=VDL.BINARY)
    m.setObjective(x + 200 * z, VDL.MAXIMIZE)
    m.addConstr(x + z <= 100)
    m.addGenConstrIndicator(z, True, x <= 3)
    return 203.0


def indicator_on_zero(m):
    # max x - 50 z, z = 0 -> x <= 3, x + z <= 100: z = 1, x = 99
    x, z = m.addVar(), m.addVar(vtype=VDL.BINARY)
    m.setObjective(x - 50 * z, VDL.MAXIMIZE)
    m.addConstr(x + z <= 100)
    m.addGenConstrIndicator(z, False, x <= 3)
    return 49.0


def indicator_equation(m):
    # max 20 z - x, z = 1 -> x = 7, x without upper bound: z = 1, x = 7
    x, z = m.addVar(), m.addVar(vtype=VDL.BINARY)
    m.setObjective(20 * z - x, VDL.MAXIMIZE)
    m.addGenConstrIndicator(z, True, x == 7)
    return 13.0


def and_quadratic(m):
    # min a^2 + b^2 - 3r, r = a AND b over binaries: r = 1 costs 2 - 3
    a, b, r = (m.addVar(vtype=VDL.BINARY) for _ in range(3))
    m.setObjective(a * a + b * b - 3 * r)
    m.addGenConstrAnd(r, [a, b])
    return -1.0


def or_quadratic(m):
    # min a^2 + b^2 + 2 (1 - r), r = a OR b over binaries: one of a, b set
    a, b, r = (m.addVar(vtype=VDL.BINARY) for _ in range(3))
    m.setObjective(a * a + b * b + 2 - 2 * r)
    m.addGenConstrOr(r, [a, b])
    return 1.0


def max_quadratic(m):
    # min (r - 5)^2 + x + y, r = max(x, y, 1) on [0, 10]: y = 0 and
    # (t - 5)^2 + t least at t = 4.5
    x, y, r = m.addVar(ub=10), m.addVar(ub=10), m.addVar(lb=-INF)
    m.setObjective((r - 5) * (r - 5) + x + y)
    m.addGenConstrMax(r, [x, y], 1.0)
    return 4.75


def semicontinuous_quadratic(m):
    # min x + y^2, x in {0} U [2, 5], x + y >= 3: x = 0 gives 9, x in [2, 5]
    # gives x + (3 - x)^2, least at x = 2.5
    x, y = m.addVar(lb=2, ub=5, vtype=VDL.SEMICONT), m.addVar(lb=-INF)
    m.setObjective(x + y * y)
    m.addConstr(x + y >= 3)
    return 2.75


def semicontinuous_zero(m):
    # min (x - 0.9)^2, x in {0} U [2, 5]: 0 (0.81) beats 2 (1.21)
    x = m.addVar(lb=2, ub=5, vtype=VDL.SEMICONT)
    m.setObjective((x - 0.9) * (x - 0.9))
    return 0.81


SOLVED = [ball, second_order_cone, rotated_cone, miqp, miqcp, bilinear_objective, bilinear_constraint, two_norm,
          zero_norm, integer_zero_norm, unbounded_indicator, indicator_on_zero, indicator_equation, and_quadratic,
          or_quadratic, max_quadratic, semicontinuous_quadratic, semicontinuous_zero]


@pytest.mark.parametrize("build", SOLVED, ids=[f.__name__ for f in SOLVED])
def test_models_beyond_highs_solved_to_their_known_optimum(model, build):
    expected = build(model)
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(expected, rel=1e-5, abs=1e-5)
    assert model.SolCount >= 1 and len(model.X) == model.NumVars


# x = 0 or lo <= x <= hi < 0, optimum by hand.  SCIP takes such a range as
# it is (a bound disjunction); without a finite lower bound HiGHS has no
# big-M form for it, so the model goes to SCIP whatever the callback.
@pytest.mark.parametrize("vtype, lb, ub, sense, rows, expected", [
    (VDL.SEMICONT, -INF, -1.0, VDL.MAXIMIZE, [], 0.0),
    (VDL.SEMICONT, -INF, -1.0, VDL.MAXIMIZE, [("<", -0.5)], -1.0),
    (VDL.SEMICONT, -INF, -1.0, VDL.MINIMIZE, [(">", -6.0)], -6.0),
    (VDL.SEMICONT, -INF, -1.0, VDL.MINIMIZE, [(">", -0.5)], 0.0),
    (VDL.SEMIINT, -INF, -1.5, VDL.MAXIMIZE, [("<", -1.0)], -2.0),
    (VDL.SEMICONT, -8.0, -3.0, VDL.MAXIMIZE, [("<", -1.0)], -3.0),
    (VDL.SEMIINT, -7.5, -2.5, VDL.MINIMIZE, [(">", -5.5)], -5.0),
])
@pytest.mark.parametrize("on_scip", [False, True], ids=["chosen", "scip"])
def test_semicontinuous_ranges_below_zero(model, vtype, lb, ub, sense, rows, expected, on_scip):
    x = model.addVar(lb=lb, ub=ub, vtype=vtype, obj=1.0)
    model.ModelSense = sense
    for op, rhs in rows:
        model.addConstr(x <= rhs if op == "<" else x >= rhs)
    model.optimize((lambda m, where: None) if on_scip else None)
    assert model.Status == VDL.OPTIMAL
    assert x.X == pytest.approx(expected, abs=1e-6)


def test_branch_and_bound_attributes(model):
    expected = miqcp(model)
    model.optimize()
    assert model.ObjBound == pytest.approx(expected, rel=1e-6) and model.MIPGap == pytest.approx(0, abs=1e-6)
    assert model.NodeCount >= 1 and model.IterCount >= 1 and model.Runtime > 0
    qslack = model.getQConstrs()[0].QCSlack
    assert qslack == pytest.approx(5.5 - sum(v * v for v in model.X), abs=1e-9) and qslack >= -1e-6


@pytest.mark.parametrize("nonconvex, outcome", [(-1, VDL.OPTIMAL), (2, VDL.OPTIMAL), (0, VDL.ERROR_Q_NOT_PSD),
                                                (1, VDL.ERROR_Q_NOT_PSD)])
@pytest.mark.parametrize("build", [bilinear_objective, bilinear_constraint])
def test_nonconvex_follows_the_parameter(model, build, nonconvex, outcome):
    expected = build(model)
    model.Params.NonConvex = nonconvex
    if outcome == VDL.OPTIMAL:
        model.optimize()
        assert model.ObjVal == pytest.approx(expected, abs=1e-5)
        return
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.errno == outcome and "not" in str(info.value)
    assert model.Status == VDL.LOADED


@pytest.mark.parametrize("build", [second_order_cone, rotated_cone])
def test_cones_are_convex_under_nonconvex_zero(model, build):
    expected = build(model)
    model.Params.NonConvex = 0
    model.optimize()
    assert model.ObjVal == pytest.approx(expected, rel=1e-5)


def test_interior_point_duals(model):
    ball(model)
    model.Params.QCPDual = 1
    model.optimize()
    # KKT of the ball model: the quadratic row's multiplier 1/sqrt 15, the
    # linear row's 1.5 - 5 / (2 sqrt 15); a tighter <= row raises a minimum
    root = math.sqrt(15)
    assert model.getQConstrs()[0].QCPi == pytest.approx(-1 / root, rel=1e-4)
    assert model.getConstrs()[0].Pi == pytest.approx(1.5 - 5 / (2 * root), rel=1e-4)
    assert model.getQConstrs()[0].QCSlack == pytest.approx(0, abs=1e-6)


def portfolio(env, risk):
    """max mu'x, x' S x <= risk, sum x = 1, x >= 0; the objective and the risk row's dual."""
    mu = np.array([0.08, 0.12, 0.15, 0.07])
    a = np.array([[0.2, 0.05, 0.0, 0.1], [0.0, 0.3, 0.1, 0.0], [0.1, 0.0, 0.4, 0.05], [0.0, 0.1, 0.0, 0.15]])
    sigma = a @ a.T
    m = vordalpy.Model("portfolio", env)
    x = [m.addVar() for _ in mu]
    m.setObjective(vordalpy.quicksum(float(c) * v for c, v in zip(mu, x)), VDL.MAXIMIZE)
    m.addConstr(vordalpy.quicksum(x) == 1)
    m.addQConstr(vordalpy.quicksum(float(sigma[i, j]) * x[i] * x[j] for i in range(4) for j in range(4)) <= risk)
    m.Params.QCPDual = 1
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    result = m.ObjVal, m.getQConstrs()[0].QCPi, m.getQConstrs()[0].QCSlack
    m.dispose()
    return result


def test_portfolio_risk_dual_is_the_derivative_of_the_optimum(env):
    risk, h = 0.05, 1e-4  # between the least risk (0.027) and that of the best return (0.17)
    objective, dual, slack = portfolio(env, risk)
    assert slack == pytest.approx(0, abs=1e-7)  # the risk row binds
    derivative = (portfolio(env, risk + h)[0] - portfolio(env, risk - h)[0]) / (2 * h)
    assert dual > 0 and dual == pytest.approx(derivative, rel=1e-3)


def repeated_operands(m, repeat, euclidean):
    """max r0 + r1 - r2 + b0 + b3 (+ r3 / 2) over integers x in [-3, 3]^4 and
    binaries b with r0 = min(x0, x1), r1 = max(x2, x3), r2 = ||(x0, x1)||_inf,
    b0 = b1 AND b2, b3 = b1 OR b2 (r3 = ||(x2, x3)||_2, which only SCIP takes),
    b1 = 1 -> x0 + x1 <= -1, x0 + x2 <= 2; every operand written `repeat` times.
    The optimum by enumeration."""
    x = [m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER) for _ in range(4)]
    b = [m.addVar(vtype=VDL.BINARY) for _ in range(4)]
    r = [m.addVar(lb=-INF) for _ in range(4)]
    m.addGenConstrMin(r[0], [x[0]] * repeat + [x[1]] * repeat)
    m.addGenConstrMax(r[1], [x[2], x[3]] * repeat)
    m.addGenConstrNorm(r[2], [x[0], x[1]] * repeat, INF)
    m.addGenConstrAnd(b[0], [b[1], b[2]] * repeat)
    m.addGenConstrOr(b[3], [b[2], b[1]] * repeat)
    m.addGenConstrIndicator(b[1], True, x[0] + x[1] <= -1)
    m.addConstr(x[0] + x[2] <= 2)
    objective = r[0] + r[1] - r[2] + b[0] + b[3]
    if euclidean:
        m.addGenConstrNorm(r[3], [x[2], x[3]], 2.0)
        objective += 0.5 * r[3]
    m.setObjective(objective, VDL.MAXIMIZE)
    best = -math.inf
    for x0, x1, x2, x3 in itertools.product(range(-3, 4), repeat=4):
        if x0 + x2 > 2:
            continue
        for b1, b2 in itertools.product((0, 1), repeat=2):
            if b1 and x0 + x1 > -1:
                continue
            value = min(x0, x1) + max(x2, x3) - max(abs(x0), abs(x1)) + (b1 and b2) + (b1 or b2)
            best = max(best, value + (0.5 * math.hypot(x2, x3) if euclidean else 0))
    return best


@pytest.mark.parametrize("euclidean", [True, False], ids=["scip", "highs"])
def test_repeated_operands_are_merged(env, euclidean):
    # 20,000 copies of an operand: the solve is that of the list written once
    # (the same optimum, nodes and iterations), not one with 20,000 binaries.
    solves = []
    for repeat in (10000, 1):
        m = vordalpy.Model("repeated", env)
        best = repeated_operands(m, repeat, euclidean)
        m.optimize()
        assert m.Status == VDL.OPTIMAL and m.ObjVal == pytest.approx(best, abs=1e-6)
        solves.append((m.ObjVal, m.NodeCount, m.IterCount))
        m.dispose()
    assert solves[0] == solves[1]


def least_variance_of_at_most(sigma, k):
    """min w'Sw over sum w = 1, w >= 0 with at most k nonzeros, by enumeration: the
    optimum is the closed-form least-variance portfolio S_T^-1 1 / 1'S_T^-1 1 of
    its support T, and every T whose closed form is non-negative is feasible."""
    best = math.inf
    for size in range(1, k + 1):
        for support in itertools.combinations(range(len(sigma)), size):
            block = sigma[np.ix_(support, support)]
            v = np.linalg.solve(block, np.ones(size))
            w = v / v.sum()
            if (w >= 0).all():
                best = min(best, w @ block @ w)
    return best


@pytest.mark.parametrize("seed, k", [(0, 3), (5, 3), (93, 4)])
def test_cardinality_constrained_portfolio_is_exact(model, seed, k):
    # The variance (about 5e-4) is carried by SCIP's epigraph column: its
    # tolerance must not leak into ObjVal, X or the choice of the support.
    rng = np.random.default_rng(seed)
    n = 8
    a = rng.normal(size=(n, n)) * 0.05
    sigma = a @ a.T / n + np.diag(rng.uniform(0.0005, 0.002, n))
    w, z = model.addMVar(n), model.addMVar(n, vtype=VDL.BINARY)
    model.setObjective(w @ sigma @ w)
    model.addConstr(w <= z)
    model.addConstr(z.sum() <= k)
    model.addConstr(w.sum() == 1)
    model.Params.MIPGap = 0
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    x = w.X
    assert model.ObjVal == pytest.approx(x @ sigma @ x, rel=1e-12)
    assert model.ObjVal == pytest.approx(least_variance_of_at_most(sigma, k), rel=1e-7)
    assert model.ObjBound <= model.ObjVal and abs(x.sum() - 1) <= 1e-9 and (x >= -1e-9).all()
    assert np.count_nonzero(x > 1e-9) <= k


def risk_limited_return(env, form):
    """max c'w, sum w = 1 over free w, with the risk w'Sw <= 1 written as a cone
    ||L'w||^2 <= t^2 (t <= 1), as a rotated cone ||L'w||^2 <= t u (t, u <= 1), or as
    the convex row itself; seeded S = L L' and c."""
    rng = np.random.default_rng(2)
    n = 6
    a = rng.normal(size=(n, n))
    sigma = a @ a.T / n + 0.1 * np.eye(n)
    factor, c = np.linalg.cholesky(sigma), rng.normal(size=n)
    m = vordalpy.Model("risk", env)
    w = m.addMVar(n, lb=-INF)
    m.addConstr(w.sum() == 1)
    if form == "row":
        m.addConstr(w @ sigma @ w <= 1)
    else:
        y, t, u = m.addMVar(n, lb=-INF), m.addVar(), m.addVar()
        m.addConstr(y == factor.T @ w)
        m.addConstr(t <= 1)
        m.addConstr(u <= 1)
        m.addConstr(y @ y <= (t * t if form == "cone" else t * u))
    m.setObjective(c @ w, VDL.MAXIMIZE)
    m.Params.NodeLimit = 50  # a recognised cone closes at the root
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    result = m.ObjVal
    m.dispose()
    return result


@pytest.mark.parametrize("form", ["cone", "rotated_cone"])
def test_cone_over_free_variables_closes_at_the_root(env, form):
    assert risk_limited_return(env, form) == pytest.approx(risk_limited_return(env, "row"), rel=1e-6)


def test_interior_point_without_qcpdual_reports_no_duals(model):
    ball(model)
    model.optimize()
    with pytest.raises(AttributeError):
        model.getQConstrs()[0].QCPi


def random_box_qp(m, n=40, seed=3):
    """A non-convex box QP that takes SCIP more than a moment."""
    rng = random.Random(seed)
    x = [m.addVar(ub=1) for _ in range(n)]
    terms = [rng.uniform(-1, 1) * x[i] * x[j] for i in range(n) for j in range(i, n) if i == j or rng.random() > 0.5]
    m.setObjective(vordalpy.quicksum(terms) + vordalpy.quicksum(rng.uniform(-1, 1) * v for v in x))


def infeasible_ball(m, integer=False):
    x, y = m.addVar(lb=-5, vtype=VDL.INTEGER if integer else VDL.CONTINUOUS), m.addVar(lb=-5)
    m.addQConstr(x * x + y * y <= -1)


def unbounded_convex(m):
    x, y, z = (m.addVar(lb=-INF) for _ in range(3))
    m.setObjective(-z)
    m.addQConstr(z >= x * x + y * y)


def unbounded_nonconvex(m):
    x, y, z = (m.addVar(lb=-INF) for _ in range(3))
    m.setObjective(-z)
    m.addQConstr(z <= x * x + y * y)


@pytest.mark.parametrize("build, params, statuses", [
    (infeasible_ball, {}, {VDL.INFEASIBLE}),
    (lambda m: infeasible_ball(m, True), {}, {VDL.INFEASIBLE}),
    (unbounded_convex, {}, {VDL.UNBOUNDED, VDL.INF_OR_UNBD}),
    # SCIP cannot prove a non-convex model unbounded: numerical trouble, no fake optimum
    (unbounded_nonconvex, {}, {VDL.NUMERIC, VDL.UNBOUNDED, VDL.INF_OR_UNBD}),
    (random_box_qp, {"TimeLimit": 0.2}, {VDL.TIME_LIMIT}),
    (random_box_qp, {"NodeLimit": 5}, {VDL.NODE_LIMIT}),
    (random_box_qp, {"Cutoff": -1000}, {VDL.CUTOFF}),
], ids=["infeasible", "infeasible-integer", "unbounded", "unbounded-nonconvex", "time", "nodes", "cutoff"])
def test_statuses(model, build, params, statuses):
    build(model)
    for name, value in params.items():
        model.setParam(name, value)
    model.optimize()
    assert model.Status in statuses
    if model.Status != VDL.TIME_LIMIT and model.Status != VDL.NODE_LIMIT:
        assert model.SolCount == 0
        with pytest.raises(AttributeError):
            model.ObjVal


@pytest.mark.parametrize("row", ["convex", "nonconvex"])
def test_time_limit_spent_while_the_problem_is_built(model, row):
    # A million columns take SCIP seconds to take in: a limit spent on the
    # way stops the solve before SCIP runs, without a point
    # (bench/scip_build_time_limit.py times it).
    x = model.addMVar(1_000_000, ub=1.0, obj=-1.0)
    model.addConstr(x[0] * x[0] + x[1] * x[1] <= 1.0 if row == "convex" else x[0] * x[1] >= 0.5)
    model.Params.TimeLimit = 0.01
    model.optimize()
    assert (model.Status, model.SolCount) == (VDL.TIME_LIMIT, 0)
    model.Params.TimeLimit = float("inf")
    model.remove(model.getConstrs())
    model.reset()


def test_callbacks_on_scip(model):
    miqcp(model)
    # At the default MIPGap SCIP stops before its first node is solved, which
    # gives the MIP event.
    model.Params.MIPGap = 0
    model.Params.OutputFlag = 1
    model.Params.LogToConsole = 0
    heard, incumbents = set(), []

    def callback(m, where):
        heard.add(where)
        if where == VDL.Callback.MIPSOL:
            incumbents.append((m.cbGet(VDL.Callback.MIPSOL_OBJ), m.cbGetSolution(m.getVars())))
        elif where == VDL.Callback.MESSAGE:
            assert isinstance(m.cbGet(VDL.Callback.MSG_STRING), str)

    model.optimize(callback)
    assert model.Status == VDL.OPTIMAL
    assert {VDL.Callback.MESSAGE, VDL.Callback.MIP, VDL.Callback.MIPSOL, VDL.Callback.POLLING} <= heard
    objective, x = incumbents[-1]
    assert objective == pytest.approx(model.ObjVal) and x == pytest.approx(model.X)


def test_terminate_interrupts_scip(model):
    random_box_qp(model, n=60)

    def callback(m, where):
        if where == VDL.Callback.MIPSOL:
            m.terminate()

    model.optimize(callback)
    assert model.Status == VDL.INTERRUPTED


@pytest.mark.parametrize("build, line", [
    (ball, "Engine: conic interior point (continuous convex quadratic constraints or cones)"),
    (bilinear_objective, "Engine: SCIP (non-convex quadratic objective, solved globally)"),
    (miqp, "Engine: SCIP (discrete variables with a quadratic objective)"),
    (two_norm, "Engine: SCIP (2-norm or 0-norm general constraints)"),
    (unbounded_indicator, "Engine: SCIP (general or SOS constraints or semi-continuous ranges without the finite bounds of a big-M form)"),
    (lambda m: m.addVar(obj=1), "Engine: HiGHS (linear model)"),
])
def test_engine_choice_is_logged(model, tmp_path, build, line):
    build(model)
    model.Params.LogFile = str(tmp_path / "run.log")
    model.Params.OutputFlag = 1
    model.Params.LogToConsole = 0
    model.optimize()
    assert line + "\n" in (tmp_path / "run.log").read_text()


def unbounded_sos(m):
    # max x + 2y, SOS1 {x, y}, x + y <= 10, x without upper bound (no big-M
    # form): y = 10, x = 0
    x, y = m.addVar(), m.addVar(ub=10)
    m.setObjective(x + 2 * y, VDL.MAXIMIZE)
    m.addConstr(x + y <= 10)
    m.addSOS(VDL.SOS_TYPE1, [x, y])
    return 20.0


@pytest.mark.parametrize("build", [unbounded_indicator, unbounded_sos])
def test_engine_choice_leaves_no_error_message(model, build):
    # The big-M form is tried on the side to choose the engine; its refusal
    # decides for SCIP and is no error of the solve.
    expected = build(model)
    before = vordalpy._bridge.VDLgetmerrormsg(model._cmodel)
    model.optimize()
    assert model.ObjVal == pytest.approx(expected)
    assert vordalpy._bridge.VDLgetmerrormsg(model._cmodel) == before


def test_parameters_reach_scip(model):
    miqcp(model)
    for name, value in [("MIPGap", 0.5), ("MIPGapAbs", 1.0), ("FeasibilityTol", 1e-7), ("OptimalityTol", 1e-7),
                        ("Seed", 7), ("Presolve", 0), ("Heuristics", 0.0), ("Symmetry", 0), ("Threads", 1),
                        ("SoftMemLimit", 4.0)]:
        model.setParam(name, value)
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(2 + math.sqrt(3.5), abs=1.0)  # within the absolute gap


def test_solution_limit(model):
    random_box_qp(model)
    model.Params.SolutionLimit = 1
    model.optimize()
    assert model.Status == VDL.SOLUTION_LIMIT and model.SolCount >= 1


def test_batch_worker_solves_with_scip(model, env):
    expected = miqcp(model)
    batch = vordalpy.Batch(model.optimizeBatch(), env)
    assert wait_done(batch) == VDL.BATCH_COMPLETED
    info = json.loads(batch.getJSONSolution())["SolutionInfo"]
    assert info["Status"] == VDL.OPTIMAL and info["ObjVal"] == pytest.approx(expected, rel=1e-6)
    batch.dispose()


def test_without_the_scip_library(run_python, monkeypatch):
    monkeypatch.setenv("VDL_SCIP_LIBRARY", "/no-such-library/libscip.so")
    proc = run_python("""
        import vordalpy
        from vordalpy import VDL
        m = vordalpy.Model()
        m.Params.OutputFlag = 0
        x = m.addVar(ub=2, obj=-1)
        m.optimize()
        print(m.ObjVal)
        m.addQConstr(x * x >= 1)  # not convex: solved globally by SCIP alone
        try:
            m.optimize()
        except vordalpy.VordalError as e:
            print(e.errno, e)
        """, check=False)
    lines = proc.stdout.splitlines()
    assert lines[0] == "-2.0"
    assert lines[1].startswith("%d The model needs the SCIP engine, which is not available: " % VDL.ERROR_NOT_SUPPORTED)
    assert "no-such-library" in lines[1]


def test_a_library_that_is_not_scip_is_closed_again(run_python, monkeypatch):
    # Some other shared object where SCIP was expected: refused, and not
    # left mapped in the process.
    other = importlib.util.find_spec("_testbuffer").origin
    monkeypatch.setenv("VDL_SCIP_LIBRARY", other)
    proc = run_python("""
        import vordalpy
        m = vordalpy.Model()
        m.Params.OutputFlag = 0
        x = m.addVar(ub=2)
        m.addQConstr(x * x >= 1)
        try:
            m.optimize()
        except vordalpy.VordalError as e:
            print(e)
        print(open("/proc/self/maps").read().count("_testbuffer"))
        """)
    message, mapped = proc.stdout.splitlines()
    assert message.endswith("lacks the function SCIPmajorVersion")
    assert mapped == "0"
