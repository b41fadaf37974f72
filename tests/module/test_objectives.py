"""Model objectives from expressions: setObjective, setObjectiveN and
getObjective round trips, refusals that leave the objective as it was, the
piecewise-linear objective of a variable, and solves with known optima."""
import pytest

import vordalpy
from vordalpy import VDL, LinExpr, QuadExpr, VordalError
from building_support import NOT_IN_MODEL, assert_refused, chained, env, other  # noqa: F401  (fixtures)

bridge = vordalpy._bridge
BOTH_UPDATE_MODES = pytest.mark.parametrize("update_mode", [0, 1], ids=["mode0", "mode1"])


@pytest.fixture
def update_mode():
    """The default UpdateMode; tests marked BOTH_UPDATE_MODES run under each."""
    return 1


@pytest.fixture
def x(model):
    """Three placed variables x0, x1, x2."""
    d = model.addVars(3, name="x", lb=-10.0)
    model.update()
    return [d[i] for i in range(3)]


def canonical(expr):
    """(constant, linear terms, quadratic terms) with variables as their
    indices; the terms as the expression holds them."""
    lin = expr.getLinExpr() if isinstance(expr, QuadExpr) else expr
    linear = [(lin.getCoeff(i), lin.getVar(i).index) for i in range(lin.size())]
    quad = []
    if isinstance(expr, QuadExpr):
        quad = [(expr.getCoeff(i), expr.getVar1(i).index, expr.getVar2(i).index) for i in range(expr.size())]
    return lin.getConstant(), linear, sorted(quad)


def stored(model):
    """The model objective as the library holds it after an update."""
    model.update()
    code, qnz, rows, cols, vals = bridge.VDLgetq(model._cmodel)
    assert code == 0
    return (model.ObjCon, model.getAttr("Obj", model.getVars()), sorted(zip(vals, rows, cols)), model.ModelSense)


def objective_of(model):
    model.update()
    return canonical(model.getObjective())


# ---- setObjective and getObjective --------------------------------------------

@pytest.mark.parametrize("build, kind, expected", [
    (lambda x: 5, LinExpr, (5.0, [], [])),
    (lambda x: 0, LinExpr, (0.0, [], [])),
    (lambda x: x[1], LinExpr, (0.0, [(1.0, 1)], [])),
    # repeated variables are summed, zeros vanish, terms come in index order
    (lambda x: 2 * x[2] + 3 * x[2] + 0 * x[1] - x[0] + 1.5, LinExpr, (1.5, [(-1.0, 0), (5.0, 2)], [])),
    (lambda x: chained(LinExpr([(1, x[0]), (2, x[1])])) + x[0], LinExpr, (0.0, [(2.0, 0), (2.0, 1)], [])),
    # x0 x1 and x1 x0 are one term; x0 x0 stays on the diagonal
    (lambda x: x[0] * x[1] + x[1] * x[0] + 2 * x[0] * x[0] + x[2] + 1, QuadExpr,
     (1.0, [(1.0, 2)], [(2.0, 0, 0), (2.0, 0, 1)])),
    (lambda x: x[2] * x[0] - 0.5 * x[0] * x[2], QuadExpr, (0.0, [], [(0.5, 0, 2)])),
    # a QuadExpr without quadratic terms, or whose terms cancel, is linear
    (lambda x: QuadExpr(x[0] + 4), LinExpr, (4.0, [(1.0, 0)], [])),
    (lambda x: x[0] * x[1] - x[1] * x[0] + x[2], LinExpr, (0.0, [(1.0, 2)], [])),
])
def test_objective_round_trip(model, x, build, kind, expected):
    expr = build(x)
    before = str(expr)
    model.setObjective(expr)
    model.update()
    got = model.getObjective()
    assert type(got) is kind and canonical(got) == expected
    assert str(expr) == before, "the caller's expression is not changed"
    constant, linear, quad = expected
    obj = [0.0] * 3
    for c, j in linear:
        obj[j] = c
    assert stored(model) == (constant, obj, [(c, i, j) for c, i, j in quad], 1)


def test_the_new_objective_replaces_the_old_one(model, x):
    model.setObjective(x[0] * x[0] + 3 * x[1] + 2)
    model.setObjective(x[2])
    assert objective_of(model) == (0.0, [(1.0, 2)], [])
    assert model.NumQNZs == 0


