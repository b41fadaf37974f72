"""tuplelist: kinds, cache invalidation, selection, membership, neighbours and
text, checked against hand-known answers."""
import collections

import pytest

import vordalpy
from vordalpy import tuplelist
from namespace_support import own_members

isstr = vars(vordalpy)["__isstr"]
Point = collections.namedtuple("Point", "x y")
PAIRS = [(1, 2), (1, 3), (2, 3), (2, 4)]


def kind(t):
    return t._tuplelist__scalar, t._tuplelist__tuplelen


@pytest.fixture
def pairs():
    return tuplelist(PAIRS)


# ---------------------------------------------------------------- kinds --

@pytest.mark.parametrize("data, items, expected", [
    ([], [], (None, None)),
    ([1, 2, 3], [1, 2, 3], (True, None)),
    ([(1, 2), (1, 3)], [(1, 2), (1, 3)], (False, 2)),
    ([()], [()], (False, 0)),
    ("ab", ["a", "b"], (True, None)),
    ((x for x in (4, 5)), [4, 5], (True, None)),
    ({(1, 2): 0}.keys(), [(1, 2)], (False, 2)),
    ([Point(1, 2)], [Point(1, 2)], (True, None)),
])
def test_constructor_sets_kind(data, items, expected):
    t = tuplelist(data)
    assert list(t) == items
    assert kind(t) == expected


MIX = "Cannot mix scalar and tuple values in a tuplelist"
LENGTH = "All tuples in a tuplelist must be the same length"


@pytest.mark.parametrize("start, add, message", [
    ([], lambda t: tuplelist([(1, 2), 3]), MIX),
    ([], lambda t: tuplelist([(1, 2), (1, 2, 3)]), LENGTH),
    ([], lambda t: tuplelist([(1, 2), (1, 2, 3), 5]), MIX),  # kinds before lengths
    ([Point(1, 2)], lambda t: t.append((1, 2)), MIX),
    (PAIRS, lambda t: t.append(5), MIX),
    (PAIRS, lambda t: t.append((5,)), LENGTH),
    (PAIRS, lambda t: t.extend([(5, 6), 7]), MIX),
    (PAIRS, lambda t: t.extend(iter([(5, 6, 7)])), LENGTH),
    (PAIRS, lambda t: t.insert(0, "x"), MIX),
    (PAIRS, lambda t: t + [(5, 6), 7], MIX),
    (PAIRS, lambda t: t.__iadd__([(5, 6, 7)]), LENGTH),
    ([1, 2], lambda t: t.append((1, 2)), MIX),
])
def test_rejected_batch_changes_nothing(start, add, message):
    t = tuplelist(start)
    bucket = t.select(start[0][0], "*") if start and type(start[0]) is tuple else None
    before = (list(t), kind(t))
    with pytest.raises(ValueError, match=message):
        add(t)
    assert (list(t), kind(t)) == before
    if bucket is not None:  # caches survive a failed check
        assert t.select(start[0][0], "*") is bucket


def test_kind_follows_emptiness():
    t = tuplelist()
    with pytest.raises(ValueError, match=MIX):
        t.extend([(1, 2), 3])
    t.append(5)  # a rejected batch leaves no kind behind
    assert kind(t) == (True, None)

    t = tuplelist([(1, 2)])
    t.pop()
    t.append(5)  # emptied by an overridden removal: any kind again
    assert kind(t) == (True, None)

    t = tuplelist([(1, 2)])
    t.clear()  # the list's own clear keeps the kind
    with pytest.raises(ValueError, match=MIX):
        t.append(5)


@pytest.mark.parametrize("empty", [
    lambda t: t.remove((1, 2)),
    lambda t: t.__delitem__(0),
    lambda t: t.__delitem__(slice(0, 1)),
    lambda t: t.__delslice__(0, 1),
])
def test_removals_that_empty_reset_kind(empty):
    t = tuplelist([(1, 2)])
    empty(t)
    assert list(t) == [] and kind(t) == (None, None)


# ------------------------------------------------ cache invalidation --

