"""Every call made on a model while another thread solves it: it goes
through with the result it gives on the idle model, or it is refused with
ERROR_OPTIMIZATION_IN_PROGRESS; nothing crashes.  Each case runs in a child
process, so that a crash fails its row only."""
import pytest

from threads_support import CASES, race_program


@pytest.mark.parametrize("name", CASES)
def test_call_against_a_solving_model(run_python, tmp_path, name):
    proc = run_python(race_program(name, tmpdir=tmp_path), check=False)
    assert proc.returncode == 0 and proc.stdout.startswith("ok"), proc.stdout + proc.stderr[-3000:]


# The library itself, below the module's busy marks: a copy, a parameter
# change on the model's environment and an attribute read from a thread that
# does not solve are refused while the solve runs, with the message in the
# calling thread's own error slot.
LIBRARY_RACE = r"""
import threading
import numpy as np
import vordalpy as vp
bridge = vp._bridge
BUSY = vp.VDL.ERROR_OPTIMIZATION_IN_PROGRESS
rng = np.random.default_rng(3)
m = vp.Model("race", vp.Env(params={"OutputFlag": 0}))
x = m.addMVar(2000, ub=10.0, obj=-rng.uniform(1.0, 2.0, 2000))
m.addMConstr(rng.uniform(0.0, 1.0, (500, 2000)), x, "<", rng.uniform(250, 500, 500))
m.update()
cm = m._cmodel
cenv = bridge.VDLgetenv(cm)
stop = threading.Event()
codes = []

def solve_loop():
    while not stop.is_set():
        codes.append(bridge.VDLoptimize(cm))

solver = threading.Thread(target=solve_loop)
solver.start()
copies = refused = 0
try:
    for _ in range(400):
        copy = bridge.VDLcopymodel(cm)
        if copy is None:
            assert bridge.VDLgetmerrormsg(cm) == b"Optimization in progress on this model"
            refused += 1
        else:
            rc, n = bridge.VDLgetintattr(copy, b"NumVars")
            assert (rc, n) == (0, 2000)
            assert bridge.VDLfreemodel(copy) == 0
            copies += 1
        rc = bridge.VDLsetdblparam(cenv, b"FeasibilityTol", 1e-6)
        assert rc in (0, BUSY), rc
        if rc:
            assert bridge.VDLgeterrormsg(cenv) == b"Optimization in progress on this model"
        rc, n = bridge.VDLgetintattr(cm, b"NumVars")
        assert rc in (0, BUSY) and (rc or n == 2000), (rc, n)
finally:
    stop.set()
    solver.join()
assert set(codes) == {0}, set(codes)
assert refused > 0
print("ok", copies, refused)
"""


def test_library_refuses_other_threads_while_solving(run_python):
    proc = run_python(LIBRARY_RACE, check=False)
    assert proc.returncode == 0 and proc.stdout.startswith("ok"), proc.stdout + proc.stderr[-3000:]
