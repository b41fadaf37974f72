"""Tuning a model of every class that SCIP solves: the trials run on SCIP
through its parameter table, the results are the library's own parameters,
and a model solved with any of them has the optimum it had before."""
import pytest

import vordalpy
from model_classes_support import general_unbounded, miqcp, miqp, nonconvex, nonconvex_objective, qcp, socp, sos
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


def test_several_objectives_still_refused_on_scip(model):
    x, y = model.addVar(ub=4), model.addVar(ub=4)
    model.addConstr(x * x + y * y <= 9)
    model.setObjectiveN(x, 0, priority=1)
    model.setObjectiveN(y, 1)
    with pytest.raises(vordalpy.VordalError) as info:
        model.tune()
    assert info.value.errno == VDL.ERROR_NOT_SUPPORTED and "Multiple objectives" in info.value.message
