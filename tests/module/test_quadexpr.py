"""QuadExpr: construction, chain, normalisation, editing, products, queries and text."""
import copy
import math

import pytest

import vordalpy
from vordalpy import LinExpr, QuadExpr
from expr_support import StandInVar, chain_of, invalid, quad_terms
from expr_support import standins, x, y  # noqa: F401  (fixtures)

pytestmark = pytest.mark.usefixtures("standins")

inf, nan = math.inf, math.nan



def many_vars(n):
    return [StandInVar("v%d" % i, i) for i in range(n)]


def quad(linear=None, terms=()):
    """A QuadExpr with the given linear part and (coeff, var1, var2) terms."""
    q = QuadExpr(linear)
    for c, v1, v2 in terms:
        q.addTerms(c, v1, v2)
    return q


def quad_state(linear, coeffs, vars1, vars2):
    """A QuadExpr with exactly these fields, past the editing checks."""
    q = QuadExpr()
    q.__setstate__((linear, coeffs, None, vars1, vars2))
    return q


# ------------------------------------------------------------- construction --

def test_construction(x, y):
    assert quad_terms(QuadExpr()) == ((0.0, []), [])
    assert quad_terms(QuadExpr(2.5)) == ((2.5, []), [])
    assert quad_terms(QuadExpr(expr=x)) == ((0.0, [(1.0, x)]), [])
    source = LinExpr([(2, y)])
    q = QuadExpr(source)
    assert q.getLinExpr() is not source and quad_terms(q) == ((0.0, [(2.0, y)]), [])
    with invalid("Constant is Nan"):
        QuadExpr(nan)
    with invalid("Second tuple member should be a Var"):
        QuadExpr([(1, 2)])


def test_copy_owns_its_linear_part_and_lists(x, y):
    q = quad(x, [(2.0, x, y)])
    c = QuadExpr(q)
    assert c.getLinExpr() is not q.getLinExpr()
    c.addTerms(1.0, y, y)
    c.getLinExpr().add(y)
    assert quad_terms(q) == ((0.0, [(1.0, x)]), [(2.0, x, y)])

    class Sub(QuadExpr):
        pass

    assert type(Sub(q).copy()) is QuadExpr


def test_failed_reinit_keeps_the_expression(x):
    q = quad(x, [(2.0, x, x)])
    with invalid("Constant is Nan"):
        q.__init__(nan)
    assert quad_terms(q) == ((0.0, [(1.0, x)]), [(2.0, x, x)])


# -------------------------------------------------------- continuation chain --

def squares(vs):
    q = QuadExpr()
    for v in vs:
        q = q + quad(terms=[(1.0, v, v)])
    return q


def own_terms(q):
    """Number of quadratic terms a node holds itself, read from its state."""
    return len(q.__reduce__()[2][1])


def next_node(q):
    return q.__reduce__()[2][2]


def test_450_squares_chain_and_flatten_in_order():
    vs = many_vars(450)
    q = squares(vs)
    assert own_terms(q) == 50
    assert own_terms(next_node(q)) == 200 and own_terms(next_node(next_node(q))) == 200
    assert next_node(next_node(next_node(q))) is None
    assert q.size() == 450
    assert [q.getVar1(i) for i in range(450)] == vs


@pytest.mark.parametrize("own_terms, nested", [(198, False), (199, True)])
def test_sum_wraps_at_200_quadratic_terms(own_terms, nested, x):
    vs = many_vars(own_terms)
    q = QuadExpr()
    q.addTerms([1.0] * own_terms, vs, vs)
    result = q + quad(terms=[(1.0, x, x)])
    assert (next_node(result) is not None) is nested
    assert result.size() == own_terms + 1 and q.size() == own_terms


def test_sum_wraps_at_200_linear_terms():
    q = QuadExpr()
    for v in many_vars(200):
        q = q + v
    assert next_node(q) is not None
    assert q.size() == 0 and q.getLinExpr().size() == 200


def test_flatten_joins_deepest_first(x, y):
    z = StandInVar("z", 2)
    a = quad(LinExpr([(1, x)]), [(1.0, x, x)])
    b = quad(LinExpr(2), [(2.0, y, y)])
    c = quad(LinExpr([(3, z)]), [(3.0, z, z)])
    front = chain_of(a, b, c)
    assert quad_terms(front) == ((2.0, [(3.0, z), (1.0, x)]), [(3.0, z, z), (2.0, y, y), (1.0, x, x)])


def test_copy_of_a_chain_shares_it_and_leaves_it_alone(x, y):
    front = chain_of(quad(terms=[(1.0, x, x)]), quad(terms=[(2.0, y, y)]))
    c = front.copy()
    c.addTerms(5.0, x, y)
    c._flatten()
    assert next_node(front) is not None
    assert quad_terms(front) == ((0.0, []), [(2.0, y, y), (1.0, x, x)])


