class Constr(object):
    """
  Vordal constraint object.  Constraints have a number of attributes.
  Some can be set (e.g., c.rhs = 0), while others can only be queried
  (e.g., print(c.pi)).  The most commonly used constraint attributes are:
    sense: Constraint sense ('<', '>', or '=')
    rhs: Right-hand side value
    constrName: Constraint name
    pi: Dual value
    slack: Slack value

  Type "help(VDL.attr)" for a list of all available attributes.

  Note that attribute changes won't take effect until the next call to
  Model.update() or Model.optimize().
  """

    def __init__(self, cmodel, rowno):
        self._cmodel = cmodel
        self._rowno = rowno

    def __dir__(self):
        names = __attrlist(self._cmodel, 2)
        return sorted(set(dir(type(self))) | set(self.__dict__) | set(names))

    def __cindex__(self):
        return self._rowno if self._rowno >= -2 else -self._rowno - 3

    def __repr__(self):
        # The count is read only for a position (see Var.__hash__).
        if self._rowno == -1 or (self._rowno >= 0 and self._rowno >= self.__numrows__()):
            return "<vordal.Constr *Awaiting Model Update*>"
        if self._rowno == -2:
            return "<vordal.Constr *Removed*>"
        text = "<vordal.Constr " + self.ConstrName
        if self._rowno < -2:
            text += " (Removed)"
        return text + ">"

    def __numrows__(self):
        code, numconstrs = _bridge.VDLgetintattr(self._cmodel, b"NumConstrs")
        if code:
            raise VordalError(code, self)
        return numconstrs

    @property
    def _typename(self):
        return "Constr"

    @property
    def _typeenum(self):
        return 2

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
      Request the value of a constraint attribute.

    ARGUMENTS:
      attrname: The attribute being queried.

    RETURN VALUE:
      The value of the attribute.

    EXAMPLE:
      print(constr.getAttr("Slack"))
      print(constr.getAttr(VDL.Attr.Slack))

    NOTES:
      Attributes can also be read directly: print(constr.Slack).
    """
        return __getattr(self, attrname)

    def setAttr(self, attrname, newval):
        """
    ROUTINE:
      setAttr(attrname, newval)

    PURPOSE:
      Change the value of a constraint attribute.

    ARGUMENTS:
      attrname: The attribute being modified.
      newval: The new value; it must suit the attribute's type.

    RETURN VALUE:
      None.

    EXAMPLE:
      constr.setAttr("RHS", 0.0)
      constr.setAttr(VDL.Attr.RHS, 0.0)

    NOTES:
      The usual settable attributes are constrName, sense and rhs.
      Attributes can also be set directly: constr.rhs = 0.0.  The change
      takes effect at the next Model.update() or Model.optimize().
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
      Request the index of the constraint in the model.

    RETURN VALUE:
      -2: removed from the model
      -1: not in the model (yet)
      0 or more: the index of the constraint in the model
    """
        return self.__cindex__()

    def sameAs(self, other):
        """
    ROUTINE:
      sameAs(other)

    PURPOSE:
      Tell whether two constraint objects refer to the same constraint of
      the model.

    ARGUMENTS:
      other: The other object.

    RETURN VALUE:
      True when both refer to the same linear constraint.

    EXAMPLE:
      print(c.sameAs(m.getConstrs()[0]))
    """
        if not isinstance(other, Constr):
            return False
        # The two instance dictionaries compared, read from the handles'
        # fields where they have not been made.
        return _bridge.samestate(self, other)


# Instances keep the capsule and the index in two fields and make their
# dictionary only when it is asked for.
Constr = _bridge.compacthandleclass(Constr, "_rowno")
