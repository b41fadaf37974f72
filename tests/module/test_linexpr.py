"""LinExpr: construction, the continuation chain, editing, queries and text."""
import copy
import gc
import math
import weakref

import pytest

import vordalpy
from vordalpy import LinExpr
from expr_support import StandInVar, chain_of, invalid, lin_terms
from expr_support import standins, x, y  # noqa: F401  (fixtures)

pytestmark = pytest.mark.usefixtures("standins")

inf, nan = math.inf, math.nan



def lin_state(constant, coeffs, vs):
    """An expression with exactly these fields, past the constructor's checks."""
    e = LinExpr()
    e.__setstate__((coeffs, constant, None, vs))
    return e


def many_vars(n):
    return [StandInVar("v%d" % i, i) for i in range(n)]


# ------------------------------------------------------------- construction --

@pytest.mark.parametrize("make, constant, terms", [
    (lambda x, y: LinExpr(), 0.0, []),
    (lambda x, y: LinExpr(None), 0.0, []),
    (lambda x, y: LinExpr(0), 0.0, []),
    (lambda x, y: LinExpr(0.0), 0.0, []),
    (lambda x, y: LinExpr(False), 0.0, []),
    (lambda x, y: LinExpr(2), 2.0, []),
    (lambda x, y: LinExpr(inf), inf, []),
    (lambda x, y: LinExpr(x), 0.0, [(1.0, "x")]),
    (lambda x, y: LinExpr([(2, x), (3, y)]), 0.0, [(2.0, "x"), (3.0, "y")]),
    (lambda x, y: LinExpr([(2, x, "ignored")]), 0.0, [(2.0, "x")]),
    (lambda x, y: LinExpr((c, v) for c, v in [(4, y)]), 0.0, [(4.0, "y")]),
    (lambda x, y: LinExpr([]), 0.0, []),
    (lambda x, y: LinExpr([1, 2], [x, y]), 0.0, [(1.0, "x"), (2.0, "y")]),
    (lambda x, y: LinExpr(inf, x), 0.0, [(inf, "x")]),
    (lambda x, y: LinExpr(arg1=3, arg2=y), 0.0, [(3.0, "y")]),
    (lambda x, y: LinExpr(LinExpr([(2, x)])), 0.0, [(2.0, "x")]),
])
def test_constructor_inputs(make, constant, terms, x, y):
    e = make(x, y)
    got_constant, got_terms = lin_terms(e)
    assert got_constant == constant
    assert [(c, v.VarName) for c, v in got_terms] == terms
    assert all(type(c) is float for c, _ in got_terms)


def test_nan_coefficient_with_a_single_var_is_stored_unchecked(x):
    assert math.isnan(LinExpr(nan, x).getCoeff(0))


def test_copy_constructor_copies_lists_and_shares_chain(x, y):
    chained = LinExpr([(1.0, v) for v in many_vars(199)]) + x
    copied = LinExpr(chained)
    assert copied._is_nested()
    copied.add(y)
    assert chained.size() == 200 and copied.size() == 201


VORDAL = "VordalError"


