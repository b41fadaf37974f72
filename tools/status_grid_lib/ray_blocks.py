"""Blocks with a known point x0 and a direction d along which every element
holds and the objective improves: unbounded along a ray by construction.
`up` names a column that grows without limit along d (the no-ray models
feed it into a rotated cone)."""
import math

from . import draw
from .spec import INF, Spec


class RayBlock:
    def __init__(self, rng):
        self.rng = rng
        self.spec = Spec()
        self.x0, self.d = {}, {}
        self.up = None
        self.cost = True  # False: the objective comes from elsewhere

    def col(self, x0, d, vtype="C", lb=None, ub=None):
        """A column through x0 whose bounds leave the ray free."""
        rng = self.rng
        low, high = draw.loose_bounds(rng, math.floor(x0) - rng.randint(0, 3), math.ceil(x0) + rng.randint(0, 3))
        low = min(low, x0) if lb is None else lb
        high = max(high, x0) if ub is None else ub
        if d > 0:
            high = INF
        if d < 0:
            low = -INF
        j = self.spec.col(low, high, vtype)
        self.x0[j], self.d[j] = float(x0), float(d)
        if d > 0 and self.up is None:
            self.up = j
        return j

    def cols(self, n, vtype_choices="CI"):
        out = []
        for _ in range(n):
            t = self.rng.choice(vtype_choices)
            out.append(self.col(self.rng.randint(-3, 3), self.rng.choice([-1, 0, 1, 2]), t))
        return out

    def rows(self, cols, count):
        """Rows a.x <= b with a.d <= 0 that x0 meets."""
        rng = self.rng
        for _ in range(count):
            a = draw.sparse(rng, cols)
            ad = sum(v * self.d.get(j, 0) for j, v in a.items())
            if ad > 0:
                a = {j: -v for j, v in a.items()}
            sense = "<"
            value = sum(v * self.x0[j] for j, v in a.items())
            if rng.random() < 0.4:  # written as >= with signs turned
                a, sense, value = {j: -v for j, v in a.items()}, ">", -value
                self.spec.add("lin", coefs=a, sense=sense, rhs=float(value - rng.randint(0, 3)))
            else:
                self.spec.add("lin", coefs=a, sense=sense, rhs=float(value + rng.randint(0, 3)))

    def objective(self, cols):
        if self.cost:
            self.spec.add_obj(draw.direction_cost(self.rng, self.d, cols))

    def ensure_up(self):
        if self.up is None:
            self.up = self.col(0, 1)
            self.spec.add("lin", coefs={self.up: 1.0}, sense=">", rhs=-1.0)


def r_linear(R):
    x = R.cols(R.rng.randint(1, 4))
    if not any(R.d[j] for j in x):
        x.append(R.col(0, 1, "I"))
    R.rows(x, R.rng.randint(1, 3))
    R.objective(x)


def r_range(R):
    rng = R.rng
    x = R.cols(rng.randint(1, 4))
    if not any(R.d[j] for j in x):
        x.append(R.col(0, 1))
    for _ in range(rng.randint(1, 2)):
        a = draw.orthogonal(rng, R.d, x)
        value = sum(v * R.x0[j] for j, v in a.items())
        R.spec.add("range", coefs=a, lo=float(value - rng.randint(0, 2)), hi=float(value + rng.randint(0, 2)))
    R.rows(x, rng.randint(0, 1))
    R.objective(x)


def null_form(R, x):
    """Terms of x'F'Fx with F d = 0."""
    F = [[a[j] for j in x] for a in (draw.orthogonal(R.rng, R.d, x) for _ in range(R.rng.randint(1, len(x))))]
    return draw.symmetric_terms(F, x)


def moving_cols(R, n):
    x = R.cols(n)
    if not any(R.d[j] for j in x):
        x.append(R.col(R.rng.randint(-2, 2), 1))
    return x


def r_qobj_convex(R):
    x = moving_cols(R, R.rng.randint(1, 3))
    R.rows(x, R.rng.randint(0, 2))
    R.objective(x)
    if R.cost:
        R.spec.qobj += null_form(R, x)


def r_qobj_nonconvex(R):
    rng = R.rng
    x = moving_cols(R, rng.randint(1, 3))
    R.rows(x, rng.randint(0, 2))
    if R.cost:
        e = {j: draw.coef(rng) for j in x if R.d[j]}
        terms = draw.symmetric_terms([[e.get(j, 0.0) for j in x]], x)
        R.spec.qobj += [(i, j, -q) for i, j, q in terms]  # -(e.x)^2, e.d != 0 unless cancelled
        R.spec.add_obj({j: draw.coef(rng, nonzero=False) for j in x})
        R.spec.nonconvex = True
        if not sum(e.get(j, 0) * R.d[j] for j in x):
            R.spec.add_obj(draw.direction_cost(rng, R.d, x))


