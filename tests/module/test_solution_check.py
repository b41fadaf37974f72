"""Every reported solution is checked on the user's model: points of known
feasibility evaluated element by element, ObjVal recomputed from X on every
road, and a warm re-solve after a coefficient change that once reported a
point violating the changed row as optimal."""
import json
import math

import numpy as np
import pytest

import vordalpy
from vordalpy import VDL, quicksum

INF = VDL.INFINITY


def check(model, point):
    code, feasible, violation, element = vordalpy._bridge.VDLchecksolution(model._cmodel, len(point), point)
    assert code == 0
    return bool(feasible), violation, element.decode()


def variables(model, count, **kwargs):
    names = "xyzw"[:count]
    return [model.addVar(name=n, **kwargs) for n in names]


def bounds(m):
    variables(m, 1, ub=5)


def integrality(m):
    variables(m, 1, ub=5, vtype=VDL.INTEGER)


def semicontinuous(m):
    variables(m, 1, lb=2, ub=4, vtype=VDL.SEMICONT)


def row(m):
    x, y = variables(m, 2, lb=-INF)
    m.addConstr(x + y <= 3, name="row")


def quadratic_row(m):
    x, y = variables(m, 2, lb=-INF)
    m.addQConstr(x * x + y * y <= 5, name="qrow")


def sos(kind):
    def build(m):
        xs = variables(m, 3, lb=-INF)
        m.addSOS(kind, xs, [1, 2, 3])
    return build


def maximum(m):
    x, y, z = variables(m, 3)
    m.addGenConstrMax(z, [x, y], constant=3, name="max")


def indicator(m):
    x, z, b = variables(m, 2) + [m.addVar(vtype=VDL.BINARY, name="b")]
    m.addGenConstrIndicator(b, True, x + z >= 4, name="ind")


def jump(m):
    x, y = variables(m, 2, lb=-INF)
    m.addGenConstrPWL(x, y, [0, 1, 1, 2], [0, 2, 5, 6], name="pwl")


@pytest.mark.parametrize("build, good, bad, element", [
    (bounds, [[0], [5]], [[6], [-1e-3]], "the bounds of variable 'x'"),
    (integrality, [[2], [2 + 1e-7]], [[2.5], [0.01]], "the integrality of variable 'x'"),
    (semicontinuous, [[0], [2], [3.5]], [[1], [5]], "the bounds of variable 'x'"),
    (row, [[1, 2], [-1e6, 1e6 + 3]], [[2, 2]], "constraint 'row'"),
    (quadratic_row, [[1, 2], [-2, 1]], [[2, 2]], "quadratic constraint 'qrow'"),
    (sos(VDL.SOS_TYPE1), [[0, 0, 0], [0, 2, 0]], [[1, 0, 2], [0, 1, -1]], "SOS constraint 0"),
    (sos(VDL.SOS_TYPE2), [[1, 2, 0], [0, 1, -1]], [[1, 0, 2], [1, 1, 1]], "SOS constraint 0"),
    (maximum, [[1, 2, 3], [1, 4, 4]], [[1, 4, 3], [1, 2, 2]], "General constraint 'max' (MAX)"),
    (indicator, [[1, 3, 1], [1, 2, 0]], [[1, 2, 1]], "General constraint 'ind' (INDICATOR)"),
    (jump, [[1, 2], [1, 5], [0.5, 1], [3, 7], [-1, -2]], [[1, 3], [0.5, 2]], "General constraint 'pwl' (PWL)"),
], ids=lambda v: getattr(v, "__name__", None))
def test_each_element_kind_is_checked(model, build, good, bad, element):
    build(model)
    model.update()
    for point in good:
        assert check(model, [float(v) for v in point])[0]
    for point in bad:
        feasible, violation, found = check(model, [float(v) for v in point])
        assert (feasible, found) == (False, element) and violation > 0


def test_the_worst_violation_is_named(model):
    x, y = variables(model, 2, ub=5)
    model.addConstr(x + y <= 3, name="row")
    model.update()
    assert check(model, [5.01, 0.0]) == (False, pytest.approx(2.01), "constraint 'row'")


def test_a_point_of_the_wrong_length_is_refused(model):
    variables(model, 3)
    model.update()
    code, feasible, _, _ = vordalpy._bridge.VDLchecksolution(model._cmodel, 2, [0.0, 0.0])
    assert (code, feasible) == (VDL.ERROR_INVALID_ARGUMENT, 0)


