"""The batch store as a file and as a source of text: its files are private
to their owner, and a worker or submitter that meets a damaged store says
why, with the store's bytes escaped."""
import os
import sqlite3
import stat
import subprocess

import pytest

import vordalpy
from batch_support import VDL, SqliteStore, batch_env, stop_workers, store, wait_done, worker_program  # noqa: F401
from optimize_support import raises
from test_batch_service import unnamed_model


@pytest.fixture
def open_umask():
    """Runs the test with umask 0, so that only the library restricts modes."""
    old = os.umask(0)
    yield
    os.umask(old)


def test_store_files_are_private_whatever_the_umask(open_umask, batch_env, store):
    m = unnamed_model(batch_env)
    batch = vordalpy.Batch(m.optimizeBatch(), batch_env)
    assert wait_done(batch) == VDL.BATCH_COMPLETED
    files = [store.path + suffix for suffix in ("", "-wal", "-shm")]
    assert all(os.path.exists(f) for f in files)
    assert {f: stat.S_IMODE(os.stat(f).st_mode) for f in files} == {f: 0o600 for f in files}
    batch.dispose()
    m.dispose()


def filled_store(batch_env, store):
    """The store with one completed job, no worker and its log checkpointed
    into the database file."""
    m = unnamed_model(batch_env)
    batch = vordalpy.Batch(m.optimizeBatch(), batch_env)
    wait_done(batch)
    batch.dispose()
    m.dispose()
    stop_workers(store)
    with sqlite3.connect(store.path) as db:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()


def serve_once(store):
    """Runs a worker on the store until it exits; (exit code, its output)."""
    proc = subprocess.run([worker_program(), "--store", store.address, "--idle-exit", "1"],
                          capture_output=True, text=True, timeout=60)
    return proc.returncode, proc.stdout + proc.stderr


def test_worker_on_a_damaged_store_exits_with_the_reason(batch_env, store):
    filled_store(batch_env, store)
    with open(store.path, "r+b") as f:
        f.seek(4096)  # page 2: the root of the first table
        f.write(bytes(4096))
    code, output = serve_once(store)
    assert code != 0
    assert "the store file is damaged" in output and "Page 2" in output


def test_text_of_a_damaged_schema_reaches_messages_escaped(batch_env, store):
    filled_store(batch_env, store)
    db = sqlite3.connect(store.path)
    db.execute("PRAGMA writable_schema=ON")
    db.execute("UPDATE sqlite_master SET sql = ? WHERE name = 'workers'", ("CREATE TABLE workers(\x1b[2J\x01 x)",))
    db.commit()
    db.close()
    code, output = serve_once(store)
    assert code != 0 and "malformed database schema" in output
    m = unnamed_model(batch_env)
    message = raises(VDL.ERROR_NETWORK, m.optimizeBatch)
    for text in (output, message):
        assert "\x1b" not in text and "\\x1B" in text
    m.dispose()