def test_infinite_coefficients_are_refused_and_the_old_objective_kept(model, x):
    # An infinite coefficient means nothing to a solver and could never be
    # read back as an expression.
    model.setObjective(2 * x[0] + 1)
    with pytest.raises(VordalError) as info:
        model.setObjective(x[0] * float("inf") + x[1])
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT
    assert "Infinity given as coefficient" in info.value.message
    model.update()
    assert objective_of(model) == (1.0, [(2.0, 0)], [])


def test_a_long_objective_goes_in_one_piece(model):
    v = model.addVars(1000)
    model.update()
    model.setObjective(vordalpy.quicksum(2.0 * v[i] for i in range(1000)) + v[0] * v[999])
    constant, linear, quad = objective_of(model)
    assert linear == [(2.0, i) for i in range(1000)] and quad == [(1.0, 0, 999)]


@pytest.mark.parametrize("sense, expected", [(VDL.MAXIMIZE, -1), (VDL.MINIMIZE, 1), (1.7, 1), ("-1", -1)])
def test_sense(model, x, sense, expected):
    model.ModelSense = -expected
    model.setObjective(x[0], sense)
    assert stored(model)[3] == expected
    model.setObjective(x[1])  # no sense keeps ModelSense
    assert stored(model)[3] == expected


@pytest.fixture
def set_before(model, x):
    """A model with an objective in force, to see that refusals keep it."""
    model.setObjective(x[0] * x[1] + 2 * x[2] + 1, VDL.MAXIMIZE)
    return stored(model)


def refused(model, before, call, error, message=None, errno=None):
    """Refused as given, the model and its objective as they were."""
    assert_refused(model, call, error, message, errno)
    assert stored(model) == before


@pytest.mark.parametrize("bad", [None, "abc", [1, 2], VDL])
def test_objects_that_are_no_expression(model, set_before, bad):
    for call in (lambda: model.setObjective(bad), lambda: model.setObjectiveN(bad, 0)):
        refused(model, set_before, call, VordalError, "Unable to convert argument to an expression", -1)


def test_a_sense_int_refuses(model, x, set_before):
    refused(model, set_before, lambda: model.setObjective(x[0], "up"), ValueError)
    refused(model, set_before, lambda: model.setObjective(x[0], [1]), TypeError)


@pytest.mark.parametrize("build", [
    lambda x, f: x[0] + f,
    lambda x, f: 2 * f + 0 * x[0],  # same position as x[0]: must not be merged into it
    lambda x, f: x[0] * x[1] + x[0] * f,
    lambda x, f: f * x[1] + x[0],
])
def test_variables_of_another_model_are_refused(model, x, other, set_before, build):
    foreign = other.getVars()[0]
    assert foreign.index == x[0].index
    refused(model, set_before, lambda: model.setObjective(build(x, foreign)), VordalError,
            "Variable not in model", NOT_IN_MODEL)
    if not isinstance(build(x, foreign), QuadExpr):
        refused(model, set_before, lambda: model.setObjectiveN(build(x, foreign), 0), VordalError,
                "Variable not in model", NOT_IN_MODEL)


@BOTH_UPDATE_MODES
def test_variables_awaiting_an_update_or_removed(model, x, update_mode, set_before):
    new = model.addVar()
    if update_mode == 1:  # placed at once
        model.setObjective(new + x[0])
        assert objective_of(model)[1] == [(1.0, 0), (1.0, 3)]
    else:
        with pytest.raises(VordalError, match="^Variable not in model$") as info:
            model.setObjective(x[0] + new)
        assert info.value.errno == NOT_IN_MODEL
        constant, obj, quad, sense = set_before
        assert stored(model) == (constant, obj + [0.0], quad, sense)  # the new variable placed, no coefficient
    model.remove(x[2])
    model.update()
    refused(model, stored(model), lambda: model.setObjective(x[2]), VordalError, "Variable not in model",
            NOT_IN_MODEL)


def test_a_variable_whose_removal_is_pending_keeps_its_position(model, x):
    model.remove(x[1])
    model.setObjective(3 * x[1] + x[2])  # both still exist in the library until the update
    model.update()
    assert objective_of(model) == (0.0, [(1.0, 1)], [])


