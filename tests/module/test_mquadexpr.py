"""MQuadExpr: its two states, factories, arithmetic, matrix products, sums,
element access and the quadratic products of MVar and MLinExpr.  Results are
checked by value against NumPy on the same numbers, with the compact state
switched on and off."""
import operator
import warnings

import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import LinExpr, MLinExpr, MQuadExpr, MVar, QuadExpr, Var, VordalError

from matrix_support import evaluate, qevaluate, v  # noqa: F401 (v is a fixture)


@pytest.fixture(params=[1, 0], ids=["compact", "full"])
def qkeep(request, monkeypatch):
    """The compact state of both matrix expression classes switched on and off."""
    monkeypatch.setattr(MLinExpr, "_keep_compact", request.param)
    monkeypatch.setattr(MQuadExpr, "_keep_compact", request.param)
    return request.param


def value_of(operand, values):
    if isinstance(operand, Var):
        return values[operand.index]
    if isinstance(operand, (LinExpr, QuadExpr, MLinExpr, MQuadExpr)):
        return qevaluate(operand, values)
    if isinstance(operand, MVar):
        return np.vectorize(lambda var: values[var.index], otypes=[float])(operand._vararr)
    if sp.issparse(operand):
        return operand.toarray()
    return operand


def squares(terms):
    """The quadratic terms of a QuadExpr as (coefficient, index, index)."""
    return [(terms.getCoeff(i), terms.getVar1(i).index, terms.getVar2(i).index) for i in range(terms.size())]


Q3 = np.array([[2.0, 0.5, 0.0], [0.5, 1.0, -1.0], [0.0, -1.0, 3.0]])

# Quadratic expressions: (builder, compact while the switches are on)
EXPRESSIONS = {
    "x @ Q @ x + c @ x ()": (lambda v: v.x @ Q3 @ v.x + np.array([1.0, -1.0, 2.0]) @ v.x + 3.0, True),
    "x[0:1] ** 2 + 1 (1,)": (lambda v: v.x[0:1] ** 2 + 1.0, True),
    "row @ col (1, 1)": (lambda v: v.row @ v.col, True),
    "x * x (3,)": (lambda v: v.x * v.x - v.x, False),
    "X * X (2, 3)": (lambda v: 2.0 * v.X * v.X + 1.0, False),
}

# Operands: (builder)
OPERANDS = {
    "number": lambda v: 2.5,
    "array (3,)": lambda v: np.array([1.0, -1.0, 4.0]),
    "array (1,)": lambda v: np.array([3.0]),
    "array (2, 3)": lambda v: np.arange(6.0).reshape(2, 3),
    "sparse (1, 3)": lambda v: sp.csr_matrix([[0.0, 2.0, -1.0]]),
    "Var": lambda v: v.y,
    "LinExpr": lambda v: 2 * v.y + 1,
    "QuadExpr": lambda v: v.y * v.y + 3 * v.y - 2,
    "MVar (3,)": lambda v: v.x,
    "MLinExpr (3,)": lambda v: v.x * np.array([1.0, 2.0, 3.0]) - 1,
    "compact MQuadExpr ()": lambda v: v.x @ v.x + 1.0,
    "full MQuadExpr (3,)": lambda v: v.x * v.x + 2.0,
}


def broadcast(*shapes):
    try:
        return np.broadcast_shapes(*shapes)
    except ValueError:
        return None


def check(result, expected, values):
    assert isinstance(result, MQuadExpr)
    assert result.shape == np.shape(expected)
    assert np.allclose(qevaluate(result, values), expected)


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("operand_name", list(OPERANDS))
@pytest.mark.parametrize("op", [operator.add, lambda e, o: o + e, operator.sub, lambda e, o: o - e],
                         ids=["+", "r+", "-", "r-"])
