"""multidict: splitting a dictionary of value lists into its key list and one
tupledict per column."""
import pytest

import vordalpy
from vordalpy import multidict, tupledict, tuplelist

DOC = ("\n  ROUTINE:\n    multidict(data)\n  PURPOSE:\n    Split a single dictionary into multiple dictionaries.\n"
       "  ARGUMENTS:\n    data: A dictionary that maps each key to a list of 'n' values.\n  RETURN VALUE:\n"
       "    A list of the shared keys, followed by individual tupledicts.\n  EXAMPLE:\n"
       "    (keys, dict1, dict2) = multidict( {\n             'key1': [1, 2],\n             'key2': [1, 3],\n"
       "             'key3': [1, 4] } )\n  ")


@pytest.mark.parametrize("data, keys, columns", [
    ({"key1": [1, 2], "key2": [1, 3], "key3": [1, 4]}, ["key1", "key2", "key3"],
     [{"key1": 1, "key2": 1, "key3": 1}, {"key1": 2, "key2": 3, "key3": 4}]),
    ({"a": [1, 2, 3], "b": [4, 5]}, ["a", "b"], [{"a": 1, "b": 4}, {"a": 2, "b": 5}]),
    ({"a": [5]}, ["a"], [{"a": 5}]),
    ({"a": "xy", "b": "zw"}, ["a", "b"], [{"a": "x", "b": "z"}, {"a": "y", "b": "w"}]),
    ({("a", 1): (1, 2), ("b", 2): (3, 4)}, [("a", 1), ("b", 2)], [{("a", 1): 1, ("b", 2): 3},
                                                                  {("a", 1): 2, ("b", 2): 4}]),
    ([("b", [1]), ("a", [2])], ["b", "a"], [{"b": 1, "a": 2}]),
    ({"a": [], "b": []}, ["a", "b"], []),
    ({}, [], []),
])
def test_split_into_columns(data, keys, columns):
    result = multidict(data)
    assert type(result) is list and len(result) == 1 + len(columns)
    assert type(result[0]) is tuplelist and result[0] == keys
    for got, want in zip(result[1:], columns):
        assert type(got) is tupledict and got == want
        assert list(got) == keys and got.wild == "*" and got._tupledict__pos == {}


@pytest.mark.parametrize("data", [{"a": 1, "b": 2}, {"a": [1, 2], "b": 3}, {"a": None}])
def test_values_that_cannot_be_split_stay_whole(data):
    keys, whole = multidict(data)
    assert type(whole) is tupledict and whole == data
    assert keys is whole.keys()  # the very list the dictionary caches


def test_follows_a_tupledict_key_order():
    td = tupledict({"b": [1, 2]})
    td["a"] = [3, 4]  # key order a, b
    keys, first, second = multidict(td)
    assert keys == ["a", "b"] and list(first) == ["a", "b"] and second == {"a": 4, "b": 2}


class Refusing:
    def __iter__(self):
        raise ValueError("not now")


@pytest.mark.parametrize("call, error", [
    (lambda: multidict({1: [1], (1, 2): [2]}), ValueError),  # keys one tuplelist cannot hold
    (lambda: multidict({"a": Refusing()}), ValueError),  # only TypeError falls back
    (lambda: multidict(5), TypeError),
    (lambda: multidict(data={}), TypeError),
    (lambda: multidict({}, {}), TypeError),
])
def test_errors(call, error):
    with pytest.raises(error):
        call()


def test_function_object():
    assert multidict.__doc__ == DOC
    assert type(multidict).__name__ == "builtin_function_or_method"
    assert multidict.__module__ == "vordalpy" and multidict.__self__ is None
    assert vars(vordalpy)["multidict"] is multidict
