"""IIS of infeasible models of every class: the subsystem is infeasible, and
dropping any one member of it (a constraint of any kind, or one bound)
leaves a feasible rest, each checked by a solve of a copy of the model that
keeps the members only.  IIS...Force settings are honoured, and a search
stopped early says so with IISMinimal 0."""
import os
import random

import pytest

import vordalpy
from callback_support import CB, terminating_at
from vordalpy import VDL

pytestmark = pytest.mark.answers

INF = VDL.INFINITY


def lp(m):
    x, y = m.addVar(ub=4), m.addVar(ub=INF)
    m.addConstr(x + y >= 10)
    m.addConstr(y <= 2)
    m.addConstr(x - y <= 50)


def milp(m):
    x, y = m.addVar(lb=-5, ub=5, vtype=VDL.INTEGER), m.addVar(lb=-5, ub=5, vtype=VDL.INTEGER)
    m.addConstr(2 * x + 2 * y == 3)
    m.addConstr(x + y <= 8)
    return x, y


def miqp(m):
    x, y = milp(m)
    m.setObjective(x * x + y * y)


def qcp(m):
    x, y = m.addVar(lb=-10, ub=10), m.addVar(lb=-10, ub=10)
    m.addConstr(x * x + y * y <= 1)
    m.addConstr(x + y >= 3)
    m.addConstr(x - y <= 100)


def socp(m):
    x, y, t = m.addVar(lb=-5, ub=5), m.addVar(lb=-5, ub=5), m.addVar(ub=1)
    m.addConstr(x * x + y * y <= t * t)
    m.addConstr(x >= 2)
    m.addConstr(y <= 4)


def miqcp(m):
    x, y = m.addVar(ub=3, vtype=VDL.INTEGER), m.addVar(ub=3, vtype=VDL.INTEGER)
    m.addConstr(x * x + y * y <= 4.5)
    m.addConstr(x + y >= 2.5)


def nonconvex(m):
    x, y = m.addVar(ub=1.5), m.addVar(ub=1.5)
    m.addConstr(x * y >= 4)
    m.addConstr(x + y <= 10)


def sos(m):
    x, y, z = m.addVar(ub=1), m.addVar(ub=1), m.addVar(ub=1)
    m.addSOS(VDL.SOS_TYPE1, [x, y, z])
    m.addConstr(x + y >= 1.5)
    m.addConstr(z <= 1)


def general(m):
    x, y, z = m.addVar(ub=5), m.addVar(ub=5), m.addVar(ub=1)
    m.addGenConstrMax(z, [x, y])
    m.addConstr(x >= 2)
    m.addConstr(y <= 3)


def general_unbounded(m):
    x, z = m.addVar(lb=-INF), m.addVar()
    m.addGenConstrAbs(z, x)
    m.addConstr(z <= 1)
    m.addConstr(x >= 3)


def indicator(m):
    b, x = m.addVar(vtype=VDL.BINARY), m.addVar(ub=10)
    m.addGenConstrIndicator(b, True, x <= 1)
    m.addConstr(b >= 1)
    m.addConstr(x >= 2)


def semicontinuous(m):
    x = m.addVar(lb=3, ub=5, vtype=VDL.SEMICONT)
    m.addConstr(x <= 2)
    m.addConstr(x >= 1)


def mixed(m):
    # two conflicts: a disc against a row, and an SOS against a row
    x, y, u, v = m.addVar(lb=-3, ub=3), m.addVar(lb=-3, ub=3), m.addVar(ub=1), m.addVar(ub=1)
    m.addConstr(x * x + y * y <= 1)
    m.addConstr(x + y >= 2)
    m.addSOS(VDL.SOS_TYPE1, [u, v])
    m.addConstr(u + v >= 1.5)


CLASSES = [lp, milp, miqp, qcp, socp, miqcp, nonconvex, sos, general, general_unbounded, indicator, semicontinuous,
           mixed]


def members(m):
    """The IIS members as (kind, index) pairs."""
    found = [("constr", i) for i, c in enumerate(m.getConstrs()) if c.IISConstr]
    found += [("qconstr", i) for i, q in enumerate(m.getQConstrs()) if q.IISQConstr]
    found += [("sos", i) for i, s in enumerate(m.getSOSs()) if s.IISSOS]
    found += [("genconstr", i) for i, g in enumerate(m.getGenConstrs()) if g.IISGenConstr]
    found += [("lb", j) for j, v in enumerate(m.getVars()) if v.IISLB]
    found += [("ub", j) for j, v in enumerate(m.getVars()) if v.IISUB]
    return set(found)


