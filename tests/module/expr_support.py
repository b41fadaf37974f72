"""Stand-ins for the module names the expression types read (Var, VordalError,
VDL, the matrix classes), so the expressions can be tested on their own.
The stand-in variable borrows the arithmetic and comparisons of the real one.

The native code reads these names from the module namespace at each use, so
the stand-ins are installed there for the length of a test."""
import contextlib
import types

import pytest

import vordalpy
from vordalpy import VDL

INVALID_ARGUMENT = VDL.ERROR_INVALID_ARGUMENT


class StandInVar:
    """The attributes of a variable that the expressions read."""

    def __init__(self, name, colno=0, x=None, cmodel="model"):
        self._cmodel = cmodel
        self._colno = colno
        self.VarName = name
        self.X = x

    def __cindex__(self):
        return self._colno if self._colno >= -2 else -self._colno - 3

    def _safename(self):
        if self._colno == -1:
            return ("*Awaiting Model Update*", True, False)
        if self._colno == -2:
            return ("*Removed*", False, True)
        if self._colno <= -3:
            return (self.VarName, True, True)
        return (self.VarName, False, False)

    def sameAs(self, other):
        return isinstance(other, StandInVar) and vars(other) == vars(self)

    def __repr__(self):
        return "<vordal.Var {}>".format(self._safename()[0])

    @property
    def x(self):
        if self.X is None:
            raise AttributeError("Unable to retrieve attribute 'X'")
        return self.X

    # A stand-in is hashed by identity: the real handle's hash needs a model.
    __hash__ = object.__hash__


# The real variable's operators: they only build expressions from the
# variable, so they serve the stand-in as they are.
for _name in ("__le__", "__ge__", "__eq__", "__ne__", "__add__", "__radd__", "__iadd__", "__sub__", "__rsub__",
              "__isub__", "__mul__", "__rmul__", "__imul__", "__div__", "__truediv__", "__neg__", "__pow__"):
    setattr(StandInVar, _name, vars(vordalpy.Var)[_name])


class StandInVordalError(Exception):
    def __init__(self, errno, message):
        super().__init__(message)
        self.errno = errno
        self.message = message


StandInVDL = types.SimpleNamespace(LESS_EQUAL="<", GREATER_EQUAL=">", EQUAL="=")


@pytest.fixture
def standins(monkeypatch):
    """Installs the stand-in Var, and VordalError and VDL where the module has none yet."""
    monkeypatch.setattr(vordalpy, "Var", StandInVar, raising=False)
    for name, standin in (("VordalError", StandInVordalError), ("VDL", StandInVDL)):
        if not hasattr(vordalpy, name):
            monkeypatch.setattr(vordalpy, name, standin, raising=False)


@pytest.fixture
def x():
    return StandInVar("x", 0, x=2.0)


@pytest.fixture
def y():
    return StandInVar("y", 1, x=3.0)


class Reflecting:
    """An operand that answers the reflected operators, as the matrix classes do."""

    def __radd__(self, other):
        return ("radd", other)

    def __rsub__(self, other):
        return ("rsub", other)

    def __rmul__(self, other):
        return ("rmul", other)

    def __rtruediv__(self, other):
        return ("rtruediv", other)


@contextlib.contextmanager
def vordal_error(errno, message):
    """pytest.raises for a VordalError with this code and message."""
    with pytest.raises(vordalpy.VordalError) as info:
        yield info
    assert info.value.errno == errno
    assert str(info.value) == message


def invalid(message):
    return vordal_error(INVALID_ARGUMENT, message)


def lin_terms(e):
    """(constant, [(coeff, var), ...]) of a LinExpr, read through its queries."""
    return e.getConstant(), [(e.getCoeff(i), e.getVar(i)) for i in range(e.size())]


def quad_terms(q):
    """(linear terms, [(coeff, var1, var2), ...]) of a QuadExpr."""
    return (lin_terms(q.getLinExpr()),
            [(q.getCoeff(i), q.getVar1(i), q.getVar2(i)) for i in range(q.size())])


def chain_of(*fronts):
    """Links expressions into a chain fronts[0] -> fronts[1] -> ... through
    their pickle state (the only way to build one without the + operator)."""
    for node, nxt in zip(fronts, fronts[1:]):
        state = list(node.__reduce__()[2])
        state[2] = nxt
        node.__setstate__(tuple(state))
    return fronts[0]
