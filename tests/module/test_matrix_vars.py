"""Matrix variables: Model.addMVar, the MVar handle (construction, views,
text form), bulk attribute reads and writes, and per-column data laid out in
the handle's shape."""
import copy
import math
import warnings

import numpy as np
import pytest

import vordalpy as vp
from vordalpy import VDL, MVar, VordalError


def same(left, right):
    """The very same handle objects, in the same order."""
    left, right = list(left), list(right)
    return len(left) == len(right) and all(a is b for a, b in zip(left, right))


def bounds(model, attr):
    model.update()
    return [getattr(v, attr) for v in model.getVars()]


# ---- addMVar --------------------------------------------------------------------

@pytest.mark.parametrize("shape, kwargs, attr, expected", [
    (3, {}, "UB", [math.inf] * 3),
    ((3,), {"lb": [-1, -2, -1]}, "LB", [-1, -2, -1]),
    ((2, 2), {"ub": [1, 2]}, "UB", [1, 2, 1, 2]),
    ((2, 3), {"obj": np.arange(6).reshape(2, 3)}, "Obj", [0, 1, 2, 3, 4, 5]),
    ((4, 2), {"vtype": "B"}, "VType", ["B"] * 8),
    ((2,), {"vtype": ["I", "C"]}, "VType", ["I", "C"]),
    ((2, 2), {"name": "x"}, "VarName", ["x[0,0]", "x[0,1]", "x[1,0]", "x[1,1]"]),
    ((2,), {"name": ""}, "VarName", ["[0]", "[1]"]),
    ((), {"name": "x"}, "VarName", ["x"]),
    ((2, 1), {"name": [["a"], ["b"]]}, "VarName", ["a", "b"]),
])
def test_addmvar_sets_every_variable_in_c_order(model, shape, kwargs, attr, expected):
    x = model.addMVar(shape, **kwargs)
    assert x.shape == (shape if type(shape) is tuple else (shape,))
    assert bounds(model, attr) == expected
    assert same(x._vararr.ravel(), model.getVars())


def test_addmvar_of_no_elements_adds_nothing(model):
    x = model.addMVar((2, 0), lb="not a number", name=["wrong"])
    assert x.shape == (2, 0) and x._cmodel is None
    model.update()
    assert model.NumVars == 0 and model.getVars() == []


@pytest.mark.parametrize("kwargs, error, text", [
    ({"vtype": ["B", "C", "I"]}, ValueError, "broadcast"),
    ({"name": ["a", "b", "c", "d"]}, ValueError, "name argument has incompatible shape"),
    ({"lb": [[1, float("nan")], [0, 0]]}, VordalError, "NaN"),
    ({"vtype": "Q"}, VordalError, "Invalid variable type"),
    ({"name": "b\x00hidden"}, ValueError, "embedded null character"),
    ({"name": [["a", "b"], ["c\x00hidden", "d"]]}, ValueError, "embedded null character"),
])
def test_addmvar_refusals_add_nothing(model, kwargs, error, text):
    with pytest.raises(error, match=text):
        model.addMVar((2, 2), **kwargs)
    model.update()
    assert model.NumVars == 0 and model.getVars() == []


def test_addmvar_numbers_handles_by_update_mode(model):
    model.addVar()
    model.Params.UpdateMode = 1
    model.update()
    x = model.addMVar(3)
    assert x._idxarr().tolist() == [1, 2, 3] and "*awaiting update*" not in repr(x)
    model.Params.UpdateMode = 0
    model.update()
    y = model.addMVar(2)
    assert y._idxarr().tolist() == [-1, -1] and "*awaiting update*" in repr(y)
    model.update()
    assert y._idxarr().tolist() == [4, 5] and same(model.getVars()[4:], y.tolist())


def test_addmvar_on_a_disposed_model_is_refused_first(env):
    m = vp.Model("m", env)
    m.dispose()
    with pytest.raises(VordalError, match="Model has already been freed"):
        m.addMVar([2, 3])


def test_addmvar_counts_beyond_int32_overflow(model):
    with pytest.raises(OverflowError):
        model.addMVar((2 ** 16, 2 ** 16))


# ---- the handle: construction, views, text form --------------------------------

@pytest.fixture
def x(model):
    x = model.addMVar(6, name="x")
    model.update()
    return x


