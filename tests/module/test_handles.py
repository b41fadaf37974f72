"""Element handles: state, index arithmetic, printing, hashing, identity,
listing and attribute routing."""
import copy
import gc
import os
import pickle
import subprocess
import sys
import threading
import tracemalloc
import weakref

import pytest

import vordalpy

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


# The compact layout: handles keep the capsule and index in fields until
# their dictionary is asked for.  What follows holds it to a plain
# instance's behaviour where it is easy to get wrong: reference counts,
# the cycle collector, copy and pickle, subclasses, deletion and threads.

def fresh(cls, kind, cmodel=None):
    """A handle as the builders make it, its state still in the fields."""
    return bridge.makehandles(cls, kind, cmodel, 1, 5)[0]


def state_of(kind, indexname, cmodel=None):
    return {"_cmodel": cmodel, indexname: 5 if kind <= 2 else -1}


@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_builders_handles_enter_the_collector_once_they_hold_a_dictionary(cls, indexname, kind):
    handle = fresh(cls, kind)
    assert not gc.is_tracked(handle)
    assert handle._cmodel is None and not gc.is_tracked(handle)
    assert vars(handle) == state_of(kind, indexname) and gc.is_tracked(handle)
    assert gc.is_tracked(fresh(cls, kind, cmodel=[]))


# Each closes a cycle handle -> ... -> handle through another road into the
# handle's state.
CLOSERS = {
    "setattr": lambda h: setattr(h, "_self", [h]),
    "vars update": lambda h: vars(h).update(loop=[h]),
    "dict item": lambda h: h.__dict__.__setitem__("_self", h),
    "dict assigned": lambda h: object.__setattr__(h, "__dict__", {"_self": h}),
    "model entry": lambda h: setattr(h, "_cmodel", h),
    # The dictionary made past the handle's own code leaves it outside the
    # collector until its next attribute access: putting every handle under
    # the collector costs about half as much again per addVar and more than
    # doubles a full collection with a million handles alive
    # (bench/handle_costs.py).
    "object.__setattr__": pytest.param(lambda h: object.__setattr__(h, "_self", [h]), marks=pytest.mark.xfail(
        strict=True, reason="a handle the builders made is outside the collector until its code runs")),
}


@pytest.mark.parametrize("closer", CLOSERS.values(), ids=CLOSERS.keys())
@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_cycle_through_the_handle_state_is_collected(cls, indexname, kind, closer):
    sub = type("Sub", (cls,), {})
    for make in (lambda: fresh(cls, kind), lambda: copy.copy(fresh(cls, kind)), lambda: fresh(sub, kind)):
        handle = make()
        closer(handle)
        gone = weakref.ref(handle)
        del handle
        gc.collect()
        assert gone() is None


@pytest.mark.parametrize("subclassed", [False, True], ids=["class", "subclass"])
@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_handles_copy_and_pickle_as_plain_instances(cls, indexname, kind, subclassed):
    made = type("Sub", (cls,), {"__module__": __name__}) if subclassed else cls
    globals()["Sub"] = made  # pickle finds classes by module and name
    try:
        handle = bridge.makehandles(made, kind, None, 1, 5)[0]
        for extra in ({}, {"_note": "kept"}):  # the state in the fields, then in the dictionary
            if extra:
                vars(handle).update(extra)
            for twin in (copy.copy(handle), copy.deepcopy(handle), pickle.loads(pickle.dumps(handle))):
                assert type(twin) is made and vars(twin) == dict(state_of(kind, indexname), **extra)
    finally:
        del globals()["Sub"]


# object.__getattribute__ and object.__delattr__ (which `del` reaches) read
# only the dictionary, and the class's dictionary may hold no member of
# ours to serve the fields to them; an assignment slot of our own would be
# refused by object.__setattr__'s check for C-level overrides.
@pytest.mark.xfail(strict=True, reason="the generic attribute functions do not see a handle's fields")
@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_deleting_an_entry_kept_in_a_field(cls, indexname, kind):
    handle = fresh(cls, kind)
    assert object.__getattribute__(handle, indexname) == state_of(kind, indexname)[indexname]
    del handle._cmodel
    assert vars(handle) == {indexname: state_of(kind, indexname)[indexname]}
    handle = fresh(cls, kind)
    delattr(handle, indexname)
    assert vars(handle) == {"_cmodel": None}
    with pytest.raises(AttributeError):
        del handle._never_set


@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_a_direct_store_is_not_overwritten_by_the_fields(cls, indexname, kind):
    handle = fresh(cls, kind)
    object.__setattr__(handle, "_cmodel", "stored")
    object.__setattr__(handle, indexname, 9)
    assert (handle._cmodel, getattr(handle, indexname)) == ("stored", 9)
    assert vars(handle) == {"_cmodel": "stored", indexname: 9}


