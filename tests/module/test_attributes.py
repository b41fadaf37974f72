"""The typed attribute layer through models and element handles: scalar and
bulk reads and writes, their checks in order, and the double mappings."""
import math
import traceback

import numpy as np
import pytest

import vordalpy
from model_support import add_constr, add_var, bridge
from vordalpy import Model, VDL, VordalError, tupledict

NOT_AVAILABLE = VDL.ERROR_DATA_NOT_AVAILABLE


@pytest.fixture
def objects(model, env):
    """Handles in every state, by name."""
    model.Params.UpdateMode = 1
    x, y, marked, gone = (add_var(model, n) for n in ("x", "y", "marked", "gone"))
    c, cgone = add_constr(model, "c", [x]), add_constr(model, "cgone")
    model.update()
    model.remove([gone, cgone])
    model.update()
    model.remove(marked)
    future = add_var(model, "future")  # index 3, not yet in the library
    model.Params.UpdateMode = 0
    model._Model__updatemode = -1
    pending = add_var(model, "pending")
    dead = Model("dead", env)
    dead_var, dead_gone = add_var(dead, "v"), add_var(dead, "w")
    dead.update()
    dead.remove(dead_gone)
    dead.update()
    dead.dispose()
    return {"model": model, "x": x, "y": y, "marked": marked, "gone": gone, "future": future,
            "pending": pending, "c": c, "cgone": cgone, "dead model": dead, "dead var": dead_var,
            "dead removed var": dead_gone}


def no_attr(typename, name):
    return AttributeError, "'vordalpy.%s' object has no attribute '%s'" % (typename, name)


PENDING = (VordalError, "Var has not yet been added to the model")
REMOVED = (VordalError, "Var was removed from the model")
FREED = (VordalError, "Model has already been freed")

# (object, operation, attribute, value) -> value read back, or (exception type, exact text)
# Reads are "get"; writes are "set" and, when they succeed, read the attribute back.
CASES = [
    ("x", "get", "LB", None, 0.0),
    ("x", "get", "VarName", None, "x"),
    ("x", "get", "VType", None, "C"),
    ("x", "get", "Foo", None, no_attr("Var", "Foo")),
    ("x", "get", "RHS", None, no_attr("Var", "RHS")),
    ("x", "get", "X", None, (AttributeError, "Unable to retrieve attribute 'X'")),
    ("pending", "get", "Foo", None, no_attr("Var", "Foo")),  # the name check comes first
    ("pending", "get", "LB", None, PENDING),
    ("pending", "get", "RHS", None, PENDING),  # state before kind
    ("gone", "get", "LB", None, REMOVED),
    ("cgone", "get", "RHS", None, (VordalError, "Constr was removed from the model")),
    ("marked", "get", "VarName", None, "marked"),  # read at its position until the update
    ("future", "get", "LB", None,
     (AttributeError, "Attribute 'LB' of variable 3 is not available before the next model update")),
    ("c", "get", "RHS", None, 0.0),
    ("c", "get", "LB", None, no_attr("Constr", "LB")),
    ("model", "get", "NumVars", None, 3),
    ("model", "get", "ModelName", None, "m"),
    ("model", "get", "ObjVal", None, (AttributeError, "Unable to retrieve attribute 'ObjVal'")),
    ("model", "get", "Foo", None, no_attr("Model", "Foo")),
    ("dead model", "get", "NumVars", None, FREED),
    ("dead var", "get", "LB", None, no_attr("Var", "LB")),
    ("dead removed var", "get", "LB", None, FREED),
    ("x", "set", "LB", -1.5, -1.5),
    ("x", "set", "LB", 2, 2.0),
    ("x", "set", "LB", np.float64(0.5), 0.5),
    ("x", "set", "LB", "abc", (AttributeError, "Attribute 'LB' takes double value")),
    ("x", "set", "LB", "1.5", (TypeError, "must be real number, not str")),
    ("x", "set", "UB", math.nan, (AttributeError, "NaN is not a valid value of attribute 'UB'")),
    ("x", "set", "X", 1.0, (AttributeError, "Attribute 'X' cannot be set")),
    ("x", "set", "RHS", 1.0, no_attr("Var", "RHS")),
    ("x", "set", "Foo", 1.0, no_attr("Var", "Foo")),
    ("x", "set", "BranchPriority", True, 1),
    ("x", "set", "BranchPriority", 2.0, (AttributeError, "Attribute 'BranchPriority' takes integer value")),
    ("x", "set", "BranchPriority", np.int64(2), (AttributeError, "Attribute 'BranchPriority' takes integer value")),
    ("x", "set", "BranchPriority", 2 ** 40, (OverflowError, "value too large to convert to int")),
    ("x", "set", "VarName", "new", "new"),
    ("x", "set", "VarName", 5, (AttributeError, "Attribute 'VarName' takes string value")),
    ("x", "set", "VType", "Bx", "B"),  # the first character
    ("x", "set", "VType", 66, (AttributeError, "Attribute 'VType' takes character value")),
    ("x", "set", "VType", "\u00c9", (AttributeError, "Attribute 'VType' takes character value")),
    ("x", "set", "VType", "\u0142", (AttributeError, "Attribute 'VType' takes character value")),
    ("x", "set", "VType", "", (IndexError, "string index out of range")),
    ("x", "set", "VType", "X", (AttributeError, "Invalid value 'X' of attribute 'VType' (use one of CBISN)")),
    ("pending", "set", "LB", "wrong kind", PENDING),  # state before every value check
    ("gone", "set", "LB", 1.0, REMOVED),
    ("c", "set", "Sense", ">", ">"),
    ("model", "set", "ModelName", "renamed", "renamed"),
    ("model", "set", "ModelSense", -1, -1),
    ("model", "set", "ModelSense", 1.0, (AttributeError, "Attribute 'ModelSense' takes integer value")),
    ("model", "set", "ObjCon", math.inf, math.inf),
    ("model", "set", "LB", 0, (AttributeError, "Attribute 'LB' is not a Model attribute")),
    ("model", "set", "NumVars", 3, (AttributeError, "Attribute 'NumVars' cannot be set")),
    ("model", "set", "Foo", 1, no_attr("Model", "Foo")),
    ("dead model", "set", "ModelName", "x", FREED),
    ("dead removed var", "set", "LB", 1.0, FREED),
]


