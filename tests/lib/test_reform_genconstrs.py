"""General constraints solved through their exact reformulations: hand-known
optima with the constraint binding and not, in both senses and for both
indicator values; refusals that name the constraint and the variable; and
results that show the user's elements only."""
import pytest

from reform_support import (ERROR_INDEX_OUT_OF_RANGE, ERROR_NOT_SUPPORTED, INFINITY, LibraryError, add, call, dbl,
                            model, optimum, refusal, values)
from solve_support import OPTIMAL, bridge, models, solve_with_callback  # noqa: F401  (models: fixture)
from solve_support import market_split
from vordalpy import VDL

MIN, MAX = 1, -1
INF = INFINITY
MIP, MIPSOL, MIPSOL_SOL = VDL.Callback.MIP, VDL.Callback.MIPSOL, VDL.Callback.MIPSOL_SOL

# id, objective, lb, ub, vtype, rows, sense, (kind of adder, arguments after the name), optimum.
# Columns 0 and 1 are the arguments, column 2 the resultant (or indicator).
CASES = [
    # r = max(x0, x1[, constant])
    ("max-min-r", [0, 0, 1], [3, 5, -20], [10, 10, 20], None, [], MIN, ("Max", (2, 2, [0, 1], -INF)), 5),
    ("max-max-r", [0, 0, 1], [-10, -10, -20], [3, 5, 20], None, [], MAX, ("Max", (2, 2, [0, 1], -INF)), 5),
    ("max-constant", [0, 0, 1], [3, 5, -20], [10, 10, 20], None, [], MIN, ("Max", (2, 2, [0, 1], 7.0)), 7),
    ("max-caps-args", [1, 1, 0], [0, 0, -20], [10, 10, 4], None, [], MAX, ("Max", (2, 2, [0, 1], -INF)), 8),
    ("max-not-binding", [1, 1, 0], [0, 0, -20], [3, 4, 20], None, [], MAX, ("Max", (2, 2, [0, 1], -INF)), 7),
    # r = min(x0, x1[, constant])
    ("min-max-r", [0, 0, 1], [-10, -10, -20], [3, 5, 20], None, [], MAX, ("Min", (2, 2, [0, 1], INF)), 3),
    ("min-min-r", [0, 0, 1], [-3, -5, -20], [10, 10, 20], None, [], MIN, ("Min", (2, 2, [0, 1], INF)), -5),
    ("min-constant", [0, 0, 1], [-10, -10, -20], [3, 5, 20], None, [], MAX, ("Min", (2, 2, [0, 1], 2.0)), 2),
    ("min-floors-args", [1, 1, 0], [0, 0, 4], [10, 10, 20], None, [], MIN, ("Min", (2, 2, [0, 1], INF)), 8),
    # r = |x0|
    ("abs-negative-arg", [0, 0, 1], [-5, 0, -20], [-2, 0, 20], None, [], MIN, ("Abs", (2, 0)), 2),
    ("abs-max-r", [0, 0, 1], [-5, 0, -20], [3, 0, 20], None, [], MAX, ("Abs", (2, 0)), 5),
    ("abs-caps-arg-below", [1, 0, 0], [-10, 0, -20], [10, 0, 3], None, [], MIN, ("Abs", (2, 0)), -3),
    ("abs-caps-arg-above", [1, 0, 0], [-10, 0, -20], [10, 0, 3], None, [], MAX, ("Abs", (2, 0)), 3),
    # x0 >= 0 fixes the sign: no bound above is needed
    ("abs-sign-known", [0, 0, 1], [2, 0, -INF], [INF, 0, INF], None, [], MIN, ("Abs", (2, 0)), 2),
    # r = x0 AND x1, r = x0 OR x1 over binaries
    ("and-blocked", [0, 0, 1], [0, 0, 0], [1, 1, 1], "BBB", [({0: 1, 1: 1}, "<", 1)], MAX, ("And", (2, 2, [0, 1])), 0),
    ("and-max-r", [0, 0, 1], [0, 0, 0], [1, 1, 1], "BBB", [], MAX, ("And", (2, 2, [0, 1])), 1),
    ("and-forced-r", [0, 0, 1], [1, 1, 0], [1, 1, 1], "BBB", [], MIN, ("And", (2, 2, [0, 1])), 1),
    ("and-r-zero", [1, 1, 0], [0, 0, 0], [1, 1, 0], "BBB", [], MAX, ("And", (2, 2, [0, 1])), 1),
    ("or-forced-r", [0, 0, 1], [0, 0, 0], [1, 1, 1], "BBB", [({0: 1, 1: 1}, ">", 1)], MIN, ("Or", (2, 2, [0, 1])), 1),
    ("or-blocked", [0, 0, 1], [0, 0, 0], [0, 0, 1], "BBB", [], MAX, ("Or", (2, 2, [0, 1])), 0),
    ("or-r-one", [1, 1, 0], [0, 0, 1], [1, 1, 1], "BBB", [], MIN, ("Or", (2, 2, [0, 1])), 1),
    ("and-empty", [0, 0, 1], [0, 0, 0], [1, 1, 1], "BBB", [], MIN, ("And", (2, 0, [])), 1),
    ("or-empty", [0, 0, 1], [0, 0, 0], [1, 1, 1], "BBB", [], MAX, ("Or", (2, 0, [])), 0),
    # r = ||(x0, x1)|| for the 1-norm and the maximum norm
    ("norm1-max-r", [0, 0, 1], [-3, -1, -20], [2, 4, 20], None, [], MAX, ("Norm", (2, 2, [0, 1], 1.0)), 7),
    ("norm1-min-r", [0, 0, 1], [-3, -1, -20], [2, 4, 20], None, [({0: 1, 1: -1}, "=", 3)], MIN,
     ("Norm", (2, 2, [0, 1], 1.0)), 3),
    ("norminf-max-r", [0, 0, 1], [-3, -1, -20], [2, 4, 20], None, [], MAX, ("Norm", (2, 2, [0, 1], INF)), 4),
    ("norminf-min-r", [0, 0, 1], [-3, -3, -20], [2, 4, 20], None, [({0: 1, 1: -1}, "=", 3)], MIN,
     ("Norm", (2, 2, [0, 1], INF)), 1.5),
    ("norm-empty", [0, 0, 1], [0, 0, -20], [0, 0, 20], None, [], MAX, ("Norm", (2, 0, [], 1.0)), 0),
    # z = 1 -> x0 + x1 <= 4 (and variants); z is column 2
    ("ind1-le-binding", [1, 1, 25], [0, 0, 0], [10, 10, 1], "CCB", [], MAX,
     ("Indicator", (2, 1, 2, [0, 1], [1.0, 1.0], b"<", 4.0)), 29),
    ("ind1-le-inactive", [1, 1, 5], [0, 0, 0], [10, 10, 1], "CCB", [], MAX,
     ("Indicator", (2, 1, 2, [0, 1], [1.0, 1.0], b"<", 4.0)), 20),
    ("ind0-le-binding", [1, 1, -25], [0, 0, 0], [10, 10, 1], "CCB", [], MAX,
     ("Indicator", (2, 0, 2, [0, 1], [1.0, 1.0], b"<", 4.0)), 4),
    ("ind0-le-inactive", [1, 1, 25], [0, 0, 0], [10, 10, 1], "CCB", [], MAX,
     ("Indicator", (2, 0, 2, [0, 1], [1.0, 1.0], b"<", 4.0)), 45),
    ("ind1-ge-binding", [1, 1, -25], [0, 0, 0], [10, 10, 1], "CCB", [], MIN,
     ("Indicator", (2, 1, 2, [0, 1], [1.0, 1.0], b">", 6.0)), -19),
    ("ind0-ge-binding", [1, 1, 25], [0, 0, 0], [10, 10, 1], "CCB", [], MIN,
     ("Indicator", (2, 0, 2, [0, 1], [1.0, 1.0], b">", 6.0)), 6),
    ("ind1-eq-binding", [0, 1, 25], [0, 0, 0], [5, 10, 1], "CCB", [], MAX,
     ("Indicator", (2, 1, 2, [0, 1], [1.0, -1.0], b"=", 2.0)), 28),
    # the indicator in its own row: z = 1 -> x0 + 3 z <= 5
    ("ind-own-row", [1, 0, 4], [0, 0, 0], [10, 0, 1], "CCB", [], MAX,
     ("Indicator", (2, 1, 2, [0, 2], [1.0, 3.0], b"<", 5.0)), 10),
]


