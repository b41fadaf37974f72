"""The callback protocol during a solve: events delivered on the calling
thread with the registered model, values from VDLcbget, solutions handed in,
callback data valid only during its event, and stopping a solve."""
import os
import signal
import threading
import time

import pytest

from solve_support import (INTERRUPTED, OPTIMAL, bridge, call, dbl, models, set_param, solve, solve_with_callback,
                           values)  # noqa: F401  (models: fixture)
from solve_support import KNAPSACK, market_split
from vordalpy import VDL

CB = VDL.Callback
POLLING, SIMPLEX, MIP, MIPSOL, MESSAGE = CB.POLLING, CB.SIMPLEX, CB.MIP, CB.MIPSOL, CB.MESSAGE
MIPSOL_SOL, MIPSOL_OBJ, MIPSOL_SOLCNT = CB.MIPSOL_SOL, CB.MIPSOL_OBJ, CB.MIPSOL_SOLCNT
MIP_OBJBST, MIP_NODCNT, SPX_ITRCNT = CB.MIP_OBJBST, CB.MIP_NODCNT, CB.SPX_ITRCNT
MSG_STRING, RUNTIME = CB.MSG_STRING, CB.RUNTIME
ERROR_CALLBACK, ERROR_NOT_SUPPORTED = VDL.ERROR_CALLBACK, VDL.ERROR_NOT_SUPPORTED
OPTIMIZATION_IN_PROGRESS = VDL.ERROR_OPTIMIZATION_IN_PROGRESS


def cbget(cbdata, where, what, n=0):
    code, value = bridge.VDLcbget(cbdata, where, what, n)
    assert code == 0, (where, what, code)
    return value


def test_incumbents_recorded_on_the_calling_thread(models):
    m = market_split(models, 3, seed=7)
    n = call(m, "VDLgetintattr", m, b"NumVars")
    obj = values(m, "Obj")
    seen = {"threads": set(), "incumbents": [], "wheres": set(), "messages": []}

    def on_event(cbdata, where):
        seen["threads"].add(threading.get_ident())
        seen["wheres"].add(where)
        assert cbget(cbdata, where, RUNTIME) >= 0.0
        if where == MIPSOL:
            x = cbget(cbdata, where, MIPSOL_SOL, n)
            seen["incumbents"].append((cbget(cbdata, where, MIPSOL_OBJ), x, cbget(cbdata, where, MIPSOL_SOLCNT)))
        elif where == MESSAGE:
            seen["messages"].append(cbget(cbdata, where, MSG_STRING))
        elif where == MIP:
            assert cbget(cbdata, where, MIP_NODCNT) >= 0

    set_param(m, "OutputFlag", 1)
    set_param(m, "LogToConsole", 0)
    assert solve_with_callback(m, on_event) == OPTIMAL
    assert seen["threads"] == {threading.get_ident()}
    assert {MIP, MIPSOL, MESSAGE, POLLING} <= seen["wheres"]
    assert seen["messages"] and all(isinstance(t, bytes) for t in seen["messages"])
    incumbents = seen["incumbents"]
    assert incumbents
    for objective, x, count in incumbents:
        assert len(x) == n
        assert objective == pytest.approx(sum(c * v for c, v in zip(obj, x)), abs=1e-6)
    # SCIP, which solves a MIP with a callback, shows every new solution,
    # improving or not; the pool keeps the best of them.
    counts = [c for _, _, c in incumbents]
    assert counts[0] == 1 and all(0 <= b - a <= 1 for a, b in zip(counts, counts[1:]))
    assert min(o for o, _, _ in incumbents) == pytest.approx(dbl(m, "ObjVal"), abs=1e-6)
    assert call(m, "VDLgetintattr", m, b"SolCount") <= len(incumbents)


def test_simplex_progress_and_stale_callback_data(models):
    m = models([3.0, 5.0], [({0: 1.0}, "<", 4.0), ({1: 2.0}, "<", 12.0), ({0: 3.0, 1: 2.0}, "<", 18.0)], sense=-1)
    set_param(m, "Presolve", 0)
    kept = []

    def on_event(cbdata, where):
        if where == SIMPLEX:
            assert cbget(cbdata, where, SPX_ITRCNT) >= 0
            kept.append(cbdata)
        # asking for an item of another event is refused
        assert bridge.VDLcbget(cbdata, where, MIPSOL_OBJ, 0)[0] != 0

    assert solve_with_callback(m, on_event) == OPTIMAL
    assert kept
    assert bridge.VDLcbget(kept[0], SIMPLEX, SPX_ITRCNT, 0)[0] != 0  # the event is over


