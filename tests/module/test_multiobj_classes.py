"""Several objectives on every model class, on whichever engine takes the
class: the hierarchical optimum against sequential solves with the
degradation row written by hand, blended weights against one solve of the
blend, the MULTIOBJ events of a solve on SCIP, a level ending without a
point of its own, and passes run with parameters of their own."""
import itertools
import random
import time

import pytest

import vordalpy
from callback_support import CB, terminating_at
from model_classes_support import CLASSES, lp, milp, miqcp, miqp, general, sos, semicontinuous
from vordalpy import VDL

pytestmark = pytest.mark.answers

TOL = dict(abs=1e-4, rel=1e-4)
INF = VDL.INFINITY


def fresh(env, build):
    m = vordalpy.Model("m", env)
    return (m, *build(m))


def optimum(m):
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    return m.ObjVal


def objective_values(m):
    found = []
    for k in range(m.NumObj):
        m.Params.ObjNumber = k
        found.append(m.ObjNVal)
    return found


def two_objectives(env, build, priorities, weights=(1.0, 1.0), abstol=1e-6, reltol=0.0):
    """The class's first objective as objective 0 (quadratic ones too), the
    second as objective 1."""
    m, first, second = fresh(env, build)
    m.setObjective(first)
    m.setObjectiveN(second, 1, priority=priorities[1], weight=weights[1])
    m.update()
    m.Params.ObjNumber = 0
    m.ObjNPriority, m.ObjNWeight, m.ObjNAbsTol, m.ObjNRelTol = priorities[0], weights[0], abstol, reltol
    return m


# Without degradation the second level's optimum on a curved set moves with
# the square root of the engines' tolerances: only polyhedral and discrete
# classes are compared there.
LEVEL_CASES = ([(build, 0.5, 0.0) for build in CLASSES] + [(build, 1e-6, 0.2) for build in CLASSES] +
               [(build, 0.0, 0.0) for build in (lp, milp, miqp, miqcp, general, sos, semicontinuous)])


@pytest.mark.parametrize("build, abstol, reltol", LEVEL_CASES, ids=lambda v: getattr(v, "__name__", str(v)))
def test_levels_match_sequential_solves(env, build, abstol, reltol):
    m = two_objectives(env, build, (2, 1), abstol=abstol, reltol=reltol)
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    values = objective_values(m)

    ref, first, second = fresh(env, build)
    ref.setObjective(first)
    z1 = optimum(ref)
    allowed = max(abstol, reltol * abs(z1))
    ref.addConstr(first <= z1 + allowed)
    ref.setObjective(second)
    z2 = optimum(ref)
    assert values[0] <= z1 + allowed + 1e-4
    assert values[1] == pytest.approx(z2, **TOL)
    assert m.ObjVal == pytest.approx(values[0])


@pytest.mark.parametrize("build", CLASSES, ids=lambda b: b.__name__)
def test_blended_weights_match_one_solve_of_the_blend(env, build):
    m = two_objectives(env, build, (0, 0), weights=(1.0, 0.5))
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    values = objective_values(m)

    ref, first, second = fresh(env, build)
    ref.setObjective(first + 0.5 * second)
    assert values[0] + 0.5 * values[1] == pytest.approx(optimum(ref), **TOL)


@pytest.mark.parametrize("build", (lp, milp, miqp, miqcp, general, sos, semicontinuous), ids=lambda b: b.__name__)
def test_passes_with_settings_of_their_own_reach_the_same_optima(env, build):
    m = two_objectives(env, build, (2, 1), abstol=0.0)
    m.getMultiobjEnv(0).setParam("Presolve", 0)
    m.getMultiobjEnv(1).setParam("Method", 0)
    m.getMultiobjEnv(1).setParam("Heuristics", 0)
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    values = objective_values(m)
    m.discardMultiobjEnvs()
    m.reset()
    m.optimize()
    assert values == pytest.approx(objective_values(m), **TOL)


