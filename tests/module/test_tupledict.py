"""tupledict: key order, cached key list, pattern selection, and the pattern
sums and weighted sums.

`sum` and `prod` hand their terms to the module-level `quicksum`; their tests
sum stand-in variables with it. One test binds a recording stand-in for
`quicksum` (the `recording_quicksum` fixture) to see which side of each
product the coefficient stands on."""
import pytest

import vordalpy
from vordalpy import LinExpr, tupledict, tuplelist
from expr_support import StandInVar, lin_terms
from expr_support import standins  # noqa: F401  (fixture)
from namespace_support import own_members


class Term:
    """A value that records the coefficient it is multiplied by from the left."""

    def __init__(self, name):
        self.name = name

    def __rmul__(self, coeff):
        return (coeff, self.name)

    def __mul__(self, coeff):
        return ("coefficient on the right", self.name)

    def __repr__(self):
        return self.name


x, y, z = Term("x"), Term("y"), Term("z")


@pytest.fixture
def recording_quicksum():
    """Binds `quicksum` to a stand-in returning ("sum", [terms...])."""
    ns = vars(vordalpy)
    missing = object()
    saved = ns.get("quicksum", missing)
    ns["quicksum"] = lambda terms: ("sum", list(terms))
    yield
    if saved is missing:
        del ns["quicksum"]
    else:
        ns["quicksum"] = saved


@pytest.fixture
def xyz():
    return tupledict({(1, "a"): x, (2, "b"): y, (1, "b"): z})


def test_pattern_operations(xyz):
    assert xyz.keys() == [(1, "a"), (2, "b"), (1, "b")] and type(xyz.keys()) is tuplelist
    assert xyz.select(1, "*") == [x, z]
    assert xyz.select() == [x, y, z]
    assert xyz.select("*", ["b", "a"]) == [y, z, x]
    assert xyz.items() == [((1, "a"), x), ((2, "b"), y), ((1, "b"), z)]
    assert list(xyz.iteritems("*", "b")) == [((2, "b"), y), ((1, "b"), z)]
    sub = xyz.subset("*", "b")
    assert type(sub) is tupledict and list(sub.items()) == [((2, "b"), y), ((1, "b"), z)]
    assert xyz == {(1, "a"): x, (2, "b"): y, (1, "b"): z}  # the source is unchanged


def test_subset_keeps_wildcard_and_positions():
    td = tupledict({("a", 1): 1, ("b", 1): 2, ("c", 2): 3})
    td.wild = "#"
    sub = td.subset(["c", "a", "c"], "#")
    assert sub.wild == "#" and sub == {("c", 2): 3, ("a", 1): 1}
    assert list(sub) == [("a", 1), ("c", 2)]  # c takes its last position


def test_empty_tupledict():
    td = tupledict()
    assert td.keys() == [] and td.keys() is not td.keys()
    assert td.values() == [] and td.select() == [] and td.items() == []
    assert type(td.sum()) is LinExpr and str(td.sum()) == "0.0"
    assert type(td.subset()) is tupledict and td.subset() == {}


def test_wildcard_reaches_key_list():
    td = tupledict({(1, "*"): "star", (1, 2): "two"})
    td.wild = None
    assert td.select(None, "*") == ["star"]
    assert td.select(None, 2) == ["two"]
    assert td.select(1, None) == ["star", "two"]


# ---------------------------------------------------------- key order --

def assign(key, value):
    return lambda td: td.__setitem__(key, value)


class Reversed(list):
    """A list whose indexing counts from the end."""

    def __getitem__(self, i):
        return list.__getitem__(self, len(self) - 1 - i)


