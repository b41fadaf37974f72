"""Model lifecycle, element registry, lazy update and removal."""
import gc
import json
import sys

import pytest

import vordalpy
from model_support import add_constr, add_qconstr, add_range, add_var, bridge, handles, library_names
from vordalpy import Constr, GenConstr, Model, QConstr, SOS, Var, VDL, VordalError

namespace = vars(vordalpy)

@pytest.fixture
def refuse_library_update(monkeypatch):
    """Call it to make the library's update refuse from then on."""

    class RefusingBridge:
        def __getattr__(self, name):
            return getattr(bridge, name)

        @staticmethod
        def VDLupdatemodel(cmodel):
            return VDL.ERROR_INVALID_ARGUMENT

    return lambda: monkeypatch.setitem(namespace, "_bridge", RefusingBridge())


# ------------------------------------------------------------ update scenarios

# Steps: ("mode", m) sets UpdateMode; ("var"|"constr", name) adds; ("qc", name)
# adds a quadratic constraint on the first variable; ("range", name, lo, hi)
# adds a range row; ("remove", name); ("fails", name, message) is a refused
# removal; ("index", {name: index}) checks handles; ("update",) updates and
# then checks every list against the library.
SCENARIOS = {
    "mode 1: additions hold their future index": [
        ("mode", 1), ("var", "a"), ("var", "b"), ("var", "c"), ("update",),
        ("var", "d"), ("var", "e"), ("index", {"d": 3, "e": 4}),
        ("remove", "b"), ("index", {"b": -4}), ("update",),
        ("index", {"a": 0, "c": 1, "d": 2, "e": 3, "b": -2}),
    ],
    "mode 0: additions pending until the update": [
        ("mode", 0), ("var", "a"), ("var", "b"), ("var", "c"), ("update",),
        ("var", "d"), ("var", "e"), ("index", {"d": -1, "e": -1}),
        ("remove", "b"), ("update",),
        ("index", {"a": 0, "c": 1, "d": 2, "e": 3, "b": -2}),
    ],
    "mode 1: a pending addition can be removed": [
        ("mode", 1), ("var", "a"), ("var", "b"), ("update",), ("var", "c"),
        ("remove", "c"), ("index", {"c": -5}), ("update",), ("index", {"a": 0, "b": 1, "c": -2}),
    ],
    "mode 0: a pending addition cannot be removed": [
        ("mode", 0), ("var", "a"), ("update",), ("var", "b"),
        ("fails", "b", "Tried to remove a variable that does not exist"), ("update",),
        ("index", {"a": 0, "b": 1}),
    ],
    "mode 1: constraints, live and pending removed together": [
        ("mode", 1), ("var", "x"), ("constr", "c0"), ("constr", "c1"), ("constr", "c2"), ("update",),
        ("constr", "c3"), ("remove", "c1"), ("remove", "c3"), ("index", {"c1": -4, "c3": -6}), ("update",),
        ("index", {"c0": 0, "c2": 1, "c1": -2, "c3": -2}),
    ],
    "mode 0: variables and constraints removed in one update": [
        ("mode", 0), ("var", "a"), ("var", "b"), ("constr", "c0"), ("constr", "c1"), ("update",),
        ("remove", "a"), ("remove", "c0"), ("var", "d"), ("constr", "c2"), ("update",),
        ("index", {"b": 0, "d": 1, "c1": 0, "c2": 1, "a": -2, "c0": -2}),
    ],
    "quadratic constraints always start pending": [
        ("mode", 1), ("var", "x"), ("update",), ("qc", "q0"), ("index", {"q0": -1}),
        ("fails", "q0", "Tried to remove a quadratic constraint that does not exist"), ("update",),
        ("index", {"q0": 0}),
    ],
    "removing the middle quadratic constraint": [
        ("var", "x"), ("qc", "q0"), ("qc", "q1"), ("qc", "q2"), ("update",),
        ("remove", "q1"), ("index", {"q1": -4}), ("update",), ("index", {"q0": 0, "q2": 1, "q1": -2}),
    ],
    "double removal and removal of a removed handle": [
        ("var", "a"), ("var", "b"), ("update",), ("remove", "a"), ("remove", "a"), ("index", {"a": -3}),
        ("update",), ("remove", "a"), ("index", {"a": -2, "b": 0}), ("update",),
    ],
    "range variables follow the user's variables": [
        ("mode", 1), ("var", "x"), ("update",),
        ("range", "r1", 0.0, 2.0), ("range", "r2", -1e30, 1e30), ("range", "r3", 0.0, 1e30),
        ("var", "y"), ("update",), ("index", {"x": 0, "y": 1}),
    ],
    "range rows count no variable under mode 0": [
        ("mode", 0), ("var", "x"), ("range", "r1", 0.0, 2.0), ("update",),
    ],
    "nothing pending": [
        ("var", "a"), ("qc", "q"), ("update",), ("update",), ("index", {"a": 0, "q": 0}),
    ],
}


