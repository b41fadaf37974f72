"""An improving ray of a linear model, proven in exact arithmetic.

highspy finds a ray of the model's LP relaxation.  Its entries are read as
fractions of small denominators and scaled so that the integer columns move
by whole steps; the ray is then checked exactly against the model's own
float data (each float is a fraction): every row with a finite side and
every finite bound is not crossed, and the objective improves.  From a
point of the model, every point anchor + k ray (k = 0, 1, 2, ...) is then a
point too, and the objective passes every bound: the model is unbounded,
whatever a solver says of it.
"""
import math
from fractions import Fraction

import highspy

import refs

LINEAR_ONLY = ("qobj", "qrows", "cones", "rcones", "sos", "gens", "pwlobj", "multi")


def relaxation_ray(d):
    """highspy's primal ray of the LP relaxation of the linear model d, or None."""
    h = refs.highs_model(refs.Plain(d), relax=True)
    h.run()
    if h.getModelStatus() != highspy.HighsModelStatus.kUnbounded:
        return None
    _, has_ray, ray = h.getPrimalRay()
    return list(ray) if has_ray else None


def whole_steps(ray, integer, largest_denominator):
    """The ray as fractions of denominators up to largest_denominator (None:
    the entries are fractions already), scaled so that its integer entries
    are whole."""
    exact = [Fraction(v) if largest_denominator is None else Fraction(v).limit_denominator(largest_denominator)
             for v in ray]
    scale = 1
    for q, is_int in zip(exact, integer):
        if is_int:
            scale = scale * q.denominator // math.gcd(scale, q.denominator)
    return [q * scale for q in exact]


def proven_improving_ray(d):
    """An exact improving ray of the linear model d (fractions, whole on its
    integer columns), or None where there is none to prove."""
    if any(d.get(key) for key in LINEAR_ONLY):
        return None
    ray = relaxation_ray(d)
    if ray is None:
        return None
    integer = [t in "BI" for _, _, t in d["vars"]]
    # The float ray is close to several fractions: the exact ray usually has
    # small denominators (ratios of the data's few digits), which the
    # closest fraction of a large denominator misses.
    for largest_denominator in (10, 10 ** 2, 10 ** 3, 10 ** 4, 10 ** 6):
        r = whole_steps(ray, integer, largest_denominator)
        if improves_exactly(d, r):
            return r
    # Otherwise the ray keeps rows of float coefficients (7.98 is no
    # fraction of a small denominator) at their sides: solve those rows
    # exactly on the ray's columns.
    r = null_ray(d, ray)
    if r is not None:
        r = whole_steps(r, integer, None)
    return r if r is not None and improves_exactly(d, r) else None


def null_ray(d, ray):
    """The exact direction, on the float ray's columns, that leaves every row
    the float ray keeps at its sides unchanged; None unless that direction is
    unique (up to scale)."""
    size = max(abs(v) for v in ray)
    support = [j for j, v in enumerate(ray) if abs(v) > 1e-9 * size]
    kept = []
    for terms, lo, hi in d["rows"]:
        if lo == -math.inf and hi == math.inf:
            continue
        if abs(sum(a * ray[j] for j, a in terms)) <= 1e-9 * size:
            row = dict(terms)
            kept.append([Fraction(row.get(j, 0.0)) for j in support])
    basis = null_space(kept, len(support))
    if len(basis) != 1:
        return None
    direction = basis[0]
    if sum(q * ray[j] for q, j in zip(direction, support)) < 0:
        direction = [-q for q in direction]
    r = [Fraction(0)] * len(ray)
    for q, j in zip(direction, support):
        r[j] = q
    return r


def null_space(rows, n):
    """A basis of {v : rows v = 0} in exact arithmetic (row reduction)."""
    rows = [list(r) for r in rows]
    pivots = []
    for col in range(n):
        pick = next((i for i in range(len(pivots), len(rows)) if rows[i][col] != 0), None)
        if pick is None:
            continue
        rows[len(pivots)], rows[pick] = rows[pick], rows[len(pivots)]
        top = rows[len(pivots)]
        top[:] = [q / top[col] for q in top]
        for i, other in enumerate(rows):
            if i != len(pivots) and other[col] != 0:
                factor = other[col]
                other[:] = [a - factor * b for a, b in zip(other, top)]
        pivots.append(col)
    basis = []
    for free in (c for c in range(n) if c not in pivots):
        v = [Fraction(0)] * n
        v[free] = Fraction(1)
        for i, col in enumerate(pivots):
            v[col] = -rows[i][free]
        basis.append(v)
    return basis


def improves_exactly(d, r):
    """Whether r, taken exactly, crosses no finite bound or side of d and
    improves its objective."""
    for (lb, ub, t), step in zip(d["vars"], r):
        if t not in "CBI" or (step < 0 and lb > -math.inf) or (step > 0 and ub < math.inf):
            return False
    for terms, lo, hi in d["rows"]:
        change = sum(Fraction(a) * r[j] for j, a in terms)
        if (change < 0 and lo > -math.inf) or (change > 0 and hi < math.inf):
            return False
    return d["sense"] * sum(Fraction(c) * step for c, step in zip(d["obj"], r)) < 0