@pytest.mark.parametrize("start, steps, order", [
    ({"b": 1, "a": 2}, [], ["b", "a"]),
    ({"a": 1, "b": 2}, [assign("c", 3)], ["c", "a", "b"]),
    ({"a": 1, "b": 2}, [assign("c", 3), assign("a", 4)], ["c", "a", "b"]),
    ({"a": 1, "b": 2, "c": 3}, [lambda td: td.setord(["a", "b", "c"]), assign("a", 5)], ["b", "c", "a"]),
    ({"c": 1, "a": 2, "b": 3}, [lambda td: td.setord(["a", "b"])], ["a", "b", "c"]),
    ({"c": 1, "a": 2, "b": 3}, [lambda td: td.setord(ord=("b",))], ["b", "c", "a"]),
    ({"a": 1, "b": 2, "c": 3}, [lambda td: td.setord(tuplelist(["c", "b", "a"]))], ["c", "b", "a"]),
    # any sequence with a length and integer indexing, its own indexing used
    ({2: "a", 0: "b", 1: "c"}, [lambda td: td.setord(range(3))], [0, 1, 2]),
    ({"a": 1, "b": 2, "c": 3}, [lambda td: td.setord(Reversed(["a", "b", "c"]))], ["c", "b", "a"]),
    # a repeated entry takes its last index: x 1, y 2, unpositioned z 3
    ({"z": 1, "y": 2, "x": 3}, [lambda td: td.setord(["x", "x", "y"])], ["x", "y", "z"]),
    # y's position 3 equals the unpositioned value: y mixes in insertion order
    ({"z": 1, "x": 2, "y": 3}, [lambda td: td.setord(["x", "x", "x", "y"])], ["x", "z", "y"]),
    # x at 3 ties with the unpositioned z, y at 4 sorts after both
    ({"z": 1, "x": 2, "y": 3}, [lambda td: td.setord(["x", "x", "x", "x", "y"])], ["z", "x", "y"]),
    ({"a": 1, "b": 2, "c": 3},
     [lambda td: td.setord(["a", "b", "c"]), lambda td: td.__delitem__("a"), assign("a", 9)], ["b", "c", "a"]),
    ({"a": 1, "b": 2, "c": 3},
     [lambda td: td.setord(["a", "b", "c"]), lambda td: td.clear(), lambda td: td.update({"c": 1, "a": 2})],
     ["a", "c"]),
    ({"a": 1}, [assign("b", 2), lambda td: td.update({"c": 3})], ["b", "a", "c"]),
])
def test_key_order(start, steps, order):
    td = tupledict(start)
    for step in steps:
        step(td)
        td.clean()
    assert td.keys() == order
    assert list(td) == order and list(td.iterkeys()) == order
    assert td.values() == [td[k] for k in order] and list(td.itervalues()) == td.values()


def test_setord_waits_for_the_next_rebuild():
    td = tupledict({"a": 1, "b": 2})
    keys = td.keys()
    td.setord(["b", "a"])
    assert td.keys() is keys and keys == ["a", "b"]
    td.clean()
    assert td.keys() == ["b", "a"]


def test_setord_over_a_list_that_shrinks():
    # The keys' hashing empties the list part way: its own IndexError.
    order = []

    class Shrinking(str):
        def __hash__(self):
            order.pop()
            return str.__hash__(self)

    order.extend(Shrinking(c) for c in "abc")
    td = tupledict({"a": 1, "b": 2})
    with pytest.raises(IndexError, match="^list index out of range$"):
        td.setord(order)
    assert td.keys() == ["a", "b"]


@pytest.mark.parametrize("bad", [5, {1, 2}, [["unhashable"]]])
def test_setord_failure_keeps_old_positions(bad):
    td = tupledict({"a": 1, "b": 2})
    td.setord(["b", "a"])
    with pytest.raises(TypeError):
        td.setord(bad)
    assert td.keys() == ["b", "a"]


# --------------------------------------------------- key-list cache --

@pytest.mark.parametrize("mutate, new_keys", [
    (lambda td: td.__setitem__("n", 0), ["n", "a", "b"]),
    (lambda td: td.__delitem__("a"), ["b"]),
    (lambda td: td.clear(), []),
    (lambda td: td.pop("a"), ["b"]),
    (lambda td: td.pop("q", None), ["a", "b"]),
    (lambda td: td.popitem(), ["a"]),
    (lambda td: td.update({"n": 0}), ["a", "b", "n"]),
    (lambda td: td.update([("n", 0)]), ["a", "b", "n"]),
    (lambda td: td.setdefault("n", 0), ["a", "b", "n"]),
    (lambda td: td.__ior__({"n": 0}), ["a", "b", "n"]),
    (lambda td: td.clean(), ["a", "b"]),
])
def test_mutations_drop_the_key_list(mutate, new_keys):
    td = tupledict({"a": 1, "b": 2})
    keys = td.keys()
    bucket = keys.select("a")
    assert td.keys() is keys  # served from the cache between mutations
    mutate(td)
    assert td.keys() == new_keys
    assert td.select("a") == ([1] if "a" in new_keys else [])
    assert keys == ["a", "b"] and keys.select("a") is bucket  # the old list is detached, not changed