def test_sums_match_numpy(qkeep, v, expr_name, operand_name, op):
    expr, operand = EXPRESSIONS[expr_name][0](v), OPERANDS[operand_name](v)
    before, other = qevaluate(expr, v.values), value_of(operand, v.values)
    if broadcast(np.shape(before), np.shape(other)) is None:
        with pytest.raises(ValueError):
            op(expr, operand)
        return
    check(op(expr, operand), op(before, other), v.values)
    assert np.allclose(qevaluate(expr, v.values), before)


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("operand_name", list(OPERANDS))
@pytest.mark.parametrize("op", [operator.iadd, operator.isub], ids=["+=", "-="])
def test_in_place_sums_keep_the_receiver(qkeep, v, expr_name, operand_name, op):
    expr, operand = EXPRESSIONS[expr_name][0](v), OPERANDS[operand_name](v)
    before, other = qevaluate(expr, v.values), value_of(operand, v.values)
    grows = broadcast(np.shape(before), np.shape(other)) != np.shape(before)
    if isinstance(operand, MVar) and op is operator.iadd:
        # += refuses an MVar: Python falls back to +, binding a new object
        # and leaving the former one as it was.
        result = op(expr, operand)
        assert result is not expr and np.allclose(qevaluate(expr, v.values), before)
        check(result, before + other, v.values)
        return
    if grows:
        with pytest.raises(ValueError):
            op(expr, operand)
        assert np.allclose(qevaluate(expr, v.values), before)
        return
    result = op(expr, operand)
    assert result is expr
    check(result, op(before, other), v.values)


SCALINGS = {
    "number": lambda v: -1.5,
    "numpy float": lambda v: np.float64(2.0),
    "array (3,)": lambda v: np.array([1.0, -2.0, 0.5]),
    "array (1,)": lambda v: np.array([4.0]),
    "int array (2, 1)": lambda v: np.array([[2], [3]]),
    "sparse (1, 3)": lambda v: sp.csr_matrix([[1.0, -0.5, 3.0]]),
}


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("factor_name", list(SCALINGS))
def test_scaling_matches_numpy(qkeep, v, expr_name, factor_name):
    factor = SCALINGS[factor_name](v)
    before, numbers = qevaluate(EXPRESSIONS[expr_name][0](v), v.values), value_of(factor, v.values)
    shape = broadcast(np.shape(before), np.shape(numbers))
    for op in (operator.mul, lambda e, f: f * e, operator.truediv):
        expr = EXPRESSIONS[expr_name][0](v)
        if shape is None:
            with pytest.raises(ValueError):
                op(expr, factor)
            continue
        check(op(expr, factor), op(before, numbers) if op is not operator.truediv else before / numbers, v.values)
        assert np.allclose(qevaluate(expr, v.values), before)
    expr = EXPRESSIONS[expr_name][0](v)
    if shape != np.shape(before):
        with pytest.raises(ValueError):
            expr *= factor
        assert np.allclose(qevaluate(expr, v.values), before)
        return
    elements = None if expr._is_compact else list(expr._qearr.flat)
    result = expr
    result *= factor
    assert result is expr and np.allclose(qevaluate(expr, v.values), before * numbers)
    if elements is not None:
        assert all(a is b for a, b in zip(elements, expr._qearr.flat))


@pytest.mark.parametrize("state", ["compact", "full"])
@pytest.mark.parametrize("refused", [np.nan, np.inf, np.array([1.0, np.nan, 1.0]), np.array([-np.inf])])
def test_non_finite_multipliers_change_nothing(v, state, refused):
    expr = (v.x @ Q3 @ v.x + 2.0) if state == "compact" else (v.x * v.x + v.x)
    if not np.broadcast_shapes(expr.shape, np.shape(refused)) == expr.shape:
        return
    before = qevaluate(expr, v.values)
    with pytest.raises(VordalError) as error:
        expr *= refused
    assert error.value.errno == vp.VDL.ERROR_INVALID_ARGUMENT
    assert np.allclose(qevaluate(expr, v.values), before)
    with pytest.raises(VordalError):
        expr * refused


def test_division_by_zero_and_unsupported_divisors(v):
    e = v.x * v.x
    before = qevaluate(e, v.values)
    with pytest.raises(ZeroDivisionError, match="float division by zero"):
        e / 0
    with pytest.raises(ZeroDivisionError):
        e /= 0
    assert np.allclose(qevaluate(e, v.values), before)
    for divisor in (v.x, v.x + 1, e):
        with pytest.raises(TypeError):
            e / divisor
    assert np.allclose(qevaluate(e / sp.csr_matrix([[2.0, 4.0, 8.0]]), v.values), before / [2.0, 4.0, 8.0])
    with pytest.raises(TypeError):
        e - "a"


@pytest.mark.parametrize("other", [lambda v: v.y, lambda v: v.x, lambda v: v.x + 1, lambda v: v.y * v.y,
                                   lambda v: v.x * v.x, lambda v: 2 * v.y + 1])
