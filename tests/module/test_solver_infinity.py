"""Bounds and sides from 1e20 on are infinite on every road (HiGHS, the conic
interior-point method, SCIP): a model written with them solves as the same
model written with INFINITY, while its attributes keep the values given."""
import numpy as np
import pytest

import vordalpy
from vordalpy import VDL

INF = VDL.INFINITY


def cone_free_columns(m, big):
    # min c'x with |x - x0| <= r: x and y = x - x0 free; optimum c'x0 - r|c|.
    rng = np.random.default_rng(3)
    c, x0, r = rng.standard_normal(12), rng.standard_normal(12), 2.0
    x = m.addMVar(12, lb=-big)
    y = m.addMVar(12, lb=-big, ub=big)
    t = m.addVar(lb=r, ub=r)
    m.addConstr(y == x - x0)
    m.addConstr(y @ y <= t * t)
    m.setObjective(c @ x)
    return float(c @ x0 - r * np.linalg.norm(c))


def lp_free_columns(m, big):
    x, y = m.addVar(lb=-big), m.addVar(lb=-big, ub=big)
    m.addConstr(x - y >= -2)
    m.addConstr(x + y >= 1)
    m.addConstr(x - 3 * y <= 7)
    m.setObjective(x + 2 * y)
    return -0.5


def row_side_is_no_row(m, big):
    x, y = m.addVar(ub=5), m.addVar(ub=4)
    m.addConstr(x + y <= big)
    m.addConstr(x - y >= -big)
    m.setObjective(x + y, VDL.MAXIMIZE)
    return 9.0


def integer_free_columns(m, big):
    x = m.addVar(lb=-big, ub=big, vtype=VDL.INTEGER)
    y = m.addVar(lb=-big, vtype=VDL.INTEGER)
    m.addConstr(2 * x + y >= 4.5)
    m.addConstr(x + 2 * y >= 4.5)
    m.setObjective(x + y)
    return 4.0


def semicontinuous_without_upper_bound(m, big):
    x = m.addVar(lb=2, ub=big, vtype=VDL.SEMICONT)
    y = m.addVar(lb=-big, ub=1)
    m.addConstr(x + y >= 2.5)
    m.setObjective(x - y)
    return 1.0


def free_quadratic_rows(m, big):
    # Rows whose only side is infinite hold everywhere, a non-convex one too.
    x, y = m.addVar(ub=1), m.addVar(ub=1)
    m.addConstr(x * x + y * y <= big)
    m.addConstr(x * y >= -big)
    m.setObjective(x + y, VDL.MAXIMIZE)
    return 2.0


def qp_free_columns(m, big):
    x, y = m.addVar(lb=-big), m.addVar(lb=-big, ub=big)
    m.setObjective((x - 1) * (x - 1) + (y + 2) * (y + 2) + x * y)
    return -13.0 / 3.0


def integer_in_convex_row(m, big):
    # On SCIP: x integer and free, x^2 <= t.
    x = m.addVar(lb=-big, vtype=VDL.INTEGER)
    t = m.addVar(lb=-big)
    m.addConstr(x * x <= t)
    m.addConstr(x >= 1.5)
    m.setObjective(t)
    return 4.0


CASES = {f.__name__: f for f in (cone_free_columns, lp_free_columns, row_side_is_no_row, integer_free_columns,
                                  semicontinuous_without_upper_bound, free_quadratic_rows, qp_free_columns,
                                  integer_in_convex_row)}


def solve(env, build, big):
    m = vordalpy.Model("m", env)
    optimum = build(m, big)
    m.Params.TimeLimit = 60
    m.optimize()
    return m, optimum


@pytest.mark.parametrize("name", sorted(CASES))
def test_huge_bounds_and_sides_solve_as_infinite_ones(env, name):
    build = CASES[name]
    reference, optimum = solve(env, build, INF)
    assert reference.Status == VDL.OPTIMAL
    assert reference.ObjVal == pytest.approx(optimum, rel=1e-6, abs=1e-6)
    for big in (1e20, 3e25):
        m, _ = solve(env, build, big)
        assert m.Status == VDL.OPTIMAL, big
        assert m.ObjVal == pytest.approx(optimum, rel=1e-6, abs=1e-6)
        # The attributes keep the values given; the point holds the model as given.
        assert max(abs(v.LB) for v in m.getVars()) <= big
        assert big in [abs(v.LB) for v in m.getVars()] + [abs(v.UB) for v in m.getVars()] + \
            [abs(c.RHS) for c in m.getConstrs()] + [abs(q.QCRHS) for q in m.getQConstrs()]
        assert all(v.LB - 1e-6 <= v.X <= v.UB + 1e-6 for v in m.getVars())
        m.dispose()
    reference.dispose()


@pytest.mark.parametrize("side", ["lower bound", "upper bound", "row", "quadratic row"])
def test_an_only_side_beyond_1e20_the_wrong_way_is_infeasible(env, side):
    m = vordalpy.Model("m", env)
    x = m.addVar(lb=-INF)
    if side == "lower bound":
        x.LB = 1e20
    elif side == "upper bound":
        x.UB = -2e20
    elif side == "row":
        m.addConstr(x >= 1e20)
    else:
        m.addConstr(x * x <= -1e20)
    m.setObjective(x)
    m.optimize()
    assert m.Status == VDL.INFEASIBLE