@pytest.mark.parametrize("who, attr", [("future", "LB"), ("future", "lb"), ("x", "X"), ("model", "objval")])
def test_an_attribute_without_a_value_suggests_no_other_name(objects, who, attr):
    # From 3.12 on, Python ends the message of an AttributeError on a name
    # with "Did you mean" and the closest name dir() lists, here the right
    # name or a wrong one: the library knows the name and has no value now.
    with pytest.raises(AttributeError) as info:
        getattr(objects[who], attr)
    assert "Did you mean" not in "".join(traceback.format_exception_only(info.type, info.value))


def read(obj, attr):
    return getattr(obj, attr)


@pytest.mark.parametrize("who, op, attr, value, expected", CASES,
                         ids=["%s %s %s %r" % case[:4] for case in CASES])
def test_scalar_access(objects, who, op, attr, value, expected):
    obj = objects[who]
    model = objects["model"]
    if isinstance(expected, tuple):
        error, text = expected
        with pytest.raises(error) as info:
            setattr(obj, attr, value) if op == "set" else read(obj, attr)
        assert str(info.value) == text
        if error is VordalError:
            assert info.value.errno == 0
        return
    if op == "set":
        setattr(obj, attr, value)
        model.update()
    result = read(obj, attr)
    assert result == expected and type(result) is type(expected)


def test_marked_handle_is_written_until_the_update(objects):
    model, marked = objects["model"], objects["marked"]
    marked.LB = 1.0
    model.setAttr("UB", [marked], 2.0)
    assert bridge.VDLupdatemodel(model._cmodel) == 0  # the library's update only: the mark stays
    assert (marked.LB, marked.UB) == (1.0, 2.0)


def test_refused_write_changes_nothing(objects):
    x, model = objects["x"], objects["model"]
    for value in ("\u00c9", 66, ""):
        with pytest.raises((AttributeError, IndexError)):
            x.VType = value
    model.update()
    assert x.VType == "C"


# ------------------------------------------------------------ double mappings

JUST_BELOW = math.nextafter(1e100, 0.0)

# value written -> value the library stores -> value read back
DOUBLES = [
    (1e101, 1e101, 1e101),
    (1e100, 1e100, math.inf),
    (2e100, 2e100, math.inf),
    (math.inf, 1e100, math.inf),
    (-1e100, -1e100, -math.inf),
    (-3e100, -3e100, -math.inf),
    (-math.inf, -1e100, -math.inf),
    (JUST_BELOW, JUST_BELOW, JUST_BELOW),
    (0.25, 0.25, 0.25),
]


@pytest.mark.parametrize("bulk", [False, True], ids=["scalar", "list"])
@pytest.mark.parametrize("written, stored, read_back", DOUBLES)
def test_double_mappings(objects, bulk, written, stored, read_back):
    model, x = objects["model"], objects["x"]
    if bulk:
        model.setAttr("Start", [x], [written])
    else:
        x.Start = written
    model.update()
    assert bridge.VDLgetdblattrelement(model._cmodel, b"Start", x.index) == (0, stored)
    assert x.Start == read_back
    assert model.getAttr("Start", [x]) == [read_back]