def test_products_with_variables_or_expressions_are_refused(v, other):
    e = v.x * v.x
    with pytest.raises(TypeError):
        e * other(v)
    with pytest.raises(TypeError):
        other(v) * e
    with pytest.raises(TypeError):
        e @ other(v)
    with pytest.raises(TypeError):
        e @ 2.0


MATRICES = {
    "(3,)": np.array([1.0, -2.0, 3.0]),
    "(3, 2)": np.arange(6.0).reshape(3, 2) - 2,
    "(2, 3)": np.arange(6.0).reshape(2, 3) / 3,
    "(1, 1)": np.array([[3.0]]),
    "(1,)": np.array([-2.0]),
    "(1, 4)": np.array([[1.0, 2.0, 0.0, -1.0]]),
    "sparse (3, 2)": sp.csr_matrix(np.array([[1.0, 0.0], [0.0, 2.0], [3.0, 0.0]])),
}


def numpy_matmul(left, right):
    try:
        if np.ndim(left) == 0 or np.ndim(right) == 0:
            return None
        return np.asarray(left @ right)
    except ValueError:
        return None


@pytest.mark.parametrize("expr_name", list(EXPRESSIONS))
@pytest.mark.parametrize("matrix_name", list(MATRICES))
@pytest.mark.parametrize("reflected", [False, True], ids=["e @ A", "A @ e"])
def test_matrix_products_match_numpy(qkeep, v, expr_name, matrix_name, reflected):
    expr, matrix = EXPRESSIONS[expr_name][0](v), MATRICES[matrix_name]
    before, dense = qevaluate(expr, v.values), value_of(matrix, v.values)
    expected = numpy_matmul(dense, before) if reflected else numpy_matmul(before, dense)
    product = (lambda: matrix @ expr) if reflected else (lambda: expr @ matrix)
    if sp.issparse(matrix) and reflected:
        product = lambda: expr.__rmatmul__(matrix)  # noqa: E731 (SciPy would multiply element by element)
    if expected is None:
        with pytest.raises(ValueError):
            product()
        return
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = product()
    check(result, expected, v.values)
    assert np.allclose(qevaluate(expr, v.values), before)
    assert result._is_compact == (qkeep == 1 and expr_name.endswith(("(1, 1)", "(1,)")) and result.size <= 1
                                  and expr._is_compact)


def test_compact_matrix_product_scales_a_copy(v):
    e = v.row @ v.col + 1.0
    Q_before = e._quadparts[0][1].toarray()
    product = e @ np.array([[3.0]])
    assert product._is_compact and product.shape == (1, 1)
    assert np.allclose(product._quadparts[0][1].toarray(), 3 * Q_before)
    assert np.allclose(e._quadparts[0][1].toarray(), Q_before)
    f = v.x[0:1] ** 2
    wide = f @ np.ones((1, 4))
    assert not f._is_compact and not wide._is_compact and wide.shape == (4,)
    assert MQuadExpr.zeros((2, 3)).__matmul__(np.ones((3, 0))).shape == (2, 0)
    assert (MQuadExpr._zeros_full((2, 0)) @ np.ones((0, 3))).shape == (2, 3)


@pytest.mark.parametrize("axis, shape", [(None, ()), (0, (3,)), (1, (2,)), (-1, (2,)), ((0, 1), ()), ((1, 0), ()),
                                         ((0, 0), (3,))])
def test_sums_over_axes(qkeep, v, axis, shape):
    e = 2.0 * v.X * v.X + v.X + 1.0
    before = qevaluate(e, v.values)
    total = e.sum(axis)
    expected = before.sum(axis=axis if axis != (0, 0) else 0)
    assert not total._is_compact and total.shape == shape
    assert np.allclose(qevaluate(total, v.values), expected)
    assert np.allclose(qevaluate(e, v.values), before)


def test_sum_keeps_terms_side_by_side_and_refuses_bad_axes(v):
    e = v.x[0:2] * v.row[0, 0:2]
    e += v.x[0:2] * v.row[0, 0:2]
    total = (v.x[0:1] * v.y * 1.0 + 0.0).sum()
    assert total.item().size() == 1
    doubled = MQuadExpr._from_mvar_times_mvar(v.x[0:1], v.x[0:1], force_full=True)
    doubled += doubled.copy()
    assert squares(doubled.sum().item()) == [(1.0, v.x[0].item().index, v.x[0].item().index)] * 2
    compact = v.x @ v.x
    for axis, text in ((2, "2"), ((0, 2), "(0, 2)")):
        with pytest.raises(VordalError, match=r"Invalid axis specifications: " + text.replace("(", r"\(")
                           .replace(")", r"\)")) as error:
            (v.X * v.X).sum(axis)
        assert error.value.errno == -1
    with pytest.raises(VordalError):
        compact.sum(0)
    assert not compact._is_compact
    with pytest.raises(TypeError):
        (v.X * v.X).sum([0])


