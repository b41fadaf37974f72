"""Shared helpers of the reformulation tests: small models with general
constraints, SOS constraints, piecewise-linear and multiple objectives,
solved through the bridge."""
import pytest

from solve_support import (ERROR_NOT_SUPPORTED, INFINITY, OPTIMAL, UNBOUNDED, LibraryError, bridge, build, call,  # noqa: F401
                           dbl, message, solve, values)
from vordalpy import VDL

ERROR_INDEX_OUT_OF_RANGE = VDL.ERROR_INDEX_OUT_OF_RANGE


def model(env, obj, lb, ub, vtype=None, rows=(), sense=1, names=None):
    """A model with the given columns and linear rows (as solve_support.build);
    `names` names the variables."""
    m = build(env, obj, rows, lb=list(lb), ub=list(ub), vtype=vtype, sense=sense)
    for j, name in enumerate(names or ()):
        call(m, "VDLsetstrattrelement", m, b"VarName", j, name.encode())
    call(m, "VDLupdatemodel", m)
    return m


def add(m, fn, *args, name=b""):
    """Adds one constraint with the library call `fn` (arguments after the name)."""
    call(m, fn, m, name, *args)
    call(m, "VDLupdatemodel", m)


def add_sos(m, sostype, members, weights):
    call(m, "VDLaddsos", m, 1, len(members), [sostype], [0], list(members), list(weights))
    call(m, "VDLupdatemodel", m)


def optimum(m):
    """Solves to optimality and returns (objective value, X)."""
    assert solve(m) == OPTIMAL, message(m)
    return dbl(m, "ObjVal"), values(m, "X")


def refusal(m):
    """The code and message of an optimize call that must fail."""
    with pytest.raises(LibraryError) as err:
        call(m, "VDLoptimize", m)
    return err.value.code, err.value.args[1]


def duals_reported(m):
    """Whether the last solve reported duals: a continuous solve, without
    binaries added."""
    return bridge.VDLgetdblattrelement(m, b"RC", 0)[0] == 0
