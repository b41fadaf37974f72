"""Allocation failures never end the process: under a limit of its address
space, each operation completes with the answer it gives without the limit
or fails with MemoryError or VordalError ERROR_OUT_OF_MEMORY.  Each case runs
in a child process (tools/memory_campaign sweeps finer steps)."""
import pytest

from exhaustion_support import OPERATIONS, outcome, run_operation


@pytest.fixture(scope="module")
def references(tmp_path_factory):
    folder = tmp_path_factory.mktemp("unlimited")
    return {name: run_operation(name, None, folder)[1] for name in OPERATIONS}


# At 45 MB the room HiGHS's workers need was once counted for half of them
# (the process ended as its pool failed to start), at 120 MB without their
# allocator arenas (the same, at times).
@pytest.mark.parametrize("extra_mb", [20, 45, 100, 120])
@pytest.mark.parametrize("name", OPERATIONS)
def test_operation_under_an_address_space_limit(references, tmp_path, name, extra_mb):
    assert references[name].startswith("ok")
    assert outcome(run_operation(name, extra_mb, tmp_path), references[name]) in ("ok", "refused",
                                                                                  "sanitizer out of room")


def test_scip_out_of_memory_is_reported_as_such(run_python):
    # SCIP's own NOMEMORY (-1) from a call inside the engine is the library's
    # ERROR_OUT_OF_MEMORY, and a load of SCIP that failed for want of memory
    # is tried again once memory is back.
    proc = run_python(r"""
import resource
import vordalpy as vp
from vordalpy import VDL, VordalError

def size():
    with open("/proc/self/status") as status:
        return next(int(l.split()[1]) * 1024 for l in status if l.startswith("VmSize:"))

def model(env):
    # integer columns: a MIQCP, which only SCIP solves
    m = vp.Model("q", env)
    x = m.addVars(3, lb=-5.0, ub=5.0, vtype=VDL.INTEGER)
    m.setObjective(x[0] + x[1] + x[2])
    m.addQConstr(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] <= 3.0)
    return m

env = vp.Env(params={"OutputFlag": 0})
seen = set()
for extra in (0, 5, 20, 40):
    m = model(env)
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (size() + (extra << 20), hard))
    try:
        m.optimize()
        seen.add("solved")
    except VordalError as e:
        assert e.errno == VDL.ERROR_OUT_OF_MEMORY, (e.errno, e.message)
        seen.add("out of memory")
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    m.dispose()
assert "out of memory" in seen, seen
m = model(env)
m.optimize()
assert round(m.ObjVal, 4) == -3.0
print("ok")
""")
    assert proc.stdout == "ok\n"
