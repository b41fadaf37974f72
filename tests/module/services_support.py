"""Programs of the services table (test_services_cases.py): each runs in a
child interpreter, prints one JSON line with what the library gave and what
an independent reference (enumeration, a closed form, highspy, pyscipopt,
numpy) gives, and the table's check compares them."""
import json
import os
import subprocess
import sys

HEADER = """
import itertools, json, math, random, resource, sys, threading, time
import numpy as np
import vordalpy as vp
from vordalpy import VDL, quicksum
CB = VDL.Callback
env = vp.Env(params={"OutputFlag": 0})
"""


def run_child(body, scip=True, timeout=600):
    """The JSON the program prints last, with its exit code and standard
    error; SCIP cannot be loaded unless `scip`."""
    environment = dict(os.environ)
    if not scip:
        environment["VDL_SCIP_LIBRARY"] = os.path.join(os.path.dirname(__file__), "no-such-libscip.so")
    done = subprocess.run([sys.executable, "-c", HEADER + body], env=environment, capture_output=True, text=True,
                          timeout=timeout)
    lines = done.stdout.strip().splitlines()
    result = json.loads(lines[-1]) if done.returncode == 0 and lines else None
    return result, done.returncode, done.stderr[-2000:]


# A graph colouring MIP (12 vertices, 6 colours) whose search meets several
# solutions; every pool entry is checked as a colouring, its objective the
# number of colours it opens.
COLOURING = """
random.seed(7)
n, K = 12, 6
edges = [(u, v) for u, v in itertools.combinations(range(n), 2) if random.random() < 0.45]
m = vp.Model("c", env)
m.Params.PoolSolutions = POOL
x = m.addVars(range(n), range(K), vtype=VDL.BINARY)
w = m.addVars(range(K), vtype=VDL.BINARY)
m.addConstrs((x.sum(v, "*") == 1 for v in range(n)))
m.addConstrs((x[u, c] + x[v, c] <= w[c] for u, v in edges for c in range(K)))
m.setObjective(w.sum())
events = []
def watch(model, where):
    if where == CB.MIPSOL:
        events.append((model.cbGet(CB.MIPSOL_OBJ), model.cbGet(CB.MIPSOL_OBJBST)))
m.optimize(watch if CALLBACK else None)

def colouring_ok(xs, ws):
    colour = {v: [c for c in range(K) if xs[v, c] > 0.5] for v in range(n)}
    return (all(len(colour[v]) == 1 for v in range(n)) and all(colour[u] != colour[v] for u, v in edges)
            and all(ws[c] > 0.5 for v in range(n) for c in colour[v]))

pool = []
for k in range(m.SolCount):
    m.Params.SolutionNumber = k
    xs = {key: var.Xn for key, var in x.items()}
    ws = [w[c].Xn for c in range(K)]
    pool.append([m.PoolObjVal, sum(ws), colouring_ok(xs, ws)])
print(json.dumps({"status": m.Status, "count": m.SolCount, "pool": pool, "events": events}))
"""

# A MIQCP SCIP solves (by hand: the best integer point of the ball is
# (3, 3, 1)), with a pool of two; enumeration gives the optimum.
BALL = """
m = vp.Model("b", env)
m.Params.PoolSolutions = 2
v = [m.addVar(ub=5, vtype=VDL.INTEGER) for _ in range(3)]
m.addQConstr(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= 20)
m.setObjective(-3 * v[0] - 2 * v[1] - v[2])
m.optimize()
pool = []
for k in range(m.SolCount):
    m.Params.SolutionNumber = k
    p = [var.Xn for var in v]
    pool.append([m.PoolObjVal, -3 * p[0] - 2 * p[1] - p[2],
                 all(abs(c - round(c)) < 1e-6 for c in p) and sum(c * c for c in p) <= 20 + 1e-5])
best = min(-3 * a - 2 * b - c for a, b, c in itertools.product(range(6), repeat=3) if a * a + b * b + c * c <= 20)
print(json.dumps({"count": m.SolCount, "pool": pool, "best": best}))
"""