def test_a_chain_that_loops_is_refused(x):
    a, b = quad(terms=[(1.0, x, x)]), QuadExpr()
    chain_of(a, b)
    b.__init__(a)  # copies a's continuation, which is b itself
    with pytest.raises(ValueError, match="loops back"):
        a.size()


# ----------------------------------------------------------------- normalize --

def test_normalize_orders_merges_and_cancels(x, y):
    q = quad(LinExpr([(1, x), (-1, x)]), [(1.0, y, x), (2.0, x, y), (-3.0, x, y)])
    q._normalize()
    assert quad_terms(q) == ((0.0, []), [])
    q = quad(terms=[(1.0, y, x)])
    q._normalize()
    assert quad_terms(q) == ((0.0, []), [(1.0, x, y)])


def test_normalize_keeps_the_first_position_and_nan(x, y):
    z = StandInVar("z", 2)
    q = quad_state(LinExpr(), [1.0, nan, 2.0, 0.0], [y, z, x, z], [x, z, y, x])
    q._normalize()
    assert q.size() == 2
    assert (q.getCoeff(0), q.getVar1(0), q.getVar2(0)) == (3.0, x, y)
    assert math.isnan(q.getCoeff(1)) and q.getVar1(1) is z


# ------------------------------------------------------------------- editing --

def test_add_forms(x, y):
    q = QuadExpr()
    q.add(None)
    q.add(x, 2)
    q.add(LinExpr([(1, y)]), mult=3)
    q.add(4)
    q.add(quad(x, [(1.5, x, y)]), 2.0)
    assert quad_terms(q) == ((4.0, [(2.0, x), (3.0, y), (2.0, x)]), [(3.0, x, y)])
    q.add(q)
    assert quad_terms(q) == ((8.0, [(2.0, x), (3.0, y), (2.0, x)] * 2), [(3.0, x, y)] * 2)


def test_add_of_a_chained_expression_keeps_its_chain(x, y):
    chained = chain_of(quad(x, [(1.0, x, x)]), quad(y, [(2.0, y, y)]))
    q = QuadExpr()
    q.add(chained, 2.0)
    assert next_node(chained) is not None
    assert quad_terms(q) == ((0.0, [(2.0, y), (2.0, x)]), [(4.0, y, y), (2.0, x, x)])


def test_add_terms(x, y):
    q = QuadExpr()
    q.addTerms([], [], [])
    q.addTerms([2, 3], [x, y], [y, y])
    q.addTerms(coeffs=1, vars=x)
    q.addTerms(4, x, vars2=x)
    assert quad_terms(q) == ((0.0, [(1.0, x)]), [(2.0, x, y), (3.0, y, y), (4.0, x, x)])
    assert all(type(q.getCoeff(i)) is float for i in range(q.size()))


@pytest.mark.parametrize("call, message", [
    (lambda q, x, y: q.add("abc"), "Invalid argument to QuadExpr addition"),
    (lambda q, x, y: q.add([x]), "Invalid argument to QuadExpr addition"),
    (lambda q, x, y: q.add(x, nan), "Coefficient is Nan or Inf"),
    (lambda q, x, y: q.addConstant(nan), "Constant is Nan"),
    (lambda q, x, y: q.addTerms([1.0], [x], [x, y]), "Array lengths don't match"),
    (lambda q, x, y: q.addTerms([1.0, 2.0], [x], [x]), "Array lengths don't match"),
    (lambda q, x, y: q.addTerms(inf, x, y), "Coefficient is Nan or Inf"),
    (lambda q, x, y: q.addTerms([1], [5], [x]), "Second argument should be a list of Var"),
    (lambda q, x, y: q.addTerms([1], [x], [5]), "Third argument should be a list of Var"),
    (lambda q, x, y: q.addTerms([nan], [5], [x]), "Second argument should be a list of Var"),
    (lambda q, x, y: q.addTerms([1, nan], [x, y], [y, x]), "Coefficient is Nan or Inf"),
    (lambda q, x, y: q.addTerms([1], [5]), "Second argument should be a list of Var"),
    (lambda q, x, y: q._mul(nan), "Constant is Nan"),
    (lambda q, x, y: q._mul(inf), "Multiplier is Nan or Inf"),
    (lambda q, x, y: q._mul(x), "Invalid argument to QuadExpr multiplication"),
    (lambda q, x, y: q._mul(LinExpr(x)), "Invalid argument to QuadExpr multiplication"),
    (lambda q, x, y: q._mul(QuadExpr(2)), "Invalid argument to QuadExpr multiplication"),
])
def test_refused_edits_leave_the_expression_unchanged(call, message, x, y):
    q = quad(LinExpr([(2, x)]), [(1.0, x, y)])
    q.addConstant(1)
    before = quad_terms(q)
    with invalid(message):
        call(q, x, y)
    assert quad_terms(q) == before


