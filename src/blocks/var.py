class Var(object):
    """
  Vordal variable object.  Variables have a number of attributes.
  Some can be set (e.g., v.ub = 0), while others can only be queried
  (e.g., print(v.x)).  The most commonly used variable attributes are:
    obj: Linear objective coefficient
    lb: Lower bound
    ub: Upper bound
    varName: Variable name
    vType: Variable type ('C', 'B', 'I', 'S', or 'N')
    x: Solution value
    rc: Reduced cost
    xn: Solution value in an alternate MIP solution

  Type "help(VDL.attr)" for a list of all available attributes.

  Note that attribute changes won't take effect until the next call to
  Model.update() or Model.optimize().
  """

    def __init__(self, cmodel, colno):
        self._cmodel = cmodel
        self._colno = colno

    def __dir__(self):
        names = __attrlist(self._cmodel, 1)
        return sorted(set(dir(type(self))) | set(self.__dict__) | set(names))

    def __hash__(self):
        # The count is read only for a position: -2 and marks need no library
        # call, which a model that was disposed could no longer answer.
        if self._colno == -1 or (self._colno >= 0 and self._colno >= self.__numcols__()):
            raise VordalError(0, "Variable has not yet been added to the model")
        if self._colno < -1:
            raise VordalError(0, "Variable was removed from the model")
        return hash(self._colno)

    def __cindex__(self):
        return self._colno if self._colno >= -2 else -self._colno - 3

    def _safename(self):
        n = self._colno
        if n == -1 or (n >= 0 and n >= self.__numcols__()):
            return ("*Awaiting Model Update*", True, False)
        if n == -2:
            return ("*Removed*", False, True)
        if n < -2:
            return (self.VarName, True, True)
        return (self.VarName, False, False)

    def __repr__(self):
        name, awaiting, removed = self._safename()
        if awaiting != removed:
            return "<vordal.Var {}>".format(name)
        text = "<vordal.Var {}".format(name)
        if removed:
            text += " (Removed)"
        else:
            try:
                code, solcount = _bridge.VDLgetintattr(self._cmodel, b"SolCount")
                if code == 0 and solcount >= 1:
                    text += " (value " + str(self.X) + ")"
            except Exception:
                pass
        return text + ">"

    def __numcols__(self):
        code, numvars = _bridge.VDLgetintattr(self._cmodel, b"NumVars")
        if code:
            raise VordalError(code, self)
        return numvars

    @property
    def _typename(self):
        return "Var"

    @property
    def _typeenum(self):
        return 1

    def __getattr__(self, name):
        # Private state is never a library attribute; a half-built copy
        # lacking it must not recurse through getAttr.
        if name[0] == "_":
            raise AttributeError("'vordalpy.%s' object has no attribute '%s'" % (self._typename, name))
        return self.getAttr(name)

    def __setattr__(self, name, value):
        if name[0] == "_":
            self.__dict__[name] = value
            # Handles start outside the cycle collector; a stored value may
            # close a cycle through this one.
            _bridge.trackhandle(self)
        else:
            self.setAttr(name, value)

    def getAttr(self, attrname):
        """
    ROUTINE:
      getAttr(attrname)

    PURPOSE:
      Request the value of a variable attribute.

    ARGUMENTS:
      attrname: The attribute being queried.

    RETURN VALUE:
      The value of the attribute.

    EXAMPLE:
      print(var.getAttr("X"))
      print(var.getAttr(VDL.Attr.X))

    NOTES:
      Attributes can also be read directly: print(var.X).
    """
        return __getattr(self, attrname)

    def setAttr(self, attrname, newval):
        """
    ROUTINE:
      setAttr(attrname, newval)

    PURPOSE:
      Change the value of a variable attribute.

    ARGUMENTS:
      attrname: The attribute being modified.
      newval: The new value; it must suit the attribute's type.

    RETURN VALUE:
      None.

    EXAMPLE:
      var.setAttr("UB", 0.0)
      var.setAttr(VDL.Attr.UB, 0.0)

    NOTES:
      The usual settable attributes are VarName, lb, ub, obj and vType.
      Attributes can also be set directly: var.ub = 0.0.  The change takes
      effect at the next Model.update() or Model.optimize().
    """
        __setattr(self, attrname, newval)

    def prefetchAttr(self, attrname):
        __prefetchattr(self, attrname)

    @property
    def index(self):
        """
    PROPERTY:
      index

    PURPOSE:
      Request the index of the variable in the model.

    RETURN VALUE:
      -2: removed from the model
      -1: not in the model (yet)
      0 or more: the index of the variable in the model
    """
        return self.__cindex__()

    def sameAs(self, other):
        """
    ROUTINE:
      sameAs(other)

    PURPOSE:
      Tell whether two variable objects refer to the same variable of the
      model.

    ARGUMENTS:
      other: The other object.

    RETURN VALUE:
      True when both refer to the same variable.

    EXAMPLE:
      print(x.sameAs(m.getVars()[0]))

    NOTES:
      Use this method instead of ==, which builds a linear constraint.
    """
        if not isinstance(other, Var):
            return False
        # The two instance dictionaries compared, read from the handles'
        # fields where they have not been made.
        return _bridge.samestate(self, other)

    # Operators. Each starts from the variable's own expression, a new
    # LinExpr(self), and lets that expression's in-place operator judge the
    # operand; what it declines comes back as NotImplemented so the other
    # operand (a QuadExpr, a matrix object) gets its turn.

    def __le__(self, rhs):
        return TempConstr(LinExpr(self), VDL.LESS_EQUAL, rhs)

    def __ge__(self, rhs):
        return TempConstr(LinExpr(self), VDL.GREATER_EQUAL, rhs)

    def __eq__(self, rhs):
        if rhs is None:
            return False
        return TempConstr(LinExpr(self), VDL.EQUAL, rhs)

    def __ne__(self, rhs):
        if rhs is None:
            return True
        raise VordalError(0, "Inequality constraints not supported")

    def __add__(self, expr):
        return LinExpr(self).__iadd__(expr)

    def __radd__(self, expr):
        return LinExpr(self).__iadd__(expr)

    def __iadd__(self, expr):
        return LinExpr(self).__iadd__(expr)

    def __sub__(self, expr):
        return LinExpr(self).__isub__(expr)

    def __rsub__(self, expr):
        return expr - LinExpr(self)

    def __isub__(self, expr):
        return LinExpr(self).__isub__(expr)

    def __mul__(self, expr):
        # The common case, a number times a variable, is built in one step.
        try:
            return LinExpr(float(expr), self)
        except Exception:
            return LinExpr(self).__imul__(expr)

    def __rmul__(self, expr):
        try:
            return LinExpr(float(expr), self)
        except Exception:
            return LinExpr(self).__imul__(expr)

    def __imul__(self, expr):
        return LinExpr(self).__imul__(expr)

    def __div__(self, constant):
        return self.__truediv__(constant)

    def __truediv__(self, constant):
        try:
            divisor = float(constant)
        except Exception:
            divisor = 0.0
        if divisor == 0.0:
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Divisor must be a constant")
        return LinExpr(self).__imul__(1.0 / divisor)

    def __neg__(self):
        return LinExpr(self).__imul__(-1)

    def __pow__(self, exponent):
        if exponent == 2:
            return self * self
        return NotImplemented


# Instances keep the capsule and the index in two fields and make their
# dictionary only when it is asked for.
Var = _bridge.compacthandleclass(Var, "_colno")
