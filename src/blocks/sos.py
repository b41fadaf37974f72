class SOS(object):
    """
  Vordal SOS object.  The most commonly used attribute of an SOS
  constraint is IISSOS: once an IIS is available, it tells whether the
  SOS constraint takes part in it.
  """

    def __init__(self, cmodel, sosno):
        self._cmodel = cmodel
        self._sosno = sosno

    def __dir__(self):
        names = __attrlist(self._cmodel, 3)
        return sorted(set(dir(type(self))) | set(self.__dict__) | set(names))

    def __cindex__(self):
        return self._sosno if self._sosno >= -2 else -self._sosno - 3

    def __repr__(self):
        if self._sosno == -1:
            return "<vordal.SOS *Awaiting Model Update*>"
        if self._sosno == -2:
            return "<vordal.SOS *Removed*>"
        if self._sosno < -2:
            return "<vordal.SOS " + str(-self._sosno - 3) + " (Removed)>"
        return "<vordal.SOS " + str(self._sosno) + ">"

    @property
    def _typename(self):
        return "SOS"

    @property
    def _typeenum(self):
        return 3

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
      Request the value of an SOS attribute.

    ARGUMENTS:
      attrname: The attribute being queried.

    RETURN VALUE:
      The value of the attribute.

    EXAMPLE:
      print(sos.getAttr("IISSOS"))
      print(sos.getAttr(VDL.Attr.IISSOS))
    """
        return __getattr(self, attrname)

    def setAttr(self, attrname, newval):
        """
    ROUTINE:
      setAttr(attrname, newval)

    PURPOSE:
      Change the value of an SOS attribute.

    ARGUMENTS:
      attrname: The attribute being modified.
      newval: The new value; it must suit the attribute's type.

    RETURN VALUE:
      None.

    EXAMPLE:
      sos.setAttr("IISSOSForce", 1)

    NOTES:
      The usual settable attribute is IISSOSForce.
    """
        __setattr(self, attrname, newval)

    def prefetchAttr(self, attrname):
        __prefetchattr(self, attrname)


# Instances keep the capsule and the index in two fields and make their
# dictionary only when it is asked for.
SOS = _bridge.compacthandleclass(SOS, "_sosno")
