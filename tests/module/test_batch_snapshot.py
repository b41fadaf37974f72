"""The job snapshot: a job carries every model optimize takes (every element
kind, names of any characters, several objectives, piecewise-linear
objective terms, starts, parameters) and its JSON solution equals the
direct solve's; a worker drops the parameters a job may not carry and
refuses damaged, truncated, newer and misplaced snapshots with a clear
reason; a damaged or misplaced stored solution, and a job row the library
cannot have written, are refused, never handed out."""
import json
import os
import random
import subprocess
import zlib

import pytest

import vordalpy
from batch_support import PLACEHOLDER_WORKER, VDL, batch_env, store, wait_done, wait_for, worker_program  # noqa: F401
from optimize_support import Maker, bridge, raises


def values(solution):
    """The parts of a JSON solution that do not depend on timing."""
    info = {k: v for k, v in solution["SolutionInfo"].items() if k != "Runtime"}
    return info, solution["Vars"], solution.get("Constrs")


def solved_both_ways(model, env):
    """(the job's JSON solution, the direct solve's) of the model."""
    batch = vordalpy.Batch(model.optimizeBatch(), env)
    assert wait_done(batch) == VDL.BATCH_COMPLETED, batch.BatchErrorMessage
    job = json.loads(batch.getJSONSolution())
    batch.dispose()
    model.optimize()
    return job, json.loads(model.getJSONSolution())


ODD_NAMES = ["with blank", "tab\there", "new\nline", "quote'\"%", "ünï cödé ☃", "", "=", " lead", "100%"]


def random_linear_model(env, seed):
    """A small MIP with every linear element kind: ranges, SOS, general
    constraints, several objectives or a piecewise-linear objective term,
    a MIP start and odd names."""
    rng = random.Random(seed)
    m = vordalpy.Model("job %d ☃" % seed, env)
    n = 8
    lbs = [-rng.randint(0, 3) for _ in range(n)]
    x = [m.addVar(lb=lbs[j], ub=rng.randint(1, 5), vtype=rng.choice("CI"),
                  name=rng.choice(ODD_NAMES) + str(j)) for j in range(n)]
    b = [m.addVar(vtype="B", name="b\t%d" % j) for j in range(2)]
    y = m.addVar(lb=-20, ub=20, name=rng.choice(ODD_NAMES))
    for i in range(4):
        expr = vordalpy.quicksum(rng.randint(-3, 3) * v for v in rng.sample(x, 3))
        m.addConstr(expr <= rng.randint(2, 9), name=rng.choice(ODD_NAMES) + "r%d" % i)
    m.addRange(x[0] + x[1], -2, 4, name="range ☃")
    m.addSOS(VDL.SOS_TYPE1, [x[2], x[3]], [1, 2])
    m.addGenConstrMax(y, [x[4], x[5]], constant=-1, name="max\n")
    m.addGenConstrIndicator(b[0], 1, x[6] + x[7] <= 2, name="ind")
    if lbs[7] == 0:
        m.addGenConstrAbs(x[7], x[1])
    else:
        m.addGenConstrMin(x[7], [x[0], x[1]])
    m.addGenConstrPWL(x[5], x[6], [0, 1, 3], [0, 2, 1])
    m.ModelSense = rng.choice([VDL.MINIMIZE, VDL.MAXIMIZE])
    if seed % 2:
        m.setObjectiveN(vordalpy.quicksum(rng.randint(-2, 2) * v for v in x), 0, priority=2, name="first obj")
        m.setObjectiveN(y + b[1], 1, priority=1, weight=-1.5, abstol=0.5, reltol=0.01, name="second\tobj")
        m.setObjectiveN(x[0] - b[0], 2, priority=1, weight=2.0)
    else:
        m.setObjective(vordalpy.quicksum(rng.randint(-2, 2) * v for v in x) + y, sense=m.ModelSense)
        m.setPWLObj(x[rng.randrange(n)], [-3, 0, 2, 5], [4, 0, 1, -2])
    m.update()
    for v in x:
        v.Start = 0
    m.Params.MIPGap = 0
    m.Params.Seed = seed
    return m


def random_quadratic_model(env, seed):
    """A convex continuous QCP: quadratic objective and constraints."""
    rng = random.Random(seed)
    m = vordalpy.Model("q%d" % seed, env)
    x = [m.addVar(lb=-3, ub=3, name="x %d" % j) for j in range(4)]
    m.setObjective(vordalpy.quicksum(rng.uniform(0.5, 2) * v * v + rng.uniform(-1, 1) * v for v in x))
    m.addQConstr(x[0] * x[0] + x[1] * x[1] <= 2 + rng.random(), name="disc\n1")
    m.addConstr(x[2] + x[3] >= rng.uniform(0.5, 1.5), name="lin")
    return m


