"""MLinExpr arithmetic: element access and assignment, +, +=, -, -=, *, *=,
/, /= and products with matrices.  Every result is checked by value against
NumPy on the same numbers, with the compact state switched on and off, and
ends in the state the operand kinds call for."""
import operator
import warnings

import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import LinExpr, MLinExpr, MQuadExpr, MVar, QuadExpr, Var, VordalError

from matrix_support import evaluate, keep, qevaluate, terms, v  # noqa: F401 (keep and v are fixtures)


def value_of(operand, values):
    """The value of any operand of the arithmetic for the given variable values."""
    if isinstance(operand, Var):
        return values[operand.index]
    if isinstance(operand, (LinExpr, MLinExpr)):
        return evaluate(operand, values)
    if isinstance(operand, MVar):
        return np.vectorize(lambda var: values[var.index], otypes=[float])(operand._vararr)
    if sp.issparse(operand):
        return operand.toarray()
    return operand


# Expressions of each state: (builder, compact while the switch is on)
EXPRESSIONS = {
    "compact (3,)": (lambda v: 2 * v.x + np.array([1.0, 2.0, 3.0]), True),
    "compact (3, 1)": (lambda v: v.col * 3.0 - 1.0, True),
    "compact ()": (lambda v: np.array([1.0, -2.0, 0.5]) @ v.x + 4.0, True),
    "full (2, 3)": (lambda v: v.X * 2.0 + 1.0, False),
}

# Operands of each kind: (builder, compact-friendly: keeps a compact sum compact)
OPERANDS = {
    "number": (lambda v: 2.5, True),
    "array (3,)": (lambda v: np.array([1.0, -1.0, 4.0]), True),
    "int array (1,)": (lambda v: np.array([3]), True),
    "array (2, 3)": (lambda v: np.arange(6.0).reshape(2, 3), True),
    "sparse (1, 3)": (lambda v: sp.csr_matrix([[0.0, 2.0, -1.0]]), True),
    "Var": (lambda v: v.y, True),
    "LinExpr": (lambda v: 2 * v.y + 3 * v.x[0].item() + 1, True),
    "MVar (3,)": (lambda v: v.x, True),
    "compact MLinExpr (3,)": (lambda v: v.x * np.array([1.0, 2.0, 3.0]) - 1, True),
    "full MLinExpr (2, 3)": (lambda v: MLinExpr._from_mvar(v.X, force_full=True) + 1, False),
}


def broadcast(*shapes):
    try:
        return np.broadcast_shapes(*shapes)
    except ValueError:
        return None


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("operand_name", list(OPERANDS))
@pytest.mark.parametrize("op, numpy_op", [
    (operator.add, operator.add), (lambda e, o: o + e, lambda e, o: o + e),
    (operator.sub, operator.sub), (lambda e, o: o - e, lambda e, o: o - e)], ids=["+", "r+", "-", "r-"])
def test_sums_match_numpy(keep, v, expr_name, operand_name, op, numpy_op):
    build, expr_compact = EXPRESSIONS[expr_name]
    make_operand, operand_compact = OPERANDS[operand_name]
    expr, operand = build(v), make_operand(v)
    before = evaluate(expr, v.values)
    expected_shape = broadcast(np.shape(before), np.shape(value_of(operand, v.values)))
    if operand_name.startswith("sparse") and expected_shape is not None and len(expected_shape) < 2:
        expected_shape = None
    if expected_shape is None:
        with pytest.raises(ValueError):
            op(expr, operand)
        return
    result = op(expr, operand)
    expected = numpy_op(before, value_of(operand, v.values))
    assert isinstance(result, MLinExpr) and result.shape == expected_shape
    assert np.allclose(evaluate(result, v.values), expected)
    compact = keep == 1 and expr_compact and operand_compact and MLinExpr._allows_compact(expected_shape)
    assert result._is_compact == compact
    # The operands keep their values, and a compact one its state.
    assert np.allclose(evaluate(expr, v.values), before)
    assert expr._is_compact == (expr_compact and keep == 1)


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("operand_name", list(OPERANDS))
@pytest.mark.parametrize("op, numpy_op", [(operator.iadd, operator.add), (operator.isub, operator.sub)],
                         ids=["+=", "-="])