def r_qrow_convex(R):
    rng = R.rng
    x = moving_cols(R, rng.randint(1, 3))
    terms = null_form(R, x)
    a = draw.orthogonal(rng, R.d, x) if rng.random() < 0.5 else {}
    value = sum(q * R.x0[i] * R.x0[j] for i, j, q in terms) + sum(v * R.x0[j] for j, v in a.items())
    R.spec.add("quad", coefs=a, quad=terms, sense="<", rhs=float(value + rng.randint(0, 3)))
    R.rows(x, rng.randint(0, 1))
    R.objective(x)


def r_qrow_nonconvex(R):
    rng = R.rng
    x = moving_cols(R, rng.randint(2, 3))
    e = [draw.coef(rng) for _ in x]
    terms = [(i, j, -q) for i, j, q in draw.symmetric_terms([e], x)]
    a = {j: draw.coef(rng) for j in x}
    if sum(v * R.d[j] for j, v in a.items()) > 0:
        a = {j: -v for j, v in a.items()}
    value = sum(v * R.x0[j] for j, v in a.items())
    R.spec.add("quad", coefs=a, quad=terms, sense="<", rhs=float(value + rng.randint(0, 3)))
    R.spec.nonconvex = True
    R.rows(x, rng.randint(0, 1))
    R.objective(x)


def r_soc(R):
    rng = R.rng
    n = rng.randint(1, 3)
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    dx = [rng.choice([-1, 0, 1]) * (0.5 if n > 1 else 1) for _ in range(n)]
    t0 = math.ceil(math.sqrt(sum(v * v for v in x0))) + rng.randint(0, 2)
    x = [R.col(a, b) for a, b in zip(x0, dx)]
    t = R.col(t0, 1, lb=0.0)
    R.spec.add("quad", coefs={}, quad=[(j, j, 1.0) for j in x] + [(t, t, -1.0)], sense="<", rhs=0.0)
    R.rows(x + [t], rng.randint(0, 1))
    R.objective(x + [t])


def r_rsoc(R):
    rng = R.rng
    n = rng.randint(1, 2)
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    dx = [rng.choice([-1, 0, 1]) * (0.5 if n > 1 else 1) for _ in range(n)]
    s = sum(v * v for v in x0)
    y = R.col(s + abs(max(x0, key=abs)) + 1, 1, lb=0.0)
    z = R.col(max(1, s), 1, lb=0.0)
    x = [R.col(a, b) for a, b in zip(x0, dx)]
    R.spec.add("quad", coefs={}, quad=[(j, j, 1.0) for j in x] + [(y, z, -1.0)], sense="<", rhs=0.0)
    R.rows(x + [y, z], rng.randint(0, 1))
    R.objective(x + [y, z])


def sos_ray(R, kind):
    rng = R.rng
    k = rng.randint(2, 4)
    p = rng.randrange(k)
    on = {p} | ({p + 1} if kind == 2 and p + 1 < k and rng.random() < 0.6 else set())
    members = []
    for i in range(k):
        x0 = rng.choice([-2, -1, 1, 2, 3]) if i in on else 0
        d = rng.choice([-1, 1]) if i == p else 0
        members.append(R.col(x0, d, rng.choice("CI")))
    wts = rng.sample(range(1, 30), k)
    wts.sort()
    R.spec.add("sos", type=kind, cols=members, wts=[float(w) for w in wts])
    R.rows(members, rng.randint(0, 2))
    R.objective(members)


def r_sos1(R):
    sos_ray(R, 1)


def r_sos2(R):
    sos_ray(R, 2)


def semi_ray(R, vtype):
    rng = R.rng
    lo = rng.choice([1, 2, 0.5, 3])
    if vtype == "N":
        lo = math.ceil(lo)
    x0 = rng.choice([0, lo, lo + 1])
    s = R.col(x0, 1, vtype, lb=float(lo), ub=INF)
    x = R.cols(rng.randint(0, 2))
    R.rows([s] + x, rng.randint(0, 2))
    R.objective([s] + x)


def r_semicont(R):
    semi_ray(R, "S")


def r_semiint(R):
    semi_ray(R, "N")


