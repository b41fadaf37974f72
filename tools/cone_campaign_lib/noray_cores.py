"""Unbounded cores without an improving ray: each returns a curve
lam -> {column: value} along which the objective c grows without bound,
and marks the column that grows (grow) and the one that stays (steady)."""
import math

import numpy as np

from .builder import ModelBuilder, square_terms
from .model import INF


class NorayCores(ModelBuilder):
    def dir_u(self, k, integer):
        u = [self.r.choice([-1.0, 1.0]) * (1.0 if integer else self.rc(0.5, 2)) for _ in range(k)]
        return u

    def cols_along(self, u, integer):
        """Columns at 0, unbounded in the direction u; their other side free or huge."""
        return [self.var(0.0, lb=-INF if (ui < 0 or self.r.random() < 0.6) else -self.huge(),
                         ub=INF if (ui > 0 or self.r.random() < 0.6) else self.huge(),
                         vt='I' if integer else 'C') for ui in u]

    def gain_along(self, xs, u):
        """Objective coefficients that improve as xs move along u."""
        return {x: self.rc(0.3, 2) * (1 if ui > 0 else -1) for x, ui in zip(xs, u)}

    def noray_RSOC(self, variant=None):
        self.kinds.add('RSOC' if variant is None else 'NCQ')
        k = self.r.choice([1, 1, 2])
        integer = self.r.random() < self.p_int
        u = self.dir_u(k, integer)
        a = [self.rc(0.3, 3) for _ in range(k)]
        b = self.rc(0.3, 3)
        lo = self.rc(0.5, 2)
        hi = lo + self.r.choice([0.0, 1.0, 10.0, 999.0, 1e6])
        z0 = self.rc(lo, hi) if hi > lo else lo
        y0 = self.rc(0.5, 3)
        neg = variant == 'neg'
        xs = self.cols_along(u, integer)
        if neg:
            y = self.var(-y0, lb=-INF, ub=0.0)
            z = self.var(-z0, lb=-hi, ub=-lo)
        else:
            y = self.var(y0, lb=-INF if variant == 'yfree' else 0.0, ub=INF)
            z = self.var(z0, lb=lo, ub=hi)
        # x0: inside
        cap = b * y0 * z0
        for i, x in enumerate(xs):
            v = math.sqrt(cap / (2 * k * a[i]))
            self.x0[x] = float(math.floor(v)) if integer else round(v * 0.9, 3) * (1 if u[i] > 0 else -1)
            if integer:
                self.x0[x] *= (1 if u[i] > 0 else -1)
        terms = [(x, x, ai) for x, ai in zip(xs, a)] + [(y, z, -b)]
        self.quad(terms, [], [], '<', 0.0, None)
        sgn = -1.0 if neg else 1.0
        qsum = sum(ai * ui * ui for ai, ui in zip(a, u))

        def curve(lam):
            vals = {x: lam * ui for x, ui in zip(xs, u)}
            vals[y] = sgn * max(y0, 2 * qsum * lam * lam / (b * z0))
            return vals
        c = self.gain_along(xs, u)
        self.grow = (y, sgn)
        self.steady = z
        self.notes.append('x%s^2 <= %s y z, z in [%g, %g]%s' % (xs, b, lo, hi, ' (negated)' if neg else ''))
        return curve, c

    def noray_Q(self):
        self.kinds.add('Q')
        k = self.r.choice([1, 1, 2])
        integer = self.r.random() < self.p_int
        u = self.dir_u(k, integer)
        xs = self.cols_along(u, integer)
        F = [[self.rc(-2, 2) for _ in range(k)] for _ in range(k)]
        for a_ in range(k):
            F[a_][a_] += 2.5 if F[a_][a_] >= 0 else -2.5
        b = self.rc(0.3, 3)
        y0 = self.rc(0, 3)
        y = self.var(y0, lb=self.r.choice([-INF, 0.0, 'auto']), ub=INF)
        pl = [self.rc(-2, 2) if self.r.random() < 0.5 else 0.0 for _ in range(k)]
        Fa = np.array(F)
        x0 = np.zeros(k)
        qq = self.rc(0.5, 3)
        rhs = qq  # ||F x0||^2 + p'x0 - b y0 <= rhs holds at x0 = 0 when b y0 >= -qq
        terms = square_terms(xs, Fa.T @ Fa)
        lidx = [xs[i] for i in range(k) if pl[i] != 0] + [y]
        lcoef = [pl[i] for i in range(k) if pl[i] != 0] + [-b]
        self.quad(terms, lidx, lcoef, '<', rhs, None)
        ua = np.array(u)
        fu = float(np.sum((Fa @ ua) ** 2))
        pu = abs(float(np.dot(pl, ua)))

        def curve(lam):
            vals = {x: lam * ui for x, ui in zip(xs, u)}
            vals[y] = max(y0, (2 * fu * lam * lam + pu * lam + qq) / b)
            return vals
        c = self.gain_along(xs, u)
        self.grow = (y, 1.0)
        self.steady = None
        self.notes.append('||F x||^2 + p\'x <= %g y + %g, y free upward' % (b, qq))
        return curve, c

    def noray_SOC(self):
        self.kinds.add('SOC')
        k = self.r.choice([1, 1, 2])
        integer = self.r.random() < self.p_int
        u = self.dir_u(k, integer)
        al = [self.r.choice([0.5, 1.0, 1.0, 1.5, 2.0]) for _ in range(k)]
        ga = self.r.choice([0.5, 1.0, 1.0, 2.0])
        be = self.r.choice([0.5, 1.0, 1.0, 2.0, 3.0])
        kk = self.rc(0.5, 3)
        xs = self.cols_along(u, integer)
        w0 = self.rc(0, 3)
        t0 = (ga * w0 + 0.5 * kk) / be
        w = self.var(w0, lb=-INF, ub=INF)
        t = self.var(t0, lb=0.0, ub=INF)
        terms = [(x, x, a * a) for x, a in zip(xs, al)] + [(w, w, ga * ga), (t, t, -be * be)]
        self.quad(terms, [], [], '<', 0.0, None)
        if self.r.random() < 0.4:
            # t tied to a free column s: t - s == e
            e = self.rc(-2, 2)
            s = self.var(t0 - e, lb=-INF, ub=INF)
            self.lin([t, s], [1.0, -1.0], '=', e)
            self.lin([s, w], [be, -ga], '<', kk - be * e)
            tied = (s, e)
            self.notes.append('t == s + %g, s free' % e)
        else:
            self.lin([t, w], [be, -ga], '<', kk)
            tied = None
        qsum = sum(a * a * ui * ui for a, ui in zip(al, u))

        def curve(lam):
            vals = {x: lam * ui for x, ui in zip(xs, u)}
            wv = max(w0, 2 * qsum * lam * lam / (ga * kk))
            tv = (ga * wv + 0.5 * kk) / be
            vals[w] = wv
            vals[t] = tv
            if tied:
                vals[tied[0]] = tv - tied[1]
            return vals
        c = self.gain_along(xs, u)
        self.grow = (w, 1.0)
        self.steady = None
        self.notes.append('%g^2 t^2 >= sum a x^2 + %g^2 w^2, %g t - %g w <= %g' % (be, ga, be, ga, kk))
        return curve, c

    def noray_NORM(self):
        self.kinds.add('NORM')
        k = self.r.choice([1, 1, 2])
        integer = self.r.random() < self.p_int
        u = self.dir_u(k, integer)
        kk = self.rc(0.5, 3)
        xs = self.cols_along(u, integer)
        w0 = self.rc(0, 3)
        w = self.var(w0, lb=-INF, ub=INF)
        rr = self.var(abs(w0), lb=self.r.choice([0.0, -INF]), ub=INF)
        args = xs + [w]
        self.r.shuffle(args)
        self.gen('norm', rr, args, 2)
        sc = self.r.choice([1.0, 1.0, 2.0, 0.5])
        self.lin([rr, w], [sc, -sc], '<', sc * kk)
        X2u = sum(ui * ui for ui in u)

        def curve(lam):
            vals = {x: lam * ui for x, ui in zip(xs, u)}
            X2 = X2u * lam * lam
            wv = 2 * X2 / kk
            vals[w] = wv
            vals[rr] = math.sqrt(X2 + wv * wv)
            return vals
        c = self.gain_along(xs, u)
        self.grow = (w, 1.0)
        self.steady = None
        self.notes.append('r == ||(x, w)||_2, r - w <= %g' % kk)
        return curve, c

    def noray_NCQ(self):
        v = self.r.choice(['neg', 'yfree'])
        return self.noray_RSOC(variant=v)
