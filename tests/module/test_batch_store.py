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


def submit_elsewhere(run_python, store):
    """(errno, message) of optimizeBatch in a fresh process, which connects
    to the store anew."""
    out = run_python(f"""
        import vordalpy
        env = vordalpy.Env(params={{"OutputFlag": 0, "QSManager": {store.address!r}}})
        m = vordalpy.Model(env=env)
        try:
            m.optimizeBatch()
        except vordalpy.VordalError as e:
            print(e.errno, ascii(e.message))
    """)
    errno, message = out.stdout.split(" ", 1)
    return int(errno), eval(message)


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
    assert "the store file is damaged" in output


def test_text_of_a_damaged_schema_reaches_messages_escaped(batch_env, store, run_python):
    filled_store(batch_env, store)
    db = sqlite3.connect(store.path)
    db.execute("PRAGMA writable_schema=ON")
    db.execute("UPDATE sqlite_master SET sql = ? WHERE name = 'workers'", ("CREATE TABLE workers(\x1b[2J\x01 x)",))
    db.commit()
    db.close()
    code, output = serve_once(store)
    assert code != 0 and "malformed database schema" in output
    errno, message = submit_elsewhere(run_python, store)
    assert errno == VDL.ERROR_NETWORK
    for text in (output, message):
        assert "\x1b" not in text and "\\x1B" in text


# The store's layout before it carried a version: job files in five columns.
LAYOUT_1 = """
CREATE TABLE jobs (id TEXT PRIMARY KEY, status INTEGER NOT NULL, error_code INTEGER NOT NULL DEFAULT 0,
  error_message TEXT NOT NULL DEFAULT '', model TEXT NOT NULL, attributes TEXT NOT NULL, params TEXT NOT NULL,
  unnamed_vars TEXT NOT NULL, unnamed_constrs TEXT NOT NULL, solution TEXT, worker TEXT,
  created DOUBLE PRECISION NOT NULL, submitted DOUBLE PRECISION NOT NULL, started DOUBLE PRECISION,
  finished DOUBLE PRECISION);
CREATE INDEX jobs_queue ON jobs (status, worker, submitted);
CREATE TABLE workers (id TEXT PRIMARY KEY, pid INTEGER NOT NULL, host TEXT NOT NULL,
  heartbeat DOUBLE PRECISION NOT NULL);
INSERT INTO jobs VALUES ('done', 5, 0, '', 'm', 'a', 'p', '', '', '{"Vars": []}', 'w', 1, 1, 1, 2);
INSERT INTO jobs VALUES ('queued', 2, 0, '', 'm', 'a', 'p', '', '', NULL, NULL, 1, 1, NULL, NULL);
"""


def test_older_layout_is_upgraded_in_place(batch_env, store):
    with sqlite3.connect(store.path) as db:
        db.executescript(LAYOUT_1)
    db.close()
    with vordalpy.Batch("done", batch_env) as done:
        assert done.BatchStatus == VDL.BATCH_COMPLETED and done.getJSONSolution() == '{"Vars": []}'
    with vordalpy.Batch("queued", batch_env) as queued:
        assert queued.BatchStatus == VDL.BATCH_FAILED and "older job format" in queued.BatchErrorMessage
    assert store.rows("SELECT value FROM store_meta WHERE key = 'schema'") == [("3",)]
    m = unnamed_model(batch_env)
    with vordalpy.Batch(m.optimizeBatch(), batch_env) as batch:
        assert wait_done(batch) == VDL.BATCH_COMPLETED
    m.dispose()


def test_newer_layout_is_refused(batch_env, store, run_python):
    filled_store(batch_env, store)
    with sqlite3.connect(store.path) as db:
        db.execute("UPDATE store_meta SET value = '4' WHERE key = 'schema'")
    db.close()
    errno, message = submit_elsewhere(run_python, store)
    assert errno == VDL.ERROR_NETWORK and "layout version 4, newer than this library knows (3)" in message
    code, output = serve_once(store)
    assert code != 0 and "layout version 4" in output


def test_discarded_jobs_give_their_space_back(batch_env, store):
    m = vordalpy.Model(env=batch_env)
    m.addVars(4000, ub=1, name="a rather long variable name")
    m.update()
    batches = [vordalpy.Batch(m.optimizeBatch(), batch_env) for _ in range(4)]
    for batch in batches:
        wait_done(batch)
        batch.discard()
        batch.dispose()
    [(free,)] = store.rows("PRAGMA freelist_count")
    [(pages,)] = store.rows("PRAGMA page_count")
    assert free == 0 and pages < 100
    m.dispose()


def test_a_store_file_removed_meanwhile_is_made_anew(batch_env, store):
    m = unnamed_model(batch_env)
    with vordalpy.Batch(m.optimizeBatch(), batch_env) as batch:
        assert wait_done(batch) == VDL.BATCH_COMPLETED
    stop_workers(store)
    for suffix in ("", "-wal", "-shm"):
        os.remove(store.path + suffix)
    batch_id = m.optimizeBatch()
    assert store.rows("SELECT id FROM jobs") == [(batch_id,)]
    with vordalpy.Batch(batch_id, batch_env) as batch:
        assert wait_done(batch) == VDL.BATCH_COMPLETED
    m.dispose()
