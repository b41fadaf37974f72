"""A process whose matrix expressions hold only dense NumPy arrays never loads
SciPy, and builds the model the same matrices given as SciPy's sparse
matrices build.  Each run is a fresh interpreter."""
import json

SCRIPT = """
import json, sys
import numpy as np
import vordalpy as vp
if sys.argv[1] == "sparse":
    import scipy.sparse
    matrix = scipy.sparse.csr_matrix
else:
    matrix = np.asarray
rng = np.random.default_rng(5)
A = rng.integers(-3, 4, (4, 6)).astype(float)
A[A == 1] = 0.0
b, c = rng.uniform(1, 3, 4), rng.uniform(-1, 1, 6)
F = rng.uniform(-1, 1, (6, 6))
Q = F @ F.T + np.eye(6)
M = np.array([[1.0, 0.0, 2.0], [0.0, -1.0, 1.0]])
m = vp.Model("dense", env=vp.Env(params={"OutputFlag": 0}))
x = m.addMVar(6, lb=-2, ub=3, name="x")
y = m.addMVar((2, 3), lb=-1, ub=1, name="y")
m.addConstr(matrix(A) @ x <= b, name="Ax")
m.addConstr(2 * x[:3] - y[0] >= -1, name="shift")
m.addConstr((x[:3] + 1) @ (x[3:] - 1) <= 5, name="product")
m.addConstr(x @ matrix(Q) @ x <= 40, name="ball")
m.addMConstr(matrix(A[:2]), x, "<", b[:2] + 1, name="rows")
e = M @ (x[:3] + y[1])
m.addConstr(e <= 4, name="mixed")
m.setMObjective(matrix(Q), c, 1.0, x, x, x)
m.optimize()
objective = m.ObjVal
m.setObjective(c @ x + x @ matrix(Q) @ x + y.sum() - 0.5 * e.sum())
m.optimize()
m.write(sys.argv[2])
print(json.dumps({"status": m.Status, "objectives": [objective, m.ObjVal],
                  "values": [(matrix(A) @ x + 1).getValue().tolist(), (x @ matrix(Q) @ x).getValue().tolist()],
                  "scipy": sorted(name for name in sys.modules if name.split(".")[0] == "scipy")}))
"""


def run(run_python, tmp_path, kind):
    script, written = tmp_path / "model.py", tmp_path / f"{kind}.lp"
    script.write_text(SCRIPT)
    proc = run_python(f"import runpy, sys\nsys.argv = ['model', '{kind}', {str(written)!r}]\n"
                      f"runpy.run_path({str(script)!r}, run_name='__main__')")
    return json.loads(proc.stdout.strip().splitlines()[-1]), written.read_text()


def test_dense_matrix_models_never_load_scipy(run_python, tmp_path):
    dense, dense_model = run(run_python, tmp_path, "dense")
    assert dense["scipy"] == []
    sparse, sparse_model = run(run_python, tmp_path, "sparse")
    assert sparse["scipy"]
    assert dense_model == sparse_model
    assert dense["status"] == sparse["status"] == 2
    assert dense["objectives"] == sparse["objectives"] and dense["values"] == sparse["values"]
