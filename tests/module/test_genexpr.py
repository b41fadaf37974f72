"""General expressions: what max_, min_, abs_, and_, or_ and norm remember,
their texts, the refused comparisons, and which general-constraint adder
each one calls when the model adds it."""
import pytest

import vordalpy
from vordalpy import (VDL, GenExpr, GenExprAbs, GenExprAnd, GenExprMax, GenExprMin, GenExprNorm, GenExprOr, LinExpr,
                      TempConstr, VordalError, abs_, all_, and_, any_, max_, min_, norm, or_, tupledict)

ASSIGNMENT_ONLY = "General expressions can only be the right hand side part of an assignment to a single variable"


@pytest.fixture
def v(model):
    """Four placed variables named a, b, c, d."""
    variables = [model.addVar(name=name) for name in "abcd"]
    model.update()
    return variables


@pytest.mark.parametrize("make, kind, argvars, constant", [
    (lambda a, b, c, d: max_(a, [b, c], (d,)), GenExprMax, lambda a, b, c, d: [a, b, c, d], None),
    (lambda a, b, c, d: max_([a, b], constant=3), GenExprMax, lambda a, b, c, d: [a, b], 3),
    (lambda a, b, c, d: min_(a, 2.5), GenExprMin, lambda a, b, c, d: [a, 2.5], None),
    (lambda a, b, c, d: min_((x for x in (c, d)), constant=-1.5), GenExprMin, lambda a, b, c, d: [c, d], -1.5),
    (lambda a, b, c, d: max_(), GenExprMax, lambda a, b, c, d: [], None),
    (lambda a, b, c, d: and_(tupledict({(2, 1): b, (1, 2): a})), GenExprAnd, lambda a, b, c, d: [b, a], None),
    (lambda a, b, c, d: and_(a, [[b]]), GenExprAnd, lambda a, b, c, d: [a, [b]], None),  # one level only
    (lambda a, b, c, d: or_(a, b, [c]), GenExprOr, lambda a, b, c, d: [a, b, c], None),
    (lambda a, b, c, d: all_(a, b), GenExprAnd, lambda a, b, c, d: [a, b], None),
    (lambda a, b, c, d: any_(), GenExprOr, lambda a, b, c, d: [], None),
])
def test_arguments_are_flattened(v, make, kind, argvars, constant):
    e = make(*v)
    assert type(e) is kind and e.argvars == argvars(*v)
    if kind in (GenExprMax, GenExprMin):
        assert e.constant == constant


def test_abs_and_norm_keep_their_argument_itself(v):
    td = tupledict({0: v[0], 1: v[1]})
    assert abs_(v[0]).argvar is v[0]
    assert norm(td, 2).argvars is td and norm(td, 2).which == 2
    listed = [v[0], v[1]]
    assert norm(argvars=listed, which=1.0).argvars is listed


@pytest.mark.parametrize("make, text", [
    (lambda a, b: abs_(a), "<vordal.GenExprAbs: (<vordal.Var a>)>"),
    (lambda a, b: and_(a, b), "<vordal.GenExprAnd: ([<vordal.Var a>, <vordal.Var b>])>"),
    (lambda a, b: or_(a), "<vordal.GenExprOr: ([<vordal.Var a>])>"),
    (lambda a, b: max_(a, 2), "<vordal.GenExprMax: ([<vordal.Var a>, 2]), constant=None>"),
    (lambda a, b: min_(b, constant=3.5), "<vordal.GenExprMin: ([<vordal.Var b>]), constant=3.5>"),
    (lambda a, b: norm([a, b], 1.0), "<vordal.GenExprNorm-1.0: ([<vordal.Var a>, <vordal.Var b>])>"),
])
def test_texts(v, make, text):
    assert repr(make(v[0], v[1])) == text


def test_texts_read_the_attributes_when_made(v):
    e = max_(v[0])
    e.constant = 7
    assert repr(e) == "<vordal.GenExprMax: ([<vordal.Var a>]), constant=7>"


class RecordingModel:
    """Answers every general-constraint adder with a record of the call."""

    def __getattr__(self, name):
        if not name.startswith("addGenConstr"):
            raise AttributeError(name)
        return lambda *args, **kwargs: (name, args, kwargs)