@pytest.mark.parametrize("obj, lb, ub, vtype, rows, sense, constraint, best", [c[1:] for c in CASES],
                         ids=[c[0] for c in CASES])
def test_hand_known_optimum(env, obj, lb, ub, vtype, rows, sense, constraint, best):
    m = model(env, obj, lb, ub, vtype and vtype.encode(), rows, sense)
    kind, args = constraint
    add(m, "VDLaddgenconstr" + kind, *args)
    objective, _ = optimum(m)
    assert objective == pytest.approx(best, abs=1e-6)


def test_resultant_takes_the_function_value(env):
    m = model(env, [1, 1, 1, 1, 1], [-4, 2, -20, -20, -20], [-1, 6, 20, 20, 20])
    add(m, "VDLaddgenconstrMax", 2, 2, [0, 1], 3.0)
    add(m, "VDLaddgenconstrMin", 3, 2, [0, 1], 0.0)
    add(m, "VDLaddgenconstrAbs", 4, 0)
    _, x = optimum(m)
    assert x[2] == pytest.approx(max(x[0], x[1], 3.0))
    assert x[3] == pytest.approx(min(x[0], x[1], 0.0))
    assert x[4] == pytest.approx(abs(x[0]))


def test_results_show_the_users_elements_only(env):
    m = model(env, [1, 1, 0], [0, 0, 0], [10, 10, 1], b"CCB", [({0: 1, 1: 1}, ">", 3)], MAX)
    add(m, "VDLaddgenconstrIndicator", 2, 1, 2, [0, 1], [1.0, 1.0], b"<", 4.0)
    add(m, "VDLaddgenconstrMax", 0, 1, [1], 2.0)
    optimum(m)
    counts = [call(m, "VDLgetintattr", m, a) for a in (b"NumVars", b"NumConstrs", b"NumGenConstrs", b"NumIntVars")]
    assert counts == [3, 1, 2, 1]
    assert len(values(m, "X")) == 3 and len(values(m, "Slack")) == 1
    for attr, index in ((b"X", 3), (b"Slack", 1)):
        with pytest.raises(LibraryError) as err:
            call(m, "VDLgetdblattrelement", m, attr, index)
        assert err.value.code == ERROR_INDEX_OUT_OF_RANGE


