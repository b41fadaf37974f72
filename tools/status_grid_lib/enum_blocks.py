"""Small blocks whose answer is found by enumeration: a few integer columns
with small ranges (declared loosely, held by rows where the declared bounds
are huge), result columns of general constraints that follow from them, and
the element under test among random rows and a random objective."""
import math

from . import draw
from .spec import INF, Spec


class Block:
    def __init__(self, rng):
        self.rng = rng
        self.spec = Spec()
        self.ranges = {}  # integer column -> values it runs through
        self.focus = []  # columns the element decides, for contradictions
        self.tol = 0.0  # slack on the optimum that an approximation brings

    def int_col(self, lo, hi, vtype="I"):
        rng, S = self.rng, self.spec
        if vtype == "B":
            j = S.col(0, 1, "B")
            self.ranges[j] = [0, 1]
            return j
        lb, ub = draw.loose_bounds(rng, lo, hi)
        j = S.col(lb, ub, vtype)
        if (lb, ub) != (lo, hi):  # rows hold the column to its small range
            if rng.random() < 0.5:
                S.add("range", coefs={j: 1.0}, lo=float(lo), hi=float(hi))
            else:
                S.add("lin", coefs={j: 1.0}, sense="<", rhs=float(hi))
                S.add("lin", coefs={j: -1.0}, sense="<", rhs=float(-lo))
        self.ranges[j] = list(range(lo, hi + 1))
        return j

    def ints(self, n, lo=-3, hi=3):
        out = []
        for _ in range(n):
            a = self.rng.randint(lo, hi - 1)
            out.append(self.int_col(a, self.rng.randint(a + 1, hi)))
        return out

    def result_col(self, nonneg=False, huge=False):
        rng = self.rng
        r = rng.random()
        if r < 0.5 or huge:
            lb, ub = rng.choice(draw.HUGE_PAIRS)
        else:
            lb, ub = -rng.randint(0, 30) * 1.0, rng.randint(0, 30) * 1.0
        if nonneg and rng.random() < 0.5:
            lb = 0.0
        return self.spec.col(lb, ub, "C")

    def rows(self, cols, count):
        """Random rows that a random point of the ranges meets."""
        rng = self.rng
        for _ in range(count):
            a = draw.sparse(rng, cols)
            point = {j: rng.choice(self.ranges[j]) if j in self.ranges else 0 for j in a}
            value = sum(a[j] * point[j] for j in a)
            sense = rng.choice("<<>=")
            slack = rng.randint(0, 3)
            rhs = value + slack if sense == "<" else value - slack if sense == ">" else value
            self.spec.add("lin", coefs=a, sense=sense, rhs=float(rhs))

    def objective(self, cols):
        self.spec.add_obj({j: draw.coef(self.rng, -5, 5, nonzero=False) for j in cols})


def b_linear(B):
    x = B.ints(B.rng.randint(1, 4))
    B.rows(x, B.rng.randint(1, 3))
    B.objective(x)
    B.focus = x


def b_range(B):
    rng = B.rng
    x = B.ints(rng.randint(1, 4))
    for _ in range(rng.randint(1, 2)):
        a = draw.sparse(rng, x)
        mid = sum(a[j] * rng.choice(B.ranges[j]) for j in a)
        lo = mid - rng.randint(0, 3) if rng.random() < 0.8 else -rng.choice([1e25, 1e30, INF])
        hi = mid + rng.randint(0, 3) if rng.random() < 0.8 else rng.choice([1e25, 1e30, INF])
        B.spec.add("range", coefs=a, lo=float(lo), hi=float(hi))
    B.objective(x)
    B.focus = x


def psd_terms(rng, cols, rank=None):
    F = [[draw.coef(rng, -2, 2, nonzero=False) for _ in cols] for _ in range(rank or rng.randint(1, len(cols)))]
    return draw.symmetric_terms(F, cols)


