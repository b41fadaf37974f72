"""Small matrix operations on their short roads: the sparse matrices of
compact expressions, made without SciPy, hold what SciPy's own calls give
(values in their order, index types, shape), a number added to a matrix
variable gives what the expression's operator gives, and the expressions
keep their values."""
import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp

helper = vars(vp).__getitem__
rng = np.random.default_rng(7)


def same_matrix(made, expected):
    assert type(made) is helper("__Csr") and type(expected) in (sp.csr_matrix, helper("__Csr"))
    assert made.shape == expected.shape
    for field in ("indptr", "indices", "data"):
        a, b = getattr(made, field), getattr(expected, field)
        assert a.dtype == b.dtype and np.array_equal(a, b, equal_nan=True), field


def with_zeros(shape, dtype=np.float64):
    values = rng.uniform(-2, 2, shape).astype(dtype)
    values[rng.uniform(size=shape) < 0.4] = 0
    return values


DENSE = {
    "row": with_zeros(7),
    "matrix": with_zeros((4, 5)),
    "transposed": with_zeros((5, 4)).T,
    "strided": with_zeros((6, 8))[::2, 1::3],
    "empty row": np.zeros((1, 0)),
    "no rows": np.zeros((0, 3)),
    "all zero": np.zeros((3, 3)),
    "nan, -0.0, inf": np.array([[np.nan, -0.0, np.inf], [0.0, -np.inf, 1e-300]]),
    "int": np.array([[0, 3, -2], [5, 0, 0]]),
    "bool": np.array([True, False, True]),
    "float32": with_zeros((3, 4), np.float32),
    "uint8": np.array([[0, 255], [7, 0]], dtype=np.uint8),
}


@pytest.mark.parametrize("A", DENSE.values(), ids=DENSE.keys())
def test_dense_arrays(A):
    same_matrix(helper("__csr_of_dense")(A), sp.csr_matrix(A, dtype=np.float64, copy=True))


@pytest.mark.parametrize("n", [1, 2, 9])
def test_identity(n):
    same_matrix(helper("__csr_identity")(n), sp.csr_matrix(sp.eye(n), dtype=np.float64, copy=True))


def random_csr(rows, columns, density, index_type=np.int32):
    A = sp.random(rows, columns, density=density, format="csr", random_state=rng)
    A.indices, A.indptr = A.indices.astype(index_type), A.indptr.astype(index_type)
    return A


def unordered():
    # Entries out of column order and one position stored twice, as a sum
    # of parts can hold them.
    return sp.csr_matrix((np.array([1.0, 2.0, 3.0, 4.0]), np.array([2, 0, 2, 1]), np.array([0, 3, 3, 4])),
                         shape=(3, 3))


STACKS = {
    "two": [random_csr(4, 3, 0.5), random_csr(4, 5, 0.5)],
    "three, one empty": [random_csr(3, 2, 0.6), random_csr(3, 4, 0.0), random_csr(3, 3, 0.6)],
    "one row": [random_csr(1, 6, 0.5), random_csr(1, 2, 1.0)],
    "int64 indices": [random_csr(5, 4, 0.5, np.int64), random_csr(5, 4, 0.5)],
    "unordered": [unordered(), random_csr(3, 2, 0.7)],
    "no entries": [random_csr(2, 3, 0.0), random_csr(2, 1, 0.0)],
}


def ours(A):
    return helper("__csr")(A.data, A.indices, A.indptr, A.shape)


@pytest.mark.parametrize("matrices", STACKS.values(), ids=STACKS.keys())
def test_side_by_side(matrices):
    same_matrix(helper("__csr_hstack")([ours(A) for A in matrices]), sp.hstack(matrices, format="csr"))


@pytest.mark.parametrize("A", [random_csr(4, 6, 0.4), random_csr(3, 3, 0.5, np.int64), unordered()],
                         ids=["int32", "int64", "unordered"])
def test_copy_and_scaled(A):
    copied = ours(A).copy()
    same_matrix(copied, A.copy())
    assert not np.shares_memory(copied.data, A.data) and not np.shares_memory(copied.indices, A.indices)
    factors = rng.uniform(-1, 1, A.nnz)
    same_matrix(helper("__csr")(A.data * factors, A.indices, A.indptr, A.shape),
                sp.csr_matrix((A.data * factors, A.indices, A.indptr), shape=A.shape))


def same_coo(made, expected):
    assert type(made) is helper("__Coo") and made.shape == expected.shape
    for field in ("row", "col", "data"):
        assert np.array_equal(getattr(made, field), getattr(expected, field)), field


