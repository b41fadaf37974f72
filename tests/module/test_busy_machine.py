"""A busy machine does not change what a solve proves.

The checks of an engine's claim (is there an improving ray?) count their
budget in CPU time: when they counted it on the wall clock, a process that
waited for a core ran out of budget without doing the work, and SCIP's
false OPTIMAL on an unbounded model stood.  The model's process here is
stopped and let go on in turn, so that it runs a small share of the time
whatever the machine, as on a machine with far more work than cores."""
import json
import os
import signal
import subprocess
import sys
import time

import pytest

pytestmark = pytest.mark.answers

# setPWLObj(x0, ...) keeps its first slope, 3, left of -2, and 50 x0 is in
# the objective, with x0 free below: the objective falls by 53 a unit along
# x0 -> -inf (the other columns fixed at a point of the model).  SCIP calls
# -50.5 optimal at x0 = -2.
UNBOUNDED_MODEL = """
import json
import os
import vordalpy as vp
from vordalpy import VDL
m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
cols = [(-VDL.INFINITY, 7.0, 'I'), (-1e30, VDL.INFINITY, 'C'), (-1e30, 1e30, 'I'), (-1e30, VDL.INFINITY, 'I'),
        (-3.0, -2.0, 'I'), (0.0, 1.0, 'B'), (0.0, 1.0, 'B'), (0.0, 1.0, 'B'), (0.0, 1.0, 'B'),
        (-VDL.INFINITY, VDL.INFINITY, 'I'), (-1e20, 1e20, 'I'), (0.0, 18.0, 'C')]
v = [m.addVar(lb=lb, ub=ub, vtype=t) for lb, ub, t in cols]
m.addConstr(3 * v[0] <= 4); m.addConstr(v[1] >= -1); m.addConstr(v[2] <= 3); m.addConstr(-v[2] <= -2)
m.addRange(v[3], 1, 3); m.addGenConstrAnd(v[8], [v[5], v[6], v[7]]); m.addConstr(-2 * v[6] - v[7] >= -2)
m.addRange(v[9], -1, 2); m.addRange(v[10], -2, 3); m.addGenConstrNorm(v[11], [v[9], v[10]], 1.0)
m.addConstr(4 * v[10] == 12)
m.setObjective(v[2] + 1.5 * v[3] - 3 * v[4] + 4 * v[5] - 4 * v[6] - v[7] + 2 * v[8] - 3 * v[9] - 0.5 * v[10]
               - 5 * v[11] + 50 * v[0] - 5 * v[2] * v[2] + 8 * v[2] * v[3] - 4 * v[2] * v[4] - 6 * v[3] * v[3]
               + v[3] * v[4] - 1.25 * v[4] * v[4], VDL.MINIMIZE)
m.setPWLObj(v[0], [-2.0, -0.5, 0.0], [-5.5, -1.0, 0.0])
m.Params.Presolve = 0
m.Params.TimeLimit = 300
print("ready", flush=True)
m.optimize()
print(json.dumps(m.Status))
"""

# The share of wall-clock time the model's process runs, about 1.6%: its
# ray check needs about a tenth of a second of CPU time, which a 2-second
# wall-clock budget no longer bought at that share.
RUNNING, STOPPED = 0.005, 0.3


def run_starved(code, cwd):
    """Runs code in a fresh interpreter that, once it prints "ready", runs
    RUNNING seconds in every RUNNING + STOPPED; returns its last line."""
    proc = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True, cwd=cwd,
                            env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
    try:
        assert proc.stdout.readline().strip() == "ready"
        deadline = time.monotonic() + 600
        while proc.poll() is None and time.monotonic() < deadline:
            time.sleep(RUNNING)
            proc.send_signal(signal.SIGSTOP)
            time.sleep(STOPPED)
            proc.send_signal(signal.SIGCONT)
        out = proc.communicate(timeout=60)[0]
    finally:
        proc.send_signal(signal.SIGCONT)
        proc.kill()
        proc.wait()
    assert proc.returncode == 0
    return out.splitlines()[-1]


def test_an_unbounded_model_stays_unbounded_on_a_busy_machine(tmp_path):
    assert json.loads(run_starved(UNBOUNDED_MODEL, tmp_path)) == 5  # UNBOUNDED
