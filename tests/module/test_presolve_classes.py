"""presolve() on every model class: HiGHS's presolve where it takes the
model, SCIP's elsewhere, read back as a model.  The presolved model, solved,
has the optimum of the model (a plain solve is the reference), with the
model's sense, its objectives and the names of the variables that survive."""
import pytest

import vordalpy
from derive_support import read_shared
from model_classes_support import CLASSES, general, lp, milp, miqcp, miqp, qcp, sos
from vordalpy import VDL

TOL = dict(abs=1e-5, rel=1e-6)


def optimum(m):
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    return m.ObjVal


def set_objective(m, sign, expr):
    """Minimises expr (sign 1) or maximises its negation (sign -1)."""
    m.setObjective(sign * expr, VDL.MINIMIZE if sign > 0 else VDL.MAXIMIZE)


def first_objective(build):
    """The class's first objective, as set_objective sets it."""
    def setup(m, sign):
        first, _ = build(m)
        set_objective(m, sign, first)
    setup.__name__ = build.__name__
    return setup


def pwl_objective(m, sign):
    """A non-convex piecewise-linear term: reformulated before presolve."""
    x, y = m.addVar(lb=-2, ub=4), m.addVar(ub=3)
    m.addConstr(x + y >= 1)
    set_objective(m, sign, y)
    m.setPWLObj(x, [-2, 0, 1, 4], [sign * v for v in (3, 0, 2, -1)])


def logical(m, sign):
    """Indicators, AND and OR over binaries, a quadratic objective."""
    b = m.addVars(4, vtype=VDL.BINARY)
    r, y, z = m.addVar(vtype=VDL.BINARY), m.addVar(ub=10), m.addVar(ub=10)
    m.addGenConstrIndicator(b[0], True, y + z >= 5)
    m.addGenConstrIndicator(b[1], False, y - z <= -2)
    m.addGenConstrAnd(r, [b[0], b[1]])
    m.addGenConstrOr(b[3], [b[2], r])
    m.addConstr(b[2] + b[3] >= 1)
    set_objective(m, sign, y + 2 * z - 3 * b[0] + b[1] + 0.5 * b[3] + 0.1 * y * y)


def semicontinuous_below_zero(m, sign):
    """0 or within [-5, -1], beside a quadratic row."""
    s, w = m.addVar(lb=-5, ub=-1, vtype=VDL.SEMICONT), m.addVar(lb=-3, ub=3)
    m.addConstr(s + w >= -4)
    m.addConstr(w * w <= 4)
    set_objective(m, sign, s + 0.1 * w)


def semicontinuous_and_sos(m, sign):
    s, a, b = m.addVar(lb=2, ub=5, vtype=VDL.SEMICONT), m.addVar(ub=4), m.addVar(ub=4)
    m.addSOS(VDL.SOS_TYPE1, [a, b])
    m.addConstr(s + a + b >= 3.5)
    set_objective(m, sign, 0.5 * s + 2 * a + 3 * b)


def sos2_and_min(m, sign):
    x, z = m.addVars(3, ub=3), m.addVar()
    m.addGenConstrMin(z, list(x.values()), 2.5)
    m.addSOS(VDL.SOS_TYPE2, list(x.values()), [1, 2, 3])
    m.addConstr(x[0] + x[1] + x[2] >= 4)
    set_objective(m, sign, x[1] - z)


def norm(which):
    def setup(m, sign):
        x, t = m.addVars(3, lb=-3, ub=3), m.addVar()
        m.addGenConstrNorm(t, list(x.values()), which)
        m.addConstr(x[0] + 2 * x[1] + x[2] >= 2)
        set_objective(m, sign, t)
    setup.__name__ = f"norm{which:g}"
    return setup


def quadratic_and_sos(m, sign):
    """A quadratic row beside an SOS: SCIP's presolve of such mixes has cut
    off optima, so the model comes back as SCIP holds it."""
    x, y, z = m.addVar(ub=3), m.addVar(ub=3), m.addVar(ub=3)
    m.addSOS(VDL.SOS_TYPE1, [x, y])
    m.addConstr(x * x + y * y + z * z <= 9)
    set_objective(m, sign, -x - 2 * y - z)


def binary_products(m, sign):
    b, c = m.addVars(3, vtype=VDL.BINARY), m.addVar(ub=5)
    m.addConstr(b[0] * b[1] + b[1] * b[2] + c * b[0] >= 1.5)
    set_objective(m, sign, b[0] + b[1] + b[2] + c)


def cone_head_at_huge_bound(m, sign):
    """A cone's head bounded at 9e9 beside a row over its members: SCIP's
    dual fixing set it there and called the model infeasible."""
    x3, x4, x5, x6 = m.addVar(lb=-0.7, ub=7.48), m.addVar(lb=-1e3, ub=1e3), m.addVar(lb=-6.54, ub=-3.56), m.addVar(ub=9e9)
    m.addConstr(x3 * x3 + x4 * x4 + 0.34 * x5 * x5 <= 1.39 * x6 * x6)
    m.addConstr(0.9409 * x4 * x4 + 1.4356 * x4 * x3 + 0.5476 * x3 * x3 - 2.17 * x3 + 2.97 * x4 - 0.89 * x5
                <= -8.55962711)
    set_objective(m, sign, x5)


SETUPS = ([first_objective(build) for build in CLASSES] +
          [pwl_objective, logical, semicontinuous_below_zero, semicontinuous_and_sos, sos2_and_min, norm(1.0),
           norm(2.0), quadratic_and_sos, binary_products, cone_head_at_huge_bound])