def test_quicksum_of_a_matrix_quadratic_expression_sums_its_first_axis(v):
    total = vp.quicksum(v.X * v.X + v.X)
    assert isinstance(total, MQuadExpr) and np.allclose(qevaluate(total, v.values), (v.Xv ** 2 + v.Xv).sum(axis=0))


# ---- products of matrix variables and the states of the results ---------------------

def test_products_of_matrix_variables(v):
    square, product = v.x ** 2, v.x * v.x
    assert [squares(q) for q in square._qearr] == [squares(q) for q in product._qearr]
    assert all(squares(q) == [(1.0, var.index, var.index)] for q, var in zip(square._qearr, v.x._vararr))
    for exponent in (2, 2.0, np.array(2), "2"):
        assert (v.x ** exponent).shape == (3,)
    with pytest.raises(VordalError, match="MVar can only be raised to a power of two") as error:
        v.x ** 3
    assert error.value.errno == 0
    with pytest.raises(TypeError):
        v.x ** None
    with pytest.raises(ValueError):
        v.x ** np.array([2, 2])
    single = v.x[0:1] * MVar.fromlist(v.y)
    assert single._is_compact and single.shape == (1,) and single._quadparts[0][1].toarray().tolist() == [[1.0]]
    grid = v.col[0:2] * v.x
    assert grid.shape == (2, 3) and len({id(q) for q in grid._qearr.flat}) == 6
    with pytest.raises(ValueError):
        v.x[0:2] * v.x
    assert (v.x @ v.x)._is_compact


@pytest.mark.parametrize("shape, compact", [(3, False), ((), True), (1, True), ((1, 1), True), ((1, 1, 1), False),
                                            ((2, 1), False), (0, True), ((0, 1), True), ((2, 0), False)])
def test_zeros_states(shape, compact):
    z = MQuadExpr.zeros(shape)
    assert z._is_compact == compact and z.shape == np.broadcast_shapes(shape)
    assert np.all(z.getValue() == 0) if z.size == 0 or compact else True
    if not compact:
        assert len({id(q) for q in z._qearr.flat}) == z.size


def test_in_place_quadratic_sum_converts_while_plain_sum_does_not(v):
    q = v.y * v.y + 2 * v.y
    e = v.x @ v.x
    total = e + q
    assert e._is_compact and not total._is_compact
    e += q
    assert not e._is_compact
    assert np.allclose(qevaluate(e, v.values), qevaluate(total, v.values))


def test_compact_in_place_sum_copies_the_operand_part(v):
    e = v.x @ v.x
    f = v.x @ Q3 @ v.x
    f += v.x @ np.eye(3) @ v.x
    assert len(f._quadparts) == 2
    value = qevaluate(f, v.values)
    e += f
    assert len(f._quadparts) == 1 and np.allclose(qevaluate(f, v.values), value)
    f._quadparts[0][1].data *= 0
    assert np.allclose(qevaluate(e, v.values), v.xv @ v.xv + value)
    e += MQuadExpr.zeros(()) + 4.0
    assert len(e._quadparts) == 2


def test_compact_sums_with_more_elements_become_full(v):
    e = v.x[0:1] ** 2
    wide = e + np.ones(3)
    assert not wide._is_compact and len({id(q) for q in wide._qearr}) == 3
    assert (e + np.ones((1, 1)))._is_compact
    assert (MQuadExpr.zeros(()) + MQuadExpr.zeros(()))._quadparts == []
    assert (e + np.ones(0)).shape == (0,)


def test_in_place_sum_of_overlapping_views_uses_values_before(v):
    e = v.x * v.x + v.x
    expected = qevaluate(e, v.values) + qevaluate(e, v.values)[::-1]
    view = e[:]
    view += e[::-1]
    assert np.allclose(qevaluate(e, v.values), expected)


# ---- element access and assignment -----------------------------------------------------

