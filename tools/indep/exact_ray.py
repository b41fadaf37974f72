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


def whole_steps(ray, integer):
    """The ray as fractions, scaled so that its integer entries are whole."""
    exact = [Fraction(v).limit_denominator(10 ** 6) for v in ray]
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
    r = whole_steps(ray, integer)
    for (lb, ub, t), step in zip(d["vars"], r):
        if t not in "CBI" or (step < 0 and lb > -math.inf) or (step > 0 and ub < math.inf):
            return None
    for terms, lo, hi in d["rows"]:
        change = sum(Fraction(a) * r[j] for j, a in terms)
        if (change < 0 and lo > -math.inf) or (change > 0 and hi < math.inf):
            return None
    gain = d["sense"] * sum(Fraction(c) * step for c, step in zip(d["obj"], r))
    return r if gain < 0 else None