def test_in_place_sums_match_numpy_and_never_enlarge(keep, v, expr_name, operand_name, op, numpy_op):
    build, expr_compact = EXPRESSIONS[expr_name]
    make_operand, operand_compact = OPERANDS[operand_name]
    expr, operand = build(v), make_operand(v)
    before = evaluate(expr, v.values)
    operand_value = value_of(operand, v.values)
    fits = broadcast(np.shape(before), np.shape(operand_value)) == np.shape(before)
    if operand_name.startswith("sparse") and np.ndim(before) < 2:
        fits = False
    if not fits:
        with pytest.raises(ValueError):
            op(expr, operand)
        assert np.allclose(evaluate(expr, v.values), before)
        return
    result = op(expr, operand)
    assert result is expr
    assert np.allclose(evaluate(expr, v.values), numpy_op(before, operand_value))
    assert expr._is_compact == (keep == 1 and expr_compact and operand_compact)


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("factor", [
    2.5, np.float64(-0.5), np.array([1.0, -2.0, 3.0]), np.array([[2.0], [3.0]]), np.array(4),
    sp.csr_matrix([[1.0, 2.0, 4.0], [0.5, 0.25, 2.0]])], ids=["number", "numpy number", "(3,)", "(2, 1)", "()",
                                                            "sparse (2, 3)"])
@pytest.mark.parametrize("op, numpy_op", [
    (operator.mul, operator.mul), (lambda e, f: f * e, lambda e, f: f * e), (operator.truediv, operator.truediv)],
    ids=["*", "r*", "/"])
def test_products_match_numpy(keep, v, expr_name, factor, op, numpy_op):
    build, expr_compact = EXPRESSIONS[expr_name]
    expr = build(v)
    before = evaluate(expr, v.values)
    factor_value = value_of(factor, v.values)
    expected_shape = broadcast(np.shape(before), np.shape(factor_value))
    if expected_shape is None:
        with pytest.raises(ValueError):
            op(expr, factor)
        return
    result = op(expr, factor)
    assert isinstance(result, MLinExpr) and result.shape == expected_shape and result is not expr
    assert np.allclose(evaluate(result, v.values), numpy_op(before, factor_value))
    assert result._is_compact == (keep == 1 and expr_compact and MLinExpr._allows_compact(expected_shape))
    assert np.allclose(evaluate(expr, v.values), before)


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("factor", [2.5, np.array([1.0, -2.0, 3.0]), np.array([[2.0], [3.0]]), np.array([-1.5])],
                         ids=["number", "(3,)", "(2, 1)", "(1,)"])
@pytest.mark.parametrize("op, numpy_op", [(operator.imul, operator.mul), (operator.itruediv, operator.truediv)],
                         ids=["*=", "/="])
def test_in_place_products_match_numpy_and_never_enlarge(keep, v, expr_name, factor, op, numpy_op):
    build, expr_compact = EXPRESSIONS[expr_name]
    expr = build(v)
    before = evaluate(expr, v.values)
    if broadcast(np.shape(before), np.shape(factor)) != np.shape(before):
        with pytest.raises(ValueError):
            op(expr, factor)
        assert np.allclose(evaluate(expr, v.values), before)
        return
    assert op(expr, factor) is expr
    assert np.allclose(evaluate(expr, v.values), numpy_op(before, factor))
    assert expr._is_compact == (keep == 1 and expr_compact)


# ---- the examples of the behaviour --------------------------------------------------

@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("op, numpy_op", [
    (operator.add, operator.add), (lambda e, q: q + e, lambda e, q: q + e), (operator.sub, operator.sub),
    (lambda e, q: q - e, lambda e, q: q - e), (operator.iadd, operator.add), (operator.isub, operator.sub)],
    ids=["+", "r+", "-", "r-", "+=", "-="])