def r_indicator(R):
    rng = R.rng
    val = rng.randint(0, 1)
    b0 = rng.randint(0, 1)
    b = R.col(b0, 0, "B", lb=0.0, ub=1.0)
    x = moving_cols(R, rng.randint(1, 3))
    a = draw.sparse(rng, x)
    ad = sum(v * R.d[j] for j, v in a.items())
    if b0 == val and ad > 0:  # the active row must keep the ray
        a = {j: -v for j, v in a.items()}
    value = sum(v * R.x0[j] for j, v in a.items())
    R.spec.add("ind", bin=b, val=val, coefs=a, sense="<", rhs=float(value + rng.randint(0, 2)))
    R.rows(x, rng.randint(0, 1))
    R.objective([b] + x)


def r_max(R):
    rng = R.rng
    k = rng.randint(1, 3)
    x0 = [rng.randint(-3, 3) for _ in range(k)]
    const = float(rng.randint(-3, 3)) if rng.random() < 0.4 else None
    top = max(x0 + ([const] if const is not None else []))
    lead = rng.randrange(k)
    x0[lead] = top
    args = [R.col(v, 1 if i == lead else 0, "CI"[rng.randint(0, 1)]) for i, v in enumerate(x0)]
    res = R.col(top, 1)
    R.spec.add("max", res=res, args=args, const=const)
    R.rows(args + [res], rng.randint(0, 1))
    R.objective(args + [res])


def r_min(R):
    rng = R.rng
    k = rng.randint(1, 3)
    x0 = [rng.randint(-3, 3) for _ in range(k)]
    const = float(rng.randint(-3, 3)) if rng.random() < 0.4 else None
    lead = rng.randrange(k)
    x0[lead] = min(x0 + ([const] if const is not None else []))
    args = [R.col(v, -1 if i == lead else 0, "CI"[rng.randint(0, 1)]) for i, v in enumerate(x0)]
    res = R.col(x0[lead], -1)
    R.spec.add("min", res=res, args=args, const=const)
    R.rows(args + [res], rng.randint(0, 1))
    R.objective(args + [res])


def r_abs(R):
    rng = R.rng
    x0 = rng.randint(-3, 3)
    d = rng.choice([-1, 1]) if x0 == 0 else (1 if x0 > 0 else -1)
    arg = R.col(x0, d, rng.choice("CI"))
    res = R.col(abs(x0), 1, lb=rng.choice([0.0, -INF, -1e20]))
    R.spec.add("abs", res=res, arg=arg)
    R.rows([arg, res], rng.randint(0, 1))
    R.objective([arg, res])


def logic_ray(R, kind):
    rng = R.rng
    bits = [rng.randint(0, 1) for _ in range(rng.randint(1, 3))]
    args = [R.col(v, 0, "B", lb=0.0, ub=1.0) for v in bits]
    value = min(bits) if kind == "and" else max(bits)
    res = R.col(value, 0, "B", lb=0.0, ub=1.0)
    R.spec.add(kind, res=res, args=args)
    w = R.col(-2.0 * value, -1)  # w - 2 res <= 0 keeps w falling
    R.spec.add("lin", coefs={w: 1.0, res: -2.0}, sense="<", rhs=0.0)
    R.objective(args + [res, w])


def r_and(R):
    logic_ray(R, "and")


def r_or(R):
    logic_ray(R, "or")


def norm_ray(R, which):
    rng = R.rng
    k = rng.randint(1, 3)
    d = [rng.choice([-1, 0, 1, 2]) for _ in range(k)]
    if not any(d):
        d[0] = 1
    if which == 0:
        x0 = [v if v else rng.choice([0, 1]) for v in d]
        args = [R.col(a, b, "CI"[rng.randint(0, 1)]) for a, b in zip(x0, d)]
        res = R.col(sum(1 for v in x0 if v), 0, lb=rng.choice([0.0, -INF]))
    else:
        s = rng.randint(0, 2)
        args = [R.col(s * v, v, "I") for v in d]
        size = {1: sum(map(abs, d)), 2: math.sqrt(sum(v * v for v in d))}.get(which, max(map(abs, d)))
        res = R.col(s * size, size, lb=rng.choice([0.0, -INF, -1e30]))
    R.spec.add("norm", res=res, args=args, which=which)
    R.rows(args + [res], rng.randint(0, 1))
    R.objective(args + [res])