def test_library_refusal_carries_the_model_message(model, x, set_before):
    with pytest.raises(VordalError) as info:
        model.setObjective(x[0], 2)
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT and "sense" in str(info.value)
    assert stored(model) == set_before


def test_busy_model_is_refused(model, x, set_before):
    bridge.markbusy(model._cmodel)
    try:
        for call in (lambda: model.setObjective(x[0]), lambda: model.setObjectiveN(x[0], 1),
                     lambda: model.setPWLObj(x[0], [0, 1], [0, 1])):
            with pytest.raises(VordalError) as info:
                call()
            assert info.value.errno == VDL.ERROR_OPTIMIZATION_IN_PROGRESS
    finally:
        bridge.unmarkbusy(model._cmodel)
    assert stored(model) == set_before


def test_get_objective_reads_what_the_library_holds(model, x):
    model.setAttr("Obj", [x[0], x[2]], [0.5, -2.0])
    model.ObjCon = 7.0
    assert objective_of(model) == (7.0, [(0.5, 0), (-2.0, 2)], [])
    empty = vordalpy.Model("empty", model._uenv)
    try:
        got = empty.getObjective()
        assert type(got) is LinExpr and canonical(got) == (0.0, [], [])
    finally:
        empty.dispose()


# ---- multiple objectives --------------------------------------------------------

def objective_n(model, k):
    """Objective k read back through getObjective and the ObjN* attributes."""
    model.update()
    expr = model.getObjective(k)
    model.params.ObjNumber = k
    try:
        settings = tuple(model.getAttr(a) for a in ("ObjNPriority", "ObjNWeight", "ObjNAbsTol", "ObjNRelTol",
                                                    "ObjNName"))
    finally:
        model.params.ObjNumber = 0
    return canonical(expr), settings


@pytest.mark.parametrize("build, kwargs, expected", [
    (lambda x: x[0] + x[1], {}, ((0.0, [(1.0, 0), (1.0, 1)], []), (0, 1.0, 1e-6, 0.0, ""))),
    (lambda x: 2 * x[2] + 3 * x[2] - 4, dict(priority=3, weight=0.5, abstol=0.1, reltol=0.2, name="cost"),
     ((-4.0, [(5.0, 2)], []), (3, 0.5, 0.1, 0.2, "cost"))),
    (lambda x: x[1], dict(name=b"raw"), ((0.0, [(1.0, 1)], []), (0, 1.0, 1e-6, 0.0, "raw"))),
    (lambda x: 6, dict(priority=-2), ((6.0, [], []), (-2, 1.0, 1e-6, 0.0, ""))),
])
def test_multi_objective_round_trip(model, x, build, kwargs, expected):
    model.setObjectiveN(x[0], 0)
    model.setObjectiveN(build(x), 2, **kwargs)
    model.update()
    assert model.NumObj == 3
    assert objective_n(model, 2) == expected
    assert objective_n(model, 0)[0] == (0.0, [(1.0, 0)], [])
    assert model.params.ObjNumber == 0


def test_get_objective_restores_objnumber(model, x):
    model.setObjectiveN(x[0], 0)
    model.setObjectiveN(x[1], 1)
    model.setObjectiveN(x[2], 2)
    model.update()
    model.params.ObjNumber = 1
    assert canonical(model.getObjective(2)) == (0.0, [(1.0, 2)], [])
    assert model.params.ObjNumber == 1
    with pytest.raises(AttributeError):
        model.getObjective(5)  # no such objective
    assert model.params.ObjNumber == 1


def test_objective_zero_carries_the_quadratic_terms(model, x):
    model.setObjective(x[0] * x[0] + x[1])
    model.setObjectiveN(x[2], 1)
    model.update()
    assert type(model.getObjective(1)) is LinExpr
    zero = model.getObjective(0)
    assert type(zero) is QuadExpr and canonical(zero) == (0.0, [(1.0, 1)], [(1.0, 0, 0)])


