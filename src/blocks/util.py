

def __isscalar(value):
    try:
        float(value)
    except Exception:
        return False
    return True


# What a number or a float64 array of the matrix variable x's shape adds to
# the constants of x's expression, leaving its shape: the number as a float,
# or the array; None for any other operand.
def __constantterm(x, other):
    import numpy
    if type(other) is float or (type(other) is int and -2 ** 63 <= other < 2 ** 63):
        return float(other)
    if type(other) is numpy.ndarray and other.dtype == numpy.float64 and other.shape == x.shape:
        return other
    return None


def __simpleexpr(expr):
    # The matrix expression classes come from later work; a class this
    # module does not bind matches nothing.
    bound = globals().get
    if __isscalar(expr) or isinstance(expr, (Var, LinExpr)):
        result = LinExpr(expr)
        result._normalize()
        return result
    if isinstance(expr, (bound("MVar", ()), bound("MLinExpr", ()))):
        return LinExpr(expr.item())
    if isinstance(expr, bound("MQuadExpr", ())):
        assert not expr._is_compact
        q = expr.item()
        if q.size() == 0:
            q = q.getLinExpr()
        q._normalize()
        return q
    if isinstance(expr, QuadExpr):
        result = LinExpr(expr.getLinExpr()) if expr.size() == 0 else QuadExpr(expr)
        result._normalize()
        return result
    raise VordalError(-1, "Unable to convert argument to an expression")


def _axis_to_axeslist(axis, ndim):
    if axis is None:
        return [-1] * ndim
    if type(axis) is not tuple:
        axis = (axis,)
    axeslist = [1] * ndim
    for ax in axis:
        axeslist[ax] = -1
    kept = 0
    for i in range(ndim):
        if axeslist[i] != -1:
            axeslist[i] = kept
            kept += 1
    return axeslist


def _matmul_shape(shape_left, shape_right, do_raise=False):
    ndim_left, ndim_right = len(shape_left), len(shape_right)
    shape = None
    if ndim_left < 1:
        msg = "Left operand has not enough dimensions (0)"
    elif ndim_left > 2:
        msg = "Left operand has too many dimensions (%d)" % ndim_left
    elif ndim_right < 1:
        msg = "Right operand has not enough dimensions (0)"
    elif ndim_right > 2:
        msg = "Right operand has too many dimensions (%d)" % ndim_right
    elif shape_left[-1] != shape_right[0]:
        msg = "Mismatching inner dimensions {:d} vs. {:d}".format(shape_left[-1], shape_right[0])
    else:
        shape = shape_left[:-1] + shape_right[1:]
    if shape is None and do_raise:
        raise ValueError(msg)
    return shape


def _broadcast_shapes(*shapes):
    import numpy
    # Equal shapes of at most two dimensions that fit an array broadcast to
    # themselves (the common case, taken without making arrays).
    first = shapes[0] if shapes else None
    if (type(first) is tuple and len(first) <= 2 and set(map(type, shapes)) == {tuple}
            and shapes.count(first) == len(shapes)):
        rows = first[0] if first else 0
        columns = first[1] if len(first) == 2 else 0
        if type(rows) is int and type(columns) is int and 0 <= rows < 2 ** 31 and 0 <= columns < 2 ** 31:
            return first
    # Items of size 0: no storage, whatever the shapes.
    return numpy.broadcast(*[numpy.empty(shape, dtype=[]) for shape in shapes]).shape


# A position is only meaningful in the model that gave it; live, when
# given, is the number of elements the model held at its last update, for
# readers of the updated model (under update mode 1 an element added since
# has its position already).
def _extract_varlike_cindex(source, model=None, live=None):
    if isinstance(source, Var):
        var = source
    elif isinstance(source, MVar):
        var = source.item()
    else:
        raise TypeError(format(source, "") + " is not a variable")
    cindex = var.__cindex__()
    if (model is not None and not model._owns(var)) or cindex < 0 or (live is not None and cindex >= live):
        raise VordalError(VDL.ERROR_NOT_IN_MODEL, "Variable not in model")
    return cindex


# kind, when given, is the one class (Constr or QConstr) the call takes:
# linear and quadratic constraints are numbered apart, so the index of the
# other kind would name an unrelated constraint.  live as above.
def _extract_constrlike_cindex(source, model=None, kind=None, live=None):
    if isinstance(source, (Constr, QConstr)):
        constr = source
    elif isinstance(source, (MConstr, MQConstr)):
        constr = source.item()
    else:
        raise TypeError(format(source, "") + " is not a constraint")
    cindex = constr.__cindex__()
    owned = cindex >= 0 and (model is None or model._owns(constr))
    if owned and kind is not None and not isinstance(constr, kind):
        raise TypeError(format(source, "") + " is not a " + ("linear" if kind is Constr else "quadratic")
                        + " constraint")
    if not owned or (live is not None and cindex >= live):
        raise VordalError(VDL.ERROR_NOT_IN_MODEL, "Constraint not in model")
    return cindex