def answers(t):
    """Every cached answer the list gives for the items (1, 2) .. (3, 3)."""
    def attempt(query, v):
        try:
            return query(v)
        except KeyError as e:
            return ("KeyError",) + e.args

    probes = [(a, b) for a in (1, 2, 3) for b in (2, 3, 4)]
    return {
        "select": [list(t.select(*p)) for p in [("*", 3), (1, "*"), (2, "*"), (3, "*")]],
        "in": [p in t for p in probes],
        "neighbours": [attempt(q, p) for q in (t.prev, t.next, t.prevc, t.nextc) for p in probes],
    }


@pytest.mark.parametrize("mutate", [
    lambda t: t.append((3, 3)),
    lambda t: t.extend([(3, 3), (3, 4)]),
    lambda t: t.insert(1, (3, 3)),
    lambda t: t.pop(),
    lambda t: t.pop(i=0),
    lambda t: t.remove((1, 3)),
    lambda t: t.__delitem__(1),
    lambda t: t.__delitem__(slice(1, 3)),
    lambda t: t.__delslice__(0, 2),
    lambda t: t.__iadd__([(3, 2)]),
], ids=["append", "extend", "insert", "pop", "pop0", "remove", "del", "delslice",
        "__delslice__", "iadd"])
def test_each_mutator_drops_every_cache(mutate):
    t = tuplelist(PAIRS)
    answers(t)  # builds indexes, membership and neighbour maps
    mutate(t)
    assert answers(t) == answers(tuplelist(list(t)))


def test_list_own_mutators_keep_caches_until_clean(pairs):
    stale = answers(pairs)
    pairs[0] = (3, 3)  # the list's item assignment drops nothing
    assert answers(pairs) == stale
    fresh = answers(tuplelist(list(pairs)))
    assert fresh != stale
    pairs.clean()
    assert answers(pairs) == fresh


def test_failed_removal_keeps_caches(pairs):
    bucket = pairs.select(1, "*")
    with pytest.raises(ValueError):
        pairs.remove((9, 9))
    with pytest.raises(IndexError):
        pairs.pop(10)
    assert pairs.select(1, "*") is bucket


def test_clean_resets_every_cache(pairs):
    answers(pairs)
    pairs.clean()
    state = vars(pairs)
    assert state["_tuplelist__index"] == {} and state["_tuplelist__contents"] is None
    assert all(state["_tuplelist__" + n] == {} for n in ("prev", "next", "prevc", "nextc"))


# ------------------------------------------------------------ select --

@pytest.mark.parametrize("pattern, expected", [
    (("*", 3), [(1, 3), (2, 3)]),
    ((1, "*"), [(1, 2), (1, 3)]),
    ((1,), [(1, 2), (1, 3)]),
    ((1.0, "*"), [(1, 2), (1, 3)]),
    ((True, "*"), [(1, 2), (1, 3)]),
    ((2, 4), [(2, 4)]),
    ((5, "*"), []),
    (("*", "*", 7), []),
    (([2, 1], "*"), [(2, 3), (2, 4), (1, 2), (1, 3)]),
    (([1, 1], "*"), [(1, 2), (1, 3), (1, 2), (1, 3)]),
    (([1, 2], [3, 4]), [(1, 3), (2, 3), (2, 4)]),
    ((range(2, 3), "*"), [(2, 3), (2, 4)]),
    (((x for x in [2]), 3), [(2, 3)]),
    (({2: 0}, "*"), [(2, 3), (2, 4)]),
    ((b"\x01", "*"), [(1, 2), (1, 3)]),
    (([], "*"), []),
])
def test_select(pairs, pattern, expected):
    result = pairs.select(*pattern)
    assert type(result) is tuplelist and list(result) == expected
    assert result._tuplelist__wild == "*"


