class QConstr(object):
    """
  Vordal quadratic constraint object. Quadratic constraints have a
  number of attributes.  Some can be set (e.g., qc.QCRHS = 0), while
  others can only be queried (e.g., print(qc.QCPi)).  The most commonly
  used quadratic constraint attributes are:
    QCSense: Constraint sense ('<', '>', or '=')
    QCRHS: Right-hand side value
    QCName: Constraint name
    QCPi: Dual value
    QCSlack: Slack value

  Type "help(VDL.attr)" for a list of all available attributes.

  Note that attribute changes won't take effect until the next call to
  Model.update() or Model.optimize().
  """

    def __init__(self, cmodel, qconstrno):
        self._cmodel = cmodel
        self._qconstrno = qconstrno

    def __dir__(self):
        names = __attrlist(self._cmodel, 4)
        return sorted(set(dir(type(self))) | set(self.__dict__) | set(names))

    def __cindex__(self):
        return self._qconstrno if self._qconstrno >= -2 else -self._qconstrno - 3

    def __repr__(self):
        if self._qconstrno == -1:
            return "<vordal.QConstr Not Yet Added>"
        if self._qconstrno == -2:
            return "<vordal.QConstr Deleted>"
        text = "<vordal.QConstr " + self.QCName
        if self._qconstrno < -2:
            text += " (Deleted)"
        return text + ">"

    @property
    def _typename(self):
        return "QConstr"

    @property
    def _typeenum(self):
        return 4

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
      Request the value of a quadratic constraint attribute.

    ARGUMENTS:
      attrname: The attribute being queried.

    RETURN VALUE:
      The value of the attribute.

    EXAMPLE:
      print(qc.getAttr("QCSlack"))
      print(qc.getAttr(VDL.Attr.QCSlack))
    """
        return __getattr(self, attrname)

    def setAttr(self, attrname, newval):
        """
    ROUTINE:
      setAttr(attrname, newval)

    PURPOSE:
      Change the value of a quadratic constraint attribute.

    ARGUMENTS:
      attrname: The attribute being modified.
      newval: The new value; it must suit the attribute's type.

    RETURN VALUE:
      None.

    EXAMPLE:
      qc.setAttr("QCRHS", 1.0)
      qc.setAttr(VDL.Attr.QCRHS, 1.0)

    NOTES:
      The usual settable attributes are QCname, QCsense and QCrhs.  The
      change takes effect at the next Model.update() or Model.optimize().
    """
        __setattr(self, attrname, newval)

    def prefetchAttr(self, attrname):
        __prefetchattr(self, attrname)


# Instances keep the capsule and the index in two fields and make their
# dictionary only when it is asked for.
QConstr = _bridge.compacthandleclass(QConstr, "_qconstrno")