def test_indexing_shares_views_and_copies_selections(v):
    e = v.x * v.x + 1.0
    one = e[1]
    assert one.shape == () and one._qearr.item() is e._qearr[1]
    one._qearr.item().add(v.y * v.y)
    assert e._qearr[1].size() == 2
    view, picked = e[0:2], e[[0, 1]]
    picked.clear()
    assert e._qearr[0].size() == 1
    view.clear()
    assert e._qearr[0].size() == 0 and e._qearr[2].size() == 1
    compact = v.x @ v.x
    compact[()]
    assert not compact._is_compact and repr(compact).startswith("<MQuadExpr ()>")
    assert MQuadExpr._zeros_full((2, 2))[0:0].shape == (0, 2)


@pytest.mark.parametrize("index", [slice(0, 2), 1, [0, 2]], ids=["slice", "single", "list"])
def test_augmented_assignment_on_a_selection(v, index):
    e = v.x * v.x
    before = qevaluate(e, v.values)
    e[index] += v.y * v.y
    expected = before.copy()
    expected[index] += v.values[v.y.index] ** 2
    assert np.allclose(qevaluate(e, v.values), expected)


def test_assignment_of_values(v):
    e = v.x * v.x + 1.0
    elements = list(e._qearr)
    e[0] = 5
    assert e._qearr[0].size() == 0 and np.isclose(qevaluate(e, v.values)[0], 5.0)
    e[:] = v.y
    assert np.allclose(qevaluate(e, v.values), v.values[v.y.index])
    q = 2 * v.y * v.y + v.y + 3
    e[:] = q
    assert np.allclose(qevaluate(e, v.values), qevaluate(q, v.values))
    assert all(a is b for a, b in zip(elements, e._qearr)) and squares(q) == [(2.0, v.y.index, v.y.index)]
    f = v.x @ v.x
    e[0] = f
    assert f._is_compact and np.isclose(qevaluate(e, v.values)[0], v.xv @ v.xv)
    g = v.x * v.x + v.x
    before = qevaluate(g, v.values)
    g[1:3] = g[0:2]
    assert np.allclose(qevaluate(g, v.values), [before[0], before[0], before[1]])
    grid = v.X * v.X
    grid[0] = [1.0, 2.0, 3.0]
    assert np.allclose(qevaluate(grid, v.values)[0], [1.0, 2.0, 3.0])


@pytest.mark.parametrize("value, error", [("abc", ValueError), (np.ones(2), ValueError), (np.ones((2, 3)), ValueError),
                                          ([1.0, 2.0], ValueError)])
def test_refused_assignment_keeps_every_term(v, value, error):
    e = v.x * v.x + v.x
    before = qevaluate(e, v.values)
    with pytest.raises(error) as raised:
        e[0:3] = value
    if isinstance(value, str):
        assert str(raised.value) == "Cannot assign <class 'str'> to MQuadExpr"
    assert np.allclose(qevaluate(e, v.values), before) and [q.size() for q in e._qearr] == [1, 1, 1]


# ---- values, clearing, comparisons, copies -----------------------------------------------

def test_clear_copy_signs_and_comparisons(v):
    for e in (v.x @ v.x + 2.0, v.x * v.x + 2.0):
        copy = e.copy()
        copy += v.y * v.y
        assert np.allclose(qevaluate(e, v.values), qevaluate(+e, v.values))
        assert np.allclose(qevaluate(-e, v.values), -qevaluate(e, v.values))
        state = e._is_compact
        e.clear()
        assert e._is_compact == state and np.allclose(qevaluate(e, v.values), 0.0)
        assert qevaluate(copy, v.values).size > 0
    e = v.x * v.x
    constr = e <= 3
    assert constr._sense == "<" and constr._rhs == 0.0
    assert np.allclose(qevaluate(constr._lhs, v.values), v.xv ** 2 - 3)
    assert (3 <= e)._sense == ">" and (np.ones(3) <= e)._sense == ">" and (e == e)._sense == "="
    with pytest.raises(VordalError, match="Inequality constraints not supported") as error:
        e != 0
    assert error.value.errno == 0
    with pytest.raises(TypeError):
        e < 3
    with pytest.raises(TypeError):
        hash(e)
    with pytest.raises(TypeError):
        e == None  # noqa: E711


