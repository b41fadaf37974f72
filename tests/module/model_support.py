"""Models on a silent environment, and element adding the way the model's
adders do it: the element goes to the library through the bridge and its
handle is appended to the model's list, numbered by the cached update mode
(variables and linear constraints) or pending (-1)."""

import vordalpy
from vordalpy import Constr, QConstr, Var

bridge = vordalpy._bridge


def handles(model, kind):
    """One of the model's five lists: vars, constrs, sos, qconstrs, genconstrs."""
    return getattr(model, "_Model__" + kind)


def _append(model, kind, cls, numbered):
    model._Model__setup()
    listed = handles(model, kind)
    index = len(listed) if numbered and model._Model__getupdatemode() == 1 else -1
    handle = cls(model._cmodel, index)
    listed.append(handle)
    return handle


def _check(code):
    assert code == 0


def add_var(model, name, lb=0.0, ub=1e100, vtype=b"C"):
    model._Model__setup()
    _check(bridge.VDLaddvar(model._cmodel, 0, None, None, 0.0, lb, ub, vtype, name.encode()))
    return _append(model, "vars", Var, True)


def add_constr(model, name, terms=(), rhs=0.0):
    model._Model__setup()
    ind = [v.index for v in terms]
    _check(bridge.VDLaddconstr(model._cmodel, len(ind), ind, [1.0] * len(ind), b"<", rhs, name.encode()))
    return _append(model, "constrs", Constr, True)


def add_range(model, name, lower, upper):
    """A range row; counted for its range variable as addRange counts it."""
    model._Model__setup()
    if (lower <= -1e25) == (upper >= 1e25) and model._Model__getupdatemode() == 1:
        model._Model__newranges += 1
    _check(bridge.VDLaddrangeconstr(model._cmodel, 0, None, None, lower, upper, name.encode()))
    return _append(model, "constrs", Constr, True)


def add_qconstr(model, name, var):
    model._Model__setup()
    _check(bridge.VDLaddqconstr(model._cmodel, 0, None, None, 1, [var.index], [var.index], [1.0], b"<", 1.0,
                                name.encode()))
    return _append(model, "qconstrs", QConstr, False)


def library_names(model, kind):
    """The library's names of one kind, in index order."""
    attr, count = {"vars": ("VarName", "NumVars"), "constrs": ("ConstrName", "NumConstrs"),
                   "qconstrs": ("QCName", "NumQConstrs")}[kind]
    n = bridge.VDLgetintattr(model._cmodel, count.encode())[1]
    code, names = bridge.VDLgetstrattrlist(model._cmodel, attr.encode(), n, list(range(n)))
    assert code == 0
    return [name.decode() for name in names]