@pytest.mark.parametrize("call, error", [
    (lambda q, x, y: q.addTerms(["a"], [x], [y]), ValueError),
    (lambda q, x, y: q.addTerms(1, x, [y]), TypeError),
    (lambda q, x, y: q.remove(3), IndexError),
])
def test_platform_errors_leave_the_expression_unchanged(call, error, x, y):
    q = quad(LinExpr([(2, x)]), [(1.0, x, y)])
    before = quad_terms(q)
    with pytest.raises(error):
        call(q, x, y)
    assert quad_terms(q) == before


# -------------------------------------------------------------------- _mul --

def lin(constant, *terms):
    e = LinExpr(list(terms))
    e.addConstant(constant)
    return e


@pytest.mark.parametrize("make, factor, linear, terms", [
    (lambda x, y: QuadExpr(lin(3, (2, y))), lambda x, y: x, (0.0, [(3.0, "x")]), [(2.0, "y", "x")]),
    (lambda x, y: QuadExpr(lin(0, (2, y))), lambda x, y: x, (0.0, []), [(2.0, "y", "x")]),
    (lambda x, y: QuadExpr(lin(1, (1, x))), lambda x, y: lin(2, (1, y)),
     (2.0, [(2.0, "x"), (1.0, "y")]), [(1.0, "x", "y")]),
    (lambda x, y: QuadExpr(lin(0, (1, x))), lambda x, y: lin(2, (1, y)), (0.0, [(2.0, "x")]), [(1.0, "x", "y")]),
    (lambda x, y: QuadExpr(lin(3)), lambda x, y: lin(0, (1, x), (2, y)),
     (0.0, [(3.0, "x"), (6.0, "y")]), []),
    (lambda x, y: QuadExpr(lin(2, (1, x))), lambda x, y: 2, (4.0, [(2.0, "x")]), []),
    (lambda x, y: quad(lin(1), [(3.0, x, y)]), lambda x, y: -0.5, (-0.5, []), [(-1.5, "x", "y")]),
    (lambda x, y: QuadExpr(x), lambda x, y: y, (0.0, []), [(1.0, "x", "y")]),
])
def test_mul(make, factor, linear, terms, x, y):
    q = make(x, y)
    q._mul(factor(x, y))
    (constant, lterms), qterms = quad_terms(q)
    assert (constant, [(c, v.VarName) for c, v in lterms]) == linear
    assert [(c, a.VarName, b.VarName) for c, a, b in qterms] == terms


def test_mul_by_its_own_linear_part_squares_it(x):
    q = QuadExpr(lin(1, (1, x)))
    q._mul(q.getLinExpr())
    assert quad_terms(q) == ((1.0, [(1.0, x), (1.0, x)]), [(1.0, x, x)])


def test_mul_by_a_chained_linexpr_keeps_its_chain(x, y):
    chained = chain_of(lin(0, (1, x)), lin(1, (1, y)))
    q = QuadExpr(x)
    q._mul(chained)
    assert chained._is_nested()
    assert quad_terms(q) == ((0.0, [(1.0, x)]), [(1.0, x, y), (1.0, x, x)])


def test_mul_with_a_nan_constant_keeps_the_term(x):
    linear = LinExpr()
    linear.__setstate__(([], nan, None, []))
    q = QuadExpr()
    q.__setstate__((linear, [], None, [], []))
    q._mul(x)
    assert math.isnan(q.getLinExpr().getCoeff(0)) and q.getLinExpr().getConstant() == 0.0


# ------------------------------------------------------------ remove, clear --

def test_remove(x, y):
    q = quad(lin(1, (1, x), (1, y)), [(1.0, x, x), (1.0, x, y), (2.0, y, y)])
    q.remove("text")
    q.remove(2.0)
    assert q.size() == 3
    q.remove(-1)
    assert [(q.getVar1(i), q.getVar2(i)) for i in range(q.size())] == [(x, x), (x, y)]
    q.remove(x)
    assert quad_terms(q) == ((1.0, [(1.0, y)]), [])


def test_clear_empties_the_linear_part_in_place(x, y):
    q = quad(lin(2, (1, x)), [(1.0, x, y)])
    linear = q.getLinExpr()
    q.clear()
    assert q.getLinExpr() is linear
    assert quad_terms(q) == ((0.0, []), [])


# ------------------------------------------------------------------- queries --

