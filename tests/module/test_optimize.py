"""Solving through Model: hand-solved LP, MILP and QP results, statuses,
the callback protocol of optimize and computeIIS, infeasibility analysis,
tuning, reset, the per-solve environments, stopping a solve and the busy
model that refuses to change while it is solved."""
import threading
import time

import pytest

import vordalpy
from model_support import add_var
from optimize_support import (INFEASIBLE, KNAPSACK, LP, MILP, NONCONVEX, QP, UNBOUNDED, VDL, bridge, make, raises)  # noqa: F401
from solve_support import Recorder, address

MODELMAP = vars(vordalpy)["__modelmap"]


def values(model, name, elements):
    return model.getAttr(name, elements)


# ----------------------------------------------------------- hand-solved

def test_lp_primal_dual_and_basis(make):
    m = make.lp(LP)
    assert m.optimize() is None
    x, c = m.getVars(), m.getConstrs()
    assert m.Status == VDL.OPTIMAL and m.SolCount == 1
    assert m.ObjVal == pytest.approx(36.0)
    assert values(m, "X", x) == pytest.approx([2.0, 6.0])
    assert values(m, "RC", x) == pytest.approx([0.0, 0.0])
    assert values(m, "Pi", c) == pytest.approx([0.0, 1.5, 1.0])
    assert values(m, "Slack", c) == pytest.approx([2.0, 0.0, 0.0])
    assert values(m, "VBasis", x) == [VDL.BASIC, VDL.BASIC]
    assert values(m, "CBasis", c) == [VDL.BASIC, VDL.NONBASIC_LOWER, VDL.NONBASIC_LOWER]
    assert x[1].X == pytest.approx(6.0) and c[2].Pi == pytest.approx(1.0)


def test_milp_solution_bound_and_gap(make):
    m = make.lp(MILP)
    m.optimize()
    assert m.Status == VDL.OPTIMAL and m.IsMIP == 1 and m.SolCount >= 1
    assert m.ObjVal == pytest.approx(20.0)
    assert m.ObjBound == pytest.approx(20.0, abs=1e-6)
    assert m.MIPGap == pytest.approx(0.0, abs=1e-6)
    assert values(m, "X", m.getVars()) == pytest.approx([4.0, 0.0])
    assert values(m, "Slack", m.getConstrs()) == pytest.approx([0.0, 2.0])


def test_convex_qp_primal_and_dual(make):
    m = make.lp(QP)
    m.optimize()
    assert m.Status == VDL.OPTIMAL and m.IsQP == 1
    assert m.ObjVal == pytest.approx(-4.5, abs=1e-6)
    assert values(m, "X", m.getVars()) == pytest.approx([0.5, 1.5], abs=1e-6)
    assert values(m, "Pi", m.getConstrs()) == pytest.approx([-1.0], abs=1e-6)
    assert values(m, "Slack", m.getConstrs()) == pytest.approx([0.0], abs=1e-6)


@pytest.mark.parametrize("text, statuses", [(INFEASIBLE, {VDL.INFEASIBLE}),
                                            (UNBOUNDED, {VDL.UNBOUNDED, VDL.INF_OR_UNBD})],
                         ids=["infeasible", "unbounded"])
def test_statuses_without_a_solution(make, text, statuses):
    m = make.lp(text)
    m.optimize()
    assert m.Status in statuses and m.SolCount == 0
    with pytest.raises(AttributeError):
        m.ObjVal


@pytest.mark.parametrize("nonconvex", [0, 1])
def test_nonconvex_objective_is_refused(make, nonconvex):
    m = make.refused(nonconvex)
    assert "PSD" in raises(VDL.ERROR_Q_NOT_PSD, m.optimize)


def test_optimize_applies_pending_changes_first(make):
    m = make.lp(LP)
    x = m.getVars()[0]
    x.UB = 1.0
    extra = add_var(m, "z", ub=2.0)
    m.setAttr("Obj", [extra], [1.0])
    m.optimize()
    assert m.ObjVal == pytest.approx(3.0 + 30.0 + 2.0)
    assert extra.index == 2 and extra.X == pytest.approx(2.0)


# ---------------------------------------------------- callback protocol

def test_callback_state_and_map_entry(make):
    m = make.lp(KNAPSACK)
    key = bridge.handlekey(m._cmodel)
    assert key == address(m._cmodel)
    wheres = []
    m.optimize(lambda model, where: wheres.append(where))
    assert wheres and isinstance(m._callback, vordalpy.CallbackClass)
    assert m._callback._n == 3
    assert key in MODELMAP and MODELMAP[key] is None
    m.optimize()
    assert m._callback is None and MODELMAP[key] is None


@pytest.mark.parametrize("callback", [print, str.upper, "text", object(), (lambda: None).__call__],
                         ids=["builtin", "method descriptor", "text", "object", "bound method"])
def test_callback_must_be_a_plain_function(make, callback):
    m = make.lp(LP)
    x = m.getVars()[0]
    x.UB = 1.0
    assert raises(-1, m.optimize, callback) == "Callback argument must be a function"
    assert m._callback is None
    assert m.Status == VDL.LOADED  # updated, not solved
    assert x.UB == 1.0