@pytest.mark.parametrize("kind, y, holds", [
    ("norm0", 2.0, True), ("norm0", 1.0, False),
    ("norm1", 3.0, True), ("norm1", 2.0, False),
    ("norm2", math.sqrt(5.0), True), ("norm2", 2.0, False),
    ("norminf", 2.0, True), ("norminf", 3.0, False),
    ("abs", 1.0, True), ("abs", -1.0, False),
    ("and", 0.0, True), ("and", 1.0, False),
    ("or", 1.0, True), ("or", 0.0, False),
    ("min", -1.0, True), ("min", 2.0, False),
    ("exp", math.exp(-1.0), True), ("exp", 1.0, False),
])
def test_general_constraints_are_evaluated(model, kind, y, holds):
    """Operands u = -1 (binary-like operands for and/or: 0 and 1), v = 2."""
    logical = kind in ("and", "or")
    u = model.addVar(lb=-2, ub=2, vtype=VDL.BINARY if logical else VDL.CONTINUOUS)
    v = model.addVar(lb=-2, ub=2, vtype=VDL.BINARY if logical else VDL.CONTINUOUS)
    r = model.addVar(lb=-INF, vtype=VDL.BINARY if logical else VDL.CONTINUOUS)
    add = {
        "norm0": lambda: model.addGenConstrNorm(r, [u, v], 0),
        "norm1": lambda: model.addGenConstrNorm(r, [u, v], 1),
        "norm2": lambda: model.addGenConstrNorm(r, [u, v], 2),
        "norminf": lambda: model.addGenConstrNorm(r, [u, v], INF),
        "abs": lambda: model.addGenConstrAbs(r, u),
        "and": lambda: model.addGenConstrAnd(r, [u, v]),
        "or": lambda: model.addGenConstrOr(r, [u, v]),
        "min": lambda: model.addGenConstrMin(r, [u, v]),
        "exp": lambda: model.addGenConstrExp(u, r),
    }
    add[kind]()
    model.update()
    point = [0.0, 1.0, y] if logical else [-1.0, 2.0, y]
    assert check(model, point)[0] == holds


def solved(model):
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    return model


@pytest.mark.parametrize("road", ["lp", "qp", "miqp", "pwl objective", "quadratic constraint"])
def test_objval_is_the_objective_at_x(model, road):
    x = model.addVars(3, lb=-1, ub=4, vtype=VDL.INTEGER if road == "miqp" else VDL.CONTINUOUS)
    model.addConstr(x[0] + 2 * x[1] + 3 * x[2] >= 2.5)
    model.addConstr(x[0] - x[1] <= 1.5)
    linear = 1.5 * x[0] + 0.7 * x[1] + 2.1 * x[2] + 0.25
    if road == "lp":
        model.setObjective(linear)
    elif road in ("qp", "miqp"):
        model.setObjective(linear + x[0] * x[0] + 0.5 * x[1] * x[1] + x[1] * x[2] + x[2] * x[2])
    elif road == "pwl objective":
        model.setObjective(linear)
        model.setPWLObj(x[1], [-1, 0, 4], [3, 1, 5])
    else:
        model.setObjective(linear)
        model.addQConstr(x[0] * x[0] + x[1] * x[1] <= 2)
    solved(model)
    value = model.getObjective().getValue()
    if road == "pwl objective":
        value += np.interp(x[1].X, [-1, 0, 4], [3, 1, 5])
    assert model.ObjVal == pytest.approx(value, rel=1e-12, abs=1e-12)
    assert model.PoolObjVal == model.ObjVal


def test_pool_objectives_are_recomputed(model):
    x = model.addVars(6, vtype=VDL.BINARY)
    model.addConstr(quicksum(x.values()) >= 2)
    model.setObjective(quicksum((k + 1) * x[k] for k in range(6)) + 0.5)
    model.Params.PoolSolutions = 5
    solved(model)
    for k in range(model.SolCount):
        model.Params.SolutionNumber = k
        assert model.PoolObjVal == pytest.approx(sum((j + 1) * x[j].Xn for j in range(6)) + 0.5, abs=1e-12)


def chgcoeff_model(env, integer):
    m = vordalpy.Model("r", env)
    kind = VDL.INTEGER if integer else VDL.CONTINUOUS
    x0, x1 = m.addVar(lb=-INF, ub=5), m.addVar(lb=-INF, ub=5)
    x2, x3 = m.addVar(lb=-INF, vtype=kind), m.addVar(lb=-INF, ub=5, vtype=kind)
    x4 = m.addVar(ub=10)
    m.addConstr(-x0 + x1 + x2 - 4 * x3 - 3 * x4 <= 12)
    r1 = m.addConstr(-2 * x1 - x3 + x4 == -2, name="R1")
    m.addConstr(-4 * x0 - 4 * x1 - 4 * x2 - 2 * x3 + 3 * x4 <= 1)
    m.setObjective(x0 - 3 * x1 + x3, VDL.MAXIMIZE)
    return m, r1, x0