def test_sums_with_a_quadratic_expression_are_matrix_quadratic(keep, v, expr_name, op, numpy_op):
    build, expr_compact = EXPRESSIONS[expr_name]
    expr = build(v)
    q = 2 * v.y * v.y - v.y * v.x[0].item() + 3 * v.y + 1
    before = evaluate(expr, v.values)
    result = op(expr, q)
    assert isinstance(result, MQuadExpr) and result.shape == np.shape(before)
    assert np.allclose(qevaluate(result, v.values), numpy_op(before, qevaluate(q, v.values)))
    # The operands keep their values; += and -= rebind the name, not the object.
    assert np.allclose(evaluate(expr, v.values), before) and q.size() == 2
    assert expr._is_compact == (expr_compact and keep == 1)


def test_comparisons_with_a_quadratic_expression_build_quadratic_constraints(model):
    # max x0 + x1 + x2 with x_i + y^2 <= 4 + i and y fixed at 1: x = (3, 4, 5)
    x = model.addMVar(3, lb=-10)
    y = model.addVar(lb=1, ub=1)
    model.setObjective(x.sum(), vp.VDL.MAXIMIZE)
    constr = model.addConstr(x + np.array([-4.0, -5.0, -6.0]) <= -(y * y))
    model.optimize()
    assert isinstance(constr, vp.MQConstr) and constr.shape == (3,)
    assert np.allclose(x.X, [3.0, 4.0, 5.0], atol=1e-6)
    row = model.getQCRow(constr.tolist()[1])
    assert [(row.getCoeff(k), row.getVar1(k).index, row.getVar2(k).index) for k in range(row.size())] == \
        [(1.0, y.index, y.index)]
    equal = (1.0 * x[0]) == y * y
    assert equal._sense == "=" and isinstance(equal._lhs, MQuadExpr) and equal._rhs == 0.0


def test_views_copies_and_augmented_assignment_on_a_selection(v):
    e = 2 * v.x + 1
    view, copy = e[1:3], e[[1, 2]]
    assert not e._is_compact and view._learr[0] is e._learr[1]
    assert all(a is not b for a, b in zip(copy._learr, e._learr[1:]))
    view += v.y
    copy += 100.0
    assert evaluate(e, v.values) == pytest.approx(2 * v.values[:3] + 1 + [0, v.values[v.y.index], v.values[v.y.index]])
    before = evaluate(e, v.values)
    e[[1, 2]] += v.x[0:2]
    assert evaluate(e, v.values) == pytest.approx(before + [0, v.values[0], v.values[1]])
    element = e._learr[0]
    e[0] += 5.0
    assert e._learr[0] is element and evaluate(e, v.values)[0] == pytest.approx(before[0] + 5.0)


@pytest.mark.parametrize("key", [[0, 2], np.array([True, False, True]), (np.array([0, 2]),), slice(None, None, 2)],
                         ids=["list", "mask", "index tuple", "slice"])
def test_a_result_shares_elements_exactly_when_it_is_a_view(v, key):
    """Advanced indexes give arrays whose base is set: only the memory tells."""
    e = MLinExpr._from_mvar(v.x, force_full=True)
    selected = e[key]
    shared = [a is b for a, b in zip(selected._learr, e._learr[::2])]
    assert shared == [isinstance(key, slice)] * 2


def test_pairwise_in_place_sums_read_the_operand_as_it_was(v):
    values = np.arange(1.0, 4.0)
    cases = [
        (lambda e: operator.iadd(e[1:], e[:-1]), lambda a: np.concatenate([a[:1], a[1:] + a[:-1]])),
        (lambda e: operator.iadd(e, e[::-1]), lambda a: a + a[::-1]),
        (lambda e: operator.iadd(e, e[0]), lambda a: a + a[0]),
        (lambda e: operator.iadd(e, e), lambda a: 2 * a),
    ]
    for change, reference in cases:
        e = MLinExpr._from_mvar(v.x, force_full=True) * np.array([1.0, 10.0, 100.0]) + values
        before = evaluate(e, v.values)
        change(e)
        assert np.allclose(evaluate(e, v.values), reference(before))


