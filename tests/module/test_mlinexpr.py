"""MLinExpr: its compact and full states, products of matrices with matrix
variables, the linear arithmetic of MVar and MLinExpr, sums, copies,
constants, values and comparisons.  Values are checked against NumPy on the
same numbers, with the compact state switched on and off."""
import subprocess
import sys

import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import VDL, LinExpr, MLinExpr, MVar, TempConstr, VordalError

from matrix_support import evaluate, keep, terms, v  # noqa: F401 (keep and v are fixtures)

A23 = np.array([[1.0, 0.0, -2.0], [3.0, 4.0, 0.5]])
B32 = np.array([[2.0, -1.0], [0.0, 1.5], [1.0, 3.0]])
A42 = np.array([[1.0, 2.0], [0.0, -1.0], [3.0, 0.0], [0.5, 0.5]])


# ---- values against NumPy, in both states ------------------------------------------------

# (expression, the same arithmetic on the values, compact while the switch is on)
VALUE_TABLE = {
    "A @ x": (lambda v: A23 @ v.x, lambda v: A23 @ v.xv, True),
    "x @ B": (lambda v: v.x @ B32, lambda v: v.xv @ B32, True),
    "sparse A @ x": (lambda v: sp.csr_matrix(A23) @ v.x, lambda v: A23 @ v.xv, True),
    "x @ sparse B": (lambda v: v.x @ sp.csc_matrix(B32), lambda v: v.xv @ B32, True),
    "A @ X.T": (lambda v: A23 @ v.X.T, lambda v: A23 @ v.Xv.T, False),
    "X @ B": (lambda v: v.X @ B32, lambda v: v.Xv @ B32, False),
    "sparse A @ X": (lambda v: sp.coo_matrix(A42) @ v.X, lambda v: A42 @ v.Xv, False),
    "X @ sparse B": (lambda v: v.X @ sp.csr_matrix(B32), lambda v: v.Xv @ B32, False),
    "a @ x": (lambda v: np.arange(3.0) @ v.x, lambda v: np.arange(3.0) @ v.xv, True),
    "a @ X.T": (lambda v: np.arange(3.0) @ v.X.T, lambda v: np.arange(3.0) @ v.Xv.T, False),
    "column @ [[2.5]]": (lambda v: v.col @ np.array([[2.5]]), lambda v: v.colv * 2.5, True),
    "[[2.5]] @ row": (lambda v: np.array([[2.5]]) @ v.row, lambda v: 2.5 * v.rowv, True),
    "A @ x + b": (lambda v: A23 @ v.x + np.array([1.0, -2.0]), lambda v: A23 @ v.xv + [1.0, -2.0], True),
    "A @ x - b": (lambda v: A23 @ v.x - np.array([1.0, -2.0]), lambda v: A23 @ v.xv - [1.0, -2.0], True),
    "b - A @ x": (lambda v: np.array([1.0, -2.0]) - A23 @ v.x, lambda v: [1.0, -2.0] - A23 @ v.xv, True),
    "A @ x + B.T @ x": (lambda v: A23 @ v.x + B32.T @ v.x, lambda v: (A23 + B32.T) @ v.xv, True),
    "x + 1, 1 - x": (lambda v: (v.x + 1) + (1 - v.x) * 3, lambda v: (v.xv + 1) + (1 - v.xv) * 3, True),
    "2 * x / 4 - x": (lambda v: 2 * v.x / 4 - v.x, lambda v: 2 * v.xv / 4 - v.xv, True),
    "-x + sparse b": (lambda v: -v.x + sp.csr_matrix([[1.0, 0, 2]]), lambda v: -v.xv + [[1.0, 0, 2]], True),
    "x * a, a * x": (lambda v: v.x * np.arange(3.0) + np.arange(1.0, 4) * v.x,
                     lambda v: v.xv * np.arange(3.0) + np.arange(1.0, 4) * v.xv, True),
    "x * ones(2, 3)": (lambda v: v.x * np.ones((2, 3)), lambda v: v.xv * np.ones((2, 3)), False),
    "x + X": (lambda v: v.x + v.X, lambda v: v.xv + v.Xv, False),
    "x - col": (lambda v: v.x - v.col, lambda v: v.xv - v.colv, False),
    "one element times a": (lambda v: (2 * v.x[1:2]) * np.arange(4.0), lambda v: 2 * v.xv[1] * np.arange(4.0), True),
    "(A @ x) * a(2, 1)": (lambda v: (A23 @ v.x) * np.array([[1.0], [2.0]]),
                          lambda v: (A23 @ v.xv) * np.array([[1.0], [2.0]]), False),
    "(X @ B) * 3 + a": (lambda v: (v.X @ B32) * 3 + np.array([1.0, 2.0]), lambda v: v.Xv @ B32 * 3 + [1.0, 2.0], False),
    "(X @ B) / sparse": (lambda v: (v.X @ B32) / sp.csr_matrix(np.full((2, 2), 4.0)), lambda v: v.Xv @ B32 / 4, False),
    "(A @ x) + (X @ B)": (lambda v: (A23 @ v.x) + (v.X @ B32), lambda v: A23 @ v.xv + v.Xv @ B32, False),
    "(X @ B) - (A @ x)": (lambda v: (v.X @ B32) - (A23 @ v.x), lambda v: v.Xv @ B32 - A23 @ v.xv, False),
    "X.sum(0)": (lambda v: v.X.sum(0), lambda v: v.Xv.sum(0), False),
    "(2 * X + 1).sum(1)": (lambda v: (2 * v.X + 1).sum(1), lambda v: (2 * v.Xv + 1).sum(1), False),
    "(A @ x + 1).sum()": (lambda v: (A23 @ v.x + 1).sum(), lambda v: (A23 @ v.xv + 1).sum(), False),
}