# A fixed column (LB = UB = 1) at its lower bound: max 4 x0 + 4 x1 - 5 x2
# with -5 x2 <= -3 and x0 = 6.15.  pyscipopt solves the model again with the
# bound moved: within the range the optimum moves by the reduced cost, past
# it by less.
FIXED_COLUMN = """
import pyscipopt
m = vp.Model("f", env)
x0 = m.addVar(ub=10); x1 = m.addVar(lb=-VDL.INFINITY, ub=9); x2 = m.addVar(lb=1, ub=1)
m.addConstr(-5 * x2 <= -3); m.addConstr(x0 == 6.15)
m.setObjective(4 * x0 + 4 * x1 - 5 * x2 + 1, VDL.MAXIMIZE)
m.optimize()

def optimum(lb2, ub2):
    s = pyscipopt.Model(); s.hideOutput()
    y0 = s.addVar(lb=0, ub=10); y1 = s.addVar(lb=None, ub=9); y2 = s.addVar(lb=lb2, ub=ub2)
    s.addCons(-5 * y2 <= -3); s.addCons(y0 == 6.15)
    s.setObjective(4 * y0 + 4 * y1 - 5 * y2 + 1, "maximize")
    s.optimize()
    return s.getObjVal() if s.getStatus() == "optimal" else None

moves = {"lb": [[t, optimum(t, 1.0)] for t in (0.9, 0.7, 0.5)], "ub": [[t, optimum(1.0, t)] for t in (1.5, 100.0)]}
print(json.dumps({"z": m.ObjVal, "rc": x2.RC, "vbasis": x2.VBasis,
                  "ranges": [x2.SALBLow, x2.SALBUp, x2.SAUBLow, x2.SAUBUp], "moves": moves}))
"""

# y = f(x) with breakpoints (1, -1), (2, -3), (3, 2), x in [1, 3]: f >= -3
# everywhere (its end pieces rise outwards), so a row y <= -4 and the
# constraint alone are infeasible, without x's bounds; a row y >= 10 is
# reached beyond either end (x = -4.5 or 4.6), so both of x's bounds belong.
IIS_PWL = """
out = []
for side in ("<", ">"):
    m = vp.Model("p", env)
    x = m.addVar(lb=1, ub=3, name="x"); y = m.addVar(lb=-10, ub=10, name="y")
    m.addGenConstrPWL(x, y, [1, 2, 3], [-1, -3, 2], name="pwl")
    m.addLConstr(y, side, -4 if side == "<" else 10, name="row")
    m.computeIIS()
    out.append({"rows": [c.ConstrName for c in m.getConstrs() if c.IISConstr],
                "pwl": m.getGenConstrs()[0].IISGenConstr,
                "bounds": [[v.VarName, v.IISLB, v.IISUB] for v in m.getVars() if v.IISLB or v.IISUB],
                "minimal": m.IISMinimal})
print(json.dumps(out))
"""