@pytest.mark.parametrize("args, error, message", [
    (lambda x, y: (nan,), VORDAL, "Constant is Nan"),
    (lambda x, y: ([(2, 5)],), VORDAL, "Second tuple member should be a Var"),
    (lambda x, y: ([("a", 5)],), VORDAL, "Second tuple member should be a Var"),  # variable first
    (lambda x, y: ([(nan, x)],), VORDAL, "Coefficient is Nan or Inf"),
    (lambda x, y: ([(-inf, x)],), VORDAL, "Coefficient is Nan or Inf"),
    (lambda x, y: ([("a", x)],), TypeError, None),  # the number test raises its own error
    (lambda x, y: ("ab",), IndexError, None),        # a text is a sequence of (bad) pairs
    (lambda x, y: ([1], [x, y]), VORDAL, "Linear expression arguments of different length"),
    (lambda x, y: ([inf, 1], [x, y]), VORDAL, "Coefficient is Nan or Inf"),
    (lambda x, y: ([1, 2], [x, 3]), VORDAL, "Second argument should be a list of Var"),
    (lambda x, y: ([nan, 1], [x, 3]), VORDAL, "Coefficient is Nan or Inf"),  # coefficients first
    (lambda x, y: (["a", 1], [x, y]), ValueError, None),  # float() failure propagates
    (lambda x, y: (1, 2), TypeError, None),                # no len()
    (lambda x, y: (object(),), TypeError, None),
    (lambda x, y: (1, 2, 3), TypeError, None),
])
def test_constructor_refusals(args, error, message, x, y):
    if error == VORDAL:
        with invalid(message):
            LinExpr(*args(x, y))
    else:
        with pytest.raises(error):
            LinExpr(*args(x, y))


def test_failed_reinit_keeps_the_expression(x, y):
    e = LinExpr([(2, x)])
    e.addConstant(1)
    before = lin_terms(e)
    with invalid("Second tuple member should be a Var"):
        e.__init__([(1, y), (1, 5)])
    assert lin_terms(e) == before


# -------------------------------------------------------- continuation chain --

@pytest.mark.parametrize("own_terms, nested", [(198, False), (199, True)])
def test_sum_wraps_at_200_own_terms(own_terms, nested, x, capsys):
    e = LinExpr([(1.0, v) for v in many_vars(own_terms)])
    result = e + x
    assert result._is_nested() is nested
    assert e.size() == own_terms  # the operand is untouched
    result._dbgprint()
    if nested:
        assert capsys.readouterr().out == (
            "<DBGLinExpr len=0 const=0.000000\n  |  <DBGLinExpr 200 const=0.000000> >\n")
    else:
        assert capsys.readouterr().out == "<DBGLinExpr len=199 const=0.000000>\n"


def test_450_additions_build_two_nodes_then_flatten_in_order(capsys):
    vs = many_vars(450)
    e = LinExpr()
    for v in vs:
        e = e + v
    assert e._is_nested()
    e._dbgprint()
    assert capsys.readouterr().out == (
        "<DBGLinExpr len=50 const=0.000000\n"
        "  |  <DBGLinExpr 200 const=0.000000>\n"
        "  |  <DBGLinExpr 200 const=0.000000> >\n")
    e._flatten()
    assert not e._is_nested()
    e._dbgprint()
    assert capsys.readouterr().out == "<DBGLinExpr len=450 const=0.000000>\n"
    assert [e.getVar(i) for i in range(450)] == vs


def test_450_in_place_additions_stay_flat():
    e = LinExpr()
    for v in many_vars(450):
        e.add(v)
    assert not e._is_nested() and e.size() == 450


def test_chain_constants_are_summed_deepest_first(x, y):
    e = chain_of(LinExpr([(1, x)]), LinExpr(2), LinExpr([(3, y)]))
    e.addConstant(0.5)
    assert lin_terms(e) == (2.5, [(3.0, y), (1.0, x)])


def test_flattening_a_copy_leaves_the_source_chained(x):
    vs = many_vars(450)
    e = LinExpr()
    for v in vs:
        e = e + v
    e = e + 7
    c = e.copy()
    assert c._is_nested()
    c._flatten()
    assert e._is_nested()
    assert lin_terms(c) == lin_terms(e)


def test_clear_and_copy(x):
    chained = LinExpr([(1.0, v) for v in many_vars(199)]) + x
    chained.clear()
    assert not chained._is_nested() and lin_terms(chained) == (0.0, [])

    class Sub(LinExpr):
        pass

    s = Sub([(2, x)])
    c = s.copy()
    assert type(c) is LinExpr and lin_terms(c) == (0.0, [(2.0, x)])