def test_solutions_handed_in_from_a_callback(models):
    m = models(**KNAPSACK)
    results = []

    def on_event(cbdata, where):
        if where == MIP and not results:
            results.append(bridge.VDLcbsolution(cbdata, [1.0, 1.0, 1.0]))  # infeasible
            results.append(bridge.VDLcbsolution(cbdata, [1.0, 1.0, 0.0]))
        if where == MESSAGE and len(results) == 2:
            results.append(bridge.VDLcbsolution(cbdata, [1.0, 1.0, 0.0]))
            results.append(bridge.VDLcbcut(cbdata, 1, [0], [1.0], ord("<"), 1.0))

    set_param(m, "Presolve", 0)
    set_param(m, "OutputFlag", 1)
    set_param(m, "LogToConsole", 0)
    assert solve_with_callback(m, on_event) == OPTIMAL
    assert results[0] == (0, 1e100) and results[1] == (0, pytest.approx(9.0))
    assert results[2][0] == ERROR_CALLBACK and results[3] == ERROR_CALLBACK  # cuts in MIPNODE events only
    assert dbl(m, "ObjVal") == pytest.approx(9.0)


def test_terminate_from_another_thread_stops_a_long_solve(models):
    m = market_split(models, 4)
    set_param(m, "TimeLimit", 60.0)
    stopper = threading.Timer(0.3, bridge.VDLterminate, (m,))
    stopper.start()
    started = time.monotonic()
    try:
        assert solve(m) == INTERRUPTED
    finally:
        stopper.cancel()
    assert time.monotonic() - started < 10.0
    # the request does not outlive the solve it stopped
    small = models(**KNAPSACK)
    assert solve(small) == OPTIMAL


def test_terminate_from_a_callback(models):
    m = market_split(models, 4)
    set_param(m, "TimeLimit", 60.0)

    def on_event(cbdata, where):
        if where == MIP:
            bridge.VDLterminate(m)

    assert solve_with_callback(m, on_event) == INTERRUPTED
    assert dbl(m, "Runtime") < 10.0


def test_callback_registration_checks(models):
    m = models([1.0])
    stub = bridge.VDLsetcallbackfunc  # any object that is not a capsule
    with pytest.raises(TypeError):
        bridge.VDLsetcallbackfunc(m, stub, None)
    assert bridge.VDLsetcallbackfunc(None, None, None) != 0
    bridge.VDLterminate(None)  # ignored


@pytest.fixture
def interpreter_sigint():
    """The interpreter's own Ctrl-C handling, whatever the process was
    started with (a shell's background job inherits SIGINT ignored)."""
    started_with = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, started_with)


def test_ctrl_c_stops_a_solve_after_setsignal(models, interpreter_sigint):
    m = market_split(models, 4)
    set_param(m, "TimeLimit", 60.0)
    assert bridge.VDLsetsignal(m) == 0
    handler = signal.getsignal(signal.SIGINT)
    interrupt = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    interrupt.start()
    try:
        assert solve(m) == INTERRUPTED
    finally:
        interrupt.cancel()
    assert signal.getsignal(signal.SIGINT) is handler
    # The interpreter's own handling is back.  raise_signal delivers to this
    # thread: a process-wide kill may land on an engine's worker thread,
    # whose Python-side handling the interpreter can put off past the test.
    with pytest.raises(KeyboardInterrupt):
        signal.raise_signal(signal.SIGINT)


def test_model_in_use_while_another_thread_solves(models):
    m = market_split(models, 4)
    set_param(m, "TimeLimit", 60.0)
    outcome = []
    solver = threading.Thread(target=lambda: outcome.append(bridge.VDLoptimize(m)))
    solver.start()
    deadline = time.monotonic() + 10.0
    while bridge.VDLupdatemodel(m) != OPTIMIZATION_IN_PROGRESS and time.monotonic() < deadline:
        time.sleep(0.01)
    try:
        for fn in ("VDLupdatemodel", "VDLfreemodel", "VDLoptimize", "VDLcomputeIIS", "VDLtunemodel"):
            assert getattr(bridge, fn)(m) == OPTIMIZATION_IN_PROGRESS, fn
        assert bridge.VDLreset(m, 0) == OPTIMIZATION_IN_PROGRESS
        assert bridge.VDLoptimizebatch(m)[0] == OPTIMIZATION_IN_PROGRESS
    finally:
        bridge.VDLterminate(m)
        solver.join()
    assert outcome == [0] and call(m, "VDLgetintattr", m, b"Status") == INTERRUPTED
