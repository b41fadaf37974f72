# The sparse matrices of compact matrix expressions (a CSR matrix per linear
# part, a COO matrix per quadratic part), held in NumPy arrays and made and
# used without SciPy: loading SciPy takes a tenth of a second or more, which
# a process whose matrices are all dense NumPy arrays never pays.  SciPy
# comes in only where a sparse matrix of its own is given or asked for.
# Each operation gives the entries SciPy's gives, in its order.


class __Sparse(object):
    """What the two sparse matrices share: two dimensions, float64 values in
    `data`, and NumPy's operators with an array handed to their own."""

    ndim = 2
    __array_ufunc__ = None

    @property
    def nnz(self):
        return int(self.data.size)

    @property
    def dtype(self):
        return self.data.dtype


class __Csr(__Sparse):
    """A CSR matrix of float64 values: the fields and the few methods of
    SciPy's csr_matrix that the matrix expressions use."""

    def __init__(self, data, indices, indptr, shape):
        self.data, self.indices, self.indptr, self.shape = data, indices, indptr, shape

    @property
    def nnz(self):
        return int(self.indptr[-1])

    @property
    def has_sorted_indices(self):
        import numpy
        rows = self.rows()
        return bool(numpy.all(numpy.diff(self.indices)[rows[1:] == rows[:-1]] >= 0))

    def sort_indices(self):
        import numpy
        order = numpy.lexsort((self.indices, self.rows()))
        self.indices, self.data = self.indices[order], self.data[order]

    def rows(self):
        import numpy
        return numpy.repeat(numpy.arange(self.shape[0], dtype=self.indptr.dtype), numpy.diff(self.indptr))

    def copy(self):
        return __Csr(self.data.copy(), self.indices.copy(), self.indptr.copy(), self.shape)

    def toarray(self):
        import numpy
        out = numpy.zeros(self.shape)
        numpy.add.at(out, (self.rows(), self.indices), self.data)
        return out

    def tocoo(self):
        return __Coo(self.data.copy(), self.rows(), self.indices.copy(), self.shape)

    def __matmul__(self, other):
        # A @ v of a dense vector or matrix, each entry added in storage order.
        import numpy
        other = numpy.asarray(other)
        if other.ndim == 1:
            return numpy.bincount(self.rows(), other[self.indices] * self.data, self.shape[0])
        out = numpy.zeros((self.shape[0],) + other.shape[1:])
        numpy.add.at(out, self.rows(), other[self.indices] * self.data[:, None])
        return out

    def __rmatmul__(self, other):
        # v @ A of a dense vector or matrix, each entry added in storage order.
        import numpy
        other = numpy.asarray(other)
        if other.ndim == 1:
            return numpy.bincount(self.indices, other[self.rows()] * self.data, self.shape[1])
        out = numpy.zeros((other.shape[0], self.shape[1]))
        numpy.add.at(out, (slice(None), self.indices), other[:, self.rows()] * self.data)
        return out


class __Coo(__Sparse):
    """A COO matrix of float64 values: the fields and the few methods of
    SciPy's coo_matrix that the matrix expressions use."""

    def __init__(self, data, row, col, shape):
        self.data, self.row, self.col, self.shape = data, row, col, shape

    def copy(self):
        return __Coo(self.data.copy(), self.row.copy(), self.col.copy(), self.shape)

    def toarray(self):
        import numpy
        out = numpy.zeros(self.shape)
        numpy.add.at(out, (self.row, self.col), self.data)
        return out

    def __rmatmul__(self, other):
        # v @ Q of a dense vector, each entry added in storage order.
        import numpy
        return numpy.bincount(self.col, numpy.asarray(other)[self.row] * self.data, self.shape[1])


# Whether obj is one of SciPy's sparse matrices: without SciPy loaded, none
# exists.
def __is_scipy_sparse(obj):
    sparse = sys.modules.get("scipy.sparse")
    return sparse is not None and sparse.issparse(obj)


# The CSR matrix of arrays the matrix layer built, right by construction:
# the index arrays take the integer type SciPy's constructor chooses, int32
# while the shape and the values fit (the values of valid arrays are below
# the column count and the entry count).
def __csr(data, indices, indptr, shape):
    import numpy
    shape = (int(shape[0]), int(shape[1]))
    largest = 2 ** 31 - 1
    wide = (0 not in shape and max(shape) > largest) or data.size > largest
    index_type = numpy.int64 if wide else numpy.int32
    return __Csr(data, indices.astype(index_type, copy=False), indptr.astype(index_type, copy=False), shape)