def test_constructor_forms(x):
    v = x[0].item()
    with pytest.warns(DeprecationWarning, match="use MVar.fromvar instead"):
        assert MVar(v).shape == (1,)
    with pytest.warns(DeprecationWarning, match="use MVar.fromlist instead"):
        assert MVar([v, v]).shape == (2,)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert MVar.fromvar(v).shape == () and MVar.fromvar(v).item() is v
        arr = np.array([v, v], dtype=object)
        m = MVar(arr)
        arr[0] = None  # the handle holds its own copy
        assert m.tolist() == [v, v]
    assert MVar.fromlist([]).shape == (0,) and MVar.fromlist([])._cmodel is None
    assert MVar.fromlist([[v, v], [v, v]]).shape == (2, 2)
    assert MVar.fromlist((v, v)).shape == (2,)
    with pytest.raises(ValueError, match="MVar.fromlist expects a list of Vars, '3' is not valid input"):
        MVar.fromlist([v, 3])


def test_views_select_the_same_var_objects(x):
    vars = x.tolist()
    assert x[0].shape == () and x[0].item() is vars[0]
    assert x[[2, 0]].tolist() == [vars[2], vars[0]]
    assert x[None].shape == (1, 6)
    assert x[np.array([True, False] * 3)].tolist() == vars[0::2]
    m = x.reshape(2, 3)
    assert m.reshape((2, 3)).tolist() == m.tolist() and m.T.shape == (3, 2)
    assert m.T[1, 0].item() is m[0, 1].item()
    assert x.reshape(2, 3).reshape(-1, order="F").tolist() == [vars[i] for i in (0, 3, 1, 4, 2, 5)]
    assert x.reshape(1, 6, 1)._squeeze().shape == (6,)
    c = x.copy()
    assert c._vararr is not x._vararr and c.tolist() == vars
    with pytest.raises(ValueError):
        x.item()


def test_diagonal_of_a_square_handle(model):
    x = model.addMVar((8, 8))
    d = x.diagonal(1)
    assert d.shape == (7,) and d[2].item() is x[2, 3].item()


def test_text_form_marks_pending_and_removed(lazy):
    model = lazy
    x = model.addMVar(3, name="x")
    assert repr(x).startswith("<MVar (3,) *awaiting update*>\narray([")
    model.update()
    assert repr(x).startswith("<MVar (3,)>\narray([<vordal.Var x[0]>")
    assert repr(x).endswith("])") and str(x) == repr(x)
    model.remove(x[1].item())
    assert "(some removed)" in repr(x)
    assert repr(MVar.fromlist([])) == "<MVar (0,)>\narray([])"


# ---- bulk attributes --------------------------------------------------------------

@pytest.fixture
def grid(model):
    g = model.addMVar((2, 3))
    model.update()
    return g


@pytest.mark.parametrize("value, expected", [
    (1.0, [1.0] * 6),
    (np.array([[5.0]]), [5.0] * 6),
    (np.arange(6.0).reshape(2, 3), [0, 1, 2, 3, 4, 5]),
    ([7], [7.0] * 6),
    (math.inf, [math.inf] * 6),
])
def test_setattr_writes_every_element(model, grid, value, expected):
    grid.UB = value
    model.update()
    assert grid.UB.tolist() == np.array(expected).reshape(2, 3).tolist()


@pytest.mark.parametrize("value, text", [
    (np.zeros((3, 2)), "Shape mismatch"),
    (np.zeros(6), "Shape mismatch"),
    ([1, 2, 3, 4, 5, 6], "Shape mismatch"),
    (None, "Use scalar or ndarray to set attribute"),
    (object(), "Use scalar or ndarray to set attribute"),
])
def test_setattr_refusals_write_nothing(model, grid, value, text):
    with pytest.raises(AttributeError, match=text):
        grid.UB = value
    model.update()
    assert (grid.UB == math.inf).all()


def test_one_dimensional_writes(model, x):
    x[:3].LB = (float(k) for k in range(3))
    x[3:].setAttr("LB", [9])
    model.update()
    assert x.LB.tolist() == [0, 1, 2, 9, 9, 9]
    with pytest.raises(AttributeError, match="Shape mismatch"):
        x[:3].LB = [1, 2]
    x.VarName = "same"
    x[:2].VarName = np.array(["a", "b"])
    model.update()
    assert x.VarName.tolist() == ["a", "b"] + ["same"] * 4


def test_getattr_types(model, x):
    x.VType = "I"
    model.update()
    assert x.VType.dtype == np.dtype("U1") and x.VType.tolist() == ["I"] * 6
    assert x.UB.dtype == np.float64 and np.isinf(x.UB).all()
    assert x.VarName.dtype == object and x.reshape(2, 3).VarName[1, 0] == "x[3]"
    assert x[0].getAttr("LB").shape == ()
    empty = MVar.fromlist([])
    assert empty.getAttr("Anything").shape == (0,) and empty.setAttr("UB", None) is None
    assert empty.prefetchAttr("X") is None