def test_in_place_sum_of_an_expression_with_itself_in_the_compact_state(v):
    e = 2 * v.x + 1
    e += e
    assert e._is_compact and len(e._matmulparts) == 2
    assert np.allclose(evaluate(e, v.values), 2 * (2 * v.values[:3] + 1))


def test_difference_keeps_every_term_twice(keep, v):
    e = 2 * v.x + 1
    d = e - e
    d._convert_to_full()
    assert [terms(le) for le in d._learr] == [[(2.0, i), (-2.0, i)] for i in range(3)]
    assert np.array_equal(d.getConstant(), np.zeros(3))


def test_compact_sums_that_broadcast_to_two_dimensions_go_full(v):
    e, column = 2 * v.x + 1, v.col * 1.0
    total = e + column
    assert total.shape == (3, 3) and not total._is_compact
    assert e._is_compact and column._is_compact
    assert np.allclose(evaluate(total, v.values), evaluate(e, v.values) + evaluate(column, v.values))


def test_compact_in_place_additions_append_one_part(v):
    e = 2 * v.x + 1
    constants = e._const
    e += v.y
    e += 2 * v.y + 3 * v.x[0].item() + 5
    e += 7 * v.y - 7 * v.y + 7
    assert e._const is constants and len(e._matmulparts) == 4
    assert e._matmulparts[1][0].toarray().tolist() == [[1.0]] * 3
    assert e._matmulparts[2][0].toarray().tolist() == [[2.0, 3.0]] * 3
    single = 4 * v.x[1:2] - 2
    e += single
    assert single._is_compact and e._matmulparts[-1][0].toarray().tolist() == [[4.0]] * 3
    assert np.allclose(evaluate(e, v.values), 2 * v.values[:3] + 11 + 3 * v.values[v.y.index] + 3 * v.values[0]
                       + 4 * v.values[1])


def test_compact_in_place_addition_of_a_full_operand_turns_full(v):
    e = 1.0 * v.x[None, 0:2]
    with pytest.raises(ValueError):
        e += MVar(v.X._vararr[:, 0:2])
    assert e._is_compact and np.allclose(evaluate(e, v.values), v.values[:2])
    e += MLinExpr._from_mvar(v.x[0:2], force_full=True)
    assert not e._is_compact and e._matmulparts is None and e._const is None
    assert np.allclose(evaluate(e, v.values), 2 * v.values[:2])


def test_empty_expressions_take_what_is_added_and_stay_empty(v):
    for e in (MLinExpr.zeros(0), MLinExpr.zeros((0, 3))):
        e += v.y
        e += 2 * v.x[1:2]
        e += np.ones(e.shape[-1:])
        assert e._is_compact and e.size == 0 and e._matmulparts == []
    full = MLinExpr._zeros_full((0, 2, 3))
    full += 2.0
    full += np.ones(3)
    full += MLinExpr._zeros_full((0, 2, 3))
    assert full.shape == (0, 2, 3)


def test_in_place_addition_refusals(v):
    full = v.X * 1.0
    before = evaluate(full, v.values)
    with pytest.raises(ValueError):
        full += np.ones((2, 2, 3))
    with pytest.raises(TypeError):
        full += np.array([1j, 2j, 3j])
    assert np.allclose(evaluate(full, v.values), before)
    full += 0
    full += np.nan
    assert np.isnan(full.getConstant()).all()
    compact = 1.0 * v.x[0:1]
    with pytest.raises(ValueError):
        compact += 1.0 * v.x


