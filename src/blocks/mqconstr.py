class MQConstr(object):
    """Matrix quadratic constraint handle, acting as an array of QConstr objects.

  Such objects are usually received from Model.addConstr() rather than
  made directly.  Attributes are read and
  written for all elements at once, e.g. print(c.QCSlack).
  """

    def __init__(self, qconstrarr):
        import numpy
        assert isinstance(qconstrarr, numpy.ndarray)
        self._cmodel = qconstrarr.flat[0]._cmodel if qconstrarr.size > 0 else None
        self._qconstrarr = qconstrarr

    def __dir__(self):
        return __matrixdir(self)

    def __repr__(self):
        return __constrarrayrepr(self, "MQConstr {}", self._numqconstrs())

    def __getitem__(self, obj):
        import numpy
        selection = self._qconstrarr[obj]
        if isinstance(selection, QConstr):
            selection = numpy.array(selection)
        return MQConstr(selection)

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
      The single QConstr of a handle of size 1.

    RETURN VALUE:
      The QConstr object.
    """
        return self._qconstrarr.item()

    def _idxarr(self):
        return __indexarray(self._qconstrarr, 4, None)

    def _numqconstrs(self):
        if self._cmodel is None:
            return None
        code, count = _bridge.VDLgetintattr(self._cmodel, b"NumQConstrs")
        return count

    def tolist(self):
        """
    ROUTINE:
      tolist()

    PURPOSE:
      The QConstr objects of the handle as (nested) lists.

    RETURN VALUE:
      Nested lists of QConstr objects; the QConstr itself for a 0-dimensional
      handle.
    """
        return self._qconstrarr.tolist()

    @classmethod
    def _fromlist(cls, qconstrlist):
        import numpy
        return cls(numpy.array(qconstrlist, dtype=QConstr))

    def getAttr(self, attrname):
        """
    ROUTINE:
      getAttr(attrname)

    PURPOSE:
      Read an attribute of every element of the handle.

    ARGUMENTS:
      attrname: The attribute name, e.g. "QCSlack".

    RETURN VALUE:
      A NumPy array of the handle's shape.

    EXAMPLE:
      print(c.getAttr("QCSlack"))
    """
        return __matrixgetattr(self, "_qconstrarr", attrname, "'vordalpy.MQConstr' object has no attribute '")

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
        __matrixsetattr(self, "_qconstrarr", attrname, value, "'vordalpy.MQConstr' object has no attribute '")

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
        return self._qconstrarr.shape

    @property
    def size(self):
        """The number of elements."""
        return self._qconstrarr.size

    @property
    def ndim(self):
        """The number of dimensions."""
        return self._qconstrarr.ndim

    @property
    def _typename(self):
        return "MQConstr"

    @property
    def _typeenum(self):
        return 4
