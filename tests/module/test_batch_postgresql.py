"""PostgreSQL batch stores: addresses and credentials.  The job lifecycle
on a PostgreSQL store is tested with the SQLite one in test_batch_service."""
import sys

import pytest

import vordalpy
from batch_support import VDL, batch_env, postgresql_built, store, wait_done  # noqa: F401
from optimize_support import raises
from test_batch_service import unnamed_model

ON_SERVER = pytest.mark.parametrize("store", ["postgresql"], indirect=True)


@pytest.mark.parametrize("address, text", [
    ("postgresql://user:hunter2@127.0.0.1:5999/jobs", "must not hold a password"),
    ("postgres://127.0.0.1:5999/jobs?password=hunter2", "must not hold a password"),
    ("postgresql://us%zzhunter2@127.0.0.1:5999/jobs", "not a valid connection URL"),
    ("postgresql://127.0.0.1:5999/jobs?sslpassword=hunter2", "(option 'sslpassword')"),
    ("postgresql:///jobs?host=127.0.0.1&sslmode=require&sslpassword=hunter2", "(option 'sslpassword')"),
    ("host=127.0.0.1 dbname=jobs sslpassword='hunter2'", "(option 'sslpassword')"),
    ("host=127.0.0.1 password=hunter2 dbname=jobs", "(option 'password')"),
])
def test_address_never_carries_or_shows_a_password(address, text):
    if not postgresql_built():
        code, text = VDL.ERROR_NOT_SUPPORTED, "install libpq (Debian: libpq-dev) and rebuild"
    else:
        code = VDL.ERROR_INVALID_ARGUMENT
    env = vordalpy.Env(params={"OutputFlag": 0, "QSManager": address})
    m = unnamed_model(env)
    message = raises(code, m.optimizeBatch)
    assert text in message and "hunter2" not in message and address not in message
    assert raises(code, vordalpy.Batch, "some-id", env) == message
    m.dispose()
    env.dispose()


@pytest.mark.parametrize("address, shown", [
    ("postgresql://user:hunter2@127.0.0.1:5999/jobs", "postgresql://user:***@127.0.0.1:5999/jobs"),
    ("postgres://127.0.0.1:5999/jobs?sslmode=disable&password=hunter2",
     "postgres://127.0.0.1:5999/jobs?sslmode=disable&password=***"),
    ("postgres://127.0.0.1:5999/jobs?sslpassword=hunter2&sslmode=require",
     "postgres://127.0.0.1:5999/jobs?sslpassword=***&sslmode=require"),
    ("host=127.0.0.1 password=hunter2 dbname=jobs", "host=127.0.0.1 password=*** dbname=jobs"),
    ("host=127.0.0.1 password = 'hunter2 \\' x' dbname=jobs", "host=127.0.0.1 password = *** dbname=jobs"),
])
def test_logged_address_hides_a_password(tmp_path, address, shown):
    log = tmp_path / "env.log"
    with vordalpy.Env(logfilename=str(log), params={"LogToConsole": 0, "QSManager": address}):
        pass
    text = log.read_text()
    assert shown in text and "hunter2" not in text


@ON_SERVER
def test_wrong_password_is_refused_without_showing_it(store):
    env = vordalpy.Env(params={"OutputFlag": 0, **store.params, "QSAPISecret": "not-the-password"})
    m = unnamed_model(env)
    message = raises(VDL.ERROR_NETWORK, m.optimizeBatch)
    assert "password authentication failed" in message
    assert "not-the-password" not in message and store.address not in message
    assert store.rows("SELECT id FROM jobs") == []
    m.dispose()
    env.dispose()


@ON_SERVER
def test_server_store_is_served_by_the_operators_workers(store, tmp_path):
    log = tmp_path / "submitter.log"
    env = vordalpy.Env(logfilename=str(log), params={"LogToConsole": 0, **store.params})
    m = unnamed_model(env)
    batch = vordalpy.Batch(m.optimizeBatch(), env)
    assert store.worker_pids() == [] and batch.BatchStatus == VDL.BATCH_SUBMITTED
    assert log.read_text().count("no worker serves the PostgreSQL batch store now") == 2  # submitted, opened
    for _ in range(3):  # followed: said once while none is live
        batch.update()
    assert log.read_text().count("no worker serves the PostgreSQL batch store now") == 3
    store.serving()
    assert wait_done(batch) == VDL.BATCH_COMPLETED
    batch.dispose()
    m.dispose()
    env.dispose()


@ON_SERVER
def test_a_process_keeps_one_connection_whatever_its_batch_objects(batch_env, store):
    store.serving()  # a worker: two connections of its own
    m = unnamed_model(batch_env)
    batches = [vordalpy.Batch(m.optimizeBatch(), batch_env) for _ in range(40)]
    for batch in batches:
        batch.update()
    [(connections,)] = store.rows("SELECT count(*) FROM pg_stat_activity"
                                  " WHERE datname = current_database() AND pid <> pg_backend_pid()")
    assert connections <= 3
    for batch in batches:
        assert wait_done(batch) == VDL.BATCH_COMPLETED
        batch.dispose()
    m.dispose()


# A snippet that prints the libpq files mapped into its process after
# `import vordalpy`, and again after a PostgreSQL store address was used,
# then the refusal of the address: it holds a password, refused once libpq
# has parsed it, without reaching any server.
LIBPQ_PROBE = """
    import os, vordalpy

    def libpq_mapped():
        paths = (line.split()[-1] for line in open("/proc/self/maps") if line.count(" ") >= 5)
        return sorted({p for p in paths if os.path.basename(p).startswith("libpq.")})

    print(libpq_mapped())
    env = vordalpy.Env(params={"OutputFlag": 0, "QSManager": "postgresql://127.0.0.1:5999/jobs?password=hunter2"})
    try:
        vordalpy.Batch("probe", env)
    except vordalpy.VordalError as e:
        print(libpq_mapped())
        print(e.errno, e.message)
"""
linux_only = pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/maps")


def probe_libpq(run_python, **environment):
    """The lines LIBPQ_PROBE prints: at import, after the use, the refusal."""
    if not postgresql_built():
        pytest.skip("this build has no PostgreSQL batch stores")
    return run_python(LIBPQ_PROBE, **environment).stdout.splitlines()


@linux_only
def test_libpq_is_loaded_at_the_first_postgresql_use(run_python):
    at_import, after_use, refusal = probe_libpq(run_python)
    assert at_import == "[]"
    assert "libpq.so" in after_use
    assert refusal.startswith(f"{VDL.ERROR_INVALID_ARGUMENT} ") and "must not hold a password" in refusal


@linux_only
@pytest.mark.parametrize("library, reason", [
    ("missing/libpq.so.5", "cannot open shared object file"),
    ("not-a-library.so", "libpq could not be loaded ("),
    (vordalpy.__file__, "lacks the function PQconninfoParse"),
], ids=["missing", "not-a-library", "without-libpq"])
def test_unloadable_libpq_refuses_a_postgresql_address_with_the_reason(run_python, tmp_path, library, reason):
    (tmp_path / "not-a-library.so").write_text("not a shared library\n")
    library = str(tmp_path / library)
    at_import, after_use, refusal = probe_libpq(run_python, VDL_LIBPQ_LIBRARY=library)
    assert at_import == after_use == "[]"
    code, message = refusal.split(" ", 1)
    assert int(code) == VDL.ERROR_NOT_SUPPORTED
    assert message.startswith("PostgreSQL batch stores are not available: ")
    assert library in message and reason in message and "hunter2" not in message