def test_failed_solve_with_callback_reports_and_unregisters(make):
    m = make.refused()
    message = raises(VDL.ERROR_Q_NOT_PSD, m.optimize, lambda model, where: None)
    assert message == bridge.VDLgetmerrormsg(m._cmodel).decode() and "PSD" in message
    # Made solvable, the model is solved with the entry point directly: were
    # it still registered, the recorder would hear the log's MESSAGE events.
    assert bridge.VDLsetobjective(m._cmodel, 1, 0.0, 1, [0], [1.0], 0, None, None, None) == 0
    m.update()
    m.Params.OutputFlag = 1
    m.Params.LogToConsole = 0
    heard = []
    key = bridge.handlekey(m._cmodel)
    MODELMAP[key] = Recorder(m._cmodel, lambda cbdata, where: heard.append(where))
    try:
        assert bridge.VDLoptimize(m._cmodel) == 0
    finally:
        MODELMAP[key] = None
    assert m.Status == VDL.OPTIMAL and heard == []


@pytest.mark.parametrize("text, raised", [(KNAPSACK, VDL.ERROR_INVALID_ARGUMENT), (NONCONVEX, VDL.ERROR_Q_NOT_PSD)],
                         ids=["solved", "failed"])
def test_failed_callback_removal_is_raised(make, monkeypatch, text, raised):
    """A removal that fails is reported; a failed solve's own error wins."""
    m = make.refused() if text is NONCONVEX else make.lp(text)
    register = bridge.VDLsetcallbackfunc

    def refuse_removal(cmodel, entry, usrdata):
        return VDL.ERROR_INVALID_ARGUMENT if entry is None else register(cmodel, entry, usrdata)

    monkeypatch.setattr(bridge, "VDLsetcallbackfunc", refuse_removal)
    raises(raised, m.optimize, lambda model, where: None)
    monkeypatch.undo()
    assert bridge.VDLsetcallbackfunc(m._cmodel, None, None) == 0


# -------------------------------------------------------- IIS analysis

def test_iis_of_an_infeasible_model(make):
    m = make.lp(INFEASIBLE)
    wheres = []
    m.computeIIS(lambda model, where: wheres.append(where))
    assert m.IISMinimal == 1
    assert values(m, "IISConstr", m.getConstrs()) == [1, 1, 0]
    assert values(m, "IISLB", m.getVars()) == [0, 0]
    assert values(m, "IISUB", m.getVars()) == [0, 0]
    assert isinstance(m._callback, vordalpy.CallbackClass)
    assert MODELMAP[bridge.handlekey(m._cmodel)] is None


def test_iis_of_a_feasible_model_is_refused(make):
    m = make.lp(LP)
    raises(VDL.ERROR_IIS_NOT_INFEASIBLE, m.computeIIS)


# ------------------------------------------------ tuning and reset

def test_tuning_results_load_into_the_parameters(make):
    m = make.lp(KNAPSACK)
    m.Params.TuneTimeLimit = 5.0
    assert m.tune() is None
    count = m.TuneResultCount
    assert count >= 1
    m.getTuneResult(0.9)  # truncated to 0
    m.optimize()
    assert m.ObjVal == pytest.approx(9.0)
    with pytest.raises(TypeError, match="an integer is required"):
        m.getTuneResult("0")
    with pytest.raises(OverflowError):
        m.getTuneResult(2 ** 40)
    raises(VDL.ERROR_INVALID_ARGUMENT, m.getTuneResult, count)


@pytest.mark.parametrize("clearall, suffix, starts_kept", [(0, "", True), (False, "", True),
                                                          (1, " including additional information", False),
                                                          (True, " including additional information", False)])
def test_reset_logs_and_discards(make, capsys, clearall, suffix, starts_kept):
    m = make.lp(KNAPSACK)
    m.optimize()
    x = m.getVars()
    m.setAttr("Start", x, [1.0, 1.0, 0.0])
    m.update()
    m.Params.OutputFlag = 1
    capsys.readouterr()
    assert m.reset(clearall) is None
    assert capsys.readouterr().out == "Discarded solution information" + suffix + "\n"
    assert m.Status == VDL.LOADED and m.SolCount == 0
    assert values(m, "Start", x) == ([1.0, 1.0, 0.0] if starts_kept else [VDL.UNDEFINED] * 3)


def test_reset_of_a_disposed_model(make):
    m = make.lp(LP)
    m.dispose()
    assert raises(0, m.reset) == "Model has already been freed"


# ------------------------------------------------ per-solve environments

@pytest.mark.parametrize("get, discard", [("getConcurrentEnv", "discardConcurrentEnvs"),
                                          ("getMultiobjEnv", "discardMultiobjEnvs")])
def test_per_solve_environments(make, get, discard):
    m = make.lp(LP)
    assert raises(-1, getattr(m, get), -1) == "Environment number must be non-negative"
    first, again = getattr(m, get)(0), getattr(m, get)(0)
    assert isinstance(first, vordalpy.Env) and first is not again and not first._user
    first.setParam("Threads", 2)
    again.dispose()  # frees nothing: the model owns the environment
    assert again._cenv is not None and again._getParamInfo("Threads")[2] == 2
    assert getattr(m, discard)() is None
    assert first._cenv is None and again._cenv is None
    with pytest.raises(vordalpy.VordalError):
        first.setParam("Threads", 1)
    kept = getattr(m, get)(0)
    m.dispose()
    assert kept._cenv is None


