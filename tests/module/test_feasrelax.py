"""Feasibility relaxation: feasRelaxS and feasRelax, their argument checks and
the relaxations they build, checked against values known by hand and, on
woodinfe, against an elastic LP built independently."""
import numpy as np
import pytest
from scipy.optimize import linprog

from derive_support import (VDL, VordalError, add_pending_var, bridge, derived, make, objval, optimize,  # noqa: F401
                            read_shared)

INF = 1e100
NOT_A_VAR = "Variable list holds an element that is not a variable of this model"
NOT_A_CONSTR = "Constraint list holds an element that is not a linear constraint of this model"


@pytest.fixture
def infeasible(make):
    """min x + 2y, x + y >= 3 (c0), x and y in [0, 1]."""
    m = make([1.0, 2.0], [({0: 1, 1: 1}, ">", 3.0)], ub=[1.0, 1.0])
    m.setAttr("VarName", m.getVars(), ["x", "y"])
    m.setAttr("ConstrName", m.getConstrs(), ["c0"])
    m.update()
    return m


def shape(m):
    return m.NumVars, m.NumConstrs, m.NumQConstrs, m.NumGenConstrs


# ------------------------------------------------------------ feasRelaxS

# vrelax, crelax -> artificial variables, bound rows, minimum of the penalty
# (types 0, 1, 2), optimum of min x + 2y under the minimal relaxation of each
# type (one violation of any size under type 2: the row alone gives 0)
FLAGS = {
    (True, False): (4, 4, (1.0, 0.5, 1.0), (4.0, 4.5, 3.0)),
    (False, True): (1, 0, (1.0, 1.0, 1.0), (3.0, 3.0, 0.0)),
    (True, True): (5, 4, (1.0, 1.0 / 3.0, 1.0), (3.0, 4.0, 0.0)),
}


@pytest.mark.parametrize("relaxobjtype", [0, 1, 2])
@pytest.mark.parametrize("minrelax", [False, True])
@pytest.mark.parametrize("flags", list(FLAGS), ids=["bounds", "constraints", "both"])
def test_flag_combinations(infeasible, relaxobjtype, minrelax, flags):
    artificials, rows, minimum, optimum = FLAGS[flags]
    nv, nc, nq, ng = shape(infeasible)
    value = infeasible.feasRelaxS(relaxobjtype, minrelax, *flags)
    assert type(value) is float
    binaries = artificials if relaxobjtype == 2 else 0
    bound_row = 1 if minrelax and relaxobjtype != 1 else 0
    bound_qconstr = 1 if minrelax and relaxobjtype == 1 else 0
    assert shape(infeasible) == (nv + artificials + binaries, nc + rows + bound_row, nq + bound_qconstr, ng + binaries)
    if minrelax:
        assert value == pytest.approx(minimum[relaxobjtype], abs=1e-6)
    else:
        assert value == 0.0
    # The count (indicators on unbounded violations) and the squared bound (a
    # quadratic constraint) are solved by SCIP; the squared bound holds the
    # penalty at its minimum within the solver's tolerances.
    expected = optimum[relaxobjtype] if minrelax else minimum[relaxobjtype]
    assert objval(infeasible) == pytest.approx(expected, abs=1e-3 if bound_qconstr else 1e-6)


def test_fewest_violations_of_rows_beyond_the_big_m(make):
    """Row violations far beyond FeasRelaxBigM are counted: x >= 5e6 and
    y >= 5e6 with x, y <= 1 and x - y = 0.5 violate two rows at least (by hand:
    c2 holds at x = 1, y = 0.5)."""
    m = make([0.0, 0.0], [({0: 1}, ">", 5e6), ({1: 1}, ">", 5e6), ({0: 1, 1: -1}, "=", 0.5)], ub=[1.0, 1.0])
    assert m.feasRelaxS(2, True, False, True) == pytest.approx(2.0)
    fresh = make([0.0, 0.0], [({0: 1}, ">", 5e6), ({1: 1}, ">", 5e6), ({0: 1, 1: -1}, "=", 0.5)], ub=[1.0, 1.0])
    fresh.feasRelaxS(2, False, False, True)
    assert objval(fresh) == pytest.approx(2.0)