@pytest.mark.parametrize("sign", [1, -1], ids=["min", "max"])
@pytest.mark.parametrize("setup", SETUPS, ids=lambda s: s.__name__)
def test_presolved_model_keeps_the_optimum(model, setup, sign):
    setup(model, sign)
    model.update()
    presolved = model.presolve()
    assert presolved.ModelSense == model.ModelSense
    assert optimum(presolved) == pytest.approx(optimum(model), **TOL)
    presolved.dispose()


def test_semicontinuous_column_stays_semicontinuous(model):
    semicontinuous_and_sos(model, 1)
    model.update()
    presolved = model.presolve()
    assert "S" in presolved.getAttr("VType", presolved.getVars())
    presolved.dispose()


@pytest.mark.parametrize("sense", [VDL.MINIMIZE, VDL.MAXIMIZE], ids=["min", "max"])
@pytest.mark.parametrize("build", [lp, milp, miqp, qcp, miqcp, general, sos], ids=lambda b: b.__name__)
def test_several_objectives_keep_every_value(model, build, sense):
    """Each objective of the presolved model, written over its columns, has
    the value of the model's at the hierarchical optimum."""
    first, second = build(model)
    model.setObjective(sense * first, sense)
    model.setObjectiveN(second, 1, priority=1, weight=-1.0, abstol=0.5, name="second")
    model.update()
    model.Params.ObjNumber = 0
    model.ObjNPriority, model.ObjNName = 2, "first"
    presolved = model.presolve()
    values = []
    for m in (model, presolved):
        m.optimize()
        assert m.Status == VDL.OPTIMAL and m.NumObj == 2
        for k in range(2):
            m.Params.ObjNumber = k
            values.append((m.ObjNVal, m.ObjNPriority, m.ObjNWeight, m.ObjNAbsTol, m.ObjNName))
    assert values[2:] == [(pytest.approx(v, abs=1e-4), *rest) for v, *rest in values[:2]]
    presolved.dispose()


def test_several_objectives_where_presolve_fixes_every_column(model):
    """The presolved model has no column left; its one point has every
    objective's value at the model's optimum."""
    x, y = model.addVar(lb=2, ub=2), model.addVar(lb=-1, ub=3)
    model.addConstr(y - x >= 1)
    model.setObjective(x + 2 * y)
    model.setObjectiveN(x - y, 1, priority=1)
    model.update()
    presolved = model.presolve()
    assert presolved.NumVars == 0
    values = []
    for m in (model, presolved):
        m.optimize()
        assert (m.Status, m.SolCount) == (VDL.OPTIMAL, 1)
        for k in range(2):
            m.Params.ObjNumber = k
            values.append(m.ObjNVal)
    assert values == [8, -1, 8, -1]
    presolved.dispose()


def test_a_netlib_mip_with_an_sos_keeps_its_optimum_and_names(env):
    """An SOS takes p0548 to SCIP's presolve: fewer rows and columns, the
    optimum kept, survivors under their own names and new ones marked."""
    m = read_shared(env, "p0548.mps")
    v = m.getVars()
    m.addSOS(VDL.SOS_TYPE1, v[:3])
    m.update()
    presolved = m.presolve()
    assert presolved.NumVars + presolved.NumConstrs < m.NumVars + m.NumConstrs
    names = set(presolved.getAttr("VarName", presolved.getVars()))
    assert {n for n in names if not n.startswith("presolve_")} <= set(m.getAttr("VarName", v))
    rows = set(presolved.getAttr("ConstrName", presolved.getConstrs()))
    assert len(rows & set(m.getAttr("ConstrName", m.getConstrs()))) > presolved.NumConstrs // 2
    assert optimum(presolved) == pytest.approx(optimum(m), **TOL)
    presolved.dispose()
    m.dispose()


def test_infeasible_model_refused_on_scip_as_on_highs(model):
    x, y = model.addVar(ub=1), model.addVar(ub=1)
    model.addConstr(x * x + y * y >= 5)
    model.update()
    with pytest.raises(vordalpy.VordalError) as info:
        model.presolve()
    assert (info.value.errno, info.value.message) == (VDL.ERROR_INVALID_ARGUMENT,
                                                      "Presolve found the model infeasible or unbounded")
    assert (model.NumVars, model.NumQConstrs) == (2, 1)


@pytest.mark.parametrize("setup", [first_objective(lp), first_objective(qcp)], ids=["HiGHS", "SCIP"])
def test_presolve_takes_no_time_limit(model, setup):
    """TimeLimit governs solves: presolve() runs whole under TimeLimit 0."""
    setup(model, 1)
    model.Params.TimeLimit = 0
    model.update()
    presolved = model.presolve()
    for m in (model, presolved):
        m.Params.TimeLimit = VDL.INFINITY
    assert optimum(presolved) == pytest.approx(optimum(model), **TOL)
    presolved.dispose()


def test_without_the_scip_library_only_highs_presolves(run_python, monkeypatch):
    monkeypatch.setenv("VDL_SCIP_LIBRARY", "/no-such-library/libscip.so")
    proc = run_python("""
        import vordalpy
        m = vordalpy.Model()
        m.Params.OutputFlag = 0
        x = m.addVar(ub=2, obj=-1)
        m.addConstr(x <= 1.5)
        m.update()
        print(m.presolve().NumVars)
        m.addQConstr(x * x <= 1)
        m.update()
        try:
            m.presolve()
        except vordalpy.VordalError as e:
            print(e.errno, e)
        """, check=False)
    lines = proc.stdout.splitlines()
    assert lines[0] == "0"
    assert lines[1].startswith("%d Presolving the model needs the SCIP engine, which is not available: "
                               % VDL.ERROR_NOT_SUPPORTED)
