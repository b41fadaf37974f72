"""Batch submission latency: optimizeBatch() from the call until the job is
stored, on a PostgreSQL store (and an SQLite one beside it).

Each round runs in a fresh interpreter: a fresh database (or SQLite file)
with one vordal-batch-worker serving it, a small LP (20 columns, 10 rows),
one warm-up submission (it opens the connection and creates the tables),
then SUBMISSIONS timed submissions one after the other.  A round reports
its median and 90th percentile; the table gives the medians over the
rounds, which are interleaved between the stores, and the machine's load
averages before and after, since a loaded machine delays every process that
takes part (this one, the database server's backend, the worker).

Several builds can be measured in the same rounds, each given as
label=directory (the directory holding the built module):

    eval "$(tools/pgtestserver start)"     # exports VORDAL_TEST_POSTGRESQL*
    PYTHONPATH=build/dev python bench/batch_submit.py [rounds] [label=dir ...] [--stores postgresql,sqlite]
    tools/pgtestserver stop "$VORDAL_TEST_POSTGRESQL_DIR"
"""
import argparse
import json
import os
import secrets
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SUBMISSIONS = 200


def psql(url, password, sql):
    subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", url], input=sql, text=True, check=True,
                   capture_output=True, env={**os.environ, "PGPASSWORD": password}, timeout=60)


def start_worker(address, password):
    """A worker serving the store, registered there once it prints its line."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
    from batch_support import worker_program  # found as the tests find it
    options = ["--credentials-stdin"] if password else []
    worker = subprocess.Popen([worker_program(), "--store", address, *options], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if password:
        worker.stdin.write("\n" + password + "\n")
        worker.stdin.close()
    if not worker.stdout.readline():
        raise RuntimeError("the worker did not start")
    return worker


def timed_submissions(params):
    """(seconds of the warm-up submission, seconds of each timed one)."""
    import vordalpy
    env = vordalpy.Env(params={"OutputFlag": 0, **params})
    model = vordalpy.Model("submitted", env)
    x = model.addVars(20, ub=10.0)
    for i in range(10):
        model.addConstr(sum((i + j) % 7 * x[j] for j in range(20)) <= 50 + i)
    model.setObjective(-sum(x.values()))
    model.update()
    start = time.perf_counter()
    model.optimizeBatch()
    first = time.perf_counter() - start
    times = []
    for _ in range(SUBMISSIONS):
        start = time.perf_counter()
        model.optimizeBatch()
        times.append(time.perf_counter() - start)
    return first, times


def round_on(store):
    """One round on a fresh store of the kind: (first, median, p90) in seconds."""
    if store == "postgresql":
        server = os.environ["VORDAL_TEST_POSTGRESQL"]
        password = os.environ.get("VORDAL_TEST_POSTGRESQL_PASSWORD", "")
        database = "vordal_bench_" + secrets.token_hex(6)
        psql(server, password, f"CREATE DATABASE {database}")
        address = server.rsplit("/", 1)[0] + "/" + database
        params = {"QSManager": address, "QSAPISecret": password}
        cleanup = lambda: psql(server, password, f"DROP DATABASE IF EXISTS {database} WITH (FORCE)")  # noqa: E731
    else:
        folder = tempfile.mkdtemp()
        address = "sqlite:" + os.path.join(folder, "jobs.db")
        password, params = "", {"QSManager": address}
        cleanup = lambda: shutil.rmtree(folder, ignore_errors=True)  # noqa: E731
    worker = start_worker(address, password)
    try:
        first, times = timed_submissions(params)
    finally:
        worker.terminate()
        worker.wait(timeout=30)
        cleanup()
    times.sort()
    return first, statistics.median(times), times[int(0.9 * len(times))]


def main(argv):
    parser = argparse.ArgumentParser(description="optimizeBatch latency on PostgreSQL and SQLite stores.")
    parser.add_argument("runs", nargs="*", help="the number of rounds (default 7) and label=dir builds")
    parser.add_argument("--stores", default="postgresql,sqlite")
    args = parser.parse_args(argv)
    rounds = next((int(a) for a in args.runs if a.isdigit()), 7)
    builds = [tuple(a.split("=", 1)) for a in args.runs if "=" in a] or [("vordalpy", "")]
    stores = [s for s in args.stores.split(",") if s]
    if "postgresql" in stores and not os.environ.get("VORDAL_TEST_POSTGRESQL"):
        parser.error('no PostgreSQL server: eval "$(tools/pgtestserver start)" first')
    load_before = os.getloadavg()
    samples = {(label, store): [] for store in stores for label, _ in builds}
    for _ in range(rounds):
        for store in stores:
            for label, path in builds:
                env = dict(os.environ)
                if path:
                    env["PYTHONPATH"] = os.pathsep.join(p for p in (path, env.get("PYTHONPATH")) if p)
                proc = subprocess.run([sys.executable, __file__, "--round", store], capture_output=True, text=True,
                                      env=env, check=False)
                if proc.returncode != 0:
                    print(f"{label} {store} round failed: {(proc.stderr.strip().splitlines() or ['?'])[-1]}",
                          file=sys.stderr)
                    continue
                samples[(label, store)].append(json.loads(proc.stdout.splitlines()[-1]))
    load_after = os.getloadavg()
    print(f"medians of {rounds} interleaved rounds of {SUBMISSIONS} submissions, one fresh interpreter, "
          f"database and worker per round; load averages {' '.join(f'{v:.2f}' for v in load_before)} before, "
          f"{' '.join(f'{v:.2f}' for v in load_after)} after")
    print("| build | store | first submission | median | 90th percentile | goal |")
    print("|---|---|---|---|---|---|")
    for (label, store), results in samples.items():
        if not results:
            print(f"| {label} | {store} | failed | failed | failed | |")
            continue
        first, median, p90 = (statistics.median(r[k] for r in results) * 1e3 for k in range(3))
        goal = "<= 1 ms" if store == "postgresql" else ""
        print(f"| {label} | {store} | {first:.2f} ms | {median:.3f} ms | {p90:.3f} ms | {goal} |")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--round"]:
        print(json.dumps(round_on(sys.argv[2])))
    else:
        main(sys.argv[1:])