@pytest.mark.parametrize("build, seed", [(random_linear_model, s) for s in range(6)] +
                         [(random_quadratic_model, s) for s in range(2)])
def test_job_solution_equals_direct_solve_on_random_models(batch_env, store, build, seed):
    m = build(batch_env, seed)
    job, direct = solved_both_ways(m, batch_env)
    assert values(job) == values(direct)
    named = [v.VarName for v in m.getVars()]
    assert [v.get("VarName", named[i]) for i, v in enumerate(job["Vars"])] == named
    assert any(c in "".join(named) for c in "\t\n ☃")
    m.dispose()


def snapshot_of(store, batch_id):
    [(text,)] = store.rows("SELECT snapshot FROM jobs WHERE id = ?", batch_id)
    return text


def sealed(part, version=2, magic="VORDALJOB"):
    """`part` under a header line that matches it."""
    data = part.encode()
    return f"{magic} {version} {zlib.crc32(data):08x} {len(data)}\n{part}"


def resealed(body, job, version=2, magic="VORDALJOB"):
    """A snapshot of `body` sealed to the job `job` (version 1, an older
    library's, names no job)."""
    job_line = f"{zlib.crc32(job.encode()):08x}\n" if version >= 2 else ""
    return sealed(job_line + body, version, magic)


def body_of(text):
    """The body of a text the library sealed: after the header and job lines."""
    return text.split("\n", 2)[2]


@pytest.fixture
def queue(store, batch_env):
    """Jobs wait in the store until the test starts a worker: a placeholder
    worker row that never goes stale keeps optimizeBatch from starting one."""
    subprocess.run([worker_program(), "--store", store.address, "--idle-exit", "1"], capture_output=True,
                   timeout=60, check=True)
    with __import__("sqlite3").connect(store.path) as db:
        db.execute(PLACEHOLDER_WORKER)
    return store


def serve(store):
    """A worker that serves the queue until idle; its output."""
    return subprocess.run([worker_program(), "--store", store.address, "--idle-exit", "1"], capture_output=True,
                          text=True, timeout=60).stdout


def small_model(env):
    m = vordalpy.Model(env=env)
    x = m.addVar(ub=4, name="x")
    m.setObjective(x, VDL.MAXIMIZE)
    return m


def replace_snapshot(store, batch_id, text):
    with __import__("sqlite3").connect(store.path) as db:
        db.execute("UPDATE jobs SET snapshot = ? WHERE id = ?", (text, batch_id))


def test_worker_drops_parameters_a_job_may_not_carry(queue, batch_env, tmp_path):
    m = small_model(batch_env)
    m.Params.LogFile = str(tmp_path / "submitter.log")
    m.Params.MIPGap = 0.25
    m.Params.QSAPISecret = "hunter2"
    batch_id = m.optimizeBatch()
    text = snapshot_of(queue, batch_id)
    assert "MIPGap" in text and "LogFile" not in text and "QSAPISecret" not in text and "hunter2" not in text
    # Whoever can write to the store writes a job that names files.
    target = tmp_path / "target.txt"
    target.write_text("data\n")
    body = body_of(text)
    lines = body.split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith("params "))
    count = int(lines[at].split()[1])
    extra = [f"param =LogFile ={target}", f"param =ResultFile ={tmp_path}/model.mps",
             "param =NodefileDir =/tmp", "param =LogToConsole 1", "param =QSManager =sqlite:/tmp/x.db"]
    lines[at:at + 1] = [f"params {count + len(extra)}"] + extra
    replace_snapshot(queue, batch_id, resealed("\n".join(lines), batch_id))
    output = serve(queue)
    batch = vordalpy.Batch(batch_id, batch_env)
    assert batch.BatchStatus == VDL.BATCH_COMPLETED
    assert json.loads(batch.getJSONSolution())["SolutionInfo"]["ObjVal"] == 4.0
    for name, why in [("LogFile", "names a file or a path"), ("ResultFile", "names a file or a path"),
                      ("NodefileDir", "names a file or a path"), ("LogToConsole", "changes the worker process"),
                      ("QSManager", "belongs to a server connection")]:
        assert f"job {batch_id}: dropped parameter {name} ({why})" in output
    assert target.read_text() == "data\n" and not (tmp_path / "model.mps").exists()
    batch.dispose()
    m.dispose()


