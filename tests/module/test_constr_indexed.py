"""Model.addConstrs: keys taken from the generator's loop variables, the
three naming rules, the refusal of anything that is not a running generator,
and what stays in the model when an item fails."""
import pytest

import vordalpy
from vordalpy import Constr, GenConstr, LinExpr, TempConstr, tupledict
from frontdoor_support import stand_ins  # noqa: F401


@pytest.fixture
def x(model):
    vars = model.addVars(6)
    model.update()
    return vars


def names(model, result):
    model.update()
    return {k: c.ConstrName for k, c in result.items()}


@pytest.mark.parametrize("make, name, expected", [
    (lambda x: (x[i] <= 1 for i in range(3)), "c", {0: "c[0]", 1: "c[1]", 2: "c[2]"}),
    (lambda x: (x[i] + x[j] <= 1 for i in (1, 2) for j in (3, 4)), "c",
     {(1, 3): "c[1,3]", (1, 4): "c[1,4]", (2, 3): "c[2,3]", (2, 4): "c[2,4]"}),
    # The loop variables keep the order of their for clauses, whatever the
    # order in which the comparison names them.
    (lambda x: (x[j] - x[i] >= 0 for i in (0, 1) for j in (2, 3) if j > i + 1), "d",
     {(0, 2): "d[0,2]", (0, 3): "d[0,3]", (1, 3): "d[1,3]"}),
    (lambda x: (x[i] <= i for i in range(5) if i != 2), "", {0: "R0", 1: "R1", 3: "R2", 4: "R3"}),
    (lambda x: (x[0] <= len(k) for k in ("a", "bb")), "_", {"a": "a", "bb": "bb"}),
    (lambda x: (x[i] <= 1 for i in range(3)), {0: "zero", 2: "two", 7: "unused"}, {0: "zero", 1: "R1", 2: "two"}),
    (lambda x: (x[i] <= 1 for i in range(2)), tupledict({1: "one"}), {0: "R0", 1: "one"}),
    (lambda x: (x[0] <= 1 for i in ("a", "b")), "s", {"a": "s[a]", "b": "s[b]"}),
    # a loop variable an inner function captures is kept in a cell
    (lambda x: (x[i] <= (lambda: i)() for i in (4, 5) for j in (0,)), "k", {(4, 0): "k[4,0]", (5, 0): "k[5,0]"}),
    (lambda x: (x[i] <= j for i, j in ((1, 7), (2, 8))), "t", {(1, 7): "t[1,7]", (2, 8): "t[2,8]"}),
], ids=["one loop variable", "two loop variables", "clause order and a filter", "filter, default name",
        "underscore", "dict", "tupledict", "text keys", "captured variable", "tuple target"])
def test_keys_and_names(model, x, make, name, expected):
    result = model.addConstrs(make(x), name=name)
    assert type(result) is tupledict
    assert list(result) == list(expected)
    assert all(type(c) is Constr for c in result.values())
    assert names(model, result) == expected
    assert model.NumConstrs == len(expected)


def test_duplicate_key_keeps_the_later_constraint(model, x):
    result = model.addConstrs(x[0] <= i for i in [1, 2, 1])
    model.update()
    assert model.NumConstrs == 3
    assert sorted(result) == [1, 2]
    assert result[1].RHS == 1.0 and result[1] is model.getConstrs()[2]
    # as tupledict(zip(keys, constrs)) ordered by setord(keys): key 1 takes
    # its last index, so it sorts after 2
    assert result._tupledict__pos == {1: 2, 2: 1} and list(result) == [2, 1]


@pytest.mark.parametrize("make", [
    lambda x: [x[i] <= 1 for i in range(3)],
    lambda x: tuple(x[i] <= 1 for i in range(3)),
    lambda x: x[0] <= 1,
], ids=["list comprehension", "tuple", "single comparison"])
def test_missing_constraint_index(model, x, make):
    with pytest.raises(KeyError) as info:
        model.addConstrs(make(x))
    assert info.value.args == ("Missing constraint index",)
    model.update()
    assert model.NumConstrs == 0


def test_exhausted_generator(model, x):
    gen = (x[i] <= 1 for i in range(2))
    list(gen)
    with pytest.raises(KeyError, match="Missing constraint index"):
        model.addConstrs(gen)


def test_failing_item_keeps_the_earlier_constraints(model, x):
    with pytest.raises(vordalpy.VordalError, match="Invalid None value"):
        model.addConstrs((x[i] <= 1 if i < 2 else None) for i in range(4))
    model.update()
    assert model.NumConstrs == 2


def test_indicator_and_general_items_are_named_by_key(model, x, stand_ins):
    result = model.addConstrs(((x[5] == 1) >> (x[i] <= 1) for i in range(2)), name="ind")
    assert all(type(g) is GenConstr for g in result.values())
    model.update()
    assert [g.GenConstrName for g in result.values()] == ["ind[0]", "ind[1]"]
    gen = stand_ins["GenExpr"]()
    result = model.addConstrs((TempConstr(LinExpr(x[i]), "=", gen) for i in range(2)), name="g")
    assert [(var, name) for var, name in gen.added] == [(x[0], "g[0]"), (x[1], "g[1]")]
    assert dict(result) == {0: "genconstr", 1: "genconstr"}