def test_operations_give_what_scipy_gives():
    A, row, B = random_csr(4, 6, 0.5), random_csr(1, 5, 0.6), random_csr(4, 3, 0.6)
    M = with_zeros((2, 3))
    same_matrix(helper("__csr_repeat_row")(ours(row), 3), sp.kron(np.ones((3, 1)), row, format="csr"))
    same_matrix(helper("__csr_kron")(M, ours(A)), sp.kron(M, A, format="csr"))
    same_matrix(helper("__csr_kron")(M[0], ours(A)), sp.kron(M[0], A, format="csr"))
    product = (A.T @ B).tocoo()
    gram = helper("__csr_gram")(ours(A), ours(B))
    assert gram.shape == product.shape and np.array_equal(gram.toarray(), product.toarray())
    assert gram.nnz == product.nnz
    blocks = [sp.coo_matrix(with_zeros((2, 3))), sp.coo_matrix(with_zeros((1, 1))), sp.coo_matrix((0, 2))]
    coo_of = helper("__coo_of")
    same_coo(helper("__coo_block_diag")([coo_of(Q) for Q in blocks]), sp.block_diag(blocks, format="coo"))
    dense = with_zeros((3, 4))
    same_coo(coo_of(dense), sp.coo_matrix(dense))
    v, w = rng.uniform(-1, 1, 6), rng.uniform(-1, 1, (2, 4))
    assert np.array_equal(ours(A) @ v, A @ v) and np.array_equal(w @ ours(A), w @ A)
    assert np.array_equal(w[0] @ ours(A), w[0] @ A)
    u = rng.uniform(-1, 1, 3)
    assert np.array_equal(u @ coo_of(dense), u @ sp.coo_matrix(dense))
    unsorted = ours(unordered())
    assert not unsorted.has_sorted_indices and ours(A).has_sorted_indices
    expected = unordered()
    expected.sort_indices()
    unsorted.sort_indices()
    same_matrix(unsorted, expected)
    assert unsorted.has_sorted_indices


def test_side_by_side_refuses_matrices_of_other_row_counts():
    A, B = random_csr(2, 3, 0.5), random_csr(3, 3, 0.5)
    out = np.empty(3, dtype=np.int32), np.empty(A.nnz + B.nnz, dtype=np.int32), np.empty(A.nnz + B.nnz)
    with pytest.raises(ValueError, match="one row count"):
        vp._bridge.csrhstack([(A.indptr, A.indices, A.data, 3), (B.indptr, B.indices, B.data, 3)], *out)


@pytest.mark.parametrize("shape", [(), (1,), (4,), (1, 4), (4, 1), (1, 1)])
def test_matrix_variable_as_expression(model, shape):
    # The part SciPy's identity gives through the general constructor.
    x = model.addMVar(shape)
    made = vp.MLinExpr._from_mvar_compact(x)
    if len(shape) == 2 and shape[0] <= 1:
        expected = vp.MLinExpr._from_compact_affine_expr(A=sp.eye(x.size), x_left=x)
    elif shape:
        expected = vp.MLinExpr._from_compact_affine_expr(A=sp.eye(x.size), x_right=x)
    else:
        expected = vp.MLinExpr._from_compact_affine_expr(A=np.array([1.0]), x_right=vp.MVar(x._vararr.reshape(1)))
    (A, y), = made._matmulparts
    (B, z), = expected._matmulparts
    same_matrix(A, B)
    assert y._vararr.tolist() == z._vararr.tolist() and y.shape == z.shape
    assert made._const.shape == expected._const.shape and not made._const.any()


def test_small_operations_keep_their_values(model):
    x, y = model.addMVar(3, ub=[1, 2, 3]), model.addMVar(3, ub=[4, 5, 6])
    A, b = np.array([[1.0, 0.0, 2.0], [0.0, 3.0, 0.0], [4.0, 0.0, 5.0]]), np.array([1.0, -1.0, 2.0])
    model.setObjective((x + y).sum() + (A @ x).sum(), vp.VDL.MAXIMIZE)
    model.addConstr(2 * x - y <= b + 3)
    model.addConstr(A[0] @ x + y[0] <= 4)
    model.Params.OutputFlag = 0
    model.optimize()
    xs, ys = x.X, y.X
    assert np.all(2 * xs - ys <= b + 3 + 1e-6) and A[0] @ xs + ys[0] <= 4 + 1e-6
    for expr, value in [(x + y, xs + ys), (2 * x, 2 * xs), (x - y, xs - ys), (A @ x + b, A @ xs + b),
                        (A[1] @ x - 1, A[1] @ xs - 1), (-x, -xs)]:
        assert np.allclose(expr.getValue(), value)


@pytest.mark.parametrize("shapes", [((3,), (3,)), ((2, 3), (2, 3), (2, 3)), ((),), ((0, 4), (0, 4)), ((5,),),
                                    ((3,), (np.int64(3),)), ((2 ** 31, 1), (2 ** 31, 1)), ((1, 3), [1, 3])],
                         ids=str)
