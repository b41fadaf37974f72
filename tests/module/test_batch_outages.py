"""Batch service operations: workers and handles ride out a PostgreSQL
server restart (the heartbeat back as soon as the worker is), a worker the
store took for dead (stopped beyond its timeout) hands its job back and
serves on (leaving alone the claim of a worker that took its id over
meanwhile), a queued job whose worker died gets a new one when it is
followed, and liveness is judged by the store's clock whatever a worker's
own clock says (a heartbeat ahead of it holds no job for long)."""
import collections
import os
import signal
import subprocess
import time

import pytest

import vordalpy
from batch_support import PLACEHOLDER_WORKER, VDL, alive, batch_env, store, wait_done, wait_for  # noqa: F401
from optimize_support import Maker
from test_batch_service import unnamed_model

ON_SERVER = pytest.mark.parametrize("store", ["postgresql"], indirect=True)
BOTH_STORES = pytest.mark.parametrize("store", ["sqlite", "postgresql"], indirect=True)
HELD = "SELECT 1 FROM jobs j JOIN workers w ON j.worker = w.id WHERE w.pid = ? AND j.status = 2"


def finish(workers):
    """Stops the workers; (exit codes, their joined output)."""
    for w in workers:
        if w.poll() is None:
            w.send_signal(signal.SIGTERM)
    output = "".join(w.communicate(timeout=30)[0] for w in workers)
    return [w.returncode for w in workers], output


def kill_left(workers):
    """Kills the workers a failed test left running."""
    for w in workers:
        if w.poll() is None:
            w.kill()
            w.communicate()


def completed(output):
    return collections.Counter(line.split()[3] for line in output.splitlines() if line.endswith(" completed"))


def hard_job_taken(worker, store, env, maker, seconds):
    """A hard job (TimeLimit `seconds`), once the worker has registered and
    taken it."""
    wait_for(lambda: worker.pid in store.worker_pids(), 30, "the worker to register")
    hard = maker.hard()
    hard.Params.TimeLimit = seconds
    batch = vordalpy.Batch(hard.optimizeBatch(), env)
    wait_for(lambda: store.rows(HELD, worker.pid), 30, "the worker to take the job")
    return batch


@ON_SERVER
def test_workers_and_handles_ride_out_a_server_restart(batch_env, store):
    worker = store.worker(stdout=subprocess.PIPE, text=True)
    late = None
    try:
        wait_for(lambda: worker.pid in store.worker_pids(), 30, "the worker to register")
        m = unnamed_model(batch_env)
        # Another connection of the process (the user named): the handle
        # and the submissions each meet a connection the restart dropped.
        other_env = vordalpy.Env(params={"OutputFlag": 0, "UserName": "vordal", **store.params})
        before = vordalpy.Batch(m.optimizeBatch(), other_env)
        assert wait_done(before) == VDL.BATCH_COMPLETED

        def while_down():
            nonlocal late
            late = store.worker(stdout=subprocess.PIPE, text=True)

        store.restart_server(pause=2, while_down=while_down)
        assert worker.poll() is None and late.poll() is None
        # Submitting and the handle opened before the restart work at once.
        after = vordalpy.Batch(m.optimizeBatch(), batch_env)
        before.update()
        assert before.BatchStatus == VDL.BATCH_COMPLETED
        assert wait_done(after) == VDL.BATCH_COMPLETED
        wait_for(lambda: late.pid in store.worker_pids(), 30, "the late worker to register")
        codes, output = finish([worker, late])
    finally:
        for w in (worker, late):
            if w and w.poll() is None:
                w.kill()
                w.communicate()
    assert codes == [0, 0]
    assert "batch store unreachable" in output and "attempt 1, trying again in 0.5 s" in output
    assert "batch store reachable again" in output
    assert completed(output) == collections.Counter([before.BatchID, after.BatchID])
    before.dispose()
    after.dispose()
    m.dispose()
    other_env.dispose()