def test_nan_is_written_as_is(objects):
    model, x = objects["model"], objects["x"]
    with pytest.raises(AttributeError, match="NaN is not a valid value of attribute 'Start'"):
        x.Start = math.nan
    with pytest.raises(AttributeError, match="NaN is not a valid value of attribute 'Start'"):
        model.setAttr("Start", [x], [math.nan])


# ------------------------------------------------------------ scalar vs list

def test_int_attribute_list_truncates_where_scalar_refuses(objects):
    model, x = objects["model"], objects["x"]
    model.setAttr("BranchPriority", [x], [2.7])
    model.update()
    assert x.BranchPriority == 2
    with pytest.raises(AttributeError, match="takes integer value"):
        x.BranchPriority = 2.7


@pytest.mark.parametrize("values, error", [
    (["Bx"], ValueError),
    ([66], TypeError),
    ([b"BI"], TypeError),
    (["\u00c9"], AttributeError),
    ([b"\xc9"], AttributeError),
])
def test_char_list_takes_exactly_one_ascii_character(objects, values, error):
    model, x = objects["model"], objects["x"]
    with pytest.raises(error):
        model.setAttr("VType", [x], values)
    model.update()
    assert x.VType == "C"


def test_char_list_accepts_bytes(objects):
    model, x, y = objects["model"], objects["x"], objects["y"]
    model.setAttr("VType", [x, y], [b"B", "I"])
    model.update()
    assert model.getAttr("VType", [x, y]) == ["B", "I"]


def test_failing_reads_and_writes_raise_by_direction(objects):
    model, x = objects["model"], objects["x"]
    with pytest.raises(AttributeError):
        x.X  # scalar read
    with pytest.raises(VordalError) as info:
        model.getAttr("X", [x])  # list read
    assert (info.value.errno, str(info.value)) == (NOT_AVAILABLE, "Unable to retrieve attribute 'X'")
    with pytest.raises(VordalError):
        model.X  # an element attribute as a member reads the list
    assert not hasattr(model, "ObjVal")
    with pytest.raises(AttributeError, match=r"^Invalid value 'Q' of attribute 'VType' \(use one of CBISN\)$"):
        model.setAttr("VType", [x], ["Q"])  # list write


def test_short_value_list_raises_before_writing(objects):
    model, x, y = objects["model"], objects["x"], objects["y"]
    with pytest.raises(IndexError):
        vordalpy.__dict__["__settypedattrlist"](model, "LB", 2, [x.index, y.index], [5.0])
    model.update()
    assert (x.LB, y.LB) == (0.0, 0.0)


# ------------------------------------------------------------ getAttr forms

def test_getattr_forms(objects):
    model, x, y, marked = objects["model"], objects["x"], objects["y"], objects["marked"]
    assert model.getAttr("VarName") == ["x", "y", "marked"] == model.VarName
    assert model.getAttr("VarName", [y, x]) == ["y", "x"]
    assert model.getAttr("VarName", np.array([y, marked], dtype=object)) == ["y", "marked"]
    assert model.getAttr("VarName", (v for v in (x,))) == ["x"]
    got = model.getAttr("VarName", {"b": y, "a": x})
    assert type(got) is tupledict and list(got.items()) == [("b", "y"), ("a", "x")]
    assert model.getAttr("VarName", []) == [] and model.getAttr("LB", {}) == {}
    assert model.getAttr("NumConstrs") == 1 and model.getAttr("ConstrName") == ["c"]


FOREIGN = (VordalError, "Var not in model")


def out_of_range(error, index, available):
    """The library's refusal of a position: a list read raises VordalError,
    a list write AttributeError."""
    return error, "Index %d out of range for variables (%d available)" % (index, available)


# (objects, what a read gives, what a write gives); a pending or removed
# handle of the attribute's kind passes its position to the library.
BULK = [
    (5, (VordalError, "Unrecognized argument to getAttr"), None),  # a single object is a list of one for setAttr
    (["c"], no_attr("Constr", "LB"), None),
    (["x", "c"], no_attr("Constr", "LB"), None),
    (["pending", "c"], no_attr("Constr", "LB"), None),  # the kind pass comes first
    (["x", "pending"], out_of_range(VordalError, -1, 3), out_of_range(AttributeError, -1, 5)),
    (["gone"], out_of_range(VordalError, -2, 3), out_of_range(AttributeError, -2, 5)),
    (["dead var"], FOREIGN, FOREIGN),
    (["foreign"], FOREIGN, FOREIGN),
    (["dead removed var"], FOREIGN, FOREIGN),
]


