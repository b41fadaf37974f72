"""The batch service end to end: jobs in a SQLite or PostgreSQL store that
outlive the submitting process, solved by vordal-batch-worker processes
(each id held by one live worker), followed, aborted, retried and discarded
from any process."""
import collections
import json
import os
import signal
import subprocess
import time

import pytest

import vordalpy
from batch_support import VDL, batch_env, store, wait_done, wait_for, worker_program  # noqa: F401
from optimize_support import LP, Maker, raises


def values(solution):
    """The parts of a JSON solution that do not depend on timing."""
    info = {k: v for k, v in solution["SolutionInfo"].items() if k != "Runtime"}
    return info, solution["Vars"], solution["Constrs"]


BOTH_STORES = pytest.mark.parametrize("store", ["sqlite", "postgresql"], indirect=True)


@BOTH_STORES
def test_job_outlives_the_submitting_process(run_python, store, tmp_path, batch_env):
    (tmp_path / "lp.lp").write_text(LP)
    params = {"OutputFlag": 0, **store.params}
    if store.kind == "sqlite":
        # A relative store path names the file in the submitter's folder;
        # the worker, started elsewhere, must still find it.
        params["QSManager"] = "sqlite:jobs.db"
    setup = f"""
        import vordalpy
        env = vordalpy.Env(params={params!r})
    """
    submitted = run_python(setup + """
        model = vordalpy.read("lp.lp", env)
        print(model.optimizeBatch())
    """)
    batch_id = submitted.stdout.strip()
    store.serving()
    if store.kind == "sqlite":
        assert store.rows("PRAGMA journal_mode") == [("wal",)]
    collected = run_python(setup + f"""
        import time
        batch = vordalpy.Batch({batch_id!r}, env)
        while batch.BatchStatus == vordalpy.VDL.BATCH_SUBMITTED:
            time.sleep(0.05)
            batch.update()
        print(batch.BatchStatus)
        print(batch.getJSONSolution())
    """)
    status, text = collected.stdout.split("\n", 1)
    assert int(status) == VDL.BATCH_COMPLETED
    solution = json.loads(text)
    assert solution["SolutionInfo"]["ObjVal"] == pytest.approx(36.0)
    assert [v["X"] for v in solution["Vars"]] == pytest.approx([2.0, 6.0])
    direct = vordalpy.read(str(tmp_path / "lp.lp"), batch_env)
    direct.optimize()
    assert values(solution) == values(json.loads(direct.getJSONSolution()))
    direct.dispose()


def unnamed_model(env):
    """min x0 + 2 x1 + x2, x0 + x1 >= 1, x1 + x2 >= 2, x2 integer <= 1.5:
    x = (0, 1, 1), objective 3; only x1 and the second row have names."""
    m = vordalpy.Model(env=env)
    x0, x1, x2 = m.addVar(), m.addVar(name="x1"), m.addVar(ub=1.5, vtype="I")
    m.addConstr(x0 + x1 >= 1)
    m.addConstr(x1 + x2 >= 2, name="second")
    m.setObjective(x0 + 2 * x1 + x2)
    return m


def test_job_solution_equals_direct_solve(batch_env, store, tmp_path):
    m = unnamed_model(batch_env)
    m.Params.LogFile = str(tmp_path / "submitter.log")
    m.Params.MIPGap = 0.25
    batch = vordalpy.Batch(m.optimizeBatch(), batch_env)
    # The job carries the parameters but the submitter's log file.
    [(snapshot,)] = store.rows("SELECT snapshot FROM jobs")
    assert "param =MIPGap 0.25" in snapshot and "LogFile" not in snapshot
    assert wait_done(batch) == VDL.BATCH_COMPLETED
    m.optimize()
    solution = json.loads(batch.getJSONSolution())
    assert values(solution) == values(json.loads(m.getJSONSolution()))
    assert solution["SolutionInfo"]["ObjVal"] == pytest.approx(3.0)
    assert [v["X"] for v in solution["Vars"]] == pytest.approx([0.0, 1.0, 1.0])
    assert [v.get("VarName") for v in solution["Vars"]] == [None, "x1", None]
    batch.dispose()
    m.dispose()


