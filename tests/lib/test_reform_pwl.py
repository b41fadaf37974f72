"""Piecewise-linear objectives: convex terms solved without binaries (a
continuous solve with duals), non-convex ones with them, pieces continued
beyond the breakpoints, jumps, and a non-convex term continued on a variable
without a finite bound."""
import pytest

from reform_support import INFINITY, OPTIMAL, UNBOUNDED, call, dbl, duals_reported, model, optimum, solve

MIN, MAX = 1, -1
INF = INFINITY
V = ([-1, 0, 1], [1, 0, 1])                # |x| on [-1, 1]: convex
HAT = ([0, 1, 3], [0, 2, 3])                # concave
WAVE = ([0, 1, 2, 3], [1, 0, 2, -1])        # neither
STEP = ([0, 1, 1, 2], [0, 1, 3, 4])         # a jump at x = 1
UP_DOWN = ([1, 2, 3], [1, 3, 0])            # concave, continued beyond [1, 3]


def pwl_model(env, points, lb, ub, sense, rows=(), obj=(0.0, 0.0)):
    """x (column 0) carries the piecewise-linear term, y (column 1) a linear cost."""
    m = model(env, list(obj), [lb, -INF], [ub, INF], rows=list(rows), sense=sense, names=["x", "y"])
    xs, ys = points
    call(m, "VDLsetpwlobj", m, 0, len(xs), [float(v) for v in xs], [float(v) for v in ys])
    call(m, "VDLupdatemodel", m)
    return m


@pytest.mark.parametrize("points, lb, ub, sense, rows, best, x_best, continuous", [
    (V, -INF, INF, MIN, [], 0, 0, True),
    (V, -INF, INF, MIN, [({0: 1}, ">", 3)], 3, 3, True),          # continued with the last slope
    (V, -INF, INF, MIN, [({0: 1}, "<", -2)], 2, -2, True),        # and the first
    (HAT, 0, 3, MAX, [], 3, 3, True),
    (HAT, 0, 3, MAX, [({0: 1}, "<", 1)], 2, 1, True),
    (HAT, 0, 3, MIN, [], 0, 0, False),                           # concave minimised: binaries
    (V, -1, 1, MAX, [], 1, None, False),                         # convex maximised: binaries
    (WAVE, 0, 3, MIN, [], -1, 3, False),
    (WAVE, 0, 3, MIN, [({0: 1}, "<", 2.5)], 0, 1, False),
    (WAVE, 0, 3, MAX, [], 2, 2, False),
    (UP_DOWN, 0, 5, MIN, [], -6, 5, False),                      # last piece continued to the bound
    (UP_DOWN, 0, 5, MAX, [], 3, 2, True),
    (UP_DOWN, -2, 2, MIN, [], -5, -2, False),                    # first piece continued to the bound
    (STEP, 1, 1, MIN, [], 1, 1, False),                          # at the jump: either value
    (STEP, 1, 1, MAX, [], 3, 1, False),
    (STEP, 0, 2, MAX, [], 4, 2, False),
])
def test_hand_known_optimum(env, points, lb, ub, sense, rows, best, x_best, continuous):
    m = pwl_model(env, points, lb, ub, sense, rows)
    objective, x = optimum(m)
    assert objective == pytest.approx(best, abs=1e-6)
    if x_best is not None:
        assert x[0] == pytest.approx(x_best, abs=1e-6)
    assert call(m, "VDLgetintattr", m, b"NumVars") == 2 and len(x) == 2
    assert duals_reported(m) == continuous


def test_linear_costs_add_to_the_term(env):
    # |x| + 2y with x + y >= 4, 0 <= y <= 3: x = 4 - y, cost 4 + y -> y = 0, x = 4
    m = pwl_model(env, V, -INF, INF, MIN, [({0: 1, 1: 1}, ">", 4), ({1: 1}, "<", 3)], obj=(0.0, 2.0))
    call(m, "VDLsetdblattrelement", m, b"LB", 1, 0.0)
    call(m, "VDLupdatemodel", m)
    objective, x = optimum(m)
    assert (objective, x) == (pytest.approx(4), [pytest.approx(4), pytest.approx(0)])
    # the dual of x + y >= 4 is the slope of the term there
    assert call(m, "VDLgetdblattrelement", m, b"Pi", 0) == pytest.approx(1)


@pytest.mark.parametrize("lb, ub, status, best", [
    (-INF, 3, OPTIMAL, -1),   # rising beyond x = 0: the least value is f(3)
    (0, INF, UNBOUNDED, None),  # falling beyond x = 3 with slope -3
    (-INF, INF, UNBOUNDED, None),
])
def test_non_convex_term_on_unbounded_variable(env, lb, ub, status, best):
    m = pwl_model(env, WAVE, lb, ub, MIN)
    assert solve(m) == status
    if best is not None:
        assert dbl(m, "ObjVal") == pytest.approx(best, abs=1e-6)


def test_term_inside_the_breakpoints_needs_no_bound_beyond_them(env):
    # the bounds reach no further than the breakpoints: nothing is continued
    m = pwl_model(env, WAVE, 0, 3, MIN, [({0: 1}, ">", 0.5)])
    assert solve(m) == OPTIMAL and dbl(m, "ObjVal") == pytest.approx(-1)


def test_convex_term_beside_a_quadratic_objective(env):
    # x^2 + |y| with x + y >= 2: y = 2 - x >= 0, x^2 + 2 - x is least at x = 1/2
    m = pwl_model(env, V, -INF, INF, MIN, [({0: 1, 1: 1}, ">", 2)])
    xs, ys = V
    call(m, "VDLsetobjective", m, 0, 0.0, 0, None, None, 1, [0], [0], [1.0])
    call(m, "VDLsetpwlobj", m, 1, len(xs), [float(v) for v in xs], [float(v) for v in ys])
    call(m, "VDLupdatemodel", m)
    objective, x = optimum(m)
    assert objective == pytest.approx(1.75, abs=1e-6)
    assert x == [pytest.approx(0.5, abs=1e-5), pytest.approx(1.5, abs=1e-5)]


def test_term_needing_binaries_beside_a_quadratic_objective_solved(env):
    # min WAVE(x) + (y - 1)^2 on SCIP (binaries and a quadratic objective): x = 3, y = 1
    m = pwl_model(env, WAVE, 0, 3, MIN)
    call(m, "VDLsetobjective", m, 0, 1.0, 2, [0, 1], [0.0, -2.0], 1, [1], [1], [1.0])
    call(m, "VDLsetpwlobj", m, 0, 4, [float(v) for v in WAVE[0]], [float(v) for v in WAVE[1]])
    call(m, "VDLupdatemodel", m)
    objective, x = optimum(m)
    # y is found within the square root of the feasibility tolerance
    assert objective == pytest.approx(-1.0, abs=1e-6) and x == [pytest.approx(3.0), pytest.approx(1.0, abs=3e-3)]
