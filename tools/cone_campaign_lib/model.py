"""The model container and the check of a point against it."""
import math

INF = float('inf')


class Model:
    """vars: list of dict(lb, ub, vt); lin: list of dict(idx, coef, sense, rhs);
    quad: list of dict(terms [(i, j, q)], lidx, lcoef, sense, rhs, cvx, write);
    gen: list of dict(type 'norm'/'abs', res, args, p); obj: dict(c {i: v}, const, sense)."""

    def __init__(self):
        self.vars = []
        self.lin = []
        self.quad = []
        self.gen = []
        self.obj = {'c': {}, 'const': 0.0, 'sense': 'min'}

    @property
    def n(self):
        return len(self.vars)

    def has_int(self):
        return any(v['vt'] == 'I' for v in self.vars)

    def convex_continuous(self):
        if self.has_int() or self.gen:
            return False
        return all(q['cvx'] is not None for q in self.quad)


def norm_p(vals, p):
    vals = [abs(v) for v in vals]
    if p == 1:
        return sum(vals)
    if p == 2:
        return math.sqrt(sum(v * v for v in vals))
    return max(vals) if vals else 0.0


def objective_value(M, x):
    return M.obj['const'] + sum(c * x[i] for i, c in M.obj['c'].items())


def check_point(M, x, tol):
    """Worst relative violation of the model at x: (value, description)."""
    worst = (0.0, '')

    def upd(v, what):
        nonlocal worst
        if v > worst[0]:
            worst = (v, what)

    for i, v in enumerate(M.vars):
        xi = x[i]
        if xi is None or not math.isfinite(xi):
            upd(INF, 'x%d not finite' % i)
            continue
        if v['lb'] > -INF:
            upd((v['lb'] - xi) / max(1.0, abs(v['lb'])), 'lb of x%d' % i)
        if v['ub'] < INF:
            upd((xi - v['ub']) / max(1.0, abs(v['ub'])), 'ub of x%d' % i)
        if v['vt'] == 'I':
            upd(abs(xi - round(xi)) / max(1.0, abs(xi) * 1e-9), 'integrality of x%d' % i)
    if worst[0] == INF:
        return worst
    for k, r in enumerate(M.lin):
        terms = [c * x[i] for i, c in zip(r['idx'], r['coef'])]
        act = sum(terms)
        sc = max([1.0, abs(r['rhs'])] + [abs(t) for t in terms])
        upd(_side_viol(act, r['sense'], r['rhs']) / sc, 'linear row l%d' % k)
    for k, q in enumerate(M.quad):
        terms = [c * x[i] * x[j] for i, j, c in q['terms']] + \
                [c * x[i] for i, c in zip(q['lidx'], q['lcoef'])]
        act = sum(terms)
        sc = max([1.0, abs(q['rhs'])] + [abs(t) for t in terms])
        upd(_side_viol(act, q['sense'], q['rhs']) / sc, 'quadratic row q%d' % k)
    for k, g in enumerate(M.gen):
        if g['type'] == 'norm':
            val = norm_p([x[i] for i in g['args']], g['p'])
        else:
            val = abs(x[g['args'][0]])
        r = x[g['res']]
        upd(abs(r - val) / max(1.0, abs(r), abs(val)), 'general constraint g%d' % k)
    return worst


def _side_viol(act, sense, rhs):
    if sense == '<':
        return max(0.0, act - rhs)
    if sense == '>':
        return max(0.0, rhs - act)
    return abs(act - rhs)