def test_sub_and_div_refusals(v):
    e = 2 * v.x + 1
    with pytest.raises(TypeError):
        e - [1, 2]
    with pytest.raises(ZeroDivisionError, match="float division by zero"):
        e / 0
    with pytest.raises(TypeError):
        e / v.y
    with pytest.raises(TypeError):
        2 / e
    before = evaluate(e, v.values)
    with pytest.raises(VordalError, match="Multiplier is infinite or NaN"), np.errstate(divide="ignore"):
        e /= np.array([2.0, 0.0, 1.0])
    assert np.allclose(evaluate(e, v.values), before)
    full = MLinExpr._from_mvar(v.x, force_full=True)
    with pytest.raises(VordalError, match="Multiplier is Nan or Inf"):
        full * np.nan
    assert np.isnan((e * np.nan).getConstant()).all()
    assert e * 1.0 is not e
    with pytest.raises(TypeError):
        e * [1.0, 2.0, 3.0]


@pytest.mark.parametrize("factor", [np.array([1j, 1, 1]), np.array([2.0, 1.0, 1.0], dtype=object),
                                    np.array(["2", "1", "1"])], ids=["complex", "object", "text"])
@pytest.mark.parametrize("op", [operator.mul, operator.truediv, operator.imul, operator.itruediv],
                         ids=["*", "/", "*=", "/="])
def test_full_expression_refuses_factors_that_do_not_cast_safely(v, factor, op):
    # A factor that is not float64 without loss is refused, as the compact
    # state refuses it, never cast with a warning (1j silently becoming 0).
    full = MLinExpr._from_mvar(v.x, force_full=True) + 1.0
    before = evaluate(full, v.values)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(TypeError):
            op(full, factor)
    assert not full._is_compact and np.allclose(evaluate(full, v.values), before)


# ---- assignment ---------------------------------------------------------------------

def test_assignment_of_each_value_kind(v):
    e = MLinExpr._from_mvar(v.x, force_full=True) + 1
    views = e[:]
    elements = list(e._learr)
    le = 2 * v.y + 1
    e[0] = le
    le += v.y
    assert terms(e._learr[0]) == [(2.0, v.y.index)] and e._learr[0].getConstant() == 1.0
    e[1:3] = v.y
    assert [terms(x) for x in e._learr[1:]] == [[(1.0, v.y.index)]] * 2
    e[:] = 5
    assert np.array_equal(e.getConstant(), [5.0] * 3)
    e[:] = [1, 2, 3]
    assert np.array_equal(e.getConstant(), [1.0, 2.0, 3.0]) and all(not terms(x) for x in e._learr)
    e[1:] = v.x[0:2]
    assert [terms(x) for x in e._learr[1:]] == [[(1.0, v.x[0].item().index)], [(1.0, v.x[1].item().index)]]
    e[0] = 2 * v.x[2] + 4
    assert terms(e._learr[0]) == [(2.0, v.x[2].item().index)] and e._learr[0].getConstant() == 4.0
    assert list(e._learr) == elements and all(a is b for a, b in zip(views._learr, elements))


def test_assignment_reads_an_overlapping_value_as_it_was(v):
    e = MLinExpr._from_mvar(v.x, force_full=True) * np.array([1.0, 2.0, 3.0])
    before = evaluate(e, v.values)
    e[:] = e[::-1]
    assert np.allclose(evaluate(e, v.values), before[::-1])
    e[:] = e[1:2]
    assert np.allclose(evaluate(e, v.values), [before[1]] * 3)


def test_chained_sources_are_added_and_assigned_whole(v):
    long = vp.quicksum(v.y for _ in range(450)) + 1
    source = MLinExpr._from_linexpr(long)
    e = MLinExpr._from_mvar(v.x, force_full=True)
    e += source
    assert evaluate(e, v.values) == pytest.approx(v.values[:3] + 450 * v.values[v.y.index] + 1)
    e[:] = source
    assert all(x.size() == 450 for x in e._learr)
    assert evaluate(e, v.values) == pytest.approx([450 * v.values[v.y.index] + 1] * 3)
    assert evaluate(source, v.values) == pytest.approx(450 * v.values[v.y.index] + 1)