@pytest.mark.parametrize("address, code, text", [
    ("sqlite:", VDL.ERROR_INVALID_ARGUMENT, "needs a file path"),
    ("sqlite::memory:", VDL.ERROR_INVALID_ARGUMENT, "needs a file path"),
    ("sqlite://host/jobs.db", VDL.ERROR_INVALID_ARGUMENT, "no host part"),
    ("sqlite:jobs.db?mode=memory&vfs=unix-none", VDL.ERROR_INVALID_ARGUMENT, "plain file path"),
    ("https://user:hunter2@example/jobs", VDL.ERROR_INVALID_ARGUMENT, "expected sqlite:PATH"),
])
def test_store_address_only_names_a_file(tmp_path, monkeypatch, address, code, text):
    monkeypatch.chdir(tmp_path)
    env = vordalpy.Env(params={"OutputFlag": 0, "QSManager": address})
    m = unnamed_model(env)
    message = raises(code, m.optimizeBatch)
    assert text in message and "hunter2" not in message
    assert raises(code, vordalpy.Batch, "some-id", env) == message
    assert os.listdir(tmp_path) == []
    m.dispose()
    env.dispose()


def test_looking_up_a_job_creates_no_store(batch_env, store):
    message = raises(VDL.ERROR_INVALID_ARGUMENT, vordalpy.Batch, "no-such-job", batch_env)
    assert message == "No batch request with ID 'no-such-job'"
    assert not os.path.exists(store.path)


@BOTH_STORES
def test_abort_stops_the_solve_then_retry_and_discard(batch_env, store, tmp_path, run_python):
    store.serving()
    maker = Maker(batch_env, tmp_path)
    hard = maker.hard()
    hard.Params.TimeLimit = 6.0
    batch = vordalpy.Batch(hard.optimizeBatch(), batch_env)
    wait_for(lambda: store.rows("SELECT 1 FROM jobs WHERE started IS NOT NULL"), 30, "the solve to start")
    batch.abort()
    aborted = time.monotonic()
    batch.update()
    assert batch.BatchStatus == VDL.BATCH_ABORTED
    raises(VDL.ERROR_INVALID_ARGUMENT, batch.abort)
    # The one worker is free again long before the time limit would end the
    # aborted solve: a small job submitted now completes at once.
    quick = vordalpy.Batch(unnamed_model(batch_env).optimizeBatch(), batch_env)
    assert wait_done(quick, timeout=30) == VDL.BATCH_COMPLETED
    assert time.monotonic() - aborted < 3.0
    assert len(store.worker_pids()) == 1

    batch.retry()
    batch.update()
    assert batch.BatchStatus == VDL.BATCH_SUBMITTED
    raises(VDL.ERROR_INVALID_ARGUMENT, batch.discard)  # running
    assert wait_done(batch) == VDL.BATCH_COMPLETED
    assert json.loads(batch.getJSONSolution())["SolutionInfo"]["Status"] == VDL.TIME_LIMIT

    batch_id = batch.BatchID
    batch.discard()
    raises(VDL.ERROR_INVALID_ARGUMENT, batch.update)
    raises(VDL.ERROR_INVALID_ARGUMENT, vordalpy.Batch, batch_id, batch_env)
    other = run_python(f"""
        import vordalpy
        env = vordalpy.Env(params={{"OutputFlag": 0, **{store.params!r}}})
        try:
            vordalpy.Batch({batch_id!r}, env)
        except vordalpy.VordalError as e:
            print(e.errno, e.message)
    """)
    assert other.stdout.startswith(str(VDL.ERROR_INVALID_ARGUMENT)) and batch_id in other.stdout
    quick.dispose()
    batch.dispose()
    maker.dispose()


