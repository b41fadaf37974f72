"""Answers that can be trusted on every road: small integer models that SCIP's
presolve once got wrong (checked against enumeration), degenerate models on
both engines, and solves that leave the terminal alone."""
import itertools

import numpy as np
import pytest

import vordalpy
from vordalpy import VDL

INF = VDL.INFINITY


def enumerate_optimum(domains, feasible, objective, sense=1):
    """The optimum of objective over the integer points of the box that are feasible; None when there are none."""
    values = [objective(x) for x in itertools.product(*(range(lo, hi + 1) for lo, hi in domains)) if feasible(x)]
    return (min if sense == 1 else max)(values) if values else None


def norms_and_product(m):
    # x1 = norm0(x0), x2 = norminf(x0, x1); min -x0 - 2 x1 + 2 x2 x1
    x0 = m.addVar(lb=-1, ub=0, vtype=VDL.INTEGER)
    x1 = m.addVar(vtype=VDL.BINARY)
    x2 = m.addVar(lb=-1, ub=3, vtype=VDL.INTEGER)
    m.addGenConstrNorm(x1, [x0], 0)
    m.addGenConstrNorm(x2, [x0, x1], INF)
    m.setObjective(-x0 - 2 * x1 + 2 * x2 * x1)
    return ([(-1, 0), (0, 1), (-1, 3)],
            lambda x: x[1] == (x[0] != 0) and x[2] == max(abs(x[0]), abs(x[1])),
            lambda x: -x[0] - 2 * x[1] + 2 * x[2] * x[1], 1)


def sos2_over_a_norm(m):
    # the SOS2 member x0 is a 0-norm; max -3 x0 - 3 x1 + 3 x2 + x3 + x4 + 2 x3 x1
    x = [m.addVar(lb=lo, ub=hi, vtype=VDL.INTEGER) for lo, hi in [(-1, 3), (-1, 1), (0, 1), (-3, 1)]]
    x.append(m.addVar(vtype=VDL.BINARY))
    m.addConstr(-x[0] + 2 * x[2] - x[3] - 2 * x[4] >= -3)
    m.addConstr(-x[1] - x[2] - 2 * x[3] + x[4] <= -2)
    m.addGenConstrNorm(x[0], [x[2], x[1]], 0)
    m.addGenConstrMax(x[2], [x[4]])
    m.addSOS(VDL.SOS_TYPE2, [x[3], x[4], x[0], x[2], x[1]], [1, 2, 3, 4, 5])
    m.setObjective(-3 * x[0] - 3 * x[1] + 3 * x[2] + x[3] + x[4] + 2 * x[3] * x[1], VDL.MAXIMIZE)

    def feasible(v):
        nonzero = [k for k, j in enumerate([3, 4, 0, 2, 1]) if v[j] != 0]
        return (-v[0] + 2 * v[2] - v[3] - 2 * v[4] >= -3 and -v[1] - v[2] - 2 * v[3] + v[4] <= -2
                and v[0] == (v[2] != 0) + (v[1] != 0) and v[2] == v[4]
                and len(nonzero) <= 2 and (len(nonzero) < 2 or nonzero[1] == nonzero[0] + 1))
    return ([(-1, 3), (-1, 1), (0, 1), (-3, 1), (0, 1)], feasible,
            lambda v: -3 * v[0] - 3 * v[1] + 3 * v[2] + v[3] + v[4] + 2 * v[3] * v[1], -1)


def unconstrained_column_beside_a_product(m):
    # x3 = |x1|, x3 (binary) free of rows otherwise; the product cancels: max 3 x0 + 2 x2 - 3 x3 + x1 x3 - x0 x1
    x0 = m.addVar(vtype=VDL.INTEGER, ub=1)
    x1 = m.addVar(lb=-3, ub=3, vtype=VDL.INTEGER)
    x2 = m.addVar(lb=-1, ub=1, vtype=VDL.INTEGER)
    x3 = m.addVar(vtype=VDL.BINARY)
    m.addGenConstrAbs(x0, x3)
    m.setObjective(3 * x0 + 2 * x2 - 3 * x3 + x1 * x3 - x0 * x1, VDL.MAXIMIZE)
    return ([(0, 1), (-3, 3), (-1, 1), (0, 1)], lambda x: x[0] == abs(x[3]),
            lambda x: 3 * x[0] + 2 * x[2] - 3 * x[3] + x[1] * x[3] - x[0] * x[1], -1)


