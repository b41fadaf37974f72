"""What the certificate of a continuous convex optimum costs, as a ratio to
the engine's own solve, and how the conic interior-point method scales.

    PYTHONPATH=build/dev python bench/certificates.py [directory of .mps files]

For each model the solve's log gives the certificate's time ("Certificate:
... in T s") and the model's Runtime the engine's solve: LPs and QPs on
HiGHS (the shared models that are continuous LPs; random convex QPs), cone
models on the conic interior-point method (random SOCPs of many small
cones, rotated cones and a mean-variance portfolio with its risk as a
factored quadratic row).  Prints a Markdown table.
"""
import math
import pathlib
import re
import sys
import tempfile

import numpy as np
import scipy.sparse as sp

import vordalpy as vp
from vordalpy import VDL

# The shared models next to the checkout (or in /work/shared/data/models).
MODELS = next((p / "shared" / "data" / "models" for p in pathlib.Path(__file__).resolve().parents
               if (p / "shared" / "data" / "models").is_dir()), pathlib.Path("/work/shared/data/models"))
CERTIFICATE = re.compile(r"Certificate: .* in ([0-9.e+-]+) s")


def solve(m, log):
    pathlib.Path(log).unlink(missing_ok=True)
    m.Params.LogToConsole = 0
    m.Params.LogFile = str(log)
    m.Params.OutputFlag = 1
    m.optimize()
    text = pathlib.Path(log).read_text()
    seconds = [float(s) for s in CERTIFICATE.findall(text)]
    engine = re.findall(r"Engine: ([^(]*) \(", text)
    return m.Status, m.Runtime, sum(seconds), engine[-1].strip() if engine else "?", len(seconds)


def random_qp(n, seed):
    rng = np.random.default_rng(seed)
    m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
    x = m.addMVar(n, lb=-10, ub=10)
    f = sp.random(n // 2, n, density=min(1.0, 8 / n), random_state=seed, format="csr")
    q = (f.T @ f).tocoo() + sp.identity(n) * 1e-3
    a = sp.random(n // 4, n, density=min(1.0, 10 / n), random_state=seed + 1, format="csr")
    m.addConstr(a @ x <= rng.uniform(1, 5, n // 4))
    m.setObjective(x @ q @ x + rng.normal(size=n) @ x)
    return m


def random_socp(n, seed, rotated=False, local=False):
    """n columns: cones of 3 members with a head each (rotated: two heads),
    rows over them: random columns, or (local) those of neighbouring cones."""
    rng = np.random.default_rng(seed)
    m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
    size = 5 if rotated else 4
    k = n // size
    x = m.addMVar(k * size, lb=-5, ub=5)
    for c in range(k):
        block = x[c * size:(c + 1) * size]
        block[0].LB = 0
        if rotated:
            block[1].LB = 0
            m.addConstr(block[2:] @ block[2:] <= block[0] * block[1])
        else:
            m.addConstr(block[1:] @ block[1:] <= block[0] * block[0])
    if local:
        band = sp.random(k, 2 * size, density=0.5, random_state=seed, format="csr").tocoo()
        a = sp.csr_matrix((band.data, (band.row, (band.row * size + band.col) % (k * size))), shape=(k, k * size))
    else:
        a = sp.random(k, k * size, density=min(1.0, 6 / n), random_state=seed, format="csr")
    m.addConstr(a @ x <= rng.uniform(0.5, 3, k))
    m.setObjective(rng.normal(size=k * size) @ x)
    return m


def portfolio(n, seed):
    rng = np.random.default_rng(seed)
    m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
    w = m.addMVar(n, lb=0)
    f = rng.normal(size=(n, n)) / math.sqrt(n)
    m.addConstr(w @ (f @ f.T * 0.01) @ w <= 0.0025)
    m.addConstr(w.sum() == 1)
    m.setObjective(rng.uniform(0.01, 0.1, n) @ w, VDL.MAXIMIZE)
    return m


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else MODELS
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        log = pathlib.Path(tmp) / "solve.log"
        env = vp.Env(params={"OutputFlag": 0})
        for path in sorted(folder.glob("*.mps")):
            m = vp.read(str(path), env)
            if m.IsMIP:
                continue
            rows.append((f"LP {path.stem} ({m.NumVars} x {m.NumConstrs})",) + solve(m, log))
        for n in (500, 2000):
            rows.append((f"QP random, {n} columns",) + solve(random_qp(n, n), log))
        for n in (1000, 4000):
            rows.append((f"SOCP {n // 4} cones, {n} columns, random rows",) + solve(random_socp(n, n), log))
        for n in (4000, 16000, 64000):
            rows.append((f"SOCP {n // 4} cones, {n} columns, rows over neighbours",) +
                        solve(random_socp(n, n, local=True), log))
        for n in (1000, 5000):
            rows.append((f"rotated cones, {n} columns",) + solve(random_socp(n, n, rotated=True), log))
        for n in (50, 200):
            rows.append((f"portfolio, {n} assets (dense risk row)",) + solve(portfolio(n, n), log))
    print("| model | engine | status | engine's solve (s) | certificate (s) | ratio |")
    print("|---|---|---|---|---|---|")
    for name, status, runtime, cert, engine, count in rows:
        ratio = f"{cert / runtime:.2g}" if runtime > 0 and count else "-"
        print(f"| {name} | {engine} | {status} | {runtime:.3g} | {cert:.2g} | {ratio} |")


if __name__ == "__main__":
    main()
