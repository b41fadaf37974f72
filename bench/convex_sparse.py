"""Sparse convex quadratic objectives solved through vordalpy and highspy,
for the goals table (matrix_goals.py rows sqp and grid).

  sqp N     min 1/2 x'Qx + c'x over 0 <= x <= 1 with Q = F'F + 0.1 I, F a
            random N x N matrix with 3 entries per row on average (values
            uniform in [0, 1)), c = 1 but -1 at a random 2 % of the columns:
            vordalpy's setMObjective and optimize (the update, the convexity
            test, the translation, HiGHS's solve and the checks of its
            answer) against highspy's passHessian (the lower triangle made
            inside the clock, as setMObjective takes Q as it is) and run.
            Q is definite, so vordalpy hands it to HiGHS without HiGHS's
            regularization; highspy is given the same, so that HiGHS's own
            work is the same on both sides.  HiGHS runs on one thread on
            both sides.
  grid      the 250,000 columns of a 500 x 500 grid, sum (x_i - x_j)^2 over
            its edges (positive semidefinite, singular), set and handed over
            by an optimize with TimeLimit 0 against passHessian and run with
            time_limit 0 (HiGHS's default regularization on both sides, as
            the Hessian is singular).

Each function returns (seconds, peak memory growth) like matrix_build's.
"""
import matrix_build

SQP_SIZES = (1500, 3000, 6000, 10_000)
GRID_SIDE = 500


def sparse_qp(n):
    """(Q, c) of the sqp workload of n columns."""
    import numpy
    import scipy.sparse
    rng = numpy.random.default_rng(n)
    F = scipy.sparse.random(n, n, density=3 / n, format="csr", random_state=rng)
    Q = (F.T @ F + 0.1 * scipy.sparse.identity(n)).tocsr()
    c = numpy.where(rng.random(n) < 0.02, -1.0, 1.0)
    return Q, c


def grid_hessian(k):
    """The matrix of sum (x_i - x_j)^2 over the edges of a k x k grid."""
    import numpy
    import scipy.sparse
    d = scipy.sparse.diags([numpy.ones(k - 1), -numpy.ones(k - 1)], [0, 1], shape=(k - 1, k))
    eye = scipy.sparse.identity(k)
    B = scipy.sparse.vstack([scipy.sparse.kron(eye, d), scipy.sparse.kron(d, eye)])
    return (B.T @ B).tocsr()


def vdl_solve(Q, c, upper, time_limit=None):
    """1/2 x'Qx + c'x, the objective's matrix Q / 2 made before the clock."""
    import vordalpy
    env = vordalpy.Env(params={"OutputFlag": 0, "Threads": 1})
    model = vordalpy.Model("bench", env)
    model.addMVar(Q.shape[0], lb=0.0, ub=upper)
    model.update()
    if time_limit is not None:
        model.Params.TimeLimit = time_limit
    half = 0.5 * Q

    def step():
        model.setMObjective(half, c, 0.0)
        model.optimize()
        assert model.Status in (vordalpy.VDL.OPTIMAL, vordalpy.VDL.TIME_LIMIT), model.Status
    return matrix_build.measured(step)


def highs_solve(Q, c, upper, time_limit=None, regularization=1e-7):
    import highspy
    import numpy
    import scipy.sparse
    n = Q.shape[0]
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.setOptionValue("threads", 1)
    h.setOptionValue("qp_regularization_value", regularization)
    if time_limit is not None:
        h.setOptionValue("time_limit", time_limit)
    h.addVars(n, numpy.zeros(n), numpy.full(n, upper))
    h.changeColsCost(n, numpy.arange(n, dtype=numpy.int32), numpy.asarray(c, dtype=float))

    def step():
        H = scipy.sparse.tril(Q, format="csc")
        H.sort_indices()
        h.passHessian(n, H.nnz, highspy.HessianFormat.kTriangular, H.indptr.astype(numpy.int32),
                      H.indices.astype(numpy.int32), H.data)
        h.run()
        assert h.getModelStatus() in (highspy.HighsModelStatus.kOptimal, highspy.HighsModelStatus.kTimeLimit)
    return matrix_build.measured(step)


def vdl_sqp(n):
    return vdl_solve(*sparse_qp(n), upper=1.0)


def highs_sqp(n):
    return highs_solve(*sparse_qp(n), upper=1.0, regularization=0.0)


def vdl_grid():
    import numpy
    k = GRID_SIDE
    return vdl_solve(grid_hessian(k), numpy.linspace(-1.0, 1.0, k * k), upper=1.0, time_limit=0.0)


def highs_grid():
    import numpy
    k = GRID_SIDE
    return highs_solve(grid_hessian(k), numpy.linspace(-1.0, 1.0, k * k), upper=1.0, time_limit=0.0)