def subsystem_status(model, keep):
    """Status of a copy of the model holding only the members in `keep`
    (and the variables' types: a semi-continuous lower bound and a binary's
    [0, 1] stay)."""
    m = model.copy()
    try:
        m.setObjective(vordalpy.LinExpr())
        # an unused binary makes every class a search, which proves
        # infeasibility (the interior-point path of a continuous SCIP model
        # may stop at its iteration limit instead)
        m.addVar(vtype=VDL.BINARY)
        for kind, getter in (("constr", m.getConstrs), ("qconstr", m.getQConstrs), ("sos", m.getSOSs),
                             ("genconstr", m.getGenConstrs)):
            m.remove([e for i, e in enumerate(getter()) if (kind, i) not in keep])
        for j, v in enumerate(m.getVars()):
            binary = v.VType == VDL.BINARY
            if ("lb", j) not in keep and v.VType not in (VDL.SEMICONT, VDL.SEMIINT):
                v.LB = 0 if binary else -INF
            if ("ub", j) not in keep:
                v.UB = 1 if binary else INF
        m.optimize()
        return m.Status
    finally:
        m.dispose()


def assert_irreducible(model, iis):
    assert iis
    assert subsystem_status(model, iis) in (VDL.INFEASIBLE, VDL.INF_OR_UNBD)
    for member in sorted(iis):
        assert subsystem_status(model, iis - {member}) == VDL.OPTIMAL, member


@pytest.mark.parametrize("build", CLASSES, ids=lambda b: b.__name__)
def test_iis_is_infeasible_and_irreducible(model, build):
    build(model)
    model.optimize()
    assert model.Status in (VDL.INFEASIBLE, VDL.INF_OR_UNBD)
    model.computeIIS()
    assert model.IISMinimal == 1
    assert_irreducible(model, members(model))


def test_the_issue_disc_and_row(model):
    x, y = model.addVar(lb=-10, ub=10), model.addVar(lb=-10, ub=10)
    disc = model.addConstr(x * x + y * y <= 1)
    row = model.addConstr(x + y >= 3)
    model.computeIIS()
    assert (disc.IISQConstr, row.IISConstr, model.IISMinimal) == (1, 1, 1)
    assert not any(v.IISLB or v.IISUB for v in (x, y))


@pytest.mark.parametrize("attr, kind, index", [
    ("IISQConstrForce", "qconstr", 0),   # excluding the disc leaves the SOS conflict
    ("IISSOSForce", "sos", 0),           # excluding the SOS leaves the disc conflict
])
def test_excluded_members_move_the_search_to_the_other_conflict(model, attr, kind, index):
    mixed(model)
    model.update()
    element = {"qconstr": model.getQConstrs, "sos": model.getSOSs}[kind]()[index]
    element.setAttr(attr, 0)
    model.computeIIS()
    iis = members(model)
    assert (kind, index) not in iis and model.IISMinimal == 1
    assert_irreducible(model, iis)


def test_included_members_stay_and_excluding_everything_is_refused(model):
    general(model)
    model.update()
    harmless = model.getConstrs()[1]  # y <= 3
    harmless.IISConstrForce = 1
    model.computeIIS()
    assert harmless.IISConstr == 1 and model.getGenConstrs()[0].IISGenConstr == 1
    model.getGenConstrs()[0].IISGenConstrForce = 0
    with pytest.raises(vordalpy.VordalError) as info:
        model.computeIIS()
    assert info.value.errno == VDL.ERROR_IIS_NOT_INFEASIBLE


def test_feasible_model_refused(model):
    qcp(model)
    model.update()
    model.remove(model.getConstrs()[0])
    with pytest.raises(vordalpy.VordalError) as info:
        model.computeIIS()
    assert info.value.errno == VDL.ERROR_IIS_NOT_INFEASIBLE
    model.optimize()
    assert model.Status == VDL.OPTIMAL


def test_stopped_search_reports_an_infeasible_set_not_proven_minimal(model):
    mixed(model)
    on_event, events = terminating_at(CB.IIS, CB.IIS_CONSTRMAX)
    model.computeIIS(on_event)
    assert len(events) == 1 and model.IISMinimal == 0
    assert subsystem_status(model, members(model)) in (VDL.INFEASIBLE, VDL.INF_OR_UNBD)


@pytest.mark.parametrize("seed", range(int(os.environ.get("IIS_SEEDS", 10))))
def test_random_models_with_a_ball_give_irreducible_subsystems(env, seed):
    rng = random.Random(f"iis-ball-{seed}")
    m = vordalpy.Model("m", env)
    integer = rng.random() < 0.5
    x = [m.addVar(lb=rng.choice([-3, -INF]), ub=rng.choice([3, INF]), vtype=VDL.INTEGER if integer else VDL.CONTINUOUS)
         for _ in range(3)]
    m.addConstr(vordalpy.quicksum(v * v for v in x) <= rng.uniform(0.5, 4))
    for _ in range(rng.randint(2, 4)):
        coeffs = [rng.randint(-2, 2) for _ in x]
        m.addConstr(vordalpy.LinExpr(coeffs, x) >= rng.uniform(1, 5))
    m.optimize()
    if m.Status not in (VDL.INFEASIBLE, VDL.INF_OR_UNBD):
        pytest.skip("feasible draw")
    m.computeIIS()
    assert m.IISMinimal == 1
    assert_irreducible(m, members(m))
