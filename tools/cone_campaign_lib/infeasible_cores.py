"""Cores that no point satisfies, each with a note on why."""
import math

import numpy as np

from .builder import ModelBuilder, square_terms
from .model import INF, norm_p


class InfeasibleCores(ModelBuilder):
    def infeas_Q(self):
        self.kinds.add('Q')
        if self.r.random() < 0.3:
            # integer column with a continuous point only
            mm = self.r.randint(0, 3)
            x = self.var(mm + 0.45, lb=mm + 0.3, ub='auto', vt='I')
            q = self.rc(0.5, 3)
            rhs = q * (mm + 0.6) ** 2
            self.quad([(x, x, q)], [], [], '<', rhs, {'kind': 'sumsq', 'S': [x], 'F': [[math.sqrt(q)]]})
            self.notes.append('integer x%d in [%g, ...) with %g x^2 <= %g' % (x, mm + 0.3, q, rhs))
            return
        k = self.r.choice([1, 2, 3])
        S = [self.var(self.rc(-2, 2)) for _ in range(k)]
        F = [[self.rc(-2, 2) for _ in range(k)] for _ in range(k)]
        for a in range(k):
            F[a][a] += 2.5 if F[a][a] >= 0 else -2.5
        Fa = np.array(F)
        Q = Fa.T @ Fa
        a = np.array([self.rc(-2, 2) for _ in range(k)]) if self.r.random() < 0.6 else np.zeros(k)
        b = self.rc(0.5, 5)
        # ||Fx||^2 + a'x <= b: an ellipsoid with centre cen, and g'x <= its max
        cen = -np.linalg.solve(Q, a) / 2
        bp = b + float(cen @ Q @ cen)
        g = np.array([self.nz(-2, 2) for _ in range(k)])
        Finv_t_g = np.linalg.solve(Fa.T, g)
        gmax = float(g @ cen) + math.sqrt(bp) * float(np.linalg.norm(Finv_t_g))
        h = gmax + 0.5 * math.sqrt(bp) * float(np.linalg.norm(Finv_t_g)) + 0.1
        terms = square_terms(S, Q)
        lidx = [S[i] for i in range(k) if a[i] != 0]
        lcoef = [a[i] for i in range(k) if a[i] != 0]
        self.quad(terms, lidx, lcoef, '<', b, {'kind': 'sumsq', 'S': S, 'F': F})
        self.lin(S, g, '>', h)
        self.covered.update(S)
        self.notes.append('ellipsoid max of g\'x is %.6g, row asks >= %.6g' % (gmax, h))

    def infeas_SOC(self):
        self.kinds.add('SOC')
        k = self.r.choice([1, 2, 3])
        ys = [self.var(self.rc(-2, 2)) for _ in range(k)]
        al = [self.r.choice([0.5, 1, 1, 1.5, 2]) for _ in ys]
        be = self.r.choice([0.5, 1, 1, 2, 3])
        a = [x * x for x in al]
        b = be * be
        v = self.r.random()
        if v < 0.35:
            # be*t - al*y1 <= -h: impossible since be*t >= al*|y1|
            t = self.var(1.0, lb=0.0, ub='auto')
            h = self.rc(0.2, 2)
            self.lin([t, ys[0]], [be, -al[0]], '<', -h)
            self.notes.append('%g t - %g y >= 0 on the cone, row asks <= %g' % (be, al[0], -h))
        elif v < 0.7:
            T = self.rc(0.5, 3)
            t = self.var(T / 2, lb=0.0, ub=T)
            c = 1.5 * T * be / al[0]
            self.lin([ys[0]], [1.0], '>', c) if self.r.random() < 0.5 else self.lin([ys[0]], [-1.0], '<', -c)
            self.notes.append('t <= %g, y1 >= %g' % (T, c))
        else:
            # t defined by a row over bounded columns
            J = [self.var(self.rc(-1, 1), lb=-1.0, ub=1.0) for _ in range(self.r.choice([1, 2]))]
            cc = [self.nz(-2, 2) for _ in J]
            d = self.rc(0, 2)
            T = d + sum(abs(x) for x in cc)
            t = self.var(T / 2, lb=0.0)
            self.lin([t] + J, [1.0] + [-x for x in cc], '=', d)
            c = 1.5 * T * be / al[0] + 0.1
            self.lin([ys[0]], [1.0], '>', c)
            self.notes.append('t <= %g through its row, y1 >= %g' % (T, c))
        self.cone_row(ys, a, t, b)

    def infeas_RSOC(self):
        self.kinds.add('RSOC')
        k = self.r.choice([1, 2])
        ys = [self.var(self.rc(-2, 2)) for _ in range(k)]
        a = [self.rc(0.3, 3) for _ in ys]
        b = self.rc(0.3, 3)
        U, V = self.rc(0.5, 3), self.rc(0.5, 3)
        u = self.var(U / 2, lb=0.0, ub=U)
        v = self.var(V / 2, lb=0.0, ub=V)
        c = math.sqrt(2.25 * b * U * V / a[0])
        self.lin([ys[0]], [1.0], '>', c)
        self.rcone_row(ys, a, u, v, b)
        self.notes.append('u v <= %g, y1 >= %g' % (U * V, c))

    def infeas_NORM(self):
        self.kinds.add('NORM')
        k = self.r.choice([1, 2, 3])
        xs = [self.var(self.rc(-2, 2)) for _ in range(k)]
        p = self.r.choice([1, 2, INF])
        if self.r.random() < 0.5:
            R = self.rc(0.5, 3)
            rr = self.var(R / 2, ub=R)
            g = [self.nz(-2, 2) for _ in xs]
            q = INF if p == 1 else 1 if p == INF else 2
            h = 1.5 * R * norm_p(g, q) + 0.1
            self.lin(xs, g, '>', h)
            self.notes.append('||x||_%g <= %g, g\'x >= %g' % (p, R, h))
        else:
            rr = self.var(1.0)
            sgn = self.r.choice([1.0, -1.0])
            h = self.rc(0.2, 2)
            self.lin([rr, xs[0]], [1.0, -sgn], '<', -h)
            self.notes.append('r - %g x1 >= 0, row asks <= %g' % (sgn, -h))
        self.covered.update(xs)
        self.gen('norm', rr, xs, p)

    def infeas_ABS(self):
        self.kinds.add('ABS')
        x = self.var(self.rc(-2, 2), vt='I' if self.r.random() < self.p_int else 'C')
        if self.r.random() < 0.5:
            R = self.rc(0.5, 3)
            rr = self.var(R / 2, ub=R)
            sgn = self.r.choice([1.0, -1.0])
            self.lin([x], [sgn], '>', 1.5 * R)
        else:
            rr = self.var(1.0)
            sgn = self.r.choice([1.0, -1.0])
            self.lin([rr, x], [1.0, sgn], '<', -self.rc(0.2, 2))
        self.covered.add(x)
        self.gen('abs', rr, [x])

    def infeas_NCQ(self):
        self.kinds.add('NCQ')
        v = self.r.random()
        if v < 0.25:
            A, Bv = self.rc(0.5, 3), self.rc(0.5, 3)
            x = self.var(A / 2, lb=0.0, ub=A)
            y = self.var(Bv / 2, lb=0.0, ub=Bv)
            self.quad([(x, y, 1.0)], [], [], '>', 1.5 * A * Bv)
        elif v < 0.5:
            A, Bv = self.rc(0.5, 3), self.rc(0.5, 3)
            x = self.var(0.0, lb=-A, ub=A)
            y = self.var(0.0, lb=-Bv, ub=Bv)
            self.quad([(x, x, 1.0), (y, y, 1.0)], [], [], '>', 1.5 * (A * A + Bv * Bv))
        elif v < 0.75:
            x = self.var(1.0, lb=0.0, ub=INF)
            y = self.var(1.0, lb=0.0, ub=INF)
            q = self.rc(0.5, 3)
            self.quad([(x, y, q)], [], [], '<', -self.rc(0.2, 2))
        else:
            mm = self.r.choice([2, 3, 5, 6, 7, 8, 10, 11, 12])
            x = self.var(1.0, lb=-5.0, ub=5.0, vt='I')
            self.quad([(x, x, 1.0)], [], [], '=', float(mm))
            self.notes.append('integer x with x^2 == %d' % mm)
