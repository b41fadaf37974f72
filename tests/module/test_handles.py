"""Element handles: state, index arithmetic, printing, hashing, identity,
listing and attribute routing."""
import copy

import pytest

from model_support import add_constr, add_qconstr, add_var, bridge
from vordalpy import Constr, GenConstr, QConstr, SOS, Var, VordalError

CLASSES = [(Var, "_colno", 1), (Constr, "_rowno", 2), (SOS, "_sosno", 3), (QConstr, "_qconstrno", 4),
           (GenConstr, "_genconstrno", 5)]


@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_state_and_index_arithmetic(cls, indexname, kind):
    capsule = object()
    handle = cls(capsule, 7) if kind % 2 else cls(**{"cmodel": capsule, indexname[1:]: 7})
    assert vars(handle) == {"_cmodel": capsule, indexname: 7}
    assert (handle._typeenum, handle._typename) == (kind, cls.__name__)
    for raw, position in [(7, 7), (-1, -1), (-2, -2), (-3, 0), (-7, 4)]:
        setattr(handle, indexname, raw)
        assert handle.__cindex__() == position
        if kind <= 2:
            assert handle.index == position
    assert hasattr(cls, "index") == (kind <= 2) and hasattr(cls, "sameAs") == (kind <= 2)
    with pytest.raises(AttributeError):
        object.__setattr__(handle, "_typeenum", 0)


@pytest.fixture
def elements(model):
    """x, c, q at position 0 and y at position 1, updated."""
    x, y = add_var(model, "x"), add_var(model, "y")
    c, q = add_constr(model, "c", [x]), add_qconstr(model, "q", x)
    model.update()
    return model, x, y, c, q


def test_printing_by_state(elements):
    model, x, y, c, q = elements
    live = [repr(h) for h in (x, c, q)]
    assert live == ["<vordal.Var x>", "<vordal.Constr c>", "<vordal.QConstr q>"]
    model.remove([x, c, q])
    assert [str(h) for h in (x, c, q)] == ["<vordal.Var x (Removed)>", "<vordal.Constr c (Removed)>",
                                           "<vordal.QConstr q (Deleted)>"]
    model.update()
    assert [repr(h) for h in (x, c, q)] == ["<vordal.Var *Removed*>", "<vordal.Constr *Removed*>",
                                            "<vordal.QConstr Deleted>"]
    model.Params.UpdateMode = 1
    future, cfuture = add_var(model, "f"), add_constr(model, "cf")
    assert (future.index, cfuture.index) == (1, 0)
    pending_q = add_qconstr(model, "pq", y)
    assert [repr(h) for h in (future, cfuture, pending_q)] == [
        "<vordal.Var *Awaiting Model Update*>", "<vordal.Constr *Awaiting Model Update*>",
        "<vordal.QConstr Not Yet Added>"]


@pytest.mark.parametrize("cls", [SOS, GenConstr])
@pytest.mark.parametrize("index, text", [
    (4, "<vordal.{} 4>"), (-5, "<vordal.{} 2 (Removed)>"), (-1, "<vordal.{} *Awaiting Model Update*>"),
    (-2, "<vordal.{} *Removed*>"),
])
def test_printing_by_position(cls, index, text):
    handle = cls(None, index)  # printed without asking the library
    assert repr(handle) == str(handle) == text.format(cls.__name__)


def test_var_print_has_no_value_without_a_solution(elements):
    _, x, _, _, _ = elements
    assert bridge.VDLgetintattr(x._cmodel, b"SolCount") == (0, 0)
    assert repr(x) == "<vordal.Var x>"


def test_hash_follows_the_position(elements):
    model, x, y, _, _ = elements
    assert (hash(x), hash(y)) == (0, 1)
    model.remove(x)
    with pytest.raises(VordalError, match="^Variable was removed from the model$"):
        hash(x)
    model.update()
    assert hash(y) == 0
    with pytest.raises(VordalError, match="^Variable was removed from the model$"):
        hash(x)
    model.Params.UpdateMode = 1
    future = add_var(model, "f")
    with pytest.raises(VordalError, match="^Variable has not yet been added to the model$") as info:
        hash(future)
    assert info.value.errno == 0
    assert {y: 1}[y] == 1


def test_same_as(elements, env):
    model, x, y, c, _ = elements
    assert x.sameAs(x) and x.sameAs(Var(model._cmodel, 0)) and not x.sameAs(y)
    assert not x.sameAs(c) and not x.sameAs(None) and c.sameAs(Constr(model._cmodel, 0))
    assert Var(model._cmodel, -1).sameAs(Var(model._cmodel, -1))
    assert not x.sameAs(Var(object(), 0))
    model.dispose()
    assert x.sameAs(Var(None, -1))