def test_equal_shapes_broadcast_as_numpy_does(shapes):
    assert vp._broadcast_shapes(*shapes) == np.broadcast_shapes(*shapes)


def test_a_negative_dimension_is_refused_when_shapes_are_equal():
    with pytest.raises(ValueError, match="negative dimensions"):
        vp._broadcast_shapes((-1,), (-1,))


NUMBERS = [2, -3.5, True, np.float64(1.5), float("nan"), 10 ** 30, 10 ** 400, 2 ** 63]
SIDES = {
    "x + c": (lambda x, c: x + c, lambda e, c: e + c),
    "c + x": (lambda x, c: c + x, lambda e, c: c + e),
    "x - c": (lambda x, c: x - c, lambda e, c: e - c),
    "c - x": (lambda x, c: c - x, lambda e, c: c - e),
}


def outcome(compute):
    try:
        result = compute()
    except Exception as e:  # noqa: BLE001  (the error is the outcome compared)
        return type(e), str(e)
    return type(result), result.shape, repr(result), result._is_compact


@pytest.mark.filterwarnings("ignore::numpy.exceptions.ComplexWarning")
@pytest.mark.parametrize("ops", SIDES.values(), ids=SIDES.keys())
@pytest.mark.parametrize("shape", [(3,), (2, 3), ()], ids=str)
def test_number_or_array_and_matrix_variable_as_the_expression_operator(model, shape, ops):
    x = model.addMVar(shape, name="x")
    model.update()
    on_variable, on_expression = ops
    arrays = [np.full(shape, 1.5), np.arange(x.size, dtype=np.float64).reshape(shape), np.full(shape, -0.0),
              np.ones(shape, dtype=np.int64), np.ones((2,) + shape), np.ones(shape, dtype=complex),
              np.ones(shape, dtype=np.float32)]
    for c in NUMBERS + arrays:
        assert outcome(lambda: on_variable(x, c)) == outcome(lambda: on_expression(x._toexpr(), c)), c


def parts_of(expr):
    return [(A.shape, A.indptr.tolist(), A.indices.tolist(), A.data.tolist(), A.indices.dtype, x._vararr.tolist())
            for A, x in expr._matmulparts]


@pytest.mark.parametrize("shape", [(3,), (1, 3), (3, 1), (), (1, 1), (2, 3), (0,)], ids=str)
@pytest.mark.parametrize("sign", [1, -1])
def test_sum_of_matrix_variables_as_the_expressions_sum(model, shape, sign):
    x, y = model.addMVar(shape), model.addMVar(shape)
    made = x + y if sign == 1 else x - y
    expected = x._toexpr() + y if sign == 1 else x._toexpr() - y
    assert made._is_compact == expected._is_compact and made.shape == expected.shape
    if made._is_compact:
        assert parts_of(made) == parts_of(expected)
        assert made._const.tolist() == expected._const.tolist() and made._const.dtype == expected._const.dtype
    assert repr(made) == repr(expected)


def trailing_entries():
    # One stored entry beyond the last row's end, which SciPy trims.
    A = sp.csr_matrix(np.eye(2))
    A.indices, A.data = np.append(A.indices, 0).astype(A.indices.dtype), np.append(A.data, 5.0)
    return A


CONVERTED = {
    "float64 csr": lambda: random_csr(4, 5, 0.5),
    "int64 indices": lambda: random_csr(3, 3, 0.5, np.int64),
    "int data": lambda: sp.csr_matrix(np.array([[1, 0], [0, 2]])),
    "csc": lambda: sp.csc_matrix(np.eye(3)),
    "coo": lambda: sp.coo_matrix(np.eye(2)),
    "dense": lambda: np.array([[0.0, 1.5], [2.0, 0.0]]),
    "trailing entries": trailing_entries,
}


@pytest.mark.parametrize("make", CONVERTED.values(), ids=CONVERTED.keys())
def test_matrix_read_as_scipy_converts_it(make):
    A = make()
    made, expected = helper("__as_csr")(A), sp.csr_matrix(A, dtype=np.float64, copy=False)
    assert made.shape == expected.shape
    for field in ("indptr", "indices", "data"):
        assert np.array_equal(getattr(made, field), getattr(expected, field)), field


def test_a_damaged_matrix_is_refused_as_scipy_refuses_it(model):
    x = model.addMVar(2)
    A = sp.csr_matrix(np.eye(2))
    A.indptr = np.array([0, 1], dtype=A.indptr.dtype)
    with pytest.raises(ValueError, match="^index pointer size 2 should be 3$"):
        model.addMConstr(A, x, "<", [1.0, 1.0])
    assert model.NumConstrs == 0
