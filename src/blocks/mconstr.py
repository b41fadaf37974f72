class MConstr(object):
    """Matrix constraint handle, acting as an array of Constr objects.

  Such objects are usually received from Model.addConstr() (or
  Model.addMConstr()) rather than made directly.  Attributes are read and
  written for all elements at once, e.g. print(c.Slack).
  """

    def __init__(self, constrarr):
        import numpy
        assert isinstance(constrarr, numpy.ndarray)
        self._cmodel = constrarr.flat[0]._cmodel if constrarr.size > 0 else None
        self._constrarr = constrarr

    def __dir__(self):
        return __matrixdir(self)

    def __repr__(self):
        return __constrarrayrepr(self, "MConstr {}", self._numrows())

    def __getitem__(self, obj):
        import numpy
        selection = self._constrarr[obj]
        if isinstance(selection, Constr):
            selection = numpy.array(selection)
        return MConstr(selection)

    def __getattr__(self, name):
        return self.getAttr(name)

    def __setattr__(self, name, value):
        if name[0] == "_":
            self.__dict__[name] = value
        else:
            self.setAttr(name, value)

    def item(self):
        """
    ROUTINE:
      item()

    PURPOSE:
      The single Constr of a handle of size 1.

    RETURN VALUE:
      The Constr object.
    """
        return self._constrarr.item()

    def _idxarr(self):
        return __indexarray(self._constrarr, 2, None)

    def _numrows(self):
        if self._cmodel is None:
            return None
        code, count = _bridge.VDLgetintattr(self._cmodel, b"NumConstrs")
        return count

    def tolist(self):
        """
    ROUTINE:
      tolist()

    PURPOSE:
      The Constr objects of the handle as (nested) lists.

    RETURN VALUE:
      Nested lists of Constr objects; the Constr itself for a 0-dimensional
      handle.
    """
        return self._constrarr.tolist()

    @classmethod
    def _fromlist(cls, constrlist):
        import numpy
        return cls(numpy.array(constrlist, dtype=Constr))

    def getAttr(self, attrname):
        """
    ROUTINE:
      getAttr(attrname)

    PURPOSE:
      Read an attribute of every element of the handle.

    ARGUMENTS:
      attrname: The attribute name, e.g. "Slack".

    RETURN VALUE:
      A NumPy array of the handle's shape.

    EXAMPLE:
      print(c.getAttr("Slack"))
    """
        return __matrixgetattr(self, "_constrarr", attrname, "'vordalpy.Constr' object has no attribute '")

    def setAttr(self, attrname, value):
        """
    ROUTINE:
      setAttr(attrname, value)

    PURPOSE:
      Write an attribute of every element of the handle.

    ARGUMENTS:
      attrname: The attribute name.
      value: One value for all, or an array of the handle's shape (a list
        for a one-dimensional handle).

    RETURN VALUE:
      None.
    """
        __matrixsetattr(self, "_constrarr", attrname, value, "'vordalpy.Constr' object has no attribute '")

    def prefetchAttr(self, attrname):
        """
    ROUTINE:
      prefetchAttr(attrname)

    PURPOSE:
      Ask the library to fetch an attribute ahead of reading it.

    RETURN VALUE:
      None.
    """
        if self._cmodel is not None:
            __prefetchattr(self, attrname)

    @property
    def shape(self):
        """The shape of the handle (a tuple)."""
        return self._constrarr.shape

    @property
    def size(self):
        """The number of elements."""
        return self._constrarr.size

    @property
    def ndim(self):
        """The number of dimensions."""
        return self._constrarr.ndim

    @property
    def _typename(self):
        return "MConstr"

    @property
    def _typeenum(self):
        return 2