@pytest.mark.parametrize("objs, read, write", BULK)
@pytest.mark.parametrize("op", ["get", "set"])
def test_bulk_access_checks_every_handle(objects, env, op, objs, read, write):
    model = objects["model"]
    other = Model("other", env)
    objects["foreign"] = add_var(other, "f")
    other.update()
    if op == "set" and objs == 5:
        return
    if objs != 5:
        objs = [objects[name] for name in objs]
    error, text = read if op == "get" or write is None else write
    with pytest.raises(error) as info:
        if op == "get":
            model.getAttr("LB", objs)
        else:
            model.setAttr("LB", objs, 7.0)
    assert str(info.value) == text
    if error is VordalError and text.startswith("Index"):
        assert info.value.errno == VDL.ERROR_INDEX_OUT_OF_RANGE
    if text == "Var not in model":
        assert info.value.errno == VDL.ERROR_NOT_IN_MODEL
    model.update()
    other.update()
    # No write landed anywhere.
    assert 7.0 not in model.getAttr("LB") + other.getAttr("LB")
    other.dispose()


# ------------------------------------------------------------ setAttr forms

def test_setattr_forms(objects):
    model, x, y = objects["model"], objects["x"], objects["y"]
    model.setAttr("LB", x, 1.0)
    model.setAttr("UB", [x, y], 9.0)
    model.setAttr("VarName", [x, y], "a")
    model.setAttr("Obj", (x, y), np.array([3.0, 4.0]))
    model.setAttr("Start", {"p": x, "q": y}, {"q": 2.0, "p": 1.0})
    model.setAttr("BranchPriority", {"p": x, "q": y}, 5)
    model.update()
    assert model.getAttr("LB", [x, y]) == [1.0, 0.0]
    assert model.getAttr("UB", [x, y]) == [9.0, 9.0]
    assert model.getAttr("VarName", [x, y]) == ["a", "a"]
    assert model.getAttr("Obj", [x, y]) == [3.0, 4.0]
    assert model.getAttr("Start", [x, y]) == [1.0, 2.0]
    assert model.getAttr("BranchPriority", [x, y]) == [5, 5]


@pytest.mark.parametrize("args, text", [
    (("LB", ["x", "y"], [1.0]), "Attribute 'LB' inconsistent lengths of both arguments"),
    (("LB", {"a": "x"}, object()), "Attribute 'LB' argument types do not match"),
    (("X", ["x"], 1.0), "Attribute 'X' cannot be set"),
    (("LB", 0.0), "Attribute 'LB' is not a Model attribute"),
    (("Foo", ["x"], 1.0), "'vordalpy.Model' object has no attribute 'Foo'"),
])
def test_setattr_refusals(objects, args, text):
    model = objects["model"]
    def handle(name):
        return objects[name] if isinstance(name, str) else name

    args = tuple([handle(n) for n in a] if isinstance(a, list) else
                 {k: handle(v) for k, v in a.items()} if isinstance(a, dict) else a for a in args)
    with pytest.raises(AttributeError) as info:
        model.setAttr(*args)
    assert str(info.value) == text


def test_member_assignment_routing(objects):
    model = objects["model"]
    model._note = 1
    assert vars(model)["_note"] == 1
    objects["dead model"]._note = 2  # also on a disposed model
    with pytest.raises(AttributeError, match="^'vordalpy.Model' object has no attribute 'foo'$"):
        model.foo = 1


def test_prefetch(objects):
    model, pending, gone = objects["model"], objects["pending"], objects["gone"]
    assert model.prefetchAttr("X") is None
    assert pending.prefetchAttr("LB") is None and gone.prefetchAttr("LB") is None  # no index check
    with pytest.raises(AttributeError, match="^'vordalpy.Var' object has no attribute 'RHS'$"):
        pending.prefetchAttr("RHS")
    with pytest.raises(AttributeError, match="^'vordalpy.Model' object has no attribute 'Foo'$"):
        model.prefetchAttr("Foo")


def test_attribute_names_by_kind(model):
    attrlist = vordalpy.__dict__["__attrlist"]
    names = attrlist(model._cmodel, 1)
    assert names[:3] == ["LB", "UB", "Obj"] or {"LB", "UB", "Obj", "VType", "X"} <= set(names)
    assert "RHS" not in names and "NumVars" in attrlist(model._cmodel, 0)
    assert attrlist(None, 1) == []
