"""A child program that races one call against a model solved over and over
by another thread: the call either goes through with the result it gives
when the model is idle, or is refused with ERROR_OPTIMIZATION_IN_PROGRESS.
The program prints "ok" and its counts; a crash or a wrong result fails it."""

RACE = r"""
import sys, threading
import numpy as np
import vordalpy as vp
from vordalpy import VDL, VordalError

BUSY = VDL.ERROR_OPTIMIZATION_IN_PROGRESS
rng = np.random.default_rng(7)
env = vp.Env(params={"OutputFlag": 0})
m = vp.Model("race", env)
x = m.addMVar(N, ub=10.0, obj=-rng.uniform(1.0, 2.0, N))
m.addMConstr(rng.uniform(0.0, 1.0, (N // 4, N)), x, "<", rng.uniform(N / 8, N / 4, N // 4), name="row")
m.update()
m.optimize()
objective = m.ObjVal
tmp = TMPDIR

def busy(error):
    message = getattr(error, "message", str(error))
    return "Optimization in progress on this model" in message

CALLS = {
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
call, key, release = CALLS[NAME]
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


def race_program(name, columns=2000, rounds=60, tmpdir="."):
    return (f"NAME = {name!r}\nN = {columns}\nROUNDS = {rounds}\nTMPDIR = {str(tmpdir)!r}\n" + RACE)
