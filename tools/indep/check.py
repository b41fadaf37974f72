"""The check of a reported point against the model as generated, and the
objective recomputed from it (independent of any solver)."""
import math

from gen import pwl_segments

INT_TOL = 1e-5
ZERO_TOL = 1e-5


def hull_bounds(var):
    lb, ub, t = var
    return (min(lb, 0.0), max(ub, 0.0)) if t in "SN" else (lb, ub)


def pwl_values(xp, yp, var, x):
    """The values f(x) may take: one, or two at a jump."""
    lb, ub = hull_bounds(var)
    lb, ub = min(lb, x), max(ub, x)
    vals = []
    for (xa, ya), (xb, yb) in pwl_segments(xp, yp, lb, ub):
        if xa - 1e-6 <= x <= xb + 1e-6:   # a point within tolerance of a jump takes either side
            vals.append(ya + (yb - ya) * (x - xa) / (xb - xa))
    return vals


def off(value, lo, hi, size, tol):
    """How far value lies outside [lo, hi], relative to size (0 inside)."""
    excess = max(lo - value, value - hi, 0.0)
    return excess / max(1.0, size) if excess > tol * max(1.0, size) else 0.0


def violations(d, x, tol=1e-5):
    """Every element the point breaks, as text; empty when it passes."""
    out = []
    for j, (lb, ub, t) in enumerate(d["vars"]):
        v = x[j]
        if not math.isfinite(v):
            out.append("x%d = %r" % (j, v))
            continue
        if t in "SN" and abs(v) <= ZERO_TOL:
            continue
        if off(v, lb, ub, abs(v), tol):
            out.append("x%d = %.9g outside [%g, %g]" % (j, v, lb, ub))
        if t in "BIN" and abs(v - round(v)) > INT_TOL:
            out.append("x%d = %.9g not integral" % (j, v))
    for i, (lin, lo, hi) in enumerate(d["rows"]):
        val = sum(a * x[j] for j, a in lin)
        size = max([abs(a * x[j]) for j, a in lin] + [abs(b) for b in (lo, hi) if math.isfinite(b)])
        if off(val, lo, hi, size, tol):
            out.append("row %d: %.9g outside [%g, %g]" % (i, val, lo, hi))
    for i, q in enumerate(d["qrows"]):
        terms = [a * x[j] for j, a in q["lin"]] + [v * x[a] * x[b] for a, b, v in q["quad"]]
        val = sum(terms)
        size = max([abs(t) for t in terms] + [abs(q["rhs"])])
        lo, hi = (-math.inf, q["rhs"]) if q["sense"] == "<" else (q["rhs"], math.inf)
        if off(val, lo, hi, size, tol):
            out.append("qrow %d: %.9g %s %g" % (i, val, q["sense"], q["rhs"]))
    for i, c in enumerate(d["cones"]):
        ss = sum(x[j] ** 2 for j in c["x"])
        if off(ss - x[c["t"]] ** 2, -math.inf, 0.0, ss + x[c["t"]] ** 2, tol) or x[c["t"]] < -tol:
            out.append("cone %d: |x|^2 %.9g > t^2 %.9g" % (i, ss, x[c["t"]] ** 2))
    for i, c in enumerate(d["rcones"]):
        ss = sum(x[j] ** 2 for j in c["x"])
        yz = x[c["y"]] * x[c["z"]]
        if off(ss - yz, -math.inf, 0.0, ss + abs(yz), tol):
            out.append("rotated cone %d: |x|^2 %.9g > yz %.9g" % (i, ss, yz))
    for i, (typ, mem, wts) in enumerate(d["sos"]):
        order = [j for _, j in sorted(zip(wts, mem))]
        nz = [k for k, j in enumerate(order) if abs(x[j]) > ZERO_TOL]
        if len(nz) > typ or (typ == 2 and len(nz) == 2 and nz[1] != nz[0] + 1):
            out.append("sos %d (type %d): nonzero members %s" % (i, typ, [order[k] for k in nz]))
    for i, g in enumerate(d["gens"]):
        msg = gen_violation(d, g, x, tol)
        if msg:
            out.append("general %d (%s): %s" % (i, g["k"], msg))
    return out


def gen_violation(d, g, x, tol):
    k = g["k"]
    if k == "ind":
        if abs(x[g["b"]] - g["v"]) > 0.5:
            return None
        val = sum(a * x[j] for j, a in g["lin"])
        size = max([abs(a * x[j]) for j, a in g["lin"]] + [abs(g["rhs"])])
        lo = g["rhs"] if g["sense"] in ">=" else -math.inf
        hi = g["rhs"] if g["sense"] in "<=" else math.inf
        return "active, %.9g %s %g" % (val, g["sense"], g["rhs"]) if off(val, lo, hi, size, tol) else None
    if k == "pwl":
        vals = pwl_values(g["xp"], g["yp"], d["vars"][g["x"]], x[g["x"]])
        y = x[g["y"]]
        if not any(abs(y - v) <= tol * max(1.0, abs(v)) * 10 for v in vals):
            return "y = %.9g, f(%.9g) = %s" % (y, x[g["x"]], vals)
        return None
    r = x[g["r"]]
    if k in ("max", "min"):
        vals = [x[j] for j in g["a"]] + ([g["c"]] if g["c"] is not None else [])
        want = max(vals) if k == "max" else min(vals)
    elif k == "abs":
        want = abs(x[g["a"]])
    elif k == "and":
        want = float(all(x[j] > 0.5 for j in g["a"]))
    elif k == "or":
        want = float(any(x[j] > 0.5 for j in g["a"]))
    else:
        xs = [x[j] for j in g["a"]]
        p = g["p"]
        want = (float(sum(1 for v in xs if abs(v) > ZERO_TOL)) if p == 0 else
                sum(abs(v) for v in xs) if p == 1 else
                math.sqrt(sum(v * v for v in xs)) if p == 2 else max(abs(v) for v in xs))
    if abs(r - want) > tol * max(1.0, abs(want)) * 10:
        return "result %.9g, want %.9g" % (r, want)
    return None


def linear_part(d, x, lin, con):
    return con + sum(a * x[j] for j, a in lin)


def objective_range(d, x):
    """The objective at x: (low, high), apart only where a piecewise-linear
    term sits on a jump."""
    pwl = {j: (xp, yp) for j, xp, yp in d["pwlobj"]}
    base = d["objcon"] + sum(c * x[j] for j, c in enumerate(d["obj"]) if j not in pwl)
    base += sum(v * x[a] * x[b] for a, b, v in d["qobj"])
    lo = hi = base
    for j, (xp, yp) in pwl.items():
        vals = pwl_values(xp, yp, d["vars"][j], x[j]) or [math.nan]
        lo += min(vals)
        hi += max(vals)
    return lo, hi


def objective_values(d, x):
    """Each objective of a multi-objective model at x."""
    return [linear_part(d, x, o["lin"], o["con"]) for o in d["multi"]]
