"""Which quadratic objectives count as convex: convex ones are solved on
HiGHS, non-convex ones go to SCIP or are refused under NonConvex 0, judged
against the eigenvalues NumPy or SciPy find (or known by hand for chains and
grids of many columns); and a verdict kept from one optimize is not reused
once the objective, its sense, PSDTol, the columns or a row change."""
import numpy as np
import pytest
import scipy.linalg
import scipy.sparse

from vordalpy import VDL, VordalError

HIGHS_LINE = "Engine: HiGHS (continuous convex quadratic objective)"
# A convex QP of 2,000 columns and rows or more starts on the interior-point method.
LARGE_QP_LINE = "Engine: conic interior point (continuous convex QP of {} columns and 0 rows: interior point first)"
SCIP_LINE = "Engine: SCIP (non-convex quadratic objective, solved globally)"


def rotated(eigenvalues, seed):
    """V diag(eigenvalues) V' for a random orthogonal V."""
    n = len(eigenvalues)
    v, _ = np.linalg.qr(np.random.default_rng(seed).standard_normal((n, n)))
    return v @ np.diag(eigenvalues) @ v.T


def gram(n, rank, seed):
    """B'B for a random rank x n B: semidefinite, singular below full rank."""
    b = np.random.default_rng(seed).standard_normal((rank, n))
    return b.T @ b


def shifted(n, seed, least):
    """A dense random symmetric matrix shifted so its least eigenvalue is `least`."""
    a = np.random.default_rng(seed).standard_normal((n, n))
    s = a + a.T
    return s + (least - np.linalg.eigvalsh(s)[0]) * np.eye(n)


def blocks(*parts):
    n = sum(len(p) for p in parts)
    q, at = np.zeros((n, n)), 0
    for p in parts:
        q[at:at + len(p), at:at + len(p)] = p
        at += len(p)
    return q