def test_dir_lists_the_kind_attributes(elements):
    _, x, _, c, q = elements
    names = dir(x)
    assert names == sorted(set(names))
    assert {"getAttr", "sameAs", "_cmodel", "_colno", "LB", "VarName", "X"} <= set(names)
    assert "RHS" not in names
    assert {"_rowno", "RHS", "ConstrName"} <= set(dir(c)) and "LB" not in dir(c)
    assert {"_qconstrno", "QCName"} <= set(dir(q))


def test_attribute_routing(elements):
    model, x, _, _, _ = elements
    x._note = 1
    assert x._note == 1 and vars(x)["_note"] == 1
    with pytest.raises(AttributeError, match="^'vordalpy.Var' object has no attribute 'note'$"):
        x.note = 1
    with pytest.raises(AttributeError, match="^'vordalpy.Var' object has no attribute 'index'$"):
        x.index = 3
    x._typename = "other"
    assert x._typename == "Var" and vars(x)["_typename"] == "other"
    assert not hasattr(x, "NoSuchAttribute") and getattr(x, "NoSuchAttribute", 5) == 5
    x.setAttr("VarName", "renamed")
    model.update()
    assert x.getAttr("VarName") == "renamed" and x.VarName == "renamed"


def test_counts_come_from_the_library(elements):
    model, x, _, c, _ = elements
    assert (x.__numcols__(), c.__numrows__()) == (2, 1)
    add_var(model, "z")
    assert x.__numcols__() == 2
    model.update()
    assert x.__numcols__() == 3


def test_copied_handle_is_the_same_element(elements):
    _, x, _, _, _ = elements
    twin = copy.copy(x)
    assert twin is not x and twin.sameAs(x) and twin.VarName == "x"


@pytest.mark.parametrize("make", [
    lambda m: m.addVar(),
    lambda m: m.addVars(2)[0],
    lambda m: m.addConstr(m.addVar() <= 1),
    lambda m: m.addQConstr(m.addVar() * m.addVar() <= 1),
    lambda m: m.addSOS(1, [m.addVar(), m.addVar()]),
    lambda m: m.addGenConstrAbs(m.addVar(), m.addVar()),
], ids=["addVar", "addVars", "addConstr", "addQConstr", "addSOS", "genconstr"])
def test_cycle_through_a_private_attribute_is_collected(model, make):
    # The builders make their handles outside the cycle collector; storing a
    # value that leads back to the handle must bring it under it again.
    import gc
    import weakref
    handle = make(model)
    handle._self = [handle]
    gone = weakref.ref(handle)
    model.update()
    model.dispose()
    del handle
    gc.collect()
    assert gone() is None


@pytest.mark.parametrize("make, indexname", [
    (lambda m: m.addMVar(3).tolist(), "_colno"),
    (lambda m: [m.addVar() for _ in range(3)], "_colno"),
    (lambda m: [m.addConstr(m.addVar() <= 1) for _ in range(3)], "_rowno"),
    (lambda m: m.addMConstr(__import__("numpy").eye(3), m.addMVar(3), "<", [1, 1, 1]).tolist(), "_rowno"),
], ids=["addMVar", "addVar", "addConstr", "addMConstr"])
def test_dictionary_asked_for_holds_the_state_from_then_on(model, make, indexname):
    first, second, third = make(model)
    model.update()
    state = vars(third)
    assert state == {"_cmodel": model._cmodel, indexname: 2} and third.index == 2
    model.remove(first)
    model.update()
    assert state[indexname] == 1 and third.index == 1 and vars(third) is state
    assert vars(second) == {"_cmodel": model._cmodel, indexname: 0}
    state[indexname] = 0
    assert third.index == 0
    twin = copy.copy(second)
    assert vars(twin) == vars(second) and twin is not second
    assert twin.sameAs(second) and first.sameAs(first) and not first.sameAs(second)


def test_cycle_through_the_model_entry_is_collected():
    import gc
    import weakref
    owner = []
    handle = Var(owner, 0)
    owner.append(handle)
    gone = weakref.ref(handle)
    del handle, owner
    gc.collect()
    assert gone() is None


def test_handle_of_a_model_does_not_pickle(elements):
    import pickle
    _, x, _, c, _ = elements
    for handle in (x, c):
        with pytest.raises(TypeError, match="PyCapsule"):
            pickle.dumps(handle)