def indicator_on_an_sos2_member(m):
    # x2 = 0 => x0 >= 1, SOS2 over (x0, x1); min x0 - 3 x1 - x2 + x1^2
    x0 = m.addVar(ub=1, vtype=VDL.INTEGER)
    x1, x2 = m.addVar(vtype=VDL.BINARY), m.addVar(vtype=VDL.BINARY)
    m.addConstr(-2 * x0 - x1 + x2 == -2)
    m.addGenConstrIndicator(x2, 0, x0 >= 1)
    m.addSOS(VDL.SOS_TYPE2, [x0, x1], [1, 2])
    m.setObjective(x0 - 3 * x1 - x2 + x1 * x1)
    return ([(0, 1)] * 3, lambda x: -2 * x[0] - x[1] + x[2] == -2 and (x[2] == 1 or x[0] >= 1),
            lambda x: x[0] - 3 * x[1] - x[2] + x[1] * x[1], 1)


def zero_norm_of_a_scaled_column(m):
    # x0 = 2 x2, x1 = norm0(x3, x0, x2), x2 = |x3|, x3 = 1 => x0 <= 0, SOS1 over (x2, x1, x0, x3);
    # max 2 x0 + x1 - 2 x2 + 3 x3 + x1 x0 - 2 x2^2
    x0, x1, x2 = m.addVar(lb=-2, ub=2, vtype=VDL.INTEGER), m.addVar(ub=3, vtype=VDL.INTEGER), \
        m.addVar(lb=-2, ub=2, vtype=VDL.INTEGER)
    x3 = m.addVar(vtype=VDL.BINARY)
    m.addConstr(-x0 + 2 * x2 == 0)
    m.addGenConstrIndicator(x3, 1, x0 <= 0)
    m.addGenConstrAbs(x2, x3)
    m.addGenConstrNorm(x1, [x3, x0, x2], 0)
    m.addSOS(VDL.SOS_TYPE1, [x2, x1, x0, x3], [1, 2, 3, 4])
    m.setObjective(2 * x0 + x1 - 2 * x2 + 3 * x3 + x1 * x0 - 2 * x2 * x2, VDL.MAXIMIZE)
    return ([(-2, 2), (0, 3), (-2, 2), (0, 1)],
            lambda x: (-x[0] + 2 * x[2] == 0 and (x[3] == 0 or x[0] <= 0) and x[2] == abs(x[3])
                       and x[1] == (x[3] != 0) + (x[0] != 0) + (x[2] != 0) and sum(v != 0 for v in x) <= 1),
            lambda x: 2 * x[0] + x[1] - 2 * x[2] + 3 * x[3] + x[1] * x[0] - 2 * x[2] * x[2], -1)


ENUMERATED = [norms_and_product, sos2_over_a_norm, unconstrained_column_beside_a_product, indicator_on_an_sos2_member,
              zero_norm_of_a_scaled_column]


@pytest.mark.parametrize("build", ENUMERATED, ids=[f.__name__ for f in ENUMERATED])
def test_scip_finds_the_enumerated_optimum(model, build):
    domains, feasible, objective, sense = build(model)
    expected = enumerate_optimum(domains, feasible, objective, sense)
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    assert model.ObjVal == pytest.approx(expected, abs=1e-6)
    point = [round(v) for v in model.X[:len(domains)]]
    assert feasible(point) and objective(point) == pytest.approx(expected, abs=1e-6)


def no_rows(m):
    x = m.addVar(lb=1, ub=2)
    y = m.addVar(lb=-1, ub=3, vtype=VDL.INTEGER)
    m.setObjective(x - y)


def zero_objective(m):
    x, y = m.addVar(ub=4), m.addVar(ub=4, vtype=VDL.INTEGER)
    m.addConstr(x + y >= 3.5)
    m.setObjective(0 * x)


def only_general_constraints(m):
    # min y + z - x with y = max(x, 1.5), z = |w|: y - x = max(0, 1.5 - x) and z vanish together
    x, y = m.addVar(lb=-2, ub=3), m.addVar(lb=-5, ub=5)
    w, z = m.addVar(lb=-3, ub=2), m.addVar(ub=5)
    m.addGenConstrMax(y, [x], constant=1.5)
    m.addGenConstrAbs(z, w)
    m.setObjective(y + z - x)