def test_attribute_of_another_kind_or_unknown(x):
    with pytest.raises(AttributeError, match="'vordalpy.Var' object has no attribute 'Slack'"):
        x.Slack
    with pytest.raises(AttributeError, match="'vordalpy.MVar' object has no attribute 'NoSuchAttr'"):
        x.NoSuchAttr
    with pytest.raises(AttributeError, match="Attribute 'X' cannot be set"):
        x.X = 1.0


def test_underscore_names_and_shape_assignment(x):
    x._note = 5
    assert x.__dict__["_note"] == 5
    with pytest.raises(AttributeError, match="has no attribute 'shape'"):
        x.shape = (3, 2)
    assert x.shape == (6,)
    assert {"UB", "getAttr", "_vararr", "shape"} <= set(dir(x))
    assert copy.copy(x)._vararr is x._vararr


def test_pending_codes_reach_the_library(lazy):
    y = lazy.addMVar(2)
    assert y._idxarr().tolist() == [-1, -1]
    with pytest.raises(VordalError):
        y.LB
    with pytest.raises(AttributeError):
        y.LB = 1.0


def test_elements_of_two_models_are_refused_before_writing(env, model, x):
    other = vp.Model("other", env)
    try:
        y = other.addMVar(6)
        other.update()
        mixed = MVar.fromlist(x.tolist()[:3] + y.tolist()[:3])
        with pytest.raises(VordalError, match="Var not in model"):
            mixed.UB = 5.0
        with pytest.raises(VordalError, match="Var not in model"):
            mixed.UB
        model.update()
        other.update()
        assert np.isinf(x.UB).all() and np.isinf(y.UB).all()
    finally:
        other.dispose()


# ---- per-column data --------------------------------------------------------------

def test_indexed_data_follows_the_column_indices(model):
    x = model.addMVar(3)
    model.update()
    picked = MVar.fromlist([x[2].item(), x[0].item()])
    data = picked._indexed_data([10.0, 20.0, 30.0], np.float64)
    assert data.dtype == np.float64 and data.tolist() == [30.0, 10.0]
    assert x[1]._indexed_data([1, 2, 3], np.int32).shape == ()
    assert MVar.fromlist([])._indexed_data([1.0], np.float64).shape == (0,)


def test_indexed_data_refuses_elements_without_a_position(lazy):
    x = lazy.addMVar(3)
    lazy.update()
    y = lazy.addMVar(1)
    with pytest.raises(VordalError, match="Variable not in model"):
        MVar.fromlist(x.tolist() + y.tolist())._indexed_data([1.0, 2.0, 3.0, 4.0], np.float64)


def test_solution_values_in_shape(model):
    x = model.addMVar((2, 2), lb=[[1, 2], [3, 4]], obj=1.0)
    model.optimize()
    assert x.X.tolist() == [[1, 2], [3, 4]]
    assert model.ObjVal == pytest.approx(10.0)
    assert VDL.OPTIMAL == model.Status


@pytest.mark.parametrize("seed", range(6))
def test_addmvar_handles_match_one_addvar_per_element(env, seed):
    """Two models built by the same random steps, one adding its variables
    by addMVar and one by addVar per element: after every step the handles
    hold the same state and the models list the same variables."""
    rng = np.random.default_rng(seed)
    bulk, single = vp.Model("bulk", env), vp.Model("single", env)
    mine = {bulk: [], single: []}
    try:
        for step in range(40):
            action = rng.choice(["add", "add", "range", "remove", "update", "update", "mode"])
            if action == "add":
                count, prefix = int(rng.integers(1, 5)), f"v{step}"
                x = bulk.addMVar(count, lb=-1.0, name=prefix)
                mine[bulk] += x.tolist()
                mine[single] += [single.addVar(lb=-1.0, name=f"{prefix}[{k}]") for k in range(count)]
            elif action == "range":
                for m in mine:
                    live = [v for v in mine[m] if v.index >= 0]
                    if live:
                        m.addRange(live[0] + 0, -1.0, 1.0)
            elif action == "remove" and mine[bulk]:
                k = int(rng.integers(len(mine[bulk])))
                for m in mine:
                    if mine[m][k].index >= 0:
                        m.remove(mine[m][k])
            elif action == "update":
                for m in mine:
                    m.update()
                    assert [v.index for v in m.getVars()] == list(range(m.NumVars))
            elif action == "mode":
                mode = int(rng.integers(2))
                for m in mine:
                    m.Params.UpdateMode = mode
            assert [v.__dict__.keys() for v in mine[bulk]] == [v.__dict__.keys() for v in mine[single]]
            assert [v.index for v in mine[bulk]] == [v.index for v in mine[single]]
        bulk.update(), single.update()
        assert [v.VarName for v in bulk.getVars()] == [v.VarName for v in single.getVars()]
        assert all(v is bulk.getVars()[v.index] for v in mine[bulk] if v.index >= 0)
    finally:
        bulk.dispose(), single.dispose()