def test_maximised_levels_over_a_disc(model):
    x, y = model.addVar(ub=4), model.addVar(ub=4)
    model.addConstr(x * x + y * y <= 9)
    model.ModelSense = VDL.MAXIMIZE
    model.setObjectiveN(x + y, 0, priority=2, reltol=0.1)
    model.setObjectiveN(x - y, 1, priority=1)
    model.optimize()
    # x + y >= 0.9 * 3 sqrt(2) on the circle: x - y = sqrt(18 - s^2) at s = 2.7 sqrt(2)
    assert model.Status == VDL.OPTIMAL
    assert x.X + y.X == pytest.approx(2.7 * 2 ** 0.5, abs=1e-5)
    assert x.X - y.X == pytest.approx((18 - 2 * 2.7 ** 2) ** 0.5, abs=1e-4)


def test_events_and_stopping_a_level_on_scip(model):
    # a MIQCP: SCIP solves every level
    x = model.addVars(6, ub=3, vtype=VDL.INTEGER)
    model.addConstr(vordalpy.quicksum(x[i] * x[i] for i in range(6)) <= 20)
    model.ModelSense = VDL.MAXIMIZE
    model.setObjectiveN(vordalpy.quicksum((i + 1) * x[i] for i in range(6)), 0, priority=2)
    model.setObjectiveN(vordalpy.quicksum(x.values()), 1, priority=1)
    model.setObjectiveN(-x[0], 2, priority=0)
    seen = {"levels": []}

    def on_event(m, where):
        if where == CB.MIPSOL and "stop" not in seen:
            seen["wrong"] = pytest.raises(vordalpy.VordalError, m.cbStopOneMultiObj, 1).value
            seen["stop"] = m.cbStopOneMultiObj(0)
        if where == CB.MULTIOBJ:
            seen["levels"].append((m.cbGet(CB.MULTIOBJ_OBJCNT), m.cbGet(CB.MULTIOBJ_SOLCNT),
                                   m.cbGetSolution(list(x.values()))))

    model.optimize(on_event)
    assert model.Status == VDL.OPTIMAL
    assert seen["wrong"].message == "Objective 1 is not being optimized"
    assert [count for count, _, _ in seen["levels"]] == [1, 2, 3]
    assert all(found >= 1 for _, found, _ in seen["levels"])
    # every later level keeps the stopped first level's value
    first = sum((i + 1) * v for i, v in enumerate(seen["levels"][0][2]))
    assert sum((i + 1) * x[i].X for i in range(6)) >= first - 1e-6
    assert [v for v in seen["levels"][-1][2]] == pytest.approx([x[i].X for i in range(6)])


def test_terminating_in_a_level_event_stops_the_levels(model):
    x, y = model.addVar(ub=4), model.addVar(ub=4)
    model.addConstr(x * x + y * y <= 9)
    model.setObjectiveN(-x, 0, priority=2)
    model.setObjectiveN(-y, 1, priority=1)
    on_event, counts = terminating_at(CB.MULTIOBJ, CB.MULTIOBJ_OBJCNT)
    model.optimize(on_event)
    assert counts == [1]
    assert x.X == pytest.approx(3, abs=1e-5)


@pytest.mark.parametrize("seed", range(12))
def test_random_integer_levels_over_a_ball_agree_with_enumeration(env, seed):
    # a quadratic row sends the model to SCIP; the levels are checked against
    # every integer point of the box
    rng = random.Random(f"scip-levels-{seed}")
    m = vordalpy.Model("m", env)
    x = [m.addVar(lb=-2, ub=2, vtype=VDL.INTEGER) for _ in range(3)]
    radius = rng.randint(2, 8)
    row = [rng.randint(-3, 3) for _ in range(3)]
    rhs = rng.randint(-1, 4)
    m.addConstr(vordalpy.quicksum(v * v for v in x) <= radius)
    m.addConstr(vordalpy.quicksum(a * v for a, v in zip(row, x)) <= rhs)
    sense = m.ModelSense = rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE])
    objectives = []
    for k in range(rng.randint(2, 3)):
        coeffs = [rng.randint(-3, 3) for _ in range(3)]
        priority, weight = rng.randint(0, 2), rng.choice([1.0, 2.0, -1.0])
        m.setObjectiveN(vordalpy.LinExpr(coeffs, x), k, priority=priority, weight=weight, abstol=0.0)
        objectives.append((coeffs, priority, weight))

    points = [p for p in itertools.product(range(-2, 3), repeat=3)
              if sum(v * v for v in p) <= radius and sum(a * v for a, v in zip(row, p)) <= rhs]
    pick = min if sense == VDL.MINIMIZE else max
    for priority in sorted({o[1] for o in objectives}, reverse=True):
        def blended(p):
            return sum(w * sum(c * v for c, v in zip(coeffs, p)) for coeffs, q, w in objectives if q == priority)
        best = pick(blended(p) for p in points)
        points = [p for p in points if blended(p) == best]
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    assert tuple(round(v.X) for v in x) in points