# csr_matrix(A, dtype=float64, copy=True) of a 1-D or 2-D array of real
# numbers (a 1-D one as one row): its nonzero entries in C order.
def __csr_of_dense(A):
    import numpy
    if A.ndim == 1:
        columns = A.nonzero()[0]
        return __csr(A[columns].astype(numpy.float64), columns, numpy.array([0, columns.size]), (1, A.size))
    rows, columns = A.nonzero()
    data = A[rows, columns].astype(numpy.float64)
    # The rows come in increasing order: row r starts where the first entry
    # of a row r or later is.
    indptr = numpy.searchsorted(rows, numpy.arange(A.shape[0] + 1))
    return __csr(data, columns, indptr, A.shape)


# Any other matrix SciPy takes as csr_matrix(A, dtype=float64, copy=True)
# gives it (converting it, or raising or warning as it does).
def __csr_of_matrix(A):
    import numpy
    import scipy.sparse
    made = scipy.sparse.csr_matrix(A, dtype=numpy.float64, copy=True)
    return __csr(made.data, made.indices, made.indptr, made.shape)


# A part matrix: a dense array's nonzero entries, or any other matrix as
# SciPy converts it; one of ours as it is.
def __as_part(A):
    import numpy
    if type(A) is __Csr:
        return A
    if type(A) is numpy.ndarray and A.dtype.kind in "biuf" and A.ndim <= 2:
        return __csr_of_dense(A)
    return __csr_of_matrix(A)


# SciPy's csr_matrix of the same arrays, for operations with SciPy's sparse
# matrices.
def __scipy_csr(A):
    import scipy.sparse
    return scipy.sparse.csr_matrix((A.data, A.indices, A.indptr), shape=A.shape)


# The n x n identity, as csr_matrix(scipy.sparse.eye(n)) gives it.
def __csr_identity(n):
    import numpy
    index_type = numpy.int32 if n < 2 ** 31 - 1 else numpy.int64
    data = numpy.empty(n)
    data.fill(1.0)
    return __csr(data, numpy.arange(n, dtype=index_type), numpy.arange(n + 1, dtype=index_type), (n, n))


# value times the n x n identity, as scipy.sparse.spdiags gives it: no
# entries for a zero.
def __csr_diagonal(value, n):
    import numpy
    if value == 0.0:
        return __csr(numpy.zeros(0), numpy.zeros(0, dtype=numpy.int32), numpy.zeros(n + 1, dtype=numpy.int32), (n, n))
    A = __csr_identity(n)
    A.data.fill(value)
    return A


# csr_matrix(A, dtype=float64, copy=False) for reading A's arrays.  One of
# ours, or a dense array of numbers, is read as it is; a float64 CSR matrix
# of SciPy's whose arrays pass its format check with nothing to trim comes
# back from it with the same arrays, and is read as it is; anything else
# goes through SciPy, which converts it or raises (or warns) as it does.
def __as_csr(A):
    import numpy
    if type(A) is __Csr:
        return A
    if type(A) is numpy.ndarray and A.dtype.kind in "biuf" and A.ndim == 2:
        return __csr_of_dense(A)
    import scipy.sparse
    if type(A) is scipy.sparse.csr_matrix:
        indptr, indices, data = A.indptr, A.indices, A.data
        if (data.dtype == numpy.float64 and indptr.dtype.kind == "i" and indices.dtype.kind == "i"
                and data.ndim == 1 and indices.ndim == 1 and indptr.ndim == 1 and len(indptr) == A.shape[0] + 1
                and indptr[0] == 0 and len(indices) == len(data) and indptr[-1] == len(indices)):
            return A
    return scipy.sparse.csr_matrix(A, dtype=numpy.float64, copy=False)


# scipy.sparse.hstack(matrices, format="csr") of CSR matrices of one row
# count: each row holds the rows of the matrices in turn, their columns
# shifted by the columns of the matrices before.
def __csr_hstack(matrices):
    import numpy
    rows, columns, entries, parts = matrices[0].shape[0], 0, 0, []
    for A in matrices:
        columns += A.shape[1]
        entries += int(A.indptr[-1])
        parts.append((numpy.ascontiguousarray(A.indptr), numpy.ascontiguousarray(A.indices),
                      numpy.ascontiguousarray(A.data), A.shape[1]))
    indptr = numpy.empty(rows + 1, dtype=numpy.int64 if max(rows, columns, entries) > 2 ** 31 - 1 else numpy.int32)
    indices = numpy.empty(entries, dtype=indptr.dtype)
    data = numpy.empty(entries)
    _bridge.csrhstack(parts, indptr, indices, data)
    return __csr(data, indices, indptr, (rows, columns))


