"""Pickle state of LinExpr and QuadExpr: reduce values, checksums, state
setters and the reconstructors' refusals."""
import copy
import pickle

import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr
from expr_support import chain_of, lin_terms, quad_terms
from expr_support import standins, x, y  # noqa: F401  (fixtures)

pytestmark = pytest.mark.usefixtures("standins")

LIN_CHECKSUMS = [0x48e5078, 0xdfd0361, 0xb50ec08]
QUAD_CHECKSUMS = [0x5f8c98f, 0x9dece5a, 0xea41dcd]


class TaggedLinExpr(LinExpr):
    pass


def roundtrip(obj):
    return pickle.loads(pickle.dumps(obj))


def test_empty_linexpr():
    e = LinExpr()
    value = e.__reduce__()
    assert value[0] is vordalpy.__pyx_unpickle_LinExpr
    assert value[1] == (LinExpr, 76435576, None)
    assert value[2] == ([], 0.0, None, [])
    back = roundtrip(e)
    assert type(back) is LinExpr and lin_terms(back) == (0.0, []) and not back._is_nested()


def test_state_inside_form_for_an_unfilled_object():
    e = LinExpr.__new__(LinExpr)
    value = e.__reduce__()
    assert value == (vordalpy.__pyx_unpickle_LinExpr, (LinExpr, 76435576, (None, 0.0, None, None)))
    q = QuadExpr.__new__(QuadExpr)
    assert q.__reduce__()[1] == (QuadExpr, 100190607, (None, None, None, None, None))
    assert type(roundtrip(q)) is QuadExpr


def test_terms_and_chain_survive(x, y):
    e = chain_of(LinExpr([(1, x)]), LinExpr([(2, y)]))
    e.addConstant(3)
    back = roundtrip(e)
    assert back._is_nested()
    assert [(c, v.VarName) for c, v in lin_terms(back)[1]] == [(2.0, "y"), (1.0, "x")]
    assert back.getConstant() == 3.0


def chain_length(e):
    """Links of the continuation chain, read from the pickle state."""
    length = 0
    while e is not None:
        length, e = length + 1, e.__reduce__()[2][2]
    return length


@pytest.mark.parametrize("cls, links", [(LinExpr, 2), (LinExpr, 4), (QuadExpr, 3)])
def test_chain_shape_is_kept(x, y, cls, links):
    nodes = [cls(x) if cls is LinExpr else QuadExpr(x * y) for _ in range(links)]
    nodes[-1].addConstant(2.0)
    e = chain_of(*nodes)
    back = roundtrip(e)
    assert chain_length(back) == links and type(back) is cls
    assert str(back) == str(e)


def test_quadexpr(x, y):
    q = QuadExpr(LinExpr([(2, x)]))
    q.addTerms([1.5], [x], [y])
    value = q.__reduce__()
    assert value[0] is vordalpy.__pyx_unpickle_QuadExpr and value[1] == (QuadExpr, 100190607, None)
    assert value[2][0] is q.getLinExpr()
    back = roundtrip(q)
    assert str(back) == "2.0 x + [ 1.5 x * y ]"


@pytest.mark.parametrize("reconstructor, cls, checksum", [
    *[("__pyx_unpickle_LinExpr", LinExpr, c) for c in LIN_CHECKSUMS],
    *[("__pyx_unpickle_QuadExpr", QuadExpr, c) for c in QUAD_CHECKSUMS],
])
def test_accepted_checksums(reconstructor, cls, checksum):
    assert type(getattr(vordalpy, reconstructor)(cls, checksum, None)) is cls


@pytest.mark.parametrize("reconstructor, cls, expected", [
    ("__pyx_unpickle_LinExpr", LinExpr,
     "Incompatible checksums (0x1234 vs (0x48e5078, 0xdfd0361, 0xb50ec08) = (_coeffs, _constant, _continue, _vars))"),
    ("__pyx_unpickle_QuadExpr", QuadExpr,
     "Incompatible checksums (0x1234 vs (0x5f8c98f, 0x9dece5a, 0xea41dcd) = "
     "(__linexpr, _coeffs, _continue, _vars1, _vars2))"),
])
def test_other_checksums_are_refused(reconstructor, cls, expected):
    unpickle = getattr(vordalpy, reconstructor)
    with pytest.raises(pickle.PickleError) as info:
        unpickle(cls, 0x1234, None)
    assert str(info.value) == expected
    with pytest.raises(pickle.PickleError):
        unpickle(cls, QUAD_CHECKSUMS[0] if cls is LinExpr else LIN_CHECKSUMS[0], None)
    with pytest.raises(TypeError):
        unpickle(cls, 76435576.0, None)
    with pytest.raises(OverflowError):
        unpickle(cls, 2 ** 40, None)