def _all_refs_match(left, right):
    # The very same object at every position of two equally shaped arrays.
    import numpy
    if left.shape != right.shape:
        return False
    __refuse_zero_size(left.size)
    return _bridge.allrefsmatch(numpy.ascontiguousarray(left, dtype=object).reshape(-1),
                                numpy.ascontiguousarray(right, dtype=object).reshape(-1))


# ---- what the three matrix handles (MVar, MConstr, MQConstr) share ----------

# The index codes of the elements, in the elements' shape.  Given a model
# capsule, every element must belong to that model: a bulk access hands the
# codes to that model, where another model's element would stand for a
# different one.
def __indexarray(elements, kind, cmodel):
    import numpy
    codes = numpy.empty(elements.shape, dtype=numpy.int32)
    _bridge.indexarray(numpy.ascontiguousarray(elements), codes, kind, cmodel)
    return codes


# `arrayname` names the handle's element array.
def __matrixgetattr(handle, arrayname, attrname, wrongkind):
    import numpy
    # A handle made without its constructor (copy.copy probing for its
    # hooks) has no state yet: reading it would come back here.
    if "_cmodel" not in vars(handle):
        raise AttributeError("'vordalpy.%s' object has no attribute '%s'" % (handle._typename, attrname))
    if handle._cmodel is None:
        return numpy.array([]).reshape(handle.shape)
    attrtype, kind, settable = __getattrinfo(handle, attrname)
    if kind != handle._typeenum:
        raise AttributeError(wrongkind + attrname + "'")
    codes = __indexarray(vars(handle)[arrayname], kind, handle._cmodel)
    values = __gettypedattrlist(handle, attrname, attrtype, codes.ravel())
    dtype = ("U1", numpy.int32, numpy.float64, "object")[attrtype]
    return numpy.array(values, dtype=dtype).reshape(handle.shape)


# The value list of a bulk write: one value per element, in C order.
def __matrixvalues(handle, value):
    import numpy
    size = handle.size
    if __isstr(value):
        return [value] * size
    if isinstance(value, numpy.ndarray):
        if value.size == 1:
            return [float(value.item())] * size
        if value.shape != handle.shape:
            raise AttributeError("Shape mismatch")
        return value.ravel()
    if __isscalar(value):
        return [float(value)] * size
    if isinstance(value, Iterable):
        values = list(value)
        if len(values) == 1:
            return values * size
        if handle.ndim != 1 or len(values) != handle.shape[0]:
            raise AttributeError("Shape mismatch")
        return values
    raise AttributeError("Use scalar or ndarray to set attribute")


def __matrixsetattr(handle, arrayname, attrname, value, wrongkind):
    if handle._cmodel is None:
        return None
    attrtype, kind, settable = __getattrinfo(handle, attrname)
    if kind != handle._typeenum:
        raise AttributeError(wrongkind + attrname + "'")
    if settable == 0:
        raise AttributeError("Attribute '" + attrname + "' cannot be set")
    values = __matrixvalues(handle, value)
    codes = __indexarray(vars(handle)[arrayname], kind, handle._cmodel)
    __settypedattrlist(handle, attrname, attrtype, codes.ravel(), values)


def __matrixdir(handle):
    names = __attrlist(handle._cmodel, handle._typeenum)
    return sorted(set(dir(type(handle))) | set(handle.__dict__) | set(names))


# The text form of MConstr and MQConstr: marks for pending and removed rows.
def __constrarrayrepr(handle, head, count):
    import numpy
    text = head.format(handle.shape)
    pending = removed = ""
    if handle._cmodel is not None:
        codes = handle._idxarr()
        if numpy.any(codes == -1) or numpy.any(codes >= count):
            pending = " *awaiting model update*"
        if numpy.any(codes <= -2):
            removed = " (some removed)"
    return "<" + text + pending + removed + ">"


# The sum of the elements (Var or LinExpr) of an object array over the axes
# named, as a full MLinExpr: each result element gathers the terms and
# constants of the elements that fall on it, in C order, nothing merged.
def __sumalong(elements, axis):
    import numpy
    result_shape, groups = __sumgroups(elements.shape, axis)
    out = MLinExpr._zeros_full(result_shape)
    _bridge.sumterms(numpy.ascontiguousarray(elements).reshape(-1), groups, out._learr.reshape(-1))
    return out