@pytest.mark.parametrize("name", VALUE_TABLE)
def test_values_match_numpy_in_both_states(keep, v, name):
    build, reference, compact = VALUE_TABLE[name]
    expr = build(v)
    assert isinstance(expr, MLinExpr)
    expected = np.asarray(reference(v), dtype=float)
    assert expr.shape == expected.shape
    assert np.allclose(evaluate(expr, v.values), expected)
    assert expr._is_compact == (compact and keep == 1)


# ---- representation -------------------------------------------------------------------

@pytest.mark.parametrize("shape, allowed", [
    ((), True), ((5,), True), ((0,), True), ((1,), True), ((1, 5), True), ((5, 1), True), ((1, 1), True),
    ((0, 5), True), ((5, 0), True), ((2, 3), False), ((1, 1, 1), False), ((5, 1, 1), False)])
def test_allows_compact(shape, allowed):
    assert MLinExpr._allows_compact(shape) is allowed


@pytest.mark.parametrize("shape, compact, size", [
    (3, True, 3), ((), True, 1), ((2, 3), False, 6), ((0, 4), True, 0), ((2, 0), True, 0), ((2, 0, 3), False, 0)])
def test_zeros(shape, compact, size):
    e = MLinExpr.zeros(shape)
    assert e._is_compact == compact and e.size == size
    if compact:
        assert e._matmulparts == [] and np.array_equal(e._const, np.zeros(shape))
    else:
        elements = list(e._learr.flat)
        assert all(isinstance(le, LinExpr) and le.size() == 0 and le.getConstant() == 0.0 for le in elements)
        assert len({id(le) for le in elements}) == size


def test_zeros_without_the_compact_switch(monkeypatch):
    monkeypatch.setattr(MLinExpr, "_keep_compact", 0)
    assert not MLinExpr.zeros(3)._is_compact