@pytest.mark.parametrize("args, error, message", [
    ((lambda x: x[0] * x[0], 0), VordalError, "Objective must be linear for multi-objective model"),
    ((lambda x: QuadExpr(x[0]), 0), VordalError, "Objective must be linear for multi-objective model"),
    ((lambda x: x[0], "1"), TypeError, None),
    ((lambda x: x[0], 1.0), TypeError, None),
    ((lambda x: x[0], 2 ** 40), OverflowError, None),
    ((lambda x: x[0], 1, "high"), TypeError, None),
    ((lambda x: x[0], 1, 0, "heavy"), TypeError, None),
    ((lambda x: x[0], 1, 0, 1.0, 1e-6, 0.0, None), TypeError, None),
    ((lambda x: x[0], 1, 0, 1.0, 1e-6, 0.0, 5), TypeError, None),
])
def test_multi_objective_refusals(model, x, set_before, args, error, message):
    build, *rest = args
    refused(model, set_before, lambda: model.setObjectiveN(build(x), *rest), error, message)


@pytest.mark.parametrize("index, abstol, code", [(-1, 1e-6, VDL.ERROR_INDEX_OUT_OF_RANGE),
                                                  (1, -1.0, VDL.ERROR_INVALID_ARGUMENT)])
def test_multi_objective_library_refusals(model, x, set_before, index, abstol, code):
    with pytest.raises(VordalError) as info:
        model.setObjectiveN(x[0], index, abstol=abstol)
    assert info.value.errno == code and str(info.value) == bridge.VDLgetmerrormsg(model._cmodel).decode()
    assert stored(model) == set_before and model.NumObj == 1


# ---- piecewise-linear objectives ---------------------------------------------------

@pytest.mark.parametrize("xs, ys", [
    ([1, 2, 3], [1, 2, 4]),
    ((0.5, 1.5), (-1, 2.25)),
    ([], []),
])
def test_pwl_round_trip(model, x, xs, ys):
    model.setPWLObj(x[1], xs, ys)
    model.update()
    points = model.getPWLObj(x[1])
    assert points == [(float(a), float(b)) for a, b in zip(xs, ys)]
    assert all(type(a) is float and type(b) is float for a, b in points)
    assert model.getPWLObj(x[0]) == []


def test_pwl_numpy_points(model, x):
    np = pytest.importorskip("numpy")
    model.setPWLObj(x[0], np.array([0, 1, 2]), np.array([2.0, 0.0, 1.0]))
    model.update()
    assert model.getPWLObj(x[0]) == [(0.0, 2.0), (1.0, 0.0), (2.0, 1.0)]


@pytest.fixture
def pwl_before(model, x):
    model.setPWLObj(x[0], [0, 1], [5, 6])
    model.update()
    return model.getPWLObj(x[0])


@pytest.mark.parametrize("call, error, message, errno", [
    (lambda m, x, f: m.setPWLObj(5, [1], [1]), VordalError, "First argument must be a Var", -1),
    (lambda m, x, f: m.getPWLObj(None), VordalError, "First argument must be a Var", -1),
    (lambda m, x, f: m.setPWLObj(x[0], [1, 2], [1]), VordalError, "Arguments x and y must have the same length",
     -1),
    (lambda m, x, f: m.setPWLObj(x[0], 3, [1]), TypeError, None, None),
    (lambda m, x, f: m.setPWLObj(x[0], ["a", 2], [1, 2]), TypeError, None, None),
    (lambda m, x, f: m.setPWLObj(f, [0, 1], [0, 1]), VordalError, "Variable not in model", NOT_IN_MODEL),
    (lambda m, x, f: m.getPWLObj(f), VordalError, "Variable not in model", NOT_IN_MODEL),
    (lambda m, x, f: m.setPWLObj(x[0], [2, 1], [0, 1]), VordalError, None, VDL.ERROR_INVALID_PIECEWISE_OBJ),
])
def test_pwl_refusals(model, x, other, pwl_before, call, error, message, errno):
    assert_refused(model, lambda: call(model, x, other.getVars()[0]), error, message, errno)
    assert model.getPWLObj(x[0]) == pwl_before


@BOTH_UPDATE_MODES
def test_pwl_on_a_variable_awaiting_an_update(model, x, update_mode):
    new = model.addVar()
    if update_mode == 1:
        model.setPWLObj(new, [0, 1], [1, 0])
        model.update()
        assert model.getPWLObj(new) == [(0.0, 1.0), (1.0, 0.0)]
        return
    for call in (lambda: model.setPWLObj(new, [0, 1], [1, 0]), lambda: model.getPWLObj(new)):
        with pytest.raises(VordalError) as info:
            call()
        assert info.value.errno == NOT_IN_MODEL and str(info.value) == "Variable not in model"
    model.update()
    assert model.getPWLObj(new) == []


