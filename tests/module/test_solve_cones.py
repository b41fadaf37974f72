"""Cones to interior-point accuracy: a mean-variance portfolio with its risk
written as a second-order cone (y = L'w, y'y <= t^2, t <= sigma, w free,
sum w = 1, max mu'w), alone and with a cardinality limit (a MISOCP), against
its closed-form optimum.  The points hold every row to FeasibilityTol
relative to the row's size (the cone's right-hand side sigma^2 is 0.0025),
and the weights match the closed form to 1e-6.

Closed form: with a = 1'S^-1 1, b = 1'S^-1 mu, c = mu'S^-1 mu, the optimum
is w = S^-1 1 / a + k S^-1 (mu - b/a 1) with k^2 = (sigma^2 - 1/a) / (c - b^2/a)."""
import itertools
import math

import numpy as np
import pytest

from vordalpy import VDL

SIGMA = 0.05


def market(seed, n):
    rng = np.random.default_rng(seed)
    a = rng.normal(size=(n, n))
    covariance = a @ a.T / n * 0.01 + np.eye(n) * 0.001
    return covariance, rng.uniform(0.01, 0.1, n)


def closed_form(covariance, mu):
    inverse = np.linalg.inv(covariance)
    one = np.ones(len(mu))
    a, b, c = one @ inverse @ one, one @ inverse @ mu, mu @ inverse @ mu
    if SIGMA**2 <= 1 / a:
        return None
    k = math.sqrt((SIGMA**2 - 1 / a) / (c - b * b / a))
    return inverse @ one / a + k * inverse @ (mu - b / a * one)


def best_with_at_most(covariance, mu, assets, cap):
    """The best closed form over every set of `assets` assets (weights within
    [-cap, cap]); more assets never do worse, so these sets are the ones."""
    best = None
    for chosen in map(list, itertools.combinations(range(len(mu)), assets)):
        part = closed_form(covariance[np.ix_(chosen, chosen)], mu[chosen])
        if part is None or np.abs(part).max() > cap:
            continue
        w = np.zeros(len(mu))
        w[chosen] = part
        if best is None or mu @ w > mu @ best:
            best = w
    return best


def mean_variance(model, covariance, mu):
    n = len(mu)
    w = model.addMVar(n, lb=-np.inf)
    y = model.addMVar(n, lb=-np.inf)
    t = model.addVar(ub=SIGMA)
    model.addConstr(y == np.linalg.cholesky(covariance).T @ w)
    cone = model.addConstr(y @ y <= t * t)
    model.addConstr(w.sum() == 1)
    model.setObjective(mu @ w, VDL.MAXIMIZE)
    return w, y, t, cone


def assert_exact(model, w, y, t, mu, expected):
    assert model.Status == VDL.OPTIMAL
    assert np.abs(w.X - expected).max() <= 1e-6
    assert model.ObjVal == pytest.approx(mu @ expected, rel=1e-6)
    # FeasibilityTol relative to the size of each row and bound.
    tolerance = model.Params.FeasibilityTol
    assert y.X @ y.X - t.X**2 <= tolerance * SIGMA**2
    assert t.X <= SIGMA * (1 + tolerance)
    assert abs(w.X.sum() - 1) <= tolerance


@pytest.mark.parametrize("seed, n", [(1, 5), (2, 8), (3, 12)])
def test_mean_variance_cone_meets_the_closed_form(model, seed, n):
    covariance, mu = market(seed, n)
    expected = closed_form(covariance, mu)
    assert expected is not None
    w, y, t, _ = mean_variance(model, covariance, mu)
    model.optimize()
    assert_exact(model, w, y, t, mu, expected)


@pytest.mark.parametrize("seed", [0, 1, 2, 3])
def test_cardinality_misocp_meets_the_closed_form(model, seed):
    """At most 3 of 6 assets, each weight within [-2 z, 2 z] for its binary z."""
    covariance, mu = market(seed, 6)
    expected = best_with_at_most(covariance, mu, 3, 2.0)
    w, y, t, _ = mean_variance(model, covariance, mu)
    z = model.addMVar(6, vtype=VDL.BINARY)
    model.addConstr(w <= 2 * z)
    model.addConstr(w >= -2 * z)
    model.addConstr(z.sum() <= 3)
    model.optimize()
    assert_exact(model, w, y, t, mu, expected)


def test_cone_dual_is_the_quadratic_rows(model):
    """min t, x^2 + y^2 <= t^2, x + y = 2: at x = y = 1, t = sqrt 2 the
    quadratic row's multiplier is -1 / (2 t) (d t / d r for x'x - t^2 <= r),
    and the linear row's 1 / sqrt 2."""
    x, y = model.addVar(lb=-np.inf), model.addVar(lb=-np.inf)
    t = model.addVar()
    model.setObjective(t)
    cone = model.addQConstr(x * x + y * y - t * t <= 0)
    row = model.addConstr(x + y == 2)
    model.Params.QCPDual = 1
    model.optimize()
    assert t.X == pytest.approx(math.sqrt(2), rel=1e-7)
    assert cone.QCPi == pytest.approx(-1 / (2 * math.sqrt(2)), rel=1e-5)
    assert row.Pi == pytest.approx(1 / math.sqrt(2), rel=1e-5)