def damaged(text):
    return text[:-20] + ("0" if text[-20] != "0" else "1") + text[-19:]


@pytest.mark.parametrize("tamper, reason", [
    (lambda text, job: text[:-7], "truncated"),
    (lambda text, job: damaged(text), "checksum mismatch"),
    (lambda text, job: resealed(body_of(text), job, version=3), "format version 3, newer than this library reads"),
    (lambda text, job: "not a snapshot", "no header line"),
    (lambda text, job: "", "The job snapshot is missing"),
    (lambda text, job: "VORDALJOB 1 x\n", "not a job snapshot"),
    (lambda text, job: sealed(body_of(text)), "it names no job"),
    (lambda text, job: resealed(body_of(text), "another-job"), "it is sealed to another job"),
    (lambda text, job: resealed(body_of(text).replace("\nvar ", "\nvor ", 1), job), "expected record 'var'"),
    (lambda text, job: resealed(body_of(text).replace("vars 1", "vars 99999"), job), "not an integer in range"),
    (lambda text, job: resealed(body_of(text).replace(" =x", " =%FF%FE", 1), job), "a text that is not UTF-8"),
])
def test_damaged_truncated_newer_and_misplaced_snapshots_fail_clearly(queue, batch_env, tamper, reason):
    m = small_model(batch_env)
    batch_id = m.optimizeBatch()
    replace_snapshot(queue, batch_id, tamper(snapshot_of(queue, batch_id), batch_id))
    serve(queue)
    batch = vordalpy.Batch(batch_id, batch_env)
    assert batch.BatchStatus == VDL.BATCH_FAILED
    assert batch.BatchErrorCode == VDL.ERROR_FILE_READ and reason in batch.BatchErrorMessage
    batch.dispose()
    m.dispose()


def test_a_model_with_a_name_that_is_not_utf8_is_not_filed(queue, batch_env):
    m = small_model(batch_env)
    assert bridge.VDLaddvar(m._cmodel, 0, None, None, 0.0, 0.0, 1.0, b"C", b"caf\xe9") == 0
    m.update()
    assert "not valid UTF-8" in raises(VDL.ERROR_INVALID_ARGUMENT, m.optimizeBatch)
    assert queue.rows("SELECT id FROM jobs") == []
    m.dispose()


def replace_solution(store, batch_id, tamper):
    with __import__("sqlite3").connect(store.path) as db:
        [(sealed,)] = db.execute("SELECT sealed_solution FROM jobs WHERE id = ?", (batch_id,)).fetchall()
        db.execute("UPDATE jobs SET sealed_solution = ? WHERE id = ?", (tamper(sealed), batch_id))


@pytest.mark.parametrize("tamper, reason", [
    (lambda text: text.replace('"ObjVal": 4', '"ObjVal": 9'), "checksum mismatch"),
    (lambda text: random.Random(7).randbytes(len(text)), "no header line"),
    (lambda text: text.split("\n", 1)[0] + "\n" + random.Random(7).randbytes(len(text)).hex(), "bytes beyond"),
    (lambda text: text[:-5], "truncated"),
    (lambda text: body_of(text), "no header line"),
    (lambda text: text.replace("VORDALSOLUTION 2", "VORDALSOLUTION 3", 1), "format version 3, newer than"),
], ids=["changed-value", "random-bytes", "random-body", "truncated", "no-seal", "newer"])
def test_damaged_stored_solution_is_refused(queue, batch_env, tamper, reason):
    m = small_model(batch_env)
    batch_id = m.optimizeBatch()
    serve(queue)
    replace_solution(queue, batch_id, tamper)
    batch = vordalpy.Batch(batch_id, batch_env)
    assert batch.BatchStatus == VDL.BATCH_COMPLETED
    message = raises(VDL.ERROR_FILE_READ, batch.getJSONSolution)
    assert message.startswith(f"Batch request '{batch_id}': The stored solution ") and reason in message
    batch.dispose()
    m.dispose()


BOTH_STORES = pytest.mark.parametrize("store", ["sqlite", "postgresql"], indirect=True)


def completed(env, model, count=1):
    """`count` jobs of the model, waited for until done."""
    batches = [vordalpy.Batch(model.optimizeBatch(), env) for _ in range(count)]
    for batch in batches:
        wait_done(batch)
    return batches


