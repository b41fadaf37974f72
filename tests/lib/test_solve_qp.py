"""Quadratic objectives (diagonal terms doubled for HiGHS, off-diagonal pairs in
either order), convexity checks under NonConvex, and the classes beyond HiGHS
that SCIP solves."""
import pytest

from solve_support import (ERROR_Q_NOT_PSD, OPTIMAL, call, dbl, error_of, message, models, set_param, solve, status,
                           values)  # noqa: F401  (models: fixture)


def test_projection_qp_primal_and_dual(models):
    # min (x-1)^2 + (y-2)^2 = x^2 + y^2 - 2x - 4y + 5 over x + y <= 2: (1/2, 3/2), value 1/2, dual -1
    m = models([-2.0, -4.0], [({0: 1.0, 1: 1.0}, "<", 2.0)], constant=5.0, q=[(0, 0, 1.0), (1, 1, 1.0)])
    assert solve(m) == OPTIMAL
    assert values(m, "X") == pytest.approx([0.5, 1.5], abs=1e-6)
    assert dbl(m, "ObjVal") == pytest.approx(0.5, abs=1e-6)
    assert values(m, "Pi") == pytest.approx([-1.0], abs=1e-6)
    assert values(m, "RC") == pytest.approx([0.0, 0.0], abs=1e-6)
    assert values(m, "Slack") == pytest.approx([0.0], abs=1e-6)


@pytest.mark.parametrize("q", [
    [(0, 1, 1.0)] + [(0, 0, 1.0), (1, 1, 1.0)],
    [(1, 0, 0.5), (0, 1, 0.5), (0, 0, 0.5), (0, 0, 0.5), (1, 1, 1.0)],  # split and mirrored terms add up
])
def test_off_diagonal_terms(models, q):
    # min x^2 + xy + y^2 - 3x: gradient (2x + y - 3, x + 2y) = 0 at x = 2, y = -1, value -3
    m = models([-3.0, 0.0], lb=[-1e100, -1e100], q=q)
    assert solve(m) == OPTIMAL
    assert values(m, "X") == pytest.approx([2.0, -1.0], abs=1e-6)
    assert dbl(m, "ObjVal") == pytest.approx(-3.0, abs=1e-6)


def test_concave_maximisation(models):
    # max -x^2 + 2x: x = 1, value 1
    m = models([2.0], sense=-1, q=[(0, 0, -1.0)])
    assert solve(m) == OPTIMAL
    assert values(m, "X") == pytest.approx([1.0], abs=1e-6)
    assert dbl(m, "ObjVal") == pytest.approx(1.0, abs=1e-6)


def test_semidefinite_objective_is_accepted(models):
    # (x + y)^2 is convex but singular
    m = models([0.0, 0.0], [({0: 1.0, 1: 1.0}, ">", 1.0)], q=[(0, 0, 1.0), (0, 1, 2.0), (1, 1, 1.0)])
    assert solve(m) == OPTIMAL
    assert dbl(m, "ObjVal") == pytest.approx(1.0, abs=1e-6)


@pytest.mark.parametrize("sense, q", [
    (1, [(0, 0, 1.0), (1, 1, -1.0)]),              # x^2 - y^2
    (1, [(0, 1, 1.0)]),                             # xy
    (1, [(0, 0, 1.0), (0, 1, 3.0), (1, 1, 1.0)]),   # off-diagonal too large
    (-1, [(0, 0, 1.0)]),                            # maximising a convex term
])
@pytest.mark.parametrize("nonconvex", [0, 1])
def test_non_convex_objective_refused(models, sense, q, nonconvex):
    m = models([0.0, 0.0], [({0: 1.0, 1: 1.0}, "<", 1.0)], sense=sense, q=q)
    set_param(m, "NonConvex", nonconvex)
    assert error_of("VDLoptimize", m) == ERROR_Q_NOT_PSD
    assert "not" in message(m)
    assert status(m) == 1  # nothing invented


def test_classes_beyond_highs_solved(models):
    # min (x - 0.6)^2 over an integer x: x = 1, objective 0.16
    integer_qp = models([-1.2], vtype=b"I", constant=0.36, q=[(0, 0, 1.0)])
    assert solve(integer_qp) == OPTIMAL
    assert dbl(integer_qp, "ObjVal") == pytest.approx(0.16, abs=1e-6)
    assert values(integer_qp, "X") == [pytest.approx(1.0)]

    # max x with x^2 <= 2: sqrt(2)
    quadratic_constraint = models([1.0], sense=-1)
    call(quadratic_constraint, "VDLaddqconstr", quadratic_constraint, 0, None, None, 1, [0], [0], [1.0], b"<", 2.0,
         b"q")
    call(quadratic_constraint, "VDLupdatemodel", quadratic_constraint)
    assert solve(quadratic_constraint) == OPTIMAL
    assert dbl(quadratic_constraint, "ObjVal") == pytest.approx(2 ** 0.5, rel=1e-6)