@pytest.mark.parametrize("call, error", [
    (lambda td: td.pop("missing"), KeyError),
    (lambda td: td.pop(key="a"), TypeError),
    (lambda td: td.popitem(last=True), TypeError),
    (lambda td: td.update(x=1), TypeError),
    (lambda td: td.__delitem__("missing"), KeyError),
    (lambda td: td.__setitem__(["unhashable"], 1), TypeError),
    (lambda td: td.clear(1), TypeError),
    (lambda td: tupledict().popitem(), KeyError),
])
def test_failed_mutation_changes_nothing(call, error):
    td = tupledict({"a": 1, "b": 2})
    keys = td.keys()
    positions = dict(td._tupledict__pos)
    with pytest.raises(error):
        call(td)
    assert td == {"a": 1, "b": 2} and td.keys() is keys and td._tupledict__pos == positions


def test_results_of_dictionary_operations():
    td = tupledict({"b": 1})
    td["a"] = 2  # key order a, b; insertion order b, a
    assert td.popitem() == ("a", 2)
    assert td.pop("b") == 1 and td.pop("b", "dflt") == "dflt"
    td.update({"c": 3})
    assert td.setdefault("d", 4) == 4
    td |= {"e": 5}
    assert type(td) is tupledict
    assert type(td.copy()) is dict and td.copy() == {"c": 3, "d": 4, "e": 5}
    assert repr(td) == "{'c': 3, 'd': 4, 'e': 5}"


def test_iteration_is_lazy():
    td = tupledict({"a": 1})
    items = td.iteritems()
    values = td.itervalues()
    td["b"] = 2  # key order b, a
    assert list(items) == [("b", 2), ("a", 1)] and list(values) == [2, 1]


def test_iteration_follows_the_list_taken_first():
    td = tupledict({"a": 1, "b": 2})
    values = td.itervalues()
    assert next(values) == 1
    td["c"] = 3
    del td["b"]
    with pytest.raises(KeyError):
        next(values)


def test_mixed_keys_only_break_the_key_list():
    td = tupledict({1: "scalar", (1, 2): "tuple"})
    assert len(td) == 2 and (1, 2) in td and td[1] == "scalar"
    for use in (lambda: list(td), td.values, td.select, td.sum, td.keys, td.items):
        with pytest.raises(ValueError, match="Cannot mix scalar and tuple values in a tuplelist"):
            use()
    assert td._tupledict__keys is None


# ------------------------------------------------------ sum and prod --

@pytest.fixture
def variables(standins):
    """The stand-in variables x, y, z under the keys of `xyz`."""
    x, y, z = (StandInVar(name, i) for i, name in enumerate("xyz"))
    return tupledict({(1, "a"): x, (2, "b"): y, (1, "b"): z})


def named_terms(e):
    constant, terms = lin_terms(e)
    return constant, [(c, v.VarName) for c, v in terms]


@pytest.mark.parametrize("pattern, terms", [
    ((1, "*"), ["x", "z"]),
    ((), ["x", "y", "z"]),
    (("*", "b"), ["y", "z"]),
    (([1, 1], "a"), ["x", "x"]),
    ((5, "*"), []),
])
def test_sum(variables, pattern, terms):
    assert named_terms(variables.sum(*pattern)) == (0.0, [(1.0, name) for name in terms])


K1, K2, K3 = (1, "a"), (2, "b"), (1, "b")
COEFFS = tupledict({K3: 4.0, K1: 2.0})
COEFFS[K2] = 3.0  # key order K2, K3, K1 differs from insertion order


@pytest.mark.parametrize("d, pattern, terms", [
    ({K1: 2.0}, (), [(2.0, "x")]),
    ({K3: 4.0, K1: 2.0}, (), [(4.0, "z"), (2.0, "x")]),  # fewer items: walks d
    ({K3: 4.0, K1: 2.0, K2: 3.0}, (), [(2.0, "x"), (3.0, "y"), (4.0, "z")]),  # walks self
    ({K3: 4.0, (9, "q"): 1.0, K1: 2.0}, (), [(2.0, "x"), (4.0, "z")]),
    ({K1: 2.0, (9, "q"): 1.0}, (), [(2.0, "x")]),
    ({K1: 2.0}, ("*", "a"), [(2.0, "x")]),
    ({K1: 2.0, K2: 3.0}, (1, "*"), [(2.0, "x")]),  # a pattern always walks self
    (tupledict({K3: 4.0, K1: 2.0}), (), [(4.0, "z"), (2.0, "x")]),
    (COEFFS, (), [(2.0, "x"), (3.0, "y"), (4.0, "z")]),
    ({}, (), []),
])
def test_prod(variables, d, pattern, terms):
    assert named_terms(variables.prod(d, *pattern)) == (0.0, terms)


def test_prod_walks_tupledict_coefficients_in_key_order(variables):
    variables[(3, "c")] = StandInVar("w", 3)
    assert named_terms(variables.prod(COEFFS)) == (0.0, [(3.0, "y"), (4.0, "z"), (2.0, "x")])
    assert named_terms(variables.prod(d=COEFFS)) == named_terms(variables.prod(COEFFS))


