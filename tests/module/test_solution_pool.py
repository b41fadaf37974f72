"""The solution pool (SolCount, Xn, PoolObjVal, PoolObjBound under
SolutionNumber, at most PoolSolutions) and SolutionLimit, on market-split
instances whose every solution is checked against the rows and whose optimum
is found by enumerating all binary choices."""
import itertools
import random

import pytest

from vordalpy import VDL, Model, quicksum

CB = VDL.Callback


def market_split(model, rows, n, seed):
    """Binary x with a_i x + s_i - t_i = b_i, minimising the total deviation;
    returns the variables and the data."""
    rng = random.Random(seed)
    a = [[rng.randint(0, 99) for _ in range(n)] for _ in range(rows)]
    b = [sum(r) // 2 for r in a]
    x = model.addVars(n, vtype=VDL.BINARY)
    s, t = model.addVars(rows), model.addVars(rows)
    for i in range(rows):
        model.addConstr(quicksum(a[i][j] * x[j] for j in range(n)) + s[i] - t[i] == b[i])
    model.setObjective(s.sum() + t.sum())
    return [x[j] for j in range(n)] + [s[i] for i in range(rows)] + [t[i] for i in range(rows)], a, b


def deviation(a, b, xs):
    return sum(abs(sum(ai[j] * xs[j] for j in range(len(xs))) - bi) for ai, bi in zip(a, b))


def brute_force_optimum(a, b, n):
    return min(deviation(a, b, xs) for xs in itertools.product((0, 1), repeat=n))


def check_solution(values, objective, a, b, n):
    """A solution of the instance: binary x, s - t the deviation of each row,
    objective the sum of s and t."""
    rows = len(a)
    x, s, t = values[:n], values[n:n + rows], values[n + rows:]
    assert x == pytest.approx([round(v) for v in x], abs=1e-6) and all(round(v) in (0, 1) for v in x)
    for i in range(rows):
        assert sum(a[i][j] * x[j] for j in range(n)) + s[i] - t[i] == pytest.approx(b[i], abs=1e-5)
    assert objective == pytest.approx(sum(s) + sum(t), abs=1e-5)
    assert objective >= deviation(a, b, [round(v) for v in x]) - 1e-5


@pytest.mark.parametrize("capacity", [10, 3, 1])
def test_pool_holds_the_solutions_found_best_first(model, capacity):
    variables, a, b = market_split(model, 2, 12, 1)
    model.Params.PoolSolutions = capacity
    model.optimize()
    assert model.Status == VDL.OPTIMAL
    optimum = brute_force_optimum(a, b, 12)
    assert model.ObjVal == pytest.approx(optimum, abs=1e-6)
    count = model.SolCount
    assert 1 <= count <= capacity and (capacity == 1 or count >= 2)
    objectives = []
    for k in range(count):
        model.Params.SolutionNumber = k
        values = model.getAttr("Xn", variables)
        check_solution(values, model.PoolObjVal, a, b, 12)
        objectives.append(model.PoolObjVal)
    assert objectives == sorted(objectives) and objectives[0] == pytest.approx(optimum, abs=1e-6)
    model.Params.SolutionNumber = 0
    assert model.getAttr("Xn", variables) == model.getAttr("X", variables)
    assert model.PoolObjBound == pytest.approx(model.ObjBound)
    model.Params.SolutionNumber = count
    with pytest.raises(AttributeError, match="Unable to retrieve attribute 'Xn'"):
        variables[0].Xn


def test_an_lp_pool_is_its_solution(model):
    x = model.addVar(ub=2.0)
    model.setObjective(x, VDL.MAXIMIZE)
    model.optimize()
    assert (model.SolCount, x.Xn, model.PoolObjVal, model.PoolObjBound) == (1, 2.0, 2.0, 2.0)


def test_the_pool_of_a_quadratically_constrained_model(model):
    # By hand: x + y is largest on the unit circle at x = y = 1/sqrt(2).
    x, y = model.addVar(ub=2.0), model.addVar(ub=2.0)
    model.addQConstr(x * x + y * y <= 1)
    model.setObjective(x + y, VDL.MAXIMIZE)
    model.optimize()
    assert model.SolCount >= 1
    assert (x.Xn, y.Xn, model.PoolObjVal) == pytest.approx((0.5 ** 0.5, 0.5 ** 0.5, 2 ** 0.5), abs=1e-5)


@pytest.mark.parametrize("vtype, optimum", [(VDL.CONTINUOUS, 2 ** 0.5), (VDL.INTEGER, 1.0)])
def test_scip_bounds_the_pool_by_the_bound_of_the_solve(model, vtype, optimum):
    # SCIP's interior-point road (continuous) and its branch-and-bound
    # (integer).  By hand: x + y over the unit disc is largest at sqrt(2),
    # over its integer points at 1.
    x, y = model.addVar(ub=2.0, vtype=vtype), model.addVar(ub=2.0, vtype=vtype)
    model.addQConstr(x * x + y * y <= 1)
    model.setObjective(x + y, VDL.MAXIMIZE)
    model.optimize()
    assert (model.Status, model.PoolObjVal) == (VDL.OPTIMAL, pytest.approx(optimum, abs=1e-5))
    assert model.PoolObjBound == model.ObjBound == pytest.approx(optimum, abs=1e-5)


@pytest.mark.parametrize("limit", [1, 2, 3])
def test_solution_limit_holds(model, limit):
    variables, a, b = market_split(model, 3, 16, 3)
    model.Params.SolutionLimit = limit
    found = []

    def count_solutions(m, where):
        if where == CB.MIPSOL:
            found.append(m.cbGet(CB.MIPSOL_OBJ))

    model.optimize(count_solutions)
    assert model.Status == VDL.SOLUTION_LIMIT
    assert model.SolCount == limit and len(found) == limit
    check_solution(model.getAttr("X", variables), model.ObjVal, a, b, 16)
    assert model.ObjVal == pytest.approx(min(found))


def test_solution_limit_bounds_the_count_of_an_optimal_solve(model):
    """The first solution found is optimal here, and the solve ends OPTIMAL
    with the second one it met on the way kept out: the count never passes
    the limit."""
    x = [model.addVar(ub=ub, vtype=VDL.INTEGER) for ub in (3, 3, 3, 3, 2)]
    model.addConstr(2 * x[0] + 5 * x[1] + 3 * x[2] - 3 * x[4] >= 14)
    model.setObjective(-3 * x[0] - 4 * x[1] - 3 * x[2] + 3 * x[4], VDL.MAXIMIZE)
    model.Params.SolutionLimit = 1
    model.optimize()
    assert model.Status in (VDL.OPTIMAL, VDL.SOLUTION_LIMIT)
    assert model.SolCount == 1


def small_miqp(model, seed):
    """A random MIQP over four bounded integers (SCIP solves it), stopped
    early by SolutionLimit; returns the variables and its objective as a
    function of their values."""
    rng = random.Random(seed)
    domains = [(0, 1), (0, 1), (-1, 2), (-1, 2)] if rng.random() < 0.5 else \
        [(rng.randint(-2, 0), rng.randint(1, 3)) for _ in range(4)]
    x = [model.addVar(lb=lo, ub=hi, vtype=VDL.INTEGER) for lo, hi in domains]
    for _ in range(rng.randint(2, 4)):
        a = [rng.randint(-3, 3) for _ in x]
        model.addConstr(quicksum(c * v for c, v in zip(a, x)) >= rng.randint(-5, 4))
    c, square, weight = [rng.randint(-5, 5) for _ in x], rng.randrange(4), rng.randint(1, 3)
    sign = rng.choice([1, -1])
    model.setObjective(sign * (quicksum(cj * v for cj, v in zip(c, x)) + weight * x[square] * x[square] + 1),
                       VDL.MINIMIZE if sign == 1 else VDL.MAXIMIZE)
    model.Params.PoolSolutions = rng.choice([2, 3, 5])
    model.Params.SolutionLimit = rng.choice([2, 3, 4, 5])
    model.Params.Heuristics = 0.5
    return x, lambda v: sign * (sum(cj * vj for cj, vj in zip(c, v)) + weight * v[square] ** 2 + 1)


def assert_best_found_reported(model, x, objective):
    """X and ObjVal are the best point of the pool by the objective as
    written, which the pool lists best first, and ObjBound does not pass it."""
    sense = model.ModelSense
    assert model.ObjVal == pytest.approx(objective([v.X for v in x]), abs=1e-6)
    values = []
    for k in range(model.SolCount):
        model.Params.SolutionNumber = k
        values.append(model.PoolObjVal)
        assert model.PoolObjVal == pytest.approx(objective([v.Xn for v in x]), abs=1e-6)
    assert values == sorted(values, key=lambda v: sense * v) and values[0] == pytest.approx(model.ObjVal)
    assert sense * (model.ObjVal - model.ObjBound) >= -1e-6


def test_the_reported_point_is_the_best_found(model):
    # SCIP values a quadratic objective by its epigraph column, which a
    # heuristic's point can leave above the form: stopped by SolutionLimit
    # it reported -17 while its pool held -18, the optimum (by enumeration).
    x0 = model.addVar(vtype=VDL.BINARY); x1 = model.addVar(0, 1, vtype=VDL.INTEGER)
    x2 = model.addVar(-1, 2, vtype=VDL.INTEGER); x3 = model.addVar(-1, 2, vtype=VDL.INTEGER)
    rows = [lambda a, b, c, d: -2 * d - 3 * a >= -5, lambda a, b, c, d: a + 3 * d + 3 * b + 2 * c >= 4,
            lambda a, b, c, d: -b - 3 * d + 2 * c >= -4, lambda a, b, c, d: c - d + 3 * b + 2 * a >= 4]
    for row in rows:
        model.addConstr(row(x0, x1, x2, x3))

    def objective(v):
        return -3 * v[0] - 5 * v[1] - 5 * v[2] + 3 * v[3] + 2 * v[3] * v[3] + 1

    model.setObjective(objective([x0, x1, x2, x3]))
    model.Params.PoolSolutions = 3
    model.Params.SolutionLimit = 4
    model.Params.Heuristics = 0.5
    model.optimize()
    points = itertools.product((0, 1), (0, 1), range(-1, 3), range(-1, 3))
    assert model.ObjVal == min(objective(p) for p in points if all(row(*p) for row in rows)) == -18
    assert_best_found_reported(model, [x0, x1, x2, x3], objective)


# Planted: about one seed in ten reported a worse point than its pool held.
@pytest.mark.campaign
@pytest.mark.parametrize("first", range(0, 120, 40))
def test_small_miqps_report_the_best_found(env, first):
    for seed in range(first, first + 40):
        with Model(env=env) as model:
            x, objective = small_miqp(model, seed)
            model.optimize()
            if model.SolCount:
                assert_best_found_reported(model, x, objective)


def test_a_mip_start_file_is_the_first_solution(model, tmp_path):
    variables, a, b = market_split(model, 3, 16, 3)
    model.update()
    # Nothing chosen: each row's deviation is its whole right-hand side.
    start = [0.0] * 16 + [float(v) for v in b] + [0.0] * 3
    path = tmp_path / "start.mst"
    path.write_text("".join(f"{v.VarName} {value}\n" for v, value in zip(variables, start)))
    model.read(str(path))
    model.Params.SolutionLimit = 1
    model.optimize()
    assert (model.Status, model.SolCount) == (VDL.SOLUTION_LIMIT, 1)
    assert model.ObjVal == pytest.approx(sum(b)) and model.getAttr("X", variables) == pytest.approx(start)