def three_levels(m, quadratic):
    """Three objectives over integers x in [0, 3]^6 that pull against each
    other, maximised; a quadratic row sends the model to SCIP."""
    x = list(m.addVars(6, ub=3, vtype=VDL.INTEGER).values())
    if quadratic:
        m.addConstr(vordalpy.quicksum(v * v for v in x) <= 20)
    else:
        m.addConstr(vordalpy.quicksum(x) <= 8)
    m.ModelSense = VDL.MAXIMIZE
    objectives = [vordalpy.quicksum((i + 1) * v for i, v in enumerate(x)), vordalpy.quicksum(x), -x[0]]
    for k, objective in enumerate(objectives):
        m.setObjectiveN(objective, k, priority=2 - k)
    return x, objectives


def sequential_optima(env, quadratic, levels):
    """The first levels' optima by plain solves, each kept by a row."""
    ref = vordalpy.Model("ref", env)
    _, objectives = three_levels(ref, quadratic)
    optima = []
    for objective in objectives[:levels]:
        ref.setObjective(objective, VDL.MAXIMIZE)
        optima.append(optimum(ref))
        ref.addConstr(objective >= optima[-1])
    return optima


LIMIT = 2.0


@pytest.mark.parametrize("ending, status", [("time limit", VDL.TIME_LIMIT), ("terminate", VDL.INTERRUPTED)])
@pytest.mark.parametrize("quadratic", [True, False], ids=["SCIP", "HiGHS"])
def test_a_last_level_without_a_point_leaves_the_levels_before(env, quadratic, ending, status):
    # The third level runs out of time (the callback sleeps past TimeLimit
    # before it) or is terminated at its first event.
    m = vordalpy.Model("m", env)
    x, objectives = three_levels(m, quadratic)
    m.Params.TimeLimit = LIMIT
    begun = time.monotonic()
    done = []

    def on_event(model, where):
        if where == CB.MULTIOBJ:
            done.append(model.cbGet(CB.MULTIOBJ_OBJCNT))
            if done == [1, 2] and ending == "time limit":
                time.sleep(max(0.0, LIMIT + 0.2 - (time.monotonic() - begun)))
        elif done == [1, 2] and where != CB.MESSAGE and ending == "terminate":
            model.terminate()

    m.optimize(on_event)
    assert done[:2] == [1, 2] and m.Status == status and m.SolCount == 1
    values = objective_values(m)
    assert values[:2] == pytest.approx(sequential_optima(env, quadratic, 2), abs=1e-6)
    assert values[2] == pytest.approx(objectives[2].getValue(), abs=1e-9)
    assert m.ObjVal == values[0]


def test_a_scip_level_starts_from_the_last_levels_point(model):
    x, _ = three_levels(model, quadratic=True)
    levels, firsts = [], []

    def on_event(m, where):
        if where == CB.MULTIOBJ:
            levels.append(m.cbGetSolution(x))
        elif where not in (CB.MESSAGE, CB.POLLING) and len(firsts) == len(levels):
            firsts.append(m.cbGetSolution(x) if where == CB.MIPSOL else where)

    model.optimize(on_event)
    assert model.Status == VDL.OPTIMAL and len(levels) == 3
    # each later level's first event, before its presolve, is the point the
    # level before ended on, handed in as its start
    assert firsts[1:] == [pytest.approx(point, abs=1e-9) for point in levels[:-1]]