def test_item_and_text_form(v):
    e = v.row @ v.col + 1.0
    q = e.item()
    assert isinstance(q, QuadExpr) and np.isclose(qevaluate(q, v.values), qevaluate(e, v.values).item())
    q.add(v.y)
    assert np.isclose(qevaluate(e.item(), v.values), qevaluate(e, v.values).item())
    with pytest.raises(ValueError):
        (v.x * v.x).item()
    two = v.x @ v.x
    two += v.x @ Q3 @ v.x
    assert repr(two).split("\n")[0] == "<MQuadExpr ()   >" and repr(two).split("\n")[0] == "<MQuadExpr ()  >"
    assert repr(v.X * v.X).split("\n")[0] == "<MQuadExpr (2, 3)>" and repr(v.X * v.X).endswith(")")


def test_quadparts_merge_block_diagonally(v):
    e = MQuadExpr.zeros(())
    Q1 = np.arange(6.0).reshape(2, 3) + 1
    e._add_quadpart(MVar(v.x._vararr[0:2]), Q1, v.x)
    e._add_quadpart(MVar.fromlist([v.y]), np.array([[5.0]]), MVar.fromlist([v.y]))
    held = e._quadparts
    x, Q, y = e._extract_xQy()
    assert x.shape == (3,) and y.shape == (4,) and Q.shape == (3, 4)
    assert np.allclose(Q.toarray()[0:2, 0:3], Q1) and Q.toarray()[2, 3] == 5.0 and len(held) == 2
    assert len(e._quadparts) == 1 and e._quadparts is not held
    coo_of = vars(vp)["__coo_of"]
    twice = coo_of(sp.coo_matrix(([1.0, 2.0], ([0, 0], [0, 0])), shape=(1, 1)))
    duplicated = MQuadExpr(quadparts=[(MVar(v.x._vararr[0:1]), twice, MVar(v.x._vararr[0:1]))],
                           ndle=MLinExpr.zeros(()))
    assert len(squares(duplicated.item())) == 2
    assert MQuadExpr.zeros(())._extract_xQy() == (None, None, None)


def test_quadratic_function_builder(v, monkeypatch):
    c, z = np.array([1.0, 2.0, 3.0]), v.x
    f = MQuadExpr._from_quadfun(v.x, Q3, v.x, c, z, 5.0)
    assert f._is_compact and np.isclose(qevaluate(f, v.values), v.xv @ Q3 @ v.xv + c @ v.xv + 5)
    g = MQuadExpr._from_quadfun(v.x, sp.csr_matrix(Q3), v.x, np.ones((2, 3)), z)
    assert not g._is_compact and g.shape == (2,)
    assert np.allclose(qevaluate(g, v.values), v.xv @ Q3 @ v.xv + v.xv.sum())
    assert g._qearr[0] is not g._qearr[1]
    h = MQuadExpr._from_quadfun(v.X, np.eye(3), v.X.T)
    assert h.shape == (2, 2) and np.allclose(qevaluate(h, v.values), v.Xv @ v.Xv.T)
    with pytest.raises(ValueError, match="Mismatching inner dimensions 3 vs. 4"):
        MQuadExpr._from_quadfun(v.x, np.ones((4, 4)), v.x)
    monkeypatch.setattr(MQuadExpr, "_keep_compact", 0)
    assert not MQuadExpr._from_quadfun(v.x, Q3, v.x)._is_compact


# ---- products of MLinExpr giving MQuadExpr ------------------------------------------------

LINEAR = {
    "compact (3,)": lambda v: 2 * v.x + np.array([1.0, 0.0, -1.0]),
    "constants (3,)": lambda v: MLinExpr.zeros(3) + np.array([1.0, 2.0, 3.0]),
    "compact (1, 3)": lambda v: v.row * 2.0 + 1.0,
    "compact (3, 1)": lambda v: v.col - 1.0,
    "full (2, 3)": lambda v: v.X * 2.0 + 1.0,
}
FACTORS = {
    "MVar (3,)": lambda v: v.x,
    "MVar (3, 1)": lambda v: v.col,
    "MVar (3, 2)": lambda v: MVar(v.X._vararr.T.copy()),
    "MVar (1, 3)": lambda v: v.row,
    "compact (3,)": lambda v: v.x - 2.0,
    "constants (3,)": lambda v: MLinExpr.zeros(3) + 1.5,
    "full (3, 2)": lambda v: MLinExpr._from_mvar(MVar(v.X._vararr.T.copy()), force_full=True) * 1.0,
}