def b_qobj_convex(B):
    x = B.ints(B.rng.randint(1, 4))
    B.rows(x, B.rng.randint(0, 2))
    B.objective(x)
    B.spec.qobj += psd_terms(B.rng, x)
    B.focus = x


def b_qobj_nonconvex(B):
    rng = B.rng
    x = B.ints(rng.randint(1, 4))
    B.rows(x, rng.randint(0, 2))
    B.objective(x)
    terms = [(i, j, -q) for i, j, q in psd_terms(rng, x)]
    if len(x) > 1 and rng.random() < 0.5:
        terms.append((x[0], x[1], draw.coef(rng)))
    B.spec.qobj += terms
    B.spec.nonconvex = True
    B.focus = x


def quad_row(B, x, terms, sense):
    rng = B.rng
    a = {j: draw.coef(rng, nonzero=False) for j in x}
    point = {j: rng.choice(B.ranges[j]) for j in x}
    value = sum(a[j] * point[j] for j in x) + sum(q * point[i] * point[j] for i, j, q in terms)
    rhs = value + rng.randint(0, 4) * (1 if sense == "<" else -1)
    B.spec.add("quad", coefs=a, quad=terms, sense=sense, rhs=float(rhs))


def b_qrow_convex(B):
    x = B.ints(B.rng.randint(1, 4))
    quad_row(B, x, psd_terms(B.rng, x), "<")
    B.rows(x, B.rng.randint(0, 1))
    B.objective(x)
    B.focus = x


def b_qrow_nonconvex(B):
    rng = B.rng
    x = B.ints(rng.randint(2, 4))
    terms = psd_terms(rng, x)
    if rng.random() < 0.5:
        quad_row(B, x, terms, ">")  # outside an ellipsoid
    else:
        quad_row(B, x, [(x[0], x[1], draw.coef(rng))] + terms[:1], rng.choice("<>"))
    B.rows(x, rng.randint(0, 1))
    B.objective(x)
    B.spec.nonconvex = True
    B.focus = x


def b_soc(B):
    rng = B.rng
    x = B.ints(rng.randint(1, 3))
    t = B.int_col(0, rng.randint(1, 5))
    B.spec.cols[t].lb = 0.0
    B.spec.add("quad", coefs={}, quad=[(j, j, 1.0) for j in x] + [(t, t, -1.0)], sense="<", rhs=0.0)
    B.rows(x + [t], rng.randint(0, 2))
    B.objective(x + [t])
    B.focus = [t] + x


def b_rsoc(B):
    rng = B.rng
    x = B.ints(rng.randint(1, 2))
    y, z = B.int_col(0, rng.randint(1, 4)), B.int_col(0, rng.randint(1, 4))
    for j in (y, z):
        B.spec.cols[j].lb = 0.0
    B.spec.add("quad", coefs={}, quad=[(j, j, 1.0) for j in x] + [(y, z, -1.0)], sense="<", rhs=0.0)
    B.rows(x + [y, z], rng.randint(0, 2))
    B.objective(x + [y, z])
    B.focus = x + [y, z]


def sos(B, kind):
    rng = B.rng
    members = B.ints(rng.randint(2, 4), -2, 3)
    wts = rng.sample(range(1, 20), len(members))
    B.spec.add("sos", type=kind, cols=members, wts=[float(w) for w in wts])
    B.rows(members, rng.randint(0, 2))
    B.objective(members)
    B.focus = members


def b_sos1(B):
    sos(B, 1)


def b_sos2(B):
    sos(B, 2)