# An infeasible QCP relaxed with a quadratic penalty held at its minimum:
# the relaxation has the minimal point, and the original objective (x7 in
# no row, cost +1, maximised) grows without bound on it.  pyscipopt solves
# the same penalty model for the minimum.
QUADRATIC_RELAXATION = """
import pyscipopt as ps
I = VDL.INFINITY
spec = [(3, 5), (-2, 5), (0, I), (0, 10), (0, 2), (1, 4), (-2, 6), (0, I), (0, 6)]
m = vp.Model("q", env)
x = [m.addVar(lb=lb, ub=ub) for lb, ub in spec]
m.addRange(4 * x[2] - 5 * x[3] - x[4] - 5 * x[5] - 4 * x[6] - 2 * x[8], -51.38, -48.38)
m.addConstr(x[8] >= 9.56)
m.addQConstr(4 * x[8] - 2 * x[0] + x[8] * x[8] + x[0] * x[0] + x[3] * x[3] + x[4] * x[4] + 2 * x[3] * x[4] <= 106.506)
m.addQConstr(-2 * x[3] + x[3] * x[3] <= 32.688)
m.setObjective(-4 * x[0] - 2 * x[2] - x[3] + 4 * x[6] + x[7] + x[8] - x[8] * x[8] - x[1] * x[1] - 3, VDL.MAXIMIZE)
minimum = m.feasRelaxS(1, True, False, True)
m.optimize()
M = ps.Model(); M.hideOutput()
yv = [M.addVar(lb=lb, ub=None if ub == I else ub) for lb, ub in spec]
a0 = 4 * yv[2] - 5 * yv[3] - yv[4] - 5 * yv[5] - 4 * yv[6] - 2 * yv[8]
s = [M.addVar(lb=0) for _ in range(3)]
M.addCons(a0 + s[0] >= -51.38); M.addCons(a0 - s[1] <= -48.38); M.addCons(yv[8] + s[2] >= 9.56)
M.addCons(4 * yv[8] - 2 * yv[0] + yv[8] * yv[8] + yv[0] * yv[0] + yv[3] * yv[3] + yv[4] * yv[4]
          + 2 * yv[3] * yv[4] <= 106.506)
M.addCons(-2 * yv[3] + yv[3] * yv[3] <= 32.688)
t = M.addVar(lb=0); M.addCons(s[0] ** 2 + s[1] ** 2 + s[2] ** 2 <= t)
M.setObjective(t, "minimize"); M.optimize()
print(json.dumps({"minimum": minimum, "reference": M.getObjVal(), "status": m.Status}))
"""

# Relaxing nothing leaves the model as it is, its objective included.
EMPTY_RELAXATION = """
m = vp.Model("e", env)
x0 = m.addVar(lb=-5, ub=8); x1 = m.addVar(lb=-6, ub=10); x2 = m.addVar(lb=2, ub=9)
m.addConstr(4 * x0 - 3 * x1 == -23.59)
m.setObjective(-3 * x0 + x2 - 2, VDL.MAXIMIZE)
value = m.feasRelax(0, False, [], [], [], [], [])
m.optimize()
print(json.dumps({"value": value, "type": type(value).__name__, "vars": m.NumVars, "objval": m.ObjVal}))
"""

# Seeded LPs with 6 columns and 5 rows, each made infeasible (two rows that
# cross, or a row without entries whose side excludes 0) or unbounded (a free
# column in no row whose cost improves), with and without presolve; numpy checks each
# certificate the library gives: Farkas multipliers y with y'Ax <= h over
# the rows and y'Ax >= h + FarkasProof over the bounds, or a ray along which
# every row and bound holds and the objective improves.
CERTIFICATES = """
def farkas_ok(A, senses, rhs, lb, ub, y, proof):
    y = np.array(y); h = 0.0
    for yi, s, b in zip(y, senses, rhs):
        if (s == "<" and yi < -1e-9) or (s == ">" and yi > 1e-9):
            return False
        h += yi * b
    r = A.T @ y
    low = sum(rj * (lb[j] if rj > 0 else ub[j]) for j, rj in enumerate(r) if abs(rj) > 1e-9)
    return bool(proof > 1e-9 and low >= h + proof - 1e-6 * (1 + abs(h)))

def ray_ok(A, senses, lb, ub, c, d):
    d = np.array(d); ad = A @ d
    rows = all((s != "<" or v <= 1e-6) and (s != ">" or v >= -1e-6) and (s != "=" or abs(v) <= 1e-6)
               for s, v in zip(senses, ad))
    cols = all((lb[j] == -math.inf or d[j] >= -1e-6) and (ub[j] == math.inf or d[j] <= 1e-6) for j in range(len(d)))
    return bool(rows and cols and c @ d < -1e-9 and np.abs(d).max() > 0)

results = []
for seed in range(40):
    rng = np.random.default_rng(seed)
    n, k = 6, 5
    A = rng.integers(-5, 6, size=(k, n)).astype(float)
    senses = [str(s) for s in rng.choice(["<", ">", "="], size=k)]
    lb = [float(v) for v in rng.choice([0.0, -3.0, -math.inf], size=n)]
    ub = [float(v) for v in rng.choice([4.0, 10.0, math.inf], size=n)]
    point = [0.0 if lo == -math.inf and hi == math.inf else (hi if lo == -math.inf else lo) for lo, hi in zip(lb, ub)]
    rhs = list(A @ np.array(point))
    c = rng.integers(-3, 4, size=n).astype(float)
    if seed % 4 == 0:
        # infeasible: row 0 and a copy of it whose side excludes its values
        A = np.vstack([A, A[0]]); senses = ["<"] + senses[1:] + [">"]; rhs = rhs + [rhs[0] + 1 + seed % 3]
    elif seed % 4 == 2:
        A = np.vstack([A, np.zeros(n)]); senses = senses + [">"]; rhs = rhs + [2.0]
    else:
        # unbounded: one free column in no row, with a cost
        A = np.hstack([A, np.zeros((k, 1))]); lb.append(-math.inf); ub.append(math.inf)
        c = np.append(c, 1.0 + seed % 3)
    m = vp.Model("l", env)
    m.Params.InfUnbdInfo = 1
    m.Params.Presolve = seed % 3 - 1
    xs = [m.addVar(lb=-VDL.INFINITY if lo == -math.inf else lo, ub=VDL.INFINITY if hi == math.inf else hi)
          for lo, hi in zip(lb, ub)]
    for row, s, b in zip(A, senses, rhs):
        m.addLConstr(vp.LinExpr(list(row), xs), s, b)
    m.setObjective(vp.LinExpr(list(c), xs))
    m.optimize()
    entry = {"seed": seed, "status": m.Status}
    if m.Status == VDL.INFEASIBLE:
        entry["ok"] = farkas_ok(A, senses, rhs, lb, ub, [r.FarkasDual for r in m.getConstrs()], m.FarkasProof)
    elif m.Status == VDL.UNBOUNDED:
        entry["ok"] = ray_ok(A, senses, lb, ub, c, [v.UnbdRay for v in xs])
    results.append(entry)
print(json.dumps(results))
"""