# scipy.sparse.kron(numpy.ones((n, 1)), A, format="csr") of a one-row A:
# the row n times.
def __csr_repeat_row(A, n):
    import numpy
    assert A.shape[0] == 1
    nnz = A.nnz
    return __csr(numpy.tile(A.data[:nnz], n), numpy.tile(A.indices[:nnz], n),
                 numpy.arange(n + 1, dtype=numpy.int64) * nnz, (n, A.shape[1]))


# scipy.sparse.kron(M, A, format="csr") of a dense M (1-D as one row): block
# (i, j) is M[i, j] A, over M's nonzero entries; a row of the result holds
# its entries block by block, as SciPy orders them.
def __csr_kron(M, A):
    import numpy
    M = numpy.atleast_2d(numpy.asarray(M, dtype=numpy.float64))
    mrow, mcol = M.nonzero()
    m, n = A.shape
    arow = A.rows()
    row = (mrow[:, None] * m + arow[None, :]).reshape(-1)
    col = (mcol[:, None] * n + A.indices[None, :]).reshape(-1)
    data = (M[mrow, mcol][:, None] * A.data[None, :]).reshape(-1)
    order = numpy.argsort(row, kind="stable")
    shape = (M.shape[0] * m, M.shape[1] * n)
    indptr = numpy.searchsorted(row[order], numpy.arange(shape[0] + 1))
    return __csr(data[order], col[order], indptr, shape)


# The COO matrix of A1' A2 (two CSR matrices of one row count): each pair of
# entries of a row multiplied, the products of one position summed in row
# order, the zero sums left out, as SciPy's sparse product gives them.
def __csr_gram(A1, A2):
    import numpy
    rows = A1.shape[0]
    n1, n2 = numpy.diff(A1.indptr).astype(numpy.int64), numpy.diff(A2.indptr).astype(numpy.int64)
    counts = n1 * n2
    total = int(counts.sum())
    row = numpy.repeat(numpy.arange(rows), counts)
    offset = numpy.arange(total) - numpy.repeat(numpy.cumsum(counts) - counts, counts)
    e1 = A1.indptr[row] + offset // numpy.maximum(n2[row], 1)
    e2 = A2.indptr[row] + offset % numpy.maximum(n2[row], 1)
    key = A1.indices[e1].astype(numpy.int64) * A2.shape[1] + A2.indices[e2]
    positions, where = numpy.unique(key, return_inverse=True)
    sums = numpy.zeros(positions.size)
    numpy.add.at(sums, where.reshape(-1), A1.data[e1] * A2.data[e2])
    kept = sums != 0.0
    positions = positions[kept]
    return __Coo(sums[kept], positions // A2.shape[1], positions % A2.shape[1], (A1.shape[1], A2.shape[1]))


# coo_matrix(Q, dtype=float64, copy=True) of a quadratic part's matrix: a
# dense array's nonzero entries in C order, one of ours copied, any other
# matrix as SciPy converts it.
def __coo_of(Q):
    import numpy
    if type(Q) is __Coo:
        return Q.copy()
    if type(Q) is __Csr:
        return Q.tocoo()
    if type(Q) is numpy.ndarray and Q.dtype.kind in "biuf" and Q.ndim == 2:
        row, col = Q.nonzero()
        return __Coo(Q[row, col].astype(numpy.float64), row, col, Q.shape)
    import scipy.sparse
    made = scipy.sparse.coo_matrix(Q, dtype=numpy.float64, copy=True)
    return __Coo(made.data, made.row, made.col, made.shape)


# scipy.sparse.block_diag(matrices, format="coo"): the matrices' entries in
# turn, each shifted by the rows and columns of the matrices before.
def __coo_block_diag(matrices):
    import numpy
    rows = numpy.cumsum([0] + [Q.shape[0] for Q in matrices])
    cols = numpy.cumsum([0] + [Q.shape[1] for Q in matrices])
    return __Coo(numpy.concatenate([Q.data for Q in matrices]),
                 numpy.concatenate([Q.row + r for Q, r in zip(matrices, rows)]),
                 numpy.concatenate([Q.col + c for Q, c in zip(matrices, cols)]),
                 (int(rows[-1]), int(cols[-1])))