def test_a_chain_that_loops_is_refused_not_followed(x):
    a, b = LinExpr([(1, x)]), LinExpr()
    chain_of(a, b)
    b.__init__(a)  # copies a's continuation, which is b itself
    for expr in (a, b):
        with pytest.raises(ValueError, match="loops back"):
            expr.size()
        with pytest.raises(ValueError, match="loops back"):
            expr._dbgprint()
    with pytest.raises(ValueError, match="loops back"):
        LinExpr().add(b)


def test_a_long_chain_is_read_and_released_without_recursion():
    front = node = LinExpr(1)
    for _ in range(100000):
        deeper = LinExpr(1)
        chain_of(node, deeper)  # built front first: each link checks one node
        node = deeper
    assert front.copy().getConstant() == 100001.0
    del front, node, deeper  # releasing 100 000 nested nodes must not exhaust the C stack


# ------------------------------------------------------------------- editing --

def test_add_forms(x, y):
    f = LinExpr([(1, y)])
    f.addConstant(1.5)
    e = LinExpr()
    e.add(x, 2)
    e.add(f, 2)
    e.add(3)
    e.add(x, mult=-1)
    assert lin_terms(e) == (6.0, [(2.0, x), (2.0, y), (-1.0, x)])
    e.add(e)
    assert lin_terms(e) == (12.0, [(2.0, x), (2.0, y), (-1.0, x)] * 2)


def test_add_of_a_chained_expression_keeps_its_chain(x):
    chained = LinExpr([(1.0, v) for v in many_vars(199)]) + x
    e = LinExpr()
    e.add(chained, 2)
    assert chained._is_nested()
    assert e.size() == 200 and e.getCoeff(-1) == 2.0


@pytest.mark.parametrize("call, message", [
    (lambda e, x: e.add(x, nan), "Coefficient is Nan or Inf"),
    (lambda e, x: e.add(x, inf), "Coefficient is Nan or Inf"),
    (lambda e, x: e.add("abc"), "Unsupported type (<class 'str'>) for LinExpr addition argument"),
    (lambda e, x: e.add(nan), "Constant is Nan"),
    (lambda e, x: e.addConstant(nan), "Constant is Nan"),
    (lambda e, x: e.addTerms(1, [x]), "Unrecognized arguments"),
    (lambda e, x: e.addTerms([1], [x, x]), "Array lengths don't match"),
    (lambda e, x: e.addTerms([1, 2], [x, 3]), "Second argument should be a list of Var"),
    (lambda e, x: e.addTerms(["a", 1], [x, x]), "First argument should be a list of floats"),
    (lambda e, x: e.addTerms([inf, "a"], [x, x]), "Coefficient is Nan or Inf"),
    (lambda e, x: e.addTerms(["a", inf], [x, x]), "First argument should be a list of floats"),
    (lambda e, x: e.addTerms(nan, x), "Coefficient is Nan or Inf"),
    (lambda e, x: e._mul("abc"), "Invalid argument to LinExpr multiplication"),
    (lambda e, x: e._mul(nan), "Multiplier is Nan or Inf"),
    (lambda e, x: e._mul(-inf), "Multiplier is Nan or Inf"),
])
def test_refused_edits_leave_the_expression_unchanged(call, message, x, y):
    e = LinExpr([(2, x), (3, y)])
    e.addConstant(1)
    before = lin_terms(e)
    with invalid(message):
        call(e, x)
    assert lin_terms(e) == before


def test_add_constant_and_add_terms(x, y):
    e = LinExpr()
    e.addConstant(inf)
    e.addTerms(2, x)
    e.addTerms([], [])
    e.addTerms(newcoeffs=(3, "4"), newvars=iter([y, x]))
    assert lin_terms(e) == (inf, [(2.0, x), (3.0, y), (4.0, x)])