# max x, then max y, on the disc x^2 + y^2 <= 18: with x kept within a of
# its optimum r = sqrt(18), y reaches sqrt(r^2 - (r - a)^2) (by hand).
DISC_LEVELS = """
out = []
for abstol in (1e-6, 1e-4):
    m = vp.Model("d", env)
    x = m.addVar(lb=-10, ub=10); y = m.addVar(lb=-10, ub=10)
    m.addQConstr(x * x + y * y <= 18)
    m.ModelSense = VDL.MAXIMIZE
    m.setObjectiveN(x, 0, priority=2, abstol=abstol, reltol=0)
    m.setObjectiveN(y, 1, priority=1)
    m.optimize()
    r = math.sqrt(18)
    out.append({"abstol": abstol, "status": m.Status, "x": x.X, "y": y.X,
                "allowed": math.sqrt(18 - (r - abstol) ** 2), "r": r})
print(json.dumps(out))
"""

# getMultiobjEnv far past the objectives under a 3 GB address-space limit.
HUGE_ENV_NUMBER = """
resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))
m = vp.Model("h", env)
x = m.addVars(5)
m.setObjectiveN(x[0], 0); m.setObjectiveN(x[1], 1); m.setObjectiveN(x[2], 2)
got = [m.getMultiobjEnv(k) is not None for k in (0, 2, 3, 10 ** 5, 10 ** 9)]
print(json.dumps({"got": got, "rss_mb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024}))
"""