def test_set_objective_drops_the_pwl_terms(model, x, pwl_before):
    model.setObjective(x[1])
    model.update()
    assert model.getPWLObj(x[0]) == []


# ---- solving -------------------------------------------------------------------

@pytest.fixture
def two(model):
    a = model.addVar(name="a")
    b = model.addVar(name="b")
    model.update()
    return a, b


def solve(model):
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    return model.ObjVal


def test_lp_optimum(model, two):
    a, b = two
    model.addLConstr(a + b <= 4)
    model.addLConstr(a + 3 * b <= 6)
    model.addLConstr(a <= 3)
    model.setObjective(3 * a + 2 * b, VDL.MAXIMIZE)
    assert solve(model) == pytest.approx(11.0)
    assert (a.X, b.X) == pytest.approx((3.0, 1.0))
    # same rows, other objective and sense: min a - b + 10 at a = 0, b = 2
    model.setObjective(a - b + 10, VDL.MINIMIZE)
    assert solve(model) == pytest.approx(8.0)
    assert (a.X, b.X) == pytest.approx((0.0, 2.0))


def test_qp_optimum(model, two):
    # min (a-1)^2 + (b-2)^2 over a + b <= 2: (1/2, 3/2), value 1/2
    a, b = two
    model.addLConstr(a + b <= 2)
    model.setObjective(a * a - 2 * a + b * b - 4 * b + 5)
    assert solve(model) == pytest.approx(0.5, abs=1e-6)
    assert (a.X, b.X) == pytest.approx((0.5, 1.5), abs=1e-5)
    # the objective as read back evaluates to the same value
    assert model.getObjective().getValue() == pytest.approx(0.5, abs=1e-6)


def test_pwl_objective_optimum(model):
    # convex pieces through (0, 3), (1, 1), (3, 2): minimum 1 at v = 1
    v = model.addVar(ub=3.0)
    model.update()
    model.setPWLObj(v, [0, 1, 3], [3, 1, 2])
    assert solve(model) == pytest.approx(1.0)
    assert v.X == pytest.approx(1.0)


@pytest.mark.parametrize("priorities, weights, expected", [
    # first max a + b (to 4), then min a with b <= 3: a = 1, b = 3
    ((2, 1), (1.0, 1.0), (1.0, 3.0)),
    # one level, blended: min -(a + b) + 2a = a - b: a = 0, b = 3
    ((1, 1), (1.0, 2.0), (0.0, 3.0)),
])
def test_multiple_objectives_optimum(model, priorities, weights, expected):
    a, b = model.addVar(ub=3.0), model.addVar(ub=3.0)
    model.update()
    model.addLConstr(a + b <= 4)
    model.setObjectiveN(-a - b, 0, priority=priorities[0], weight=weights[0])
    model.setObjectiveN(a, 1, priority=priorities[1], weight=weights[1])
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert (a.X, b.X) == pytest.approx(expected, abs=1e-5)  # a level may give up its absolute tolerance, 1e-6


# ---- matrix expressions ---------------------------------------------------------
# Stand-ins for the matrix classes and setMObjective: only the members the
# objective methods read.

class Dense:
    """A sparse matrix as far as the objective reads one."""

    def __init__(self, rows):
        self.rows = rows

    def toarray(self):
        return np.array(self.rows, dtype=float)


class FakeMLinExpr:
    def __init__(self, A=None, x=None, b=None, single=None):
        self._is_compact = single is None
        self.parts, self.single = (A, x, None if b is None else np.array(b, dtype=float)), single

    def _extract_Axb(self):
        return self.parts

    def item(self):
        return self.single.copy()


class FakeMQuadExpr:
    def __init__(self, ndle, xQy=None, single=None):
        self._is_compact = single is None
        self._ndle, self.xQy = ndle, xQy
        self._qearr = FakeMVar(single)

    def _extract_xQy(self):
        return self.xQy


class FakeMVar:
    def __init__(self, single):
        self.single = single

    def item(self):
        return self.single

    @staticmethod
    def fromlist(variables):
        return ("MVar", [v.index for v in variables])


np = pytest.importorskip("numpy")