@pytest.mark.parametrize("integer, best", [(True, 51.6), (False, 51.75)])
def test_a_coefficient_added_stays_over_warm_resolves(env, integer, best):
    m, r1, x0 = chgcoeff_model(env, integer)
    solved(m)
    m.chgCoeff(r1, x0, 2)
    for _ in range(3):
        solved(m)
        assert (m.ObjVal, m.getRow(r1).getValue()) == pytest.approx((best, -2.0), abs=1e-6)
    m.dispose()


FEASIBILITY_JUMP_CRASH = """Minimize
 obj: - 2 C0 + 2 C1
Subject To
 R0: - C0 - 2 C1 <= 4
 R1: C2 <= 13
 R2: C0 + C1 + C2 <= 40
 R3: C0 + C1 + C2 >= -40
Bounds
 -inf <= C0 <= 5
Generals
 C1 C2
End
"""

UNBOUNDED_MIP_CALLED_OPTIMAL = """Minimize
 obj: C0 - C1 - C2 - 3 C4 - 2 C5
Subject To
 R0: 3 C0 + C1 - 4 C2 - 4 C3 + 2 C5 <= 7
 R1: C0 + 4 C1 - 3 C5 <= 15
 R2: - 4 C0 - C3 - 3 C4 + C5 <= 13
 R3: - C0 + 3 C2 - 4 C4 <= 13
 R4: C0 + C1 + C2 + C3 + C4 + C5 <= 40
 R5: C0 + C1 + C2 + C3 + C4 + C5 >= -2
Bounds
 -inf <= C0 <= 10
 0 <= C1 <= 5
 -inf <= C2 <= 10
 -inf <= C3 <= 5
 -5 <= C4 <= inf
 0 <= C5 <= 5
Generals
 C3 C4 C5
End
"""

UNBOUNDED_CALLED_INFEASIBLE = """Minimize
 obj: - C0 + 3 C1 + C2 + 3 C3 + 2 C5 - 2 C6
Subject To
 R0: 2 C0 + 4 C1 + 3 C3 - 4 C5 <= 12
 R1: - 2 C1 + C4 - 2 C5 >= -1
 R2: C2 + 3 C3 - 2 C5 - C6 <= -1
 R3: C0 + 3 C1 + 3 C2 - C4 - 2 C5 <= 11
 R4: C0 + C1 + C2 + C3 + C4 + C5 <= 40
 R5: C0 + C1 + C2 + C3 + C4 + C5 >= -40
 R6: 2 C1 - 4 C2 + 4 C4 - 3 C5 >= 3
Bounds
 0 <= C1 <= 10
 -5 <= C2 <= 5
 -inf <= C3 <= 10
 -5 <= C5 <= 5
 -5 <= C6 <= 5
{generals}End
"""


# Solves the model in model.lp under twenty random seeds (HiGHS 1.15.1's
# feasibility jump crashed on FEASIBILITY_JUMP_CRASH under about one seed
# in five) and prints each answer.
OVER_SEEDS = """
import json
import vordalpy as vp
env = vp.Env(params={"OutputFlag": 0})
answers = []
for seed in range(20):
    with vp.read("model.lp", env) as m:
        m.Params.Seed = seed
        m.optimize()
        answers.append([m.Status, m.ObjVal if m.SolCount else None])
print(json.dumps(answers))
"""


@pytest.mark.parametrize("text, statuses", [
    (FEASIBILITY_JUMP_CRASH, {VDL.OPTIMAL}),
    (UNBOUNDED_MIP_CALLED_OPTIMAL, {VDL.UNBOUNDED, VDL.INF_OR_UNBD}),
    (UNBOUNDED_CALLED_INFEASIBLE.format(generals=""), {VDL.UNBOUNDED}),
    (UNBOUNDED_CALLED_INFEASIBLE.format(generals="Generals\n C0 C5\n"), {VDL.UNBOUNDED, VDL.INF_OR_UNBD}),
], ids=["crash in a MIP heuristic", "unbounded MIP", "unbounded LP", "unbounded MIP with an LP relaxation"])
def test_engine_faults_seen_in_random_models(run_python, tmp_path, text, statuses):
    (tmp_path / "model.lp").write_text(text)
    for status, objective in json.loads(run_python(OVER_SEEDS).stdout.strip().splitlines()[-1]):
        assert status in statuses
        if status == VDL.OPTIMAL:
            assert objective == pytest.approx(-10.0)