def raw(handle):
    """The handle's index attribute itself (a removal mark included)."""
    return next(value for key, value in vars(handle).items() if key != "_cmodel")


def check_lists(m, names):
    """Positions equal indices, and the library lists the names in handle order."""
    for kind in ("vars", "constrs", "qconstrs"):
        listed = handles(m, kind)
        assert [raw(h) for h in listed] == list(range(len(listed))), kind
        generic = {"vars": "C", "constrs": "R", "qconstrs": "QC"}[kind]
        assert library_names(m, kind) == [names.get(id(h), f"{generic}{k}") for k, h in enumerate(listed)], kind
    assert m._Model__livevars == len(handles(m, "vars"))
    assert m._Model__liveconstrs == len(handles(m, "constrs"))
    assert (m._Model__newranges, m._Model__updatemode) == (0, -1)
    assert not m._Model__delvars and not m._Model__delconstrs


@pytest.mark.parametrize("steps", SCENARIOS.values(), ids=SCENARIOS.keys())
def test_update_scenarios(model, steps):
    by_name, names = {}, {}
    for step in steps:
        op, args = step[0], step[1:]
        if op == "mode":
            model.Params.UpdateMode = args[0]
        elif op in ("var", "constr", "qc", "range"):
            if op == "var":
                handle = add_var(model, args[0])
            elif op == "constr":
                handle = add_constr(model, args[0])
            elif op == "qc":
                handle = add_qconstr(model, args[0], handles(model, "vars")[0])
            else:
                handle = add_range(model, *args)
            by_name[args[0]] = handle
            names[id(handle)] = args[0]
        elif op == "remove":
            model.remove(by_name[args[0]])
        elif op == "fails":
            with pytest.raises(VordalError) as info:
                model.remove(by_name[args[0]])
            assert (info.value.errno, str(info.value)) == (-1, args[1])
        elif op == "index":
            assert {name: raw(by_name[name]) for name in args[0]} == args[0]
        else:
            model.update()
            check_lists(model, names)


def test_range_variables_are_appended_pending_and_numbered(model):
    model.Params.UpdateMode = 1
    x = add_var(model, "x")
    add_range(model, "r1", 0.0, 2.0)
    add_range(model, "r2", -1e30, 1e30)
    assert model._Model__newranges == 2
    model.update()
    assert [v.index for v in handles(model, "vars")] == [0, 1, 2]
    assert handles(model, "vars")[0] is x and model.NumVars == 3


def test_failed_library_update_leaves_a_completed_pass(model, refuse_library_update):
    a, b = add_var(model, "a"), add_var(model, "b")
    q = add_qconstr(model, "q", a)
    model.update()
    model.remove([b, q])
    vars_before = handles(model, "vars")

    refuse_library_update()
    with pytest.raises(VordalError) as info:
        model.update()
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT
    # The Python side is in the state of a completed pass.
    assert handles(model, "vars") is not vars_before and (raw(b), raw(q)) == (-2, -2)


def test_update_mode_is_read_once_per_update(model):
    model.Params.UpdateMode = 1
    add_var(model, "a")
    model.Params.UpdateMode = 0
    assert add_var(model, "b").index == 1
    model.update()
    assert add_var(model, "c").index == -1


# ----------------------------------------------------------------- lifecycle

