"""Shared by the matrix expression tests: the value of an expression for
given variable values, read from its own representation."""
import numpy as np
import pytest

from vordalpy import LinExpr, MLinExpr


@pytest.fixture(params=[1, 0], ids=["compact", "full"])
def keep(request, monkeypatch):
    """The compact state switched on and off."""
    monkeypatch.setattr(MLinExpr, "_keep_compact", request.param)
    return request.param


@pytest.fixture
def v(model):
    """Matrix variables of several shapes and a value for every column."""
    class Vars:
        x = model.addMVar(3, lb=-10, name="x")
        X = model.addMVar((2, 3), lb=-10, name="X")
        col = model.addMVar((3, 1), lb=-10, name="col")
        row = model.addMVar((1, 3), lb=-10, name="row")
        y = model.addVar(lb=-10, name="y")
        values = np.random.default_rng(7).uniform(-3, 3, 16)
    model.update()
    Vars.xv, Vars.Xv = Vars.values[0:3], Vars.values[3:9].reshape(2, 3)
    Vars.colv, Vars.rowv = Vars.values[9:12].reshape(3, 1), Vars.values[12:15].reshape(1, 3)
    return Vars


def evaluate(expr, values):
    """The value of a LinExpr or MLinExpr when variable v takes
    values[v.index]: a float, or an array of the expression's shape."""
    if isinstance(expr, LinExpr):
        return expr.getConstant() + sum(expr.getCoeff(i) * values[expr.getVar(i).index] for i in range(expr.size()))
    assert isinstance(expr, MLinExpr)
    if expr._is_compact:
        total = np.array(expr._const, dtype=float)
        for A, x in expr._matmulparts:
            total += (A @ np.array([values[v.index] for v in x._vararr])).reshape(total.shape)
        return total
    return np.vectorize(lambda le: evaluate(le, values), otypes=[float])(expr._learr)


def terms(le):
    """The terms of a LinExpr as (coefficient, variable index) pairs, in order."""
    return [(le.getCoeff(i), le.getVar(i).index) for i in range(le.size())]


def qevaluate(expr, values):
    """The value of a QuadExpr or MQuadExpr (any linear operand too) when
    variable v takes values[v.index]."""
    from vordalpy import MQuadExpr, QuadExpr
    if isinstance(expr, QuadExpr):
        quadratic = sum(expr.getCoeff(i) * values[expr.getVar1(i).index] * values[expr.getVar2(i).index]
                        for i in range(expr.size()))
        return quadratic + evaluate(expr.getLinExpr(), values)
    if not isinstance(expr, MQuadExpr):
        return evaluate(expr, values)
    total = np.array(evaluate(expr._ndle, values), dtype=float)
    if expr._is_compact:
        for x, Q, y in expr._quadparts:
            xv = np.array([values[var.index] for var in x._vararr])
            yv = np.array([values[var.index] for var in y._vararr])
            total += xv @ Q.toarray() @ yv
        return total
    return total + np.vectorize(lambda q: qevaluate(q, values), otypes=[float])(expr._qearr)
