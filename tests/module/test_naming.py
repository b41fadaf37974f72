"""Indexed element naming: names of keys, keys of index sets, per-key option
values and the keys of a generator expression being consumed."""
import pytest

from vordalpy import Model

indexname = Model._Model__indexname
genexpr_key = Model._Model__genexpr_key
listify = Model._Model__listify


class Text(str):
    pass


@pytest.mark.parametrize("name, key, expected", [
    ("x", (1, 2), "x[1,2]"),
    ("x", 3, "x[3]"),
    ("x", "ab", "x[ab]"),
    ("x", ["a", 1], "x[a,1]"),
    ("x", (), "x[]"),
    ("x", (1, (2, 3)), "x[1,(2, 3)]"),
    ("x", Text("ab"), "x[a,b]"),
    ("x", b"ab", "x[97,98]"),
    ("x", None, "x[None]"),
    (5, 0, "5[0]"),
    ("", (1, 2), ""),
    (None, 1, ""),
    (0, 1, ""),
])
def test_indexname(name, key, expected):
    assert indexname(name, key) == expected


def test_indexname_falls_back_only_on_type_errors():
    class Broken:
        def __iter__(self):
            raise TypeError("no")

        def __str__(self):
            return "broken"

    class Failing:
        def __iter__(self):
            raise KeyError("propagates")

    assert indexname("x", Broken()) == "x[broken]"
    with pytest.raises(KeyError):
        indexname("x", Failing())


def test_genexpr_key_follows_the_for_clauses():
    g = (i + j for i in range(2) for j in range(3))
    key = genexpr_key(g)
    next(g)
    assert key() == (0, 0)
    for _ in range(3):
        next(g)
    assert key() == (1, 0)


def test_genexpr_key_of_one_variable_is_the_value():
    g = (2 * v for v in "abc")
    key = genexpr_key(g)
    next(g)
    next(g)
    assert key() == "b"


def test_genexpr_key_with_a_captured_variable():
    g = ((lambda: j) for i in range(2) for j in range(2))
    key = genexpr_key(g)
    next(g)
    next(g)
    assert key() == (0, 1)


def test_genexpr_key_failures():
    g = (i for i in range(2))
    key = genexpr_key(g)
    with pytest.raises(KeyError):
        key()
    list(g)
    with pytest.raises(AttributeError):
        genexpr_key(g)
    with pytest.raises(AttributeError):
        genexpr_key([1, 2])


@pytest.mark.parametrize("indexes, keys", [
    ((3,), [0, 1, 2]),
    (([1, 2], "ab"), [(1, "a"), (1, "b"), (2, "a"), (2, "b")]),
    (([(1, 2), (3, 4)], ["a"]), [(1, 2, "a"), (3, 4, "a")]),
    (([(1, 2), (3, 4)],), [(1, 2), (3, 4)]),
    (([(1, (2, 3))], [4]), [(1, (2, 3), 4)]),
    ((0,), []),
    ((2, 0), []),
])
def test_listify_keys(indexes, keys):
    f = listify(*indexes)
    assert f.index == keys and f.len == len(keys)


@pytest.mark.parametrize("indexes, exc_type", [((True,), TypeError), ((), IndexError), ((2.5,), TypeError)])
def test_listify_refuses(indexes, exc_type):
    with pytest.raises(exc_type):
        listify(*indexes)


@pytest.mark.parametrize("value, expected", [
    ({(1, "a"): 5.0}, [5.0, 0.0]),
    ("s", ["s", "s"]),
    ([[1, 2], [3, 4]], [1, 2, 3, 4]),
    (["a", "b", "c"], ["a", "b", "c"]),
    ([[]], []),
    (7, [7, 7]),
    (None, [None, None]),
])
def test_listify_values(value, expected):
    f = listify([1], ["a", "b"], lb=value)
    assert f.listify("lb", 0.0) == expected


def test_listify_default_and_kwargs():
    kwargs = {"lb": 1.0}
    f = listify(2, **kwargs)
    assert f.listify("ub", 9.0) == [9.0, 9.0]
    assert f.kwargs == kwargs and f.kwargs is not kwargs
