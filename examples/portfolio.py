"""A mean-variance portfolio, written with the matrix API.

Split one unit of money over four assets so that the expected return reaches
a target at the least risk, the variance x' Q x of the portfolio's return.
NumPy arrays hold the data; one matrix variable holds the whole portfolio.
"""
import numpy as np

import vordalpy as vp
from vordalpy import VDL

names = ["bonds", "utilities", "retail", "tech"]
expected_return = np.array([0.08, 0.12, 0.10, 0.15])
covariance = np.array([
    [0.040, 0.006, 0.010, 0.004],
    [0.006, 0.090, 0.012, 0.020],
    [0.010, 0.012, 0.060, 0.015],
    [0.004, 0.020, 0.015, 0.160],
])
target = 0.11

with vp.Env(params={"OutputFlag": 0}) as env, vp.Model("portfolio", env=env) as m:
    # One variable per asset, in a single MVar of shape (4,): the share of
    # the money put into it (no short selling, so at least 0).
    x = m.addMVar(len(names), lb=0.0, name="share")

    # Matrix expressions read like the formulas: x.sum() adds the shares,
    # expected_return @ x is the portfolio's expected return.
    m.addConstr(x.sum() == 1, name="budget")
    m.addConstr(expected_return @ x >= target, name="return")

    # x @ covariance @ x is the quadratic form x' Q x: an MQuadExpr.  The
    # covariance matrix is positive definite, so this is a convex QP and
    # HiGHS solves it.
    m.setObjective(x @ covariance @ x, VDL.MINIMIZE)
    m.optimize()

    print("optimal" if m.Status == VDL.OPTIMAL else "status %d" % m.Status)
    print("variance: %.6f" % m.ObjVal)
    # x.X is a NumPy array of the solution values.
    for name, share in zip(names, x.X):
        print("  %-9s %.4f" % (name, share))
    print("expected return: %.4f" % (expected_return @ x.X))
