"""Random draws shared by the block builders: bounds, coefficients, points."""
from .spec import INF

HUGE_PAIRS = [(-INF, INF), (-1e20, 1e20), (-1e30, 1e30), (-INF, 1e20), (-1e30, INF)]


def loose_bounds(rng, lo, hi):
    """Bounds around [lo, hi]: the box itself, a wider box, or free and huge ones."""
    r = rng.random()
    if r < 0.35:
        return float(lo), float(hi)
    if r < 0.55:
        return float(lo - rng.randint(0, 5)), float(hi + rng.randint(0, 5))
    return rng.choice(HUGE_PAIRS)


def coef(rng, low=-4, high=4, nonzero=True):
    while True:
        a = rng.randint(low, high) * rng.choice([1, 1, 1, 0.5])
        if a or not nonzero:
            return float(a)


def sparse(rng, cols, density=0.7):
    chosen = [j for j in cols if rng.random() < density] or [rng.choice(cols)]
    return {j: coef(rng) for j in chosen}


def direction_cost(rng, d, cols):
    """A cost c over cols with c.d = -1 (improving along d, minimisation)."""
    c = {j: coef(rng) for j in cols if rng.random() < 0.6}
    moving = [j for j in cols if d.get(j, 0)]
    k = rng.choice(moving)
    rest = sum(a * d.get(j, 0) for j, a in c.items() if j != k)
    c[k] = (-1.0 - rest) / d[k]
    return c


def orthogonal(rng, d, cols):
    """A coefficient vector a over cols with a.d = 0."""
    a = {j: coef(rng) for j in cols}
    moving = [j for j in cols if d.get(j, 0)]
    if not moving:
        return a
    k = rng.choice(moving)
    rest = sum(v * d.get(j, 0) for j, v in a.items() if j != k)
    a[k] = -rest / d[k]
    return a


def symmetric_terms(F, cols):
    """(i, j, q) terms of x'F'Fx over cols."""
    n = len(cols)
    terms = []
    for i in range(n):
        for j in range(i, n):
            q = sum(row[i] * row[j] for row in F)
            if q:
                terms.append((cols[i], cols[j], q if i == j else 2 * q))
    return terms