def semi(B, vtype):
    rng = B.rng
    x = B.ints(rng.randint(1, 3))
    lo = rng.choice([1, 2, 3, -4, -3, 0])
    hi = lo + rng.randint(0, 4)
    if vtype == "N":
        s = B.spec.col(lo, hi, "N")
        B.ranges[s] = sorted({0} | set(range(lo, hi + 1)))
    else:
        s = B.spec.col(lo + 0.5 * rng.randint(0, 1), hi + 0.5, "S")
    for _ in range(rng.randint(1, 2)):  # rows over the integers and s alone
        a = draw.sparse(rng, x)
        a[s] = draw.coef(rng)
        pick = {j: rng.choice(B.ranges[j]) for j in x}
        value = sum(a[j] * pick[j] for j in a if j != s) + a[s] * B.spec.cols[s].lb
        sense = rng.choice("<>")
        B.spec.add("lin", coefs=a, sense=sense, rhs=float(value + (2 if sense == "<" else -2)))
    B.objective(x + [s])
    B.focus = [s]


def b_semicont(B):
    semi(B, "S")


def b_semiint(B):
    semi(B, "N")


def b_indicator(B):
    rng = B.rng
    b = B.int_col(0, 1, "B")
    x = B.ints(rng.randint(1, 3))
    for _ in range(rng.randint(1, 2)):
        a = draw.sparse(rng, x)
        value = sum(a[j] * rng.choice(B.ranges[j]) for j in a)
        B.spec.add("ind", bin=b, val=rng.randint(0, 1), coefs=a, sense=rng.choice("<>="), rhs=float(value))
    B.rows(x, rng.randint(0, 1))
    B.objective([b] + x)
    B.focus = x + [b]


def extremum(B, kind):
    rng = B.rng
    args = B.ints(rng.randint(1, 3))
    res = B.result_col()
    const = float(rng.randint(-3, 3)) if rng.random() < 0.4 else None
    B.spec.add(kind, res=res, args=args, const=const)
    B.rows(args, rng.randint(0, 1))
    B.objective(args + [res])
    B.focus = [res]


def b_max(B):
    extremum(B, "max")


def b_min(B):
    extremum(B, "min")


def b_abs(B):
    arg = B.ints(1)[0]
    res = B.result_col(nonneg=True)
    B.spec.add("abs", res=res, arg=arg)
    extra = B.ints(B.rng.randint(0, 2))
    B.rows([arg] + extra, B.rng.randint(0, 1))
    B.objective([arg, res] + extra)
    B.focus = [res]


def logic(B, kind):
    rng = B.rng
    args = [B.int_col(0, 1, "B") for _ in range(rng.randint(1, 3))]
    res = B.spec.col(0, 1, "B")
    B.spec.add(kind, res=res, args=args)
    B.rows(args, rng.randint(0, 1))
    B.objective(args + [res])
    B.focus = [res]


def b_and(B):
    logic(B, "and")


def b_or(B):
    logic(B, "or")


def norm(B, which):
    rng = B.rng
    args = B.ints(rng.randint(1, 3))
    res = B.result_col(nonneg=True)
    B.spec.add("norm", res=res, args=args, which=which)
    B.rows(args, rng.randint(0, 1))
    B.objective(args + [res])
    B.focus = [res]


def breakpoints(rng, lo, hi, convex=None):
    n = rng.randint(2, 5)
    xs = sorted(rng.sample(range(2 * lo - 2, 2 * hi + 3), n))
    xs = [v / 2 for v in xs]
    if rng.random() < 0.2:  # a jump at a half-integer
        k = rng.randrange(n)
        if xs[k] != int(xs[k]):
            xs.insert(k, xs[k])
    if convex:
        slopes = sorted(draw.coef(rng, -4, 4, nonzero=False) for _ in range(len(xs) - 1))
        ys = [float(rng.randint(-3, 3))]
        for k, s in enumerate(slopes):
            ys.append(ys[-1] + s * (xs[k + 1] - xs[k]))
        return xs, ys
    return xs, [float(rng.randint(-6, 6)) for _ in xs]