def outside_ray(R, kind):
    """Elements whose columns need finite bounds: the ray runs through a
    column w in a row with the element's result."""
    from .enum_blocks import FUNC_DOMAINS, breakpoints
    rng = R.rng
    if kind == "pwl":
        lo = rng.randint(-3, 1)
        x = R.col(lo, 0, "CI"[rng.randint(0, 1)], lb=float(lo), ub=float(lo + rng.randint(1, 4)))
        xs, ys = breakpoints(rng, lo, lo + 3)
        y0 = ys[0] if xs[0] == lo else None
        y = R.col(0, 0, lb=-INF, ub=INF)
        R.spec.add("pwl", x=x, y=y, xs=xs, ys=ys)
        from .evaluate import pwl_value
        R.x0[y] = min(pwl_value(xs, ys, lo)) if y0 is None else y0
    else:
        fn = rng.choice(sorted(FUNC_DOMAINS))
        lo, hi = FUNC_DOMAINS[fn]
        x = R.col(lo, 0, lb=float(lo), ub=float(hi))
        y = R.col(0, 0, lb=-INF, ub=INF)
        a = {"poly": [1.0, 0.0, -1.0], "expa": 2.0, "loga": 2.0, "pow": 2.0}.get(fn)
        R.spec.add("func", fn=fn, x=x, y=y, a=a)
    w = R.col(0, -1)
    R.x0[w] = -100.0
    R.spec.add("lin", coefs={w: 1.0, y: draw.coef(rng)}, sense="<", rhs=200.0)
    R.objective([x, w])


def r_pwl(R):
    outside_ray(R, "pwl")


def r_func(R):
    outside_ray(R, "func")


def pwlobj_ray(R, convex):
    """A term whose end piece falls as x runs past the last breakpoint (or,
    mirrored, before the first one)."""
    from .enum_blocks import breakpoints
    rng = R.rng
    xs, _ = breakpoints(rng, -3, 3)
    xs = sorted(set(xs))
    if len(xs) < 2:
        xs = [0.0, 1.0]
    if convex:
        slopes = sorted(-rng.randint(1, 6) * 0.5 for _ in xs[1:])
    else:
        slopes = [draw.coef(rng, -4, 4, nonzero=False) for _ in xs[2:]] + [-rng.randint(1, 4) * 1.0]
    ys = [float(rng.randint(-3, 3))]
    for k, s in enumerate(slopes):
        ys.append(ys[-1] + s * (xs[k + 1] - xs[k]))
    d = 1
    if rng.random() < 0.5:  # mirrored: the first piece falls as x decreases
        xs, ys, d = [-v for v in reversed(xs)], list(reversed(ys)), -1
    x = R.col(rng.randint(-2, 2), d, rng.choice("CI"))
    others = R.cols(rng.randint(0, 2))
    R.rows([x] + others, rng.randint(0, 1))
    if R.cost:
        if convex:  # minimised, so that no finite bound is needed for the term
            R.spec.fixed_sense = 1
        R.spec.pwlobj[x] = (xs, ys)
        if rng.random() < 0.5:
            R.spec.shadowed[x] = -d * 50.0  # alone it would stop the ray; the term replaces it
        R.spec.add_obj({j: draw.coef(rng, nonzero=False) for j in others if not R.d[j]})


def r_pwlobj_convex(R):
    pwlobj_ray(R, True)


def r_pwlobj_nonconvex(R):
    pwlobj_ray(R, False)


def r_multiobj(R):
    rng = R.rng
    x = moving_cols(R, rng.randint(1, 3))
    R.rows(x, rng.randint(0, 2))
    top = draw.direction_cost(rng, R.d, x)
    if rng.random() < 0.5:  # the top level improves along d
        levels = [top, {j: draw.coef(rng, nonzero=False) for j in x}]
    else:  # the top level is flat along d, the next one improves
        levels = [draw.orthogonal(rng, R.d, x), top]
        R.spec.add("lin", coefs=levels[0], sense=">", rhs=float(sum(v * R.x0[j] for j, v in levels[0].items())
                                                                   - rng.randint(0, 3)))
    if R.cost:
        for k, lin in enumerate(levels):
            R.spec.multi.append({"lin": lin, "con": 0.0, "priority": 2 - k, "weight": 1.0})


def r_lazy(R):
    rng = R.rng
    x = R.cols(rng.randint(2, 4), "I")
    if not any(R.d[j] for j in x):
        x.append(R.col(0, 1, "I"))
    R.rows(x, rng.randint(0, 1))
    before = len(R.spec.elems)
    R.rows(x, rng.randint(1, 2))
    R.spec.lazy += [d for _, d in R.spec.elems[before:]]
    del R.spec.elems[before:]
    R.objective(x)


RAY_BLOCKS = {name[2:]: fn for name, fn in globals().items() if name.startswith("r_")}
RAY_BLOCKS.update({f"norm{w}": (lambda R, w=w: norm_ray(R, w)) for w in (0, 1, 2, "inf")})