@pytest.mark.parametrize("lb, ub, rows, sense, constraint, best", [
    # min r = max(x0, x1), x0 + x1 = 4, x0 free: 2
    ([-INF, 0, -20], [INF, 10, 20], [({0: 1, 1: 1}, "=", 4)], 1, ("VDLaddgenconstrMax", (2, 2, [0, 1], -INF)), 2),
    # min r = max(x0, x1, 1), x0 + x1 >= 3, x0 and r without upper bound: 1.5
    ([0, 0, -INF], [INF, 10, INF], [({0: 1, 1: 1}, ">", 3)], 1, ("VDLaddgenconstrMax", (2, 2, [0, 1], 1.0)), 1.5),
    # max r = min(x0, x1), x0 + x1 <= 6, x1 without upper bound: 3
    ([-10, 0, -INF], [10, INF, INF], [({0: 1, 1: 1}, "<", 6)], -1, ("VDLaddgenconstrMin", (2, 2, [0, 1], INF)), 3),
    # min r = |x0|, x0 + x1 = 3, x1 in [0, 1], x0 free: 2
    ([-INF, 0, 0], [INF, 1, INF], [({0: 1, 1: 1}, "=", 3)], 1, ("VDLaddgenconstrAbs", (2, 0)), 2),
    # min r = |x0| + |x1|, x0 - x1 = 3: 3
    ([-INF, -5, 0], [INF, 5, INF], [({0: 1, 1: -1}, "=", 3)], 1, ("VDLaddgenconstrNorm", (2, 2, [0, 1], 1.0)), 3),
    # min r = max(|x0|, |x1|), x0 - x1 = 3: 1.5
    ([0, -5, 0], [INF, 5, INF], [({0: 1, 1: -1}, "=", 3)], 1, ("VDLaddgenconstrNorm", (2, 2, [0, 1], INF)), 1.5),
])
def test_unbounded_argument_solved_by_scip(env, lb, ub, rows, sense, constraint, best):
    """No big-M form exists without the bounds: SCIP solves the constraint in
    its own constraint kinds instead."""
    m = model(env, [0, 0, 1], lb, ub, rows=rows, sense=sense, names=["x0", "x1", "r"])
    fn, args = constraint
    add(m, fn, *args, name=b"gc")
    assert optimum(m)[0] == pytest.approx(best, abs=1e-6)


