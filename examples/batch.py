"""A batch job: submit a model, let a worker solve it, collect the answer.

optimizeBatch() files the model as a job in a batch store and returns at
once; vordal-batch-worker processes (on this machine or, with a PostgreSQL
store, on others) take jobs from the store and solve them.  Any process can
follow a job by its ID and collect its solution as JSON.

Here the store is an SQLite file in a temporary folder, and the example
starts one worker itself, as a child process.
"""
import json
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import time

import vordalpy as vp
from vordalpy import VDL

# A knapsack: pick items of the greatest total value within a weight limit.
items, value, weight = vp.multidict({
    "tent": [60, 5], "stove": [40, 3], "camera": [70, 4], "books": [25, 6],
    "laptop": [90, 7], "rope": [15, 2], "lantern": [35, 3], "boots": [50, 5],
})
weight_limit = 20

# pip installs the worker into the scripts folder of this Python.
search_path = sysconfig.get_path("scripts") + os.pathsep + os.environ.get("PATH", "")
worker_program = shutil.which("vordal-batch-worker", path=search_path)
if worker_program is None:
    sys.exit("vordal-batch-worker not found: install the package with pip")

with tempfile.TemporaryDirectory() as folder:
    store = "sqlite:" + os.path.join(folder, "jobs.db")

    # A worker serving the store.  It prints one line once it is registered
    # there; waiting for that line keeps optimizeBatch() from starting a
    # worker of its own (it does when none serves the store).
    worker = subprocess.Popen([worker_program, "--store", store], stdout=subprocess.PIPE, text=True)
    try:
        if not worker.stdout.readline():
            sys.exit("vordal-batch-worker did not start")

        # The parameter QSManager names the store the model's jobs go to.
        with vp.Env(params={"OutputFlag": 0, "QSManager": store}) as env:
            with vp.Model("knapsack", env=env) as m:
                take = m.addVars(items, vtype=VDL.BINARY, name="take")
                m.addConstr(take.prod(weight) <= weight_limit, name="weight")
                m.setObjective(take.prod(value), VDL.MAXIMIZE)
                batch_id = m.optimizeBatch()
            # The job needs nothing from the model any more: it was disposed
            # above.  Open the job by its ID and wait until it is done.
            with vp.Batch(batch_id, env) as batch:
                while batch.BatchStatus == VDL.BATCH_SUBMITTED:
                    time.sleep(0.1)
                    batch.update()
                if batch.BatchStatus != VDL.BATCH_COMPLETED:
                    sys.exit("job %s ended with status %d: %s"
                             % (batch_id, batch.BatchStatus, batch.BatchErrorMessage))
                solution = json.loads(batch.getJSONSolution())
    finally:
        worker.terminate()  # SIGTERM: the worker leaves the store and exits
        worker.wait()

print("completed")
print("total value: %g" % solution["SolutionInfo"]["ObjVal"])
# The JSON solution lists the variables with their position in the model
# (here the order of items), name and value.
print("packed:", ", ".join(items[v["Index"]] for v in solution["Vars"] if v["X"] > 0.5))