UNBOUNDED_LP_WITH_FREE_COLUMNS = """Minimize
 obj: C0 + 3 C1 - 3 C2 - 2 C3
Subject To
 R0: 2 C0 - 4 C2 - 2 C3 <= 1
 R1: C0 + C1 + C2 + C3 <= 40
 R2: C0 + C1 + C2 + C3 >= -40
Bounds
 -inf <= C0 <= 5
 -5 <= C1 <= 10
 -inf <= C2 <= 5
 7 <= C3 <= inf
End
"""


def test_an_unbounded_lp_is_not_called_infeasible(env, tmp_path):
    # C3 = t, C0 = -t keeps every row and takes the objective to -inf.
    path = tmp_path / "model.lp"
    path.write_text(UNBOUNDED_LP_WITH_FREE_COLUMNS)
    with vordalpy.read(str(path), env) as m:
        m.optimize()
        assert m.Status == VDL.UNBOUNDED
        m.getVars()[1].VType = VDL.INTEGER
        m.optimize()
        assert m.Status in (VDL.UNBOUNDED, VDL.INF_OR_UNBD)


def test_a_mip_resolved_after_a_type_change_is_optimal(env):
    # min 3 x - 3 y - 2 z, x integer, y made integer after the first solve:
    # the optimum -11 at (-2, -1, 4) (enumeration and SCIP agree).
    m = vordalpy.Model("m", env)
    x, y, z = m.addVar(lb=-INF, vtype=VDL.INTEGER), m.addVar(lb=-INF), m.addVar()
    m.addConstr(-4 * y - 2 * z <= 6)
    m.addConstr(-x + 2 * y + 3 * z <= 12)
    m.addConstr(-3 * x + 2 * y - 2 * z <= -4)
    m.addConstr(x + y + z <= 40)
    m.addConstr(x + y + z >= -40)
    m.setObjective(3 * x - 3 * y - 2 * z)
    solved(m)
    y.VType = VDL.INTEGER
    assert solved(m).ObjVal == pytest.approx(-11.0)
    m.dispose()


@pytest.mark.parametrize("vtype, lb, ub, sense", [
    (VDL.SEMICONT, 2, 4, VDL.MINIMIZE), (VDL.SEMIINT, 2, 4, VDL.MINIMIZE), (VDL.SEMICONT, -3, -1, VDL.MAXIMIZE),
])
def test_a_function_of_a_semicontinuous_variable_at_zero_passes(model, vtype, lb, ub, sense):
    x, y = model.addVar(lb=lb, ub=ub, vtype=vtype), model.addVar(lb=-INF)
    model.addGenConstrExp(x, y)
    model.setObjective(y, sense)
    solved(model)
    assert (x.X, y.X) == pytest.approx((0.0, 1.0), abs=1e-3)


@pytest.mark.parametrize("vtype, sense, x_opt", [
    (VDL.SEMICONT, VDL.MINIMIZE, 3.0), (VDL.SEMIINT, VDL.MINIMIZE, 3.0), (VDL.SEMICONT, VDL.MAXIMIZE, 7.0),
])
def test_a_semicontinuous_range_without_an_upper_bound(model, vtype, sense, x_opt):
    # x in {0} or [3, infinity), 1 <= x <= 7 by rows: HiGHS reported 0 optimal
    x = model.addVar(lb=3, ub=INF, vtype=vtype)
    model.addConstr(x >= 1)
    model.addConstr(x <= 7)
    model.setObjective(x, sense)
    solved(model)
    assert x.X == pytest.approx(x_opt, abs=1e-6)


def test_a_mip_is_held_to_its_integer_tolerance(model):
    # HiGHS holds a MIP's rows to IntFeasTol: x + y = 2 misses the first row by
    # 5e-5, within IntFeasTol 1e-4; the check must not call it a failure.
    model.Params.IntFeasTol = 1e-4
    x, y = model.addVar(vtype=VDL.INTEGER, ub=10), model.addVar(vtype=VDL.INTEGER, ub=10)
    z = model.addVar(ub=1)
    model.addConstr(x + y <= 2 - 5e-5 - 1e-5 * z)
    model.addConstr(x - y <= 0.50005)
    model.setObjective(x + 2 * y + z, VDL.MAXIMIZE)
    solved(model)
    assert model.SolCount >= 1