@pytest.mark.parametrize("minrelax", [False, True])
def test_fewest_violations_pass_the_solution_check(make, minrelax):
    """The violations are bounded only by FeasRelaxBigM (1e6): a binary left
    at 5e-7, inside IntFeasTol, would let 0.5 of a violation through its big-M
    row.  The answer is one that passes the check: one violation at least
    (4x0 + 2x1 = -1 needs x1 < 0 or the row itself relaxed, each weighing 1
    or 2; relaxing x1's lower bound by 0.5 costs 1 and leaves the rest
    feasible), and under minrelax the model's own maximum with that one
    violation, 39.5 (by hand: x1 = -(1 + 4x0)/2 makes the objective
    x0 + 0.5 + 5x2 - 5x3, at most 4.5 + 35 with x0 = 4, x2 = 7, x3 = 0, which
    the second row allows)."""
    m = make([-1.0, -1.0, 5.0, -5.0],
             [({0: 4, 1: 2}, "=", -1.0), ({0: -4, 1: -4, 2: -1, 3: 5}, ">", -1.0), ({2: 1, 3: 1}, ">", -2.0)],
             lb=[0.0, 0.0, -1.0, 0.0], ub=[4.0, 8.0, 7.0, 6.0], sense=-1)
    x, rows = m.getVars(), m.getConstrs()
    minimum = m.feasRelax(2, minrelax, x[1:], [1, 4, 4], [3, 1, 2], rows, [2, 3, 1])
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    if minrelax:
        assert minimum == pytest.approx(1.0)
        assert m.ObjVal == pytest.approx(39.5)
    else:
        assert m.ObjVal == pytest.approx(1.0)


def test_fewest_violations_without_scip_end_without_a_point(run_python):
    """Without SCIP the relaxation ends at its optimum or, where the big-M
    point fails the check, NUMERIC without a solution: never a fake optimum."""
    proc = run_python("""
        import vordalpy
        m = vordalpy.Model()
        m.Params.OutputFlag = 0
        x = [m.addVar(lb=lb, ub=ub) for lb, ub in [(0, 4), (0, 8), (-1, 7), (0, 6)]]
        rows = [m.addConstr(4 * x[0] + 2 * x[1] == -1), m.addConstr(-4 * x[0] - 4 * x[1] - x[2] + 5 * x[3] >= -1),
                m.addConstr(x[2] + x[3] >= -2)]
        m.setObjective(-x[0] - x[1] + 5 * x[2] - 5 * x[3], vordalpy.VDL.MAXIMIZE)
        m.update()
        m.feasRelax(2, False, x[1:], [1, 4, 4], [3, 1, 2], rows, [2, 3, 1])
        m.optimize()
        print(m.Status, m.SolCount, m.ObjVal if m.SolCount else "")
        """, VDL_SCIP_LIBRARY="/no-such-library/libscip.so")
    status, count, *objective = proc.stdout.split()
    if int(status) == VDL.OPTIMAL:
        assert float(objective[0]) == pytest.approx(1.0)
    else:
        assert (int(status), int(count)) == (VDL.NUMERIC, 0)


def test_relaxation_names_and_new_handles(infeasible):
    old = infeasible.getVars()
    infeasible.feasRelaxS(0, False, True, True)
    names = infeasible.getAttr("VarName", infeasible.getVars())
    assert names == ["x", "y", "ArtLB_x", "ArtUB_x", "ArtLB_y", "ArtUB_y", "ArtL_c0"]
    assert infeasible.getVars()[0] is not old[0]
    assert infeasible.getAttr("ConstrName", infeasible.getConstrs()) == [
        "c0", "ArtLBRow_x", "ArtUBRow_x", "ArtLBRow_y", "ArtUBRow_y"]


def test_nothing_relaxed(infeasible):
    handles = infeasible.getVars()
    assert infeasible.feasRelaxS(0, True, False, False) == 0
    for args in ([], [], [], [], []), (None, None, None, None, None), (None, None, None, [], []):
        result = infeasible.feasRelax(0, True, *args)
        assert type(result) is int and result == 0
    assert infeasible.getVars() == handles and infeasible.getVars()[0] is handles[0]
    assert shape(infeasible) == (2, 1, 0, 0)