# An element loop over an array without elements is refused as NumPy's
# iterator refuses it: sums, clearing, normalising, assigning to a selection
# and element-wise products of the full state take no empty operand.
def __refuse_zero_size(size):
    if size == 0:
        raise ValueError("Iteration of zero-sized operands is not enabled")


# A sum over chosen axes of an array of this shape: the result's shape and,
# for every element in C order, the number of the result element it adds to.
# An array without elements has nothing to sum, even over an empty axis.
def __sumgroups(shape, axis):
    import numpy
    try:
        axeslist = _axis_to_axeslist(axis, len(shape))
    except IndexError:
        raise VordalError(-1, "Invalid axis specifications: " + format(axis, "")) from None
    __refuse_zero_size(numpy.prod(shape, dtype=numpy.int64))
    kept = [d if a != -1 else 1 for d, a in zip(shape, axeslist)]
    result_shape = tuple(d for d, a in zip(shape, axeslist) if a != -1)
    numbers = numpy.arange(numpy.prod(result_shape, dtype=numpy.int64), dtype=numpy.int64).reshape(kept)
    return result_shape, numpy.ascontiguousarray(numpy.broadcast_to(numbers, shape)).reshape(-1)


# An object array of LinExpr read as one CSR matrix over the terms:
# (indptr, data, variables, constants), row i holding the terms of element i
# in C order, constants in the array's shape.
def __linexprrows(learr):
    import numpy
    items = numpy.ascontiguousarray(learr).reshape(-1)
    indptr = numpy.empty(items.size + 1, dtype=numpy.int64)
    _bridge.linexprsizes(items, indptr)
    data = numpy.empty(indptr[-1])
    variables = numpy.empty(indptr[-1], dtype=object)
    constants = numpy.empty(learr.shape)
    _bridge.linexprterms(items, indptr, data, variables, constants.reshape(-1))
    return indptr, data, variables, constants


# The solution values X of an object array of variables, read in one call
# when they share a model; variables of several models each read their own
# (the one-call read refuses a variable of another model).
def __variable_values(variables):
    import numpy
    try:
        return MVar(variables).X
    except VordalError:
        return numpy.array([v.X for v in variables.reshape(-1)], dtype=numpy.float64).reshape(variables.shape)


# Each variable times its factor, broadcast together: an object array of new
# LinExpr of one term each, as Var * number makes them (the factor kept as
# it is, zero or not finite).
def __scaledvars(vararr, factors):
    import numpy
    shape = _broadcast_shapes(vararr.shape, factors.shape)
    out = numpy.empty(shape, dtype=object)
    count = out.size
    data = numpy.ascontiguousarray(numpy.broadcast_to(factors, shape), dtype=numpy.float64).reshape(-1)
    variables = numpy.ascontiguousarray(numpy.broadcast_to(vararr, shape)).reshape(-1)
    _bridge.linexprsfromcsr(numpy.arange(count + 1, dtype=numpy.int64), numpy.arange(count, dtype=numpy.int64),
                            data, variables, 1, None, out, False)
    return out


# One element (an expression) as a 0-D object array.
def __zerodarray(element):
    import numpy
    array = numpy.empty((), dtype=object)
    array[()] = element
    return array


# The elements of an object array in C order, for the element kernels; a
# strided view is copied, which copies references only: the kernels change
# the elements themselves.
def __flatelements(array):
    import numpy
    return numpy.ascontiguousarray(array).reshape(-1)


# x + y (sign 1) or x - y (sign -1) of two matrix variables of one shape
# that a compact expression takes: as the expressions' sum makes it, one
# part [I | sign I] over the variables of x and then y, zero constants.
# None for any other operands.
def __mvarsum(x, y, sign):
    import numpy
    if not (type(x) is MVar and type(y) is MVar and MLinExpr._keep_compact == 1):
        return None
    shape = x._vararr.shape
    n = x._vararr.size
    if shape != y._vararr.shape or n == 0 or not MLinExpr._allows_compact(shape):
        return None
    columns = numpy.arange(2 * n).reshape(2, n).T.reshape(-1)
    data = numpy.empty(2 * n)
    data[0::2], data[1::2] = 1.0, sign
    A = __csr(data, columns, numpy.arange(0, 2 * n + 1, 2), (n, 2 * n))
    variables = MVar(numpy.concatenate([x._vararr.reshape(-1), y._vararr.reshape(-1)]))
    return MLinExpr(matmulparts=[(A, variables)], b=numpy.zeros(shape))