@ON_SERVER
def test_heartbeat_is_back_as_soon_as_the_worker_after_an_outage(batch_env, store, tmp_path):
    quick = ("--heartbeat", "0.1", "--timeout", "1")
    workers = [store.worker(*quick, stdout=subprocess.PIPE, text=True) for _ in range(2)]
    maker = Maker(batch_env, tmp_path)

    def submit(count, seconds):
        for _ in range(count):
            hard = maker.hard()
            hard.Params.TimeLimit = seconds
            batches.append(vordalpy.Batch(hard.optimizeBatch(), batch_env))

    batches = []
    try:
        pids = {w.pid for w in workers}
        wait_for(lambda: set(store.worker_pids()) == pids, 30, "both workers to register")
        submit(2, 4.0)
        wait_for(lambda: len(store.rows("SELECT 1 FROM jobs WHERE worker IS NOT NULL")) == 2, 30, "both to start")
        time.sleep(0.5)
        # The heartbeats lose the store at once, the serving threads at the
        # end of their solves (3 s later); back after 7 s, the store is
        # reached by the serving threads, whose pauses are still short, while
        # the heartbeats wait 8 s between attempts.  Were they left waiting,
        # each worker would be taken for dead with a job in hand, which the
        # other would then solve again.  (A job finished while the store was
        # away may have been handed to the other worker meanwhile: its
        # outcome is dropped then, rightly.)
        store.restart_server(pause=7)
        submit(6, 1.0)
        assert all(wait_done(b, timeout=90) == VDL.BATCH_COMPLETED for b in batches)
        codes, output = finish(workers)
    finally:
        kill_left(workers)
    assert codes == [0, 0]
    assert "taken for dead" not in output
    assert completed(output) == collections.Counter(b.BatchID for b in batches)
    for b in batches:
        b.dispose()
    maker.dispose()


@ON_SERVER
def test_job_finished_while_the_store_is_away_is_recorded_not_solved_again(batch_env, store, tmp_path):
    worker = store.worker(stdout=subprocess.PIPE, text=True)
    maker = Maker(batch_env, tmp_path)
    try:
        batch = hard_job_taken(worker, store, batch_env, maker, 3.0)
        stopped = time.time()
        store.restart_server(pause=3)  # the solve ends while the server is down
        assert wait_done(batch) == VDL.BATCH_COMPLETED
        [(started,)] = store.rows("SELECT started FROM jobs")
        codes, output = finish([worker])
    finally:
        if worker.poll() is None:
            worker.kill()
            worker.communicate()
    assert codes == [0] and "batch store unreachable" in output
    assert float(started) < stopped  # the claim before the outage, not a second one
    assert completed(output) == collections.Counter([batch.BatchID])
    batch.dispose()
    maker.dispose()


@pytest.mark.parametrize("follow", ["update", "open"])
def test_queued_job_whose_worker_died_gets_a_new_one_when_followed(batch_env, store, tmp_path, follow):
    maker = Maker(batch_env, tmp_path)
    hard = maker.hard()
    hard.Params.TimeLimit = 1.0
    batch_id = hard.optimizeBatch()
    [started] = store.worker_pids()
    os.kill(started, signal.SIGKILL)
    wait_for(lambda: not alive(started), 10, "the worker to die")
    batch = vordalpy.Batch(batch_id, batch_env)
    if follow == "open":
        def reopened():
            vordalpy.Batch(batch_id, batch_env).dispose()
            return any(pid != started and alive(pid) for pid in store.worker_pids())

        wait_for(reopened, 30, "opening the job to start a worker")
    assert wait_done(batch, timeout=30) == VDL.BATCH_COMPLETED
    assert started not in store.worker_pids()
    batch.dispose()
    maker.dispose()


def test_worker_taken_for_dead_hands_its_job_back_and_serves_on(batch_env, store, tmp_path):
    quick = ("--heartbeat", "0.1", "--timeout", "1")
    first = store.worker(*quick, stdout=subprocess.PIPE, text=True)
    second = None
    try:
        maker = Maker(batch_env, tmp_path)
        batch = hard_job_taken(first, store, batch_env, maker, 2.0)
        first.send_signal(signal.SIGSTOP)
        second = store.worker(*quick, stdout=subprocess.PIPE, text=True)
        wait_for(lambda: store.rows(HELD, second.pid), 30, "the second worker to take the job over")
        first.send_signal(signal.SIGCONT)
        wait_for(lambda: first.pid in store.worker_pids(), 30, "the first worker to register again")
        assert wait_done(batch) == VDL.BATCH_COMPLETED
        more = [vordalpy.Batch(unnamed_model(batch_env).optimizeBatch(), batch_env) for _ in range(4)]
        assert all(wait_done(b) == VDL.BATCH_COMPLETED for b in more)
        codes, output = finish([first, second])
    finally:
        for w in (first, second):
            if w and w.poll() is None:
                w.send_signal(signal.SIGCONT)
                w.kill()
                w.communicate()
    assert codes == [0, 0]
    assert "taken for dead by the store (no heartbeat within 1 s): registering again" in output
    assert completed(output) == collections.Counter([batch.BatchID] + [b.BatchID for b in more])
    for b in [batch] + more:
        b.dispose()
    maker.dispose()