def test_new_model_state(env):
    with Model("name", env) as m:
        assert env._modcnt == 1 and m._uenv is env
        assert m.Params is m.params and m._env._cenv is not env._cenv
        assert m.getVars() == m.getConstrs() == m.getSOSs() == m.getQConstrs() == m.getGenConstrs() == []
        assert (m._typename, m._typeenum) == ("Model", 0)
        assert m.ModelName == "name"
    assert env._modcnt == 0 and m._cmodel is None


def test_model_on_default_env_creates_it(no_default_env):
    m = Model()
    try:
        assert m._uenv is vordalpy.vordal._getdefaultenv(create=False)
        assert m._uenv._modcnt == 1
    finally:
        m.dispose()


def test_adopted_model_builds_handles_on_first_need(env):
    code, cmodel = bridge.VDLnewmodel(env._cenv, b"lib", 3, None, None, None, None, [b"a", b"b", b"c"])
    assert code == 0
    m = Model("ignored", cmodel=cmodel)
    try:
        assert m._uenv is None and m._Model__vars is None and "_Model__livevars" not in vars(m)
        assert m.ModelName == "lib"
        xs = m.getVars()
        assert [v.index for v in xs] == [0, 1, 2] and all(v._cmodel is cmodel for v in xs)
        assert m.getVarByName("b") is xs[1] and m.getVarByName("none") is None
    finally:
        m.dispose()


def test_adopted_model_counts_in_given_env(env):
    cmodel = bridge.VDLnewmodel(env._cenv, b"", 0, None, None, None, None, None)[1]
    m = Model(env=env, cmodel=cmodel)
    assert env._modcnt == 1 and m._uenv is env
    m.dispose()
    assert env._modcnt == 0


def test_model_creation_failure_leaves_empty_object(env):
    env.dispose()
    with pytest.raises(VordalError) as info:
        Model("x", env)
    assert str(info.value) == "Failed to create environment"


def test_setup_restores_the_collector_threshold_and_rolls_back(env, monkeypatch, refuse_library_update):
    cmodel = bridge.VDLnewmodel(env._cenv, b"", 2, None, None, None, None, None)[1]
    m = Model(cmodel=cmodel)
    before = gc.get_threshold()

    refuse_library_update()
    with pytest.raises(VordalError):
        m.getVars()
    assert m._Model__vars is None and gc.get_threshold() == before
    monkeypatch.setitem(namespace, "_bridge", bridge)
    assert len(m.getVars()) == 2 and gc.get_threshold() == before
    m.dispose()


def test_repr(model):
    assert repr(model) == "<vordal.Model Continuous instance m: 0 constrs, 0 vars, Parameter changes: OutputFlag=0>"
    add_var(model, "b", vtype=b"B")
    add_constr(model, "c")
    model.ModelName = ""
    model.update()
    assert str(model) == "<vordal.Model MIP instance Unnamed: 1 constrs, 1 vars, Parameter changes: OutputFlag=0>"


def test_dir_lists_members_fields_and_model_attributes(model):
    names = dir(model)
    assert names == sorted(set(names))
    assert {"getAttr", "_Model__vars", "_cmodel", "Params", "NumVars", "ObjVal"} <= set(names)
    assert "LB" not in names


def test_with_block_disposes_also_on_error(env):
    with pytest.raises(ZeroDivisionError):
        with Model("", env) as m:
            1 / 0
    assert m._cmodel is None


# ----------------------------------------------------------------- disposal

@pytest.fixture
def disposed(env):
    """A disposed model with a listed variable, constraint and quadratic
    constraint, and a variable that an update removed before."""
    m = Model("d", env)
    x, gone = add_var(m, "x"), add_var(m, "gone")
    c, q = add_constr(m, "c", [x]), add_qconstr(m, "q", x)
    m.update()
    m.remove(gone)
    m.update()
    params, menv = m.Params, m._env
    assert m.close() is None
    return m, (x, c, q), gone, params, menv


def test_dispose_detaches_handles(disposed, env):
    m, listed, gone, _, _ = disposed
    assert [(h._cmodel, h.__cindex__()) for h in listed] == [(None, -1)] * 3
    assert gone.index == -2 and gone._cmodel is not None
    assert env._modcnt == 0 and m._uenv is None
    assert repr(m) == "<vordal.Model empty model>"
    assert [repr(h) for h in listed] == ["<vordal.Var *Awaiting Model Update*>",
                                         "<vordal.Constr *Awaiting Model Update*>", "<vordal.QConstr Not Yet Added>"]
    assert repr(gone) == "<vordal.Var *Removed*>"
    m.dispose()  # a second dispose changes nothing
    assert env._modcnt == 0