@pytest.mark.parametrize("left_name", list(LINEAR))
@pytest.mark.parametrize("right_name", list(FACTORS))
def test_linear_matrix_products_give_quadratic_expressions(qkeep, v, left_name, right_name):
    left, right = LINEAR[left_name](v), FACTORS[right_name](v)
    lv, rv = value_of(left, v.values), value_of(right, v.values)
    expected = numpy_matmul(lv, rv)
    if expected is None:
        with pytest.raises(ValueError):
            left @ right
        return
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = left @ right
    check(result, expected, v.values)
    assert np.allclose(value_of(left, v.values), lv)
    if not result._is_compact:
        assert all(q.getLinExpr().size() == 0 and q.getLinExpr().getConstant() == 0.0 for q in result._qearr.flat)


@pytest.mark.parametrize("right_name", ["compact (3,)", "compact (3, 1)", "full (2, 3)"])
@pytest.mark.parametrize("left_shape", [(3,), (1, 3), (2, 3)])
def test_matrix_variable_times_linear_expression(qkeep, v, model, right_name, left_shape):
    y = model.addMVar(left_shape, lb=-1)
    model.update()
    values = np.concatenate([v.values, np.linspace(-1, 1, y.size)])
    right = LINEAR[right_name](v) if right_name != "full (2, 3)" else MLinExpr._from_mvar(v.X.T, force_full=True)
    rv = value_of(right, values)
    expected = numpy_matmul(value_of(y, values), rv)
    if expected is None:
        with pytest.raises(ValueError):
            y @ right
        return
    check(y @ right, expected, values)


def test_compact_products_with_a_matrix_variable(v):
    e = (2 * v.x + 1.0) + v.x * 3.0
    q = e @ v.x
    assert q._is_compact and q.shape == () and len(q._quadparts) == 1 and len(e._matmulparts) == 1
    first, Q, second = q._quadparts[0]
    assert [var.index for var in first._vararr] == [var.index for var in v.x._vararr]
    assert np.allclose(Q.toarray(), e._matmulparts[0][0].toarray())
    assert np.allclose(evaluate(q._ndle, v.values), np.ones(3) @ v.xv)
    assert np.allclose(qevaluate(q, v.values), (5 * v.xv + 1) @ v.xv)
    assert (v.row @ (v.col * 2.0 + 1.0)).shape == (1, 1) and (v.row @ (v.col * 2.0))._is_compact
    wide = e @ MVar(v.X._vararr.T.copy())
    assert wide.shape == (2,) and not wide._is_compact and e._is_compact
    constants = (MLinExpr.zeros(3) + 1.0) @ v.x
    assert constants._is_compact and constants._quadparts == []
    mixed = (v.x + 1.0) @ (MLinExpr.zeros(3) + 2.0)
    assert mixed._quadparts == [] and len(mixed._ndle._matmulparts) == 1
    empty = MLinExpr._from_mvar(v.x[0:0], force_full=True) @ v.x[0:0]
    assert empty._is_compact and empty.shape == ()
    assert ((2 * v.x[0:1] + 1) @ MVar(np.empty((1, 0), dtype=object))).shape == (0,)


def test_linear_products_warn_only_when_large(v, model):
    big = model.addMVar((3, 30))
    tall = model.addMVar((30, 2))
    model.update()
    with pytest.warns(RuntimeWarning, match="Chained matrix multiplications of MVars is inefficient"):
        MLinExpr._from_mvar(big, force_full=True) @ (tall * 1.0)
    square = model.addMVar((25, 25))
    model.update()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        MLinExpr._from_mvar(square, force_full=True) @ MLinExpr._from_mvar(square, force_full=True)
    f = v.x * 2.0
    (MLinExpr._from_mvar(v.X, force_full=True) @ f)
    assert not f._is_compact
    with pytest.raises(ValueError, match="Mismatching inner dimensions 3 vs. 4"):
        MLinExpr._from_mvar(v.X, force_full=True) @ MLinExpr.zeros((4, 2))


# ---- element-wise products giving MQuadExpr ------------------------------------------------

ELEMENTWISE_LEFT = {
    "compact (3,)": lambda v: 2 * v.x + np.array([1.0, 0.0, -1.0]),
    "compact ()": lambda v: np.array([1.0, 2.0, 0.0]) @ v.x + 1.0,
    "constants (3,)": lambda v: MLinExpr.zeros(3) + 2.0,
    "full (2, 3)": lambda v: v.X * 2.0 + 1.0,
}
ELEMENTWISE_RIGHT = {
    "MVar (3,)": lambda v: v.x,
    "MVar (2, 1)": lambda v: v.col[0:2],
    "Var": lambda v: v.y,
    "LinExpr": lambda v: 3 * v.y - 1,
    "compact MLinExpr (3,)": lambda v: v.x - 2.0,
    "full MLinExpr (2, 3)": lambda v: MLinExpr._from_mvar(v.X, force_full=True) * 1.0,
}


