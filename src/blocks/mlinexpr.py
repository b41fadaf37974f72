class MLinExpr(object):
    """Matrix linear expression handle, acting as an array of LinExpr objects.

  An MLinExpr is an n-dimensional array of linear expressions, with NumPy's
  notions of shape, dimensions and broadcasting (see numpy.ndarray).  It is
  made by operations on MVar objects, e.g. A @ x + b, or as an all-zero
  expression with MLinExpr.zeros().

  A vector-like expression is held compactly, as sparse matrices times
  variable vectors plus a constant array, so that a whole block of rows
  reaches the model in one call; any other shape holds one LinExpr per
  element.
  """

    __array_priority__ = 100
    _keep_compact = 1

    def __init__(self, wraponly=None, matmulparts=None, b=None):
        import numpy
        if wraponly is not None:
            assert matmulparts is None
            assert b is None
            assert isinstance(wraponly, numpy.ndarray)
            self._learr = wraponly
            self._matmulparts = None
            self._const = None
            return
        assert matmulparts is not None
        assert b is not None
        assert isinstance(b, numpy.ndarray)
        assert b.size > 0 or len(matmulparts) == 0
        for A, x in matmulparts:
            assert type(A) is __Csr
            assert A.data.dtype == numpy.float64
            assert A.indptr.dtype.kind in "iu"
            assert A.indices.dtype.kind in "iu"
            rows, n = A.shape
            assert isinstance(x, MVar)
            assert x.shape == (n,)
        self._learr = None
        self._matmulparts = matmulparts
        self._const = b

    @property
    def _is_compact(self):
        compact = self._matmulparts is not None
        if compact:
            assert self._const is not None
            assert self._learr is None
        else:
            assert self._const is None
            assert self._learr is not None
        return compact

    @staticmethod
    def _allows_compact(shape):
        ndim_ok = len(shape) <= 2
        nonsingleton_ok = sum(1 for d in shape if d > 1) <= 1
        return ndim_ok and nonsingleton_ok

    @classmethod
    def zeros(cls, shape):
        """
    ROUTINE:
      zeros(shape)

    PURPOSE:
      Construct an all-zero MLinExpr object of the given shape.

    ARGUMENTS:
      shape: An int, or a tuple of ints.

    RETURN VALUE:
      An MLinExpr filled with zeros.

    EXAMPLE:
      expr = MLinExpr.zeros(3)
      expr += 2 * x  # x a matrix variable of 3 elements
    """
        import numpy
        shape = _broadcast_shapes(shape)
        if cls._keep_compact == 1 and cls._allows_compact(shape):
            return cls(matmulparts=[], b=numpy.zeros(shape))
        return cls._zeros_full(shape)

    @classmethod
    def _zeros_full(cls, shape):
        import numpy
        shape = _broadcast_shapes(shape)
        out = numpy.empty(shape, dtype=object)
        count = out.size
        _bridge.linexprsfromcsr(numpy.zeros(count + 1, dtype=numpy.int64), numpy.zeros(0, dtype=numpy.int64),
                                numpy.zeros(0), numpy.empty(0, dtype=object), 1, None, out, False)
        return cls(out)

    def _concat_matmulparts(self):
        import numpy
        if len(self._matmulparts) < 2:
            return
        A_parts = [A for A, x in self._matmulparts]
        x_parts = [x._vararr for A, x in self._matmulparts]
        A_all = __csr_hstack(A_parts)
        x_all = MVar(numpy.concatenate(x_parts))
        self._matmulparts = [(A_all, x_all)]

    def _extract_Axb(self):
        assert self._is_compact
        if self._matmulparts:
            self._concat_matmulparts()
            A, x = self._matmulparts[0]
        else:
            A = x = None
        return A, x, self._const

    def _convert_to_full(self):
        if not self._is_compact:
            return
        full = self._to_full()
        self._learr = full._learr
        self._matmulparts = None
        self._const = None

    def _to_full(self):
        import numpy
        shape = self.shape
        out = numpy.empty(shape, dtype=object)
        constants = numpy.ascontiguousarray(self._const, dtype=numpy.float64)
        if self._matmulparts:
            self._concat_matmulparts()
            A, x = self._matmulparts[0]
            indptr, indices, data = A.indptr, A.indices, A.data
            variables = numpy.ascontiguousarray(x._vararr)
        else:
            indptr = numpy.zeros(out.size + 1, dtype=numpy.int64)
            indices, data, variables = numpy.zeros(0, dtype=numpy.int64), numpy.zeros(0), numpy.empty(0, dtype=object)
        # The terms as stored: no check, no merging.
        _bridge.linexprsfromcsr(numpy.ascontiguousarray(indptr), numpy.ascontiguousarray(indices),
                                numpy.ascontiguousarray(data, dtype=numpy.float64), variables, 1, constants, out, False)
        return MLinExpr(out)

    @classmethod
    def _from_compact_affine_expr(cls, x_left=None, A=None, x_right=None, b=None):
        import numpy
        if x_left is None and x_right is not None:
            shape_Ax = _matmul_shape(A.shape, x_right.shape, do_raise=True)
        elif x_left is not None and x_right is None:
            shape_Ax = _matmul_shape(x_left.shape, A.shape, do_raise=True)
        elif x_left is None:
            if A is not None:
                raise ValueError("Matmul expression has no variables")
            shape_Ax = None
        else:
            raise ValueError("Matmul expression has too many variables")
        if b is None:
            b = numpy.zeros(shape_Ax if shape_Ax is not None else (), dtype=numpy.float64)
        else:
            b = numpy.array(b, copy=True, dtype=numpy.float64)
            if shape_Ax is not None:
                total_shape = _broadcast_shapes(shape_Ax, b.shape)
                # A constant that enlarges the product's shape would leave the
                # part with fewer rows than the expression has elements.
                if not MLinExpr._allows_compact(total_shape) or total_shape != tuple(shape_Ax):
                    raise ValueError("Compact state cannot have shape " + str(total_shape))
                b = numpy.broadcast_to(b, total_shape).copy()
        if x_left is not None:
            matmulparts = [cls.__compact_part(A.T, x_left, "Left", 0)]
        elif x_right is not None:
            matmulparts = [cls.__compact_part(A, x_right, "Right", 1)]
        else:
            matmulparts = []
        return cls(matmulparts=matmulparts, b=b)

    @staticmethod
    def __compact_part(A, x, side, broadcast_axis):
        # The part (CSR float64 copy of A, x flattened); a row or column
        # vector meeting a 1 x 1 factor becomes that factor on a diagonal.
        import numpy
        if not MLinExpr._allows_compact(x.shape):
            raise ValueError(side + " variable's shape " + str(x.shape) + " is not compact")
        flat = MVar(x._vararr.reshape(-1))
        if type(A) is numpy.ndarray and A.dtype.kind in "biuf" and A.ndim <= 2:
            A = __csr_of_dense(A)
        else:
            A = __csr_of_matrix(A)
        if side == "Left":
            A.sort_indices()
        if x.ndim == 2 and x.shape[broadcast_axis] > 1:
            assert A.shape == (1, 1)
            # Its one value, entries at one position summed.
            A = __csr_diagonal(float(A.data.sum()), x.shape[broadcast_axis])
        return A, flat

    def _add_matmul_part(self, A, x):
        assert A.ndim == 2
        assert x.ndim == 1
        assert A.shape[0] == self._leading_adim
        assert A.shape[1] == x.shape[0]
        assert self.size > 0
        self._matmulparts.append((__as_part(A), x))

    @classmethod
    def _from_matmul_right(cls, A, x):
        import numpy
        if not isinstance(x, MVar):
            raise ValueError("Cannot construct MLinExpr from " + str(x))
        shape_right = x.shape
        try:
            shape_left = A.shape
        except Exception:
            raise ValueError("Cannot construct MLinExpr from " + str(A)) from None
        shape_result = _matmul_shape(shape_left, shape_right, do_raise=True)
        if 0 in shape_result:
            return cls.zeros(shape_result)
        if cls._keep_compact == 1 and cls._allows_compact(shape_result) and cls._allows_compact(shape_right):
            return cls._from_compact_affine_expr(A=A, x_right=x)
        if isinstance(A, numpy.ndarray):
            return cls._from_matmul_right_ndarray(A, x)
        if __is_scipy_sparse(A):
            return cls._from_matmul_right_spmatrix(A, x)
        raise ValueError("Cannot construct MLinExpr from " + str(A))

    @classmethod
    def _from_matmul_left(cls, x, A):
        import numpy
        if not isinstance(x, MVar):
            raise ValueError("Cannot construct MLinExpr from " + str(x))
        shape_left = x.shape
        try:
            shape_right = A.shape
        except Exception:
            raise ValueError("Cannot construct MLinExpr from " + str(A)) from None
        shape_result = _matmul_shape(shape_left, shape_right, do_raise=True)
        if shape_left[-1] == 0 or shape_right[0] == 0 or 0 in shape_result:
            return cls.zeros(shape_result)
        if cls._keep_compact == 1 and cls._allows_compact(shape_result) and cls._allows_compact(shape_left):
            return cls._from_compact_affine_expr(x_left=x, A=A)
        if isinstance(A, numpy.ndarray):
            return cls._from_matmul_left_ndarray(x, A)
        if __is_scipy_sparse(A):
            return cls._from_matmul_left_spmatrix(x, A)
        raise ValueError("Cannot construct MLinExpr from " + str(A))

    @classmethod
    def _from_matmul_right_ndarray(cls, A, x):
        # Every entry of A is a term, zeros included: A as a CSR pattern of
        # all positions.
        import numpy
        squeeze = []
        if A.ndim == 1:
            A = numpy.expand_dims(A, 0)
            squeeze.append(0)
        vararr = x._vararr
        if vararr.ndim == 1:
            vararr = numpy.expand_dims(vararr, 1)
            squeeze.append(1)
        ret = MLinExpr.__product_terms(numpy.asarray(A, dtype=numpy.float64), None, vararr)
        if squeeze:
            ret = numpy.squeeze(ret, tuple(squeeze))
        return cls(ret)

    @classmethod
    def _from_matmul_right_spmatrix(cls, A, x):
        import numpy
        import scipy.sparse
        A = scipy.sparse.csr_matrix(A, dtype=numpy.float64, copy=False)
        vararr = x._vararr
        squeeze = vararr.ndim == 1
        if squeeze:
            vararr = numpy.expand_dims(vararr, 1)
        ret = MLinExpr.__product_terms(None, A, vararr)
        if squeeze:
            ret = numpy.squeeze(ret, 1)
        return MLinExpr(ret)

    @classmethod
    def _from_matmul_left_ndarray(cls, x, A):
        # x @ A is (A.T @ x.T).T
        import numpy
        squeeze = []
        vararr = x._vararr
        if vararr.ndim == 1:
            vararr = numpy.expand_dims(vararr, 0)
            squeeze.append(0)
        if A.ndim == 1:
            A = numpy.expand_dims(A, 1)
            squeeze.append(1)
        ret = MLinExpr.__product_terms(numpy.asarray(A, dtype=numpy.float64).T, None, vararr.T).T
        if squeeze:
            ret = numpy.squeeze(ret, tuple(squeeze))
        return cls(ret)

    @classmethod
    def _from_matmul_left_spmatrix(cls, x, A):
        import numpy
        import scipy.sparse
        A = scipy.sparse.csc_matrix(A, dtype=numpy.float64, copy=False)
        if not A.has_sorted_indices:
            A = A.sorted_indices()
        vararr = x._vararr
        squeeze = vararr.ndim == 1
        if squeeze:
            vararr = numpy.expand_dims(vararr, 0)
        # The CSC arrays of A are the CSR arrays of its transpose.
        transposed = scipy.sparse.csr_matrix((A.data, A.indices, A.indptr), shape=(A.shape[1], A.shape[0]), copy=False)
        ret = MLinExpr.__product_terms(None, transposed, vararr.T).T
        if squeeze:
            ret = numpy.squeeze(ret, 0)
        return MLinExpr(ret)

    @staticmethod
    def __product_terms(dense, sparse, vararr):
        # The object array (m, n) of the product of a dense or CSR (m, k)
        # matrix with the (k, n) variable array, one new LinExpr per element.
        import numpy
        if sparse is None:
            m, k = dense.shape
            indptr = numpy.arange(m + 1, dtype=numpy.int64) * k
            indices = numpy.tile(numpy.arange(k, dtype=numpy.int64), m)
            data = numpy.ascontiguousarray(dense).reshape(-1)
        else:
            m = sparse.shape[0]
            indptr, indices, data = sparse.indptr, sparse.indices, sparse.data
        n = vararr.shape[1]
        ret = numpy.empty((m, n), dtype="O")
        _bridge.linexprsfromcsr(numpy.ascontiguousarray(indptr), numpy.ascontiguousarray(indices),
                                numpy.ascontiguousarray(data), numpy.ascontiguousarray(vararr), n, None, ret, True)
        return ret

    @classmethod
    def _from_mvar(cls, fromobj, force_full=False):
        if cls._keep_compact == 1 and cls._allows_compact(fromobj.shape) and not force_full:
            return cls._from_mvar_compact(fromobj)
        return cls._from_mvar_full(fromobj)

    @classmethod
    def _from_mvar_compact(cls, x):
        # The identity times the variables in C order: what
        # _from_compact_affine_expr makes of scipy.sparse.eye(x.size) and x
        # (x on the left of it for a (1, n) shape, whose part is index
        # sorted; a 0-D x taken as one element), made directly.
        import numpy
        s = x.shape
        if 0 in s:
            return MLinExpr.zeros(s)
        A = __csr_identity(x.size)
        if len(s) == 2 and s[0] <= 1:
            A.sort_indices()
        return cls(matmulparts=[(A, MVar(x._vararr.reshape(-1)))], b=numpy.zeros(s))

    @classmethod
    def _from_mvar_full(cls, fromobj):
        import numpy
        return cls(__scaledvars(fromobj._vararr, numpy.ones(())))

    @classmethod
    def _from_var(cls, fromobj):
        import numpy
        if isinstance(fromobj, Var):
            return cls(numpy.array(LinExpr(fromobj)))
        raise Exception("Wrong type")

    @classmethod
    def _from_linexpr(cls, fromobj):
        import numpy
        if isinstance(fromobj, LinExpr):
            return cls(numpy.array(LinExpr(fromobj)))
        raise Exception("Wrong type")

    @classmethod
    def _from_linexprs(cls, les):
        import numpy

        def single(item):
            if isinstance(item, MLinExpr):
                item = item.item()
            return LinExpr(item)
        convert = numpy.vectorize(single)
        tmp = numpy.array(list(les), dtype="O")
        return cls(convert(tmp))

    def __repr__(self):
        import numpy
        if self._is_compact:
            mark = " " * min(len(self._matmulparts) + 1, 3)
            target = self._to_full()
        else:
            mark = ""
            target = self
        with numpy.printoptions(formatter={"object": lambda e: " " + str(e)}):
            text = repr(target._learr)
        text = text[:text.rfind(",")] + ")"
        return "<MLinExpr " + str(target.shape) + mark + ">\n" + text

    @property
    def ndim(self):
        """The number of dimensions of this expression"""
        return self._const.ndim if self._is_compact else self._learr.ndim

    @property
    def shape(self):
        """The shape of the expression, as a tuple of ints"""
        import numpy
        if self._is_compact:
            assert not isinstance(self._const, numpy.matrix)
            return self._const.shape
        return self._learr.shape

    @property
    def size(self):
        """The number of elements in this expression"""
        return self._const.size if self._is_compact else self._learr.size

    @property
    def _leading_adim(self):
        return self._const.size

    def item(self):
        """
    ROUTINE:
      item()

    PURPOSE:
      For a size-1 MLinExpr, return a copy of its sole element as a
      LinExpr object.  Calling it on an MLinExpr of any other size raises
      a ValueError.

    RETURN VALUE:
      A LinExpr.

    EXAMPLE:
      le = (x[0] + 1).item()
    """
        if self._is_compact:
            return self._to_full().item()
        return self._learr.item().copy()

    def __getitem__(self, obj):
        import numpy
        self._convert_to_full()
        selected = self._learr[obj]
        if isinstance(selected, LinExpr):
            return MLinExpr(__zerodarray(selected))
        result = MLinExpr(selected)
        # A view lies inside the indexed array's memory; advanced indexing
        # allocates a new array (whose base need not be None), which must
        # not hand out the indexed expression's elements.
        if numpy.may_share_memory(selected, self._learr):
            return result
        return result.copy()

    def __setitem__(self, obj, value):
        import numpy
        self._convert_to_full()
        if isinstance(value, LinExpr):
            self._setitem_linexpr(obj, value)
        elif isinstance(value, Var):
            self._setitem_linexpr(obj, LinExpr(value))
        elif isinstance(value, (MVar, numpy.ndarray)):
            self._setitem_iaddable(obj, value)
        elif isinstance(value, MLinExpr):
            if value._is_compact:
                value = value.copy()
                value._convert_to_full()
            self._setitem_mlinexpr(obj, value)
        elif __isscalar(value):
            self._setitem_iaddable(obj, value)
        else:
            try:
                converted = numpy.asarray(value, dtype=numpy.float64)
            except Exception:
                raise ValueError("Cannot assign " + str(type(value)) + " to MLinExpr")
            self._setitem_iaddable(obj, converted)

    def _setitem_linexpr(self, obj, value):
        selection = self.__selection(obj)
        _bridge.linexprsassign(__flatelements(selection), __flatelements(__zerodarray(value)))

    def _setitem_mlinexpr(self, obj, value):
        import numpy
        selection = self.__selection(obj)
        # The last step of expr[key] += v: the addition already changed the
        # shared elements.
        if _all_refs_match(selection, value._learr):
            return
        # A copy: the value may hold elements of the selection.
        sources = numpy.broadcast_to(value.copy()._learr, selection.shape)
        _bridge.linexprsassign(__flatelements(selection), __flatelements(sources))

    def _setitem_iaddable(self, obj, value):
        import numpy
        key = obj + (Ellipsis,) if type(obj) is tuple else (obj, Ellipsis)
        target = MLinExpr(self._learr[key])
        __refuse_zero_size(target.size)
        # The value must fit the selection before the selection is cleared:
        # a refused assignment leaves every element as it was.
        if isinstance(value, MVar):
            numpy.broadcast_to(numpy.empty(value.shape, dtype=[]), target.shape)
        elif isinstance(value, numpy.ndarray):
            value = MLinExpr.__as_constants(value, target.shape)
        else:
            value = float(value)
        target.clear()
        target += value

    def __selection(self, obj):
        # The selected elements as an array (0-D for a single one); an empty
        # selection is refused, as there is nothing to assign to.
        selection = self._learr[obj]
        if isinstance(selection, LinExpr):
            selection = __zerodarray(selection)
        __refuse_zero_size(selection.size)
        return selection

    @staticmethod
    def __as_constants(values, shape):
        # float64 values broadcast to shape: TypeError for values that do
        # not convert safely (complex, object, text), ValueError for a shape
        # that would have to grow.
        import numpy
        converted = numpy.asarray(values).astype(numpy.float64, casting="safe", copy=False)
        return numpy.broadcast_to(converted, shape)

    def __add__(self, other):
        import numpy
        if self._is_compact and self._keep_compact == 1:
            if isinstance(other, MLinExpr):
                return self._add_compact_mlinexpr(other)
            if isinstance(other, MVar):
                return self._add_compact_mlinexpr(MLinExpr._from_mvar(other))
            if isinstance(other, numpy.ndarray):
                return self._add_compact_mlinexpr(MLinExpr._from_compact_affine_expr(b=other))
            if __is_scipy_sparse(other):
                return self._add_compact_mlinexpr(MLinExpr._from_compact_affine_expr(b=other.toarray()))
            if isinstance(other, (Var, LinExpr)):
                return self.__copy_plus(other)
            if isinstance(other, QuadExpr):
                return self.__quadratic_plus(other)
            if __isscalar(other):
                return self.__copy_plus(float(other))
            return NotImplemented
        self._convert_to_full()
        if isinstance(other, MLinExpr):
            if other._is_compact:
                other = other._to_full()
            return self._add_full_mlinexpr(other)
        if isinstance(other, MVar):
            return self._add_full_mlinexpr(MLinExpr._from_mvar(other, force_full=True))
        if isinstance(other, numpy.ndarray):
            return self._add_full_ndarray(other)
        if __is_scipy_sparse(other):
            return self._add_full_ndarray(other.toarray())
        if isinstance(other, QuadExpr):
            return self.__quadratic_plus(other)
        if __isscalar(other) or isinstance(other, (Var, LinExpr)):
            return self.__copy_plus(other)
        return NotImplemented

    def __copy_plus(self, other):
        result = self.copy()
        result += other
        return result

    def __quadratic_plus(self, other):
        # A QuadExpr makes the sum quadratic: self becomes the linear part
        # of a new MQuadExpr, to which the QuadExpr is added.
        result = MQuadExpr._from_mlinexpr(self)
        result += other
        return result

    def _add_compact_mlinexpr(self, other):
        result_shape = _broadcast_shapes(self.shape, other.shape)
        if not other._is_compact:
            full = self._to_full()
            if result_shape == full.shape:
                return full._iadd_full_mlinexpr(other)
            return full._add_full_mlinexpr(other)
        if MLinExpr._allows_compact(result_shape):
            return self._add_compact_mlinexpr_compact(other)
        return self._to_full()._add_full_mlinexpr(other._to_full())

    def _add_compact_mlinexpr_compact(self, other):
        import numpy
        const = numpy.asarray(self._const + other._const)
        n = const.size
        assert MLinExpr._allows_compact(const.shape)
        assert self._leading_adim == 1 or self._leading_adim == n
        assert other._leading_adim == 1 or other._leading_adim == n
        matrices, variables = [], []
        for operand in (self, other):
            if operand._matmulparts:
                operand._concat_matmulparts()
                A, x = operand._matmulparts[0]
                if operand._leading_adim != n:
                    A = __csr_repeat_row(A, n)
                matrices.append(A)
                variables.append(x)
        parts = []
        if len(matrices) == 1 and n > 0:
            # One side with terms (A @ x + b): its part is shared, since
            # part matrices and vectors are never changed in place.
            parts = [(matrices[0], variables[0])]
        elif matrices and n > 0:
            parts = [(__csr_hstack(matrices),
                      MVar(numpy.concatenate([x._vararr for x in variables])))]
        return MLinExpr(matmulparts=parts, b=const)

    def _add_full_mlinexpr(self, other):
        shape = _broadcast_shapes(self.shape, other.shape)
        return self.__broadcast_copy(shape)._iadd_full_mlinexpr(other)

    def _add_full_ndarray(self, other):
        import numpy
        if not numpy.can_cast(other.dtype, numpy.float64):
            # Not numbers (objects, complex): element by element, as NumPy adds.
            return MLinExpr.__wrap_sum(self._learr + other)
        shape = _broadcast_shapes(self.shape, other.shape)
        return self.__broadcast_copy(shape)._iadd_full_ndarray(other)

    def __broadcast_copy(self, shape):
        # New elements: a copy of self's element at each position of shape,
        # for a sum to be accumulated into by the element kernels.
        import numpy
        out = numpy.empty(shape, dtype=object)
        _bridge.linexprseach(__flatelements(numpy.broadcast_to(self._learr, shape)), out.reshape(-1), "copy")
        return MLinExpr(out)

    @staticmethod
    def __wrap_sum(total):
        import numpy
        if isinstance(total, LinExpr):
            total = numpy.array(total)
        return MLinExpr(total)

    def __radd__(self, other):
        return self + other

    def __iadd__(self, other):
        import numpy
        if self._is_compact and MLinExpr._keep_compact == 1:
            if isinstance(other, Var):
                return self._iadd_compact_var(other)
            if isinstance(other, LinExpr):
                return self._iadd_compact_linexpr(other)
            if isinstance(other, MVar):
                return self._iadd_compact_mlinexpr(MLinExpr._from_mvar(other))
            if isinstance(other, MLinExpr):
                return self._iadd_compact_mlinexpr(other)
            if isinstance(other, numpy.ndarray):
                self._const += other
                return self
            if __is_scipy_sparse(other):
                self._const += other.toarray()
                return self
            if __isscalar(other):
                self._const += other
                return self
            return NotImplemented
        self._convert_to_full()
        if isinstance(other, MLinExpr):
            if other._is_compact:
                other = other._to_full()
            return self._iadd_full_mlinexpr(other)
        if isinstance(other, MVar):
            return self._iadd_full_mlinexpr(MLinExpr._from_mvar(other, force_full=True))
        if isinstance(other, LinExpr):
            return self._iadd_full_mlinexpr(MLinExpr._from_linexpr(other))
        if isinstance(other, Var):
            return self._iadd_full_mlinexpr(MLinExpr._from_var(other))
        if isinstance(other, numpy.ndarray):
            return self._iadd_full_ndarray(other)
        if __is_scipy_sparse(other):
            return self._iadd_full_ndarray(other.toarray())
        if __isscalar(other):
            return self._iadd_full_scalar(other)
        return NotImplemented

    def _iadd_compact_mlinexpr_compact(self, other):
        import numpy
        assert self._is_compact
        assert other._is_compact
        _broadcast_shapes(self.shape, other.shape)
        self._const += other._const
        if not other._matmulparts:
            return self
        other._concat_matmulparts()
        A, x = other._matmulparts[0]
        n = self._leading_adim
        if A.shape[0] == n:
            self.__append_part(A.copy(), x.copy())
        elif A.shape[0] == 1:
            self.__append_part(__csr_repeat_row(A, n), x.copy())
        else:
            # Only an empty self gets here: (0, 3) += (3,).
            assert n == 0
        return self

    def __append_part(self, A, x):
        # An expression without elements holds no part: whatever is added
        # to it, it stays empty.
        if self.size > 0:
            self._add_matmul_part(A, x)

    def _iadd_compact_var(self, other):
        import numpy
        variables = numpy.empty(1, dtype="O")
        variables[0] = other
        self.__append_part(numpy.ones((self._leading_adim, 1)), MVar(variables))
        return self

    def _iadd_compact_linexpr(self, other):
        import numpy
        # The terms of the flattened expression, in term order: a variable
        # in several terms gets as many columns.
        indptr, coeffs, variables, constant = __linexprrows(__zerodarray(other))
        A = numpy.broadcast_to(coeffs, (self._leading_adim, coeffs.size))
        x = MVar(variables)
        self._const += constant
        if A.size > 0:
            self.__append_part(A.copy(), x)
        return self

    def _iadd_compact_mlinexpr(self, other):
        if other._is_compact:
            return self._iadd_compact_mlinexpr_compact(other)
        full = self._to_full()
        full._iadd_full_mlinexpr(other)
        self._learr = full._learr
        self._matmulparts = None
        self._const = None
        return self

    def _iadd_full_scalar(self, other):
        import numpy
        c = float(other)
        if other == 0.0:
            return self
        _bridge.linexprsaddconst(__flatelements(self._learr), numpy.array([c]))
        return self

    def _iadd_full_ndarray(self, other):
        values = MLinExpr.__as_constants(other, self.shape)
        _bridge.linexprsaddconst(__flatelements(self._learr), __flatelements(values))
        return self

    def _iadd_full_mlinexpr(self, other):
        import numpy
        # The operand is broadcast into self's shape, never self into the
        # operand's; the kernel copies an operand that shares elements with
        # self before adding.
        sources = numpy.broadcast_to(other._learr, self.shape)
        _bridge.linexprsiadd(__flatelements(self._learr), __flatelements(sources))
        return self

    def __sub__(self, other):
        return self + (-1.0 * other)

    def __rsub__(self, other):
        return (-1.0 * self) + other

    def __isub__(self, other):
        import operator
        return operator.iadd(self, -1.0 * other)

    def __itruediv__(self, other):
        import operator
        reciprocal = MLinExpr.__reciprocal(other)
        return NotImplemented if reciprocal is None else operator.imul(self, reciprocal)

    def __truediv__(self, other):
        reciprocal = MLinExpr.__reciprocal(other)
        return NotImplemented if reciprocal is None else self * reciprocal

    @staticmethod
    def __reciprocal(other):
        # 1.0 / other for the divisors accepted, else None.  A number is
        # taken as a Python float first: a zero raises ZeroDivisionError.
        import numpy
        if isinstance(other, numpy.ndarray):
            return 1.0 / other
        if __is_scipy_sparse(other):
            return 1.0 / other.toarray()
        if __isscalar(other):
            return 1.0 / float(other)
        return None

    def __imul__(self, other):
        import numpy
        if self._is_compact and MLinExpr._keep_compact == 1:
            if isinstance(other, numpy.ndarray):
                return self._imul_compact_ndarray(other)
            if __is_scipy_sparse(other):
                return self._imul_compact_spmatrix(other)
            if __isscalar(other):
                return self._imul_compact_scalar(float(other))
            return NotImplemented
        self._convert_to_full()
        if isinstance(other, numpy.ndarray):
            return self._imul_ndarray(other)
        if __is_scipy_sparse(other):
            return self._imul_full_spmatrix(other)
        if __isscalar(other):
            return self._imul_scalar(other)
        return NotImplemented

    def _imul_compact_scalar(self, value):
        if value == 1.0:
            return self
        self._const *= value
        if self._matmulparts:
            self._concat_matmulparts()
            self.__scale_part(value)
        return self

    def __scale_part(self, factors):
        # The single part's matrix replaced by one with scaled values: part
        # matrices may be shared with other expressions (and the caller's
        # matrix given to _add_matmul_part), so none is changed in place.
        A, x = self._matmulparts[0]
        scaled = __csr(A.data * factors, A.indices, A.indptr, A.shape)
        self._matmulparts = [(scaled, x)]

    def _imul_compact_ndarray(self, arr):
        import numpy
        if not numpy.all(numpy.isfinite(arr)):
            raise VordalError(VDL.ERROR_INVALID_ARGUMENT, "Multiplier is infinite or NaN")
        # The new constants first, into a fresh array: a multiplier that does
        # not broadcast into the shape or cast to float64 fails here, before
        # the constants or the part change.
        const = numpy.multiply(self._const, arr, out=numpy.empty_like(self._const))
        assert arr.size == 1 or arr.size == self._leading_adim or self.size == 0
        if self._matmulparts:
            self._concat_matmulparts()
            if arr.size == 1:
                self.__scale_part(float(arr.item()))
            else:
                # Multiplier r scales the stored entries of row r, whatever
                # the integer type of the row pointers.
                factors = numpy.require(arr, dtype=numpy.float64).reshape(-1)
                self.__scale_part(numpy.repeat(factors, numpy.diff(self._matmulparts[0][0].indptr)))
        self._const[...] = const
        return self

    def _imul_compact_spmatrix(self, spmat):
        return self._imul_compact_ndarray(spmat.toarray())

    def _imul_full_spmatrix(self, spmat):
        return self._imul_ndarray(spmat.toarray())

    def _imul_scalar(self, other):
        import numpy
        x = float(other)
        if x == 1.0:
            return self
        _bridge.linexprsscale(numpy.ascontiguousarray(self._learr).reshape(-1), numpy.full(self.size, x))
        return self

    def _imul_ndarray(self, other):
        import numpy
        factors = MLinExpr.__as_constants(other, self.shape)
        __refuse_zero_size(self.size)
        _bridge.linexprsscale(numpy.ascontiguousarray(self._learr).reshape(-1),
                              numpy.ascontiguousarray(factors).reshape(-1))
        return self

    def __mul__(self, other):
        import numpy
        if self._is_compact and MLinExpr._keep_compact == 1:
            if isinstance(other, numpy.ndarray):
                return self._mul_compact_ndarray(other)
            if __is_scipy_sparse(other):
                return self._mul_compact_ndarray(other.toarray())
            factor = MLinExpr.__product_factor(other)
            if factor is not None:
                return self._to_full()._mul_full_mlinexpr_mvar(factor)
            if __isscalar(other):
                return self.copy()._imul_compact_scalar(float(other))
            return NotImplemented
        self._convert_to_full()
        if isinstance(other, numpy.ndarray):
            return self._mul_ndarray_numpy(other)
        if __is_scipy_sparse(other):
            return self._mul_ndarray_numpy(other.toarray())
        factor = MLinExpr.__product_factor(other)
        if factor is not None:
            return self._mul_full_mlinexpr_mvar(factor)
        if __isscalar(other):
            result = self.copy()
            result *= float(other)
            return result
        return NotImplemented

    def _mul_compact_ndarray(self, other):
        import numpy
        result_shape = _broadcast_shapes(self.shape, other.shape)
        if not MLinExpr._allows_compact(result_shape):
            return self._to_full()._mul_ndarray_numpy(other)
        b = numpy.array(numpy.broadcast_to(self._const, result_shape))
        retval = MLinExpr(matmulparts=[], b=b)
        if self._matmulparts and b.size > 0:
            self._concat_matmulparts()
            A_self, x_self = self._matmulparts[0]
            if other.size == 1 or other.size == self._leading_adim:
                A = A_self  # the scaling below makes the result's own matrix
            else:
                assert self._leading_adim == 1 and other.size > 1
                A = __csr_repeat_row(A_self, b.size)
            retval._add_matmul_part(A, MVar(x_self._vararr))
        retval *= other
        return retval

    def _mul_ndarray_numpy(self, other):
        import numpy
        shape = _broadcast_shapes(self.shape, other.shape)
        factors = MLinExpr.__as_constants(other, shape)
        __refuse_zero_size(numpy.prod(shape, dtype=numpy.int64))
        items = numpy.ascontiguousarray(numpy.broadcast_to(self._learr, shape)).reshape(-1)
        out = numpy.empty(shape, dtype="object")
        flat = out.reshape(-1)
        _bridge.linexprseach(items, flat, "copy")
        _bridge.linexprsscale(flat, numpy.ascontiguousarray(factors).reshape(-1))
        return MLinExpr(out)

    @staticmethod
    def __product_factor(other):
        # A variable or expression factor as an MVar or MLinExpr (a single
        # one 0-D), else None.
        if isinstance(other, (MVar, MLinExpr)):
            return other
        if isinstance(other, Var):
            return MVar.fromlist(other)
        if isinstance(other, LinExpr):
            return MLinExpr._from_linexpr(other)
        return None

    def _mul_full_mlinexpr_mvar(self, other):
        import numpy
        if isinstance(other, MLinExpr):
            factors = (other._to_full() if other._is_compact else other)._learr
        else:
            factors = other._vararr
        qearr = self._learr * factors
        if not isinstance(qearr, numpy.ndarray):
            # Two 0-D factors: NumPy returns the single product.  A
            # constant-only factor makes it a LinExpr, split like any other.
            if isinstance(qearr, QuadExpr):
                return MQuadExpr._from_quad_expr(qearr)
            qearr = __zerodarray(qearr)
        learr = MLinExpr._split_lin_quad(qearr)
        return MQuadExpr(qearr=qearr, ndle=MLinExpr(learr))

    def __rmul__(self, other):
        return self * other

    @staticmethod
    def _split_lin_quad(mixarr):
        import numpy
        __refuse_zero_size(mixarr.size)
        learr = numpy.empty(mixarr.shape, dtype="O")
        mixed = __flatelements(mixarr)
        _bridge.splitlinquad(mixed, learr.reshape(-1))
        if not numpy.shares_memory(mixed, mixarr):
            mixarr[...] = mixed.reshape(mixarr.shape)
        return learr

    def __matmul__(self, other):
        import numpy
        if self._is_compact and MLinExpr._keep_compact == 1:
            if __is_scipy_sparse(other) or isinstance(other, numpy.ndarray):
                return self._matmul_compact_spmatrix_or_ndarray(other)
            if isinstance(other, MVar):
                return self._matmul_compact_mvar(other)
            if isinstance(other, MLinExpr):
                return self._matmul_compact_mlinexpr(other)
            return NotImplemented
        self._convert_to_full()
        if __is_scipy_sparse(other) or isinstance(other, numpy.ndarray):
            return self._matmul_full_spmatrix_or_ndarray(other)
        if isinstance(other, MVar):
            return self._matmul_full_mvar(other)
        if isinstance(other, MLinExpr):
            return self._matmul_full_mlinexpr(other)
        return NotImplemented

    def _matmul_compact_spmatrix_or_ndarray(self, spmat):
        shape_prod = _matmul_shape(self.shape, spmat.shape, do_raise=True)
        if not MLinExpr._allows_compact(shape_prod):
            return self._to_full()._matmul_full_spmatrix_or_ndarray(spmat)
        return self.__compact_product(spmat, shape_prod, self._const @ spmat, reflected=False)

    def __compact_product(self, M, shape_prod, const_product, reflected):
        # self @ M (or M @ self) on the merged part matrix A, whose row i is
        # element i of self: each row of the new part is one result element.
        import numpy
        # A plain array of the result's shape, also for a NumPy matrix operand.
        ret = MLinExpr._from_compact_affine_expr(b=numpy.asarray(const_product).reshape(shape_prod))
        if not self._matmulparts or ret.size == 0:
            return ret
        A, x, _ = self._extract_Axb()
        shape = self.shape
        assert len(shape) in (1, 2)
        # A row (k) combines its elements by M on either side, a (1, k) row
        # on the left of M and an (n, 1) column on its right; otherwise each
        # element is repeated once per entry of M, in C order.
        left = M if reflected else M.T
        combined = len(shape) == 1 or (shape[0] == 1) != reflected
        if __is_scipy_sparse(left):
            import scipy.sparse
            A = __scipy_csr(A)
            A_out = __csr_of_matrix(left @ A if combined else scipy.sparse.kron(left, A, format="csr"))
        elif combined:
            A_out = __as_part(numpy.asarray(left @ A))
        else:
            A_out = __csr_kron(left, A)
        ret._add_matmul_part(A_out, x.copy())
        return ret

    def _matmul_full_spmatrix_or_ndarray(self, other):
        MLinExpr.__warn_if_large(self.shape + other.shape)
        res_shape = _matmul_shape(self.shape, other.shape, do_raise=True)
        if self.shape[-1] == 0 or other.shape[0] == 0 or 0 in res_shape:
            return MLinExpr.zeros(res_shape)
        return MLinExpr.__full_product(self._learr, MLinExpr.__dense(other), reflected=False)

    @staticmethod
    def __warn_if_large(dims):
        # max() of no dimensions (two 0-D operands) raises ValueError.
        import warnings
        if max(dims) > 25:
            warnings.warn("Chained matrix multiplications of MVars is inefficient, collect numeric terms first "
                          "when building expressions", RuntimeWarning)

    @staticmethod
    def __dense(matrix):
        # A plain array: a NumPy matrix would make the product a matrix of
        # another shape than the result's.
        import numpy
        return matrix.toarray() if __is_scipy_sparse(matrix) else numpy.asarray(matrix)

    @staticmethod
    def __full_product(learr, matrix, reflected):
        # NumPy's matrix product over the LinExpr objects: new LinExpr
        # elements, each then normalised (repeated variables merged).
        learr_out = matrix @ learr if reflected else learr @ matrix
        if isinstance(learr_out, LinExpr):
            learr_out = __zerodarray(learr_out)
        ret = MLinExpr(learr_out)
        ret._normalize()
        return ret

    # ---- products giving quadratic expressions (MVar and MLinExpr factors) --

    def _matmul_compact_mvar(self, y):
        return self.__compact_mvar_product(y, reflected=False)

    def __compact_mvar_product(self, y, reflected):
        # self @ y (or y @ self) of at most one element: the quadratic part
        # pairs element k of y with row k of the merged part matrix, the
        # constants times y form the linear part.
        if reflected:
            shape = _matmul_shape(y.shape, self.shape, do_raise=True)
        else:
            shape = _matmul_shape(self.shape, y.shape, do_raise=True)
        if not MQuadExpr._allows_compact(shape):
            full = self._to_full()
            return full._rmatmul_full_mvar(y) if reflected else full._matmul_full_mvar(y)
        if 0 in shape:
            return MQuadExpr.zeros(shape)
        A, x, b = self._extract_Axb()
        # Zero constants (x @ Q @ y) give no linear terms at all.
        if b.any():
            ndle = y @ b if reflected else b @ y
        else:
            ndle = MLinExpr.zeros(shape)
        quadparts = []
        if A is not None:
            quadparts.append((MVar(y._vararr.reshape(-1)), A.tocoo(), x.copy()))
        return MQuadExpr(quadparts=quadparts, ndle=ndle)

    def _matmul_full_mvar(self, y):
        shape = _matmul_shape(self.shape, y.shape, do_raise=True)
        if self.shape[-1] == 0 or y.shape[0] == 0 or 0 in shape:
            return MQuadExpr.zeros(shape)
        return MLinExpr.__split_products(self._learr @ y._vararr)

    @staticmethod
    def __split_products(products):
        # Element products of a full matrix product as an MQuadExpr: the
        # quadratic terms in its elements, the linear ones in its linear part.
        import numpy
        if not isinstance(products, numpy.ndarray):
            products = __zerodarray(products)
        learr = MLinExpr._split_lin_quad(products)
        return MQuadExpr(qearr=products, ndle=MLinExpr(learr))

    def _matmul_compact_mlinexpr(self, ndle):
        shape = _matmul_shape(self.shape, ndle.shape, do_raise=True)
        if not ndle._is_compact or not MQuadExpr._allows_compact(shape):
            self._convert_to_full()
            return self._matmul_full_mlinexpr(ndle)
        return self._matmul_compact_mlinexpr_compact(ndle)

    def _matmul_compact_mlinexpr_compact(self, ndle):
        # The sum over k of (A1 x1 + b1)_k (A2 x2 + b2)_k: a quadratic part
        # x1' A1' A2 x2, two linear parts and the constant b1' b2.
        import numpy
        shape = _matmul_shape(self.shape, ndle.shape, do_raise=True)
        if 0 in shape:
            return MQuadExpr.zeros(shape)
        A1, x1, b1 = self._extract_Axb()
        A2, x2, b2 = ndle._extract_Axb()
        b = numpy.asarray(b1 @ b2)
        matmulparts = []
        if A2 is not None:
            matmulparts.append((__csr_of_dense(b1.reshape(-1) @ A2), x2))
        if A1 is not None:
            matmulparts.append((__csr_of_dense(b2.reshape(-1) @ A1), x1))
        linear = MLinExpr(matmulparts=matmulparts, b=b)
        quadparts = []
        if A1 is not None and A2 is not None:
            quadparts.append((x1, __csr_gram(A1, A2), x2))
        return MQuadExpr(quadparts=quadparts, ndle=linear)

    def _matmul_full_mlinexpr(self, ndle):
        import numpy
        shape = _matmul_shape(self.shape, ndle.shape, do_raise=True)
        if self.shape[-1] == 0 or ndle.shape[0] == 0 or 0 in shape:
            return MQuadExpr.zeros(shape)
        MLinExpr.__warn_if_large(self.shape + ndle.shape)
        ndle._convert_to_full()
        products = self._learr @ ndle._learr
        assert numpy.shape(products) == shape
        return MLinExpr.__split_products(products)

    def __rmatmul__(self, other):
        import numpy
        if self._is_compact and MLinExpr._keep_compact == 1:
            if __is_scipy_sparse(other) or isinstance(other, numpy.ndarray):
                return self._rmatmul_compact_spmatrix_or_ndarray(other)
            if isinstance(other, MVar):
                return self._rmatmul_compact_mvar(other)
            return NotImplemented
        self._convert_to_full()
        if __is_scipy_sparse(other) or isinstance(other, numpy.ndarray):
            return self._rmatmul_full_spmatrix_or_ndarray(other)
        if isinstance(other, MVar):
            return self._rmatmul_full_mvar(other)
        return NotImplemented

    def _rmatmul_compact_spmatrix_or_ndarray(self, spmat):
        shape_prod = _matmul_shape(spmat.shape, self.shape, do_raise=True)
        if not MLinExpr._allows_compact(shape_prod):
            return self._to_full()._rmatmul_full_spmatrix_or_ndarray(spmat)
        return self.__compact_product(spmat, shape_prod, spmat @ self._const, reflected=True)

    def _rmatmul_full_spmatrix_or_ndarray(self, other):
        res_shape = _matmul_shape(other.shape, self.shape, do_raise=True)
        if other.shape[-1] == 0 or self.shape[0] == 0 or 0 in res_shape:
            return MLinExpr.zeros(res_shape)
        MLinExpr.__warn_if_large(self.shape + other.shape)
        return MLinExpr.__full_product(self._learr, MLinExpr.__dense(other), reflected=True)

    def _rmatmul_full_mvar(self, y):
        shape = _matmul_shape(y.shape, self.shape, do_raise=True)
        if y.shape[-1] == 0 or self.shape[0] == 0 or 0 in shape:
            return MQuadExpr.zeros(shape)
        return MLinExpr.__split_products(y._vararr @ self._learr)

    def _rmatmul_compact_mvar(self, y):
        return self.__compact_mvar_product(y, reflected=True)

    def __pos__(self):
        return self.copy()

    def __neg__(self):
        return self * -1.0

    def __le__(self, rhs):
        return TempConstr(self, VDL.LESS_EQUAL, rhs)

    def __ge__(self, rhs):
        return TempConstr(self, VDL.GREATER_EQUAL, rhs)

    def __eq__(self, rhs):
        return TempConstr(self, VDL.EQUAL, rhs)

    def __ne__(self, rhs):
        raise VordalError(0, "Inequality constraints not supported")

    def clear(self):
        """
    ROUTINE:
      clear()

    PURPOSE:
      Reset this expression to all-zero.

    ARGUMENTS:
      None.

    EXAMPLE:
      expr = 2 * model.addMVar(3) + 1
      expr.clear()  # All three entries are reset to constant 0.0
    """
        if self._is_compact:
            return self._clear_compact()
        return self._clear_full()

    def _clear_compact(self):
        self._matmulparts = []
        self._const.fill(0.0)

    def _clear_full(self):
        self.__each("clear")

    def getConstant(self):
        """
    ROUTINE:
      getConstant()

    PURPOSE:
      Return the constant term from this matrix linear expression.

    ARGUMENTS:
      None.

    RETURN VALUE:
      Constant for expression.

    EXAMPLE:
      expr = A @ x + b
      print(expr.getConstant())  # Prints b
    """
        if self._is_compact:
            return self._const.copy()
        if self.size == 0:
            # The element-wise read takes its result type from the first
            # element, which an empty expression does not have.
            raise ValueError("cannot call `vectorize` on size 0 inputs unless `otypes` is set")
        return __linexprrows(self._learr)[3]

    def copy(self):
        """
    ROUTINE:
      copy()

    PURPOSE:
      Create a copy of this expression.

    ARGUMENTS:
      None.

    EXAMPLE:
      orig = 2 * model.addMVar(3) + 1.0
      copy = orig.copy()
      copy += 2.0  # Leaves 'orig' untouched
    """
        if self._is_compact and self._keep_compact == 1:
            return self._copy_compact()
        return self._copy_full()

    def _copy_compact(self):
        parts = []
        if self._matmulparts:
            self._concat_matmulparts()
            A, x = self._matmulparts[0]
            parts = [(A.copy(), x.copy())]
        return MLinExpr(matmulparts=parts, b=self._const.copy())

    def _copy_full(self):
        import numpy
        self._convert_to_full()
        learr_copy = numpy.ndarray(self.shape, dtype="O")
        _bridge.linexprseach(numpy.ascontiguousarray(self._learr).reshape(-1), learr_copy.reshape(-1), "copy")
        return MLinExpr(learr_copy)

    def _flatten(self):
        if not self._is_compact:
            self.__each("flatten")

    def _normalize(self):
        if not self._is_compact:
            self.__each("normalize")

    def __each(self, op):
        # One in-place operation on every LinExpr element.
        import numpy
        __refuse_zero_size(self.size)
        _bridge.linexprseach(numpy.ascontiguousarray(self._learr).reshape(-1), None, op)

    def sum(self, axis=None):
        """
    ROUTINE:
      sum(axis=None)

    PURPOSE:
      Sum the elements of this matrix linear expression.

    ARGUMENTS:
      axis (int, optional):
          Sum along the specified axis.  If set to None, summation takes
          place along all axes of this MLinExpr.

    RETURN VALUE:
      An MLinExpr representing the sum.

    EXAMPLE:
      expr = 2 * model.addMVar((2, 2)) - 1
      sum_row = expr.sum(axis=0)  # Sum along the rows
      sum_col = expr.sum(axis=1)  # Sum along the columns
      sum_all = expr.sum()  # Sum all elements, result is 0-D
    """
        self._convert_to_full()
        return __sumalong(self._learr, axis)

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
      expr = A @ x + b
      print(expr.getValue())
    """
        import numpy
        if self._is_compact:
            ret = self._const.copy()
            if self._matmulparts:
                self._concat_matmulparts()
                A, x = self._matmulparts[0]
                ret += (A @ x.X).reshape(ret.shape)
            return ret
        indptr, data, variables, constants = __linexprrows(self._learr)
        values = __variable_values(variables)
        A = __csr(data, numpy.arange(data.size), indptr, (indptr.size - 1, data.size))
        return constants + (A @ values).reshape(constants.shape)