def test_handles_chained_through_their_model_entry_free_without_recursing():
    # One frame per link would overflow the C stack.
    code = ("import vordalpy\n"
            "head = None\n"
            "for _ in range(1000000):\n"
            "    head = vordalpy._bridge.makehandles(vordalpy.Var, 1, head, 1)[0]\n"
            "del head\n"
            "print('freed')\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=300)
    assert (done.returncode, done.stdout.strip()) == (0, "freed"), done.stderr[-2000:]


@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_create_and_dispose_leaks_nothing(env, cls, indexname, kind):
    sub = type("Sub", (cls,), {})
    capsule = object()

    def churn():
        for handle in bridge.makehandles(cls, kind, capsule, 200, 0) + bridge.makehandles(sub, kind, capsule, 20, 0):
            vars(handle)
            handle._note = [handle]
            if type(handle) is cls:
                copy.copy(handle)
            del handle._note
        gc.collect()

    churn()
    counts = sys.getrefcount(capsule), sys.getrefcount(cls), sys.getrefcount(sub)
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        for _ in range(20):
            churn()
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    # Objects of earlier tests may still let go of the shared class.
    assert (sys.getrefcount(capsule), sys.getrefcount(sub)) == counts[::2] and sys.getrefcount(cls) <= counts[1]
    assert grown < 64 * 1024


def test_models_built_and_disposed_leak_no_handles(env):
    def build():
        m = vordalpy.Model("m", env)
        xs = m.addVars(50)
        m.addConstrs(xs[i] <= 1 for i in range(50))
        m.update()
        vars(xs[0])
        probe = weakref.ref(xs[0])
        m.dispose()
        return probe

    build()
    probes = [build() for _ in range(20)]
    gc.collect()
    assert all(probe() is None for probe in probes)


def test_threads_building_and_reading_handles(env):
    capsule = object()

    def work(seed, out):
        made = bridge.makehandles(Var, 1, capsule, 2000, seed * 2000)
        for k, handle in enumerate(made):
            if k % 3 == 0:
                vars(handle)
            if k % 7 == 0:
                handle._peer = made[k - 1]
            if k % 11 == 0:
                gc.collect(0)
        out[seed] = [(h._cmodel is capsule, h._colno) for h in made]

    results = {}
    threads = [threading.Thread(target=work, args=(seed, results)) for seed in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == {seed: [(True, seed * 2000 + k) for k in range(2000)] for seed in range(4)}


@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_class_assignment_with_a_subclass_is_refused(cls, indexname, kind):
    # A handle the class makes has fields past the basic size that a
    # subclass's instance lacks: switching either way is refused, and the
    # handle keeps its class and state.  Between subclasses, as between
    # plain classes, it goes.
    sub, other = type("Sub", (cls,), {}), type("Other", (cls,), {})
    for handle, target in [(fresh(cls, kind), sub), (fresh(sub, kind), cls)]:
        before = type(handle)
        with pytest.raises(TypeError, match="deallocator differs"):
            object.__setattr__(handle, "__class__", target)
        assert type(handle) is before and vars(handle) == state_of(kind, indexname)
    handle = fresh(sub, kind)
    object.__setattr__(handle, "__class__", other)
    assert type(handle) is other and vars(handle) == state_of(kind, indexname)


@pytest.mark.parametrize("cls, indexname, kind", CLASSES)
def test_dictionary_replaced_or_deleted(cls, indexname, kind):
    handle = fresh(cls, kind)
    # The handle's own __setattr__ stores underscore names as entries.
    object.__setattr__(handle, "__dict__", {"_cmodel": "other"})
    assert vars(handle) == {"_cmodel": "other"} and not hasattr(handle, indexname)
    with pytest.raises(TypeError, match="^__dict__ must be set to a dictionary, not a 'list'$"):
        object.__setattr__(handle, "__dict__", [])
    del handle.__dict__
    assert vars(handle) == {} and not hasattr(handle, "_cmodel")
    handle = fresh(cls, kind)
    del handle.__dict__
    assert vars(handle) == {}


def test_handle_classes_keep_their_name_while_being_made():
    # Python before 3.12 keeps pointing at the name the class was made
    # under until __name__ replaces it; a hook watching that assignment
    # reads it.
    code = ("import sys\n"
            "seen = []\n"
            "def hook(event, args):\n"
            "    if event == 'object.__setattr__' and isinstance(args[0], type) and args[1] == '__name__':\n"
            "        try:\n"
            "            args[0]._no_such_attribute\n"
            "        except AttributeError as e:\n"
            "            seen.append(str(e).split(\"'\")[1])\n"
            "sys.addaudithook(hook)\n"
            "import vordalpy\n"
            "print(' '.join(seen))\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), PYTHONMALLOC="debug")
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr[-2000:]
    names = ["vordalpy." + cls.__name__ for cls, _, _ in CLASSES]
    assert sorted(name for name in done.stdout.split() if name.startswith("vordalpy.")) == sorted(names)