@pytest.mark.parametrize("vtype, constraint, why", [
    (b"CBB", ("VDLaddgenconstrAnd", (2, 2, [0, 1])), "variable 'x0' is not binary"),
    (b"BBC", ("VDLaddgenconstrOr", (2, 2, [0, 1])), "variable 'r' is not binary"),
    (b"CCC", ("VDLaddgenconstrIndicator", (2, 1, 1, [0], [1.0], b"<", 1.0)), "variable 'r' is not binary"),
])
def test_constraints_without_exact_form_refused(env, vtype, constraint, why):
    m = model(env, [0, 0, 1], [0, 0, 0], [1, 1, 1], vtype, names=["x0", "x1", "r"])
    fn, args = constraint
    add(m, fn, *args)
    code, text = refusal(m)
    assert code == ERROR_NOT_SUPPORTED and "General constraint 0" in text and why in text


def test_constraint_that_lost_its_resultant_refused(env):
    m = model(env, [1, 1, 0], [0, 0, 0], [5, 5, 5], names=["x0", "x1", "r"])
    add(m, "VDLaddgenconstrMax", 2, 2, [0, 1], -INF, name=b"top")
    call(m, "VDLdelvars", m, 1, [2])
    call(m, "VDLupdatemodel", m)
    code, text = refusal(m)
    assert code == ERROR_NOT_SUPPORTED and "'top'" in text and "lost a variable" in text


def test_refusal_leaves_the_last_solution(env):
    m = model(env, [1, 0, 0], [-INF, 0, 0], [INF, 0, 10], names=["x0", "x1", "r"], rows=[({0: 1}, ">", 2)])
    assert optimum(m)[0] == pytest.approx(2)
    add(m, "VDLaddgenconstrMax", 2, 1, [0], -INF)
    call(m, "VDLdelvars", m, 1, [2])  # the resultant: the constraint states nothing any more
    call(m, "VDLupdatemodel", m)
    refusal(m)
    # the update dropped the solution; the refused solve invents none
    with pytest.raises(LibraryError):
        dbl(m, "ObjVal")


def test_callbacks_see_the_users_columns_only(models):
    # auxiliary binaries of an SOS constraint follow the user's columns
    m = market_split(models, 3, seed=7)
    n = call(m, "VDLgetintattr", m, b"NumVars")
    call(m, "VDLaddsos", m, 1, 2, [1], [0], [0, 1], [1.0, 2.0])
    call(m, "VDLupdatemodel", m)
    incumbents, handed = [], []

    def on_event(cbdata, where):
        if where == MIPSOL:
            code, x = bridge.VDLcbget(cbdata, where, MIPSOL_SOL, n)
            incumbents.append((code, len(x)))
        elif where == MIP and not handed:
            handed.append(bridge.VDLcbsolution(cbdata, [0.0] * n))

    assert solve_with_callback(m, on_event) == OPTIMAL
    assert incumbents and all(found == (0, n) for found in incumbents)
    assert handed and handed[0][0] == 0
    x = values(m, "X")
    assert len(x) == n and min(x[0], x[1]) == pytest.approx(0, abs=1e-6)


@pytest.mark.parametrize("obj, lb, ub, vtype, rows, sense, constraint, best", [c[1:] for c in CASES],
                         ids=[c[0] for c in CASES])
def test_presolved_model_keeps_the_hand_known_optimum(env, obj, lb, ub, vtype, rows, sense, constraint, best):
    """SCIP's presolve of the model, read back: the presolved model states
    the general constraint in its own terms and has the model's optimum."""
    m = model(env, obj, lb, ub, vtype and vtype.encode(), rows, sense)
    kind, args = constraint
    add(m, "VDLaddgenconstr" + kind, *args)
    presolved = call(m, "VDLpresolvemodel", m)
    objective, _ = optimum(presolved)
    assert objective == pytest.approx(best, abs=1e-6)
    assert call(presolved, "VDLgetintattr", presolved, b"ModelSense") == sense
    bridge.VDLfreemodel(presolved)