# The per-solve environment calls from another thread while a solve runs.
OTHER_THREAD = """
m = vp.Model("t", env)
m.Params.Threads = 1
x = m.addVars(40, vtype=VDL.INTEGER, ub=20)
r = random.Random(1)
for i in range(25):
    m.addConstr(quicksum(r.randint(1, 60) * x[j] for j in range(40) if r.random() < 0.5) <= r.randint(500, 900))
for k in range(2):
    m.setObjectiveN(quicksum(r.randint(1, 50) * x[j] for j in range(40)), k, priority=2 - k)
m.ModelSense = VDL.MAXIMIZE
m.Params.TimeLimit = 3
first = m.getMultiobjEnv(0)
first.setParam("NodeLimit", 1)
solving = threading.Thread(target=m.optimize)
solving.start()
time.sleep(0.3)
codes = {}
for name, call in (("getMultiobjEnv", lambda: m.getMultiobjEnv(1)), ("discardMultiobjEnvs", m.discardMultiobjEnvs),
                   ("discardConcurrentEnvs", m.discardConcurrentEnvs), ("getConcurrentEnv", lambda: m.getConcurrentEnv(0))):
    try:
        call()
        codes[name] = 0
    except vp.VordalError as e:
        codes[name] = e.errno
running = solving.is_alive()
solving.join()
print(json.dumps({"codes": codes, "running": running, "kept": first._getParamInfo("NodeLimit")[2],
                  "again": m.getMultiobjEnv(0)._getParamInfo("NodeLimit")[2]}))
"""

# An LP whose HiGHS presolve runs out of memory under address-space limits
# a few megabytes above the process's size, optimized on the main thread
# and on a fresh thread: each limit ends in an answer or a clean refusal.
# The process's first C++ exception in a thread makes that thread's
# exception data, which then finds no memory (glibc's "cannot allocate
# memory for thread-local data", exit 127).
FIRST_THROW = """
import subprocess
CHILD = '''
import resource, sys, threading
import numpy as np, scipy.sparse as sp
import vordalpy as vp
from vordalpy import VDL
env = vp.Env(params={"OutputFlag": 0})
def size():
    return [int(l.split()[1]) * 1024 for l in open("/proc/self/status") if l.startswith("VmSize:")][0]
n = 20000
g = np.random.default_rng(1); k = n // 2 * 5
A = sp.csr_matrix((g.random(k) + 0.1, (g.integers(0, n // 2, k), g.integers(0, n, k))), shape=(n // 2, n))
cost = np.random.default_rng(1).random(n)
def solve():
    try:
        m = vp.Model(env=env); m.Params.Threads = 1
        x = m.addMVar(n, ub=10)
        m.addConstr(A @ x <= 5)
        m.setObjective(cost @ x, VDL.MAXIMIZE)
        m.optimize()
        print("solved", m.Status)
    except MemoryError:
        print("refused")
    except vp.VordalError as e:
        print("refused" if e.errno == VDL.ERROR_OUT_OF_MEMORY else "wrong %d" % e.errno)
limit = size() + int(float(sys.argv[1]) * (1 << 20))
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
if sys.argv[2] == "thread":
    t = threading.Thread(target=solve); t.start(); t.join()
else:
    solve()
'''
out = []
for where in ("main", "thread"):
    for mb in (12, 14, 15, 15.5, 16, 17, 18, 20, 22):
        p = subprocess.run([sys.executable, "-c", CHILD, str(mb), where], capture_output=True, text=True)
        last = (p.stdout.strip().splitlines() or [""])[-1]
        out.append([where, mb, p.returncode, last, p.stderr.strip()[-200:]])
print(json.dumps(out))
"""

# A model file too large for the room left: reading it runs out of memory.
READ_OUT_OF_MEMORY = """
import tempfile, os
path = os.path.join(tempfile.mkdtemp(), "big.mps")
m = vp.Model("r", env)
x = m.addMVar(100000, ub=10, name="x")
m.addConstr(x[:50000] + x[50000:] <= 5, name="r")
m.setObjective(x.sum(), VDL.MAXIMIZE)
m.write(path)
m.dispose()
size = [int(l.split()[1]) * 1024 for l in open("/proc/self/status") if l.startswith("VmSize:")][0]
resource.setrlimit(resource.RLIMIT_AS, (size + (16 << 20), size + (16 << 20)))
try:
    vp.read(path, env)
    outcome = "read"
except MemoryError:
    outcome = "MemoryError"
except vp.VordalError as e:
    outcome = e.errno
print(json.dumps({"outcome": outcome}))
"""


def program(body, **values):
    """`body` with its upper-case placeholders replaced."""
    for name, value in values.items():
        body = body.replace(name, repr(value))
    return body
