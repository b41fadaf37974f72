"""Batch service test support: a temporary job store per test, read with the
standard sqlite3 module, and the stopping of every worker that served it."""
import os
import shutil
import signal
import sqlite3
import time

import pytest

import vordalpy

VDL = vordalpy.VDL
DONE = (VDL.BATCH_COMPLETED, VDL.BATCH_FAILED, VDL.BATCH_ABORTED)


def worker_program():
    """vordal-batch-worker as the library finds it: next to the module (a
    development build), in the scripts folder of its Python prefix, or on
    the PATH."""
    here = os.path.dirname(vordalpy.__file__)
    for candidate in (here, os.path.join(here, "..", "..", "..", "bin")):
        path = os.path.join(candidate, "vordal-batch-worker")
        if os.access(path, os.X_OK):
            return path
    return shutil.which("vordal-batch-worker")


def store_rows(path, sql, *args):
    """Rows of a query on the store, or [] while the store has no tables."""
    if not os.path.exists(path):
        return []
    with sqlite3.connect(path, timeout=30) as db:
        try:
            return db.execute(sql, args).fetchall()
        except sqlite3.OperationalError:
            return []


def worker_pids(path):
    return [pid for (pid,) in store_rows(path, "SELECT pid FROM workers WHERE pid > 0")]


def alive(pid):
    """Whether the process runs; an exited worker waiting for init to reap it
    (a zombie) does not."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def stop_workers(path):
    """Stops the workers registered in the store and waits until they exit."""
    pids = worker_pids(path)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        wait_for(lambda: not any(alive(pid) for pid in pids), 15, "the workers to stop")
    finally:
        for pid in filter(alive, pids):
            os.kill(pid, signal.SIGKILL)


def wait_done(batch, timeout=60, statuses=DONE):
    """Refreshes the batch until its status is one of `statuses`."""

    def done():
        batch.update()
        return batch.BatchStatus in statuses

    wait_for(done, timeout, "batch " + batch.BatchID)
    return batch.BatchStatus


@pytest.fixture
def store(tmp_path):
    """The path of a fresh job store; its workers are stopped afterwards."""
    path = str(tmp_path / "jobs.db")
    yield path
    stop_workers(path)


@pytest.fixture
def batch_env(store):
    e = vordalpy.Env(params={"OutputFlag": 0, "QSManager": "sqlite:" + store})
    yield e
    e.dispose()
