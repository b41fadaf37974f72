"""Compact elements that hold at x0: they sit beside a core without
changing its planted status."""
import math

import numpy as np

from .builder import ModelBuilder, square_terms
from .model import INF, norm_p


class Fillers(ModelBuilder):
    def fill_Q(self):
        k = self.r.choice([1, 2, 2, 3])
        S = self.pick(k)
        m = k if self.r.random() < 0.7 else max(1, k - 1)
        F = [[self.rc(-2, 2) for _ in range(k)] for _ in range(m)]
        if m == k and abs(np.linalg.det(np.array(F))) < 0.3:
            for a in range(k):
                F[a][a] += 2.5
        if m == k:
            self.covered.update(S)
        self.sumsq_row(S, F, slack=True)
        self.kinds.add('Q')

    def sumsq_row(self, S, F, slack=True, extra_lin=True, rhs=None):
        Fa = np.array(F, dtype=float)
        terms = square_terms(S, Fa.T @ Fa)
        lidx, lcoef = [], []
        if extra_lin and self.r.random() < 0.7:
            for i in set(S + self.pick(1)):
                lidx.append(i)
                lcoef.append(self.rc(-3, 3))
        x = np.array([self.x0[i] for i in S])
        val = float(np.sum((Fa @ x) ** 2)) + sum(c * self.x0[i] for i, c in zip(lidx, lcoef))
        if rhs is None:
            rhs = val + (0.0 if (not slack or self.r.random() < 0.25) else self.rc(0, 3))
        cvx = {'kind': 'sumsq', 'S': S, 'F': F}
        self.quad(terms, lidx, lcoef, '<', rhs, cvx)

    def link_cols(self, k):
        """k new columns, sometimes defined by equality rows over others."""
        ys = []
        link = self.r.random() < 0.35
        for _ in range(k):
            if link:
                J = self.pick(self.r.choice([1, 2]))
                A = [self.nz(-2, 2) for _ in J]
                b0 = self.rc(-1, 1)
                y0 = sum(a * self.x0[j] for a, j in zip(A, J)) + b0
                y = self.var(y0)
                self.lin([y] + J, [1.0] + [-a for a in A], '=', b0)
            else:
                y = self.basic()
            ys.append(y)
        return ys

    def fill_SOC(self):
        k = self.r.choice([1, 2, 2, 3])
        ys = self.link_cols(k)
        a = [1.0 if self.r.random() < 0.5 else self.rc(0.3, 3) for _ in ys]
        b = 1.0 if self.r.random() < 0.5 else self.rc(0.3, 3)
        nrm = math.sqrt(sum(ai * self.x0[y] ** 2 for ai, y in zip(a, ys)) / b)
        t0 = nrm * (1.0 if self.r.random() < 0.3 else 1 + self.rc(0, 1)) + (0 if self.r.random() < 0.5 else self.rc(0, 1))
        t = self.var(t0, lb=0.0)
        if self.r.random() < 0.25:  # t defined by a row over another column
            s = self.basic()
            e = t0 - self.x0[s]
            self.lin([t, s], [1.0, -1.0], '=', e)
        self.covered.update(ys)
        self.cone_row(ys, a, t, b)
        self.kinds.add('SOC')

    def fill_RSOC(self):
        k = self.r.choice([1, 1, 2])
        ys = self.link_cols(k)
        a = [1.0 if self.r.random() < 0.5 else self.rc(0.3, 3) for _ in ys]
        b = 1.0 if self.r.random() < 0.5 else self.rc(0.3, 3)
        lhs = sum(ai * self.x0[y] ** 2 for ai, y in zip(a, ys))
        # u, v large enough
        u0 = self.rc(0.5, 4)
        v0 = max(self.rc(0.5, 4), lhs / (b * u0) * (1.0 if self.r.random() < 0.3 else 1 + self.rc(0, 1)))
        u = self.var(u0, lb=0.0)
        v = self.var(v0, lb=0.0)
        self.covered.update(ys)
        self.rcone_row(ys, a, u, v, b)
        self.kinds.add('RSOC')

    def fill_NORM(self):
        k = self.r.choice([1, 2, 2, 3])
        args = self.pick(k)
        p = self.r.choice([1, 2, 2, INF])
        rr = self.var(norm_p([self.x0[i] for i in args], p))
        self.covered.update(args)
        self.gen('norm', rr, args, p)
        self.kinds.add('NORM')

    def fill_ABS(self):
        a = self.pick(1)[0]
        rr = self.var(abs(self.x0[a]))
        self.covered.add(a)
        self.gen('abs', rr, [a])
        self.kinds.add('ABS')

    def fill_NCQ(self):
        k = self.r.choice([1, 2, 2, 3])
        S = self.pick(k)
        terms = []
        if k == 1:
            terms.append((S[0], S[0], self.nz(-2, 2)))
        else:
            for a in range(k):
                for b in range(a, k):
                    if self.r.random() < 0.6 or (a == 0 and b == 1):
                        terms.append((S[a], S[b], self.nz(-2, 2)))
        lidx = [i for i in S if self.r.random() < 0.5]
        lcoef = [self.rc(-3, 3) for _ in lidx]
        self.needfinite.update(S)
        val = sum(q * self.x0[i] * self.x0[j] for i, j, q in terms) + \
            sum(c * self.x0[i] for i, c in zip(lidx, lcoef))
        sense = self.r.choice(['<', '>', '>', '='])
        s = 0.0 if self.r.random() < 0.3 else self.rc(0, 2)
        rhs = val + s if sense == '<' else val - s if sense == '>' else val
        self.quad(terms, lidx, lcoef, sense, rhs, None)
        self.kinds.add('NCQ')

    def fill(self, kind):
        getattr(self, 'fill_' + kind)()

    def fill_lin(self, count):
        for _ in range(count):
            idx = self.pick(self.r.choice([1, 2, 2, 3]))
            idx = list(dict.fromkeys(idx))
            self.lin_through(idx, [self.nz(-3, 3) for _ in idx])
