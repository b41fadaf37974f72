class MVar(object):
    """Matrix variable handle, acting as an array of Var objects.

  An MVar stands for an n-dimensional block of variables of one model, with
  NumPy's notions of shape, indexing, reshaping and transposition.  Matrix
  variables are usually made with Model.addMVar().  Attributes are read and
  written for all elements at once, e.g. x.UB = 1.0 or print(x.X).
  """

    __array_priority__ = 100

    def __init__(self, arr):
        import numpy
        if isinstance(arr, Var):
            import warnings
            warnings.warn("The MVar constructor is deprecated, use MVar.fromvar instead", DeprecationWarning)
            arr = [arr]
        elif not isinstance(arr, numpy.ndarray):
            import warnings
            warnings.warn("The MVar constructor is deprecated, use MVar.fromlist instead", DeprecationWarning)
        vararr = numpy.array(arr, copy=True)
        cmodel = vararr.flat[0]._cmodel if vararr.size > 0 else None
        self._vararr = vararr
        self._cmodel = cmodel

    def __dir__(self):
        return __matrixdir(self)

    def __repr__(self):
        codes = self._idxarr()
        pending = " *awaiting update*" if (codes == -1).any() else ""
        removed = " (some removed)" if (codes <= -2).any() else ""
        arraytext = repr(self._vararr)
        arraytext = arraytext[:arraytext.rfind(",")] + ")"
        return "<" + "MVar {}".format(self.shape) + pending + removed + ">\n" + arraytext

    def copy(self):
        """
    ROUTINE:
      copy()

    PURPOSE:
      Copy a matrix variable: a new MVar holding the same Var objects.

    RETURN VALUE:
      The new MVar.

    EXAMPLE:
      y = x.copy()
    """
        return MVar(self._vararr)

    def tolist(self):
        """
    ROUTINE:
      tolist()

    PURPOSE:
      The Var objects of the matrix variable as (nested) lists.

    RETURN VALUE:
      Nested lists of Var objects in row-major order; the Var itself for a
      0-dimensional MVar.

    EXAMPLE:
      vars = x.tolist()
    """
        return self._vararr.tolist()

    @staticmethod
    def fromlist(varlist):
        """
    ROUTINE:
      fromlist(varlist)

    PURPOSE:
      Make a matrix variable from a (nested) list of Var objects.

    ARGUMENTS:
      varlist: A list of Var objects; nested lists give more dimensions.

    RETURN VALUE:
      An MVar shaped like the list.

    EXAMPLE:
      x = MVar.fromlist([v0, v1, v2])
    """
        import numpy
        from numpy.lib import NumpyVersion
        if (NumpyVersion(numpy.__version__) >= "1.23.0" and isinstance(varlist, list)
                and all(isinstance(v, Var) for v in varlist)):
            arr = numpy.fromiter(varlist, dtype="O", count=len(varlist))
        else:
            arr = numpy.array(varlist, dtype="O")
            for v in arr.flat:
                if not isinstance(v, Var):
                    raise ValueError("MVar.fromlist expects a list of Vars, '" + str(v) + "' is not valid input")
        return MVar(arr)

    @staticmethod
    def fromvar(var):
        """
    ROUTINE:
      fromvar(var)

    PURPOSE:
      Make a 0-dimensional matrix variable from one Var object.

    ARGUMENTS:
      var: The Var object.

    RETURN VALUE:
      An MVar of shape ().

    EXAMPLE:
      x = MVar.fromvar(v)
    """
        import numpy
        return MVar(numpy.array(var, dtype="O"))

    def transpose(self):
        """
    ROUTINE:
      transpose()

    PURPOSE:
      The matrix variable with its axes reversed.

    RETURN VALUE:
      A new MVar.

    EXAMPLE:
      xt = x.transpose()
    """
        return MVar(self._vararr.transpose())

    @property
    def T(self):
        """The transposed matrix variable (see transpose())."""
        return self.transpose()

    def reshape(self, *shape, order="C"):
        """
    ROUTINE:
      reshape(*shape, order="C")

    PURPOSE:
      The same variables arranged in another shape.

    ARGUMENTS:
      shape: The new shape, as one tuple or as several integers; -1 at one
        position takes the length that the size leaves.
      order (keyword only): "C" (row-major, the default) or "F"
        (column-major).

    RETURN VALUE:
      A new MVar.

    EXAMPLE:
      y = x.reshape(2, 3)
    """
        return MVar(self._vararr.reshape(*shape, order=order))

    def __getitem__(self, obj):
        import numpy
        selection = self._vararr[obj]
        if isinstance(selection, Var):
            selection = numpy.array(selection)
        return MVar(selection)

    def item(self):
        """
    ROUTINE:
      item()

    PURPOSE:
      The single Var of a matrix variable of size 1.

    RETURN VALUE:
      The Var object.

    EXAMPLE:
      v = x[0].item()
    """
        return self._vararr.item()

    @property
    def _typename(self):
        return "MVar"

    @property
    def _typeenum(self):
        return 1

    def __getattr__(self, name):
        return self.getAttr(name)

    def __setattr__(self, name, value):
        if name[0] == "_":
            self.__dict__[name] = value
        else:
            self.setAttr(name, value)

    def __mul__(self, other):
        import numpy
        if isinstance(other, MVar):
            return MQuadExpr._from_mvar_times_mvar(self, other)
        if isinstance(other, numpy.ndarray):
            shape = _broadcast_shapes(self.shape, other.shape)
            if MLinExpr._allows_compact(shape):
                return self._toexpr() * other
            if numpy.can_cast(other.dtype, numpy.float64):
                return MLinExpr(__scaledvars(self._vararr, other))
            return MLinExpr(self._vararr * other)
        if __isscalar(other):
            expr = self._toexpr()
            expr *= other
            return expr
        return self._toexpr() * other

    def __pow__(self, other):
        import numpy
        if isinstance(other, numpy.ndarray):
            other = other.item()
        try:
            exponent = float(other)
        except Exception:
            return NotImplemented
        if exponent == 2.0:
            return self * self
        raise VordalError(0, "MVar can only be raised to a power of two")

    def __matmul__(self, other):
        import numpy
        if isinstance(other, numpy.ndarray) or __is_scipy_sparse(other):
            return MLinExpr._from_matmul_left(x=self, A=other)
        if isinstance(other, MVar):
            return self._toexpr() @ other
        if __isscalar(other):
            raise ValueError("Input operand does not have enough dimensions")
        return NotImplemented

    # A number, or a float64 array of the variables' shape, only moves the
    # constants: the new expression of the variables takes it in place,
    # where the expression's own operator would first copy that expression
    # (as its result must not share with it).

    def __add__(self, other):
        constant = __constantterm(self, other)
        if constant is not None:
            return self._toexpr().__iadd__(constant)
        total = __mvarsum(self, other, 1.0)
        return self._toexpr() + other if total is None else total

    def __radd__(self, other):
        constant = __constantterm(self, other)
        if constant is not None:
            return self._toexpr().__iadd__(constant)
        return other + self._toexpr()

    def __sub__(self, other):
        constant = __constantterm(self, other)
        if constant is not None:
            return self._toexpr().__iadd__(-1.0 * constant)
        difference = __mvarsum(self, other, -1.0)
        return self._toexpr() - other if difference is None else difference

    def __rsub__(self, other):
        constant = __constantterm(self, other)
        if constant is not None:
            return self._toexpr().__imul__(-1.0).__iadd__(constant)
        return other - self._toexpr()

    def __rmul__(self, other):
        import numpy
        if isinstance(other, MVar):
            return MQuadExpr._from_mvar_times_mvar(other, self)
        if isinstance(other, numpy.ndarray):
            shape = _broadcast_shapes(other.shape, self.shape)
            if MLinExpr._allows_compact(shape):
                return other * self._toexpr()
            if numpy.can_cast(other.dtype, numpy.float64):
                return MLinExpr(__scaledvars(self._vararr, other))
            return MLinExpr(other * self._vararr)
        if __isscalar(other):
            expr = self._toexpr()
            expr *= other
            return expr
        return other * self._toexpr()

    def __rmatmul__(self, other):
        import numpy
        if isinstance(other, numpy.ndarray) or __is_scipy_sparse(other):
            return MLinExpr._from_matmul_right(A=other, x=self)
        if __isscalar(other):
            raise ValueError("Input operand does not have enough dimensions")
        return NotImplemented

    def __neg__(self):
        return self * -1

    def __pos__(self):
        return self

    def __truediv__(self, other):
        return self._toexpr() / other

    def _squeeze(self, axis=None):
        return MVar(self._vararr.squeeze(axis=axis))

    def _toexpr(self):
        return MLinExpr._from_mvar(self)

    def _idxarr(self):
        return __indexarray(self._vararr, 1, None)

    def sum(self, axis=None):
        """
    ROUTINE:
      sum(axis=None)

    PURPOSE:
      Sum the variables of the matrix variable.

    ARGUMENTS:
      axis (optional): None (the default) sums over all axes; an int or a
        tuple of ints names the axes to sum over.

    RETURN VALUE:
      An MLinExpr of the shape of the axes not summed.

    EXAMPLE:
      row_sums = x.sum(axis=1)
    """
        return __sumalong(self._vararr, axis)

    def diagonal(self, offset=0, axis1=0, axis2=1):
        """
    ROUTINE:
      diagonal(offset=0, axis1=0, axis2=1)

    PURPOSE:
      A diagonal of the matrix variable.

    ARGUMENTS:
      offset: 0 for the main diagonal, above it when positive, below it
        when negative.
      axis1, axis2: The two axes that span the planes of the diagonal.

    RETURN VALUE:
      A new MVar.

    EXAMPLE:
      d = x.diagonal(1)
    """
        return MVar(self._vararr.diagonal(offset, axis1, axis2))

    def _indexed_data(self, a, dtype):
        import numpy
        codes = self._idxarr()
        # A negative code would pick data counted from the end: a wrong value.
        if (codes < 0).any():
            raise VordalError(VDL.ERROR_NOT_IN_MODEL, "Variable not in model")
        data = numpy.array(a, dtype=dtype)
        result = numpy.empty_like(self._vararr, dtype=dtype)
        result.flat[:] = data[codes.ravel()]
        return result

    def getAttr(self, attrname):
        """
    ROUTINE:
      getAttr(attrname)

    PURPOSE:
      Read an attribute of every variable of the matrix variable.

    ARGUMENTS:
      attrname: The attribute name, e.g. "X" or "LB".

    RETURN VALUE:
      A NumPy array of the matrix variable's shape.

    EXAMPLE:
      print(x.getAttr("X"))
    """
        return __matrixgetattr(self, "_vararr", attrname, "'vordalpy.Var' object has no attribute '")

    def setAttr(self, attrname, value):
        """
    ROUTINE:
      setAttr(attrname, value)

    PURPOSE:
      Write an attribute of every variable of the matrix variable.

    ARGUMENTS:
      attrname: The attribute name, e.g. "UB".
      value: One value for all, or an array of the matrix variable's shape
        (a list for a one-dimensional one).

    RETURN VALUE:
      None.

    EXAMPLE:
      x.setAttr("UB", 1.0)
    """
        __matrixsetattr(self, "_vararr", attrname, value, "'vordalpy.Var' object has no attribute '")

    def prefetchAttr(self, attrname):
        """
    ROUTINE:
      prefetchAttr(attrname)

    PURPOSE:
      Ask the library to fetch an attribute ahead of reading it.

    ARGUMENTS:
      attrname: The attribute name.

    RETURN VALUE:
      None.
    """
        if self._cmodel is not None:
            __prefetchattr(self, attrname)

    @property
    def shape(self):
        """The shape of the matrix variable (a tuple)."""
        return self._vararr.shape

    @property
    def ndim(self):
        """The number of dimensions."""
        return self._vararr.ndim

    @property
    def size(self):
        """The number of variables."""
        return self._vararr.size

    def __le__(self, rhs):
        return TempConstr(self, VDL.LESS_EQUAL, rhs)

    def __ge__(self, rhs):
        return TempConstr(self, VDL.GREATER_EQUAL, rhs)

    def __eq__(self, rhs):
        return TempConstr(self, VDL.EQUAL, rhs)

    def __ne__(self, rhs):
        raise VordalError(-1, "Inequality constraints not supported")
