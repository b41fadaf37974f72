"""Quadratic objectives (diagonal terms doubled for HiGHS, off-diagonal pairs in
either order), convexity checks, and the model classes refused at optimize."""
import pytest

from solve_support import (ERROR_NOT_SUPPORTED, ERROR_Q_NOT_PSD, OPTIMAL, call, dbl, error_of, message, models, solve,
                           status, values)  # noqa: F401  (models: fixture)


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
def test_non_convex_objective_refused(models, sense, q):
    m = models([0.0, 0.0], [({0: 1.0, 1: 1.0}, "<", 1.0)], sense=sense, q=q)
    assert error_of("VDLoptimize", m) == ERROR_Q_NOT_PSD
    assert "not" in message(m)
    assert status(m) == 1  # nothing invented


def test_unsupported_classes_refused(env, models):
    integer_qp = models([0.0, 0.0], vtype=b"IC", q=[(0, 0, 1.0)])
    assert error_of("VDLoptimize", integer_qp) == ERROR_NOT_SUPPORTED
    assert "quadratic objective" in message(integer_qp)

    quadratic_constraint = models([1.0])
    call(quadratic_constraint, "VDLaddqconstr", quadratic_constraint, 0, None, None, 1, [0], [0], [1.0], b"<", 1.0,
         b"q")
    call(quadratic_constraint, "VDLupdatemodel", quadratic_constraint)
    assert error_of("VDLoptimize", quadratic_constraint) == ERROR_NOT_SUPPORTED
    assert "Quadratic constraints" in message(quadratic_constraint)
    assert status(quadratic_constraint) == 1