def test_a_product_holds_a_csr_copy_of_the_matrix(v):
    A = A23.copy()
    e = A @ v.x
    (part, x), = e._matmulparts
    assert part.dtype == np.float64 and np.array_equal(part.toarray(), A23)
    assert x._vararr.tolist() == v.x._vararr.tolist() and np.array_equal(e._const, [0.0, 0.0])
    A[0, 0] = 99.0
    assert np.array_equal(part.toarray(), A23)
    left = v.x @ B32
    assert np.array_equal(left._matmulparts[0][0].toarray(), B32.T) and left._matmulparts[0][0].has_sorted_indices


def test_a_broadcast_factor_becomes_a_diagonal(v):
    e = v.col @ np.array([[2.5]])
    assert e.shape == (3, 1)
    assert np.array_equal(e._matmulparts[0][0].toarray(), np.diag([2.5] * 3))


@pytest.mark.parametrize("build, shape, parts", [
    (lambda x, empty: x @ np.ones((3, 0)), (0,), 0),
    (lambda x, empty: np.ones((3, 0)) @ empty, (3,), 1),
    (lambda x, empty: empty @ np.ones((0, 3)), (3,), 0),
])
def test_empty_inner_or_outer_dimensions(model, build, shape, parts):
    x, empty = model.addMVar(3), model.addMVar(0)
    e = build(x, empty)
    assert e.shape == shape and e._is_compact and len(e._matmulparts) == parts
    assert np.array_equal(evaluate(e, np.zeros(3)), np.zeros(shape))


def test_full_builders_keep_every_term_as_stored(model, monkeypatch):
    monkeypatch.setattr(MLinExpr, "_keep_compact", 0)
    x = model.addMVar(3)
    X = model.addMVar((3, 4))
    dense = (A23 @ X)._learr
    assert dense.shape == (2, 4) and all(len(terms(le)) == 3 for le in dense.flat)
    assert terms(dense[0, 1]) == [(1.0, X[0, 1].item().index), (0.0, X[1, 1].item().index),
                                  (-2.0, X[2, 1].item().index)]
    unsorted = sp.csr_matrix((np.array([5.0, 0.0, 7.0]), np.array([2, 0, 1]), np.array([0, 3])), shape=(1, 3))
    assert terms((unsorted @ x)._learr[0]) == [(5.0, 2), (0.0, 0), (7.0, 1)]
    csc = sp.csc_matrix((np.array([5.0, 7.0]), np.array([2, 0]), np.array([0, 2])), shape=(3, 1))
    assert terms((x @ csc)._learr[0]) == [(7.0, 0), (5.0, 2)]
    assert csc.indices.tolist() == [2, 0]
    assert (np.arange(3.0) @ x)._learr.shape == ()


@pytest.mark.parametrize("matrix", [np.array([[1.0, np.nan, 0.0]]), sp.csr_matrix([[1.0, np.inf, 0.0]])],
                         ids=["dense", "sparse"])
def test_non_finite_coefficients_are_refused_by_the_full_builders(model, matrix):
    X = model.addMVar((3, 2))
    with pytest.raises(VordalError, match="Coefficient is Nan or Inf") as info:
        matrix @ X
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT


@pytest.mark.parametrize("call, message", [
    (lambda x: MLinExpr._from_matmul_right([[1.0, 2.0, 3.0]], x), "Cannot construct MLinExpr from "),
    (lambda x: MLinExpr._from_matmul_left(x, "A"), "Cannot construct MLinExpr from A"),
    (lambda x: MLinExpr._from_matmul_right(A23, [1, 2]), "Cannot construct MLinExpr from "),
    (lambda x: B32 @ x, "Mismatching inner dimensions 2 vs. 3"),
    (lambda x: MLinExpr._from_compact_affine_expr(A=A23), "Matmul expression has no variables"),
    (lambda x: MLinExpr._from_compact_affine_expr(x_left=x, A=A23.T, x_right=x), "Matmul expression has too many"),
    (lambda x: MLinExpr._from_compact_affine_expr(A=A23, x_right=x, b=np.zeros((2, 2))),
     r"Compact state cannot have shape \(2, 2\)"),
    # A constant that would enlarge the product's shape is refused too.
    (lambda x: MLinExpr._from_compact_affine_expr(A=A23[:1], x_right=x, b=np.zeros(4)),
     r"Compact state cannot have shape \(4,\)"),
    (lambda x: MLinExpr._from_compact_affine_expr(A=np.ones((3, 3)), x_right=MVar(np.array([x._vararr] * 3).T)),
     r"Right variable's shape \(3, 3\) is not compact"),
    (lambda x: x @ 3, "Input operand does not have enough dimensions"),
    (lambda x: 3 @ x, "Input operand does not have enough dimensions"),
])
def test_construction_errors(model, call, message):
    x = model.addMVar(3)
    with pytest.raises(ValueError, match=message):
        call(x)


