"""Solving MILPs: hand-solved models with binary, integer, semi-continuous and
semi-integer variables, MIP starts, and the termination parameters."""
import pytest

from solve_support import (CUTOFF, ERROR_DATA_NOT_AVAILABLE, INFEASIBLE, KNAPSACK, NODE_LIMIT, OPTIMAL,  # noqa: F401
                           SOLUTION_LIMIT, TIME_LIMIT, USER_OBJ_LIMIT, call, dbl, error_of, market_split, models,
                           set_param, solve, values)


def test_knapsack(models):
    m = models(**KNAPSACK)
    assert solve(m) == OPTIMAL
    assert values(m, "X") == pytest.approx([1.0, 1.0, 0.0])
    assert dbl(m, "ObjVal") == pytest.approx(9.0)
    assert dbl(m, "ObjBound") == pytest.approx(9.0, abs=1e-6)
    assert dbl(m, "MIPGap") == pytest.approx(0.0, abs=1e-6)
    assert values(m, "Slack", 3) == pytest.approx([0.0, 6.0, 1.0])
    assert call(m, "VDLgetintattr", m, b"SolCount") >= 1
    # no duals or basis for a MIP
    assert error_of("VDLgetdblattrlist", m, b"Pi", 3, [0, 1, 2]) == ERROR_DATA_NOT_AVAILABLE
    assert error_of("VDLgetintattrlist", m, b"VBasis", 3, [0, 1, 2]) == ERROR_DATA_NOT_AVAILABLE


@pytest.mark.parametrize("vtype, lb, ub, rows, expected", [
    (b"S", [2.0], [5.0], [({0: 1.0}, ">", 1.0)], 2.0),   # above 0: at least its lower bound
    (b"S", [2.0], [5.0], [({0: 1.0}, "<", 1.5)], 0.0),   # or exactly 0
    (b"N", [2.0], [5.0], [({0: 1.0}, ">", 2.5)], 3.0),   # semi-integer: integral above its lower bound
    (b"I", [-3.5], [7.2], [({0: 2.0}, ">", -5.0)], -2.0),
    (b"B", [0.0], [7.0], [({0: 1.0}, ">", 0.5)], 1.0),   # a binary never leaves [0, 1]
])
def test_variable_types(models, vtype, lb, ub, rows, expected):
    m = models([1.0], rows, lb=lb, ub=ub, vtype=vtype)
    assert solve(m) == OPTIMAL
    assert values(m, "X") == pytest.approx([expected])


# x = 0 or lo <= x <= hi with the range below or around 0; optimum by hand.
@pytest.mark.parametrize("vtype, lb, ub, sense, rows, expected", [
    (b"S", -8.0, -3.0, 1, [], -8.0),
    (b"S", -8.0, -3.0, -1, [], 0.0),                        # 0 beats the whole range
    (b"S", -8.0, -3.0, -1, [({0: 1.0}, "<", -1.0)], -3.0),  # 0 cut off: the top of the range
    (b"S", -8.0, -3.0, -1, [({0: 1.0}, ">", -2.0)], 0.0),   # the gap (-3, 0) holds nothing
    (b"S", -8.0, -3.0, 1, [({0: 1.0}, ">", -2.0), ({0: 1.0}, "<", -1.0)], None),
    (b"N", -7.5, -2.5, -1, [({0: 1.0}, "<", -1.0)], -3.0),
    (b"N", -7.5, -2.5, 1, [({0: 1.0}, ">", -5.5), ({0: 1.0}, "<", -1.0)], -5.0),
    (b"S", -8.0, 5.0, 1, [], -8.0),                          # a range around 0 is the whole domain
    (b"N", -2.5, 3.5, -1, [], 3.0),
])
def test_semi_variables_with_ranges_below_zero(models, vtype, lb, ub, sense, rows, expected):
    m = models([1.0], rows, lb=[lb], ub=[ub], vtype=vtype, sense=sense)
    if expected is None:
        assert solve(m) == INFEASIBLE
        return
    assert solve(m) == OPTIMAL
    assert values(m, "X") == pytest.approx([expected])
    assert values(m, "Slack", len(rows)) == pytest.approx([r[2] - expected for r in rows])


def test_integrality_makes_infeasible(models):
    m = models([1.0], [({0: 2.0}, "=", 1.0)], vtype=b"I", lb=[-10.0], ub=[10.0])
    assert solve(m) == INFEASIBLE


def test_mip_start_is_used(models):
    m = models(**KNAPSACK)
    call(m, "VDLsetdblattrlist", m, b"Start", 3, [0, 1, 2], [1.0, 1.0, 0.0])
    call(m, "VDLupdatemodel", m)
    set_param(m, "SolutionLimit", 1)
    assert solve(m) in (OPTIMAL, SOLUTION_LIMIT)
    assert dbl(m, "ObjVal") == pytest.approx(9.0)


@pytest.mark.parametrize("param, value, expected", [
    ("TimeLimit", 0.2, {TIME_LIMIT}),
    ("NodeLimit", 3.0, {NODE_LIMIT}),
    ("SolutionLimit", 1, {SOLUTION_LIMIT}),
    ("BestObjStop", 1e6, {USER_OBJ_LIMIT}),
    ("BestBdStop", -1.0, {USER_OBJ_LIMIT}),
    ("Cutoff", -1.0, {CUTOFF, INFEASIBLE}),
])
def test_termination_parameters(models, param, value, expected):
    m = market_split(models, 4)
    set_param(m, "TimeLimit", 20.0)
    set_param(m, param, value)
    assert solve(m) in expected
    assert dbl(m, "Runtime") < 15.0
