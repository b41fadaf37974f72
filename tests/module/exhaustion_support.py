"""Operations run in a child process under a limit of its address space
(RLIMIT_AS at its present size plus some megabytes): each either completes
with the answer it gives without a limit or fails cleanly (MemoryError, or
VordalError ERROR_OUT_OF_MEMORY); a crash, an abort or any other error fails
it.  The child prints one line: "ok <answer>", "refused <error>" or
"wrong <error>"."""
import os
import subprocess
import sys

# Each operation is the body of a function of `env` (a silent Env made
# before the limit, or None for the default environment) returning a
# comparable answer.
OPERATIONS = {
    "first model": """
m = vp.Model("m")
return m.NumVars
""",
    "environment": """
e = vp.Env(params={"OutputFlag": 0})
e.dispose()
return 0
""",
    "build": """
m = vp.Model("m", env)
x = m.addVars(3000, ub=2.0, name="x")
m.addConstrs((x[i] + x[i + 1] <= 3 for i in range(2999)), name="c")
m.update()
return (m.NumVars, m.NumConstrs)
""",
    "matrix": """
m = vp.Model("m", env)
x = m.addMVar(3, ub=2)
y = m.addMVar(4000, ub=np.full(4000, 2.0))
m.addMConstr(np.ones((50, 4000)), y, "<", np.full(50, 10.0))
m.update()
return (m.NumVars, m.NumConstrs)
""",
    "lp solve": """
m = vp.Model("m", env)
x = m.addMVar(2000, ub=10.0, obj=-np.linspace(1.0, 2.0, 2000))
m.addMConstr(np.linspace(0.1, 1.0, 300 * 2000).reshape(300, 2000), x, "<", np.full(300, 500.0))
m.optimize()
return solved(m)
""",
    "lp solve, default environment": """
m = vp.Model("m")
m.Params.OutputFlag = 0
x = m.addMVar(50, ub=1.0, obj=-1.0)
m.addConstr(x.sum() <= 10)
m.optimize()
return solved(m)
""",
    "mip solve": """
m = vp.Model("m", env)
x = m.addMVar(40, vtype="I", ub=5, obj=-np.linspace(1.0, 3.0, 40))
m.addMConstr(np.linspace(1.0, 4.0, 5 * 40).reshape(5, 40), x, "<", np.full(5, 37.0))
m.optimize()
return solved(m)
""",
    "quadratic constraint solve": """
m = vp.Model("m", env)
x = m.addVars(3, lb=-5.0, ub=5.0)
m.setObjective(x[0] + x[1] + x[2])
m.addQConstr(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] <= 3.0)
m.optimize()
return round(solved(m), 4)
""",
    "files, copy, relax": """
m = vp.Model("m", env)
x = m.addVars(500, vtype="B", obj=1.0, name="x")
m.addConstrs((x[i] + x[i + 1] >= 1 for i in range(499)), name="c")
m.write("exhaust.lp")
r = vp.read("exhaust.lp", env)
c = m.copy().relax()
c.optimize()
return (r.NumVars, r.NumConstrs, solved(c), len(m.getJSONSolution() if m.SolCount else "x"))
""",
}

CHILD = r"""
import resource, sys
import numpy as np
import scipy.sparse  # the module loads it on first need: loaded before the limit
import vordalpy as vp
from vordalpy import VDL, VordalError

def size():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024

def solved(m):
    # A solve the engine ended at its memory limit reports so: a refusal too.
    if m.Status == VDL.MEM_LIMIT and m.SolCount == 0:
        raise MemoryError("status MEM_LIMIT")
    return round(m.ObjVal, 6)

def operation(env):
{body}

EXTRA = {extra}
env = vp.Env(params={{"OutputFlag": 0}}) if {own_env} else None
if EXTRA is not None:
    limit = size() + (EXTRA << 20)
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    print("ok", repr(operation(env)))
except MemoryError as e:
    print("refused", repr(e))
except VordalError as e:
    print("refused" if e.errno == VDL.ERROR_OUT_OF_MEMORY else "wrong", e.errno, e.message)
except Exception as e:
    print("wrong", repr(e))
"""


# The same operations with the failing-allocation hook of CPython's test
# module: for each k, the k-th allocation through Python's allocators from
# the start of the operation fails (NumPy's and the module's Python objects;
# the library's own allocations are the address-space limit's part).  One
# line per k: "ok", "refused ..." or "wrong ...".
NOMEMORY = r"""
import _testcapi, sys
import numpy as np
import scipy.sparse
import vordalpy as vp
from vordalpy import VDL, VordalError

def solved(m):
    if m.Status == VDL.MEM_LIMIT and m.SolCount == 0:
        raise MemoryError("status MEM_LIMIT")
    return round(m.ObjVal, 6)

def operation(env):
{body}

env = vp.Env(params={{"OutputFlag": 0}})
reference = repr(operation(env))
for k in range({first}, {last}, {step}):
    _testcapi.set_nomemory(k, k + 1)
    try:
        line = "ok" if repr(operation(env)) == reference else "wrong answer"
    except MemoryError:
        line = "refused"
    except VordalError as e:
        line = "refused" if e.errno == VDL.ERROR_OUT_OF_MEMORY else "wrong %d %s" % (e.errno, e.message)
    except Exception as e:
        line = "wrong " + repr(e)
    finally:
        _testcapi.remove_mem_hooks()
    print(k, line, flush=True)
"""


def nomemory_program(name, first, last, step=1):
    body = "\n".join("    " + line for line in OPERATIONS[name].strip().splitlines())
    return NOMEMORY.format(body=body, first=first, last=last, step=step)


def child_program(name, extra_mb):
    body = "\n".join("    " + line for line in OPERATIONS[name].strip().splitlines())
    own_env = "default environment" not in name and name != "first model"
    return CHILD.format(body=body, own_env=own_env, extra=extra_mb)


def run_operation(name, extra_mb, cwd, timeout=300):
    """(return code, stdout, stderr) of the operation under the limit (None: none)."""
    environment = dict(os.environ)
    if "ASAN_OPTIONS" in environment:
        # On the sanitizer build, an allocation ASan cannot make fails as it
        # does without ASan, instead of ending the process with a report.
        # Its reports go to the child's stderr, where outcome() reads them.
        environment["ASAN_OPTIONS"] += ":allocator_may_return_null=1:log_path=stderr"
    proc = subprocess.run([sys.executable, "-c", child_program(name, extra_mb)], capture_output=True, text=True,
                          cwd=cwd, timeout=timeout, env=environment)
    return proc.returncode, proc.stdout.strip(), proc.stderr


def outcome(result, reference):
    """'ok', 'refused', or a text saying what went wrong."""
    code, out, err = result
    # HiGHS writes its own allocation failures to the standard output.
    out = out.splitlines()[-1] if out else ""
    if code != 0:
        # ASan's own bookkeeping cannot fail softly: when the limit leaves it
        # no room, the sanitizer ends the process, not the code under test.
        # Its operator new cannot throw either: it reports the failed
        # allocation and ends the process (its report itself may then fail
        # to find room), where the ordinary build raises bad_alloc.
        if any(text in err for text in ("AddressSanitizer: internal allocator is out of memory",
                                        "AddressSanitizer: allocator is out of memory",
                                        "AddressSanitizer failed to allocate")):
            return "sanitizer out of room"
        return f"crash (exit {code}): {err[-500:]}"
    if out.startswith("refused"):
        return "refused"
    if out == reference:
        return "ok"
    return f"wrong: {out!r} (without a limit: {reference!r}) {err[-300:]}"
