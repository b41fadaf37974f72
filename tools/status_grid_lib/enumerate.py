"""The optimum of a small block by enumeration: its integer columns run
through their ranges, result columns of general constraints follow from
their arguments, and each other continuous column takes the ends of the
interval its rows leave it (and 0), which holds the optimum of a linear
objective in it since each row has at most one such column."""
import itertools

from .evaluate import FUNCTIONS, lin_value, objective, level_values, pwl_value, violations

LIMIT = 6000


def derived_value(kind, d, x):
    """Value of the result column of a general constraint, or None."""
    if kind in ("max", "min"):
        vals = [x[j] for j in d["args"]] + ([d["const"]] if d["const"] is not None else [])
        return (max if kind == "max" else min)(vals)
    if kind == "abs":
        return abs(x[d["arg"]])
    if kind == "and":
        return min(round(x[j]) for j in d["args"])
    if kind == "or":
        return max(round(x[j]) for j in d["args"])
    if kind == "norm":
        vals = [x[j] for j in d["args"]]
        w = d["which"]
        if w == 0:
            return float(sum(v != 0 for v in vals))
        if w == 1:
            return sum(map(abs, vals))
        if w == 2:
            return sum(v * v for v in vals) ** 0.5
        return max(map(abs, vals))
    if kind == "pwl":
        return min(pwl_value(d["xs"], d["ys"], x[d["x"]]))
    if kind == "func":
        try:
            return FUNCTIONS[d["fn"]](x[d["x"]], d["a"])
        except (ValueError, OverflowError, ZeroDivisionError):
            return None
    return None


RESULT = {"max": "res", "min": "res", "abs": "res", "and": "res", "or": "res", "norm": "res",
          "pwl": "y", "func": "y"}


def interval(spec, c, x, free):
    """Bounds the rows put on column c given every other column's value."""
    lo, hi = spec.cols[c].lb, spec.cols[c].ub
    if spec.cols[c].vtype == "S":
        lo, hi = min(lo, 0.0), max(hi, 0.0)
    rows = [(d["coefs"], d["sense"], d["rhs"]) for k, d in spec.elems if k == "lin"]
    rows += [(d["coefs"], ">", d["lo"]) for k, d in spec.elems if k == "range" and d["lo"] > -1e25]
    rows += [(d["coefs"], "<", d["hi"]) for k, d in spec.elems if k == "range" and d["hi"] < 1e25]
    rows += [(d["coefs"], d["sense"], d["rhs"]) for k, d in spec.elems
             if k == "ind" and round(x[d["bin"]]) == d["val"]]
    rows += [(d["coefs"], d["sense"], d["rhs"]) for d in spec.lazy]
    for coefs, sense, rhs in rows:
        a = coefs.get(c, 0.0)
        if not a or any(j in free for j in coefs if j != c):
            continue
        bound = (rhs - lin_value({j: v for j, v in coefs.items() if j != c}, x)) / a
        if sense == "=" or (sense == "<") == (a > 0):
            hi = min(hi, bound)
        if sense == "=" or (sense == ">") == (a > 0):
            lo = max(lo, bound)
    return lo, hi


def points(spec, ranges):
    """Every candidate point: integer columns over `ranges`, result columns
    from their constraints, the other continuous columns at interval ends."""
    results = {d[RESULT[k]]: (k, d) for k, d in spec.elems if k in RESULT}
    ints = sorted(ranges)
    free = [j for j in range(len(spec.cols)) if j not in ranges and j not in results]
    for combo in itertools.product(*(ranges[j] for j in ints)):
        x = [0.0] * len(spec.cols)
        for j, v in zip(ints, combo):
            x[j] = float(v)
        for _ in range(3):  # results of results settle in a few passes
            for j, (k, d) in results.items():
                v = derived_value(k, d, x)
                x[j] = v if v is not None else float("nan")
        choices = []
        for c in free:
            lo, hi = interval(spec, c, x, set(free))
            col = spec.cols[c]
            cand = {v for v in (lo, hi, 0.0, col.lb, col.ub) if abs(v) < 1e15 and lo - 1e-9 <= v <= hi + 1e-9}
            choices.append(sorted(cand) or [0.0])
        for extra in itertools.product(*choices):
            for c, v in zip(free, extra):
                x[c] = v
            for j, (k, d) in results.items():
                v = derived_value(k, d, x)
                x[j] = v if v is not None else float("nan")
            yield list(x)


def size(ranges):
    n = 1
    for r in ranges.values():
        n *= len(r)
    return n


def feasible(spec, ranges):
    for x in points(spec, ranges):
        if not any(v != v for v in x) and not violations(spec, x):
            yield x


def optimum(spec, ranges):
    """(value, point) of the best feasible point, or (None, None)."""
    best, arg = None, None
    for x in feasible(spec, ranges):
        if spec.multi:
            v = level_key(spec, x)
        else:
            v = objective(spec, x)
        if best is None or v < best:
            best, arg = v, x
    return best, arg


def level_key(spec, x):
    """Lexicographic key of several objectives: priorities high first,
    weights blended within one priority."""
    values = level_values(spec, x)
    key = {}
    for o, v in zip(spec.multi, values):
        key[o["priority"]] = key.get(o["priority"], 0.0) + o["weight"] * v
    return tuple(round(key[p], 9) for p in sorted(key, reverse=True))