# --------------------------------------------------------- argument checks


def relax_call(kind, relaxobjtype):
    if kind == "S":
        return lambda m: m.feasRelaxS(relaxobjtype, False, True, True)
    return lambda m: m.feasRelax(relaxobjtype, False, m.getVars(), None, None, None, None)


@pytest.mark.parametrize("kind", ["S", "list"])
@pytest.mark.parametrize("relaxobjtype", [-1, 3])
def test_bad_relaxobjtype_after_update(infeasible, kind, relaxobjtype):
    add_pending_var(infeasible)
    with pytest.raises(VordalError) as info:
        relax_call(kind, relaxobjtype)(infeasible)
    assert (info.value.errno, info.value.message) == (0, "Invalid argument of relaxobjtype")
    assert shape(infeasible) == (3, 1, 0, 0)


VAR_LENGTH = "Length of penalty list differs from length of variable list"
CONSTR_LENGTH = "Length of penalty list differs from length of constraint list"


@pytest.mark.parametrize("args, message", [
    (("vars", [1.0, 2.0], None, None, None), VAR_LENGTH),
    (("vars", None, [], None, None), VAR_LENGTH),
    ((None, [1.0], None, None, None), VAR_LENGTH),
    ((None, None, None, "constrs", [1.0, 2.0]), CONSTR_LENGTH),
    ((None, None, None, None, [1.0]), CONSTR_LENGTH),
], ids=["lbpen", "ubpen", "no vars", "rhspen", "no constrs"])
def test_length_mismatch(infeasible, args, message):
    lists = {"vars": infeasible.getVars()[:1], "constrs": infeasible.getConstrs()}
    args = [lists.get(a, a) if isinstance(a, str) else a for a in args]
    with pytest.raises(VordalError) as info:
        infeasible.feasRelax(0, False, *args)
    assert (info.value.errno, info.value.message) == (0, message)
    assert shape(infeasible) == (2, 1, 0, 0)


@pytest.fixture
def other(make):
    return make([1.0, 1.0, 1.0], [({0: 1}, ">", 0.0), ({1: 1}, ">", 0.0)])


def removed_var(m, other):
    extra = m.getVars()[1]
    m.remove(extra)
    m.update()
    return extra


@pytest.mark.parametrize("which, picks", [
    ("vars", lambda m, other: other.getVars()[2]),
    ("vars", lambda m, other: m.getConstrs()[0]),
    ("vars", lambda m, other: 0),
    ("vars", removed_var),
    ("constrs", lambda m, other: other.getConstrs()[1]),
    ("constrs", lambda m, other: m.getVars()[0]),
    ("constrs", lambda m, other: "c0"),
], ids=["foreign var", "constr as var", "int as var", "removed var", "foreign constr", "var as constr",
        "text as constr"])
def test_listed_elements_are_checked_first(infeasible, other, which, picks):
    bad = picks(infeasible, other)
    before, handles = shape(infeasible), infeasible.getVars()
    vars, constrs = infeasible.getVars(), infeasible.getConstrs()
    if which == "vars":
        args = (vars + [bad], None, [1.0] * (len(vars) + 1), constrs, [1.0])
    else:
        args = (vars, None, [1.0] * len(vars), constrs + [bad], [1.0, 1.0])
    with pytest.raises(VordalError) as info:
        infeasible.feasRelax(0, False, *args)
    message = NOT_A_VAR if which == "vars" else NOT_A_CONSTR
    assert (info.value.errno, info.value.message) == (VDL.ERROR_NOT_IN_MODEL, message)
    assert shape(infeasible) == before
    assert infeasible.getVars()[0] is handles[0]


def test_penalty_that_is_no_number_changes_nothing(infeasible):
    handles = infeasible.getVars()
    with pytest.raises(TypeError):
        infeasible.feasRelax(0, False, handles, ["one", 1.0], None, None, None)
    assert shape(infeasible) == (2, 1, 0, 0)
    assert infeasible.getVars()[1] is handles[1]