@BOTH_STORES
def test_two_workers_complete_every_job_once_though_one_dies(batch_env, store, tmp_path):
    # Both start on a store that has no tables yet and set it up together.
    workers = [store.worker(stdout=subprocess.PIPE, text=True) for _ in range(2)]
    try:
        pids = {w.pid for w in workers}
        wait_for(lambda: set(store.worker_pids()) == pids, 30, "both workers to register")
        maker = Maker(batch_env, tmp_path)
        batches = []
        for seed in range(20):
            model = maker.hard()
            model.Params.TimeLimit = 0.3
            batches.append(vordalpy.Batch(model.optimizeBatch(), batch_env))
        assert set(store.worker_pids()) == pids  # no worker was started besides
        victim = workers[0]
        held = "SELECT 1 FROM jobs j JOIN workers w ON j.worker = w.id WHERE w.pid = ? AND j.status = 2"
        wait_for(lambda: store.rows(held, victim.pid), 30, "the first worker to take a job")
        victim.send_signal(signal.SIGKILL)
        for batch in batches:
            assert wait_done(batch, timeout=120) == VDL.BATCH_COMPLETED
        workers[1].send_signal(signal.SIGTERM)
        output = "".join(w.communicate(timeout=30)[0] for w in workers)
    finally:
        for w in workers:
            if w.poll() is None:
                w.kill()
                w.communicate()
    completed = collections.Counter(line.split()[3] for line in output.splitlines() if line.endswith(" completed"))
    assert completed == collections.Counter(b.BatchID for b in batches)
    for batch in batches:
        batch.dispose()
    maker.dispose()


@BOTH_STORES
def test_second_worker_with_a_live_workers_id_is_refused(batch_env, store):
    same = ("--heartbeat", "0.1", "--timeout", "1", "--id", "same-id")
    first = store.worker(*same, stdout=subprocess.PIPE, text=True)
    later = []
    try:
        wait_for(lambda: store.worker_pids() == [first.pid], 30, "the first worker to register")
        second = store.worker(*same, stdout=subprocess.PIPE, text=True)
        later.append(second)
        output = second.communicate(timeout=30)[0]
        assert second.returncode == 1
        assert f"refused: another live worker (pid {first.pid} on host '" in output
        assert "serves the store with the id 'same-id'" in output
        # The first serves on, alone.
        assert store.worker_pids() == [first.pid]
        m = unnamed_model(batch_env)
        with vordalpy.Batch(m.optimizeBatch(), batch_env) as batch:
            assert wait_done(batch) == VDL.BATCH_COMPLETED
        assert store.rows("SELECT worker FROM jobs") == [("same-id",)]
        # Once the first is dead (beyond its timeout), its id is free again.
        first.kill()
        first.communicate()

        def taken_over():
            worker = store.worker(*same, stdout=subprocess.DEVNULL)
            later.append(worker)
            try:
                worker.wait(timeout=1.5)  # refused while the dead worker's row counts as live
                return False
            except subprocess.TimeoutExpired:
                return store.worker_pids() == [worker.pid]

        wait_for(taken_over, 30, "a worker to take the dead worker's id over")
        m.dispose()
    finally:
        for w in [first] + later:
            if w.poll() is None:
                w.kill()
                w.communicate()


@BOTH_STORES
def test_worker_takes_its_seconds_as_numbers(store):
    worker = store.worker("--idle-exit", "1.5", "--heartbeat", "0.25", "--timeout", "2.5", stdout=subprocess.PIPE,
                          text=True)
    output = worker.communicate(timeout=60)[0]
    assert worker.returncode == 0 and "idle, exiting" in output


@pytest.mark.parametrize("option, value, refusal", [
    ("--idle-exit", "-1", "--idle-exit takes a number of seconds"),
    ("--idle-exit", "1.5s", "--idle-exit takes a number of seconds"),
    ("--idle-exit", "nan", "--idle-exit takes a number of seconds"),
    ("--idle-exit", "1e9", "--idle-exit takes a number of seconds"),
    ("--heartbeat", "0", "--heartbeat takes a positive number of seconds"),
    ("--timeout", "-2.5", "--timeout takes a positive number of seconds"),
])
def test_worker_refuses_seconds_that_are_no_number_of_seconds(tmp_path, option, value, refusal):
    refused = subprocess.run([worker_program(), "--store", f"sqlite:{tmp_path}/jobs.db", option, value],
                             capture_output=True, text=True, timeout=60)
    assert refused.returncode == 2 and refused.stderr.startswith(f"vordal-batch-worker: {refusal}\n")
    assert os.listdir(tmp_path) == []
