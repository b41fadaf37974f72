"""Batch service test support: a temporary job store per test (a SQLite file,
read with the standard sqlite3 module, or a database of a local PostgreSQL
server, read with psql), and the stopping of every worker that served it."""
import glob
import os
import secrets
import shutil
import signal
import sqlite3
import subprocess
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


class _Store:
    def worker_pids(self):
        return [pid for (pid,) in self.rows("SELECT pid FROM workers WHERE pid > 0")]

    def serving(self):
        """Sees that a worker serves the store: submitting starts one on a
        SQLite store; a PostgreSQL store gets one here, as its operators
        would start it."""
        if self.kind == "postgresql":
            worker = self.worker(stdout=subprocess.DEVNULL)
            wait_for(lambda: worker.pid in self.worker_pids(), 30, "the worker to register")


class SqliteStore(_Store):
    """A job store in a SQLite file."""
    kind = "sqlite"

    def __init__(self, path):
        self.path = path
        self.address = "sqlite:" + path
        self.params = {"QSManager": self.address}

    def rows(self, sql, *args):
        """Rows of a query on the store, or [] while the store has no tables
        (or a test has damaged them)."""
        if not os.path.exists(self.path):
            return []
        with sqlite3.connect(self.path, timeout=30) as db:
            try:
                return db.execute(sql, args).fetchall()
            except sqlite3.DatabaseError:
                return []

    def worker(self, *options, **popen):
        return subprocess.Popen([worker_program(), "--store", self.address, *options], **popen)

    def close(self):
        stop_workers(self)


def unsanitized_environment():
    """The test's environment without a preloaded sanitizer runtime
    (tools/sanitizebuild), for PostgreSQL's programs, which are not built for
    it (its server hangs under it)."""
    return {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}


def psql_environment(password):
    """psql's environment: the test's, unsanitized, with the password."""
    return {**unsanitized_environment(), "PGPASSWORD": password, "PGCONNECT_TIMEOUT": "10"}


class PostgresStore(_Store):
    """A job store in a fresh database of the PostgreSQL server that
    VORDAL_TEST_POSTGRESQL names (a loopback URL without password; the
    password in VORDAL_TEST_POSTGRESQL_PASSWORD), dropped afterwards."""
    kind = "postgresql"

    def __init__(self, server, password):
        self.server, self.password = server, password
        self.database = "vordal_test_" + secrets.token_hex(6)
        self._psql(server, "CREATE DATABASE " + self.database)
        self.address = server.rsplit("/", 1)[0] + "/" + self.database
        self.params = {"QSManager": self.address, "QSAPISecret": password}

    def _psql(self, url, sql, *args):
        variables = [f"--variable=a{i}={a}" for i, a in enumerate(args)]
        for i in range(len(args)):
            sql = sql.replace("?", f":'a{i}'", 1)
        out = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", *variables,
                              "-d", url], input=sql, capture_output=True, text=True, timeout=60,
                             env=psql_environment(self.password))
        if out.returncode != 0:
            raise RuntimeError(out.stderr.strip())
        return out.stdout

    def rows(self, sql, *args):
        """Rows of a query on the store (values as int where they read as one),
        or [] while the store has no tables."""
        try:
            text = self._psql(self.address, sql, *args)
        except RuntimeError as e:
            if "does not exist" in str(e):
                return []
            raise
        return [tuple(int(v) if v.lstrip("-").isdigit() else v for v in line.split("\t"))
                for line in text.splitlines() if line]

    def worker(self, *options, **popen):
        """A worker that reads the password from its standard input."""
        read, write = os.pipe()
        os.write(write, ("\n" + self.password + "\n").encode())
        os.close(write)
        try:
            return subprocess.Popen([worker_program(), "--store", self.address, "--credentials-stdin", *options],
                                    stdin=read, **popen)
        finally:
            os.close(read)

    def restart_server(self, pause, while_down=lambda: None):
        """Stops the server, calls while_down() and waits `pause` seconds
        while it is down, starts it again (as tools/pgtestserver does)."""
        folder = os.environ["VORDAL_TEST_POSTGRESQL_DIR"]
        port = self.server.rsplit(":", 1)[1].split("/")[0]
        pg_ctl = [sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"))[-1], "-D", folder + "/data", "-w"]
        owner = ["runuser", "-u", "postgres", "--"] if os.getuid() == 0 else []
        env = unsanitized_environment()
        subprocess.run(owner + pg_ctl + ["-m", "fast", "stop"], check=True, capture_output=True, timeout=60, env=env)
        while_down()
        time.sleep(pause)
        subprocess.run(owner + pg_ctl + ["-l", folder + "/server.log", "-o",
                                         f"-c listen_addresses=127.0.0.1 -p {port} -k {folder}", "start"],
                       check=True, capture_output=True, timeout=60, env=env)

    def close(self):
        try:
            stop_workers(self)
        finally:
            self._psql(self.server, f"DROP DATABASE IF EXISTS {self.database} WITH (FORCE)")


def postgresql_built():
    """Whether this build has PostgreSQL batch stores (found without
    connecting: an address with a password is refused before)."""
    env = vordalpy.Env(params={"OutputFlag": 0, "QSManager": "postgresql://127.0.0.1/probe?password=probe"})
    try:
        vordalpy.Batch("probe", env)
    except vordalpy.VordalError as e:
        return e.errno != VDL.ERROR_NOT_SUPPORTED
    finally:
        env.dispose()
    return True


def postgres_store():
    """A PostgresStore, or a skip when no server is configured or reachable;
    under CI (CI=true) a missing server fails instead."""
    server = os.environ.get("VORDAL_TEST_POSTGRESQL")
    password = os.environ.get("VORDAL_TEST_POSTGRESQL_PASSWORD", "")
    in_ci = os.environ.get("CI") == "true"
    why = None
    if not postgresql_built():
        why = "this build has no PostgreSQL batch stores (libpq-dev was missing)"
    elif not server:
        why = "no PostgreSQL server: set VORDAL_TEST_POSTGRESQL (see tools/pgtestserver)"
    elif not shutil.which("psql"):
        why = "psql not found (Debian: postgresql-client)"
    if why is None:
        try:
            return PostgresStore(server, password)
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            why = f"PostgreSQL server not reachable: {e}"
    if in_ci:
        pytest.fail("CI needs the PostgreSQL test server: " + why)
    pytest.skip(why)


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


def stop_workers(store):
    """Stops the workers registered in the store and waits until they exit."""
    pids = store.worker_pids()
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


# A worker row that stays live without a worker: its heartbeat within its
# timeout of any clock.  It keeps optimizeBatch from starting a worker.
PLACEHOLDER_WORKER = "INSERT INTO workers (id, pid, host, heartbeat, timeout) VALUES ('placeholder', 0, '', 0, 1e12)"


def wait_done(batch, timeout=60, statuses=DONE):
    """Refreshes the batch until its status is one of `statuses`."""

    def done():
        batch.update()
        return batch.BatchStatus in statuses

    wait_for(done, timeout, "batch " + batch.BatchID)
    return batch.BatchStatus


@pytest.fixture(params=["sqlite"])
def store(request, tmp_path):
    """A fresh job store (SQLite unless parametrized indirectly with
    "postgresql"); its workers are stopped afterwards."""
    s = postgres_store() if request.param == "postgresql" else SqliteStore(str(tmp_path / "jobs.db"))
    yield s
    s.close()


@pytest.fixture
def batch_env(store):
    e = vordalpy.Env(params={"OutputFlag": 0, **store.params})
    yield e
    e.dispose()