def test_library_refusal_changes_nothing(infeasible):
    with pytest.raises(VordalError) as info:
        infeasible.feasRelax(0, False, None, None, None, infeasible.getConstrs(), [-1.0])
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT
    assert info.value.message == "Negative penalty -1 at index 0"
    assert shape(infeasible) == (2, 1, 0, 0)
    assert infeasible.getAttr("VarName", infeasible.getVars()) == ["x", "y"]


def test_unrepairable_model_stays_as_it_was(make):
    """Crossed bounds cannot be repaired by relaxing rows: the minimal
    relaxation does not exist and the model is left alone."""
    m = make([1.0], [({0: 1}, ">", 0.0)], lb=[2.0], ub=[1.0])
    with pytest.raises(VordalError) as info:
        m.feasRelaxS(0, True, False, True)
    assert info.value.errno == VDL.ERROR_INVALID_ARGUMENT
    assert info.value.message == "Unable to find the minimum relaxation (the relaxed model ended with status 3)"
    assert shape(m) == (1, 1, 0, 0)
    assert m.feasRelaxS(0, True, True, False) == pytest.approx(1.0)


# ------------------------------------------------------- penalty lists


@pytest.mark.parametrize("args, added, minimum", [
    (("x", None, [2.0], None, None), 1, 2.0),
    (("xy", None, [INF, 1.0], None, None), 1, 1.0),
    (("xy", [1.0, 1.0], [INF, INF], None, None), 2, None),
    ((None, None, None, "c0", [3.0]), 1, 3.0),
    (("x", None, None, "c0", [1.0]), 1, 1.0),
    (("xy", None, [5.0, 4.0], "c0", [3.0]), 3, 3.0),
], ids=["one upper bound", "infinite penalty", "lower bounds only", "constraint", "vars without penalties",
        "cheapest"])
def test_penalty_lists(infeasible, args, added, minimum):
    x, y = infeasible.getVars()
    lists = {"x": [x], "xy": [x, y], "c0": infeasible.getConstrs()}
    args = [lists.get(a, a) if isinstance(a, str) else a for a in args]
    if minimum is None:
        # Lower bounds at 0 cannot help x + y >= 3: the relaxation stays infeasible.
        with pytest.raises(VordalError):
            infeasible.feasRelax(0, True, *args)
        assert shape(infeasible) == (2, 1, 0, 0)
        infeasible.feasRelax(0, False, *args)
        assert infeasible.NumVars == 2 + added
        return
    assert infeasible.feasRelax(0, True, *args) == pytest.approx(minimum)
    assert infeasible.NumVars == 2 + added


# ------------------------------------------------------------ woodinfe


def read_mps(path):
    """An independent reading of a plain MPS file: c, the rows as (type, name),
    A (dense), rhs, and bounds."""
    rows, columns, entries, rhs, lb, ub = [], [], {}, {}, {}, {}
    section = None
    for line in open(path):
        if not line.strip():
            continue
        if not line.startswith(" "):
            section = line.split()[0]
            continue
        f = line.split()
        if section == "ROWS":
            rows.append((f[0], f[1]))
        elif section == "COLUMNS":
            if f[0] not in columns:
                columns.append(f[0])
            for name, value in zip(f[1::2], f[2::2]):
                entries[(name, f[0])] = float(value)
        elif section == "RHS":
            for name, value in zip(f[1::2], f[2::2]):
                rhs[name] = float(value)
        elif section == "BOUNDS":
            kind, column, value = f[0], f[2], float(f[3]) if len(f) > 3 else 0.0
            if kind in ("UP", "FX"):
                ub[column] = value
            if kind in ("LO", "FX"):
                lb[column] = value
    objective = next(name for kind, name in rows if kind == "N")
    constraints = [(kind, name) for kind, name in rows if kind != "N"]
    c = np.array([entries.get((objective, col), 0.0) for col in columns])
    a = np.array([[entries.get((name, col), 0.0) for col in columns] for _, name in constraints])
    b = np.array([rhs.get(name, 0.0) for _, name in constraints])
    bounds = [(lb.get(col, 0.0), ub.get(col, np.inf)) for col in columns]
    return c, [kind for kind, _ in constraints], a, b, bounds