@pytest.mark.parametrize("key, value, error", [
    (slice(0, 2), np.array([1.0, 2.0, 3.0]), ValueError),
    (slice(0, 2), "MVar (3,)", ValueError),
    (slice(0, 2), "MLinExpr (3,)", ValueError),
    (slice(None), np.array([1j, 2j, 3j]), TypeError),
    (0, {}, ValueError),
    (slice(0, 0), "LinExpr", ValueError),
])
def test_refused_assignments_leave_the_selection_as_it_was(v, key, value, error):
    value = {"MVar (3,)": v.x, "MLinExpr (3,)": 2 * v.x, "LinExpr": 2 * v.y}.get(value, value) \
        if isinstance(value, str) else value
    e = MLinExpr._from_mvar(v.x, force_full=True) + np.array([1.0, 2.0, 3.0])
    before = evaluate(e, v.values)
    with pytest.raises(error) as info:
        e[key] = value
    assert np.allclose(evaluate(e, v.values), before)
    if isinstance(value, dict):
        assert str(info.value) == "Cannot assign <class 'dict'> to MLinExpr"


def test_indexing_a_compact_expression_leaves_it_full(v):
    e = 2 * v.x + 1
    single = e[0]
    assert single.shape == () and not e._is_compact and single._learr.item() is e._learr[0]


# ---- products with matrices ------------------------------------------------------------

M32 = np.array([[1.0, 2.0], [0.0, -1.0], [3.0, 0.5]])

MATMUL_TABLE = {
    # (expression, matrix, reflected, result shape, compact while the switch is on)
    "(3) @ (3, 2)": (lambda v: 2 * v.x + 1, M32, False, (2,), True),
    "(3) @ (3)": (lambda v: 2 * v.x + 1, np.arange(3.0), False, (), True),
    "(1, 3) @ (3, 4)": (lambda v: 2 * v.x[None, :] + 1, np.arange(12.0).reshape(3, 4), False, (1, 4), True),
    "(3, 1) @ (1, 1)": (lambda v: v.col * 2.0 + 1, np.array([[2.5]]), False, (3, 1), True),
    "(3, 1) @ (1)": (lambda v: v.col * 2.0 + 1, np.array([2.5]), False, (3,), True),
    "(3, 1) @ (1, 4)": (lambda v: v.col * 2.0 + 1, np.arange(1.0, 5.0)[None, :], False, (3, 4), False),
    "(2, 3) @ sparse (3, 2)": (lambda v: v.X * 2.0, sp.csr_matrix(M32), False, (2, 2), False),
    "(2, 3) @ (3)": (lambda v: v.X * 2.0, np.arange(3.0), False, (2,), False),
    "(2, 3) @ (3, 0)": (lambda v: v.X * 2.0, np.ones((3, 0)), False, (2, 0), True),
    "(3) @ (3, 0)": (lambda v: 2 * v.x + 1, np.ones((3, 0)), False, (0,), True),
    "(2, 3) @ (3)": (lambda v: 2 * v.x + 1, M32.T, True, (2,), True),
    "sparse (2, 3) @ (3)": (lambda v: 2 * v.x + 1, sp.csc_matrix(M32.T), True, (2,), True),
    "(2, 1) @ (1, 3)": (lambda v: 2 * v.x[None, :] + 1, np.array([[1.0], [2.0]]), True, (2, 3), False),
    "(1, 1) @ (1, 3)": (lambda v: 2 * v.x[None, :] + 1, np.array([[3.0]]), True, (1, 3), True),
    "(2, 3) @ (3, 1)": (lambda v: v.col * 2.0 + 1, M32.T, True, (2, 1), True),
    "(3) @ (2, 3)": (lambda v: v.X * 2.0, np.arange(2.0), True, (3,), False),
    "(3) @ matrix (3, 2)": (lambda v: 2 * v.x + 1, np.matrix(M32), False, (2,), True),
    "sparse array (2, 3) @ (3)": (lambda v: 2 * v.x + 1, sp.csr_array(M32.T), True, (2,), True),
}


