"""Solving LPs: primal and dual values, reduced costs, slacks and basis
statuses of hand-solved models, status codes, and result lifetime."""
import pytest

from solve_support import (ERROR_DATA_NOT_AVAILABLE, INF_OR_UNBD, INFEASIBLE, OPTIMAL, UNBOUNDED, call, dbl,
                           error_of, models, set_param, solve, status, values)  # noqa: F401  (models: fixture)


def test_maximisation_duals_and_basis(models):
    # max 3x + 5y; x <= 4, 2y <= 12, 3x + 2y <= 18: x = 2, y = 6, duals 0, 3/2, 1
    m = models([3.0, 5.0], [({0: 1.0}, "<", 4.0), ({1: 2.0}, "<", 12.0), ({0: 3.0, 1: 2.0}, "<", 18.0)], sense=-1)
    assert solve(m) == OPTIMAL
    assert dbl(m, "ObjVal") == pytest.approx(36.0) and dbl(m, "ObjBound") == pytest.approx(36.0)
    assert values(m, "X") == pytest.approx([2.0, 6.0])
    assert values(m, "Pi") == pytest.approx([0.0, 1.5, 1.0])
    assert values(m, "RC") == pytest.approx([0.0, 0.0], abs=1e-12)
    assert values(m, "Slack") == pytest.approx([2.0, 0.0, 0.0])
    assert values(m, "VBasis", kind="int") == [0, 0]
    assert values(m, "CBasis", kind="int") == [0, -1, -1]
    assert call(m, "VDLgetintattr", m, b"SolCount") == 1
    assert dbl(m, "Runtime") >= 0.0 and dbl(m, "NodeCount") == 0.0


def test_minimisation_with_variable_at_upper_bound(models):
    # min -x - y; x + 2y <= 4; x <= 3: x = 3 at its bound, y = 1/2, row dual -1/2
    m = models([-1.0, -1.0], [({0: 1.0, 1: 2.0}, "<", 4.0)], ub=[3.0, 1e100])
    assert solve(m) == OPTIMAL
    assert dbl(m, "ObjVal") == pytest.approx(-3.5)
    assert values(m, "X") == pytest.approx([3.0, 0.5])
    assert values(m, "Pi") == pytest.approx([-0.5])
    assert values(m, "RC") == pytest.approx([-0.5, 0.0], abs=1e-12)
    assert values(m, "VBasis", kind="int") == [-2, 0]
    assert values(m, "CBasis", kind="int") == [-1]


@pytest.mark.parametrize("update_mode, num_vars", [(0, 2), (1, 3)])
def test_greater_equal_and_range_rows_with_constant(env, update_mode, num_vars):
    # min x + 2y + 10; x + y >= 2; 0 <= x - y <= 1: x = 3/2, y = 1/2, duals 3/2 and -1/2.
    # Under UpdateMode 1 the range row gets a range variable.
    from solve_support import build
    assert call(None, "VDLsetintparam", env, b"UpdateMode", update_mode) is None
    m = build(env, [1.0, 2.0], [({0: 1.0, 1: 1.0}, ">", 2.0), ({0: 1.0, 1: -1.0}, "R", (0.0, 1.0))], constant=10.0)
    assert call(m, "VDLgetintattr", m, b"NumVars") == num_vars
    assert solve(m) == OPTIMAL
    assert dbl(m, "ObjVal") == pytest.approx(12.5)
    assert values(m, "X")[:2] == pytest.approx([1.5, 0.5])
    assert values(m, "Pi") == pytest.approx([1.5, -0.5])
    assert values(m, "Slack")[0] == pytest.approx(0.0, abs=1e-9)
    call(m, "VDLfreemodel", m)


@pytest.mark.parametrize("rows, expected", [
    ([({0: 1.0, 1: 1.0}, "<", 1.0), ({0: 1.0, 1: 1.0}, ">", 2.0)], {INFEASIBLE}),
    ([({0: 1.0, 1: -1.0}, "<", 1.0)], {UNBOUNDED, INF_OR_UNBD}),
])
def test_infeasible_and_unbounded(models, rows, expected):
    m = models([-1.0, 0.0], rows)
    assert solve(m) in expected
    assert call(m, "VDLgetintattr", m, b"SolCount") == 0
    assert error_of("VDLgetdblattr", m, b"ObjVal") == ERROR_DATA_NOT_AVAILABLE
    assert error_of("VDLgetdblattrlist", m, b"X", 2, [0, 1]) == ERROR_DATA_NOT_AVAILABLE


def test_empty_model_reports_its_constant(models):
    m = models([], constant=3.0)
    assert solve(m) == OPTIMAL and dbl(m, "ObjVal") == 3.0


def test_results_dropped_by_a_model_change_and_by_reset(models):
    m = models([-1.0], [({0: 1.0}, "<", 5.0)])
    assert solve(m) == OPTIMAL
    call(m, "VDLsetdblattrelement", m, b"UB", 0, 2.0)
    assert values(m, "X") == pytest.approx([5.0])  # the change waits for the update
    call(m, "VDLupdatemodel", m)
    assert status(m) == 1
    assert error_of("VDLgetdblattrlist", m, b"X", 1, [0]) == ERROR_DATA_NOT_AVAILABLE
    assert solve(m) == OPTIMAL and values(m, "X") == pytest.approx([2.0])
    call(m, "VDLreset", m, 0)
    assert status(m) == 1
    assert error_of("VDLgetdblattr", m, b"ObjVal") == ERROR_DATA_NOT_AVAILABLE


def test_pending_changes_are_not_solved(models):
    m = models([-1.0], [({0: 1.0}, "<", 5.0)])
    call(m, "VDLaddconstr", m, 1, [0], [1.0], b"<", 1.0, None)
    assert solve(m) == OPTIMAL and dbl(m, "ObjVal") == pytest.approx(-5.0)


@pytest.mark.parametrize("method", [0, 1, 2])
def test_methods_reach_the_same_optimum(models, method):
    m = models([3.0, 5.0], [({0: 1.0}, "<", 4.0), ({1: 2.0}, "<", 12.0), ({0: 3.0, 1: 2.0}, "<", 18.0)], sense=-1)
    set_param(m, "Method", method)
    set_param(m, "Presolve", 0)
    assert solve(m) == OPTIMAL and dbl(m, "ObjVal") == pytest.approx(36.0)
    assert values(m, "Pi") == pytest.approx([0.0, 1.5, 1.0], abs=1e-7)


def test_iteration_limit(models):
    m = models([3.0, 5.0], [({0: 1.0}, "<", 4.0), ({1: 2.0}, "<", 12.0), ({0: 3.0, 1: 2.0}, "<", 18.0)], sense=-1)
    set_param(m, "IterationLimit", 0.0)
    set_param(m, "Presolve", 0)
    assert solve(m) == 7
