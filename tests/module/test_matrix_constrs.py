"""Matrix rows: Model.addMConstr, the MConstr and MQConstr handles, and the
constraint matrix and quadratic objective read back by getA and getQ."""
import numpy as np
import pytest
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import VDL, MConstr, MQConstr, VordalError


def dense_rows(model):
    return model.getA().toarray().tolist()


def row_data(model):
    model.update()
    constrs = model.getConstrs()
    return (model.getAttr("Sense", constrs), model.getAttr("RHS", constrs), model.getAttr("ConstrName", constrs))


def in_step(model):
    """The handle list and the library's rows agree after an update."""
    model.update()
    return len(model.getConstrs()) == model.NumConstrs


# ---- addMConstr ---------------------------------------------------------------------

def test_dense_rows_with_one_sense_and_a_prefix(model):
    x = model.addMVar(3)
    A = np.array([[1.0, 0.0, 2.0], [0.0, 0.0, 0.0]])
    c = model.addMConstr(A, x, "<=", np.array([4, 5]), name="c")
    assert isinstance(c, MConstr) and c.shape == (2,)
    assert dense_rows(model) == [[1, 0, 2], [0, 0, 0]]
    assert row_data(model) == (["<", "<"], [4.0, 5.0], ["c[0]", "c[1]"])
    assert [k.index for k in c.tolist()] == [0, 1]


@pytest.mark.parametrize("sense, names, expected", [
    (["<", ">"], ["first", b"second"], (["<", ">"], ["first", "second"])),
    (np.array(["=", "<"]), "", (["=", "<"], ["R0", "R1"])),
    ("=", ("a", "b"), (["=", "="], ["a", "b"])),
])
def test_senses_and_names_per_row(model, sense, names, expected):
    x = model.addMVar(2)
    model.addMConstr(sp.identity(2, format="csr"), x, sense, [np.float32(1), 2], name=names)
    senses, rhs, constrnames = row_data(model)
    assert (senses, constrnames) == expected and rhs == [1.0, 2.0]


def test_columns_stand_for_the_given_variables(model):
    x = model.addMVar(4)
    model.update()
    vars = x.tolist()
    A = np.array([[1.0, 2.0]])
    model.addMConstr(A, [vars[3], vars[1]], "<", [0])
    model.addMConstr(np.ones((1, 4)), None, "<", [0])
    assert dense_rows(model) == [[0, 2, 0, 1], [1, 1, 1, 1]]


def test_repeated_entries_are_merged_by_the_library(model):
    """A stored row longer than the number of columns (repeated positions),
    with increasing and with unordered variables."""
    x = model.addMVar(2)
    model.update()
    indptr, indices = np.array([0, 10, 11]), np.array([0] * 9 + [1, 1])
    A = sp.csr_matrix((np.ones(11), indices, indptr), shape=(2, 2))
    assert A.indices.size == 11  # nothing summed on the way in
    model.addMConstr(A, x, "<", [1, 1])
    model.addMConstr(A, x[[1, 0]], "<", [1, 1])
    model.addMConstr(A, [x[0].item(), x[0].item()], "<", [1, 1])
    assert dense_rows(model) == [[9, 1], [0, 1], [1, 9], [1, 0], [10, 0], [1, 0]]


def random_matrix(rows, cols, seed):
    """A CSR matrix with repeated positions, stored zeros and unsorted
    indices in int32 arrays, and its dense sum as the reference."""
    rng = np.random.default_rng(seed)
    counts = rng.integers(0, 2 * cols, rows)
    indptr = np.concatenate([[0], np.cumsum(counts)]).astype(np.int32)
    indices = rng.integers(0, cols, indptr[-1]).astype(np.int32)
    data = rng.choice([0.0, 1.0, -2.0, 0.5], indptr[-1])
    dense = np.zeros((rows, cols))
    np.add.at(dense, (np.repeat(np.arange(rows), counts), indices), data)
    return sp.csr_matrix((data, indices, indptr), shape=(rows, cols)), dense


@pytest.mark.parametrize("road", ["x in model order", "int64 arrays", "x reversed", "x after other columns"])
def test_every_road_of_the_rows_stores_the_same_matrix(model, road):
    A, dense = random_matrix(30, 8, seed=len(road))
    other = model.addMVar(3) if road == "x after other columns" else None
    x = model.addMVar(8)
    model.update()
    columns, expected = x, dense
    if road == "int64 arrays":
        A.indptr, A.indices = A.indptr.astype(np.int64), A.indices.astype(np.int64)
    elif road == "x reversed":
        columns, expected = x[::-1], dense[:, ::-1]
    elif other is not None:
        expected = np.hstack([np.zeros((30, 3)), dense])
    model.addMConstr(A, columns, "<", np.ones(30))
    assert np.allclose(model.getA().toarray(), expected) and model.NumNZs == np.count_nonzero(expected)