def b_pwl(B):
    rng = B.rng
    lo = rng.randint(-3, 1)
    hi = lo + rng.randint(1, 4)
    x = B.spec.col(lo, hi, "I")
    B.ranges[x] = list(range(lo, hi + 1))
    y = B.result_col()
    xs, ys = breakpoints(rng, lo, hi)
    B.spec.add("pwl", x=x, y=y, xs=xs, ys=ys)
    extra = B.ints(rng.randint(0, 2))
    B.rows([x, y] + extra, rng.randint(0, 1))
    B.objective([x, y] + extra)
    B.focus = [y]


def pwlobj(B, convex):
    rng = B.rng
    x = B.ints(rng.randint(1, 3))
    j = rng.choice(x)
    xs, ys = breakpoints(rng, -3, 3, convex=convex)
    if len(set(xs)) != len(xs):
        xs, ys = xs[:1] + [v + 0.25 * k for k, v in enumerate(xs[1:], 1)], ys
    B.rows(x, rng.randint(0, 2))
    B.objective(x)
    B.spec.obj.pop(j, None)
    B.spec.pwlobj[j] = (xs, ys)
    if B.rng.random() < 0.8:  # a term that is not convex in the model's sense needs finite bounds
        B.spec.cols[j].lb, B.spec.cols[j].ub = float(B.ranges[j][0]), float(B.ranges[j][-1])
    if rng.random() < 0.5:
        B.spec.shadowed[j] = draw.coef(rng, -9, 9)
    B.focus = x


def b_pwlobj_convex(B):
    pwlobj(B, True)


def b_pwlobj_nonconvex(B):
    pwlobj(B, False)


FUNC_DOMAINS = {"poly": (-3, 3), "exp": (-3, 3), "expa": (-3, 3), "log": (1, 6), "loga": (1, 6),
                "pow": (0, 4), "sin": (-4, 4), "cos": (-4, 4), "tan": (-1, 1), "logistic": (-4, 4)}


def b_func(B):
    rng = B.rng
    fn = rng.choice(sorted(FUNC_DOMAINS))
    lo, hi = FUNC_DOMAINS[fn]
    a = {"poly": [draw.coef(rng, -2, 2, nonzero=False) for _ in range(rng.randint(2, 4))],
         "expa": rng.choice([0.5, 2.0, 3.0]), "loga": rng.choice([2.0, 10.0]),
         "pow": rng.choice([2.0, 3.0, 0.5, 1.5])}.get(fn)
    x = B.spec.col(lo, hi, "I")
    B.ranges[x] = list(range(lo, hi + 1))
    y = B.result_col(huge=True)
    B.spec.add("func", fn=fn, x=x, y=y, a=a)
    extra = B.ints(rng.randint(0, 1))
    B.objective([x, y] + extra)
    B.focus = [y]
    B.tol = 4 * abs(B.spec.obj.get(y, 0.0)) * 1e-3


def b_multiobj(B):
    rng = B.rng
    x = B.ints(rng.randint(2, 4))
    B.rows(x, rng.randint(1, 2))
    for k in range(rng.randint(2, 3)):
        B.spec.multi.append({"lin": {j: draw.coef(rng, -3, 3, nonzero=False) for j in x}, "con": 0.0,
                             "priority": rng.randint(0, 2), "weight": rng.choice([1.0, 1.0, 0.5, 2.0, -1.0])})
    from .merge import top_objective
    top_objective(B.spec.multi)  # the objective other blocks join has a positive weight
    B.focus = x


def b_lazy(B):
    rng = B.rng
    x = B.ints(rng.randint(2, 4))
    B.rows(x, rng.randint(0, 1))
    before = len(B.spec.elems)
    B.rows(x, rng.randint(1, 3))
    B.spec.lazy += [d for _, d in B.spec.elems[before:]]
    del B.spec.elems[before:]
    B.objective(x)
    B.focus = x


ENUM_BLOCKS = {name[2:]: fn for name, fn in globals().items() if name.startswith("b_")}
ENUM_BLOCKS.update({f"norm{w}": (lambda B, w=w: norm(B, w if w != "inf" else "inf"))
                    for w in (0, 1, 2, "inf")})