FREED = "Model has already been freed"


def test_models_over_one_library_model_freed_through_one_are_left_disposed(env, monkeypatch):
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    first = Model("m", env)
    add_var(first, "x")
    first.update()
    second, collected = Model(cmodel=first._cmodel, env=env), Model(cmodel=first._cmodel, env=env)
    x = second.getVars()[0]
    first.dispose()
    # The library model is gone: a refusal, which leaves the object disposed.
    with pytest.raises(VordalError) as info:
        second.dispose()
    assert (info.value.errno, str(info.value)) == (0, FREED)
    assert second._cmodel is None and repr(second) == "<vordal.Model empty model>"
    assert (x._cmodel, x.__cindex__()) == (None, -1)
    assert second.dispose() is None
    del second, collected
    gc.collect()
    assert unraisable == [] and env._modcnt == 0


@pytest.mark.parametrize("use", [
    lambda m, gone, params, menv: m.update(),
    lambda m, gone, params, menv: m.NumVars,
    lambda m, gone, params, menv: hasattr(m, "NumVars"),
    lambda m, gone, params, menv: m.setAttr("ModelName", "x"),
    lambda m, gone, params, menv: m.getAttr("X", [gone]),
    lambda m, gone, params, menv: m.getVars(),
    lambda m, gone, params, menv: m.prefetchAttr("X"),
    lambda m, gone, params, menv: params.Threads,
    lambda m, gone, params, menv: setattr(params, "Threads", 2),
    lambda m, gone, params, menv: repr(params),
    lambda m, gone, params, menv: menv.setParam("Threads", 2),
    lambda m, gone, params, menv: menv.resetParams(),
    lambda m, gone, params, menv: gone.LB,
    lambda m, gone, params, menv: setattr(gone, "LB", 1.0),
    lambda m, gone, params, menv: dir(gone),
    lambda m, gone, params, menv: gone.prefetchAttr("LB"),
    lambda m, gone, params, menv: Model(cmodel=gone._cmodel),
], ids=["update", "member", "hasattr", "setAttr", "getAttr", "getVars", "prefetchAttr", "Params read",
        "Params write", "Params repr", "env setParam", "env resetParams", "removed handle read",
        "removed handle write", "removed handle dir", "removed handle prefetch", "adopting the capsule"])
def test_use_after_dispose_raises_freed(disposed, use):
    m, _, gone, params, menv = disposed
    with pytest.raises(VordalError) as info:
        use(m, gone, params, menv)
    assert (info.value.errno, str(info.value)) == (0, FREED)


def test_removal_after_dispose(disposed):
    m, listed, gone, _, _ = disposed
    for handle in listed + (gone,):
        with pytest.raises(VordalError, match="^Item to be removed is not in model$"):
            m.remove(handle)


def test_listed_handle_after_dispose_reads_as_unknown(disposed):
    _, (x, _, _), _, _, _ = disposed
    with pytest.raises(AttributeError, match="^'vordalpy.Var' object has no attribute 'LB'$"):
        x.LB
    with pytest.raises(VordalError, match="^Variable has not yet been added to the model$"):
        hash(x)


# ------------------------------------------------------- registry and lookup

def test_lookup_by_index_and_name(model):
    x, y = add_var(model, "x"), add_var(model, "y")
    c = add_constr(model, "c", [x, y])
    model.update()
    assert model._Model__getVar(-1) is y and model._Model__getConstr(0) is c
    with pytest.raises(IndexError):
        model._Model__getSOS(0)
    assert model.getVarByName("y") is y and model.getConstrByName("c") is c
    assert model.getVarByName(b"x") is x and model.getConstrByName("nope") is None
    assert model._owns(x) and not model._owns(Var(object(), 0))
    assert model._Model__isAttrAvailable("NumVars") == 1 and model._Model__isAttrAvailable("X") == 0