def test_handles_follow_the_update_mode(lazy):
    x = lazy.addMVar(2)
    lazy.update()
    c = lazy.addMConstr(np.eye(2), x, "<", [1, 1])
    assert c._idxarr().tolist() == [-1, -1]
    assert repr(c) == "<MConstr (2,) *awaiting model update*>"
    lazy.update()
    assert c._idxarr().tolist() == [0, 1] and repr(c) == "<MConstr (2,)>" and str(c) == repr(c)
    lazy.Params.UpdateMode = 1
    lazy.update()
    d = lazy.addMConstr(np.eye(2), x, "<", [1, 1])
    assert d._idxarr().tolist() == [2, 3] and "*awaiting model update*" in repr(d)  # 2, 3 >= NumConstrs
    assert in_step(lazy) and repr(d) == "<MConstr (2,)>"
    lazy.remove(d)
    lazy.remove(x)
    assert in_step(lazy) and (lazy.NumConstrs, lazy.NumVars) == (2, 0)
    assert repr(d) == "<MConstr (2,) (some removed)>"


def test_zero_rows(model):
    x = model.addMVar(2)
    c = model.addMConstr(np.zeros((0, 2)), x, "<", [])
    assert c.shape == (0,) and repr(c) == "<MConstr (0,)>" and c._numrows() is None
    assert in_step(model) and model.NumConstrs == 0


def malformed(indptr, indices):
    """A 3 x 3 CSR matrix with the given arrays put in after SciPy checked it."""
    A = sp.csr_matrix(np.eye(3))
    A.indptr, A.indices = np.array(indptr), np.array(indices)
    return A


@pytest.mark.parametrize("indptr, indices, error", [
    ([0, 1, 2, 3], [0, 1, 3], IndexError),  # column out of range
    ([0, 1, 2, 3], [0, -1, 2], IndexError),
    ([0, 2, 1, 3], [0, 1, 2], ValueError),  # a row pointer going back
    ([1, 1, 2, 3], [0, 1, 2], ValueError),  # not starting at 0
    ([0, 1, 2, 9], [0, 1, 2], ValueError),  # beyond the stored entries
    ([0, 1, 2, 3], [0, 2 ** 32, 2], OverflowError),  # an int64 index that int32 would wrap to 0
    ([0, 3, 3, 3], [0, 0, 0], None),  # more stored entries in a row than columns: fine
])
def test_malformed_csr_is_refused_before_any_row(model, indptr, indices, error):
    x = model.addMVar(3)
    A = malformed(indptr, indices)
    if error is None:
        model.addMConstr(A, x, "<", [1.0] * 3)
        assert dense_rows(model)[0] == [3, 0, 0]
        return
    with pytest.raises(error):
        model.addMConstr(A, x, "<", [1.0] * 3)
    assert in_step(model) and model.NumConstrs == 0


@pytest.mark.parametrize("args, error, text", [
    ((np.eye(2), "x3", "<", [1, 1]), VordalError, "Incompatible no. columns in argument 'A'"),
    ((np.eye(3), "x3", ["<"], [1, 1, 1]), VordalError, "Incompatible 'sense' argument length"),
    ((np.eye(3), "x3", "<", [1, 1]), VordalError, "Incompatible 'rhs' argument length"),
    ((np.eye(3), "x3", "<", [1, 1, "one"]), ValueError, "could not convert"),
    ((np.eye(3), "x3", ["<", "<", "<<"], [1, 1, 1]), ValueError, "single character"),
    ((np.eye(3), "x3", "<", [1, 1, 1], ["a", "b"]), IndexError, "out of range"),
    ((np.eye(3), "x3", "<", [1, 1, 1], None), TypeError, None),
    ((np.eye(3), "x3", "<", [1, 1, 1], "c\x00hidden"), ValueError, "embedded null character"),
    ((np.eye(3), "x3", "<", [1, 1, 1], ["a", "b", "c\x00"]), ValueError, "embedded null character"),
    ((np.eye(3), "x33", "<", [1, 1, 1]), ValueError, "wrong number of dimensions"),
    ((np.ones(3), "x3", "<", [1, 1, 1]), ValueError, None),
])
def test_bad_arguments_add_nothing(model, args, error, text):
    handles = {"x3": model.addMVar(3), "x33": model.addMVar((3, 3))}
    A, x, rest = args[0], handles[args[1]], args[2:]
    with pytest.raises(error, match=text):
        model.addMConstr(A, x, *rest)
    assert in_step(model) and model.NumConstrs == 0


def test_variables_of_another_model_are_refused(env, model):
    other = vp.Model("other", env)
    try:
        y = other.addMVar(2)
        other.update()
        with pytest.raises(VordalError, match="Var not in model"):
            model.addMConstr(np.eye(2), y, "<", [1, 1])
        assert in_step(model) and model.NumConstrs == 0
    finally:
        other.dispose()