@pytest.mark.parametrize("make, adder, args", [
    (lambda a, b, c: abs_(b), "addGenConstrAbs", lambda a, b, c: (a, b, "n")),
    (lambda a, b, c: and_(b, c), "addGenConstrAnd", lambda a, b, c: (a, [b, c], "n")),
    (lambda a, b, c: or_([b], c), "addGenConstrOr", lambda a, b, c: (a, [b, c], "n")),
    (lambda a, b, c: max_(b, c, 1, constant=3), "addGenConstrMax", lambda a, b, c: (a, [b, c, 1], 3, "n")),
    (lambda a, b, c: max_(b), "addGenConstrMax", lambda a, b, c: (a, [b], None, "n")),
    (lambda a, b, c: min_(c, constant=-2.0), "addGenConstrMin", lambda a, b, c: (a, [c], -2.0, "n")),
    (lambda a, b, c: norm([b, c], 2), "addGenConstrNorm", lambda a, b, c: (a, [b, c], 2, "n")),
])
def test_dispatch_to_the_adders(v, make, adder, args):
    """Which adder each expression calls, with which arguments, in order.
    The adders are stand-ins: the model's own are not built yet."""
    a, b, c = v[:3]
    e = make(a, b, c)
    assert e._addAsConstr(RecordingModel(), a, name="n") == (adder, args(a, b, c), {})
    assert e._addAsConstr(model=RecordingModel(), resvar=a, name="n") == (adder, args(a, b, c), {})


def test_dispatch_reads_the_attributes_when_added(v):
    e = max_(v[1])
    e.argvars, e.constant = [v[2]], 4
    assert e._addAsConstr(RecordingModel(), v[0], "") == ("addGenConstrMax", (v[0], [v[2]], 4, ""), {})


@pytest.mark.parametrize("left", [lambda v: v[0], lambda v: LinExpr(v[0])])
def test_a_variable_equal_to_a_general_expression_is_a_pending_constraint(v, left):
    e = max_(v[1], v[2])
    tc = left(v) == e
    assert type(tc) is TempConstr and tc._sense == VDL.EQUAL and tc._rhs is e
    assert tc._lhs.size() == 1 and tc._lhs.getVar(0) is v[0] and tc._lhs.getCoeff(0) == 1.0


@pytest.mark.parametrize("compare", [
    lambda e, x: e == x, lambda e, x: e != x, lambda e, x: 3 == e, lambda e, x: e == e,
    lambda e, x: None != e,
])
def test_comparisons_are_refused(v, compare):
    with pytest.raises(VordalError) as info:
        compare(and_(v[0], v[1]), v[2])
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT and str(info.value) == ASSIGNMENT_ONLY


@pytest.mark.parametrize("cls", [GenExpr, GenExprAbs, GenExprAnd, GenExprOr, GenExprMax, GenExprMin, GenExprNorm])
def test_general_expressions_are_unhashable(cls):
    e = cls.__new__(cls)
    with pytest.raises(TypeError, match="unhashable"):
        {e}


@pytest.mark.parametrize("call", [
    lambda x: abs_(x, x), lambda x: abs_(argvar=x), lambda x: abs_(),
    lambda x: and_(x, constant=1), lambda x: or_(x, name="n"), lambda x: max_(x, bound=1),
    lambda x: min_(x, x, 3, 4, 5, consts=1), lambda x: norm([x]), lambda x: norm([x], 1, 2),
])
def test_argument_refusals(v, call):
    with pytest.raises(TypeError):
        call(v[0])


@pytest.mark.parametrize("function, doc", [
    (abs_, "Return expression for the absolute value of argvar"), (and_, "Return expression for logical 'and' "),
    (or_, "Return expression for logical 'or' "), (max_, "Return expression for maximum"),
    (min_, "Return expression for minimum"), (norm, "Return expression for norm of a vector"),
])
def test_docstrings(function, doc):
    assert function.__doc__ == doc


def test_not_iterable_arguments_are_kept_whole():
    assert vordalpy._special_gcargs_concat(1, "ab", None, range(2)) == [1, "a", "b", None, 0, 1]


@pytest.mark.skipif(not hasattr(vordalpy.Model, "addGenConstrMax") or not hasattr(vordalpy.Model, "addConstr"),
                    reason="the general-constraint adders are not built on this branch")
def test_add_constr_adds_the_general_constraints(model, v):
    a, b, c, d = v
    p, q, r = (model.addVar(vtype=VDL.BINARY) for _ in range(3))
    model.update()
    for resvar, e, kind in ((a, max_(b, c, constant=3), VDL.GENCONSTR_MAX), (a, min_(b, 1.5), VDL.GENCONSTR_MIN),
                            (b, abs_(c), VDL.GENCONSTR_ABS), (d, norm([b, c], 2), VDL.GENCONSTR_NORM),
                            (p, and_(q, r), VDL.GENCONSTR_AND), (p, or_(q, r), VDL.GENCONSTR_OR)):
        constr = model.addConstr(resvar == e, name="g")
        model.update()
        assert constr.GenConstrType == kind and constr.GenConstrName == "g"
    assert model.NumGenConstrs == 6