# ---------------------------------------------------- stopping a solve

def test_terminate_from_another_thread(make):
    m = make.hard()
    stopper = threading.Timer(0.3, m.terminate)
    started = time.monotonic()
    stopper.start()
    try:
        m.optimize()  # the interpreter lock is free for the timer meanwhile
    finally:
        stopper.cancel()
    assert m.Status == VDL.INTERRUPTED and time.monotonic() - started < 10.0


def test_terminate_from_a_callback(make):
    m = make.hard()
    m.optimize(lambda model, where: model.terminate() if where == VDL.Callback.MIP else None)
    assert m.Status == VDL.INTERRUPTED and m.Runtime < 10.0


def test_terminate_outside_a_solve_does_nothing(make):
    m = make.lp(LP)
    m.terminate()
    m.optimize()
    assert m.Status == VDL.OPTIMAL
    m.dispose()
    m.terminate()


# ----------------------------------------------- a model being solved

BUSY = VDL.ERROR_OPTIMIZATION_IN_PROGRESS

# What may not happen to a model while it is solved, each leaving it intact.
CHANGES = {
    "dispose": lambda m: m.dispose(),
    "close": lambda m: m.close(),
    "update": lambda m: m.update(),
    "optimize": lambda m: m.optimize(),
    "computeIIS": lambda m: m.computeIIS(),
    "tune": lambda m: m.tune(),
    "optimizeBatch": lambda m: m.optimizeBatch(),
    "reset": lambda m: m.reset(),
    "remove": lambda m: m.remove(m.getVars()[0]),
    "model attribute": lambda m: setattr(m, "ModelSense", -1),
    "element attribute": lambda m: setattr(m.getVars()[0], "UB", 0.0),
    "attribute list": lambda m: m.setAttr("UB", m.getVars(), [0.0] * len(m.getVars())),
}


def attempt_all(model):
    """Each change's errno and message, or None when it went through."""
    outcome = {}
    for name, change in CHANGES.items():
        try:
            change(model)
            outcome[name] = None
        except vordalpy.VordalError as e:
            outcome[name] = (e.errno, e.message)
    return outcome


def test_changes_from_the_callback_are_refused(make):
    m = make.lp(KNAPSACK)
    outcomes = []

    def callback(model, where):
        if not outcomes and where == VDL.Callback.MIPSOL:
            outcomes.append(attempt_all(model))

    m.optimize(callback)
    assert outcomes == [{name: (BUSY, "Optimization in progress on this model") for name in CHANGES}]
    assert m.Status == VDL.OPTIMAL and m.ObjVal == pytest.approx(9.0)
    assert values(m, "UB", m.getVars()) == [1.0, 1.0, 1.0] and m.ModelSense == -1
    assert all(v.index >= 0 for v in m.getVars())
    m.update()  # free again afterwards
    m.reset()


def test_changes_from_another_thread_are_refused(make):
    m = make.hard()
    m.getVars()  # handles built now: reading the counts is refused during the solve
    # The first callback event shows that HiGHS runs: a terminate request
    # made before the library has started the solve is not what this tests.
    running = threading.Event()
    solver = threading.Thread(target=m.optimize, args=(lambda model, where: running.set(),))
    solver.start()
    try:
        assert running.wait(10.0)
        outcome = attempt_all(m)
    finally:
        m.terminate()
        solver.join()
    assert outcome == {name: (BUSY, "Optimization in progress on this model") for name in CHANGES}
    assert m.Status == VDL.INTERRUPTED and m._cmodel is not None
    m.dispose()
    assert m._cmodel is None


def test_busy_mark_is_dropped_after_failures(make):
    m = make.refused()
    raises(VDL.ERROR_Q_NOT_PSD, m.optimize)
    raises(-1, m.optimize, print)
    raises(VDL.ERROR_Q_NOT_PSD, m.tune)
    m.update()
    m.dispose()


def test_attribute_reads_from_another_thread_are_refused_while_solving(make):
    # Results are being written by the solving thread; the solving thread's
    # own callbacks may still read.
    m = make.hard()
    seen_in_callback = []

    def callback(model, where):
        if not seen_in_callback:
            seen_in_callback.append(model.NumVars)

    solver = threading.Thread(target=m.optimize, args=(callback,))
    solver.start()
    try:
        deadline = time.monotonic() + 10.0
        while not seen_in_callback and time.monotonic() < deadline:
            time.sleep(0.01)
        with pytest.raises(AttributeError, match="Optimization in progress on this model"):
            m.NumVars
        with pytest.raises(vordalpy.VordalError, match="Optimization in progress on this model"):
            m.getAttr("LB", m.getVars())
    finally:
        m.terminate()
        solver.join()
    assert seen_in_callback == [m.NumVars]
    assert m.Status == VDL.INTERRUPTED
