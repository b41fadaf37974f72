"""Multiple objectives solved hierarchically: higher priority first, equal
priorities blended by weight, each level's optimum kept within its
tolerances while the next levels are solved; ObjVal reports objective 0,
ObjNVal the objective that ObjNumber selects."""
import itertools
import random

import pytest

from reform_support import LibraryError, call, dbl, model, optimum, refusal, solve
from solve_support import INFEASIBLE, set_param

MIN, MAX = 1, -1
X, Y = 0, 1


def set_objective_n(m, index, lin, priority=0, weight=1.0, abstol=1e-6, reltol=0.0, constant=0.0):
    call(m, "VDLsetobjectiven", m, index, priority, weight, abstol, reltol, b"", constant, len(lin),
         [j for j, _ in lin], [v for _, v in lin])


def objective_values(m):
    found = []
    for k in range(call(m, "VDLgetintattr", m, b"NumObj")):
        set_param(m, "ObjNumber", k)
        found.append(dbl(m, "ObjNVal"))
    set_param(m, "ObjNumber", 0)
    return found


def two_objectives(env, first, second, sense=MAX, rows=(({X: 1, Y: 1}, "<", 10),), vtype=None):
    """x, y in [0, 10]; objectives 0 and 1 given as keyword dicts of set_objective_n."""
    m = model(env, [0, 0], [0, 0], [10, 10], vtype, list(rows), sense)
    set_objective_n(m, 0, **first)
    set_objective_n(m, 1, **second)
    call(m, "VDLupdatemodel", m)
    return m


@pytest.mark.parametrize("first, second, sense, x, values", [
    # lexicographic: the higher priority wins whatever the index
    (dict(lin=[(X, 1)], priority=2), dict(lin=[(Y, 1)], priority=1), MAX, [10, 0], [10, 0]),
    (dict(lin=[(X, 1)], priority=1), dict(lin=[(Y, 1)], priority=2), MAX, [0, 10], [0, 10]),
    # degradation of the first level: relative, absolute, the larger of both
    (dict(lin=[(X, 1)], priority=2, reltol=0.1), dict(lin=[(Y, 1)], priority=1), MAX, [9, 1], [9, 1]),
    (dict(lin=[(X, 1)], priority=2, abstol=2.0), dict(lin=[(Y, 1)], priority=1), MAX, [8, 2], [8, 2]),
    (dict(lin=[(X, 1)], priority=2, abstol=3.0, reltol=0.1), dict(lin=[(Y, 1)], priority=1), MAX, [7, 3], [7, 3]),
    # equal priorities are blended by weight
    (dict(lin=[(X, 1)], weight=1.0), dict(lin=[(Y, 1)], weight=2.0), MAX, [0, 10], [0, 10]),
    (dict(lin=[(X, 1)], weight=3.0), dict(lin=[(Y, 1)], weight=2.0), MAX, [10, 0], [10, 0]),
    # a negative weight turns an objective around
    (dict(lin=[(X, 1)], priority=2, weight=-1.0), dict(lin=[(Y, 1)], priority=1), MAX, [0, 10], [0, 10]),
    # constants count in the values and in the relative tolerance: 0.1 * |10 + 10|
    (dict(lin=[(X, 1)], priority=2, reltol=0.1, constant=10.0), dict(lin=[(Y, 1)], constant=-1.0), MAX,
     [8, 2], [18, 1]),
])
def test_lexicographic_levels(env, first, second, sense, x, values):
    m = two_objectives(env, first, second, sense)
    objective, found = optimum(m)
    assert found == [pytest.approx(v, abs=1e-6) for v in x]
    assert objective_values(m) == [pytest.approx(v, abs=1e-6) for v in values]
    assert objective == pytest.approx(values[0], abs=1e-6)


def test_minimisation_keeps_each_level_from_above(env):
    # x + y >= 4: y first (minimised to 0), then x within y <= 0.5
    m = two_objectives(env, dict(lin=[(X, 1)], priority=1), dict(lin=[(Y, 1)], priority=2, abstol=0.5), MIN,
                       rows=[({X: 1, Y: 1}, ">", 4)])
    assert optimum(m)[1] == [pytest.approx(3.5), pytest.approx(0.5)]


def test_integer_levels(env):
    # 2x + 2y <= 9 over integers: x + y = 4 at best, then x as large as possible
    m = two_objectives(env, dict(lin=[(X, 1), (Y, 1)], priority=2), dict(lin=[(X, 1)], priority=1), MAX,
                       rows=[({X: 2, Y: 2}, "<", 9)], vtype=b"II")
    objective, x = optimum(m)
    assert x == [pytest.approx(4), pytest.approx(0)] and objective == pytest.approx(4)
    assert objective_values(m) == [pytest.approx(4), pytest.approx(4)]


