"""Irreducible inconsistent subsystems: infeasible, and feasible as soon as any
one member is dropped (checked by re-solving), for LPs (HiGHS's search) and
MIPs or forced members (the deletion filter)."""
import pytest

from solve_support import (ERROR_IIS_NOT_INFEASIBLE, ERROR_NOT_SUPPORTED, INFEASIBLE, INF_OR_UNBD, OPTIMAL, build,
                           call, error_of, models, solve, values)  # noqa: F401  (models: fixture)

INF = 1e100


def iis_of(m):
    call(m, "VDLcomputeIIS", m)
    return (values(m, "IISConstr", kind="int"), values(m, "IISLB", kind="int"), values(m, "IISUB", kind="int"),
            call(m, "VDLgetintattr", m, b"IISMinimal"))


def subsystem_feasible(env, spec, rows, lbs, ubs):
    """Solves the model of `spec` keeping only the given rows and bounds."""
    n = len(spec["obj"])
    lb = [spec.get("lb", [0.0] * n)[j] if j in lbs else -INF for j in range(n)]
    ub = [spec.get("ub", [INF] * n)[j] if j in ubs else INF for j in range(n)]
    kept = [r for i, r in enumerate(spec["rows"]) if i in rows]
    m = build(env, [0.0] * n, kept, lb=lb, ub=ub, vtype=spec.get("vtype"))
    try:
        return solve(m) not in (INFEASIBLE, INF_OR_UNBD)
    finally:
        call(m, "VDLfreemodel", m)


def check_irreducible(env, spec, iis):
    constr, lb, ub = iis[:3]
    members = ([("row", i) for i, v in enumerate(constr) if v] + [("lb", j) for j, v in enumerate(lb) if v] +
               [("ub", j) for j, v in enumerate(ub) if v])
    assert members
    sets = {"row": {i for k, i in members if k == "row"}, "lb": {j for k, j in members if k == "lb"},
            "ub": {j for k, j in members if k == "ub"}}
    assert not subsystem_feasible(env, spec, sets["row"], sets["lb"], sets["ub"])
    for kind, index in members:
        smaller = {k: v - {index} if k == kind else v for k, v in sets.items()}
        assert subsystem_feasible(env, spec, smaller["row"], smaller["lb"], smaller["ub"]), (kind, index)
    return sets


LP = dict(  # rows 0-2 conflict with the upper bound of x; row 3 is harmless
    obj=[1.0, 1.0, 0.0],
    rows=[({0: 1.0, 1: 1.0}, ">", 10.0), ({1: 1.0, 2: -1.0}, "<", 2.0), ({2: 1.0}, "<", 3.0),
          ({0: 1.0, 2: 1.0}, "<", 100.0)],
    ub=[4.0, INF, INF])
MIP = dict(  # 2x + 2y = 3 has no integer solution; row 1 is harmless
    obj=[1.0, 1.0, 1.0],
    rows=[({0: 2.0, 1: 2.0}, "=", 3.0), ({0: 1.0, 2: 1.0}, "<", 5.0)],
    vtype=b"III", lb=[-5.0, -5.0, 0.0], ub=[5.0, 5.0, 5.0])


@pytest.mark.parametrize("spec, expected", [
    (LP, {"row": {0, 1, 2}, "lb": set(), "ub": {0}}),
    (MIP, {"row": {0}, "lb": set(), "ub": set()}),
], ids=["lp", "mip"])
def test_iis_is_infeasible_and_irreducible(env, models, spec, expected):
    m = models(**spec)
    assert solve(m) == INFEASIBLE
    iis = iis_of(m)
    assert iis[3] == 1
    assert check_irreducible(env, spec, iis) == expected


def test_forced_exclusion_finds_another_subsystem(env, models):
    # two separate conflicts: x >= 3 with x <= 1, and y >= 5 with y <= 2
    spec = dict(obj=[1.0, 1.0], rows=[({0: 1.0}, ">", 3.0), ({0: 1.0}, "<", 1.0), ({1: 1.0}, ">", 5.0),
                                      ({1: 1.0}, "<", 2.0)])
    m = models(**spec)
    call(m, "VDLsetintattrelement", m, b"IISConstrForce", 0, 0)
    call(m, "VDLupdatemodel", m)
    constr, lb, ub, minimal = iis_of(m)
    assert constr == [0, 0, 1, 1] and minimal == 1
    check_irreducible(env, spec, (constr, lb, ub))


def test_feasible_model_refused(models):
    m = models([1.0], [({0: 1.0}, "<", 1.0)])
    assert error_of("VDLcomputeIIS", m) == ERROR_IIS_NOT_INFEASIBLE
    assert solve(m) == OPTIMAL


def test_feasible_quadratic_model_refused(models):
    # quadratic rows go to the filter over every element kind, which finds x = 0
    m = models([1.0])
    call(m, "VDLaddqconstr", m, 0, None, None, 1, [0], [0], [1.0], b"<", 1.0, b"q")
    call(m, "VDLupdatemodel", m)
    assert error_of("VDLcomputeIIS", m) == ERROR_IIS_NOT_INFEASIBLE
