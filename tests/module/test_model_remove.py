"""Model.remove on large and nested item structures, matrix objects and a
busy model: exactly the handles reached are marked, in walk order."""
import numpy as np
import pytest

import vordalpy
from model_support import add_constr, add_var, bridge
from vordalpy import VDL, VordalError, tupledict, tuplelist

COUNT = 30_000


def raw(handle):
    """The handle's index attribute itself (a removal mark included)."""
    return next(value for key, value in vars(handle).items() if key != "_cmodel")


@pytest.fixture
def many(model):
    model.addVars(COUNT)
    model.update()
    return model.getVars()


def nest(handles, tag="g"):
    """The handles as a tupledict of pairs: a tuplelist of one tuple, and a list."""
    groups = [handles[k:k + 10] for k in range(0, len(handles), 10)]
    return tupledict({(k, tag): (tuplelist([tuple(g[:5])]), g[5:]) for k, g in enumerate(groups)})


def test_large_nested_structure_marks_exactly_its_handles(model, many):
    chosen = many[::3]
    already = many[1]
    model.remove(already)
    model.remove([nest(chosen), [[chosen[:100]]], (), {}])  # repeats are left as marked
    picked = set(range(0, COUNT, 3)) | {1}
    assert [raw(v) for v in many] == [-i - 3 if i in picked else i for i in range(COUNT)]
    assert model._Model__delvars and not model._Model__delconstrs
    model.update()
    assert [raw(v) for v in model.getVars()] == list(range(COUNT - len(picked)))
    assert model.NumVars == COUNT - len(picked)
    assert {raw(many[i]) for i in picked} == {-2}


def test_failure_deep_in_a_structure_keeps_the_items_before_it(model, many):
    items = nest(many[:5000], "a") | {("bad", "b"): ["not a handle"]} | nest(many[5000:], "c")
    with pytest.raises(VordalError) as info:
        model.remove(items)
    assert (info.value.errno, str(info.value)) == (
        -1, "Item to be removed not a Var, Constr, SOS, QConstr, or GenConstr")
    assert [raw(v) for v in many] == [-i - 3 for i in range(5000)] + list(range(5000, COUNT))


class StandIn:
    """A matrix object holding its handles in an object array."""

    def __init__(self, arrayname, handles, shape):
        array = np.empty(len(handles), dtype=object)
        array[:] = handles
        setattr(self, arrayname, array.reshape(shape))


@pytest.fixture
def matrix_classes(monkeypatch):
    classes = {name: type(name, (StandIn,), {}) for name in ("MVar", "MConstr", "MQConstr")}
    for name, cls in classes.items():
        monkeypatch.setattr(vordalpy, name, cls, raising=False)
    return classes


def test_matrix_objects_are_walked_row_major(model, matrix_classes):
    xs = [add_var(model, "x%d" % i) for i in range(6)]
    cs = [add_constr(model, "c%d" % i) for i in range(3)]
    model.update()
    mvar = matrix_classes["MVar"]("_vararr", [xs[0], xs[1], "bad", xs[2]], (2, 2))
    with pytest.raises(VordalError, match="^Item to be removed not a Var"):
        model.remove(mvar)
    assert [raw(x) for x in xs[:3]] == [-3, -4, 2]
    model.remove([matrix_classes["MConstr"]("_constrarr", cs[1:], (2,)),
                  {"v": matrix_classes["MVar"]("_vararr", xs[4:5], ())}])
    assert [raw(c) for c in cs] == [0, -4, -5]
    assert raw(xs[4]) == -7 and model._Model__delconstrs


def test_busy_model_refuses_after_the_item_checks(model):
    x = add_var(model, "x")
    model.update()
    bridge.markbusy(model._cmodel)
    try:
        with pytest.raises(VordalError, match="^Item to be removed not a Var"):
            model.remove([5, x])
        with pytest.raises(VordalError) as info:
            model.remove([x])
        assert info.value.errno == VDL.Error.OPTIMIZATION_IN_PROGRESS
    finally:
        bridge.unmarkbusy(model._cmodel)
    assert raw(x) == 0 and not model._Model__delvars


def test_removeone_takes_no_container_apart(model):
    x = add_var(model, "x")
    model.update()
    with pytest.raises(VordalError, match="^Item to be removed not a Var"):
        model._removeone([x])
    model._removeone(x)
    assert raw(x) == -3 and model._Model__delvars