# name: (build, status, objective)
DEGENERATE = {
    "no variables": (lambda m: m.setObjective(vordalpy.LinExpr(2.5)), VDL.OPTIMAL, 2.5),
    "empty row": (lambda m: m.addConstr(vordalpy.LinExpr() <= 1), VDL.OPTIMAL, 0.0),
    "empty row excluding 0": (lambda m: m.addConstr(vordalpy.LinExpr() >= 1), VDL.INFEASIBLE, None),
    "empty quadratic row": (lambda m: m.addQConstr(vordalpy.QuadExpr() <= 1), VDL.OPTIMAL, 0.0),
    "empty quadratic row excluding 0": (lambda m: m.addQConstr(vordalpy.QuadExpr() >= 1), VDL.INFEASIBLE, None),
    "empty matrix quadratic row": (lambda m: m.addMQConstr(np.zeros((0, 0)), None, VDL.LESS_EQUAL, 1.0),
                                   VDL.OPTIMAL, 0.0),
    "no rows": (no_rows, VDL.OPTIMAL, -2.0),
    "empty quadratic objective": (lambda m: m.setObjective(vordalpy.QuadExpr() + m.addVar(lb=1, ub=2) + 1),
                                  VDL.OPTIMAL, 2.0),
    "zero objective": (zero_objective, VDL.OPTIMAL, 0.0),
    "zero objective, infeasible": (lambda m: m.addConstr(2 * m.addVar(ub=1, vtype=VDL.INTEGER) == 1),
                                   VDL.INFEASIBLE, None),
    "only general constraints": (only_general_constraints, VDL.OPTIMAL, 0.0),
}


def on_scip(m):
    # an empty quadratic row holds everywhere and takes the model to the road
    # of quadratic rows: the conic method for a continuous model, else SCIP
    m.addQConstr(vordalpy.QuadExpr() <= 0)


@pytest.mark.parametrize("road", [None, on_scip], ids=["HiGHS", "SCIP"])
@pytest.mark.parametrize("case", DEGENERATE)
def test_degenerate_models(model, tmp_path, case, road):
    build, status, objective = DEGENERATE[case]
    build(model)
    if road:
        road(model)
    model.Params.LogFile = str(tmp_path / "solve.log")
    model.Params.OutputFlag = 1
    model.Params.LogToConsole = 0
    model.optimize()
    quadratic = road or model.NumQConstrs
    engine = "HiGHS" if not quadratic else "SCIP" if model.IsMIP else "conic interior point"
    assert f"Engine: {engine} (" in (tmp_path / "solve.log").read_text()
    assert model.Status == status
    if objective is None:
        assert model.SolCount == 0
        return
    assert model.ObjVal == pytest.approx(objective, abs=1e-6)
    assert len(model.X) == model.NumVars


def cone_with_free_weights(m):
    """max c'w, sum w = 1, y = L'w, y'y <= t^2, t <= 1 with w and y free: SCIP's spatial
    branch-and-bound, whose LP re-solves ask SoPlex for tolerances it does not have."""
    rng = np.random.default_rng(3)
    a = rng.normal(size=(6, 6))
    factor = np.linalg.cholesky(a @ a.T / 6)
    c = rng.normal(size=6)
    w, y = m.addMVar(6, lb=-INF), m.addMVar(6, lb=-INF)
    t = m.addVar(ub=1)
    m.addConstr(w.sum() == 1)
    m.addConstr(y == factor.T @ w)
    m.addConstr(y @ y <= t * t)
    m.setObjective(c @ w, VDL.MAXIMIZE)
    m.Params.NodeLimit = 600


SILENT = [cone_with_free_weights, sos2_over_a_norm, DEGENERATE["empty quadratic row"][0]]


@pytest.mark.parametrize("params", [{}, {"OutputFlag": 1, "LogToConsole": 0}], ids=["quiet", "log-file-only"])
@pytest.mark.parametrize("build", SILENT, ids=["cone", "sos2", "empty quadratic row"])
def test_scip_and_its_lp_solver_keep_off_the_terminal(model, capfd, tmp_path, build, params):
    build(model)
    for name, value in params.items():
        model.setParam(name, value)
    model.Params.LogFile = str(tmp_path / "solve.log") if params else ""
    capfd.readouterr()
    model.optimize()
    assert model.SolCount >= 1
    assert capfd.readouterr() == ("", "")