NAN, INF = float("nan"), float("inf")


def with_row_2(values):
    A = np.eye(3)
    A[2] = values
    return A


# (label, A, the variables of its columns given x, sense, right-hand sides, code, message)
PART_WAY = [
    ("bad sense", np.eye(3), lambda x: x, ["<", "<", "!"], [1, 1, 1], VDL.ERROR_INVALID_ARGUMENT,
     r"^Invalid sense '!' in row 2 \(use '<', '>' or '='\)$"),
    ("NaN right-hand side", np.eye(3), lambda x: x, "<", [1, 1, NAN], VDL.ERROR_INVALID_ARGUMENT,
     "^NaN given as right-hand side of row 2$"),
    ("infinite coefficient", with_row_2([0, INF, 1]), lambda x: x, "<", [1, 1, 1], VDL.ERROR_INVALID_ARGUMENT,
     r"^Infinity given as coefficient of variable \d+ in row 2$"),
    ("NaN coefficient", with_row_2([NAN, 0, 1]), lambda x: x, "<", [1, 1, 1], VDL.ERROR_INVALID_ARGUMENT,
     r"^NaN given as coefficient of variable \d+ in row 2$"),
    ("coefficients merging into infinity", with_row_2([6e99, 0, 6e99]), lambda x: x[[0, 1, 0]], "<", [1, 1, 1],
     VDL.ERROR_INVALID_ARGUMENT, r"^Infinity given as coefficient of variable \d+ in row 2$"),
    ("removed variable", np.eye(3), "removed", "<", [1, 1, 1], VDL.ERROR_NOT_IN_MODEL,
     "^Variable 2 of x has been removed from the model$"),
    ("variable being removed", np.eye(3), "being removed", "<", [1, 1, 1], VDL.ERROR_NOT_IN_MODEL,
     "^Variable 2 of x is being removed from the model$"),
]


@pytest.mark.parametrize("update_mode", [1, 0])
@pytest.mark.parametrize("road", ["addMConstr", "A @ x <= b"])
@pytest.mark.parametrize("label, A, columns, sense, rhs, code, message", PART_WAY, ids=[p[0] for p in PART_WAY])
def test_a_refusal_in_a_later_row_leaves_the_model_as_it_was(model, update_mode, road, label, A, columns, sense,
                                                             rhs, code, message):
    model.Params.UpdateMode = update_mode
    x = model.addMVar(3, name="x")
    model.update()
    model.addConstr(x[0] + x[1] <= 4, name="kept")
    if columns in ("removed", "being removed"):
        model.remove(x[2].item())
        if columns == "removed":
            model.update()
        columns = lambda x: x  # noqa: E731
    if road == "A @ x <= b":
        if not isinstance(sense, str):
            pytest.skip("a comparison has one sense")
        call = lambda: model.addConstr(A @ columns(x) - np.array(rhs) <= 0)  # noqa: E731
    else:
        call = lambda: model.addMConstr(A, columns(x), sense, rhs)  # noqa: E731
    with pytest.raises(VordalError, match=message) as failure:
        call()
    assert failure.value.errno == code
    assert in_step(model) and model.NumConstrs == 1 and model.getConstrs()[0].ConstrName == "kept"
    # The next call takes its rows at the positions after the kept one.
    added = model.addMConstr(np.eye(2), x[0:2], "<", [5, 6])
    model.update()
    assert [c.index for c in added.tolist()] == [1, 2] and in_step(model)
    assert [row[:2] for row in dense_rows(model)] == [[1.0, 1.0], [1.0, 0.0], [0.0, 1.0]]


@pytest.mark.parametrize("call", [
    lambda m: m.addMConstr(np.eye(1), None, "<", [1]),
    lambda m: m.getA(),
    lambda m: m.getQ(),
    lambda m: m.addMVar(2),
])
def test_disposed_model(env, call):
    m = vp.Model("m", env)
    m.dispose()
    with pytest.raises(VordalError, match="Model has already been freed"):
        call(m)


# ---- getA and getQ ------------------------------------------------------------------

def test_geta_without_coefficients(model):
    x = model.addMVar(4)
    model.addMConstr(sp.csr_matrix((3, 4)), x, "<", [0, 0, 0])
    A = model.getA()
    assert isinstance(A, sp.csr_matrix) and A.shape == (3, 4) and A.nnz == 0
    assert A.indptr.tolist() == [0, 0, 0, 0] and A.indptr.dtype == np.int32


