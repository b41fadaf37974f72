"""quicksum: in-place summation of lists, tuples, generators and tuple
dictionaries, the switch to a quadratic sum, matrix forwarding and errors."""
import math

import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr, quicksum, tupledict
from expr_support import StandInVar, invalid, lin_terms, quad_terms
from expr_support import standins, x, y  # noqa: F401  (fixtures)

pytestmark = pytest.mark.usefixtures("standins")

DOC = ("\n  ROUTINE:\n    quicksum(list)\n\n  PURPOSE:\n    A quicker version of the Python built-in 'sum' "
       "function for building\n    Vordal expressions.\n\n  ARGUMENTS:\n    list: A list of terms.\n\n"
       "  RETURN VALUE:\n    An expression that represents the sum of the input arguments.\n\n  EXAMPLE:\n"
       "    expr = quicksum([x, y, z])\n    expr = quicksum([1.0, 2*y, 3*z*z])\n  ")


@pytest.fixture
def z():
    return StandInVar("z", 2)


def test_is_a_built_in_module_function_with_one_positional_argument():
    assert type(quicksum).__name__ == "builtin_function_or_method"
    assert (quicksum.__module__, quicksum.__name__, quicksum.__self__) == ("vordalpy", "quicksum", None)
    assert quicksum.__doc__ == DOC and not hasattr(quicksum, "__code__")
    for call in (lambda: quicksum(), lambda: quicksum([], []), lambda: quicksum(list=[])):
        with pytest.raises(TypeError):
            call()


def test_is_bound_in_its_place_among_the_module_functions():
    names = list(vars(vordalpy))
    assert names.index("disposeDefaultEnv") < names.index("quicksum") < names.index("getParamInfo")


@pytest.mark.parametrize("items", [
    lambda x, y, z: [x, 2, y, x],
    lambda x, y, z: (x, 2, y, x),
    lambda x, y, z: (v for v in [x, 2, y, x]),
    lambda x, y, z: iter([x, 2, y, x]),
])
def test_linear_sum_of_any_iterable(items, x, y, z):
    e = quicksum(items(x, y, z))
    assert type(e) is LinExpr and not e._is_nested()
    assert lin_terms(e) == (2.0, [(1.0, x), (1.0, y), (1.0, x)])  # no merging


def test_expression_items_are_added_and_left_unchanged(x, y):
    f = LinExpr([(2.0, x)])
    f.addConstant(1)
    chained = LinExpr([(1.0, StandInVar("v%d" % i, i)) for i in range(199)]) + y
    e = quicksum([f, chained])
    assert e is not f and e.size() == 201 and e.getConstant() == 1.0
    assert chained._is_nested()
    single = quicksum([f])
    single += y
    assert lin_terms(f) == (1.0, [(2.0, x)]) and str(single) == "1.0 + 2.0 x + y"


def test_a_quadratic_item_switches_to_a_quadratic_sum(x, y, z):
    q = quicksum([1.0, 2 * y, 3 * z * z, x])
    assert type(q) is QuadExpr
    assert quad_terms(q) == ((1.0, [(2.0, y), (1.0, x)]), [(3.0, z, z)])


def test_switch_after_200_linear_terms_gives_a_chain_front(x):
    variables = [StandInVar("v%d" % i, i) for i in range(250)]
    q = quicksum(variables + [x * x])
    assert q.__reduce__()[2][2] is not None  # the state's _continue: a chained front
    assert q.size() == 1 and q.getLinExpr().size() == 250


def test_linear_sum_of_a_million_terms_stays_flat(x):
    e = quicksum([x] * 1_000_000)
    assert not e._is_nested() and e.size() == 1_000_000


@pytest.mark.parametrize("empty", [[], (), (v for v in []), tupledict()])
def test_empty_input_gives_a_new_empty_expression(empty):
    e = quicksum(empty)
    assert type(e) is LinExpr and str(e) == "0.0"


def test_tupledict_is_summed_over_its_values_in_key_order(x, y, z):
    td = tupledict({(1, "b"): z, (1, "a"): x})
    td[(0, "c")] = y
    assert lin_terms(quicksum(td)) == lin_terms(quicksum(td.values()))
    assert lin_terms(quicksum({2: "a", 3: "b"})) == (5.0, [])  # a plain dict sums its keys


def test_tupledict_goes_through_the_module_level_name(monkeypatch):
    monkeypatch.setattr(vordalpy, "quicksum", lambda values: ("summed", values))
    assert quicksum(tupledict({1: 2.0})) == ("summed", [2.0])


class MatrixStandIn:
    def sum(self, *args, **kwargs):
        return ("sum", args, kwargs)


@pytest.mark.parametrize("name", ["MVar", "MLinExpr", "MQuadExpr"])
def test_matrix_objects_use_their_own_sum_along_the_first_axis(name, monkeypatch):
    cls = type(name, (MatrixStandIn,), {})
    monkeypatch.setattr(vordalpy, name, cls, raising=False)
    assert quicksum(cls()) == ("sum", (), {"axis": 0})


def test_matrix_like_objects_are_iterated_while_the_module_has_no_such_class(monkeypatch):
    for name in ("MVar", "MLinExpr", "MQuadExpr"):
        monkeypatch.delattr(vordalpy, name, raising=False)

    class Iterable(MatrixStandIn):
        def __iter__(self):
            return iter([1.0, 2.0])

    assert lin_terms(quicksum(Iterable())) == (3.0, [])


@pytest.mark.parametrize("items, error", [
    (lambda x: x, TypeError),            # a variable is not iterable
    (lambda x: 5, TypeError),
    (lambda x: [x, "abc"], TypeError),
    (lambda x: [x, None], TypeError),
    (lambda x: [x, [1]], TypeError),
])
def test_unsupported_arguments_and_items(items, error, x):
    with pytest.raises(error):
        quicksum(items(x))


def test_errors_of_the_expressions_pass_unchanged(x):
    with invalid("Constant is Nan"):
        quicksum([x, math.nan])


def test_custom_items_follow_the_addition_protocol(x):
    class Absorbing:
        def __radd__(self, other):
            return "absorbed"

    assert quicksum([x, Absorbing()]) == "absorbed"