def test_mul_scales_in_place(x, y):
    e = LinExpr([(2, x), (-1, y)])
    e.addConstant(3)
    e._mul(2)
    assert lin_terms(e) == (6.0, [(4.0, x), (-2.0, y)])
    e._mul(0)
    assert lin_terms(e) == (0.0, [(0.0, x), (-0.0, y)])


def test_mul_by_one_keeps_a_chain(x):
    chained = LinExpr([(1.0, v) for v in many_vars(199)]) + x
    chained._mul(1.0)
    assert chained._is_nested()
    chained._mul(2)
    assert not chained._is_nested() and chained.getCoeff(-1) == 2.0


def test_normalize_merges_and_cancels(x, y):
    # Terms merge by variable, not by column number: another handle with
    # x's column number (another model's variable) stays a term of its own.
    twin = StandInVar("x-twin", x._colno)
    e = LinExpr([(1, x), (2, y), (3, x), (-2, y), (0.5, twin)])
    e.addConstant(7)
    e._normalize()
    assert lin_terms(e) == (7.0, [(4.0, x), (0.5, twin)])


def test_normalize_drops_zeros_and_keeps_nan(x, y):
    e = lin_state(0.0, [0.0, nan, -0.0], [x, y, StandInVar("z", 2)])
    e._normalize()
    assert e.size() == 1 and e.getVar(0) is y and math.isnan(e.getCoeff(0))


def test_normalize_leaves_a_shallow_copy_intact(x):
    e = LinExpr([(1, x), (2, x)])
    shared = copy.copy(e)
    e._normalize()
    assert lin_terms(shared) == (0.0, [(1.0, x), (2.0, x)])


@pytest.mark.parametrize("which, remaining", [
    (0, ["y", "x", "z"]),
    (-1, ["x", "y", "x"]),
    (True, ["x", "x", "z"]),
    ("x", ["y", "z"]),
    ("text", ["x", "y", "x", "z"]),
    (2.0, ["x", "y", "x", "z"]),
])
def test_remove(which, remaining, x, y):
    z = StandInVar("z", 2)
    e = LinExpr([(1, x), (2, y), (3, x), (4, z)])
    e.remove(x if which == "x" else which)
    assert [e.getVar(i).VarName for i in range(e.size())] == remaining


def test_remove_out_of_range_changes_nothing(x):
    e = LinExpr([(1, x)])
    with pytest.raises(IndexError):
        e.remove(1)
    with pytest.raises(IndexError):
        e.remove(10 ** 30)
    assert lin_terms(e) == (0.0, [(1.0, x)])


# ------------------------------------------------------------------- queries --

def test_indexed_queries(x, y):
    e = LinExpr([(2, x), (3, y)])
    assert (e.getCoeff(-1), e.getVar(-1), e.getVar(0)) == (3.0, y, x)
    assert e.getCoeff(slice(0, 1)) == [2.0]
    with pytest.raises(IndexError):
        e.getCoeff(e.size())
    with pytest.raises(TypeError):
        e.getVar("0")


def test_get_value(x, y):
    e = LinExpr([(2, x), (3, y), (1, x)])
    e.addConstant(0.5)
    assert e.getValue() == 0.5 + 4.0 + 9.0 + 2.0
    assert LinExpr(4).getValue() == 4.0
    with pytest.raises(AttributeError, match="Unable to retrieve attribute 'X'"):
        LinExpr(StandInVar("u", 3)).getValue()


# --------------------------------------------------------------------- text --

