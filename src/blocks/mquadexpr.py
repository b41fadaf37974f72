class MQuadExpr(object):
    """
    Matrix quadratic expression handle, acting as an array of QuadExpr objects.
    You create such objects through operations with MVar and MLinExpr objects
    (add, multipliy, matrix multiply, etc.).  You can create an all-zero
    expression using the MQuadExpr.zeros function.

    Many concepts, properties and methods of the MQuadxpr class lean on
    equivalents in NumPy's ndarray class.  For explanations of concepts like
    shape, dimensions, or broadcasting, we refer you to the NumPy documentation.
    """

    __array_priority__ = 100
    _keep_compact = 1

    def __init__(self, qearr=None, quadparts=None, ndle=None):
        import numpy
        assert ndle is not None
        if qearr is not None:
            assert quadparts is None
            assert qearr.shape == ndle.shape
            self._qearr = qearr
            self._quadparts = None
            self._ndle = ndle
            return
        assert quadparts is not None
        assert MQuadExpr._allows_compact(ndle.shape)
        assert ndle.size > 0 or len(quadparts) == 0
        for x, Q, y in quadparts:
            assert type(Q) is __Coo
            assert Q.data.dtype == numpy.dtype("float64")
            assert numpy.issubdtype(Q.row.dtype, numpy.integer)
            assert numpy.issubdtype(Q.col.dtype, numpy.integer)
            m, n = Q.shape
            assert isinstance(x, MVar) and x.shape == (m,)
            assert isinstance(y, MVar) and y.shape == (n,)
        self._qearr = None
        self._quadparts = quadparts
        self._ndle = ndle

    def __repr__(self):
        import numpy
        if self._is_compact:
            mark = " " * min(len(self._quadparts) + 1, 3)
            qe = self._to_full()
        else:
            mark = ""
            qe = self
        le = self._ndle._to_full() if self._ndle._is_compact else self._ndle
        with numpy.printoptions(formatter={"object": lambda e: " " + str(e)}):
            text = repr(numpy.asarray(qe._qearr + le._learr))
        text = text[:text.rfind(",")] + ")"
        return "<MQuadExpr " + str(qe.shape) + mark + ">\n" + text

    @property
    def shape(self):
        """The shape of the expression, as a tuple of ints"""
        shape = self._ndle.shape
        if self._is_compact:
            assert MQuadExpr._allows_compact(shape)
        else:
            assert shape == self._qearr.shape
        return shape

    @property
    def ndim(self):
        """The number of dimensions of this expression"""
        return self._ndle.ndim

    @property
    def size(self):
        """The number of elements in this expression"""
        return self._ndle.size

    @property
    def _is_compact(self):
        assert self._ndle is not None
        compact = self._quadparts is not None
        if compact:
            assert self._qearr is None
            assert MQuadExpr._allows_compact(self._ndle.shape)
        else:
            assert self._qearr is not None
            assert self._qearr.shape == self._ndle.shape
        return compact

    @staticmethod
    def _allows_compact(shape):
        ndim_ok = len(shape) <= 2
        sizes_ok = all([d <= 1 for d in shape])
        return ndim_ok and sizes_ok

    def item(self):
        """
    ROUTINE:
      item()

    PURPOSE:
      For a size-1 MQuadExpr, returns a copy of its sole element as a
      QuadExpr object.

    ARGUMENTS:
      None.

    EXAMPLE:
      mqe = 2 * model.addMVar((2, 2))**2 + 1
      mqe_sub = mqe[0, 1]  # A 0-D MQuadExpr encapsulating one QuadExpr object
      mqe_le = mqe[0, 1].item()  # A copy of the resident QuadExpr object

    NOTES:
      This method only works for MQuadExpr of size 1.  Calling this
      method on an MQuadExpr of a different size will raise a ValueError.
    """
        if self._is_compact:
            return self._to_full().item()
        return self._qearr.item() + self._ndle.item()

    def _add_quadpart(self, x, Q, y):
        assert x.ndim == 1
        assert Q.ndim == 2
        assert y.ndim == 1
        assert Q.shape[0] == x.shape[0]
        assert Q.shape[1] == y.shape[0]
        assert self.size > 0
        self._quadparts.append((x, Q if type(Q) is __Coo else __coo_of(Q), y))

    def _concat_quadparts(self):
        import numpy
        if len(self._quadparts) < 2:
            return
        x = MVar(numpy.concatenate([part[0]._vararr for part in self._quadparts]))
        Q = __coo_block_diag([part[1] for part in self._quadparts])
        y = MVar(numpy.concatenate([part[2]._vararr for part in self._quadparts]))
        self._quadparts = []
        self._add_quadpart(x, Q, y)

    def _extract_xQy(self):
        if not self._quadparts:
            return None, None, None
        self._concat_quadparts()
        return self._quadparts[0]

    def _extract_quadexpr(self):
        qe = QuadExpr()
        if not self._quadparts:
            return qe
        self._concat_quadparts()
        x, Q, y = self._quadparts[0]
        qe.addTerms(Q.data.tolist(), x._vararr[Q.row].tolist(), y._vararr[Q.col].tolist())
        return qe

    def _to_full(self):
        import numpy
        qe = self._extract_quadexpr()
        qearr = numpy.empty(self.shape, dtype="O")
        qearr[...] = qe
        return MQuadExpr(qearr=qearr, ndle=self._ndle.copy())

    def _convert_to_full(self):
        if not self._is_compact:
            return
        t = self._to_full()
        self._quadparts = None
        self._qearr = t._qearr
        self._ndle = t._ndle

    @classmethod
    def zeros(cls, shape):
        """
    ROUTINE:
      zeros(shape)

    PURPOSE:
      Construct an all-zero MQuadExpr object of given shape.

    ARGUMENTS:
      shape: (int, or tuple of ints):  The requested shape.

    RETURN VALUE:
      An MQuadExpr object, filled with zeros.

    EXAMPLE:
      expr = MQuadExpr.zeros(3)
      x = model.addMVar(3)
      expr += 2 * x * x
    """
        shape = _broadcast_shapes(shape)
        if cls._keep_compact == 1 and cls._allows_compact(shape):
            return cls(quadparts=[], ndle=MLinExpr.zeros(shape))
        return cls._zeros_full(shape)

    @classmethod
    def _zeros_full(cls, shape):
        import numpy
        shape = _broadcast_shapes(shape)
        out = numpy.empty(shape, dtype="object")
        _bridge.quadexprsnew(out.reshape(-1))
        return cls(qearr=out, ndle=MLinExpr.zeros(shape))

    @classmethod
    def _from_mvar_times_mvar(cls, mvar_left, mvar_right, force_full=False):
        import numpy
        shape_result = _broadcast_shapes(mvar_left.shape, mvar_right.shape)
        if cls._keep_compact == 1 and cls._allows_compact(shape_result) and not force_full:
            ndle = MLinExpr.zeros(shape_result)
            quadparts = []
            if ndle.size > 0:
                x = MVar(mvar_left._vararr.reshape((1,)))
                y = MVar(mvar_right._vararr.reshape((1,)))
                quadparts.append((x, __Coo(numpy.ones(1), numpy.zeros(1, dtype=numpy.int32),
                                           numpy.zeros(1, dtype=numpy.int32), (1, 1)), y))
            return MQuadExpr(quadparts=quadparts, ndle=ndle)
        out = numpy.empty(shape_result, dtype="object")
        _bridge.quadexprsproduct(__flatelements(numpy.broadcast_to(mvar_left._vararr, shape_result)),
                                 __flatelements(numpy.broadcast_to(mvar_right._vararr, shape_result)),
                                 out.reshape(-1))
        return MQuadExpr(qearr=out, ndle=MLinExpr.zeros(shape_result))

    @classmethod
    def _from_quad_expr(cls, qe):
        ndle = MLinExpr._from_linexpr(qe.getLinExpr())
        qe_copy = QuadExpr(qe)
        qe_copy.getLinExpr().clear()
        return cls(ndle=ndle, qearr=__zerodarray(qe_copy))

    @classmethod
    def _from_quadfun(cls, x, Q, y, c=None, z=None, d=None):
        import numpy
        quad_shape = _matmul_shape(_matmul_shape(x.shape, Q.shape, do_raise=True), y.shape, do_raise=True)
        ndle = MLinExpr.zeros(quad_shape)
        if c is not None:
            ndle = ndle + c @ z
        if d is not None:
            ndle = ndle + d
        result_shape = _broadcast_shapes(quad_shape, ndle.shape)
        ndle = ndle + numpy.zeros(result_shape)
        if cls._keep_compact and cls._allows_compact(result_shape):
            return cls._from_quadfun_compact(x, Q, y, ndle)
        return cls._from_quadfun_full(x, Q, y, ndle)

    @classmethod
    def _from_quadfun_compact(cls, x, Q, y, ndle):
        import numpy
        assert numpy.prod(x.shape) == numpy.max(x.shape)
        assert numpy.prod(y.shape) == numpy.max(y.shape)
        quadparts = [(MVar(x._vararr.reshape(-1)), __coo_of(Q),
                      MVar(y._vararr.reshape(-1)))]
        return cls(quadparts=quadparts, ndle=ndle)

    @classmethod
    def _from_quadfun_full(cls, x, Q, y, ndle):
        if __is_scipy_sparse(Q):
            Q = Q.toarray()
        product = x._vararr @ Q @ y._vararr
        if isinstance(product, QuadExpr):
            product = __zerodarray(product)
        return cls(qearr=MQuadExpr.__copies(product, ndle.shape), ndle=ndle)

    @classmethod
    def _from_mlinexpr(cls, ndle, force_full=False):
        result = cls._zeros_full(ndle.shape) if force_full else cls.zeros(ndle.shape)
        result += ndle
        return result

    @staticmethod
    def __copies(qearr, shape):
        # New QuadExpr copies of the elements broadcast to shape: a separate
        # object at every position, also where one element is repeated.
        import numpy
        out = numpy.empty(shape, dtype="object")
        _bridge.quadexprseach(__flatelements(numpy.broadcast_to(qearr, shape)), out.reshape(-1), "copy")
        return out

    def __getitem__(self, obj):
        import numpy
        self._convert_to_full()
        ndle = self._ndle[obj]
        sub = self._qearr[obj]
        if isinstance(sub, QuadExpr):
            return MQuadExpr(qearr=__zerodarray(sub), ndle=ndle)
        retval = MQuadExpr(qearr=sub, ndle=ndle)
        # A view lies inside the indexed array's memory; advanced indexing
        # allocates a new array, which must not hand out the elements.
        if numpy.may_share_memory(sub, self._qearr):
            return retval
        return retval.copy()

    def __setitem__(self, obj, value):
        import numpy
        self._convert_to_full()
        if isinstance(value, (Var, LinExpr, MVar, MLinExpr, numpy.ndarray)):
            return self._setitem_linear(obj, value)
        if isinstance(value, QuadExpr):
            return self._setitem_mquadexpr(obj, MQuadExpr._from_quad_expr(value))
        if isinstance(value, MQuadExpr):
            if value._is_compact:
                value = value.copy()
                value._convert_to_full()
            return self._setitem_mquadexpr(obj, value)
        if __isscalar(value):
            return self._setitem_linear(obj, value)
        try:
            value = numpy.asarray(value, dtype=numpy.float64)
        except Exception:
            raise ValueError("Cannot assign " + str(type(value)) + " to MQuadExpr")
        return self._setitem_linear(obj, value)

    def _setitem_linear(self, obj, value):
        # The linear part takes the value first: a value it refuses leaves
        # the quadratic terms of the selection in place.
        self._ndle[obj] = value
        sub_qearr = self._qearr[obj]
        if isinstance(sub_qearr, QuadExpr):
            sub_qearr.clear()
        else:
            MQuadExpr._clear_quad_array(sub_qearr)

    def _setitem_mquadexpr(self, obj, value):
        import numpy
        self._ndle[obj] = value._ndle
        sub_qearr = self._qearr[obj]
        if isinstance(sub_qearr, QuadExpr):
            sub_qearr = __zerodarray(sub_qearr)
        if _all_refs_match(sub_qearr, value._qearr):
            return
        value = value.copy()
        sources = numpy.broadcast_to(value._qearr, sub_qearr.shape)
        _bridge.quadexprsassign(__flatelements(sub_qearr), __flatelements(sources))

    def copy(self):
        """
    ROUTINE:
      copy()

    PURPOSE:
      Create a copy of this expression.

    ARGUMENTS:
      None.

    EXAMPLE:
      orig = 2 * model.addMVar(3)**2 + 1.0
      copy = orig.copy()
      copy += 2.0  # Leaves 'orig' untouched
    """
        if self._is_compact:
            return self._copy_compact()
        return self._copy_full()

    def _copy_compact(self):
        return MQuadExpr(quadparts=self._copy_quadparts(), ndle=self._ndle.copy())

    def _copy_quadparts(self):
        if not self._quadparts:
            return []
        self._concat_quadparts()
        x, Q, y = self._quadparts[0]
        return [(x.copy(), Q.copy(), y.copy())]

    def _copy_full(self):
        ndle = self._ndle.copy()
        return MQuadExpr(qearr=MQuadExpr.__copies(self._qearr, self.shape), ndle=ndle)

    def _normalize(self):
        self._ndle._normalize()
        if self._is_compact:
            return None
        __refuse_zero_size(self.size)
        _bridge.quadexprseach(__flatelements(self._qearr), None, "normalize")

    def _flatten(self):
        if self._is_compact:
            return None
        __refuse_zero_size(self.size)
        _bridge.quadexprseach(__flatelements(self._qearr), None, "flatten")

    def sum(self, axis=None):
        """
    ROUTINE:
      sum(axis=None)

    PURPOSE:
      Sum the elements of this matrix quadratic expression.

    ARGUMENTS:
      axis (int, optional):
          Sum along the specified axis.  If set to None, summation takes
          place along all axes of this MQuadExpr.

    RETURN VALUE:
      An MQuadExpr representing the sum.

    EXAMPLE:
      expr = 2 * model.addMVar((2, 2))**2 - 1
      sum_row = expr.sum(axis=0)  # Sum along the rows
      sum_col = expr.sum(axis=1)  # Sum along the columns
      sum_all = expr.sum()  # Sum all elements; result is 0-D
    """
        self._convert_to_full()
        result_shape, groups = __sumgroups(self._qearr.shape, axis)
        ndle_sum = self._ndle.sum(axis)
        assert ndle_sum.shape == result_shape
        out = MQuadExpr._from_mlinexpr(ndle_sum, force_full=True)
        _bridge.quadexprssum(__flatelements(self._qearr), groups, out._qearr.reshape(-1))
        return out

    def __iadd__(self, other):
        import numpy
        compact = self.__compact_branch()
        if isinstance(other, (Var, LinExpr, MLinExpr, numpy.ndarray)) or __is_scipy_sparse(other):
            self._ndle += other
            return self
        if isinstance(other, QuadExpr):
            return self.__iadd__(MQuadExpr._from_quad_expr(other))
        if isinstance(other, MQuadExpr):
            return self._iadd_compact_mquadexpr(other) if compact else self._iadd_full_mquadexpr(other)
        if __isscalar(other):
            self._ndle += other
            return self
        return NotImplemented

    def __compact_branch(self):
        # True when the compact workers run; otherwise the expression is made
        # full in place first.
        if self._is_compact and MQuadExpr._keep_compact == 1:
            return True
        self._convert_to_full()
        return False

    def _iadd_compact_mquadexpr(self, other):
        if not other._is_compact:
            self._convert_to_full()
            return self._iadd_full_mquadexpr(other)
        self._ndle += other._ndle
        other._concat_quadparts()
        if other._quadparts and self.size > 0:
            x, Q, y = other._quadparts[0]
            self._add_quadpart(x.copy(), Q.copy(), y.copy())
        return self

    def _iadd_full_mquadexpr(self, other):
        import numpy
        qearr = other._to_full()._qearr if other._is_compact else other._qearr
        # The shapes are checked before anything changes: the receiver never
        # grows, the operand is broadcast to it.
        sources = numpy.broadcast_to(qearr, self.shape)
        self._ndle += other._ndle
        _bridge.quadexprsiadd(__flatelements(self._qearr), __flatelements(sources))
        return self

    def __add__(self, other):
        import numpy
        compact = self.__compact_branch()
        if isinstance(other, (MLinExpr, MVar, numpy.ndarray)) or __is_scipy_sparse(other):
            return self._add_compact_mlinexpr(other) if compact else self._add_full_mlinexpr(other)
        if __isscalar(other) or isinstance(other, (Var, LinExpr, QuadExpr)):
            result = self.copy()
            result += other
            return result
        if isinstance(other, MQuadExpr):
            return self._add_compact_mquadexpr(other) if compact else self._add_full_mquadexpr(other)
        return NotImplemented

    def _add_full_mlinexpr(self, other):
        ndle = self._ndle + other
        return MQuadExpr(qearr=MQuadExpr.__copies(self._qearr, ndle.shape), ndle=ndle)

    def _add_compact_mquadexpr(self, other):
        if not other._is_compact:
            return self._to_full()._add_full_mquadexpr(other)
        ndle = self._ndle + other._ndle
        quadparts = self._quadparts + other._quadparts if ndle.size > 0 else []
        if len(quadparts) == 1:
            x, Q, y = quadparts[0]
            return MQuadExpr(quadparts=[(x.copy(), Q.copy(), y.copy())], ndle=ndle)
        result = MQuadExpr(quadparts=quadparts, ndle=ndle)
        result._concat_quadparts()
        return result

    def _add_full_mquadexpr(self, other):
        import numpy
        if other._is_compact:
            other = other._to_full()
        ndle = self._ndle + other._ndle
        qearr = MQuadExpr.__copies(self._qearr, ndle.shape)
        _bridge.quadexprsiadd(qearr.reshape(-1), __flatelements(numpy.broadcast_to(other._qearr, ndle.shape)))
        return MQuadExpr(qearr=qearr, ndle=ndle)

    def _add_compact_mlinexpr(self, other):
        ndle = self._ndle + other
        if MQuadExpr._allows_compact(ndle.shape):
            return MQuadExpr(quadparts=self._copy_quadparts() if ndle.size > 0 else [], ndle=ndle)
        qe = __zerodarray(self._extract_quadexpr())
        return MQuadExpr(qearr=MQuadExpr.__copies(qe, ndle.shape), ndle=ndle)

    def __radd__(self, other):
        return self + other

    def __sub__(self, other):
        return self + (-1.0 * other)

    def __rsub__(self, other):
        return (-1.0 * self) + other

    def __isub__(self, other):
        result = self
        result += -1.0 * other
        return result

    def __itruediv__(self, other):
        reciprocal = MQuadExpr.__reciprocal(other)
        if reciprocal is NotImplemented:
            return NotImplemented
        result = self
        result *= reciprocal
        return result

    def __truediv__(self, other):
        reciprocal = MQuadExpr.__reciprocal(other)
        if reciprocal is NotImplemented:
            return NotImplemented
        return self * reciprocal

    @staticmethod
    def __reciprocal(other):
        import numpy
        if isinstance(other, numpy.ndarray):
            return 1.0 / other
        if __is_scipy_sparse(other):
            return 1.0 / other.toarray()
        if __isscalar(other):
            return 1.0 / float(other)
        return NotImplemented

    def __imul__(self, other):
        import numpy
        compact = self.__compact_branch()
        if __is_scipy_sparse(other):
            other = other.toarray()
        if isinstance(other, numpy.ndarray):
            return self._imul_compact_ndarray(other) if compact else self._imul_full_ndarray(other)
        if __isscalar(other):
            return self._imul_compact_scalar(other) if compact else self._imul_full_scalar(other)
        return NotImplemented

    @staticmethod
    def __finite_scalar(other):
        # The multiplier as a float, refused when NaN or infinite before
        # anything is scaled.
        import math
        value = float(other)
        if not math.isfinite(value):
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Multiplier is Nan or Inf")
        return value

    @staticmethod
    def __finite_factors(other, shape):
        # The multipliers as float64 broadcast to shape (never growing it),
        # refused when any is NaN or infinite before anything is scaled.
        import numpy
        factors = numpy.broadcast_to(numpy.asarray(other).astype(numpy.float64, casting="safe", copy=False), shape)
        if not numpy.isfinite(factors).all():
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Multiplier is infinite or NaN")
        return factors

    def _imul_compact_scalar(self, other):
        value = MQuadExpr.__finite_scalar(other)
        self._ndle *= value
        x, Q, y = self._extract_xQy()
        if Q is not None:
            Q.data *= value
        return self

    def _imul_compact_ndarray(self, other):
        factors = MQuadExpr.__finite_factors(other, self.shape)
        self._ndle *= other
        x, Q, y = self._extract_xQy()
        if Q is not None:
            Q.data *= float(factors.item())
        return self

    def _imul_full_scalar(self, other):
        import numpy
        value = MQuadExpr.__finite_scalar(other)
        self._ndle *= value
        _bridge.quadexprsscale(__flatelements(self._qearr), numpy.full(self.size, value))
        return self

    def _imul_full_ndarray(self, other):
        factors = MQuadExpr.__finite_factors(other, self.shape)
        self._ndle *= other
        _bridge.quadexprsscale(__flatelements(self._qearr), __flatelements(factors))
        return self

    def __mul__(self, other):
        import numpy
        compact = self.__compact_branch()
        if __is_scipy_sparse(other):
            other = other.toarray()
        if isinstance(other, numpy.ndarray):
            return self._mul_compact_ndarray(other) if compact else self._mul_full_ndarray(other)
        if __isscalar(other):
            result = self.copy()
            result *= other
            return result
        return NotImplemented

    def __rmul__(self, other):
        return self.__mul__(other)

    def _mul_compact_ndarray(self, other):
        shape = _broadcast_shapes(self.shape, other.shape)
        if not MQuadExpr._allows_compact(shape):
            self._convert_to_full()
            return self._mul_full_ndarray(other)
        factors = MQuadExpr.__finite_factors(other, shape)
        ndle = self._ndle * other
        # A result without elements holds no quadratic part (and the
        # operand no value to scale it by).
        quadparts = self._copy_quadparts() if ndle.size > 0 else []
        for x, Q, y in quadparts:
            Q.data *= float(factors.item())
        return MQuadExpr(quadparts=quadparts, ndle=ndle)

    def _mul_full_ndarray(self, other):
        shape = _broadcast_shapes(self.shape, other.shape)
        factors = MQuadExpr.__finite_factors(other, shape)
        ndle = self._ndle * other
        qearr = MQuadExpr.__copies(self._qearr, shape)
        _bridge.quadexprsscale(qearr.reshape(-1), __flatelements(factors))
        return MQuadExpr(qearr=qearr, ndle=ndle)

    def __matmul__(self, other):
        import numpy
        compact = self.__compact_branch()
        if isinstance(other, numpy.ndarray) or __is_scipy_sparse(other):
            if compact:
                return self._matmul_compact_ndarray_or_spmatrix(other)
            return self._matmul_full_ndarray_or_spmatrix(other)
        return NotImplemented

    def _matmul_compact_ndarray_or_spmatrix(self, other):
        ndle = self._ndle @ other
        if not MQuadExpr._allows_compact(ndle.shape):
            self._convert_to_full()
            return self._matmul_full_ndarray_or_spmatrix(other)
        return self.__scaled_compact(other, ndle)

    def __scaled_compact(self, other, ndle):
        # The compact product with a matrix of at most one value: the
        # quadratic part scaled by that value.  A result without elements
        # holds no quadratic part (and the matrix no value).
        quadparts = self._copy_quadparts() if ndle.size > 0 else []
        if quadparts:
            dense = other.toarray() if __is_scipy_sparse(other) else other
            value = float(dense.item())
            for x, Q, y in quadparts:
                Q.data *= value
        return MQuadExpr(quadparts=quadparts, ndle=ndle)

    def _matmul_full_ndarray_or_spmatrix(self, other):
        res_shape = _matmul_shape(self.shape, other.shape, do_raise=True)
        if self.shape[-1] == 0 or other.shape[0] == 0 or 0 in res_shape:
            return MQuadExpr.zeros(res_shape)
        ndle = self._ndle @ other
        return MQuadExpr.__full_product(self._qearr @ MQuadExpr.__dense(other), ndle)

    @staticmethod
    def __dense(matrix):
        return matrix.toarray() if __is_scipy_sparse(matrix) else matrix

    @staticmethod
    def __full_product(qearr, ndle):
        if isinstance(qearr, QuadExpr):
            qearr = __zerodarray(qearr)
        ret = MQuadExpr(qearr=qearr, ndle=ndle)
        ret._normalize()
        return ret

    def __rmatmul__(self, other):
        import numpy
        compact = self.__compact_branch()
        if isinstance(other, numpy.ndarray) or __is_scipy_sparse(other):
            if compact:
                return self._rmatmul_compact_ndarray_or_spmatrix(other)
            return self._rmatmul_full_ndarray_or_spmatrix(other)
        return NotImplemented

    def _rmatmul_compact_ndarray_or_spmatrix(self, other):
        ndle = other @ self._ndle
        if not MQuadExpr._allows_compact(ndle.shape):
            self._convert_to_full()
            return self._rmatmul_full_ndarray_or_spmatrix(other)
        return self.__scaled_compact(other, ndle)

    def _rmatmul_full_ndarray_or_spmatrix(self, other):
        res_shape = _matmul_shape(other.shape, self.shape, do_raise=True)
        if other.shape[-1] == 0 or self.shape[0] == 0 or 0 in res_shape:
            return MQuadExpr.zeros(res_shape)
        ndle = other @ self._ndle
        return MQuadExpr.__full_product(MQuadExpr.__dense(other) @ self._qearr, ndle)

    def getValue(self):
        """
    ROUTINE:
      getValue()

    PURPOSE:
      Compute the value of this expression, using the current solution.

    ARGUMENTS:
      None.

    RETURN VALUE:
      The computed matrix expression value, as a NumPy ndarray.

    EXAMPLE:
      expr = x @ Q @ x + p @ x
      print(expr.getValue())
    """
        import numpy
        result = self._ndle.getValue()
        if self._is_compact:
            x, Q, y = self._extract_xQy()
            if Q is not None:
                result += (x.X @ Q) @ y.X
            return result
        element, coeffs, vars1, vars2, linear = _bridge.quadexprsterms(__flatelements(self._qearr))
        left = __variable_values(numpy.array(vars1, dtype=object))
        right = __variable_values(numpy.array(vars2, dtype=object))
        terms = numpy.array(coeffs, dtype=numpy.float64) * left * right
        quadratic = numpy.bincount(numpy.array(element, dtype=numpy.int64), terms, minlength=self.size)
        # Linear terms inside the elements (none as the operations build
        # them) count as well.
        linear = MLinExpr(numpy.array(linear + [None], dtype=object)[:-1]).getValue()
        result += (quadratic + linear).reshape(result.shape)
        return result

    def _getConstant(self):
        return self._ndle.getConstant()

    def clear(self):
        """
    ROUTINE:
      clear()

    PURPOSE:
      Reset this expression to all-zero.

    ARGUMENTS:
      None.

    EXAMPLE:
      expr = 2 * model.addMVar(3)**2 + 1
      expr.clear()  # All three entries are reset to constant 0.0
    """
        self._ndle.clear()
        if self._is_compact:
            self._quadparts = []
        else:
            MQuadExpr._clear_quad_array(self._qearr)

    @staticmethod
    def _clear_quad_array(qearr):
        import numpy
        __refuse_zero_size(qearr.size)
        _bridge.quadexprseach(numpy.ascontiguousarray(qearr).reshape(-1), None, "clear")

    def __le__(self, rhs):
        return TempConstr(self, VDL.LESS_EQUAL, rhs)

    def __ge__(self, rhs):
        return TempConstr(self, VDL.GREATER_EQUAL, rhs)

    def __eq__(self, rhs):
        return TempConstr(self, VDL.EQUAL, rhs)

    def __ne__(self, rhs):
        raise VordalError(0, "Inequality constraints not supported")

    def __pos__(self):
        return self.copy()

    def __neg__(self):
        return self * -1.0
