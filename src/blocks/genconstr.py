class GenConstr(object):
    """
  Vordal GenConstr object.  GenConstr objects have several attributes.
  Some can be set (e.g., gc.GenConstrName = "g"), while others can only
  be queried (e.g., print(gc.GenConstrType)).  Some belong to function
  constraints only (e.g., FuncPieces).  The most commonly used general
  constraint attributes are:
    GenConstrName: Constraint name (settable)
    GenConstrType: Constraint type (queried)
    FuncPieces: Piece count of a function constraint's approximation

  Type "help(VDL.attr)" for a list of all available attributes.

  Note that attribute changes won't take effect until the next call to
  Model.update() or Model.optimize().
  """

    def __init__(self, cmodel, genconstrno):
        self._cmodel = cmodel
        self._genconstrno = genconstrno

    def __dir__(self):
        names = __attrlist(self._cmodel, 5)
        return sorted(set(dir(type(self))) | set(self.__dict__) | set(names))

    def __cindex__(self):
        return self._genconstrno if self._genconstrno >= -2 else -self._genconstrno - 3

    def __repr__(self):
        if self._genconstrno == -1:
            return "<vordal.GenConstr *Awaiting Model Update*>"
        if self._genconstrno == -2:
            return "<vordal.GenConstr *Removed*>"
        if self._genconstrno < -2:
            return "<vordal.GenConstr " + str(-self._genconstrno - 3) + " (Removed)>"
        return "<vordal.GenConstr " + str(self._genconstrno) + ">"

    @property
    def _typename(self):
        return "GenConstr"

    @property
    def _typeenum(self):
        return 5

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
      Request the value of a GenConstr attribute.

    ARGUMENTS:
      attrname: The attribute being queried.

    RETURN VALUE:
      The value of the attribute.

    EXAMPLE:
      print(genconstr.getAttr("GenConstrType"))
      print(genconstr.getAttr(VDL.Attr.GenConstrType))
    """
        return __getattr(self, attrname)

    def setAttr(self, attrname, newval):
        """
    ROUTINE:
      setAttr(attrname, newval)

    PURPOSE:
      Change the value of a GenConstr attribute.

    ARGUMENTS:
      attrname: The attribute being modified.
      newval: The new value; it must suit the attribute's type.

    RETURN VALUE:
      None.

    EXAMPLE:
      genconstr.setAttr("GenConstrName", "g")

    NOTES:
      The change takes effect at the next Model.update() or
      Model.optimize().
    """
        __setattr(self, attrname, newval)

    def prefetchAttr(self, attrname):
        __prefetchattr(self, attrname)


# Instances keep the capsule and the index in two fields and make their
# dictionary only when it is asked for.
GenConstr = _bridge.compacthandleclass(GenConstr, "_genconstrno")
