"""Tuning, batch requests on the default batch store, per-solve environments
and reset."""
import json
import time

import pytest

from solve_support import (OPTIMAL, bridge, call, error_of, models, set_param, solve,
                           values)  # noqa: F401  (models: fixture)
from solve_support import KNAPSACK
from vordalpy import VDL

ERROR_INVALID_ARGUMENT = VDL.ERROR_INVALID_ARGUMENT
ERROR_UNKNOWN_ATTRIBUTE = VDL.ERROR_UNKNOWN_ATTRIBUTE
ERROR_DATA_NOT_AVAILABLE = VDL.ERROR_DATA_NOT_AVAILABLE
BATCH_SUBMITTED, BATCH_FAILED, BATCH_COMPLETED = VDL.BATCH_SUBMITTED, VDL.BATCH_FAILED, VDL.BATCH_COMPLETED
LP = dict(obj=[3.0, 5.0], rows=[({0: 1.0}, "<", 4.0), ({1: 2.0}, "<", 12.0), ({0: 3.0, 1: 2.0}, "<", 18.0)], sense=-1)


# ---------------------------------------------------------------- tuning

@pytest.mark.parametrize("spec", [LP, KNAPSACK], ids=["lp", "mip"])
def test_tuning_keeps_loadable_results(models, spec):
    m = models(**spec)
    set_param(m, "TuneTimeLimit", 5.0)
    call(m, "VDLtunemodel", m)
    count = call(m, "VDLgetintattr", m, b"TuneResultCount")
    assert count >= 1
    call(m, "VDLgettuneresult", m, count - 1)
    assert solve(m) == OPTIMAL
    assert error_of("VDLgettuneresult", m, count) == ERROR_INVALID_ARGUMENT


def test_tuning_honours_result_cap_and_fixed_parameters(models):
    m = models(**LP)
    env = bridge.VDLgetenv(m)
    set_param(m, "TuneResults", 0)
    call(m, "VDLtunemodel", m)
    assert call(m, "VDLgetintattr", m, b"TuneResultCount") == 0
    for name in (b"Method", b"Presolve"):
        assert bridge.VDLfixtuneparam(env, name) == 0
    set_param(m, "TuneResults", -1)
    call(m, "VDLtunemodel", m)
    assert call(m, "VDLgetintattr", m, b"TuneResultCount") == 1  # only the current settings remain
    call(m, "VDLgettuneresult", m, 0)
    assert call(None, "VDLgetintparaminfo", env, b"Method")[0] == -1


# ----------------------------------------------------------------- batches

def batch_attr(batch, name):
    code, flags = bridge.VDLgetbatchattrflags(batch, name)
    assert code == 0 and flags & 0x10
    getter = bridge.VDLgetbatchintattr if flags & 0xF == 1 else bridge.VDLgetbatchstrattr
    code, value = getter(batch, name)
    assert code == 0
    return value


def opened(env, batch_id):
    """The batch handle of the request, once a worker has finished it."""
    code, batch = bridge.VDLgetbatch(env, batch_id)
    assert code == 0
    deadline = time.monotonic() + 60
    while batch_attr(batch, b"BatchStatus") == BATCH_SUBMITTED:
        assert time.monotonic() < deadline
        time.sleep(0.05)
        assert bridge.VDLupdatebatch(batch) == 0
    return batch


def test_batch_request_solved_and_collected(env, models):
    m = models(**LP)
    code, batch_id = bridge.VDLoptimizebatch(m)
    assert code == 0 and len(batch_id) == 36
    assert call(m, "VDLgetintattr", m, b"Status") == 1  # the model's own results are untouched
    batch = opened(env, batch_id)
    assert batch_attr(batch, b"batchstatus") == BATCH_COMPLETED
    assert batch_attr(batch, b"BatchID") == batch_id
    assert batch_attr(batch, b"BATCHERRORCODE") == 0
    code, text = bridge.VDLgetbatchjsonsolution(batch)
    solution = json.loads(text)
    assert solution["SolutionInfo"]["ObjVal"] == pytest.approx(36.0)
    assert [v["X"] for v in solution["Vars"]] == pytest.approx([2.0, 6.0])
    assert bridge.VDLgetbatchattrflags(batch, b"Nonsense")[0] == ERROR_UNKNOWN_ATTRIBUTE
    assert bridge.VDLgeterrormsg(bridge.VDLgetbatchenv(batch))
    assert bridge.VDLabortbatch(batch) == ERROR_INVALID_ARGUMENT  # already completed
    names = [bridge.VDLgetbatchattrname(env, i)[1] for i in range(bridge.VDLgetnumbatchattributes(env))]
    assert names == [b"BatchErrorCode", b"BatchErrorMessage", b"BatchID", b"BatchStatus"]

    assert bridge.VDLdiscardbatch(batch) == 0
    assert bridge.VDLgetbatchjsonsolution(batch)[0] != 0
    assert bridge.VDLgetbatch(env, batch_id)[0] == ERROR_INVALID_ARGUMENT
    assert bridge.VDLfreebatch(batch) == 0
    assert bridge.VDLgetbatchintattr(batch, b"BatchStatus")[0] != 0  # freed handle refused