@pytest.mark.parametrize("left_name", list(ELEMENTWISE_LEFT))
@pytest.mark.parametrize("right_name", list(ELEMENTWISE_RIGHT))
@pytest.mark.parametrize("reflected", [False, True], ids=["e * o", "o * e"])
def test_elementwise_products_match_numpy(qkeep, v, left_name, right_name, reflected):
    left, right = ELEMENTWISE_LEFT[left_name](v), ELEMENTWISE_RIGHT[right_name](v)
    lv, rv = value_of(left, v.values), value_of(right, v.values)
    if broadcast(np.shape(lv), np.shape(rv)) is None:
        with pytest.raises(ValueError):
            left * right
        return
    result = right * left if reflected else left * right
    check(result, lv * rv, v.values)
    assert not result._is_compact
    assert all(q.getLinExpr().size() == 0 for q in result._qearr.flat)
    assert np.allclose(value_of(left, v.values), lv) and np.allclose(value_of(right, v.values), rv)


# ---- results without elements ---------------------------------------------------------------

def test_products_of_empty_compact_expressions_are_exactly_empty(v):
    one = v.x[0:1] ** 2 + 1.0
    for result, shape in ((one * np.ones(0), (0,)), (one @ np.ones((1, 0)), (0,)),
                          (np.ones((0, 1)) @ one, (0,)), (MQuadExpr.zeros(0) * np.ones(1), (0,)),
                          (MQuadExpr.zeros((0, 1)) @ np.ones((1, 1)), (0, 1)),
                          (one + MQuadExpr.zeros(0), (0,)), ((v.x @ v.x) + np.ones(0), (0,))):
        assert result._is_compact and result.shape == shape and result._quadparts == []
        assert result.getValue().shape == shape
    empty = MQuadExpr.zeros(0)
    empty *= np.ones(1)
    empty += v.x[0:1] ** 2
    assert empty.shape == (0,) and empty._quadparts == []
    assert (MQuadExpr.zeros((0, 1)) @ np.ones((1, 0))).shape == (0, 0)
    assert (MQuadExpr._zeros_full((2, 0)) * 2.0).shape == (2, 0)
    assert MQuadExpr._zeros_full((0, 3)).copy().shape == (0, 3)


@pytest.mark.parametrize("operation", [
    lambda v: MQuadExpr._zeros_full((0, 3)).sum(),
    lambda v: MQuadExpr.zeros(0).sum(),
    lambda v: MQuadExpr._zeros_full((0, 3)).sum(0),
    lambda v: MQuadExpr._zeros_full((0, 5)).clear(),
    lambda v: MQuadExpr._zeros_full((0, 5))._normalize(),
    lambda v: MQuadExpr._zeros_full((0, 5))._flatten(),
    lambda v: MQuadExpr._clear_quad_array(np.empty(0, dtype=object)),
    lambda v: (v.x * v.x).__setitem__(slice(0, 0), 1.0),
    lambda v: (v.x * v.x).__setitem__(slice(0, 0), v.y * v.y),
    lambda v: (v.x * v.x).__setitem__(slice(0, 0), v.x[0:0] * v.x[0:0]),
], ids=["sum", "compact sum", "sum to a non-empty shape", "clear", "_normalize", "_flatten",
        "_clear_quad_array", "assign a number", "assign a QuadExpr", "assign an MQuadExpr"])
def test_element_loops_refuse_quadratic_expressions_without_elements(v, operation):
    with pytest.raises(ValueError, match="Iteration of zero-sized operands is not enabled"):
        operation(v)


def test_from_quad_expr_splits_without_changing_the_argument(v):
    first, second, third = v.x.tolist()
    q = 2 * first * second + 3 * third + 5
    e = MQuadExpr._from_quad_expr(q)
    assert not e._is_compact and e.shape == ()
    assert squares(e._qearr.item()) == [(2.0, first.index, second.index)]
    assert e._qearr.item().getLinExpr().size() == 0 and e._qearr.item().getLinExpr().getConstant() == 0.0
    assert np.isclose(evaluate(e._ndle, v.values), 3 * v.values[third.index] + 5)
    assert np.isclose(qevaluate(q, v.values), qevaluate(e, v.values)) and q.getLinExpr().size() == 1