def test_shallow_copy_shares_lists_and_chain(x, y):
    e = chain_of(LinExpr([(1, x)]), LinExpr([(2, y)]))
    shallow = copy.copy(e)
    assert shallow.__reduce__()[2][2] is e.__reduce__()[2][2]
    e.add(y)
    assert shallow.__reduce__()[2][0] is e.__reduce__()[2][0]
    own = e.copy()
    assert own.__reduce__()[2][0] is not e.__reduce__()[2][0]


class TaggedQuadExpr(QuadExpr):
    pass


def test_subclass_instance_with_attribute(x):
    e = TaggedLinExpr([(2, x)])
    e.tag = "kept"
    value = e.__reduce__()
    assert len(value[2]) == 5 and value[2][4] == {"tag": "kept"}
    back = roundtrip(e)
    assert type(back) is TaggedLinExpr and back.tag == "kept" and back.size() == 1
    q = TaggedQuadExpr(x * x)
    q.tag = ["kept"]
    value = q.__reduce__()
    assert len(value[2]) == 6 and value[2][5] == {"tag": ["kept"]}
    back = roundtrip(q)
    assert type(back) is TaggedQuadExpr and back.tag == ["kept"] and back.size() == 1


@pytest.mark.parametrize("state, error, message", [
    (((1,), 0.0, None, []), TypeError, "Expected list, got tuple"),
    (([], 0.0, 5, []), TypeError, "Cannot convert int to vordalpy.LinExpr"),
    (([], 0.0, QuadExpr(), []), TypeError, "Cannot convert vordalpy.QuadExpr to vordalpy.LinExpr"),
    (([], "a", None, []), TypeError, None),
    (([1.0], 0.0, None, []), ValueError, "term lists of different lengths"),
    (([], 0.0, None, None), ValueError, "term lists of different lengths"),
    (([], 0.0, None), ValueError, "has 3 items, expected 4"),
    (None, TypeError, "'NoneType' object is not subscriptable"),
    ([[], 0.0, None, []], TypeError, "Expected tuple, got list"),
])
def test_refused_linexpr_states_change_nothing(state, error, message, x):
    e = LinExpr([(2, x)])
    with pytest.raises(error) as info:
        e.__setstate__(state)
    if message:
        assert message in str(info.value)
    assert lin_terms(e) == (0.0, [(2.0, x)])


@pytest.mark.parametrize("state, error, message", [
    ((5, [], None, [], []), TypeError, "Cannot convert int to vordalpy.LinExpr"),
    ((LinExpr(), [], LinExpr(), [], []), TypeError, "Cannot convert vordalpy.LinExpr to vordalpy.QuadExpr"),
    ((LinExpr(), [], None, (), []), TypeError, "Expected list, got tuple"),
    ((LinExpr(), [1.0], None, [], []), ValueError, "term lists of different lengths"),
    ((None, [], None, [], []), ValueError, "linear part without term lists"),
    ((LinExpr(), None, None, None, None), ValueError, "linear part without term lists"),
    ((LinExpr(), [], None, []), ValueError, "has 4 items, expected 5"),
])
def test_refused_quadexpr_states_change_nothing(state, error, message, x, y):
    q = QuadExpr(x)
    q.addTerms(1.0, x, y)
    before = quad_terms(q)
    with pytest.raises(error, match=message):
        q.__setstate__(state)
    assert quad_terms(q) == before


def test_none_term_lists_are_accepted_as_a_pair():
    e = LinExpr()
    e.__setstate__((None, 1.0, None, None))
    assert e.__reduce__()[1][2] == (None, 1.0, None, None)


def test_a_chain_back_to_the_object_is_refused(x):
    a, b = LinExpr([(1, x)]), LinExpr()
    chain_of(a, b)
    with pytest.raises(ValueError, match="loops back"):
        b.__setstate__(([], 0.0, a, []))
    with pytest.raises(ValueError, match="loops back"):
        a.__setstate__(([], 0.0, a, []))
    assert lin_terms(b) == (0.0, []) and not b._is_nested()


def test_a_pickled_loop_is_refused_on_load(x):
    a, b = LinExpr([(1, x)]), LinExpr()
    chain_of(a, b)
    b.__init__(a)  # b's continuation is now b itself
    data = pickle.dumps(b)
    with pytest.raises(ValueError, match="loops back"):
        pickle.loads(data)


@pytest.mark.parametrize("cls", [int, object, QuadExpr, "LinExpr"])
def test_reconstructor_refuses_other_types(cls):
    with pytest.raises(TypeError, match="subclass"):
        vordalpy.__pyx_unpickle_LinExpr(cls, LIN_CHECKSUMS[0], None)


def test_reconstructor_accepts_keywords_and_says_it_is_unsafe():
    e = vordalpy.__pyx_unpickle_LinExpr(type=TaggedLinExpr, checksum=LIN_CHECKSUMS[0], state=([], 2.0, None, []))
    assert type(e) is TaggedLinExpr and e.getConstant() == 2.0
    for fn in (vordalpy.__pyx_unpickle_LinExpr, vordalpy.__pyx_unpickle_QuadExpr):
        assert "untrusted" in fn.__doc__
        assert fn.__self__ is None
