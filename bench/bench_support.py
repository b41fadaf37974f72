"""Variables for the benchmarks: the module's Var when it has one, else a
stand-in with the attributes and the operators the expressions use."""
import vordalpy


class StandInVar:
    """A variable handle with the thin operators of the module's variables."""

    def __init__(self, cmodel, colno):
        self._cmodel = cmodel
        self._colno = colno

    def __add__(self, expr):
        return vordalpy.LinExpr(self).__iadd__(expr)

    __radd__ = __add__

    def __mul__(self, expr):
        try:
            return vordalpy.LinExpr(float(expr), self)
        except Exception:
            return vordalpy.LinExpr(self).__imul__(expr)

    __rmul__ = __mul__


def make_vars(n):
    var_class = getattr(vordalpy, "Var", None)
    if var_class is None:
        vordalpy.Var = var_class = StandInVar
    return [var_class(None, i) for i in range(n)]
