"""The model's elements evaluated in Python at a point: the judge of every
reported X and the test of every enumerated point."""
import math

from .spec import INF

FUNCTIONS = {
    "poly": lambda x, p: sum(c * x ** (len(p) - 1 - k) for k, c in enumerate(p)),
    "exp": lambda x, a: math.exp(x),
    "expa": lambda x, a: a ** x,
    "log": lambda x, a: math.log(x),
    "loga": lambda x, a: math.log(x) / math.log(a),
    "pow": lambda x, a: x ** a,
    "sin": lambda x, a: math.sin(x),
    "cos": lambda x, a: math.cos(x),
    "tan": lambda x, a: math.tan(x),
    "logistic": lambda x, a: 1.0 / (1.0 + math.exp(-x)),
}
FUNC_ERROR = 1e-3  # the default FuncPieceError of the approximation
ZERO = 1e-5


def lin_value(coefs, x):
    return sum(a * x[j] for j, a in coefs.items())


def quad_value(terms, x):
    return sum(q * x[i] * x[j] for i, j, q in terms)


def pwl_value(xs, ys, v):
    """f(v) of breakpoints continued by the first and last pieces (level
    beyond an end that is a jump, at the end point's value); at a jump both
    values are taken (a set).  A repeated identical point counts once (no
    jump)."""
    points = [p for k, p in enumerate(zip(xs, ys)) if k == 0 or p != (xs[k - 1], ys[k - 1])]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    n = len(xs)
    values = {ys[k] for k in range(n) if xs[k] == v}
    if values:
        return values
    if n == 1:
        return {ys[0]}
    if v < xs[0]:
        k = 0
    elif v > xs[-1]:
        k = n - 2
    else:
        k = max(i for i in range(n - 1) if xs[i] <= v)
    if xs[k + 1] == xs[k]:
        return {ys[k + 1] if v > xs[k] else ys[k]}
    return {ys[k] + (ys[k + 1] - ys[k]) * (v - xs[k]) / (xs[k + 1] - xs[k])}


def sides_ok(value, sense, rhs, scale):
    tol = 1e-5 * max(1.0, abs(rhs), scale)
    if sense == "<":
        return value <= rhs + tol
    if sense == ">":
        return value >= rhs - tol
    return abs(value - rhs) <= tol


def row_ok(coefs, sense, rhs, x, quad=()):
    value = lin_value(coefs, x) + quad_value(quad, x)
    scale = sum(abs(a * x[j]) for j, a in coefs.items()) + sum(abs(q * x[i] * x[j]) for i, j, q in quad)
    return sides_ok(value, sense, rhs, scale)


def near(a, b, rel=1e-5):
    return abs(a - b) <= rel * max(1.0, abs(a), abs(b))


def nonzero(v):
    return abs(v) > ZERO


def col_ok(col, v):
    tol = 1e-5 * max(1.0, abs(v))
    inside = col.lb - tol <= v <= col.ub + tol
    if col.vtype in ("S", "N") and abs(v) <= ZERO:
        return True
    if col.vtype in ("I", "B", "N") and abs(v - round(v)) > 1e-5:
        return False
    return inside


def norm_ok(res, vals, which):
    if which == 0:
        low = sum(abs(v) > ZERO for v in vals)
        high = sum(abs(v) > 1e-9 for v in vals)
        return low - 1e-5 <= res <= high + 1e-5
    if which == 1:
        target = sum(abs(v) for v in vals)
    elif which == 2:
        target = math.sqrt(sum(v * v for v in vals))
    else:
        target = max(abs(v) for v in vals)
    return near(res, target)


def elem_ok(kind, d, x):
    if kind == "lin":
        return row_ok(d["coefs"], d["sense"], d["rhs"], x)
    if kind == "range":
        v = lin_value(d["coefs"], x)
        scale = sum(abs(a * x[j]) for j, a in d["coefs"].items())
        lo_ok = d["lo"] <= -1e25 or sides_ok(v, ">", d["lo"], scale)
        hi_ok = d["hi"] >= 1e25 or sides_ok(v, "<", d["hi"], scale)
        return lo_ok and hi_ok
    if kind == "quad":
        return row_ok(d["coefs"], d["sense"], d["rhs"], x, d["quad"])
    if kind == "sos":
        order = sorted(range(len(d["cols"])), key=lambda k: d["wts"][k])
        on = [pos for pos, k in enumerate(order) if nonzero(x[d["cols"][k]])]
        if d["type"] == 1:
            return len(on) <= 1
        return len(on) <= 1 or (len(on) == 2 and on[1] == on[0] + 1)
    if kind in ("max", "min"):
        vals = [x[j] for j in d["args"]] + ([d["const"]] if d["const"] is not None else [])
        return near(x[d["res"]], (max if kind == "max" else min)(vals))
    if kind == "abs":
        return near(x[d["res"]], abs(x[d["arg"]]))
    if kind in ("and", "or"):
        bits = [round(x[j]) for j in d["args"]]
        return round(x[d["res"]]) == (min(bits) if kind == "and" else max(bits))
    if kind == "norm":
        return norm_ok(x[d["res"]], [x[j] for j in d["args"]], d["which"])
    if kind == "ind":
        if round(x[d["bin"]]) != d["val"]:
            return True
        return row_ok(d["coefs"], d["sense"], d["rhs"], x)
    if kind == "pwl":
        return any(near(x[d["y"]], v) for v in pwl_value(d["xs"], d["ys"], x[d["x"]]))
    if kind == "func":
        try:
            f = FUNCTIONS[d["fn"]](x[d["x"]], d["a"])
        except (ValueError, OverflowError, ZeroDivisionError):
            return False
        return abs(x[d["y"]] - f) <= 2 * FUNC_ERROR * max(1.0, abs(f)) + 1e-5
    raise ValueError(kind)


def violations(spec, x):
    """Names of the elements the point x breaks (empty: the point holds)."""
    broken = [f"column {j} ({c.vtype} [{c.lb:g}, {c.ub:g}]) = {x[j]!r}"
              for j, c in enumerate(spec.cols) if not col_ok(c, x[j])]
    broken += [f"{kind} #{k}" for k, (kind, d) in enumerate(spec.elems) if not elem_ok(kind, d, x)]
    broken += [f"lazy row #{k}" for k, d in enumerate(spec.lazy)
               if not row_ok(d["coefs"], d["sense"], d["rhs"], x)]
    return broken


def pwlobj_value(spec, x):
    return sum(min(pwl_value(xs, ys, x[j])) for j, (xs, ys) in spec.pwlobj.items())


def objective(spec, x):
    """The single objective at x, minimisation form."""
    lin = {j: a for j, a in spec.obj.items() if j not in spec.pwlobj}
    return spec.obj_con + lin_value(lin, x) + quad_value(spec.qobj, x) + pwlobj_value(spec, x)


def level_values(spec, x):
    """Each of several objectives at x, minimisation form."""
    return [o["con"] + lin_value(o["lin"], x) for o in spec.multi]


def finite(v):
    return abs(v) < INF