def test_failed_batch_request_reports_its_error(env, models):
    m = models([0.0, 0.0], q=[(0, 1, 1.0)])  # not convex, refused under NonConvex 0
    set_param(m, "NonConvex", 0)
    code, batch_id = bridge.VDLoptimizebatch(m)
    assert code == 0
    batch = opened(env, batch_id)
    assert batch_attr(batch, b"BatchStatus") == BATCH_FAILED
    assert batch_attr(batch, b"BatchErrorCode") == 10020
    assert b"not PSD" in batch_attr(batch, b"BatchErrorMessage")
    assert bridge.VDLgetbatchjsonsolution(batch)[0] == ERROR_DATA_NOT_AVAILABLE
    assert bridge.VDLretrybatch(batch) == 0
    bridge.VDLfreebatch(batch)
    batch = opened(env, batch_id)
    assert batch_attr(batch, b"BatchStatus") == BATCH_FAILED
    bridge.VDLfreebatch(batch)


def test_batch_solution_written_to_a_file(env, models, tmp_path):
    m = models(**KNAPSACK)
    batch = opened(env, bridge.VDLoptimizebatch(m)[1])
    path = tmp_path / "solution.json"
    assert bridge.VDLwritebatchjsonsolution(batch, str(path).encode()) == 0
    assert json.loads(path.read_text())["SolutionInfo"]["ObjVal"] == pytest.approx(9.0)
    assert bridge.VDLwritebatchjsonsolution(batch, str(tmp_path / "no" / "x.json").encode()) != 0
    bridge.VDLfreebatch(batch)


# ------------------------------------------------- per-solve environments

@pytest.mark.parametrize("get, discard", [("VDLgetconcurrentenv", "VDLdiscardconcurrentenvs"),
                                          ("VDLgetmultiobjenv", "VDLdiscardmultiobjenvs")])
def test_per_solve_environments(models, get, discard):
    m = models([1.0])
    first = getattr(bridge, get)(m, 0)
    assert first is not None
    assert getattr(bridge, get)(m, 0) is not first  # a new capsule ...
    assert bridge.VDLgetintparaminfo(first, b"OutputFlag")[0] == 0  # ... over a live environment
    assert getattr(bridge, get)(m, -1) is None and getattr(bridge, get)(None, 0) is None
    assert bridge.VDLsetintparam(getattr(bridge, get)(m, 0), b"Threads", 2) == 0
    assert getattr(bridge, discard)(m) == 0
    assert bridge.VDLgetintparaminfo(first, b"OutputFlag")[0] != 0  # dropped: the handle is refused
    kept = getattr(bridge, get)(m, 0)
    call(m, "VDLfreemodel", m)
    assert bridge.VDLgetintparaminfo(kept, b"OutputFlag")[0] != 0  # freed with its model


def test_copy_keeps_tuning_results_and_solves_on_its_own(models):
    m = models(**LP)
    set_param(m, "TuneTimeLimit", 5.0)
    call(m, "VDLtunemodel", m)
    count = call(m, "VDLgetintattr", m, b"TuneResultCount")
    kept = bridge.VDLgetconcurrentenv(m, 0)
    copy = bridge.VDLcopymodel(m)
    try:
        call(copy, "VDLgettuneresult", copy, count - 1)
        assert bridge.VDLgetconcurrentenv(copy, 0) is not None
        assert bridge.VDLdiscardconcurrentenvs(copy) == 0
        assert bridge.VDLgetintparaminfo(kept, b"OutputFlag")[0] == 0  # the model's own stays
        assert solve(copy) == OPTIMAL
    finally:
        bridge.VDLfreemodel(copy)


def test_reset_with_clearall_drops_starts(models):
    m = models(**KNAPSACK)
    call(m, "VDLsetdblattrlist", m, b"Start", 3, [0, 1, 2], [1.0, 0.0, 1.0])
    call(m, "VDLupdatemodel", m)
    call(m, "VDLreset", m, 0)
    assert values(m, "Start", 3) == [1.0, 0.0, 1.0]
    call(m, "VDLreset", m, 1)
    assert values(m, "Start", 3) == [1e101] * 3