def test_compact_affine_construction_without_a_product(model):
    assert MLinExpr._from_compact_affine_expr().shape == ()
    const = MLinExpr._from_compact_affine_expr(b=np.ones((2, 3)))
    assert const._is_compact and const.shape == (2, 3) and const._matmulparts == []
    x = model.addMVar(3)
    assert np.array_equal(MLinExpr._from_compact_affine_expr(A=A23, x_right=x, b=[5.0])._const, [5.0, 5.0])


def test_invariants_hold_under_python_optimisation(tmp_path):
    code = ("import numpy, vordalpy\n"
            "try:\n"
            "    vordalpy.MLinExpr(matmulparts=[(numpy.eye(2), None)], b=numpy.zeros(2))\n"
            "except AssertionError:\n"
            "    print('refused')\n")
    out = subprocess.run([sys.executable, "-O", "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "refused"


@pytest.mark.parametrize("part", [
    lambda x: (sp.csc_matrix(np.eye(3)), x),
    lambda x: (sp.csr_matrix(np.eye(3), dtype=np.float32), x),
    lambda x: (sp.csr_matrix(np.eye(3)), x.reshape(3, 1)),
    lambda x: (sp.csr_matrix(np.eye(3)), x[:2]),
])
def test_constructor_refuses_malformed_parts(model, part):
    with pytest.raises(AssertionError):
        MLinExpr(matmulparts=[part(model.addMVar(3))], b=np.zeros(3))
    with pytest.raises(AssertionError):
        MLinExpr(matmulparts=[(sp.csr_matrix((0, 0)), model.addMVar(0))], b=np.zeros(0))


# ---- state conversion and text --------------------------------------------------------

def test_full_copy_reproduces_the_stored_terms(model):
    x, y = model.addMVar(2), model.addMVar(2)
    e = MLinExpr.zeros(2)
    e._add_matmul_part(sp.csr_matrix(np.array([[0.0, 0.0], [1.0, 0.0]])), x)
    e._matmulparts[0][0].data[:] = 0.0
    e._add_matmul_part(sp.csr_matrix(np.array([[2.0, 0.0], [0.0, 3.0]])), x)
    e._add_matmul_part(np.array([[1.0, 1.0], [0.0, 0.0]]), y)
    e._const[:] = [4.0, 5.0]
    full = e._to_full()
    assert e._is_compact and len(e._matmulparts) == 1 and e._matmulparts[0][0].shape == (2, 6)
    x0, x1, y0, y1 = (v.index for v in x.tolist() + y.tolist())
    assert terms(full._learr[0]) == [(2.0, x0), (1.0, y0), (1.0, y1)]
    assert terms(full._learr[1]) == [(0.0, x0), (3.0, x1)] and full._learr[1].getConstant() == 5.0
    e._convert_to_full()
    assert not e._is_compact and e._const is None and np.array_equal(evaluate(e, np.arange(4.0)), [9.0, 8.0])
    assert e._convert_to_full() is None


def test_text_form_marks_the_state(model):
    x = model.addMVar(2, name="x")
    model.update()
    e = MLinExpr.zeros(2)
    assert repr(e).startswith("<MLinExpr (2,) >\n")
    e._add_matmul_part(sp.eye(2), x)
    parts = e._matmulparts
    assert repr(e) == "<MLinExpr (2,)  >\narray([ x[0],  x[1]])"
    assert e._is_compact and e._matmulparts is parts
    e._add_matmul_part(sp.eye(2), x)
    # Printing merges the parts, as every full copy does.
    assert str(e).startswith("<MLinExpr (2,)   >") and len(e._matmulparts) == 1
    e._convert_to_full()
    assert repr(e).startswith("<MLinExpr (2,)>\n")
    assert repr((np.ones(2) @ x)).startswith("<MLinExpr ()  >")


def test_item(model):
    x = model.addMVar(3)
    single = np.ones(3) @ x
    le = single.item()
    assert isinstance(le, LinExpr) and le.size() == 3
    le.addConstant(2.0)
    assert single.getConstant() == 0.0
    with pytest.raises(ValueError):
        (A42 @ model.addMVar((2, 2))).item()


# ---- from variables and scalar expressions ------------------------------------------------

@pytest.mark.parametrize("shape, compact, nparts", [
    ((3,), True, 1), ((1, 4), True, 1), ((4, 1), True, 1), ((), True, 1), ((0,), True, 0), ((0, 5), True, 0),
    ((2, 3), False, None), ((0, 3, 2), False, None)])
def test_from_mvar(model, shape, compact, nparts):
    x = model.addMVar(shape)
    model.update()
    e = MLinExpr._from_mvar(x)
    assert e.shape == shape and e._is_compact == compact and x.shape == shape
    if compact:
        assert len(e._matmulparts) == nparts
    values = np.arange(1.0, x.size + 1)
    assert np.array_equal(evaluate(e, np.arange(1.0, model.NumVars + 1)), values.reshape(shape))
    forced = MLinExpr._from_mvar(x, force_full=True)
    assert not forced._is_compact and len({id(le) for le in forced._learr.flat}) == x.size


def test_from_mvar_of_a_transposed_view(model):
    X = model.addMVar((2, 3))
    e = MLinExpr._from_mvar(X.T)
    assert [[terms(le) for le in row] for row in e._learr.tolist()] == \
        [[[(1.0, v.index)] for v in row] for row in X.T.tolist()]


def test_from_var_and_linexpr(model):
    v = model.addVar()
    e = 2 * v + 1
    with pytest.raises(Exception, match="Wrong type"):
        MLinExpr._from_var(e)
    with pytest.raises(Exception, match="Wrong type"):
        MLinExpr._from_linexpr(v)
    wrapped = MLinExpr._from_linexpr(e)
    wrapped._learr.item().addConstant(5.0)
    assert e.getConstant() == 1.0 and wrapped.shape == ()
    assert terms(MLinExpr._from_var(v)._learr.item()) == [(1.0, v.index)]
    many = MLinExpr._from_linexprs([e, MLinExpr._from_linexpr(e), v, 2.0])
    assert many.shape == (4,) and [le.getConstant() for le in many._learr] == [1.0, 1.0, 0.0, 2.0]


# ---- sums ------------------------------------------------------------------------------

@pytest.mark.parametrize("axis", [None, 0, 1, -1, (0, 1), (1, 0), (0, 0), ()])
def test_sums_over_axes(keep, v, axis):
    expected = (2 * v.Xv - 1).sum(axis=0 if axis == (0, 0) else axis)
    for expr in (v.X * 2 - 1, v.X.sum(axis=()) * 2 - 1):
        total = expr.sum(axis)
        assert not total._is_compact and total.shape == np.shape(expected)
        assert np.allclose(evaluate(total, v.values), expected)
    assert np.allclose(evaluate(v.X.sum(axis), v.values), v.Xv.sum(axis=0 if axis == (0, 0) else axis))


def test_sum_keeps_repeated_variables_and_chains(model):
    x = model.addMVar(2)
    first = MVar(np.array([x[0].item(), x[0].item()], dtype=object))
    e = first + np.array([1.0, 2.0])
    total = e.sum()
    assert terms(total._learr.item()) == [(1.0, 0), (1.0, 0)] and total._learr.item().getConstant() == 3.0
    assert not e._is_compact
    chained = vp.quicksum([]) + 0
    for _ in range(300):
        chained = chained + x[1].item()
    wrapped = MLinExpr._from_linexprs([chained, LinExpr(x[0].item())])
    assert len(terms(wrapped.sum()._learr.item())) == 301


@pytest.mark.parametrize("axis, text", [(2, "2"), ((0, 2), "(0, 2)")])
def test_sum_over_a_missing_axis(model, axis, text):
    X = model.addMVar((2, 3))
    e = X * 1.0
    for source in (X, e):
        with pytest.raises(VordalError, match=r"Invalid axis specifications: " + text.replace("(", r"\(")
                           .replace(")", r"\)")) as info:
            source.sum(axis)
        assert info.value.errno == -1
    assert e._is_compact is False
    with pytest.raises(TypeError):
        X.sum([0])


ZERO_SIZE = "Iteration of zero-sized operands is not enabled"


def full_empty(shape=(0, 3)):
    return MLinExpr._zeros_full(shape)


@pytest.mark.parametrize("operation, message", [
    (lambda m: m.addMVar((0, 3)).sum(), ZERO_SIZE),
    (lambda m: m.addMVar((0, 3)).sum(0), ZERO_SIZE),
    (lambda m: vp.quicksum(m.addMVar(0)), ZERO_SIZE),
    (lambda m: MLinExpr.zeros(0).sum(), ZERO_SIZE),
    (lambda m: (m.addMVar((0, 3)) * 2.0).sum(0), ZERO_SIZE),
    (lambda m: full_empty().clear(), ZERO_SIZE),
    (lambda m: full_empty()._flatten(), ZERO_SIZE),
    (lambda m: full_empty()._normalize(), ZERO_SIZE),
    (lambda m: full_empty().getConstant(), "vectorize"),
    (lambda m: full_empty().__imul__(np.ones(3)), ZERO_SIZE),
    (lambda m: full_empty() * np.ones(3), ZERO_SIZE),
    (lambda m: (m.addMVar(0) + 0) * m.addMVar(0), ZERO_SIZE),
    (lambda m: full_empty((0,)) * m.addVar(), ZERO_SIZE),
    (lambda m: (2 * m.addMVar(3) + 1).__setitem__(slice(0, 0), 1.0), ZERO_SIZE),
    (lambda m: (2 * m.addMVar(3) + 1).__setitem__(slice(0, 0), np.array([1j])), ZERO_SIZE),
    (lambda m: (2 * m.addMVar(3) + 1).__setitem__(slice(0, 0), m.addVar()), ZERO_SIZE),
    (lambda m: (2 * m.addMVar(3) + 1).__setitem__(slice(0, 0), m.addMVar(0) + 0), ZERO_SIZE),
], ids=["MVar sum", "MVar sum over an axis", "quicksum", "compact sum", "sum to a non-empty shape", "clear",
        "_flatten", "_normalize", "getConstant", "*= array", "* array", "(0,) * MVar(0,)", "* Var",
        "assign a number", "assign a complex array", "assign a Var", "assign an MLinExpr"])
def test_element_loops_refuse_expressions_without_elements(model, operation, message):
    with pytest.raises(ValueError, match=message):
        operation(model)


def test_expressions_without_elements_take_what_needs_no_element_loop(model):
    empty = full_empty()
    empty *= 2.0
    assert (empty * 2.0).shape == (0, 3) and empty.copy().shape == (0, 3) and empty.getValue().shape == (0, 3)
    compact = model.addMVar(0) * 2.0 + 1.0
    compact.clear()
    assert compact.getConstant().shape == (0,) and (compact * np.ones(0)).shape == (0,)
    assert model.addConstr(empty <= 0).shape == (0, 3) and model.addConstr(compact == 0).shape == (0,)


# ---- clearing, constants, copies, values ---------------------------------------------------

def test_clear(model):
    x = model.addMVar(3)
    e = 2 * x + 1
    const = e._const
    e.clear()
    assert e._is_compact and e._matmulparts == [] and e._const is const and np.array_equal(const, np.zeros(3))
    full = A42 @ model.addMVar((2, 2))
    held = full._learr[0, 0]
    full.clear()
    assert held.size() == 0 and held.getConstant() == 0.0
    assert full.getConstant().shape == (4, 2)


def test_copy_is_independent(keep, model):
    x, y = model.addMVar(3), model.addMVar(2)
    model.update()
    e = MLinExpr(matmulparts=[], b=np.ones(3))
    for A, part in ((A23.T, y), (2 * np.eye(3), x), (np.eye(3), x)):
        e._add_matmul_part(A, part)
    copy = e.copy()
    assert copy._is_compact == (keep == 1) and (not copy._is_compact or len(copy._matmulparts) == 1)
    values = np.arange(1.0, 6.0)
    before = evaluate(e, values)
    copy *= 3.0
    assert np.allclose(evaluate(e, values), before) and np.allclose(evaluate(copy, values), 3 * before)
    positive = +e
    assert positive is not e and np.allclose(evaluate(positive, values), before)
    constants = e.getConstant()
    constants[:] = 9.0
    assert np.allclose(e.getConstant(), 1.0)


def test_flatten_and_normalize(model):
    x = model.addMVar(2)
    e = MLinExpr._from_linexprs([x[0].item() + x[0].item() - x[0].item() * 2.0 + x[1].item(), LinExpr(3.0)])
    e._normalize()
    assert terms(e._learr[0]) == [(1.0, 1)]
    assert MLinExpr.zeros(2)._normalize() is None and MLinExpr.zeros(2)._flatten() is None


def test_normalize_keeps_variables_of_two_models_apart(env):
    first, second = vp.Model("a", env), vp.Model("b", env)
    try:
        a, b = first.addVar(), second.addVar()
        first.update(), second.update()
        assert a.index == b.index == 0
        e = LinExpr([1.0, 2.0], [a, b])
        e._normalize()
        assert e.size() == 2
    finally:
        first.dispose(), second.dispose()


def test_values_after_a_solve(keep, model):
    x = model.addMVar(3, ub=[1.0, 2.0, 3.0])
    X = model.addMVar((2, 2), ub=4.0)
    model.setObjective(x.sum() + X.sum(), VDL.MAXIMIZE)
    model.optimize()
    xv, Xv = x.X, X.X
    assert np.allclose((A23 @ x + 1).getValue(), A23 @ xv + 1)
    assert np.allclose((A42 @ X - 2).getValue(), A42 @ Xv - 2)
    assert (np.ones(3) @ x).getValue().shape == ()
    assert np.array_equal(MLinExpr.zeros((2, 0)).getValue(), np.zeros((2, 0)))


def test_values_of_elements_from_two_models(env):
    # Each element reads its own model's solution, as the scalar expressions do.
    first, second = vp.Model(env=env), vp.Model(env=env)
    try:
        y = first.addVar(ub=1.0, obj=-1.0)
        v = second.addVar(ub=3.0, obj=-1.0)
        first.optimize(), second.optimize()
        elements = np.array([LinExpr(y), LinExpr(v)], dtype=object)
        linear = MLinExpr(elements)
        assert np.array_equal(linear.getValue(), [1.0, 3.0])
        assert np.array_equal((2 * linear + 1).getValue(), [3.0, 7.0])
        quadratic = linear * linear + linear
        assert np.array_equal(quadratic.getValue(), [2.0, 12.0])
    finally:
        first.dispose(), second.dispose()


# ---- signs and comparisons -------------------------------------------------------------------

def test_comparisons_give_differences(keep, v):
    e = A23 @ v.x
    for constr, sense in ((v.x <= 5, "<"), (5 <= v.x, ">"), (e == v.X[0, :2], "="), (e >= np.ones(2), ">"),
                          (np.ones(2) <= e, ">")):
        assert isinstance(constr, TempConstr) and constr._sense == sense and constr._rhs == 0.0
        assert isinstance(constr._lhs, MLinExpr)
    assert np.allclose(evaluate((v.x <= 5)._lhs, v.values), v.xv - 5)
    assert np.allclose(evaluate((e == v.X[0, :2])._lhs, v.values), A23 @ v.xv - v.Xv[0, :2])
    neg = -e
    assert neg._is_compact == (keep == 1) and np.allclose(evaluate(neg, v.values), -(A23 @ v.xv))


@pytest.mark.parametrize("make, code", [(lambda x: x, -1), (lambda x: x + 0, 0)], ids=["MVar", "MLinExpr"])
def test_inequality_hashing_and_chains_are_refused(model, make, code):
    e = make(model.addMVar(2))
    for rhs in (0, e, None):
        with pytest.raises(VordalError, match="Inequality constraints not supported") as info:
            e != rhs
        assert info.value.errno == code
    with pytest.raises(TypeError):
        {e}
    with pytest.raises(TypeError):
        e < 1
    with pytest.raises(VordalError):
        0 <= e <= 1


def test_mvar_operator_details(model):
    x = model.addMVar(3)
    assert +x is x
    with pytest.raises(ValueError):
        x * np.ones(4)
    with pytest.raises(TypeError):
        x @ [1.0, 2.0, 3.0]
    with pytest.raises(TypeError):
        2 / x
    with pytest.raises(TypeError):
        x * [1.0, 2.0, 3.0]
    empty = model.addMVar(0)
    assert (empty * 2.0)._is_compact and (empty * np.ones(0))._is_compact


def test_scaling_never_changes_a_shared_matrix(model):
    x = model.addMVar(2)
    model.update()
    A = sp.csr_matrix(np.array([[1.0, 2.0], [0.0, 3.0]]))
    e = MLinExpr.zeros(2)
    e._add_matmul_part(A, x)
    e *= 2.0
    e *= np.array([1.0, 10.0])
    assert A.toarray().tolist() == [[1.0, 2.0], [0.0, 3.0]]
    assert np.allclose(evaluate(e, np.array([1.0, 1.0])), [6.0, 60.0])
    product = A23 @ model.addMVar(3)
    shifted = product - np.ones(2)
    shifted *= 3.0
    values = np.arange(5.0)
    assert np.allclose(evaluate(product, values), A23 @ values[2:])


@pytest.mark.parametrize("factor, message", [
    (np.array([1.0, np.nan]), "Multiplier is infinite or NaN"),
    (np.array([[1.0, 2.0], [np.inf, 1.0], [1.0, 1.0], [1.0, 1.0]]), "Multiplier is Nan or Inf"),
])
def test_non_finite_multipliers_change_nothing(model, factor, message):
    e = A42 @ model.addMVar((2, 2)) if factor.ndim == 2 else A23 @ model.addMVar(3)
    model.update()
    values = np.arange(1.0, 5.0)
    before = evaluate(e, values)
    for operation in (lambda: e * factor, lambda: e.__imul__(factor), lambda: e / (1.0 / factor)):
        with pytest.raises(VordalError, match=message), np.errstate(divide="ignore"):
            operation()
        assert np.array_equal(evaluate(e, values), before)


def test_quicksum_of_a_matrix_variable_sums_its_first_axis(model):
    X = model.addMVar((2, 3))
    model.update()
    total = vp.quicksum(X)
    assert total.shape == (3,) and np.allclose(evaluate(total, np.arange(6.0)), [3.0, 5.0, 7.0])
