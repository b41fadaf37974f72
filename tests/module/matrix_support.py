"""Shared by the matrix expression tests: the value of an expression for
given variable values, read from its own representation."""
import numpy as np

from vordalpy import LinExpr, MLinExpr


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
