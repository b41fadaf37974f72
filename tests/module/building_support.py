"""Shared pieces of the model-building tests: models under either update
mode, a reference model built from raw library calls, and a readout of
everything the library shows of a model, so that a model built through the
module can be compared with the arrays a call was expected to send."""
import pytest

import vordalpy
from vordalpy import VDL

bridge = vordalpy._bridge

INF = 1e100
NOT_IN_MODEL = VDL.ERROR_NOT_IN_MODEL


@pytest.fixture(params=[0, 1], ids=["mode0", "mode1"])
def update_mode(request):
    return request.param


@pytest.fixture
def env(update_mode):
    e = vordalpy.Env(params={"OutputFlag": 0, "UpdateMode": update_mode})
    yield e
    e.dispose()


@pytest.fixture
def other(env):
    """Another model on the same environment, with one placed variable."""
    m = vordalpy.Model("other", env)
    m.addVar()
    m.update()
    yield m
    m.dispose()


@pytest.fixture
def x(model):
    """Four placed variables with default options and no names."""
    d = model.addVars(4)
    model.update()
    return [d[i] for i in range(4)]


@pytest.fixture
def matrix_names(monkeypatch):
    """TempConstr tests its operands against the matrix classes: stand-ins
    while the module binds none."""
    for name in ("MVar", "MLinExpr", "MQuadExpr"):
        monkeypatch.setattr(vordalpy, name, type(name, (), {}), raising=False)


def handles(model, kind):
    return getattr(model, "_Model__" + kind)


def add_constr(model, *args, **kwargs):
    return model._Model__addConstr(*args, **kwargs)


def chained(expr):
    """A LinExpr holding nothing itself, continued by `expr`."""
    front = vordalpy.LinExpr()
    front.__setstate__(([], 0.0, expr, []))
    return front


_COUNTS = ("NumVars", "NumConstrs", "NumQConstrs", "NumGenConstrs", "NumNZs", "NumQCNZs", "Fingerprint")
_RANGES = ("MinRHS", "MaxRHS", "MinCoeff", "MaxCoeff", "MinQCCoeff", "MaxQCCoeff", "MinQCLCoeff", "MaxQCLCoeff",
           "MinQCRHS", "MaxQCRHS")
_LISTS = (("VDLgetdblattrlist", "LB", "NumVars"), ("VDLgetdblattrlist", "UB", "NumVars"),
          ("VDLgetdblattrlist", "Obj", "NumVars"), ("VDLgetcharattrlist", "VType", "NumVars"),
          ("VDLgetstrattrlist", "VarName", "NumVars"), ("VDLgetdblattrlist", "RHS", "NumConstrs"),
          ("VDLgetcharattrlist", "Sense", "NumConstrs"), ("VDLgetstrattrlist", "ConstrName", "NumConstrs"),
          ("VDLgetdblattrlist", "QCRHS", "NumQConstrs"), ("VDLgetcharattrlist", "QCSense", "NumQConstrs"),
          ("VDLgetstrattrlist", "QCName", "NumQConstrs"))


def _get(cmodel, fn, *args):
    code, *values = getattr(bridge, fn)(cmodel, *args)
    assert code == 0, bridge.VDLgetmerrormsg(cmodel)
    return values[0]


def library_state(cmodel):
    """Everything the library shows of the model after an update: counts, a
    hash of all bounds, types, row indices, coefficients, senses and
    right-hand sides, coefficient and bound ranges and the per-element
    lists.  Pending additions are applied first."""
    assert bridge.VDLupdatemodel(cmodel) == 0
    state = {name: _get(cmodel, "VDLgetintattr", name.encode()) for name in _COUNTS}
    state.update({name: _get(cmodel, "VDLgetdblattr", name.encode()) for name in _RANGES})
    for fn, name, count in _LISTS:
        n = state[count]
        state[name] = _get(cmodel, fn, name.encode(), n, list(range(n)))
    return state


def model_state(model):
    model.update()
    return library_state(model._cmodel)


class Reference:
    """A library model built from raw calls, starting from `numvars` plain
    variables, under the same parameters as the model it stands for."""

    def __init__(self, model, numvars):
        self.env = bridge.VDLgetenv(model._cmodel)
        code, self.cmodel = bridge.VDLnewmodel(self.env, b"", numvars, None, None, None, None, None)
        assert code == 0

    def call(self, fn, *args):
        assert getattr(bridge, fn)(self.cmodel, *args) == 0, bridge.VDLgetmerrormsg(self.cmodel)

    def state(self):
        try:
            return library_state(self.cmodel)
        finally:
            bridge.VDLfreemodel(self.cmodel)


def expected_state(model, numvars, calls):
    """The library state after `calls`, each (bridge function, args after
    the model), made on a fresh model of `numvars` plain variables."""
    ref = Reference(model, numvars)
    for fn, *args in calls:
        ref.call(fn, *args)
    return ref.state()


def lists_snapshot(model):
    return {kind: [id(h) for h in handles(model, kind)] for kind in ("vars", "constrs", "qconstrs", "genconstrs")}


def assert_refused(model, call, exc_type, message=None, errno=None):
    """The call raises as given and changes neither the library model nor the
    model's handle lists."""
    before_state, before_lists = model_state(model), lists_snapshot(model)
    with pytest.raises(exc_type) as info:
        call()
    if message is not None:
        assert str(info.value) == message
    if errno is not None:
        assert info.value.errno == errno
    assert lists_snapshot(model) == before_lists
    assert model_state(model) == before_state
    return info.value