@BOTH_STORES
def test_worker_continued_after_its_id_was_taken_over_leaves_the_new_claim_alone(batch_env, store, tmp_path):
    same = ("--id", "same-id", "--heartbeat", "0.1", "--timeout", "1")
    first = store.worker(*same, stdout=subprocess.PIPE, text=True)
    later = []
    maker = Maker(batch_env, tmp_path)
    try:
        batch = hard_job_taken(first, store, batch_env, maker, 3.0)
        first.send_signal(signal.SIGSTOP)

        def taken_over():
            # Refused while the stopped worker's row counts as live.
            later.append(store.worker(*same, stdout=subprocess.PIPE, text=True))
            try:
                later[-1].communicate(timeout=1)
                return False
            except subprocess.TimeoutExpired:
                return True

        wait_for(taken_over, 30, "a worker to take the stopped worker's id over")
        second = later[-1]
        wait_for(lambda: store.rows(HELD, second.pid), 30, "the second worker to take the job over")
        first.send_signal(signal.SIGCONT)
        assert wait_done(batch) == VDL.BATCH_COMPLETED
        # The first finds its id taken by a live worker and stops.
        assert first.wait(timeout=30) == 1
        (_, first_output), (_, second_output) = finish([first]), finish([second])
    finally:
        first.send_signal(signal.SIGCONT)
        kill_left([first] + later)
    # The first drops its outcome (its solve stopped, or ended by its time
    # limit meanwhile); the second's claim is never released or finished
    # under it, so the second solves the job once.
    assert f"job {batch.BatchID} dropped (" in first_output and "released" not in first_output
    assert completed(first_output + second_output) == collections.Counter([batch.BatchID])
    assert f"job {batch.BatchID} completed" in second_output and "dropped" not in second_output
    batch.dispose()
    maker.dispose()


@BOTH_STORES
def test_job_of_a_dead_worker_whose_heartbeat_lies_ahead_goes_back_to_the_queue(batch_env, store):
    # A dead worker's row a day ahead of the store's clock (written by hand,
    # or on a SQLite machine whose clock was set back) holds a queued job.
    store.worker("--idle-exit", "0.5").wait(timeout=60)  # sets the store up
    store.rows(PLACEHOLDER_WORKER)  # no worker is started for the job meanwhile
    m = unnamed_model(batch_env)
    batch = vordalpy.Batch(m.optimizeBatch(), batch_env)
    store.rows("INSERT INTO workers (id, pid, host, heartbeat, timeout, instance) VALUES ('gone', 0, 'h', ?, 5, 'x')",
               time.time() + 86400)
    store.rows("UPDATE jobs SET worker = 'gone', started = ?", time.time())
    store.rows("DELETE FROM workers WHERE id = 'placeholder'")
    worker = store.worker(stdout=subprocess.DEVNULL)
    try:
        wait_for(lambda: worker.pid in store.worker_pids(), 30, "the worker to register")
        assert wait_done(batch, timeout=30) == VDL.BATCH_COMPLETED
        assert store.rows("SELECT id FROM workers WHERE id = 'gone'") == []
    finally:
        kill_left([worker])
    batch.dispose()
    m.dispose()


SHIFTED_CLOCK = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
int clock_gettime(clockid_t id, struct timespec *ts) {
    static int (*real)(clockid_t, struct timespec *);
    if (!real) real = (int (*)(clockid_t, struct timespec *))dlsym(RTLD_NEXT, "clock_gettime");
    int rc = real(id, ts);
    if (rc == 0 && id == CLOCK_REALTIME) ts->tv_sec += atol(getenv("CLOCK_SHIFT"));
    return rc;
}
"""


@pytest.fixture
def shifted_clock(tmp_path):
    """A preload library that moves a process's wall clock by $CLOCK_SHIFT
    seconds."""
    source = tmp_path / "shift.c"
    source.write_text(SHIFTED_CLOCK)
    library = tmp_path / "shift.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-o", str(library), str(source), "-ldl"], check=True)
    return str(library)


@ON_SERVER
def test_liveness_is_judged_by_the_store_clock(store, shifted_clock):
    def worker(shift):
        # After whatever a sanitized run preloads, whose runtime must come first.
        preload = " ".join(filter(None, [os.environ.get("LD_PRELOAD"), shifted_clock]))
        env = {**os.environ, "LD_PRELOAD": preload, "CLOCK_SHIFT": str(shift)} if shift else None
        return store.worker(stdout=subprocess.PIPE, text=True, env=env)

    workers = [worker(shift) for shift in (10, -10, 0)]
    try:
        pids = {w.pid for w in workers}
        wait_for(lambda: set(store.worker_pids()) == pids, 30, "the workers to register")
        # Well past the moment a worker 10 s ahead would have taken the
        # others for dead by its own clock.
        for _ in range(30):
            assert set(store.worker_pids()) == pids
            time.sleep(0.1)
        codes, output = finish(workers)
    finally:
        kill_left(workers)
    assert codes == [0, 0, 0] and "taken for dead" not in output