def test_prod_puts_the_coefficient_on_the_left(recording_quicksum, xyz):
    assert xyz.prod({K1: 2.0}) == ("sum", [(2.0, "x")])


@pytest.mark.parametrize("d, terms", [
    ([1.0, 2.0], [(1.0, "x"), (2.0, "y")]),
    ([1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [(1.0, "x"), (2.0, "y"), (6.0, "z")]),
    (tuplelist([7.0]), [(7.0, "x")]),
    ([], []),
])
def test_prod_with_coefficient_list(standins, d, terms):
    x, y, z = (StandInVar(name, i) for i, name in enumerate("xyz"))
    td = tupledict({0: x, 1: y, 5: z})
    assert named_terms(td.prod(d)) == (0.0, terms)


@pytest.mark.parametrize("td, d, pattern, message", [
    (tupledict({0: 2.0}), ["a"], (), "Invalid tupledict.prod argument"),
    (tupledict({0: 2.0}), [None], (), "Invalid tupledict.prod argument"),
    (tupledict({0: 2.0}), [1.0], ("*",), "tupledict.prod requires a dictionary"),
    (tupledict({0: 2.0}), (1.0, 2.0), (), "tupledict.prod requires a dictionary"),
    (tupledict({0: 2.0}), None, (), "tupledict.prod requires a dictionary"),
    (tupledict({0: 2.0}), 3.0, (), "tupledict.prod requires a dictionary"),
])
def test_prod_errors(td, d, pattern, message):
    with pytest.raises(TypeError) as e:
        td.prod(d, *pattern)
    assert str(e.value) == message


def test_prod_dict_errors_pass_unchanged():
    with pytest.raises(TypeError, match="can't multiply sequence"):
        tupledict({0: 2.0}).prod({0: "a"})


def test_sum_and_prod_look_quicksum_up_at_call_time(xyz):
    ns = vars(vordalpy)
    saved = ns.pop("quicksum", None)
    try:
        with pytest.raises(NameError):
            xyz.sum()
    finally:
        if saved is not None:
            ns["quicksum"] = saved


# ------------------------------------------------------------ namespace --

def test_class_namespace():
    members = own_members(tupledict)
    assert members == [
        "__init__", "clean", "setord", "keys", "iteritems", "iterkeys", "itervalues", "values", "items",
        "__iter__", "subset", "select", "sum", "prod", "__delitem__", "__setitem__", "clear", "pop",
        "popitem", "update"]
    assert tupledict.__bases__ == (dict,)
    assert tupledict.__doc__ == "\n  Custom Vordal class: tupledict is a subclass of dict where\n  the keys are a tuplelist.\n  "
    assert all(getattr(tupledict, m).__doc__ is None for m in members if m != "__init__")
    assert tupledict.prod.__qualname__ == "tupledict.prod"


def test_constructor_forms():
    assert tupledict([(1, "a")], b=2) == {1: "a", "b": 2}
    td = tupledict(tupledict({"a": 1, "b": 2}, c=3))
    assert td.wild == "*" and td._tupledict__pos == {} and td._tupledict__keys is None
    assert list(td) == ["a", "b", "c"]


def test_prod_on_model_variables_is_the_sum_of_the_products(model):
    x = model.addVars(3, 2, name="x")
    model.update()
    coeffs = {(2, 0): 2, (0, 0): 0.5, (1, 1): vordalpy.LinExpr(3.0), (9, 9): 4.0}
    for d in (coeffs, tupledict(coeffs), {(1, 1): 2.0, (0, 1): 1}):
        for vals in ((), (1, "*")):
            expected = vordalpy.quicksum(d[k] * v for k, v in x.iteritems(*vals) if k in d)
            if not vals and len(d) < len(x):
                expected = vordalpy.quicksum(c * x[k] for k, c in d.items() if k in x)
            assert str(x.prod(d, *vals)) == str(expected)


@pytest.mark.parametrize("positions, order", [
    ({"c": 0, "a": 1}, ["c", "a", "b"]),
    ({"a": 0, "b": 1, "c": 2}, ["a", "b", "c"]),    # already in order
    ({"c": 0.5, "a": 2.5}, ["c", "a", "b"]),        # not ints: the interpreted sort
    ({"c": 2**70, "b": -1}, ["b", "a", "c"]),       # beyond a machine word
])
def test_key_order_from_the_position_map(positions, order):
    td = tupledict({"a": 1, "b": 2, "c": 3})
    td._tupledict__pos = positions
    td.clean()
    assert td.keys() == order