@pytest.mark.parametrize("data, pattern, expected", [
    ([1, 2, 2, 3], (2,), [2, 2]),
    ([1, 2, 2, 3], ([1, 3],), [1, 3]),
    ([1, 2, 2, 3], (5,), []),
    (["ab", "a"], ("ab",), ["ab"]),
    (["a", "b", "ab"], (type("S", (str,), {})("ab"),), ["a", "b"]),  # str subclass expands
    (["*", 2], ("*", 2), ["*"]),  # a scalar list looks up the first value
])
def test_select_scalar_list(data, pattern, expected):
    assert list(tuplelist(data).select(*pattern)) == expected


@pytest.mark.parametrize("pattern", [(), ("*",), ("*", "*"), ("*", "*", "*")])
def test_unconstrained_select_returns_list_itself(pairs, pattern):
    assert pairs.select(*pattern) is pairs


def test_select_with_other_wildcard():
    t = tuplelist(PAIRS + [("*", 3)], wild=None)
    assert t.select(None, 3) == [(1, 3), (2, 3), ("*", 3)]
    assert t.select("*", None) == [("*", 3)]
    assert t.select(None, None) is t
    assert t.select(None, 3)._tuplelist__wild == "*"


def test_select_serves_the_cached_bucket(pairs):
    first = pairs.select(1, "*")
    assert pairs.select(1, "*") is first and pairs.select(1) is first
    assert pairs.select(5, "*") is not pairs.select(5, "*")
    pairs.append((1, 9))
    fresh = pairs.select(1, "*")
    assert fresh is not first and fresh == [(1, 2), (1, 3), (1, 9)]
    assert first == [(1, 2), (1, 3)]  # a kept bucket describes the old items


def test_select_skips_items_too_short_for_the_pattern(pairs):
    pairs[0] = (7,)  # only the list's own assignment can shorten an item
    pairs.clean()
    assert pairs.select("*", 3) == [(1, 3), (2, 3)]
    assert pairs.select(7) == [(7,)]


def test_unhashable_values_raise_type_error(pairs):
    unhashable = type("U", (), {"__hash__": None})()
    with pytest.raises(TypeError):
        pairs.select(unhashable, "*")
    with pytest.raises(TypeError):
        tuplelist([(1, {})]).select("*", 5)


# ------------------------------------------------------------ membership --

@pytest.mark.parametrize("value, expected", [
    ((1, 3), True), ((1.0, 3), True), ((1, "*"), False), ((9, 9), False), (1, False),
])
def test_contains(pairs, value, expected):
    assert (value in pairs) is expected


def test_contains_unhashable_raises(pairs):
    with pytest.raises(TypeError):
        [1, 3] in pairs


# ------------------------------------------------------------ neighbours --

DUP = ("KeyError", "Duplicate values in tupledict")


@pytest.mark.parametrize("items, query, value, expected", [
    ("abc", "prev", "b", "a"),
    ("abc", "next", "b", "c"),
    ("abc", "prevc", "a", "c"),
    ("abc", "nextc", "c", "a"),
    ("abc", "prev", "a", ("KeyError", "a")),
    ("abc", "next", "c", ("KeyError", "c")),
    ("aab", "prev", "b", "a"),
    ("aab", "prev", "a", "a"),
    ("aab", "next", "a", DUP),
    ("aab", "prevc", "a", DUP),
    ("aab", "nextc", "b", DUP),
    ("aba", "prev", "a", "b"),
    ("aba", "next", "a", "b"),
    ("aba", "next", "b", "a"),
    ("a", "prevc", "a", "a"),
    ("a", "nextc", "a", "a"),
    ("a", "prev", "a", ("KeyError", "a")),
    ("", "prev", "a", ("KeyError", "a")),
    ("", "nextc", "a", ("KeyError", "a")),
    ([(1, 2), (3, 4)], "nextc", (3, 4), (1, 2)),
])
def test_neighbours(items, query, value, expected):
    t = tuplelist(items)
    for _ in range(2):  # a refused map is not stored: the answer repeats
        try:
            answer = getattr(t, query)(value)
        except KeyError as e:
            answer = ("KeyError",) + e.args
        assert answer == expected
    if expected == DUP:
        assert vars(t)["_tuplelist__" + query] == {}