def test_piecewise_linear_term_kept_by_its_level(env):
    # objective 0: f(x) = min(x, 4), concave, maximised first; then y
    m = two_objectives(env, dict(lin=[], priority=2), dict(lin=[(Y, 1)], priority=1), MAX)
    call(m, "VDLsetpwlobj", m, X, 3, [0.0, 4.0, 10.0], [0.0, 4.0, 4.0])
    call(m, "VDLupdatemodel", m)
    objective, x = optimum(m)
    assert x == [pytest.approx(4), pytest.approx(6)]
    assert objective_values(m) == [pytest.approx(4), pytest.approx(6)] and objective == pytest.approx(4)


def test_level_results_without_a_single_objective_meaning_are_not_reported(env):
    m = two_objectives(env, dict(lin=[(X, 1)], priority=2), dict(lin=[(Y, 1)], priority=1))
    optimum(m)
    for attr in ("ObjBound", "MIPGap"):
        with pytest.raises(LibraryError):
            dbl(m, attr)
    for attr in (b"Pi", b"RC"):
        with pytest.raises(LibraryError):
            call(m, "VDLgetdblattrelement", m, attr, 0)
    with pytest.raises(LibraryError):
        call(m, "VDLgetintattrelement", m, b"VBasis", 0)
    assert call(m, "VDLgetdblattrelement", m, b"Slack", 0) == pytest.approx(0)


def test_single_objective_reports_its_value_as_objective_zero(env):
    m = model(env, [1, 2], [0, 0], [10, 10], rows=[({X: 1, Y: 1}, "<", 3)], sense=MAX)
    objective, _ = optimum(m)
    assert objective_values(m) == [pytest.approx(objective)] == [pytest.approx(6)]
    set_param(m, "ObjNumber", 1)
    with pytest.raises(LibraryError):
        dbl(m, "ObjNVal")


def test_infeasible_model_stops_at_the_first_level(env):
    m = two_objectives(env, dict(lin=[(X, 1)], priority=2), dict(lin=[(Y, 1)], priority=1),
                       rows=[({X: 1, Y: 1}, ">", 30)])
    assert solve(m) == INFEASIBLE


def test_quadratic_objective_level_kept_by_a_quadratic_row(env):
    # (x - 3)^2 first, within 1 of its optimum 0 (x in [2, 4]), then x smallest
    m = model(env, [0, 0], [0, 0], [10, 10], rows=[({X: 1, Y: 1}, "<", 10)], sense=MIN)
    call(m, "VDLsetobjective", m, 0, 9.0, 1, [X], [-6.0], 1, [X], [X], [1.0])
    set_objective_n(m, 1, [(X, 1)], priority=1)
    call(m, "VDLupdatemodel", m)
    set_param(m, "ObjNumber", 0)
    call(m, "VDLsetintattr", m, b"ObjNPriority", 2)
    call(m, "VDLsetdblattr", m, b"ObjNAbsTol", 1.0)
    call(m, "VDLupdatemodel", m)
    objective, x = optimum(m)
    assert x[0] == pytest.approx(2, abs=1e-4) and objective == pytest.approx(1, abs=1e-4)
    assert objective_values(m) == [pytest.approx(1, abs=1e-4), pytest.approx(2, abs=1e-4)]


def test_tuning_keeps_the_hierarchical_optimum(env):
    m = two_objectives(env, dict(lin=[(X, 1)], priority=2), dict(lin=[(Y, 1)], priority=1))
    set_param(m, "TuneTimeLimit", 5.0)
    call(m, "VDLtunemodel", m)
    count = call(m, "VDLgetintattr", m, b"TuneResultCount")
    assert count >= 1
    for k in range(count):
        call(m, "VDLgettuneresult", m, k)
        optimum(m)
        assert objective_values(m) == [pytest.approx(10, abs=1e-5), pytest.approx(0, abs=1e-5)]


@pytest.mark.parametrize("seed", range(16))
def test_random_integer_models_agree_with_enumeration(env, seed):
    rng = random.Random(f"multiobj-{seed}")
    sense = rng.choice([MIN, MAX])
    row = [rng.randint(-3, 3) for _ in range(3)]
    rhs = rng.randint(0, 6)
    m = model(env, [0, 0, 0], [-2, -2, -2], [2, 2, 2], b"III", [(dict(enumerate(row)), "<", rhs)], sense)
    objectives = []
    for k in range(rng.randint(2, 4)):
        coeffs = [rng.randint(-3, 3) for _ in range(3)]
        priority, weight = rng.randint(0, 2), rng.choice([1.0, 2.0, -1.0])
        set_objective_n(m, k, list(enumerate(coeffs)), priority=priority, weight=weight, abstol=0.0)
        objectives.append((coeffs, priority, weight))
    call(m, "VDLupdatemodel", m)

    points = [p for p in itertools.product(range(-2, 3), repeat=3) if sum(a * v for a, v in zip(row, p)) <= rhs]
    pick = min if sense == MIN else max
    for priority in sorted({o[1] for o in objectives}, reverse=True):
        def blended(p):
            return sum(w * sum(c * v for c, v in zip(coeffs, p)) for coeffs, q, w in objectives if q == priority)
        best = pick(blended(p) for p in points)
        points = [p for p in points if blended(p) == best]
    _, x = optimum(m)
    assert tuple(round(v) for v in x) in points