# (name, Q, sense): x'Qx is minimised (sense 1) or maximised (-1).
CASES = [
    ("definite", rotated([1.0, 2.0, 3.0, 4.0], 1), 1),
    ("semidefinite singular", rotated([0.0, 0.0, 2.0, 5.0], 2), 1),
    ("gram rank 3 of 12", gram(12, 3, 3), 1),
    ("negative eigenvalue 1e-9, within the tolerance", rotated([-1e-9, 1.0, 2.0], 4), 1),
    ("negative eigenvalue 1e-4, beyond it", rotated([-1e-4, 1.0, 2.0], 5), 1),
    ("indefinite", np.array([[1.0, 3.0], [3.0, 1.0]]), 1),
    ("diagonal", np.diag([1.0, 0.0, 4.0, 2.5]), 1),
    ("diagonal with a negative entry", np.diag([1.0, -0.5, 4.0]), 1),
    ("not symmetric, convex", np.array([[2.0, 3.0], [-1.0, 2.0]]), 1),
    ("not symmetric, indefinite", np.array([[1.0, 4.0], [0.0, 1.0]]), 1),
    ("blocks, definite", blocks(rotated([1.0, 2.0], 6), rotated([3.0, 1.0, 1.0], 7), np.eye(1)), 1),
    ("blocks, one indefinite", blocks(rotated([1.0, 2.0], 8), rotated([3.0, -1.0, 1.0], 9)), 1),
    ("concave, maximised", -gram(6, 6, 10), -1),
    ("convex, maximised", gram(6, 6, 11), -1),
    *[(f"dense {n} semidefinite", gram(n, n // 2, 20 + n), 1) for n in (7, 40, 150)],
    *[(f"dense {n} definite", shifted(n, 30 + n, 0.5), 1) for n in (7, 40, 150)],
    *[(f"dense {n} indefinite", shifted(n, 40 + n, -0.01 * n), 1) for n in (7, 40, 150)],
]


def reference_convex(q, sense):
    """NumPy's verdict, for matrices well clear of the tolerance's edge."""
    s = sense * (q + q.T) / 2
    eigenvalues = np.linalg.eigvalsh(s)
    scale = max(1.0, np.abs(2 * s).max())
    assert eigenvalues[0] >= -1e-8 * scale or eigenvalues[0] <= -1e-5 * scale, "too close to the tolerance"
    return bool(eigenvalues[0] >= -1e-8 * scale)


def engine_line(model, tmp_path):
    log = (tmp_path / "run.log").read_text()
    return next(line for line in log.splitlines() if line.startswith("Engine: "))


def with_objective(model, q, sense):
    x = model.addMVar(len(q), lb=-10.0, ub=10.0)
    model.setMObjective(q, None, 0.0, sense=VDL.MINIMIZE if sense == 1 else VDL.MAXIMIZE)
    return x


@pytest.fixture
def logged(model, tmp_path):
    model.Params.LogFile = str(tmp_path / "run.log")
    model.Params.OutputFlag = 1
    model.Params.LogToConsole = 0
    return model


@pytest.mark.parametrize("name, q, sense", CASES, ids=[c[0] for c in CASES])
def test_convex_objectives_go_to_highs_others_to_scip(logged, tmp_path, name, q, sense):
    with_objective(logged, q, sense)
    logged.Params.TimeLimit = 0  # the engine's choice is what counts here
    logged.optimize()
    assert engine_line(logged, tmp_path) == (HIGHS_LINE if reference_convex(q, sense) else SCIP_LINE)


@pytest.mark.parametrize("name, q, sense", CASES, ids=[c[0] for c in CASES])
def test_nonconvex_zero_refuses_the_others(model, name, q, sense):
    with_objective(model, q, sense)
    model.Params.NonConvex = 0
    if reference_convex(q, sense):
        model.optimize()
        assert model.Status == VDL.OPTIMAL
        return
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.errno == VDL.ERROR_Q_NOT_PSD and model.Status == VDL.LOADED


@pytest.mark.parametrize("q", [rotated([1.0, 2.0, 3.0], 50), gram(30, 12, 51), shifted(60, 52, 0.3)],
                         ids=["definite", "semidefinite singular", "dense definite"])
def test_convex_objectives_are_solved(model, q):
    # min x'Qx + c'x with c = S y (S the symmetric part of Q) over free
    # columns: the optimum -y'Sy / 4 at x = -y / 2.
    s = (q + q.T) / 2
    y = np.random.default_rng(len(q)).uniform(-1, 1, len(q))
    x = model.addMVar(len(q), lb=-VDL.INFINITY)
    model.setMObjective(q, s @ y, 0.0)
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(-y @ s @ y / 4, rel=1e-6, abs=1e-6)
    assert x.X @ q @ x.X + (s @ y) @ x.X == pytest.approx(model.ObjVal, rel=1e-6, abs=1e-6)


CONVEX = np.array([[2.0, 1.0], [1.0, 2.0]])
INDEFINITE = np.array([[1.0, 3.0], [3.0, 1.0]])


def change_objective(m, x):
    m.setMObjective(INDEFINITE, None, 0.0)


def change_one_term(m, x):
    m.setObjective(x[0] * x[0] + 6 * x[0] * x[1] + x[1] * x[1])


def flip_sense(m, x):
    m.ModelSense = VDL.MAXIMIZE


def tighten_tolerance(m, x):
    # The first objective's least eigenvalue, -1e-7, lies within 1e-6 of
    # the largest entry but not within 1e-9.
    m.Params.PSDTol = 1e-9


@pytest.mark.parametrize("first, change", [
    (CONVEX, change_objective), (CONVEX, change_one_term), (CONVEX, flip_sense),
    (rotated([-1e-7, 1.0], 60), tighten_tolerance),
])
def test_a_verdict_is_not_kept_past_a_change(model, first, change):
    x = with_objective(model, first, 1)
    model.Params.NonConvex = 0
    for _ in range(2):  # the second optimize finds the verdict kept
        model.optimize()
        assert model.Status == VDL.OPTIMAL
    change(model, x)
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.errno == VDL.ERROR_Q_NOT_PSD


def test_a_refusal_is_not_kept_past_a_removed_column(model):
    # x0^2 - x2^2 + x1^2: convex once x2 is gone.
    x = model.addVars(3, lb=-1.0, ub=1.0)
    model.setObjective(x[0] * x[0] + x[1] * x[1] - x[2] * x[2] + x[0] + x[1])
    model.Params.NonConvex = 0
    with pytest.raises(VordalError):
        model.optimize()
    model.remove(x[2])
    model.optimize()
    assert model.Status == VDL.OPTIMAL and model.ObjVal == pytest.approx(-0.5)


def test_a_large_rows_verdict_is_not_kept_past_a_change(model):
    # A dense 60-column row, large enough for its verdict to be kept, is
    # replaced by an indefinite one in the same position.
    n = 60
    x = model.addMVar(n, lb=-1.0, ub=1.0)
    model.setObjective(x.sum())
    model.Params.NonConvex = 0
    row = model.addMQConstr(gram(n, n, 70) / n, None, "<", 1.0, x, x)
    for _ in range(2):
        model.optimize()
        assert model.Status == VDL.OPTIMAL
    model.remove(row)
    model.addMQConstr(shifted(n, 71, -1.0), None, "<", 1.0, x, x, name="indefinite")
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.errno == VDL.ERROR_Q_NOT_PSD and "'indefinite'" in str(info.value)


def banded(n, seed, least):
    """B'B for a random B of bandwidth 3 with every tenth row zero
    (singular), shifted so that its least eigenvalue is `least` (none: left
    singular), its columns shuffled; the eigenvalues come from the band."""
    rng = np.random.default_rng(seed)
    b = scipy.sparse.diags([rng.standard_normal(n - k) for k in range(3)], range(3), format="lil")
    b[::10] = 0.0
    q = (b.T @ b).tocsr()
    if least is not None:
        lower = np.array([np.pad(q.diagonal(-k), (0, k)) for k in range(5)])
        smallest = scipy.linalg.eigvals_banded(lower, lower=True, select="i", select_range=(0, 0))[0]
        q = q + (least - smallest) * scipy.sparse.identity(n)
    order = rng.permutation(n)
    return q[order][:, order].tocoo()


@pytest.mark.parametrize("least", [None, 0.01, -0.01], ids=["semidefinite singular", "definite", "indefinite"])
def test_banded_objectives_beyond_a_thousand_columns(logged, tmp_path, least):
    # Blocks this large with a narrow band are tested within the band.
    logged.addMVar(1500, lb=-1.0, ub=1.0)
    logged.setMObjective(banded(1500, 80, least), None, 0.0)
    logged.Params.TimeLimit = 0  # the engine's choice is what counts here
    logged.optimize()
    assert engine_line(logged, tmp_path) == (SCIP_LINE if least == -0.01 else HIGHS_LINE)


def chain(n, dip):
    """sum (x_i - x_(i+1))^2 - dip x_c^2 for the middle column c: convex
    without the dip, not with a dip beyond 2 (x = e_c gives 2 - dip)."""
    b = scipy.sparse.diags([np.ones(n - 1), -np.ones(n - 1)], [0, 1], shape=(n - 1, n))
    return (b.T @ b - dip * scipy.sparse.coo_matrix(([1.0], ([n // 2], [n // 2])), shape=(n, n))).tocoo()


def grid(k, dip):
    """The same over a k x k grid's edges (x = e_c gives 4 - dip)."""
    d = scipy.sparse.diags([np.ones(k - 1), -np.ones(k - 1)], [0, 1], shape=(k - 1, k))
    eye = scipy.sparse.identity(k)
    b = scipy.sparse.vstack([scipy.sparse.kron(eye, d), scipy.sparse.kron(d, eye)])
    c = k * k // 2
    return (b.T @ b - dip * scipy.sparse.coo_matrix(([1.0], ([c], [c])), shape=(k * k, k * k))).tocoo()


@pytest.mark.parametrize("q, convex", [(chain(20000, 0.0), True), (chain(20000, 3.0), False),
                                       (grid(80, 0.0), True), (grid(80, 5.0), False)],
                         ids=["chain", "chain with a dip", "grid", "grid with a dip"])
def test_large_sparse_objectives(logged, tmp_path, q, convex):
    n = q.shape[0]
    logged.addMVar(n, lb=-1.0, ub=1.0)
    logged.setMObjective(q, np.linspace(-1.0, 1.0, n), 0.0)
    logged.Params.NonConvex = 0
    logged.Params.TimeLimit = 0  # the verdict is what counts here
    if convex:
        logged.optimize()
        assert engine_line(logged, tmp_path) == LARGE_QP_LINE.format(n)
        return
    with pytest.raises(VordalError) as info:
        logged.optimize()
    assert info.value.errno == VDL.ERROR_Q_NOT_PSD


def random_symmetric(kind, n, seed):
    """A random symmetric matrix with entries within 0.5: dense, or with
    about four entries a row."""
    rng = np.random.default_rng(seed)
    if kind == "dense":
        a = rng.standard_normal((n, n))
    else:
        a = scipy.sparse.random(n, n, density=4 / n, random_state=rng, data_rvs=rng.standard_normal).toarray()
    s = a + a.T
    return s / (2 * np.abs(s).max())


def hessian_at_edge(kind, n, seed, psd_tol, least):
    """A Hessian whose least eigenvalue is `least` times the tolerance
    PSDTol * max(1, largest entry)."""
    s = random_symmetric(kind, n, seed)
    s -= np.linalg.eigvalsh(s)[0] * np.eye(n)
    return s + least * psd_tol * max(1.0, np.abs(s).max()) * np.eye(n)


def sparse_gram(n, rank, seed):
    """B'B for a sparse random rank x n B: semidefinite, singular."""
    b = scipy.sparse.random(rank, n, density=3 / n, random_state=np.random.default_rng(seed))
    return (b.T @ b).toarray()


def chain_hessian(n):
    """The Hessian of sum (x_i - x_(i+1))^2: integers, singular."""
    b = scipy.sparse.diags([np.ones(n - 1), -np.ones(n - 1)], [0, 1], shape=(n - 1, n))
    return 2 * (b.T @ b).toarray()


# (name, a function making the Hessian of x'Qx for minimisation, PSDTol):
# sparse ones are factorised in a fill-reducing order, dense ones as a
# whole; the least eigenvalue sits at a multiple of the tolerance.
EDGE_CASES = [
    *[(f"{kind} {n}, least {least} x tol, PSDTol {tol}",
       lambda kind=kind, n=n, seed=seed, tol=tol, least=least: hessian_at_edge(kind, n, seed, tol, least), tol)
      for kind, n, seed in [("dense", 12, 1), ("dense", 120, 2), ("sparse", 200, 3)]
      for tol in (1e-6, 1e-3)
      for least in (-2.0, -0.5, 0.5, 2.0)],
    *[(f"sparse 200, least {least} x tol, PSDTol 0.1", lambda least=least: hessian_at_edge("sparse", 200, 4, 0.1, least),
       0.1) for least in (-1.5, -0.5)],
    # past one panel of the dense factorisation, so its trailing updates run
    *[(f"dense 280, least {least} x tol, PSDTol 1e-6", lambda least=least: hessian_at_edge("dense", 280, 7, 1e-6, least),
       1e-6) for least in (-2.0, 2.0)],
    ("sparse gram of rank 160 of 200", lambda: sparse_gram(200, 160, 5), 1e-6),
    ("dense gram of rank 20 of 200", lambda: 2 * gram(200, 20, 6), 1e-6),
    ("(x + y)^2, PSDTol 0", lambda: np.array([[2.0, 2.0], [2.0, 2.0]]), 0.0),
    ("chain of 200, PSDTol 0", lambda: chain_hessian(200), 0.0),
    ("chain of 200 less 1e-9 at one end, PSDTol 0", lambda: chain_hessian(200) - 1e-9 * np.diag(np.eye(200)[0]), 0.0),
]


def reference_within(hessian, psd_tol):
    """NumPy's verdict: the least eigenvalue of the Hessian no lower than
    -PSDTol * max(1, largest entry), for matrices clear of that edge (or
    exactly singular when PSDTol is 0)."""
    least = np.linalg.eigvalsh(hessian)[0]
    tol = psd_tol * max(1.0, np.abs(hessian).max())
    margin = 0.2 * tol if tol else 1e-12
    assert abs(least + tol) > margin or (tol == 0 and abs(least) < 1e-12), "too close to the edge"
    return bool(least >= -tol - (1e-12 if tol == 0 else 0))


@pytest.mark.parametrize("sense", [1, -1], ids=["minimised", "negated and maximised"])
@pytest.mark.parametrize("name, make, psd_tol", EDGE_CASES, ids=[c[0] for c in EDGE_CASES])
def test_verdict_at_the_tolerance_edge_against_eigenvalues(model, name, make, psd_tol, sense):
    hessian = make()
    model.addMVar(len(hessian), lb=-1.0, ub=1.0)
    model.setMObjective(sense * scipy.sparse.csr_matrix(hessian / 2), None, 0.0,
                        sense=VDL.MINIMIZE if sense == 1 else VDL.MAXIMIZE)
    model.Params.PSDTol = psd_tol
    model.Params.NonConvex = 0
    model.Params.TimeLimit = 0  # the verdict is what counts here
    if reference_within(hessian, psd_tol):
        model.optimize()
        return
    with pytest.raises(VordalError) as info:
        model.optimize()
    assert info.value.errno == VDL.ERROR_Q_NOT_PSD
