"""Unbounded cores along a ray: each returns the ray d from x0 and an
objective c that improves along it."""
import math
from fractions import Fraction

import numpy as np

from .builder import ModelBuilder, square_terms
from .model import INF, norm_p


class RayCores(ModelBuilder):
    def ray_Q(self):
        self.kinds.add('Q')
        k = self.r.choice([2, 2, 3])
        integer = self.r.random() < self.p_int
        d = [self.r.choice([-2, -1, 0, 1, 1, 2]) for _ in range(k)]
        j = self.r.randrange(k)
        d[j] = self.r.choice([-1, 1])
        S = []
        for i in range(k):
            lb = -INF if d[i] < 0 else 'auto'
            ub = INF if d[i] > 0 else 'auto'
            x0 = self.r.randint(-3, 3) if integer else self.rc(-3, 3)
            S.append(self.var(x0, lb=lb, ub=ub, vt='I' if integer else 'C'))
        m = self.r.choice(range(1, k))
        F = []
        for _ in range(m):
            row = [self.r.randint(-3, 3) for _ in range(k)]
            row[j] = -sum(row[i] * d[i] for i in range(k) if i != j) / d[j]
            F.append([float(v) for v in row])
        a = [self.rc(-2, 2) for _ in range(k)]
        delta = 0.0 if self.r.random() < 0.4 else self.rc(0.1, 1)
        a[j] = -(delta + sum(a[i] * d[i] for i in range(k) if i != j)) / d[j]
        exact_nonpositive(a, d, j)
        Fa = np.array(F)
        x0 = np.array([self.x0[i] for i in S])
        val = float(np.sum((Fa @ x0) ** 2)) + float(np.dot(a, x0))
        rhs = val + (0.0 if self.r.random() < 0.3 else self.rc(0, 2))
        terms = square_terms(S, Fa.T @ Fa)
        self.quad(terms, S, a, '<', rhs, {'kind': 'sumsq', 'S': S, 'F': F})
        c = [self.rc(-2, 2) for _ in range(k)]
        c[j] = (self.rc(0.3, 2) - sum(c[i] * d[i] for i in range(k) if i != j)) / d[j]
        return dict(zip(S, [float(v) for v in d])), dict(zip(S, c))

    def ray_SOC(self):
        self.kinds.add('SOC')
        k = self.r.choice([1, 2, 3])
        a = [1.0 if self.r.random() < 0.5 else self.rc(0.3, 3) for _ in range(k)]
        b = 1.0 if self.r.random() < 0.5 else self.rc(0.3, 3)
        dy = [self.rc(-2, 2) for _ in range(k)]
        if self.r.random() < 0.15:
            dy = [0.0] * k
        d = {}
        ys = []
        y0 = [self.rc(-2, 2) for _ in range(k)]
        if self.r.random() < 0.3:
            # cone members defined by rows over free columns
            for i in range(k):
                xj = self.var(self.rc(-2, 2), lb=-INF, ub=INF)
                A = self.nz(-2, 2)
                b0 = self.rc(-1, 1)
                y = self.var(A * self.x0[xj] + b0, lb=-INF, ub=INF)
                self.lin([y, xj], [1.0, -A], '=', b0)
                d[xj] = dy[i] / A
                d[y] = dy[i]
                ys.append(y)
        else:
            for i in range(k):
                lb = -INF if dy[i] < 0 else 'auto' if dy[i] > 0 else -INF
                ub = INF if dy[i] > 0 else 'auto' if dy[i] < 0 else INF
                y = self.var(y0[i], lb=lb, ub=ub)
                d[y] = dy[i]
                ys.append(y)
            for y in ys:
                lbv = self.M.vars[y]['lb']
                if lbv == 'auto':
                    pass
        nrm = math.sqrt(sum(ai * self.x0[y] ** 2 for ai, y in zip(a, ys)) / b)
        t = self.var(nrm * (1 + self.rc(0, 0.5)) + self.rc(0, 1), lb=0.0, ub=INF)
        dn = math.sqrt(sum(ai * v * v for ai, v in zip(a, dy)) / b)
        dt = dn * (1.0 if self.r.random() < 0.5 else 1 + self.rc(0.05, 1)) if dn > 0 else 1.0
        d[t] = dt
        self.cone_row(ys, a, t, b)
        c = {y: self.rc(-2, 2) for y in ys}
        c[t] = self.rc(-2, 2)
        s = sum(c[i] * d[i] for i in c)
        if s <= 0:
            c[t] += (-s + self.rc(0.3, 2)) / dt
        return d, c

    def ray_RSOC(self):
        self.kinds.add('RSOC')
        k = self.r.choice([1, 2])
        a = [self.rc(0.3, 3) for _ in range(k)]
        b = self.rc(0.3, 3)
        if self.r.random() < 0.3:
            du, dv, dy = 1.0, 0.0, [0.0] * k
        else:
            du, dv = self.rc(0.2, 2), self.rc(0.2, 2)
            dy = [self.rc(-2, 2) for _ in range(k)]
            s = sum(ai * v * v for ai, v in zip(a, dy))
            if s > 0:
                f = math.sqrt(b * du * dv / s) * (1.0 if self.r.random() < 0.5 else self.rc(0.3, 0.95))
                dy = [v * f for v in dy]
        ys = []
        d = {}
        for i in range(k):
            lb = -INF if dy[i] < 0 else 'auto' if dy[i] > 0 else 'auto'
            ub = INF if dy[i] > 0 else 'auto'
            y = self.var(self.rc(-2, 2), lb=lb, ub=ub)
            ys.append(y)
            d[y] = dy[i]
        lhs = sum(ai * self.x0[y] ** 2 for ai, y in zip(a, ys))
        u0 = self.rc(0.5, 3)
        v0 = lhs / (b * u0) + self.rc(0, 1)
        u = self.var(u0, lb=0.0, ub=INF)
        v = self.var(v0, lb=0.0, ub=INF if dv > 0 else 'auto')
        d[u], d[v] = du, dv
        self.rcone_row(ys, a, u, v, b)
        c = {y: self.rc(-2, 2) for y in ys}
        c[u] = self.rc(-2, 2)
        c[v] = self.rc(-2, 2) if dv > 0 else 0.0
        s = sum(c[i] * d[i] for i in c)
        if s <= 0:
            c[u] += (-s + self.rc(0.3, 2)) / du
        return d, {i: v for i, v in c.items() if v != 0}

    def ray_NORM(self):
        self.kinds.add('NORM')
        k = self.r.choice([1, 2, 3])
        p = self.r.choice([1, 2, INF])
        integer = self.r.random() < self.p_int
        if integer:
            dx = [float(self.r.choice([-2, -1, 0, 1, 2])) for _ in range(k)]
        else:
            dx = [self.rc(-2, 2) for _ in range(k)]
        if all(v == 0 for v in dx):
            dx[0] = 1.0
        s = float(self.r.randint(0, 3)) if integer else self.rc(0, 3)
        xs = []
        for i in range(k):
            lb = -INF if dx[i] < 0 else 'auto' if dx[i] > 0 else 'auto'
            ub = INF if dx[i] > 0 else 'auto'
            xs.append(self.var(s * dx[i], lb=lb, ub=ub, vt='I' if integer else 'C'))
        rr = self.var(norm_p([self.x0[i] for i in xs], p), lb=self.r.choice([0.0, -INF, 'auto']), ub=INF)
        self.gen('norm', rr, xs, p)
        d = dict(zip(xs, dx))
        d[rr] = norm_p(dx, p)
        c = {x: self.rc(-2, 2) for x in xs}
        c[rr] = self.rc(-2, 2)
        tot = sum(c[i] * d[i] for i in c)
        if tot <= 0:
            c[rr] += (-tot + self.rc(0.3, 2)) / d[rr]
        self.needfinite.difference_update(xs)
        return d, c

    def ray_ABS(self):
        self.kinds.add('ABS')
        integer = self.r.random() < self.p_int
        dx = self.r.choice([-1.0, 1.0])
        s = float(self.r.randint(0, 3)) if integer else self.rc(0, 3)
        x = self.var(s * dx, lb=-INF if dx < 0 else 'auto', ub=INF if dx > 0 else 'auto',
                     vt='I' if integer else 'C')
        rr = self.var(abs(s), lb=self.r.choice([0.0, -INF, 'auto']), ub=INF)
        self.gen('abs', rr, [x])
        c = {x: self.rc(-2, 2), rr: self.rc(-2, 2)}
        tot = c[x] * dx + c[rr]
        if tot <= 0:
            c[rr] += -tot + self.rc(0.3, 2)
        return {x: dx, rr: 1.0}, c

    def ray_NCQ(self):
        self.kinds.add('NCQ')
        if self.r.random() < 0.5:
            P = self.rc(0.5, 4)
            x0 = self.rc(0.5, 3)
            y0 = P / x0 * (1 + (0 if self.r.random() < 0.3 else self.rc(0, 1)))
            q = self.rc(0.5, 2)
            dd = self.r.choice([(1.0, 0.0), (0.0, 1.0), (1.0, 1.0), (2.0, 0.5)])
            x = self.var(x0, lb=0.0, ub=INF if dd[0] > 0 else 'auto')
            y = self.var(y0, lb=0.0, ub=INF if dd[1] > 0 else 'auto')
            self.quad([(x, y, q)], [], [], '>', q * P)
            d = {x: dd[0], y: dd[1]}
        else:
            al = self.r.choice([0.5, 1.0, 1.5, 2.0])
            be = self.r.choice([0.5, 1.0, 1.5, 2.0])
            y0 = self.rc(0, 3)
            x0 = be * y0 / al - self.rc(0, 2)
            K = al * al * x0 * x0 - be * be * y0 * y0 + (0 if self.r.random() < 0.3 else self.rc(0, 2))
            x = self.var(x0, lb='auto', ub=INF)
            y = self.var(y0, lb='auto', ub=INF)
            self.quad([(x, x, al * al), (y, y, -be * be)], [], [], '<', K)
            d = {x: be, y: al}
        c = {i: self.rc(-2, 2) for i in d}
        tot = sum(c[i] * d[i] for i in d)
        if tot <= 0:
            j = max(d, key=lambda i: d[i])
            c[j] += (-tot + self.rc(0.3, 2)) / d[j]
        return d, c


def exact_nonpositive(h, d, t):
    """Nudge h[t] until sum h_i d_i <= 0 holds exactly for the stored floats."""
    for _ in range(100):
        s = sum(Fraction(hh) * Fraction(dd) for hh, dd in zip(h, d))
        if s <= 0 or d[t] == 0:
            return
        h[t] = float(np.nextafter(h[t], -np.inf if d[t] > 0 else np.inf))