@pytest.fixture
def matrix(monkeypatch):
    """The stand-ins in place; returns the list of setMObjective calls."""
    calls = []
    monkeypatch.setattr(vordalpy.Model, "setMObjective", lambda self, *args, **kwargs: calls.append((args, kwargs)),
                        raising=False)
    for name, cls in (("MVar", FakeMVar), ("MLinExpr", FakeMLinExpr), ("MQuadExpr", FakeMQuadExpr)):
        monkeypatch.setattr(vordalpy, name, cls, raising=False)
    # Until a block defines __simpleexpr, the block compiler cannot know it
    # for a module name and leaves the model's reference mangled.
    for name in ("__simpleexpr", "_Model__simpleexpr"):
        monkeypatch.setattr(vordalpy, name, lambda e: LinExpr(e.item()), raising=False)
    return calls


def plain(value):
    return value.tolist() if isinstance(value, np.ndarray) else value


@pytest.mark.parametrize("build, sense, expected", [
    (lambda x: FakeMLinExpr(Dense([[1, 2]]), "xc", [3]), VDL.MAXIMIZE,
     ((None, [1.0, 2.0], 3.0), {"xc": "xc", "sense": -1})),
    (lambda x: FakeMLinExpr(None, None, [[4]]), None, ((None, None, 4.0), {"xc": None, "sense": None})),
    (lambda x: FakeMQuadExpr(FakeMLinExpr(Dense([[5]]), "xc", [1]), ("xl", "Q", "xr")), 1,
     (("Q", [5.0], 1.0, "xl", "xr", "xc", 1), {})),
    (lambda x: FakeMQuadExpr(FakeMLinExpr(single=2 * x[2] + 3 * x[2] + x[0] + 7), (None, None, None)), None,
     ((None, [5.0, 1.0], 7.0, None, None, ("MVar", [2, 0]), None), {})),
])
def test_compact_matrix_objectives_go_whole_to_setmobjective(model, x, matrix, build, sense, expected):
    model.setObjective(build(x), sense)
    [(args, kwargs)] = matrix
    assert (tuple(map(plain, args)), {k: plain(v) for k, v in kwargs.items()}) == expected
    assert type(args[2]) is float


@pytest.mark.parametrize("build, expected", [
    (lambda x: FakeMQuadExpr(FakeMLinExpr(single=x[0] + 1), single=QuadExpr(x[1] * x[1])),
     (1.0, [(1.0, 0)], [(1.0, 1, 1)])),
    (lambda x: FakeMLinExpr(single=2 * x[1] - 1), (-1.0, [(2.0, 1)], [])),
    (lambda x: FakeMVar(x[2]), (0.0, [(1.0, 2)], [])),
])
def test_matrix_objectives_of_one_element(model, x, matrix, build, expected):
    model.setObjective(build(x))
    assert objective_of(model) == expected and matrix == []


@pytest.mark.parametrize("build, error", [
    (lambda x, f: FakeMLinExpr(Dense([[1], [2]]), "xc", [1, 2]), ValueError),  # two elements
    (lambda x, f: FakeMQuadExpr(FakeMLinExpr(single=x[0] + 2 * f), (None, None, None)), VordalError),
    (lambda x, f: FakeMQuadExpr(FakeMLinExpr(single=QuadExpr()), (None, None, None)), TypeError),
])
def test_refused_matrix_objectives(model, x, other, matrix, set_before, build, error):
    refused(model, set_before, lambda: model.setObjective(build(x, other.getVars()[0])), error)
    assert matrix == []


def test_matrix_multi_objectives(model, x, matrix, set_before):
    for quadratic in (FakeMQuadExpr(FakeMLinExpr(single=x[0] + 1), single=QuadExpr(x[1] * x[1])),
                      FakeMQuadExpr(FakeMLinExpr(Dense([[5]]), "xc", [1]), ("xl", "Q", "xr"))):
        refused(model, set_before, lambda: model.setObjectiveN(quadratic, 1), VordalError,
                "Objective must be linear for multi-objective model", -1)
    model.setObjectiveN(FakeMVar(x[1]), 1)
    model.setObjectiveN(FakeMLinExpr(single=3 * x[2]), 2)
    assert objective_n(model, 1)[0] == (0.0, [(1.0, 1)], [])
    assert objective_n(model, 2)[0] == (0.0, [(3.0, 2)], [])
    assert matrix == []
