"""Solution quality attributes: violations, residuals and their positions,
measured on the last solution against the stored model."""
import pytest

from solve_support import (ERROR_DATA_NOT_AVAILABLE, OPTIMAL, build, call, dbl, error_of, models, set_param,
                           solve, values)  # noqa: F401  (models: fixture)
from store_support import LibraryError

# Measures with a scaled twin (%s: "" or "S"), measures without, and MaxVio.
SCALED = ["Bound%sVio", "Constr%sVio", "Constr%sResidual", "Dual%sVio", "Dual%sResidual"]
QUALITY = ([form % s + t for form in SCALED for s in ("", "S") for t in ("", "Index", "Sum")]
           + [base + "Vio" + t for base in ("Compl", "Int") for t in ("", "Index", "Sum")] + ["MaxVio"])


def read(model, name):
    return call(model, "VDLgetintattr" if name.endswith("Index") else "VDLgetdblattr", model, name.encode())


def quality(model, names=QUALITY):
    return {name: read(model, name) for name in names}


def test_only_a_current_solution_has_quality(models):
    m = models([1.0, 1.0], [({0: 1.0, 1: 1.0}, ">", 1.0)])
    assert len(QUALITY) == 37
    for name in QUALITY:
        with pytest.raises(LibraryError) as info:
            read(m, name)
        assert info.value.code == ERROR_DATA_NOT_AVAILABLE
    assert solve(m) == OPTIMAL
    quality(m)
    call(m, "VDLsetdblattrelement", m, b"UB", 0, 5.0)
    call(m, "VDLupdatemodel", m)
    assert error_of("VDLgetdblattr", m, b"BoundVio") == ERROR_DATA_NOT_AVAILABLE


@pytest.mark.parametrize("sense", [1, -1])
def test_vertex_solution_has_no_violation(env, sense):
    # One row of each kind, a range row, bounds on both sides, some active.
    m = build(env, [1.0 * sense, 2.0 * sense, -1.0 * sense],
              [({0: 1.0, 1: 1.0}, ">", 2.0), ({0: 1.0, 2: 1.0}, "<", 4.0), ({1: 1.0, 2: -1.0}, "=", 0.5),
               ({0: 1.0, 1: -1.0}, "R", (-1.0, 1.0))], lb=[0.0, -1.0, 0.0], ub=[1.5, 10.0, 3.0])
    assert solve(m) == OPTIMAL
    got = quality(m)
    assert {n: v for n, v in got.items() if "Residual" not in n} == {
        n: -1 if n.endswith("Index") else 0.0 for n in QUALITY if "Residual" not in n}
    assert max(v for n, v in got.items() if "Residual" in n and not n.endswith("Index")) < 1e-12
    call(m, "VDLfreemodel", m)


def dual_reference(obj, rows, q, x, pi, rc):
    """Complementarity and dual residual of min c'x + x'Qx, Ax >= b, x >= 0,
    with dual values of the right signs: (largest, position, sum) each."""
    n = len(obj)
    activity = [sum(a * x[j] for j, a in terms.items()) for terms, _, _ in rows]
    products = [rc[j] * x[j] for j in range(n)] + [pi[i] * (activity[i] - rows[i][2]) for i in range(len(rows))]
    gradient = list(obj)
    for i, j, v in q:
        gradient[i] += v * x[j]
        gradient[j] += v * x[i]
    for (terms, _, _), p in zip(rows, pi):
        for j, a in terms.items():
            gradient[j] -= a * p
    residuals = [abs(g - r) for g, r in zip(gradient, rc)]
    return {name: (max(v), v.index(max(v)), sum(v)) for name, v in (("ComplVio", products),
                                                                     ("DualResidual", residuals))}


@pytest.mark.parametrize("q, params", [
    ((), {"Method": 2, "Crossover": 0, "Presolve": 0}),  # interior point: complementarity is left over
    (((0, 0, 1.0), (0, 1, 1.0), (1, 1, 1.5)), {}),
])
def test_dual_measures_of_inexact_solutions(models, q, params):
    obj = [1.0, 1.0, 3.0]
    rows = [({0: 1.0, 1: 1.0}, ">", 2.0), ({0: 1.0, 2: 2.0}, ">", 1.0), ({1: 3.0, 2: 1.0}, ">", 1.5)]
    m = models(obj, rows, q=q)
    for name, value in params.items():
        set_param(m, name, value)
    assert solve(m) == OPTIMAL
    expected = dual_reference(obj, rows, q, values(m, "X"), values(m, "Pi"), values(m, "RC"))
    assert any(e[0] > 0 for e in expected.values())
    for name, (largest, position, total) in expected.items():
        assert dbl(m, name) == pytest.approx(largest, rel=1e-6, abs=1e-18)
        assert dbl(m, name + "Sum") == pytest.approx(total, rel=1e-6, abs=1e-18)
        if largest > 0:
            assert read(m, name + "Index") == position
    assert quality(m, ["DualVio", "DualVioIndex", "ConstrVio", "BoundVio"]) == {
        "DualVio": 0.0, "DualVioIndex": -1, "ConstrVio": 0.0, "BoundVio": 0.0}


def test_integer_solution(models):
    # y integer with a loose integrality tolerance may stop at a fraction of
    # it; s semi-continuous in [2, 5] sits at 0, which is no bound violation.
    m = models([0.0, -1.0, 1.0], [({1: 10.0}, "<", 9.5), ({2: 1.0, 0: 1.0}, ">", 0.0)],
               lb=[0.0, 0.0, 2.0], ub=[1e100, 1.0, 5.0], vtype=b"CIS")
    set_param(m, "IntFeasTol", 0.1)
    assert solve(m) == OPTIMAL
    x = values(m, "X")
    assert x[2] == 0.0
    fraction = abs(x[1] - round(x[1]))
    assert quality(m, ["IntVio", "IntVioIndex", "IntVioSum", "BoundVio", "MaxVio"]) == pytest.approx({
        "IntVio": fraction, "IntVioIndex": 1 if fraction else -1, "IntVioSum": fraction, "BoundVio": 0.0,
        "MaxVio": fraction})
    for name in ("DualVio", "DualSResidual", "ComplVio"):
        assert error_of("VDLgetdblattr", m, name.encode()) == ERROR_DATA_NOT_AVAILABLE


def test_quality_is_measured_on_the_model_as_solved(models):
    # Measured on first read: edits still pending then, and updates that
    # keep the solution (a name), leave the measures those of the solve.
    m = models([1.0], [({0: 1.0}, ">", 1.0)], lb=[0.0], ub=[10.0])
    assert solve(m) == OPTIMAL
    call(m, "VDLsetdblattrelement", m, b"UB", 0, 0.5)
    assert quality(m, ["BoundVio", "ConstrVio", "MaxVio"]) == {"BoundVio": 0.0, "ConstrVio": 0.0, "MaxVio": 0.0}
    call(m, "VDLupdatemodel", m)
    assert error_of("VDLgetdblattr", m, b"MaxVio") == ERROR_DATA_NOT_AVAILABLE
    call(m, "VDLsetdblattrelement", m, b"UB", 0, 10.0)
    call(m, "VDLupdatemodel", m)
    assert solve(m) == OPTIMAL
    call(m, "VDLsetstrattrelement", m, b"VarName", 0, b"x")
    call(m, "VDLupdatemodel", m)
    assert quality(m, ["BoundVio", "MaxVio"]) == {"BoundVio": 0.0, "MaxVio": 0.0}