def test_getters_leave_out_additions_and_keep_marked(model):
    model.Params.UpdateMode = 1
    x = add_var(model, "x")
    q = add_qconstr(model, "q", x)
    assert model.getVars() == [] and model.getQConstrs() == []
    model.update()
    y = add_var(model, "y")
    assert y.index == 1 and model.getVars() == [x]
    model.remove([x, q])
    assert model.getVars() == [x] and model.getQConstrs() == [q]
    model.update()
    assert model.getVars() == [y] and model.getQConstrs() == []
    listed = model.getVars()
    listed.clear()
    assert model.getVars() == [y]


def test_json_solution_is_text(model):
    data = json.loads(model.getJSONSolution())
    assert isinstance(data, dict)


def test_json_solution_of_names_that_are_not_utf8_decodes(model):
    # Only a C caller can give such a name; the JSON text must still decode.
    assert bridge.VDLaddvar(model._cmodel, 0, None, None, 1.0, 1.0, 2.0, b"C", b"caf\xe9\xff") == 0
    model.Params.OutputFlag = 0
    model.optimize()
    [var] = json.loads(model.getJSONSolution())["Vars"]
    assert var["VarName"] == "caf\ufffd\ufffd" and var["X"] == 1.0


def test_setup_empty_on_built_lists_changes_nothing(model):
    x = add_var(model, "x")
    lists = handles(model, "vars")
    model._Model__setup(empty=True)
    assert handles(model, "vars") is lists and lists == [x]


# ----------------------------------------------------------------- removal

def test_remove_takes_containers_apart(model):
    x, y = add_var(model, "x"), add_var(model, "y")
    c0, c1 = add_constr(model, "c0"), add_constr(model, "c1")
    model.update()
    model.remove([x, [c0, (c1,)], {}, []])
    assert (raw(x), raw(c0), raw(c1), raw(y)) == (-3, -3, -4, 1)
    model.remove({"key": y})
    assert raw(y) == -4


def test_remove_stops_at_the_first_bad_item(model):
    x, y, z = add_var(model, "x"), add_var(model, "y"), add_var(model, "z")
    model.update()
    with pytest.raises(VordalError) as info:
        model.remove([x, y, 5, z])
    assert (info.value.errno, str(info.value)) == (
        -1, "Item to be removed not a Var, Constr, SOS, QConstr, or GenConstr")
    assert (raw(x), raw(y), raw(z)) == (-3, -4, 2)


@pytest.mark.parametrize("item", [None, 1.5, {1, 2}, (i for i in ())])
def test_remove_refuses_non_handles(model, item):
    with pytest.raises(VordalError, match="^Item to be removed not a Var"):
        model.remove(item)


def test_remove_refuses_other_models_handles(model, env):
    with Model("other", env) as other:
        v = add_var(other, "v")
        other.update()
        with pytest.raises(VordalError, match="^Item to be removed is not in model$"):
            model.remove(v)
        assert v.index == 0


# ------------------------------------------- default-environment propagation

def test_default_env_changes_reach_main_script_models(run_python):
    proc = run_python("""
        import vordalpy
        vordalpy.setParam("OutputFlag", 0)
        m = vordalpy.Model("main")
        inner = [vordalpy.Model("hidden")]
        vordalpy.setParam("Threads", 2)
        print("set", m.Params.Threads, inner[0].Params.Threads)
        vordalpy.resetParams()
        print("reset", m.Params.Threads)
        vordalpy.models()
        gone = vordalpy.Model("gone")
        gone.dispose()
        vordalpy.setParam("Threads", 3)
        print("after dispose", m.Params.Threads)
    """)
    assert "set 2 0" in proc.stdout
    assert "reset 0" in proc.stdout
    assert "Currently loaded models:\nm : <vordal.Model Continuous instance main" in proc.stdout
    assert "after dispose 3" in proc.stdout
    assert proc.stderr == ""


@pytest.mark.parametrize("cls", [Model, Var, Constr, SOS, QConstr, GenConstr])
def test_half_built_object_reports_missing_state_without_recursing(cls):
    # An object made without its constructor (as copy and pickle do) has no
    # handle state yet; attribute reads must say so rather than recurse.
    obj = cls.__new__(cls)
    with pytest.raises(AttributeError, match="'vordalpy.%s' object has no attribute" % cls.__name__):
        obj.LB
