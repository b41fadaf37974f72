"""Shared helpers of the solving tests: small models built through the bridge,
solved, and their results read back."""
import ctypes
import random

import pytest

import vordalpy
from store_support import LibraryError, bridge, call, free_env, new_env
from vordalpy import VDL

OPTIMAL, INFEASIBLE, INF_OR_UNBD, UNBOUNDED = VDL.OPTIMAL, VDL.INFEASIBLE, VDL.INF_OR_UNBD, VDL.UNBOUNDED
CUTOFF, NODE_LIMIT, TIME_LIMIT, SOLUTION_LIMIT = VDL.CUTOFF, VDL.NODE_LIMIT, VDL.TIME_LIMIT, VDL.SOLUTION_LIMIT
INTERRUPTED, USER_OBJ_LIMIT = VDL.INTERRUPTED, VDL.USER_OBJ_LIMIT
ERROR_DATA_NOT_AVAILABLE = VDL.ERROR_DATA_NOT_AVAILABLE
ERROR_IIS_NOT_INFEASIBLE = VDL.ERROR_IIS_NOT_INFEASIBLE
ERROR_Q_NOT_PSD = VDL.ERROR_Q_NOT_PSD
ERROR_NOT_SUPPORTED = VDL.ERROR_NOT_SUPPORTED
INFINITY = 1e100


def build(env, obj, rows=(), lb=None, ub=None, vtype=None, sense=1, constant=0.0, q=()):
    """A model with len(obj) variables and rows given as (terms, sense, rhs),
    terms a dict {column: coefficient}; `q` holds (i, j, v) for v x_i x_j.
    Sense 'R' with rhs (lower, upper) adds a range row."""
    n = len(obj)
    code, m = bridge.VDLnewmodel(env, b"", n, list(obj), lb, ub, vtype, None)
    assert code == 0
    for terms, s, rhs in rows:
        ind, val = list(terms), list(terms.values())
        if s == "R":
            call(m, "VDLaddrangeconstr", m, len(ind), ind, val, rhs[0], rhs[1], None)
        else:
            call(m, "VDLaddconstr", m, len(ind), ind, val, s.encode(), rhs, None)
    qrow, qcol, qval = ([t[k] for t in q] for k in range(3))
    call(m, "VDLsetobjective", m, sense, constant, n, list(range(n)), list(obj), len(q), qrow, qcol, qval)
    call(m, "VDLupdatemodel", m)
    return m


@pytest.fixture
def models(env):
    """Builds models on the test's environment and frees them afterwards."""
    made = []

    def make(*args, **kwargs):
        made.append(build(env, *args, **kwargs))
        return made[-1]

    yield make
    for m in made:
        bridge.VDLfreemodel(m)


def solve(model):
    call(model, "VDLoptimize", model)
    return status(model)


def status(model):
    return call(model, "VDLgetintattr", model, b"Status")


def message(model):
    return bridge.VDLgetmerrormsg(model).decode()


def dbl(model, name):
    return call(model, "VDLgetdblattr", model, name.encode())


def values(model, name, count=None, kind="dbl"):
    if count is None:
        count = call(model, "VDLgetintattr", model, b"NumConstrs" if name in CONSTR_ATTRS else b"NumVars")
    return call(model, f"VDLget{kind}attrlist", model, name.encode(), count, list(range(count)))


CONSTR_ATTRS = {"Pi", "Slack", "CBasis", "IISConstr", "RHS"}


def set_param(model, name, value):
    env = bridge.VDLgetenv(model)
    setter = "VDLsetintparam" if isinstance(value, int) else "VDLsetdblparam"
    assert getattr(bridge, setter)(env, name.encode(), value) == 0


def error_of(fn, *args):
    """The library code of a call expected to fail."""
    with pytest.raises(LibraryError) as info:
        call(args[0], fn, *args)
    return info.value.code


def address(capsule):
    """The pointer inside a handle capsule, as the module's map keys it."""
    get = ctypes.pythonapi.PyCapsule_GetPointer
    get.restype = ctypes.c_void_p
    get.argtypes = [ctypes.py_object, ctypes.c_char_p]
    return get(capsule, None)


class Recorder:
    """Stands in for a model's callback state: the callback entry point finds
    it through the module's model map and hands each event to `callback`."""

    def __init__(self, handle, on_event):
        self._callback = self
        self.handle = handle
        self.on_event = on_event

    def callback(self, model, cbdata, where):
        self.on_event(cbdata, where)


def solve_with_callback(model, on_event):
    """Solves with the module's callback entry point registered for the model,
    handing each event to on_event(cbdata, where); returns the status."""
    modelmap = vars(vordalpy)["__modelmap"]
    key = address(model)
    modelmap[key] = Recorder(model, on_event)
    stub = vars(vordalpy)["__capi__"]["callbackstub"]
    assert bridge.VDLsetcallbackfunc(model, stub, None) == 0
    try:
        return solve(model)
    finally:
        modelmap[key] = None
        assert bridge.VDLsetcallbackfunc(model, None, None) == 0


# Shared models: a small binary knapsack and a market-split instance.
KNAPSACK = dict(obj=[5.0, 4.0, 3.0],
                rows=[({0: 2.0, 1: 3.0, 2: 1.0}, "<", 5.0), ({0: 4.0, 1: 1.0, 2: 2.0}, "<", 11.0),
                      ({0: 3.0, 1: 4.0, 2: 2.0}, "<", 8.0)],
                vtype=b"BBB", sense=-1)


def market_split(make, rows, seed=1):
    """A market-split instance: binary x with sum_j a_ij x_j + s_i - t_i = b_i,
    minimising the total deviation; hard for branch and bound."""
    rng = random.Random(seed)
    n = 10 * (rows - 1)
    a = [[rng.randint(0, 99) for _ in range(n)] for _ in range(rows)]
    obj = [0.0] * n + [1.0] * (2 * rows)
    constrs = []
    for i in range(rows):
        terms = {j: float(a[i][j]) for j in range(n)}
        terms[n + 2 * i], terms[n + 2 * i + 1] = 1.0, -1.0
        constrs.append((terms, "=", float(sum(a[i]) // 2)))
    return make(obj, constrs, vtype=b"B" * n + b"C" * (2 * rows))
