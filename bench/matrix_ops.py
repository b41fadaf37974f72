"""MLinExpr arithmetic timed against the same arithmetic on NumPy object
arrays of scalar expressions (LinExpr per element), in the same run.

1. The affine expression A @ x + B @ y - 2 * z over vectors of N variables
   with sparse N x N matrices of five entries a row: the compact road (one
   sparse part per product, one merge) against row sums of object arrays
   (numpy.add.reduceat over the products of the stored entries).
2. A full-state expression of N elements (a 500 x 200 matrix variable):
   2 * X + C, += X * D, a row-wise += on every other row, *= 3 and - X,
   against the same steps on the object array of the variables.

Target: the element road at least 3 times faster than the naive one.
    PYTHONPATH=build/dev python bench/matrix_ops.py
"""
import gc
import time

import numpy as np
import scipy.sparse as sp

import vordalpy

N = 100_000
ROWS, COLS = 500, 200
RUNS = 3


def matrices(n):
    rng = np.random.default_rng(3)
    def one():
        return sp.random(n, n, density=5 / n, format="csr", random_state=rng) + sp.eye(n, format="csr")
    return one(), one()


def affine_matrix(A, B, x, y, z):
    e = A @ x + B @ y - 2 * z
    e._concat_matmulparts()
    return e


def affine_naive(A, B, x, y, z):
    def product(M, v):
        return np.add.reduceat(M.data * v[M.indices], M.indptr[:-1])
    return product(A, x) + product(B, y) - 2 * z


def full_steps(X, C, D):
    """The same steps on an MVar or on an object array of its variables."""
    e = 2 * X + C
    e += X * D
    e[::2] += C[0]
    e *= 3.0
    return e - X


def best_time(build, *args):
    times = []
    for _ in range(RUNS):
        gc.collect()
        start = time.perf_counter()
        build(*args)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    env = vordalpy.Env(params={"OutputFlag": 0})
    m = vordalpy.Model("bench", env)
    x, y, z = (m.addMVar(N) for _ in range(3))
    X = m.addMVar((ROWS, COLS))
    m.update()
    A, B = matrices(N)
    objects = [np.array(v.tolist(), dtype=object) for v in (x, y, z, X)]
    rng = np.random.default_rng(5)
    C, D = rng.uniform(-1, 1, (ROWS, COLS)), rng.uniform(-1, 1, (ROWS, COLS))
    cases = {
        "A @ x + B @ y - 2 * z": ((affine_matrix, (A, B, x, y, z)), (affine_naive, (A, B, *objects[:3]))),
        "full %d x %d" % (ROWS, COLS): ((full_steps, (X, C, D)), (full_steps, (objects[3], C, D))),
    }
    for name, ((road, args), (naive, naive_args)) in cases.items():
        t_road, t_naive = best_time(road, *args), best_time(naive, *naive_args)
        print(f"{name}: MLinExpr {t_road:.4f} s, object arrays {t_naive:.4f} s, ratio {t_naive / t_road:.1f}")
    m.dispose()
    env.dispose()


if __name__ == "__main__":
    main()
