"""Shared pieces of the constraint front-door tests: recorders standing in for
the builders that addConstr hands a constraint to, stand-ins for the classes
of work not merged yet, and readers of stored general constraints."""
import pytest

import vordalpy
from vordalpy import LinExpr, TempConstr, Var
from vordalpy import VDL

bridge = vordalpy._bridge

INVALID_ARGUMENT = VDL.ERROR_INVALID_ARGUMENT
NOT_IN_MODEL = VDL.ERROR_NOT_IN_MODEL
INF = 1e100


class Recorder:
    """Replaces Model methods by stubs that log (name, args, kwargs)."""

    def __init__(self, monkeypatch):
        self.monkeypatch = monkeypatch
        self.calls = []

    def stub(self, *names):
        for name in names:
            def record(model, *args, _name=name, **kwargs):
                self.calls.append((_name, args, kwargs))
                return _name
            self.monkeypatch.setattr(vordalpy.Model, name, record, raising=False)
        return self


@pytest.fixture
def recorder(monkeypatch):
    return Recorder(monkeypatch)


class FakeGenExpr:
    """A general expression that records how it was asked to add itself."""

    def __init__(self):
        self.added = []

    def _addAsConstr(self, model, resvar, name=""):
        self.added.append((resvar, name))
        return "genconstr"


class FakeMatrix:
    """An operand of matrix comparisons: the difference of two is itself."""

    def __init__(self, item=None):
        self._item = item

    def __sub__(self, other):
        return self

    def __rsub__(self, other):
        return self

    def item(self):
        if self._item is None:
            raise ValueError("can only convert an array of size 1 to a Python scalar")
        return self._item


@pytest.fixture
def stand_ins(monkeypatch):
    """Binds stand-in GenExpr, MVar, MLinExpr and MQuadExpr classes in the
    module, each a subclass of FakeGenExpr or FakeMatrix."""
    classes = {"GenExpr": type("GenExpr", (FakeGenExpr,), {})}
    for name in ("MVar", "MLinExpr", "MQuadExpr"):
        classes[name] = type(name, (FakeMatrix,), {})
    for name, cls in classes.items():
        monkeypatch.setattr(vordalpy, name, cls, raising=False)
    return classes


def shape(value, xs):
    """A comparable picture of a builder argument: expressions as their terms
    by position in `xs`, comparisons by their parts, anything else with its
    type so that an int passed on stays an int."""
    if isinstance(value, LinExpr):
        return ("lin", tuple((position(value.getVar(i), xs), value.getCoeff(i)) for i in range(value.size())),
                value.getConstant())
    if isinstance(value, vordalpy.QuadExpr):
        return ("quad", shape(value.getLinExpr(), xs),
                tuple((position(value.getVar1(i), xs), position(value.getVar2(i), xs), value.getCoeff(i))
                      for i in range(value.size())))
    if isinstance(value, TempConstr):
        return ("tc", shape(value._lhs, xs), value._sense, shape(value._rhs, xs))
    if isinstance(value, Var):
        return ("var", position(value, xs))
    return (type(value).__name__, value)


def position(var, xs):
    return next(i for i, v in enumerate(xs) if v is var)


def lin(terms, constant=0.0):
    return ("lin", tuple(terms), constant)


def read_indicator(model, i):
    """(binvar, binval, {column: coeff}, sense, rhs) of stored indicator i."""
    code, binvar, binval, ind, val, sense, rhs = bridge.VDLgetgenconstrIndicator(model._cmodel, i)
    assert code == 0, bridge.VDLgetmerrormsg(model._cmodel)
    return binvar, binval, dict(zip(ind, val)), chr(sense), rhs


def read_list(model, kind, i):
    """(resvar, [vars], param) of stored general constraint i of a list kind;
    param is the constant or norm, None for AND and OR."""
    code, resvar, vars, *param = getattr(bridge, "VDLgetgenconstr" + kind)(model._cmodel, i)
    assert code == 0, bridge.VDLgetmerrormsg(model._cmodel)
    return resvar, vars, param[0] if param else None


def genconstr_handles(model):
    return getattr(model, "_Model__genconstrs")


@pytest.fixture
def foreign(env):
    """A placed variable of another model on the same environment."""
    m = vordalpy.Model("other", env)
    var = m.addVar()
    m.update()
    yield var
    m.dispose()


@pytest.fixture
def mode0():
    """A model under UpdateMode 0 with a placed binary variable and a
    variable still pending: (model, placed, pending)."""
    env = vordalpy.Env(params={"OutputFlag": 0, "UpdateMode": 0})
    m = vordalpy.Model("m", env)
    placed = m.addVar(vtype="B")
    m.update()
    pending = m.addVar()
    yield m, placed, pending
    m.dispose()
    env.dispose()
