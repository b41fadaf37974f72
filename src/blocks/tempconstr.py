class TempConstr(object):
    """
  Vordal temporary constraint object.  Objects of this class are created
  as intermediate results when building constraints using overloaded
  operators.
  """

    def __init__(self, lhs, sense, rhs):
        # The matrix and general-expression classes come from later blocks;
        # a class not built into this module matches nothing.
        bound = globals().get
        mvar, genexpr = bound("MVar", ()), bound("GenExpr", ())
        matrix_kinds = (mvar, bound("MLinExpr", ()), bound("MQuadExpr", ()))
        if isinstance(lhs, mvar) and isinstance(rhs, genexpr):
            # A one-element matrix variable set equal to a general expression.
            lhs = LinExpr(lhs.item())
        elif isinstance(lhs, matrix_kinds) or isinstance(rhs, matrix_kinds):
            # Matrix building receives everything on the left and 0.0 on the right.
            lhs = lhs - rhs
            rhs = 0.0
        self._lhs = lhs
        self._sense = sense
        self._rhs = rhs

    def __repr__(self):
        if self._sense == VDL.LESS_EQUAL:
            operator = " <= "
        elif self._sense == VDL.GREATER_EQUAL:
            operator = " >= "
        else:
            operator = " == "
        return "<vordal.TempConstr: " + str(self._lhs) + operator + str(self._rhs) + ">"

    def __rshift__(self, other):
        return TempConstr(self, "I", other)

    def __le__(self, rhs):
        raise VordalError(0, "Constraint comparison not implemented")

    def __ge__(self, rhs):
        raise VordalError(0, "Constraint comparison not implemented")

    def __bool__(self):
        # Stops lb <= expr <= ub from silently keeping only one half.
        raise VordalError(0, 'Constraint has no bool value (are you trying "lb <= expr <= ub"?)')

    def __nonzero__(self):
        return self.__bool__()