def test_queries(x, y):
    front = chain_of(quad(x, [(1.0, x, x)]), quad(terms=[(2.0, x, y)]))
    assert front.size() == 2
    assert next_node(front) is None  # reading flattened it
    linear = front.getLinExpr()
    assert front.getLinExpr() is linear
    linear.add(y)
    assert quad_terms(front)[0] == (0.0, [(1.0, x), (1.0, y)])
    assert (front.getCoeff(-1), front.getVar1(-1), front.getVar2(-1)) == (1.0, x, x)
    assert front.getCoeff(slice(0, 1)) == [2.0]
    with pytest.raises(IndexError):
        front.getVar1(front.size())
    with pytest.raises(TypeError):
        front.getVar2("0")


def test_get_value(x, y):
    q = quad(lin(0.5, (1, x)), [(2.0, x, y), (1.0, y, y)])
    assert q.getValue() == 0.5 + 2.0 + (2.0 * 2.0) * 3.0 + 9.0
    assert QuadExpr(4).getValue() == 4.0
    with pytest.raises(AttributeError, match="Unable to retrieve attribute 'X'"):
        quad(terms=[(1.0, x, StandInVar("u", 3))]).getValue()


@pytest.mark.parametrize("make, text", [
    (lambda x, y: quad(lin(1, (2, x)), [(3.0, x, x), (-1.0, x, y)]), "1.0 + 2.0 x + [ 3.0 x ^ 2 + -1.0 x * y ]"),
    (lambda x, y: quad(terms=[(1.0, x, y)]), "0.0 + [ x * y ]"),
    (lambda x, y: QuadExpr(lin(0, (1, x), (-2, y))), "x + -2.0 y"),
    (lambda x, y: quad_state(LinExpr(), [1, 2], [x, y], [x, x]), "0.0 + [ x ^ 2 + 2 y * x ]"),
    (lambda x, y: quad(terms=[(1.0, StandInVar("u", -1), StandInVar("r", -2))]),
     "0.0 + [ <vordal.Var *Awaiting Model Update*> * <vordal.Var *Removed*> ]"),
    (lambda x, y: quad(StandInVar("u", -1), [(1.0, StandInVar("u", -1), StandInVar("u", -1))]),
     "<vordal.Var *Awaiting Model Update*> + [ <vordal.Var *Awaiting Model Update*> ^ 2 ]"),
])
def test_text(make, text, x, y):
    q = make(x, y)
    assert str(q) == text
    assert repr(q) == "<vordal.QuadExpr: %s>" % text


def test_text_after_normalize_keeps_the_product_sign(x, y):
    q = quad(terms=[(2.0, y, x)])
    q._normalize()
    assert str(q) == "0.0 + [ 2.0 x * y ]"


# --------------------------------------------------------------- the type --

def test_type_properties(x):
    q = QuadExpr(x)
    with pytest.raises(TypeError):
        hash(q)
    assert bool(QuadExpr()) is True
    assert QuadExpr.__doc__ is None
    for field in ("_QuadExpr__linexpr", "__linexpr", "_coeffs", "_vars1", "_vars2", "_continue"):
        assert not hasattr(q, field)
    with pytest.raises(TypeError, match="not initialized"):
        QuadExpr.__new__(QuadExpr).size()


def test_lists_of_different_length_are_refused_not_overrun(x, y):
    q = quad(terms=[(1.0, x, y)])
    shared = copy.copy(q)   # shares the three lists with q
    q._mul(2)               # q gets its own coefficient list ...
    q.addTerms(1.0, y, y)   # ... and grows the variable lists it still shares
    for read in (shared.size, shared.getValue, shared._asprettystring, shared._normalize):
        with pytest.raises(ValueError, match="different lengths"):
            read()


def test_documentation_texts():
    assert QuadExpr.addTerms.__doc__.startswith(
        "\n    ROUTINE:\n      addTerms(coeffs, vars)\n      addTerms(coeffs, vars, vars2)\n\n"
        "    PURPOSE:\n      Add a list of terms, either linear or quadratic, into a quadratic\n"
        "      expression.\n\n    ARGUMENTS:\n")
    assert QuadExpr.getLinExpr.__doc__.startswith(
        "\n    ROUTINE:\n      getLinExpr()\n\n    PURPOSE:\n"
        "      Return the linear portion of a quadration expression (as a LinExpr\n      object).\n\n")
    assert QuadExpr.clear.__doc__ == (
        "\n    ROUTINE:\n      clear()\n\n    PURPOSE:\n      Set a linear expression to zero.\n\n"
        "    EXAMPLE:\n      expr.clear()\n    ")
    assert QuadExpr._mul.__doc__ is None