def test_neighbours_of_unhashable_items_raise_type_error():
    t = tuplelist([[1], [2]])
    with pytest.raises(TypeError):
        t.next([1])


# ------------------------------------------------------------------ text --

@pytest.mark.parametrize("items, text", [
    ([], "[]"),
    ([1, "a"], "[1, 'a']"),
    ([(1, 2), (10, "x")],
     "<vordal.tuplelist (2 tuples, 2 values each):\n ( 1  , 2 )\n ( 10 , x )\n>"),
    ([("ab", 1.5, None)],
     "<vordal.tuplelist (1 tuples, 3 values each):\n ( ab , 1.5 , None )\n>"),
    ([(), ()], "<vordal.tuplelist (2 tuples, 0 values each):\n ( )\n ( )\n>"),
])
def test_repr(items, text):
    t = tuplelist(items)
    assert repr(t) == text and str(t) == text


def test_cleared_tuple_list_prints_as_list(pairs):
    pairs.clear()
    assert repr(pairs) == "[]"


# -------------------------------------------------- joining and slicing --

@pytest.mark.parametrize("other", [[(5, 6)], ((5, 6),), iter([(5, 6)])])
def test_add_gives_new_tuplelist_with_wildcard(other):
    t = tuplelist(PAIRS, wild="#")
    joined = t + other
    assert type(joined) is tuplelist and joined == PAIRS + [(5, 6)]
    assert joined._tuplelist__wild == "#" and t == PAIRS


def test_iadd_extends_in_place(pairs):
    same = pairs
    pairs += [(5, 6)]
    assert pairs is same and pairs[-1] == (5, 6)


def test_slices(pairs):
    assert type(pairs[0:1]) is list and type(pairs.copy()) is list
    part = pairs.__getslice__(1, 3)
    assert type(part) is tuplelist and part == PAIRS[1:3]


# ------------------------------------------------------------ namespace --

def test_class_namespace():
    members = own_members(tuplelist)
    assert members == [
        "_tuplelist__repl", "__init__", "prev", "prevc", "next", "nextc", "_tuplelist__scalardelcheck",
        "_tuplelist__scalaraddcheck", "__repr__", "clean", "select", "__contains__", "_tuplelist__makeindex",
        "append", "extend", "insert", "pop", "remove", "__delitem__", "__delslice__", "__add__", "__iadd__",
        "__getslice__"]
    assert tuplelist.__bases__ == (list,)
    assert isinstance(vars(tuplelist)["_tuplelist__repl"], staticmethod)
    assert not hasattr(tuplelist, "__repl")
    assert tuplelist.select.__qualname__ == "tuplelist.select"
    assert tuplelist.pop.__defaults__ == (-1,)
    assert tuplelist.__doc__.startswith("\n  Custom Vordal class: tuplelist is a subclass of list that is\n")
    for name in ("select", "clean", "__contains__"):
        doc = getattr(tuplelist, name).__doc__
        assert all(h in doc for h in ("ROUTINE:", "PURPOSE:", "ARGUMENTS:", "RETURN VALUE:", "EXAMPLE:"))
    assert tuplelist.append.__doc__ is None


def test_shared_default_data_stays_empty():
    default, wild = tuplelist.__init__.__defaults__
    assert default == [] and wild == "*"
    a, b = tuplelist(), tuplelist()
    a.append(1)
    assert a is not b and b == [] and tuplelist.__init__.__defaults__[0] is default and default == []


def test_module_names():
    ns = vars(vordalpy)
    assert ns["izip"] is zip
    assert ns["operator"].__name__ == "operator" and ns["itertools"].__name__ == "itertools"
    assert type(isstr).__name__ == "builtin_function_or_method"


@pytest.mark.parametrize("value, expected", [
    ("ab", True), ("", True), (type("S", (str,), {})("ab"), False), (b"ab", False), (5, False), (None, False),
])
def test_isstr(value, expected):
    assert isstr(value) is expected


def test_isstr_takes_one_positional_argument():
    with pytest.raises(TypeError):
        isstr(x="a")
    with pytest.raises(TypeError):
        isstr("a", "b")