@pytest.mark.parametrize("make, text", [
    (lambda x, y: LinExpr(), "0.0"),
    (lambda x, y: LinExpr(5), "5.0"),
    (lambda x, y: LinExpr(1e20), "1e+20"),
    (lambda x, y: LinExpr([1, 2], [x, y]), "x + 2.0 y"),
    (lambda x, y: lin_state(3.0, [1.0, 2.0], [x, y]), "3.0 + x + 2.0 y"),
    (lambda x, y: lin_state(0.0, [1.0, -2.0], [x, y]), "x + -2.0 y"),
    (lambda x, y: lin_state(-0.0, [1.0], [x]), "x"),
    (lambda x, y: lin_state(-0.0, [], []), "0.0"),
    (lambda x, y: lin_state(nan, [1.0], [x]), "nan + x"),
    (lambda x, y: lin_state(0.0, [nan, 1], [x, y]), "nan x + y"),
    (lambda x, y: lin_state(-inf, [0.5], [x]), "-inf + 0.5 x"),
    (lambda x, y: LinExpr([1, 1], [StandInVar("u", -1), StandInVar("r", -2)]),
     "<vordal.Var *Awaiting Model Update*> + <vordal.Var *Removed*>"),
    (lambda x, y: LinExpr([1], [StandInVar("p", -5)]), "<vordal.Var p>"),
])
def test_text(make, text, x, y):
    e = make(x, y)
    assert str(e) == text
    assert repr(e) == "<vordal.LinExpr: %s>" % text


def test_text_comes_from_a_subclass_override(x):
    class Named(LinExpr):
        def _asprettystring(self):
            return "custom"

    assert (str(Named(x)), repr(Named(x))) == ("custom", "<vordal.LinExpr: custom>")


# --------------------------------------------------------------- the type --

def test_type_properties(x):
    e = LinExpr(x)
    with pytest.raises(TypeError):
        hash(e)
    assert LinExpr.__hash__ is None
    assert bool(LinExpr()) is True
    with pytest.raises(TypeError):
        iter(e)
    for field in ("_constant", "_coeffs", "_vars", "_continue"):
        assert not hasattr(e, field)

    class Sub(LinExpr):
        pass

    s = Sub(x)
    s.tag = 1
    assert s.__dict__ == {"tag": 1} and s.size() == 1


def test_an_uninitialised_object_is_refused_not_crashed(x):
    e = LinExpr.__new__(LinExpr)
    with pytest.raises(TypeError, match="not initialized"):
        e.size()
    with pytest.raises(TypeError, match="not initialized"):
        e.add(x)


def test_lists_of_different_length_are_refused_not_overrun(x):
    e = LinExpr([(1, x)])
    shared = copy.copy(e)  # shares both lists with e
    e._mul(2)              # e now has its own coefficient list
    e.add(x)               # ... and grows the variable list it still shares
    for read in (shared.size, shared.getValue, shared._asprettystring, shared._normalize):
        with pytest.raises(ValueError, match="different lengths"):
            read()


def test_cycles_through_expressions_are_collected(x):
    class Sub(LinExpr):
        pass

    e = Sub(x)
    e.me = e
    e.add(StandInVar("holder", 5))
    e.getVar(1).expr = e
    ref = weakref.ref(e)
    del e
    gc.collect()
    assert ref() is None


def test_readers_follow_subclass_overrides(x):
    calls = []

    class Logged(LinExpr):
        def _flatten(self):
            calls.append("flatten")
            LinExpr._flatten(self)

    e = Logged(x)
    e.size()
    e.getValue()
    assert calls == ["flatten", "flatten"]


def test_documentation_texts():
    assert LinExpr.add.__doc__ == (
        "\n    ROUTINE:\n      add(arg1, mult=1.0)\n\n"
        "    PURPOSE:\n      Add a linear multiple of one expression into another.\n\n"
        "    ARGUMENTS:\n      arg1 (LinExpr): The expression to add\n"
        "      mult (float):   The linear multiplier\n\n"
        "    EXAMPLE:\n      expr1.add(expr2, 2.0)\n    ")
    assert LinExpr.copy.__doc__ == (
        "\n    ROUTINE:\n      copy()\n\n    PURPOSE:\n      Copy a linear expression.\n\n"
        "    EXAMPLE:\n      expr2 = expr1.copy()\n    ")
    assert LinExpr._mul.__doc__ is None