@pytest.mark.parametrize("name", MATMUL_TABLE)
def test_matrix_products_match_numpy(keep, v, name):
    build, matrix, reflected, shape, compact = MATMUL_TABLE[name]
    expr = build(v)
    before = evaluate(expr, v.values)
    if expr._is_compact:
        expr += 0 * v.y  # a second part, merged by the product
    result = matrix @ expr if reflected else expr @ matrix
    dense = np.asarray(value_of(matrix, v.values))
    expected = dense @ before if reflected else before @ dense
    assert isinstance(result, MLinExpr) and result.shape == shape == np.shape(expected)
    assert np.allclose(evaluate(result, v.values), expected)
    assert result._is_compact == (compact and keep == 1)
    assert np.allclose(evaluate(expr, v.values), before)
    if expr._is_compact and result.size > 0:
        assert len(expr._matmulparts) == 1


def test_compact_matrix_product_holds_one_new_part(v):
    e = 2 * v.x + 1
    product = e @ M32
    (A, x), = product._matmulparts
    assert np.allclose(A.toarray(), M32.T @ e._matmulparts[0][0].toarray())
    assert x is not e._matmulparts[0][1] and list(x._vararr) == list(e._matmulparts[0][1]._vararr)
    assert np.allclose(product.getConstant(), e.getConstant() @ M32)
    constants_only = MLinExpr.zeros(3) + np.arange(3.0)
    assert (constants_only @ M32)._matmulparts == []


def test_full_matrix_products_normalise_and_warn_on_large_operands(v):
    e = MLinExpr._from_mvar(v.x, force_full=True)
    product = e @ np.array([[1.0, 2.0], [3.0, 4.0], [5.0, 6.0]]) + e @ np.ones((3, 2))
    single = MLinExpr._from_mvar(v.x[0:1], force_full=True)
    twice = np.array([[1.0, 1.0]]).T @ single[None, :]
    assert twice.shape == (2, 1) and not twice._is_compact
    merged = MLinExpr._from_mvar(v.x[[0, 0]], force_full=True) @ np.ones(2)
    assert merged.shape == () and terms(merged._learr.item()) == [(2.0, v.x[0].item().index)]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        MLinExpr._zeros_full(25) @ np.ones(25)
    with pytest.warns(RuntimeWarning, match="Chained matrix multiplications of MVars is inefficient"):
        MLinExpr._zeros_full(26) @ np.ones(26)
    with pytest.warns(RuntimeWarning), pytest.raises(ValueError, match="Mismatching inner dimensions"):
        MLinExpr._zeros_full(30) @ np.ones((4, 2))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(ValueError, match="Mismatching inner dimensions"):
            np.ones((2, 4)) @ MLinExpr._zeros_full(30)
    assert product.shape == (2,)


def test_matrix_product_refusals(v, monkeypatch):
    e = 2 * v.x + 1
    with pytest.raises(TypeError):
        e @ 2.0
    with pytest.raises(ValueError, match="Mismatching inner dimensions"):
        e @ np.ones((4, 2))
    monkeypatch.setattr(MLinExpr, "_keep_compact", 0)
    with pytest.raises(TypeError):
        e @ "x"
    assert not e._is_compact


# ---- element-wise products with variables: the quadratic split --------------------------

def test_split_lin_quad_separates_each_element_product(v):
    y, x0 = v.y, v.x[0].item()
    quad = 2 * y * y + 3 * y * x0 + 4 * y + 1
    linear = 5 * y + 2
    mixed = np.array([quad, linear, 0 * y * y + y + y], dtype=object)
    learr = MLinExpr._split_lin_quad(mixed)
    assert learr.shape == (3,) and all(isinstance(q, QuadExpr) and q.getLinExpr().size() == 0 for q in mixed)
    assert mixed[0] is quad and quad.size() == 2 and mixed[1].size() == 0
    assert learr[1] is linear and terms(learr[0]) == [(4.0, y.index)] and learr[0].getConstant() == 1.0
    assert terms(learr[2]) == [(2.0, y.index)] and mixed[2].size() == 0
    strided = np.array([quad, linear, quad], dtype=object)[::2]
    MLinExpr._split_lin_quad(strided)
    with pytest.raises(TypeError):
        MLinExpr._split_lin_quad(np.array([1.0, y * y], dtype=object))


