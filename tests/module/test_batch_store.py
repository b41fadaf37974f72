"""The batch store as a file and as a source of text: its files are private
to their owner, and a worker or submitter that meets a damaged store says
why, with the store's bytes escaped."""
import json
import os
import resource
import sqlite3
import stat
import subprocess
import sys
import textwrap
import zlib

import pytest

import vordalpy
from batch_support import (PLACEHOLDER_WORKER, VDL, SqliteStore, batch_env, stop_workers, store,  # noqa: F401
                           wait_done, wait_for, worker_program)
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


def submit_elsewhere(run_python, store, call="vordalpy.Model(env=env).optimizeBatch()"):
    """(errno, message) of optimizeBatch (or another call) in a fresh
    process, which connects to the store anew."""
    out = run_python(f"""
        import vordalpy
        env = vordalpy.Env(params={{"OutputFlag": 0, "QSManager": {store.address!r}}})
        try:
            {call}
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


def test_damaged_store_is_refused_to_submitters_and_followers(batch_env, store, run_python):
    filled_store(batch_env, store)
    # A job left queued: a placeholder row keeps optimizeBatch from
    # starting a worker.
    with sqlite3.connect(store.path) as db:
        db.execute(PLACEHOLDER_WORKER)
    queued = unnamed_model(batch_env).optimizeBatch()
    with sqlite3.connect(store.path) as db:
        db.execute("DELETE FROM workers")
    with db:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()
    jobs = store.rows("SELECT id FROM jobs")
    with open(store.path, "r+b") as f:
        f.seek(4096)  # page 2: the pointer map, which no query of the library reads
        f.write(bytes([1]) * 4096)
    code, output = serve_once(store)
    assert code == 1 and "the store file is damaged" in output
    # The workers a submission or a follower would start refuse the store:
    # the caller is told why, and nothing is filed.
    for call in ("vordalpy.Model(env=env).optimizeBatch()", f"vordalpy.Batch({queued!r}, env)"):
        errno, message = submit_elsewhere(run_python, store, call)
        assert errno == VDL.ERROR_NETWORK
        assert message.startswith("Batch store failure: the store file is damaged: ") and "ptr map" in message
    assert store.rows("SELECT id FROM jobs") == jobs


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
    assert store.rows("SELECT value FROM store_meta WHERE key = 'schema'") == [("4",)]
    m = unnamed_model(batch_env)
    with vordalpy.Batch(m.optimizeBatch(), batch_env) as batch:
        assert wait_done(batch) == VDL.BATCH_COMPLETED
    m.dispose()


DONE_JSON = '{"Vars": [{"Index": 0, "X": 2}]}'


def sealed_by_layout_3(text):
    """`text` under the seal of layout 3, which names no job."""
    return f"VORDALSOLUTION 1 {zlib.crc32(text.encode()):08x} {len(text)}\n{text}"


# Layouts 2 (solutions without a seal) and 3 (a seal that names no job; a
# failed job holds a sealed empty solution).
OLDER_LAYOUT = """
CREATE TABLE store_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO store_meta VALUES ('schema', '{layout}');
CREATE TABLE workers (id TEXT PRIMARY KEY, pid INTEGER NOT NULL, host TEXT NOT NULL,
  heartbeat DOUBLE PRECISION NOT NULL, timeout DOUBLE PRECISION NOT NULL DEFAULT 5);
CREATE TABLE jobs (id TEXT PRIMARY KEY, status INTEGER NOT NULL, error_code INTEGER NOT NULL DEFAULT 0,
  error_message TEXT NOT NULL DEFAULT '', snapshot TEXT NOT NULL, {column} TEXT, worker TEXT,
  created DOUBLE PRECISION NOT NULL, submitted DOUBLE PRECISION NOT NULL, started DOUBLE PRECISION,
  finished DOUBLE PRECISION);
CREATE INDEX jobs_queue ON jobs (status, worker, submitted);
INSERT INTO jobs VALUES ('done', 5, 0, '', '', '{done}', 'w', 1, 1, 1, 2);
INSERT INTO jobs VALUES ('failed', 4, 10005, 'no', '', '{failed}', 'w', 1, 1, 1, 2);
"""


@pytest.mark.parametrize("layout, column, seal", [(2, "solution", lambda text: text),
                                                  (3, "sealed_solution", sealed_by_layout_3)])
def test_solutions_of_older_layouts_are_sealed_to_their_jobs_in_place(batch_env, store, layout, column, seal):
    with sqlite3.connect(store.path) as db:
        db.executescript(OLDER_LAYOUT.format(layout=layout, column=column, done=seal(DONE_JSON), failed=seal("")))
    db.close()
    with vordalpy.Batch("done", batch_env) as done:
        assert done.getJSONSolution() == DONE_JSON
    assert store.rows("SELECT value FROM store_meta WHERE key = 'schema'") == [("4",)]
    [(sealed,)] = store.rows("SELECT sealed_solution FROM jobs WHERE id = 'done'")
    part = f"{zlib.crc32(b'done'):08x}\n{DONE_JSON}"
    assert sealed == f"VORDALSOLUTION 2 {zlib.crc32(part.encode()):08x} {len(part)}\n{part}"
    assert store.rows("SELECT sealed_solution FROM jobs WHERE id = 'failed'") == [(None,)]
    with vordalpy.Batch("failed", batch_env) as failed:
        raises(VDL.ERROR_DATA_NOT_AVAILABLE, failed.getJSONSolution)
    m = unnamed_model(batch_env)
    with vordalpy.Batch(m.optimizeBatch(), batch_env) as batch:
        assert wait_done(batch) == VDL.BATCH_COMPLETED
    assert len(store.rows("SELECT instance FROM workers WHERE instance <> ''")) == 1
    m.dispose()


def test_newer_layout_is_refused(batch_env, store, run_python):
    filled_store(batch_env, store)
    with sqlite3.connect(store.path) as db:
        db.execute("UPDATE store_meta SET value = '5' WHERE key = 'schema'")
    db.close()
    errno, message = submit_elsewhere(run_python, store)
    assert errno == VDL.ERROR_NETWORK and "layout version 5, newer than this library knows (4)" in message
    code, output = serve_once(store)
    assert code != 0 and "layout version 5" in output


@pytest.mark.parametrize("damage, reason", [
    ("UPDATE store_meta SET value = 'three' WHERE key = 'schema'", "its layout version is 'three'"),
    ("UPDATE store_meta SET value = '4 ' WHERE key = 'schema'", "its layout version is '4 '"),
    ("UPDATE store_meta SET value = '-4' WHERE key = 'schema'", "its layout version is '-4'"),
    ("UPDATE store_meta SET value = '' WHERE key = 'schema'", "its layout version is ''"),
    ("UPDATE store_meta SET value = '1' WHERE key = 'schema'", "its layout version is '1'"),
    ("DELETE FROM store_meta", "it has no layout version"),
    ("DROP TABLE workers", "it has no table 'workers'"),
])
def test_damaged_layout_is_named_as_such(batch_env, store, run_python, damage, reason):
    filled_store(batch_env, store)
    with sqlite3.connect(store.path) as db:
        db.execute(damage)
    db.close()
    errno, message = submit_elsewhere(run_python, store)
    assert errno == VDL.ERROR_NETWORK
    assert message == "Batch store failure: the batch store's layout is damaged: " + reason
    code, output = serve_once(store)
    assert code == 1 and "the batch store's layout is damaged: " + reason in output


@pytest.mark.parametrize("store", ["sqlite", "postgresql"], indirect=True)
@pytest.mark.parametrize("table", ["workers", "jobs"])
def test_table_without_its_key_is_refused_at_submission(batch_env, store, table):
    store.worker("--idle-exit", "0.5").wait(timeout=60)  # sets the store up
    # Rebuilt as a copy, which keeps the rows but not the key: rows of one id
    # may follow.
    for sql in (f"CREATE TABLE copied AS SELECT * FROM {table}", f"DROP TABLE {table}",
                f"ALTER TABLE copied RENAME TO {table}"):
        store.rows(sql)
    reason = f"the batch store's layout is damaged: its table '{table}' has no key on 'id'"
    m = unnamed_model(batch_env)
    assert raises(VDL.ERROR_NETWORK, m.optimizeBatch) == "Batch store failure: " + reason
    assert store.rows("SELECT id FROM jobs") == []
    worker = store.worker("--idle-exit", "0.5", stdout=subprocess.PIPE, text=True)
    output = worker.communicate(timeout=60)[0]
    assert worker.returncode == 1 and reason in output
    m.dispose()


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


def other_database(path):
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE notes (text TEXT)")
    db.close()


@pytest.mark.parametrize("make", [lambda path: open(path, "wb").close(), other_database],
                         ids=["empty-file", "other-database"])
def test_store_file_without_the_tables_is_refused_as_damaged(batch_env, store, run_python, make):
    make(store.path)
    before = open(store.path, "rb").read()
    errno, message = submit_elsewhere(run_python, store)
    assert errno == VDL.ERROR_NETWORK and "the store file is damaged: it holds no batch store tables" in message
    message = raises(VDL.ERROR_NETWORK, vordalpy.Batch, "some-id", batch_env)
    assert "holds no batch store tables" in message
    code, output = serve_once(store)
    assert code == 1 and "holds no batch store tables" in output
    assert open(store.path, "rb").read() == before


def test_store_files_made_at_once_by_several_processes_are_one(tmp_path):
    path = tmp_path / "jobs.db"
    script = f"""
        import vordalpy
        env = vordalpy.Env(params={{"OutputFlag": 0, "QSManager": "sqlite:{path}"}})
        m = vordalpy.Model(env=env)
        print(m.optimizeBatch())
    """
    submitters = [subprocess.Popen([sys.executable, "-c", textwrap.dedent(script)], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True) for _ in range(6)]
    outputs = [p.communicate(timeout=120) for p in submitters]
    store = SqliteStore(str(path))
    try:
        assert [p.returncode for p in submitters] == [0] * 6, [err for _, err in outputs]
        ids = sorted(out.strip() for out, _ in outputs)
        assert sorted(i for (i,) in store.rows("SELECT id FROM jobs")) == ids
        assert sorted(os.listdir(tmp_path)) == ["jobs.db", "jobs.db-shm", "jobs.db-wal"]
    finally:
        store.close()


def limited_file_size(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def test_worker_under_a_file_size_limit_reports_the_store_error(batch_env, store):
    m = vordalpy.Model(env=batch_env)
    m.addVars(3000, ub=1, obj=-1, name="a rather long variable name")
    # A live placeholder row keeps optimizeBatch from starting a worker.
    store.worker("--idle-exit", "1").wait(timeout=60)
    with sqlite3.connect(store.path) as db:
        db.execute(PLACEHOLDER_WORKER)
    batch = vordalpy.Batch(m.optimizeBatch(), batch_env)
    with sqlite3.connect(store.path) as db:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.execute("DELETE FROM workers")
    db.close()
    limited = subprocess.run([worker_program(), "--store", store.address], capture_output=True, text=True,
                             timeout=60, preexec_fn=limited_file_size(64 * 1024))
    assert limited.returncode == 1, limited
    last = limited.stdout.splitlines()[-2:]
    assert "batch store failure: " in last[0] and last[1].endswith("stopped on a fault (exit code 1)")
    assert last[0].endswith(" would be refused by the process's file-size limit (RLIMIT_FSIZE, 65536 bytes)")
    # The job, which it could not take, is solved by a worker without the limit.
    assert wait_done(batch, timeout=60) == VDL.BATCH_COMPLETED
    assert json.loads(batch.getJSONSolution())["SolutionInfo"]["ObjVal"] == -3000
    batch.dispose()
    m.dispose()


# A submitter under a file-size limit: its job (a model of about 250 kB,
# whose solution is as large) fits below the limit, the worker optimizeBatch
# starts for it inherits the limit.
LIMITED_SUBMITTER = """
    import json, resource, time, vordalpy
    resource.setrlimit(resource.RLIMIT_FSIZE, ({soft}, {hard}))
    env = vordalpy.Env(params={{"OutputFlag": 0, "QSManager": {address!r}}})
    m = vordalpy.Model(env=env)
    x = m.addVars(100, ub=5, name="v" + "n" * 2500)
    m.addConstr(x.sum() <= 7)
    m.setObjective(x.sum(), vordalpy.VDL.MAXIMIZE)
    batch = vordalpy.Batch(m.optimizeBatch(), env)
    deadline = time.monotonic() + 60
    while batch.BatchStatus == vordalpy.VDL.BATCH_SUBMITTED and time.monotonic() < deadline:
        time.sleep(0.05)
        batch.update()
    print(json.dumps([batch.BatchStatus, batch.BatchErrorCode, batch.BatchErrorMessage]))
"""
KIB = 1024


@pytest.mark.parametrize("soft, hard, status, reason", [
    # A soft limit the worker need not keep: it is lifted.
    (700 * KIB, resource.RLIM_INFINITY, VDL.BATCH_COMPLETED, ""),
    # A hard one stays: the solution does not fit, ...
    (700 * KIB, 700 * KIB, VDL.BATCH_FAILED, "The worker could not store the solution ("),
    # ... nor does handing the job to the worker, which rewrites its row.
    (400 * KIB, 400 * KIB, VDL.BATCH_FAILED, "The worker could not take the job: "),
], ids=["soft", "hard-solution", "hard-claim"])
def test_job_of_a_submitter_under_a_file_size_limit_never_waits_in_silence(store, run_python, soft, hard, status,
                                                                            reason):
    out = run_python(LIMITED_SUBMITTER.format(soft=soft, hard=hard, address=store.address))
    got, code, message = json.loads(out.stdout)
    assert got == status, message
    if status == VDL.BATCH_FAILED:
        assert code == VDL.ERROR_FILE_WRITE and message.startswith(reason)
        assert f"refused by the process's file-size limit (RLIMIT_FSIZE, {hard} bytes)" in message


@pytest.mark.parametrize("columns", [7000, 12000], ids=["fits-once", "larger-than-the-limit"])
def test_job_too_large_for_a_limited_worker_fails_naming_the_limit_and_the_worker_serves_on(batch_env, store,
                                                                                          columns):
    # A worker run under a hard limit of 300 KiB, its submitter without one.
    # The job (about 29 bytes a column) must be written anew to be handed over.
    worker = store.worker("--fail-too-large", stdout=subprocess.PIPE, text=True,
                          preexec_fn=limited_file_size(300 * KIB))
    try:
        wait_for(lambda: store.worker_pids() == [worker.pid], 30, "the worker to register")
        big = vordalpy.Model(env=batch_env)
        x = big.addVars(columns, ub=1, name="x")
        big.addConstr(x.sum() <= 10.5)
        big.setObjective(x.sum(), VDL.MAXIMIZE)
        with vordalpy.Batch(big.optimizeBatch(), batch_env) as batch:
            assert wait_done(batch) == VDL.BATCH_FAILED
            assert batch.BatchErrorCode == VDL.ERROR_FILE_WRITE
            assert batch.BatchErrorMessage.startswith("The worker could not take the job: ")
            assert f"refused by the process's file-size limit (RLIMIT_FSIZE, {300 * KIB} bytes)" in \
                batch.BatchErrorMessage
        small = unnamed_model(batch_env)
        with vordalpy.Batch(small.optimizeBatch(), batch_env) as batch:
            assert wait_done(batch) == VDL.BATCH_COMPLETED
        assert store.worker_pids() == [worker.pid]
    finally:
        worker.terminate()
        worker.communicate(timeout=30)
    assert worker.returncode == 0
    big.dispose()
    small.dispose()