@BOTH_STORES
def test_solution_of_another_job_is_refused(batch_env, store):
    store.serving()
    m = small_model(batch_env)
    first, second = completed(batch_env, m, 2)
    store.rows("UPDATE jobs SET sealed_solution = (SELECT sealed_solution FROM jobs WHERE id = ?) WHERE id = ?",
               second.BatchID, first.BatchID)
    message = raises(VDL.ERROR_FILE_READ, first.getJSONSolution)
    assert message == f"Batch request '{first.BatchID}': The stored solution is damaged: it is sealed to another job"
    assert json.loads(second.getJSONSolution())["SolutionInfo"]["ObjVal"] == 4.0
    for batch in (first, second):
        batch.dispose()
    m.dispose()


def test_what_an_older_library_sealed_is_still_read(queue, batch_env):
    m = small_model(batch_env)
    batch_id = m.optimizeBatch()
    replace_snapshot(queue, batch_id, resealed(body_of(snapshot_of(queue, batch_id)), batch_id, version=1))
    serve(queue)
    expected = json.loads(vordalpy.Batch(batch_id, batch_env).getJSONSolution())
    assert expected["SolutionInfo"]["ObjVal"] == 4.0
    replace_solution(queue, batch_id,
                     lambda text: resealed(body_of(text), batch_id, version=1, magic="VORDALSOLUTION"))
    with vordalpy.Batch(batch_id, batch_env) as batch:
        assert json.loads(batch.getJSONSolution()) == expected
    m.dispose()


@BOTH_STORES
def test_job_that_did_not_complete_keeps_no_solution(batch_env, store, tmp_path):
    store.serving()
    maker = Maker(batch_env, tmp_path)
    [batch] = completed(batch_env, maker.refused())
    assert batch.BatchStatus == VDL.BATCH_FAILED
    assert store.rows("SELECT count(*) FROM jobs WHERE sealed_solution IS NULL") == [(1,)]
    # Marked completed behind the library's back, it hands out nothing.
    store.rows("UPDATE jobs SET status = ?", VDL.BATCH_COMPLETED)
    batch.update()
    message = raises(VDL.ERROR_FILE_READ, batch.getJSONSolution)
    assert message == (f"Batch request '{batch.BatchID}': The stored solution is missing: "
                       "the job's row in the batch store is damaged")
    batch.dispose()
    maker.dispose()


# Changes to a completed job's row (which holds its solution), the reason.
ROW_DAMAGE = [
    ({"status": 9}, "its status '9' is not a batch status"),
    ({"status": 0}, "its status '0' is not a batch status"),
    ({"status": -2}, "its status '-2' is not a batch status"),
    ({"status": 2.5}, "its status '2.5' is not a batch status"),
    ({"status": "COMPLETED"}, "its status 'COMPLETED' is not a batch status"),
    ({"error_code": "none"}, "its error code 'none' is not a number"),
    ({"status": 3}, "its status is ABORTED but it holds a solution"),
    ({"status": 4, "error_code": 10005}, "its status is FAILED but it holds a solution"),
    ({"status": 1}, "its status is CREATED but it holds a solution"),
    ({"status": 4}, "its status is FAILED but its error code is 0"),
]


@pytest.mark.parametrize("store, changes, reason", [
    *[pytest.param("sqlite", changes, reason, id="sqlite: " + reason) for changes, reason in ROW_DAMAGE],
    # The server's integer columns take integers only.
    *[pytest.param("postgresql", changes, reason, id="postgresql: " + reason) for changes, reason in ROW_DAMAGE
      if all(type(value) is int for value in changes.values())],
], indirect=["store"])
def test_job_row_the_library_cannot_have_written_is_refused(batch_env, store, changes, reason):
    store.serving()
    m = small_model(batch_env)
    [batch] = completed(batch_env, m)
    batch_id = batch.BatchID
    store.rows("UPDATE jobs SET " + ", ".join(f"{column} = ?" for column in changes), *changes.values())
    message = raises(VDL.ERROR_FILE_READ, batch.update)
    assert message == f"Batch request '{batch_id}': The job's row in the batch store is damaged: {reason}"
    assert batch.BatchStatus == VDL.BATCH_COMPLETED  # as last read
    assert raises(VDL.ERROR_FILE_READ, vordalpy.Batch, batch_id, batch_env) == message
    assert raises(VDL.ERROR_FILE_READ, batch.getJSONSolution) == message
    assert raises(VDL.ERROR_FILE_READ, batch.retry) == message
    batch.dispose()
    m.dispose()
