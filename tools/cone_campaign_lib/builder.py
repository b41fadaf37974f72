"""The draws, columns, rows and bounds every filler and core of a generated
model is written with, around a point x0 that the rows are built to hold."""
import math

from .model import INF, Model


def square_terms(cols, Q):
    """x'Qx over cols as (i, j, q) terms, i before j: each off-diagonal pair
    once with its coefficient doubled, zero coefficients left out."""
    terms = []
    for a in range(len(cols)):
        for b in range(a, len(cols)):
            q = Q[a, b] if a == b else 2 * Q[a, b]
            if q != 0:
                terms.append((cols[a], cols[b], q))
    return terms


class ModelBuilder:
    """A model M and its point x0 drawn from the random source r; the
    generator's fillers and cores are written on top of these helpers."""

    def __init__(self, r, status):
        self.r = r
        self.status = status
        self.M = Model()
        self.x0 = []
        self.covered = set()     # columns an element keeps in a compact set
        self.needfinite = set()  # columns of non-convex terms
        self.kinds = set()
        self.pool = []           # columns fillers may use
        self.p_int = 0.0
        self.p_huge = 0.0
        self.p_free = 0.0
        self.notes = []

    # -- draws and columns --------------------------------------------------
    def rc(self, lo, hi, nd=2):
        v = round(self.r.uniform(lo, hi), nd)
        return v if v != 0 else round(hi, nd) if hi != 0 else 1.0

    def nz(self, lo, hi, nd=2):
        v = 0.0
        while v == 0.0:
            v = round(self.r.uniform(lo, hi), nd)
        return v

    def var(self, x0, lb='auto', ub='auto', vt='C', pool=True):
        self.M.vars.append({'lb': lb, 'ub': ub, 'vt': vt})
        self.x0.append(float(x0))
        i = len(self.M.vars) - 1
        if pool:
            self.pool.append(i)
        return i

    def basic(self):
        if self.r.random() < self.p_int:
            return self.var(self.r.randint(-4, 4), vt='I')
        return self.var(self.rc(-4, 4))

    def pick(self, k):
        """k columns for a filler: some existing, some new."""
        out = []
        for _ in range(k):
            cand = [i for i in self.pool if i not in out]
            if cand and self.r.random() < 0.6:
                out.append(self.r.choice(cand))
            else:
                out.append(self.basic())
        return out

    # -- rows and general constraints ---------------------------------------
    def lin(self, idx, coef, sense, rhs):
        self.M.lin.append({'idx': list(idx), 'coef': [float(c) for c in coef],
                           'sense': sense, 'rhs': float(rhs)})

    def lin_through(self, idx, coef, sense=None, slackmax=2.0):
        sense = sense or self.r.choice(['<', '<', '>', '='])
        act = sum(c * self.x0[i] for i, c in zip(idx, coef))
        s = 0.0 if self.r.random() < 0.3 else self.rc(0, slackmax)
        rhs = act + s if sense == '<' else act - s if sense == '>' else act
        self.lin(idx, coef, sense, rhs)

    def quad(self, terms, lidx, lcoef, sense, rhs, cvx=None):
        self.M.quad.append({'terms': [(i, j, float(q)) for i, j, q in terms],
                            'lidx': list(lidx), 'lcoef': [float(c) for c in lcoef],
                            'sense': sense, 'rhs': float(rhs), 'cvx': cvx,
                            'write': self.r.randrange(5)})

    def gen(self, typ, res, args, p=None):
        self.M.gen.append({'type': typ, 'res': res, 'args': list(args), 'p': p})

    # -- bounds ---------------------------------------------------------------
    def huge(self):
        return float(10 ** self.r.randint(8, 12)) * self.r.choice([1, 1, 2.5, 5])

    def auto_bound(self, i, side):
        x0 = self.x0[i]
        free_ok = i in self.covered and i not in self.needfinite
        if free_ok and self.r.random() < self.p_free:
            return -INF if side == 'lb' else INF
        if self.r.random() < self.p_huge:
            h = self.huge()
            return -h if side == 'lb' else h
        w = self.rc(0, 5)
        if self.M.vars[i]['vt'] == 'I' and self.r.random() < 0.6:
            w = float(self.r.randint(0, 4))
        return x0 - w if side == 'lb' else x0 + w

    def finalize(self):
        for i, v in enumerate(self.M.vars):
            for side in ('lb', 'ub'):
                if v[side] == 'auto':
                    v[side] = float(self.auto_bound(i, side))
                elif v[side] in (None,):
                    v[side] = -INF if side == 'lb' else INF
                if i in self.needfinite and not math.isfinite(v[side]) and self.status in ('optimal',):
                    v[side] = float(self.x0[i] - 3 if side == 'lb' else self.x0[i] + 3)

    def cone_row(self, ys, a, t, b, sense_rhs=0.0):
        terms = [(y, y, ai) for y, ai in zip(ys, a)] + [(t, t, -b)]
        self.quad(terms, [], [], '<', sense_rhs,
                  {'kind': 'soc', 't': t, 'b': b, 'ys': ys, 'a': a})

    def rcone_row(self, ys, a, u, v, b):
        terms = [(y, y, ai) for y, ai in zip(ys, a)] + [(u, v, -b)]
        self.quad(terms, [], [], '<', 0.0,
                  {'kind': 'rsoc', 'u': u, 'v': v, 'b': b, 'ys': ys, 'a': a})

    # -- objective --------------------------------------------------------------
    def random_obj(self, cols):
        sense = self.r.choice(['min', 'max'])
        c = {}
        for i in cols:
            if self.r.random() < 0.6:
                c[i] = self.nz(-3, 3)
        if not c and cols:
            c[self.r.choice(cols)] = self.nz(-3, 3)
        self.M.obj = {'c': c, 'const': self.rc(-5, 5) if self.r.random() < 0.3 else 0.0,
                      'sense': sense}
