"""Tuning a model of every class that SCIP solves, and models with several
objectives on either engine: the trials run on SCIP through its parameter
table (a multi-objective model's through its whole hierarchical solve), the
results are the library's own parameters, and a model solved with any of
them has the optimum it had before."""
import pytest

import vordalpy
from model_classes_support import general_unbounded, lp, milp, miqcp, miqp, nonconvex, nonconvex_objective, qcp, socp, sos
from vordalpy import VDL

TUNED = ("Presolve", "Heuristics", "Symmetry")


@pytest.mark.parametrize("build", [qcp, socp, miqp, miqcp, nonconvex, nonconvex_objective, general_unbounded, sos],
                         ids=lambda b: b.__name__)
def test_tuned_settings_are_library_parameters_and_keep_the_optimum(env, build):
    m = vordalpy.Model("m", env)
    first, _ = build(m)
    m.setObjective(first)
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    optimum = m.ObjVal
    m.Params.TuneTimeLimit = 10
    m.tune()
    count = m.TuneResultCount
    assert count >= 1
    settings = set()
    for k in range(count):
        m.resetParams()
        m.Params.OutputFlag = 0
        m.getTuneResult(k)
        settings.add(tuple(m.getParamInfo(name)[2] for name in TUNED))
        m.optimize()
        assert m.Status == VDL.OPTIMAL and m.ObjVal == pytest.approx(optimum, abs=1e-4, rel=1e-4)
    assert len(settings) == count  # each result sets the library's parameters its own way


def objective_values(m):
    values = []
    for k in range(m.NumObj):
        m.Params.ObjNumber = k
        values.append(m.ObjNVal)
    return values


@pytest.mark.parametrize("build", [lp, milp, miqcp, miqp], ids=lambda b: b.__name__)
def test_several_objectives_tuned_by_the_whole_hierarchical_solve(env, build):
    # lp and milp levels run on HiGHS, miqcp and miqp (a quadratic level) on SCIP
    m = vordalpy.Model("m", env)
    first, second = build(m)
    m.setObjective(first)  # objective 0 may be quadratic
    m.setObjectiveN(second, 1, priority=0)
    m.update()
    m.Params.ObjNumber = 0
    m.ObjNPriority = 1
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    hierarchical = objective_values(m)
    m.Params.TuneTimeLimit = 10
    m.tune()
    assert m.TuneResultCount >= 1
    for k in range(m.TuneResultCount):
        m.resetParams()
        m.Params.OutputFlag = 0
        m.getTuneResult(k)
        m.optimize()
        assert m.Status == VDL.OPTIMAL
        assert objective_values(m) == pytest.approx(hierarchical, abs=1e-4, rel=1e-4)