def test_geta_includes_pending_rows(lazy):
    x = lazy.addMVar(3)
    lazy.update()
    lazy.addMConstr(np.array([[0.0, 1.5, 0.0], [2.0, 0.0, -1.0]]), x, ">", [0, 0])
    A = lazy.getA()
    assert A.indices.dtype == np.int32 and A.data.dtype == np.float64
    assert A.toarray().tolist() == [[0, 1.5, 0], [2, 0, -1]]


def test_geta_without_constraints(model):
    model.addMVar(2)
    assert model.getA().shape == (0, 2)


def test_getq_lists_the_objective_terms(model):
    x = model.addMVar(3)
    model.update()
    assert model.getQ().shape == (3, 3) and model.getQ().nnz == 0
    a, b = x[0].item(), x[2].item()
    model.setObjective(a * a + 3 * a * b)
    model.update()
    Q = model.getQ()
    assert isinstance(Q, sp.coo_matrix) and Q.shape == (3, 3)
    assert sorted(zip(Q.row.tolist(), Q.col.tolist(), Q.data.tolist())) == [(0, 0, 1.0), (0, 2, 3.0)]


# ---- the constraint handles -----------------------------------------------------------

def test_views_and_conversions(model):
    x = model.addMVar(3)
    c = model.addMConstr(np.eye(6, 3), x, "<", [1] * 6, name="c")
    model.update()
    grid = MConstr(c._constrarr.reshape(2, 3))
    assert grid[1].shape == (3,) and grid[1, 2].shape == () and repr(grid[1, 2]) == "<MConstr ()>"
    assert grid[1, 2].item() is c.tolist()[5]
    assert [len(row) for row in grid.tolist()] == [3, 3] and grid[0, 0].tolist() is c.tolist()[0]
    assert grid.ConstrName[1].tolist() == ["c[3]", "c[4]", "c[5]"]
    grid[0].RHS = np.array([7, 8, 9])
    model.update()
    assert c.RHS.tolist() == [7, 8, 9, 1, 1, 1] and c._numrows() == 6
    empty = MConstr._fromlist([])
    assert empty.shape == (0,) and empty._cmodel is None and empty._numrows() is None
    with pytest.raises(AttributeError, match="'vordalpy.Constr' object has no attribute 'LB'"):
        c.LB
    with pytest.raises(AssertionError):
        MConstr(c.tolist())


def test_removed_and_pending_marks_together(lazy):
    x = lazy.addMVar(1)
    lazy.update()
    c = lazy.addMConstr(np.ones((2, 1)), x, "<", [1, 1])
    lazy.update()
    lazy.remove(c[0].item())
    assert repr(c) == "<MConstr (2,) (some removed)>"
    d = lazy.addMConstr(np.ones((1, 1)), x, "<", [1])
    both = MConstr._fromlist([c[0].item(), c[1].item(), d.item()])
    assert repr(both) == "<MConstr (3,) *awaiting model update* (some removed)>"
    lazy.update()
    assert repr(both) == "<MConstr (3,) (some removed)>"


def test_quadratic_constraint_handles(model):
    x = model.addMVar(2)
    model.update()
    a, b = x.tolist()
    q = [model.addQConstr(a * a <= 1, name="q0"), model.addQConstr(b * b <= 2, name="q1")]
    handle = MQConstr._fromlist(q)
    assert repr(handle) == "<MQConstr (2,) *awaiting model update*>"
    model.update()
    assert repr(handle) == "<MQConstr (2,)>" and handle._numqconstrs() == 2
    assert handle.QCName.tolist() == ["q0", "q1"] and handle[1].item() is q[1]
    assert vp._extract_constrlike_cindex(handle[1]) == 1
    with pytest.raises(AttributeError, match="'vordalpy.MQConstr' object has no attribute 'RHS'"):
        handle.RHS
    assert (handle._typename, handle._typeenum) == ("MQConstr", 4)


# ---- end to end ------------------------------------------------------------------------

def test_a_model_rebuilt_through_the_matrix_calls_solves_the_same(env):
    original = vp.read("/work/shared/data/models/afiro.mps", env)
    try:
        original.optimize()
        vars, constrs = original.getVars(), original.getConstrs()
        rebuilt = vp.Model("rebuilt", env)
        x = rebuilt.addMVar(len(vars), lb=original.getAttr("LB", vars), ub=original.getAttr("UB", vars),
                            obj=original.getAttr("Obj", vars))
        rebuilt.addMConstr(original.getA(), x, original.getAttr("Sense", constrs), original.getAttr("RHS", constrs))
        rebuilt.ModelSense = original.ModelSense
        rebuilt.optimize()
        assert rebuilt.Status == VDL.OPTIMAL
        assert rebuilt.ObjVal == pytest.approx(original.ObjVal, rel=1e-9)
        assert rebuilt.ObjVal == pytest.approx(-464.753142857, rel=1e-9)
        assert np.allclose(x.X, original.getAttr("X", vars))
        rebuilt.dispose()
    finally:
        original.dispose()
