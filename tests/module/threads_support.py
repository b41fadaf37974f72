"""Child programs that share a model between threads while it is solved.

RACE races one call against a model solved over and over by another thread:
the call either goes through with the result it gives on the idle model, or
is refused with ERROR_OPTIMIZATION_IN_PROGRESS.  SHARED lets 2 to 4 threads
make random calls of the same table on a few shared models.  Each program
prints "ok" and its counts; a crash or a wrong result fails it."""

PRELUDE = r"""
import os, random, sys, threading
import numpy as np
import vordalpy as vp
from vordalpy import VDL, VordalError

env = vp.Env(params={"OutputFlag": 0})

def make(n, seed):
    rng = np.random.default_rng(seed)
    m = vp.Model("race", env)
    x = m.addMVar(n, ub=10.0, obj=-rng.uniform(1.0, 2.0, n))
    m.addMConstr(rng.uniform(0.0, 1.0, (n // 4, n)), x, "<", rng.uniform(n / 8, n / 4, n // 4), name="row")
    m.update()
    m.optimize()
    return m

def busy(error):
    message = getattr(error, "message", str(error))
    return "Optimization in progress on this model" in message

# Each call: (the call, the key of its result that the idle model gives
# again, what releases the result).
def calls(m, tmp):
    return {
        "copy": (lambda: m.copy(), lambda c: (c.NumVars, c.NumConstrs), lambda c: c.dispose()),
        "write": (lambda: m.write(tmp + "/race.lp"), None, None),
        "json": (lambda: m.getJSONSolution(), None, None),
        "attribute": (lambda: m.NumVars, lambda v: v, None),
        "attribute list": (lambda: m.getAttr("UB", m.getVars()[:5]), lambda v: v, None),
        "row": (lambda: m.getRow(m.getConstrs()[0]).size(), lambda v: v, None),
        "column": (lambda: m.getCol(m.getVars()[0]).size(), lambda v: v, None),
        "coefficient": (lambda: m.getCoeff(m.getConstrs()[0], m.getVars()[0]), lambda v: v, None),
        "objective": (lambda: m.getObjective().size(), lambda v: v, None),
        "matrix": (lambda: m.getA().nnz, lambda v: v, None),
        "relax": (lambda: m.relax(), lambda c: c.NumVars, lambda c: c.dispose()),
        "presolve": (lambda: m.presolve(), None, lambda c: c.dispose()),
        "parameter read": (lambda: m.Params.TimeLimit, lambda v: v, None),
        "parameter write": (lambda: m.setParam("TimeLimit", 100.0), None, None),
        "reset": (lambda: m.reset(), None, None),
        "update": (lambda: m.update(), None, None),
        "add and remove": (lambda: m.remove(m.addVar()), None, None),
        "objective change": (lambda: m.getVars()[0].setAttr("Obj", -1.5), None, None),
        "bound change": (lambda: m.setAttr("UB", m.getVars()[:3], [10.0] * 3), None, None),
        "coefficient change": (lambda: m.chgCoeff(m.getConstrs()[0], m.getVars()[0], 0.5), None, None),
        "feasibility relaxation": (lambda: m.copy().feasRelaxS(0, False, False, True), None, None),
        "solution check": (lambda: m.getAttr("X", m.getVars()[:3]), None, None),
        "callback query": (lambda: m.cbGet(VDL.Callback.RUNTIME), None, None),
        "message": (lambda: m.message("racing"), None, None),
        "terminate": (lambda: m.terminate(), None, None),
        "optimize": (lambda: m.optimize(), None, None),
        "dispose": (lambda: m.dispose(), None, None),
    }
"""

CASES = ["copy", "write", "json", "attribute", "attribute list", "row", "column", "coefficient", "objective",
         "matrix", "relax", "presolve", "parameter read", "parameter write", "reset", "update", "add and remove",
         "objective change", "bound change", "coefficient change", "feasibility relaxation", "solution check",
         "callback query", "message", "terminate", "optimize", "dispose"]

RACE = PRELUDE + r"""
m = make(N, 7)
call, key, release = calls(m, TMPDIR)[NAME]
reference = None
if key:
    first = call()
    reference = key(first)
    if release:
        release(first)

stop = threading.Event()
errors = []

def solve_loop():
    while not stop.is_set() and m._cmodel is not None:
        try:
            m.optimize()
        except VordalError as e:
            if not busy(e):
                errors.append(repr(e))
                return

solver = threading.Thread(target=solve_loop)
solver.start()
went, refused = 0, 0
try:
    for _ in range(ROUNDS):
        try:
            result = call()
        except (VordalError, AttributeError) as e:
            if not busy(e) and not (NAME == "callback query" and isinstance(e, VordalError)):
                raise
            refused += 1
            continue
        went += 1
        if key:
            assert key(result) == reference, (NAME, key(result), reference)
        if release:
            release(result)
        if m._cmodel is None:
            break
finally:
    stop.set()
    solver.join()
assert not errors, errors
if m._cmodel is not None:
    m.update()
    m.reset()
    m.optimize()
    assert m.Status == VDL.OPTIMAL, m.Status
print("ok", went, refused)
"""

# Refusals a shared model may give besides busy: a result dropped by
# another thread's change, callback data outside a callback.
SHARED = PRELUDE + r"""
rng = random.Random(SEED)
models = [make(rng.choice([200, 600, 1500]), SEED * 10 + k) for k in range(rng.randint(1, 3))]
names = [name for name in CASES if name != "dispose"]
ALLOWED = {VDL.ERROR_OPTIMIZATION_IN_PROGRESS, VDL.ERROR_DATA_NOT_AVAILABLE, VDL.ERROR_CALLBACK}
faults = []
counts = {"went": 0, "refused": 0}

def worker(seed):
    local = random.Random(seed)
    folder = TMPDIR + "/t%d" % seed
    os.makedirs(folder, exist_ok=True)
    tables = [calls(m, folder) for m in models]
    for _ in range(local.randint(20, 60)):
        call, key, release = tables[local.randrange(len(models))][local.choice(names)]
        try:
            result = call()
        except VordalError as e:
            if e.errno not in ALLOWED and not busy(e):
                faults.append(repr(e))
            counts["refused"] += 1
            continue
        except AttributeError as e:
            if not busy(e) and "Unable to retrieve attribute" not in str(e):
                faults.append(repr(e))
            counts["refused"] += 1
            continue
        except Exception as e:
            faults.append(repr(e))
            continue
        counts["went"] += 1
        if release:
            release(result)

threads = [threading.Thread(target=worker, args=(SEED * 4 + k,)) for k in range(rng.randint(2, 4))]
for t in threads:
    t.start()
for t in threads:
    t.join()
assert not faults, faults[:5]
for m in models:
    m.update()
    m.reset()
    m.optimize()
    assert m.Status == VDL.OPTIMAL, m.Status
    m.dispose()
print("ok", counts["went"], counts["refused"])
"""


def race_program(name, columns=2000, rounds=60, tmpdir="."):
    return f"NAME = {name!r}\nN = {columns}\nROUNDS = {rounds}\nTMPDIR = {str(tmpdir)!r}\n" + RACE


def shared_program(seed, tmpdir="."):
    return f"SEED = {seed}\nTMPDIR = {str(tmpdir)!r}\nCASES = {CASES!r}\n" + SHARED