class FakeMQuadExpr:
    """Stands in for the quadratic matrix class: records how a product is handed to it."""

    def __init__(self, qearr=None, ndle=None):
        self.qearr, self.ndle = qearr, ndle

    @classmethod
    def _from_quad_expr(cls, q):
        return cls(np.array(q, dtype=object), None)


@pytest.fixture
def fake_quad(monkeypatch):
    if not hasattr(vp, "MQuadExpr"):
        monkeypatch.setattr(vp, "MQuadExpr", FakeMQuadExpr, raising=False)
    return vp.MQuadExpr


def test_products_with_variables_split_into_quadratic_and_linear_shares(v, fake_quad):
    e = 2 * v.x + 3
    product = e * v.y
    assert isinstance(product, fake_quad) and e._is_compact
    if fake_quad is FakeMQuadExpr:
        assert [q.size() for q in product.qearr] == [1, 1, 1]
        assert np.allclose(evaluate(product.ndle, v.values), 3 * v.values[v.y.index])
    constant = MLinExpr.zeros(()) + 4.0
    result = constant * v.y
    assert isinstance(result, fake_quad)
    if fake_quad is FakeMQuadExpr:
        assert result.qearr.shape == () and result.qearr.item().size() == 0
        assert result.ndle.shape == () and np.allclose(evaluate(result.ndle, v.values), 4 * v.values[v.y.index])
    assert isinstance(v.y * (2 * v.x[0] + 1), fake_quad)
    assert isinstance(e * (2 * v.x + 1), fake_quad) and isinstance(e * v.x, fake_quad)


# ---- scaling edge cases ---------------------------------------------------------------------

@pytest.mark.parametrize("index_type", [np.int32, np.int64])
def test_row_scaling_reads_row_pointers_of_either_width(v, index_type):
    A = sp.csr_matrix(np.array([[1.0, 2.0, 0.0], [0.0, 3.0, 0.0], [4.0, 0.0, 5.0]]))
    A.indptr, A.indices = A.indptr.astype(index_type), A.indices.astype(index_type)
    e = MLinExpr.zeros(3) + 1.0
    e._add_matmul_part(A, v.x)
    e *= np.array([2.0, -1.0, 0.5])
    assert np.allclose(evaluate(e, v.values), (A.toarray() @ v.values[:3] + 1) * [2.0, -1.0, 0.5])
    before = evaluate(e, v.values)
    for refused in (np.ones((1, 3)), np.ones(4), np.array([1j, 1, 1])):
        with pytest.raises((ValueError, TypeError)):
            e *= refused
        assert np.allclose(evaluate(e, v.values), before)


def test_empty_factors_give_empty_products(v):
    for expr in (2 * v.x[0:1] + 1, v.col[0:1] * 2.0 + 1):
        product = expr * np.ones(0)
        assert product._is_compact and product.shape == np.broadcast_shapes(expr.shape, (0,))
        assert product._matmulparts == []
    e = MLinExpr.zeros((0, 3))
    e *= np.ones(3)
    assert e.shape == (0, 3)


def test_matrix_variable_times_an_array_keeps_each_factor_as_given(v):
    """As Var * number: a zero or NaN factor stays a term, an integer one becomes a float."""
    product = v.X * np.array([[0.0, np.nan, 2]])
    assert not product._is_compact and product.shape == (2, 3)
    assert [terms(le) for le in product._learr[1]] == [[(0.0, v.X[1, 0].item().index)],
                                                       [(pytest.approx(np.nan, nan_ok=True), v.X[1, 1].item().index)],
                                                       [(2.0, v.X[1, 2].item().index)]]
    assert (np.array([[1], [2]]) * v.X)._learr[1, 2].getCoeff(0) == 2.0