KNAPSACK_ABSTOL = (10, 1, 0)


def knapsack_levels(m, quadratic, levels=True):
    """A seeded 0-1 knapsack with three objectives, maximised, that pull
    against each other within the degradation each allows: value, then
    items of the first half, then lightness.  A quadratic row that every
    point holds sends the model to SCIP."""
    rng = random.Random("knapsack-levels")
    weights = [rng.randint(10, 60) for _ in range(30)]
    values = [w + rng.randint(-5, 15) for w in weights]
    x = list(m.addVars(30, vtype=VDL.BINARY).values())
    m.addConstr(vordalpy.LinExpr(weights, x) <= sum(weights) // 3)
    if quadratic:
        m.addConstr(vordalpy.quicksum(v * v for v in x) <= 30)
    m.ModelSense = VDL.MAXIMIZE
    objectives = [vordalpy.LinExpr(values, x), vordalpy.quicksum(x[:15]), -vordalpy.LinExpr(weights, x)]
    for k, objective in enumerate(objectives if levels else []):
        m.setObjectiveN(objective, k, priority=2 - k, abstol=KNAPSACK_ABSTOL[k])
    return x, objectives


def best_under(env, quadratic, k, reached):
    """Objective k's optimum by a plain solve, each earlier objective kept
    within its degradation of the value its pass reached."""
    ref = vordalpy.Model("ref", env)
    _, objectives = knapsack_levels(ref, quadratic, levels=False)
    for objective, value, tol in zip(objectives, reached[:k], KNAPSACK_ABSTOL):
        ref.addConstr(objective >= value - tol)
    ref.setObjective(objectives[k], VDL.MAXIMIZE)
    return optimum(ref)


def value_at(expr, point):
    """A linear expression's value at a point given for every variable."""
    return expr.getConstant() + sum(expr.getCoeff(i) * point[expr.getVar(i).index] for i in range(expr.size()))


def solve_by_passes(m, x, objectives):
    """Optimises with a callback; each pass's objective at the point it
    ended on, and the counts of objectives done after each pass."""
    reached, counts = [], []

    def on_event(model, where):
        if where == CB.MULTIOBJ:
            reached.append(value_at(objectives[len(reached)], model.cbGetSolution(x)))
            counts.append(model.cbGet(CB.MULTIOBJ_OBJCNT))

    m.optimize(on_event)
    return reached, counts


@pytest.mark.parametrize("limited, param, value, status", [
    (0, "SolutionLimit", 1, VDL.OPTIMAL),  # stops at its first solution
    (1, "TimeLimit", 0, VDL.OPTIMAL),      # keeps the first pass's point
    (2, "TimeLimit", 0, VDL.TIME_LIMIT),  # the last pass's status is the solve's
])
@pytest.mark.parametrize("quadratic", [False, True], ids=["HiGHS", "SCIP"])
def test_a_pass_runs_with_its_own_parameters(env, quadratic, limited, param, value, status):
    m = vordalpy.Model("m", env)
    x, objectives = knapsack_levels(m, quadratic)
    m.getMultiobjEnv(limited).setParam(param, value)
    reached, counts = solve_by_passes(m, x, objectives)
    # the limited pass ends short of its optimum, the others reach theirs
    # from the values the passes before them reached
    assert m.Status == status and counts == [1, 2, 3]
    for k in range(3):
        best = best_under(env, quadratic, k, reached)
        assert reached[k] < best - 0.5 if k == limited else reached[k] == pytest.approx(best, abs=1e-6)
    # the point reported is the last pass's, within every pass's degradation
    values = objective_values(m)
    assert values[2] == pytest.approx(reached[2], abs=1e-6)
    assert all(v >= r - tol - 1e-6 for v, r, tol in zip(values, reached, KNAPSACK_ABSTOL))

    m.discardMultiobjEnvs()
    reached, _ = solve_by_passes(m, x, objectives)
    assert m.Status == VDL.OPTIMAL
    assert reached == pytest.approx([best_under(env, quadratic, k, reached) for k in range(3)], abs=1e-6)


@pytest.mark.parametrize("quadratic", [False, True], ids=["HiGHS", "SCIP"])
def test_passes_follow_the_model_where_their_environments_leave_a_parameter(env, quadratic):
    # The model's SolutionLimit, set after the passes' environments were
    # made, ends the second pass, and with it the solve; the first pass's
    # environment holds its own (the value it had) and is not limited.
    m = vordalpy.Model("m", env)
    x, objectives = knapsack_levels(m, quadratic)
    m.getMultiobjEnv(0).setParam("SolutionLimit", 2000000000)
    m.getMultiobjEnv(1).setParam("MIPGap", 0)
    m.Params.SolutionLimit = 1
    reached, counts = solve_by_passes(m, x, objectives)
    assert m.Status == VDL.SOLUTION_LIMIT and counts == [1, 1]
    assert reached[0] == pytest.approx(best_under(env, quadratic, 0, reached))
    assert objective_values(m)[1] == pytest.approx(reached[1], abs=1e-6)


@pytest.mark.parametrize("quadratic", [False, True], ids=["HiGHS", "SCIP"])
def test_the_models_time_limit_bounds_a_pass_with_its_own(model, quadratic):
    knapsack_levels(model, quadratic)
    model.getMultiobjEnv(0).setParam("TimeLimit", 100)
    model.Params.TimeLimit = 0
    model.optimize()
    assert model.Status == VDL.TIME_LIMIT and model.SolCount == 0


@pytest.mark.parametrize("priorities", [(1, 0), (0, 0)], ids=["levels", "blend"])
def test_a_model_without_columns_has_the_empty_point(model, priorities):
    """Its one point, the empty one, is optimal: every objective is its constant."""
    model.ObjCon = 3
    model.setObjectiveN(vordalpy.LinExpr(-2.0), 1, priority=priorities[1])
    model.update()
    model.Params.ObjNumber = 0
    model.ObjNPriority = priorities[0]
    model.optimize()
    assert (model.Status, model.SolCount, model.ObjVal) == (VDL.OPTIMAL, 1, 3)
    assert objective_values(model) == [3, -2]


@pytest.mark.parametrize("columns", [0, 2])
@pytest.mark.parametrize("priorities", [(1, 0), (0, 0)], ids=["levels", "blend"])
def test_a_model_whose_empty_row_excludes_zero_is_infeasible(model, priorities, columns):
    x = [model.addVar(lb=1) for _ in range(columns)]
    model.addLConstr(vordalpy.LinExpr([0.0] * columns, x), ">", 1)
    model.setObjectiveN(vordalpy.LinExpr(4.0), 0, priority=priorities[0])
    model.setObjectiveN(vordalpy.LinExpr(-2.0), 1, priority=priorities[1])
    model.optimize()
    assert (model.Status, model.SolCount) == (VDL.INFEASIBLE, 0)


@pytest.mark.parametrize("unbounded_level", [0, 1])
def test_an_unbounded_level_that_presolve_calls_infeasible_is_unbounded(model, unbounded_level):
    """HiGHS's presolve calls this LP infeasible; it is feasible (x = 0) and
    unbounded along c0 = -c3 = t.  A level may not end the solve infeasible."""
    c0, c1, c2, c3, c4 = (model.addVar(lb=lb, ub=ub) for lb, ub in
                          [(0, INF), (0, 10), (-INF, INF), (-INF, 5), (0, 10)])
    model.addConstr(-4 * c0 + c3 <= 8)
    model.addConstr(-c2 + 3 * c3 <= 8)
    model.addConstr(c2 - 2 * c4 <= 9)
    model.addConstr(-2 * c1 - 2 * c2 + c3 + c4 <= 14)
    model.addConstr(c0 + c1 + c2 + c3 + c4 <= 40)
    model.addConstr(c0 + c1 + c2 + c3 + c4 >= -40)
    model.ModelSense = VDL.MAXIMIZE
    objectives = [c1, c4]
    objectives[unbounded_level] = 2 * c0 - c1 - 2 * c2 - 3 * c3
    for k, objective in enumerate(objectives):
        model.setObjectiveN(objective, k, priority=-k)
    model.optimize()
    assert model.Status == VDL.UNBOUNDED