def elastic_minimum(path, vrelax, crelax):
    """min sum of violations of the equality rows a x + p - q = b (p, q >= 0)
    and of the finite bounds (x + u >= l, x - w <= h), by scipy's linprog."""
    _, kinds, a, b, bounds = read_mps(path)
    assert set(kinds) == {"E"}  # woodinfe has equality rows only
    m, n = a.shape
    row_slacks = np.hstack([np.eye(m), -np.eye(m)]) if crelax else np.zeros((m, 0))
    finite = [(j, sign, value) for j, (lo, hi) in enumerate(bounds) if vrelax
              for value, sign in ((lo, 1.0), (hi, -1.0)) if np.isfinite(value)]
    k, nb = row_slacks.shape[1], len(finite)
    a_eq = np.hstack([a, row_slacks, np.zeros((m, nb))])
    # The bound rows as <= rows: -x - u <= -l and x - w <= h.
    a_ub = np.zeros((nb, n + k + nb))
    b_ub = np.zeros(nb)
    for r, (j, sign, value) in enumerate(finite):
        a_ub[r, j] = -sign
        a_ub[r, n + k + r] = -1.0
        b_ub[r] = -sign * value
    x_bounds = [(None, None)] * n if vrelax else bounds
    cost = np.concatenate([np.zeros(n), np.ones(k + nb)])
    result = linprog(cost, A_ub=a_ub if nb else None, b_ub=b_ub if nb else None, A_eq=a_eq, b_eq=b,
                     bounds=list(x_bounds) + [(0, None)] * (k + nb), method="highs")
    assert result.status == 0
    return result.fun


@pytest.mark.parametrize("vrelax, crelax", [(False, True), (True, False), (True, True)],
                         ids=["constraints", "bounds", "both"])
def test_woodinfe_minimum_violation(env, derived, vrelax, crelax):
    path = "/work/shared/data/models/woodinfe.mps"
    expected = elastic_minimum(path, vrelax, crelax)
    assert expected > 0.0
    m = derived(read_shared(env, "woodinfe.mps"))
    assert optimize(m) in (VDL.INFEASIBLE, VDL.INF_OR_UNBD)
    assert m.feasRelaxS(0, True, vrelax, crelax) == pytest.approx(expected, rel=1e-7)
    assert optimize(m) == VDL.OPTIMAL
    penalty = derived(read_shared(env, "woodinfe.mps"))
    assert penalty.feasRelaxS(0, False, vrelax, crelax) == 0.0
    assert objval(penalty) == pytest.approx(expected, rel=1e-7)


# ------------------------------------------------------- library refusals


def semicontinuous_x(m):
    m.setAttr("VType", m.getVars()[:1], ["S"])
    m.update()


@pytest.mark.parametrize("prepare, relaxobjtype, errno, message", [
    (add_pending_var, 0, VDL.ERROR_INVALID_ARGUMENT, "The model has pending changes: update it before relaxing it"),
    (lambda m: None, 5, VDL.ERROR_INVALID_ARGUMENT, "Invalid relaxation objective type 5 (use 0, 1 or 2)"),
    (semicontinuous_x, 0, VDL.ERROR_NOT_SUPPORTED,
     "Relaxing the lower bound of a semi-continuous variable is not supported"),
], ids=["pending changes", "objective type", "semi-continuous lower bound"])
def test_library_refuses_before_changing_anything(infeasible, prepare, relaxobjtype, errno, message):
    """What the methods check before the library, the library checks again for
    its other callers."""
    infeasible.setAttr("LB", infeasible.getVars()[:1], [0.5])
    infeasible.update()
    prepare(infeasible)
    result = bridge.feasrelax(infeasible._cmodel, relaxobjtype, True, 2, 1, -1, None, None, None, -1, None, None)
    assert result == (errno, 0.0)
    assert bridge.VDLgetmerrormsg(infeasible._cmodel).decode() == message
    assert infeasible.NumVars == 2 and infeasible.NumConstrs == 1
