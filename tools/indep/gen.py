"""Random models for the independent campaign, one generator per kind.

A model is a plain dict (JSON with Infinity), the same for vordalpy's side,
the references and the point check:

  sense        1 minimise, -1 maximise
  vars         [lb, ub, vtype] per column (vtype one of C B I S N)
  obj, objcon  linear objective coefficients (dense) and constant
  qobj         [i, j, v]: v * x_i * x_j in the objective
  rows         [[[j, a], ...], lo, hi]: lo <= a'x <= hi (lo == hi: equality)
  qrows        {"lin": [[j, a]], "quad": [[i, j, v]], "sense": "<"|">", "rhs": b}
  cones        {"t": j, "x": [..]}: sum x_i^2 <= t^2, t >= 0
  rcones       {"y": j, "z": k, "x": [..]}: sum x_i^2 <= y * z, y, z >= 0
  sos          [type, [members], [weights]]
  gens         {"k": "max"|"min"|"abs"|"and"|"or"|"norm"|"ind"|"pwl", ...}
  pwlobj       [j, xpoints, ypoints]: replaces column j's linear coefficient
  multi        objectives {"lin", "con", "pri", "w", "abstol", "reltol"}
  params       vordalpy parameters
  style        which API builds it: "expr", "lconstr" or "matrix"
  planted      the status a status model has by construction (else None)

Every generator is deterministic in (kind, seed).
"""
import math
import random

INF = math.inf
LOWS = [-INF, -5.0, -2.0, 0.0]
UPS = [3.0, 5.0, 10.0, INF]


def rng_for(kind, seed):
    return random.Random("%s:%d" % (kind, seed))


def empty_model(kind, seed, rnd):
    return {"kind": kind, "seed": seed, "sense": rnd.choice([1, -1]),
            "vars": [], "obj": [], "objcon": 0.0, "qobj": [], "rows": [],
            "qrows": [], "cones": [], "rcones": [], "sos": [], "gens": [],
            "pwlobj": [], "multi": [], "params": {"TimeLimit": 20.0},
            "style": rnd.choice(["expr", "lconstr", "matrix"]), "planted": None}


def add_var(d, lb, ub, vtype="C", obj=0.0):
    d["vars"].append([lb, ub, vtype])
    d["obj"].append(obj)
    return len(d["vars"]) - 1


def coef(rnd, digits=1, big=5.0):
    return round(rnd.uniform(-big, big), digits) or 1.0


def point_in(rnd, lb, ub, integral=False):
    """A value in [lb, ub], infinite sides replaced by a finite window."""
    lo = lb if lb > -INF else min(ub, 0.0) - rnd.uniform(0, 8)
    hi = ub if ub < INF else max(lb, 0.0) + rnd.uniform(0, 8)
    if integral:
        lo_i, hi_i = math.ceil(lo), math.floor(hi)
        return float(rnd.randint(lo_i, hi_i)) if lo_i <= hi_i else float(lo_i)
    return rnd.uniform(lo, hi)


def dot(lin, x):
    return sum(a * x[j] for j, a in lin)


def anchored_row(rnd, lin, value, slack_scale=1.0):
    """A row through (or near) value = a'x0, of a random kind, x0 inside it."""
    s1 = 0.0 if rnd.random() < 0.3 else rnd.uniform(0, 3) * slack_scale
    s2 = 0.0 if rnd.random() < 0.3 else rnd.uniform(0, 3) * slack_scale
    form = rnd.choice(["<", ">", "=", "range"])
    if form == "<":
        return [lin, -INF, value + s1]
    if form == ">":
        return [lin, value - s1, INF]
    if form == "=":
        return [lin, value, value]
    return [lin, value - s1, value + s2]


def random_lin(rnd, cols, k, digits=1, big=5.0):
    chosen = rnd.sample(cols, min(k, len(cols)))
    return [[j, coef(rnd, digits, big)] for j in sorted(chosen)]


def psd_terms(rnd, cols, rank, scale=1.0):
    """Terms of F'F for a random F (rank x |cols|): a convex quadratic form."""
    f = [[round(rnd.uniform(-2, 2), 1) if rnd.random() < 0.7 else 0.0 for _ in cols]
         for _ in range(rank)]
    terms = []
    for a, i in enumerate(cols):
        for b in range(a, len(cols)):
            j = cols[b]
            v = sum(row[a] * row[b] for row in f) * scale
            if v:
                terms.append([i, j, v if a == b else 2 * v])
    return terms


def quad_value(terms, x):
    return sum(v * x[i] * x[j] for i, j, v in terms)


def random_objectives(rnd, d, cols):
    """Two to four linear objectives over priorities 0-2, weights of both
    signs; objectives blended in one priority share its tolerances."""
    k = rnd.randint(2, 4)
    pris = [rnd.choice([0, 1, 2]) for _ in range(k)]
    tols = {p: (rnd.choice([1e-6, 1e-6, 0.0, 0.1, 1.0]), rnd.choice([0.0, 0.0, 0.01])) for p in pris}
    for i in range(k):
        d["multi"].append({"lin": random_lin(rnd, cols, rnd.randint(1, len(cols))),
                           "con": float(rnd.randint(-3, 3)), "pri": pris[i],
                           "w": rnd.choice([1.0, 1.0, 2.0, 0.5, -1.0, -0.5]),
                           "abstol": tols[pris[i]][0], "reltol": tols[pris[i]][1]})


# ---------------------------------------------------------------- cone models

def gen_cone(seed):
    """Continuous convex models: cones, rotated cones, convex quadratic rows
    and objectives, linear rows through a random point."""
    rnd = rng_for("cone", seed)
    d = empty_model("cone", seed, rnd)
    n = rnd.randint(2, 9)
    for _ in range(n):
        add_var(d, rnd.choice(LOWS), rnd.choice(UPS), "C", coef(rnd) if rnd.random() < 0.85 else 0.0)
    cols = list(range(n))
    x0 = [point_in(rnd, lb, ub) for lb, ub, _ in d["vars"]]

    ncones = rnd.choice([0, 1, 1, 2, 2]) if n >= 2 else 0
    heads = []
    members_pool = cols[:]
    rnd.shuffle(members_pool)
    for _ in range(ncones):
        rotated = rnd.random() < 0.4 and len(members_pool) >= 3
        need = 2 if rotated else 1
        if len(members_pool) < need + 1:
            break
        h = [members_pool.pop() for _ in range(need)]
        heads.extend(h)
        for j in h:   # a cone's head is non-negative
            d["vars"][j][0] = rnd.choice([0.0, 0.0, 1.0])
            d["vars"][j][1] = max(d["vars"][j][1], d["vars"][j][0] + 1.0)
            x0[j] = point_in(rnd, d["vars"][j][0], d["vars"][j][1])
        cand = [j for j in members_pool if j not in heads]
        if not cand:
            break
        xs = sorted(rnd.sample(cand, rnd.randint(1, min(3, len(cand)))))
        members_pool = [j for j in members_pool if j not in xs]   # never a later head
        if rotated:
            d["rcones"].append({"y": h[0], "z": h[1], "x": xs})
            cap = math.sqrt(x0[h[0]] * x0[h[1]])
        else:
            d["cones"].append({"t": h[0], "x": xs})
            cap = x0[h[0]]
        norm = math.sqrt(sum(x0[j] ** 2 for j in xs))
        if norm > cap:   # shrink toward 0 (always inside the bounds) onto the cone
            f = cap / norm * rnd.uniform(0.5, 1.0)
            for j in xs:
                x0[j] *= f
    if rnd.random() < 0.35:
        k = rnd.randint(1, min(4, n))
        qcols = sorted(rnd.sample(cols, k))
        quad = psd_terms(rnd, qcols, rnd.randint(1, k), rnd.choice([1.0, 0.1]))
        if quad:
            lin = random_lin(rnd, cols, rnd.randint(0, 3))
            val = quad_value(quad, x0) + dot(lin, x0) + rnd.uniform(0, 4)
            if rnd.random() < 0.5:
                d["qrows"].append({"lin": lin, "quad": quad, "sense": "<", "rhs": val})
            else:   # the same row written as a concave function >= rhs
                d["qrows"].append({"lin": [[j, -a] for j, a in lin],
                                   "quad": [[i, j, -v] for i, j, v in quad],
                                   "sense": ">", "rhs": -val})
    if rnd.random() < 0.4:
        k = rnd.randint(1, n)
        d["qobj"] = psd_terms(rnd, sorted(rnd.sample(cols, k)), rnd.randint(1, k),
                              rnd.choice([1.0, 0.5, 0.05]))
        if d["sense"] == -1:   # maximise a concave objective
            d["qobj"] = [[i, j, -v] for i, j, v in d["qobj"]]
    for _ in range(rnd.randint(0, n + 1)):
        lin = random_lin(rnd, cols, rnd.randint(1, min(4, n)))
        d["rows"].append(anchored_row(rnd, lin, dot(lin, x0)))
    d["anchor"] = x0
    if not d["cones"] and not d["rcones"] and not d["qrows"] and not d["qobj"]:
        d["qobj"] = psd_terms(rnd, cols[:2], 1)
        if d["sense"] == -1:
            d["qobj"] = [[i, j, -v] for i, j, v in d["qobj"]]
    d["objcon"] = round(rnd.uniform(-3, 3), 1) if rnd.random() < 0.3 else 0.0
    return d


# -------------------------------------------------------------- medium MILPs

def gen_milp(seed):
    """Mixed-integer linear models of 15 to 60 columns: free integer columns,
    range rows, coefficients from 1e-2 to 1e6, rows through an integer point."""
    rnd = rng_for("milp", seed)
    d = empty_model("milp", seed, rnd)
    n = rnd.randint(15, 60)
    m = rnd.randint(5, max(6, n * 2 // 3))
    wild = rnd.random() < 0.5   # each entry of its own magnitude, else per row
    for _ in range(n):
        t = rnd.choices("CBI", weights=[3, 2, 3])[0]
        if t == "B":
            lb, ub = 0.0, 1.0
        elif t == "I" and rnd.random() < 0.25:
            lb, ub = -INF, INF
        else:
            lb, ub = rnd.choice(LOWS), rnd.choice(UPS)
        mag = 10 ** rnd.uniform(-2, 3) if rnd.random() < 0.3 else 1.0
        add_var(d, lb, ub, t, round(rnd.uniform(-10, 10) * mag, 3))
    x0 = [point_in(rnd, lb, ub, integral=(t != "C")) for lb, ub, t in d["vars"]]
    cols = list(range(n))
    for j, (lb, ub, _) in enumerate(d["vars"]):   # most open columns are held by range rows
        if (lb == -INF or ub == INF) and rnd.random() < 0.8:
            lin = [[j, 1.0]] + [[k, float(rnd.randint(-3, 3) or 1)] for k in rnd.sample(cols, 1) if k != j]
            val = dot(lin, x0)
            d["rows"].append([lin, val - rnd.randint(0, 50), val + rnd.randint(0, 50)])
    for _ in range(m):
        k = rnd.randint(2, min(8, n))
        scale = 10 ** rnd.uniform(-2, 6)
        lin = []
        for j in sorted(rnd.sample(cols, k)):
            mag = 10 ** rnd.uniform(-2, 6) if wild else scale * rnd.uniform(1, 9)
            lin.append([j, float("%.4g" % (rnd.choice([-1, 1]) * mag))])
        val = dot(lin, x0)
        size = max(1.0, sum(abs(a * x0[j]) for j, a in lin))
        row = anchored_row(rnd, lin, val, slack_scale=size * rnd.choice([0.0, 1e-3, 0.1, 1.0]))
        d["rows"].append(row)
    d["anchor"] = x0
    return d


def gen_freeint(seed):
    """Small and medium MILPs of 6 to 40 columns where HiGHS's restarts and
    its feasibility jump act: many free integer columns, zero-cost columns,
    equality rows among integer columns with integer coefficients (which
    presolve aggregates), range rows; coefficients small integers, two-digit
    decimals or of wide magnitudes (1e-2 to 1e5), one style per model."""
    rnd = rng_for("freeint", seed)
    d = empty_model("freeint", seed, rnd)
    n = rnd.randint(6, 40)
    style = rnd.choices(["int", "dec", "wide"], weights=[5, 3, 2])[0]
    for _ in range(n):
        t = rnd.choices("CBI", weights=[3, 2, 4])[0]
        if t == "B":
            lb, ub = 0.0, 1.0
        elif rnd.random() < (0.4 if t == "I" else 0.15):
            lb, ub = -INF, INF
        else:
            lb, ub = rnd.choice(LOWS), rnd.choice(UPS)
        cost = 0.0 if rnd.random() < 0.35 else round(rnd.uniform(-10, 10), 2) or 1.0
        add_var(d, lb, ub, t, cost)
    x0 = [point_in(rnd, lb, ub, integral=(t != "C")) for lb, ub, t in d["vars"]]
    cols = list(range(n))
    ints = [j for j in cols if d["vars"][j][2] != "C"]

    def value():
        if style == "int":
            return float(rnd.choice([-1, 1]) * rnd.randint(1, 9))
        if style == "dec":
            return round(rnd.uniform(-10, 10), 2) or 1.0
        return float("%.4g" % (rnd.choice([-1, 1]) * 10 ** rnd.uniform(-2, 5)))

    for j, (lb, ub, _) in enumerate(d["vars"]):   # most open columns are held by range rows
        if (lb == -INF or ub == INF) and rnd.random() < 0.85:
            lin = [[j, 1.0]] + [[k, float(rnd.randint(-3, 3) or 1)] for k in rnd.sample(cols, 1) if k != j]
            val = dot(lin, x0)
            d["rows"].append([lin, val - rnd.randint(0, 30), val + rnd.randint(0, 30)])
    for _ in range(rnd.randint(0, max(1, len(ints) // 3)) if len(ints) >= 2 else 0):
        chosen = sorted(rnd.sample(ints, rnd.randint(2, min(4, len(ints)))))
        lin = [[j, float(rnd.choice([-1, 1]) * rnd.randint(1, 6))] for j in chosen]
        val = dot(lin, x0)
        d["rows"].append([lin, val, val])
    for _ in range(rnd.randint(2, max(3, n))):
        lin = [[j, value()] for j in sorted(rnd.sample(cols, rnd.randint(1, min(7, n))))]
        size = max(1.0, sum(abs(a * x0[j]) for j, a in lin))
        d["rows"].append(anchored_row(rnd, lin, dot(lin, x0), slack_scale=size * rnd.choice([0.0, 0.01, 0.1, 0.5])))
    d["anchor"] = x0
    return d


# -------------------------------------------------- small models of every kind

def pwl_points(rnd, jump_ok=True):
    """Breakpoints with increasing x, at times repeated once (a jump) in the
    middle; the first and last pieces have width."""
    k = rnd.randint(2, 5)
    xs = sorted(rnd.sample(range(-6, 9), k))
    xs = [float(v) for v in xs]
    if jump_ok and k >= 3 and rnd.random() < 0.35:
        i = rnd.randint(1, k - 2)
        xs.insert(i, xs[i])
    ys = [float(rnd.randint(-6, 6)) for _ in xs]
    return xs, ys


def pwl_eval_all(xp, yp, lb, ub, x):
    """The values f(x) may take (two at a jump), with the end pieces continued."""
    segs = pwl_segments(xp, yp, lb, ub)
    vals = []
    for (xa, ya), (xb, yb) in segs:
        if xa - 1e-9 <= x <= xb + 1e-9:
            vals.append(ya + (yb - ya) * (x - xa) / (xb - xa) if xb > xa else ya)
    return vals


def pwl_segments(xp, yp, lb, ub):
    """Non-degenerate pieces of the function on [lb, ub], ends continued."""
    pts = list(zip(xp, yp))
    segs = [(pts[i], pts[i + 1]) for i in range(len(pts) - 1) if pts[i + 1][0] > pts[i][0]]
    (x1, y1), (x2, y2) = segs[0]
    if lb < x1:
        segs.insert(0, ((lb, y1 - (y2 - y1) / (x2 - x1) * (x1 - lb)), (x1, y1)))
    (x1, y1), (x2, y2) = segs[-1]
    if ub > x2:
        segs.append(((x2, y2), (ub, y2 + (y2 - y1) / (x2 - x1) * (ub - x2))))
    return [s for s in segs if s[1][0] >= lb and s[0][0] <= ub]


def gen_mixed(seed):
    """Small bounded models with SOS, general, indicator and piecewise-linear
    constraints, semi-continuous and semi-integer columns, piecewise-linear
    objective terms on columns with a linear coefficient, quadratic objectives."""
    rnd = rng_for("mixed", seed)
    d = empty_model("mixed", seed, rnd)
    d["params"]["TimeLimit"] = 30.0
    n = rnd.randint(3, 7)
    x0 = []
    for _ in range(n):
        t = rnd.choices("CIBSN", weights=[4, 2, 2, 1, 1])[0]
        if t == "B":
            lb, ub = 0.0, 1.0
        elif t in "SN":
            if rnd.random() < 0.25:
                lb, ub = float(rnd.randint(-6, -3)), float(rnd.randint(-2, -1))
            else:
                lb, ub = float(rnd.randint(1, 3)), float(rnd.randint(4, 8))
        else:
            lb, ub = rnd.choice(LOWS[1:]), rnd.choice(UPS[:3])
        add_var(d, lb, ub, t, coef(rnd))
        if t in "SN" and rnd.random() < 0.4:
            x0.append(0.0)
        else:
            x0.append(point_in(rnd, lb, ub, integral=(t in "BIN")))
    base = list(range(n))
    bins = [j for j in base if d["vars"][j][2] == "B"]
    conts = [j for j in base if d["vars"][j][2] == "C"]
    ints = [j for j in base if d["vars"][j][2] == "I"]
    feats = rnd.sample(["sos1", "sos2", "max", "min", "abs", "and", "or", "norm",
                        "ind", "pwl", "pwlobj", "qobj"], rnd.randint(2, 5))

    def new_bin():
        j = add_var(d, 0.0, 1.0, "B", coef(rnd))
        x0.append(float(rnd.randint(0, 1)))
        bins.append(j)
        return j

    def result_var(lo, hi):
        j = add_var(d, math.floor(lo) - rnd.choice([0, 2]), math.ceil(hi) + rnd.choice([0, 3]),
                    "C", coef(rnd))
        x0.append(0.0)
        return j

    for f in feats:
        if f in ("sos1", "sos2"):
            cand = [j for j in base if d["vars"][j][2] in "CI"]
            if len(cand) < 2:
                continue
            mem = rnd.sample(cand, rnd.randint(2, min(4, len(cand))))
            wts = sorted(rnd.sample(range(1, 20), len(mem)))
            d["sos"].append([1 if f == "sos1" else 2, mem, [float(w) for w in wts]])
            keep = rnd.randrange(len(mem))   # the anchor keeps one (or two adjacent) members
            for i, j in enumerate(mem):
                if not (i == keep or (f == "sos2" and i == keep + 1)):
                    x0[j] = 0.0
        elif f in ("max", "min"):
            args = rnd.sample(base, rnd.randint(1, min(3, n)))
            const = float(rnd.randint(-3, 3)) if rnd.random() < 0.5 else None
            vals_lo = [d["vars"][j][0] for j in args] + ([const] if const is not None else [])
            vals_hi = [d["vars"][j][1] for j in args] + ([const] if const is not None else [])
            lo = min(min(vals_lo), 0.0) if d["vars"][args[0]][2] in "SN" else min(vals_lo)
            r = result_var(min(lo, 0.0), max(vals_hi))
            d["gens"].append({"k": f, "r": r, "a": args, "c": const})
        elif f == "abs":
            a = rnd.choice(base)
            r = result_var(0.0, max(abs(d["vars"][a][0]), abs(d["vars"][a][1])))
            d["gens"].append({"k": "abs", "r": r, "a": a})
        elif f in ("and", "or"):
            while len(bins) < 2:
                new_bin()
            args = rnd.sample(bins, rnd.randint(2, min(3, len(bins))))
            r = new_bin()
            d["gens"].append({"k": f, "r": r, "a": args})
        elif f == "norm":
            p = rnd.choice([0, 1, 2, INF])
            pool = ints if p == 0 else [j for j in base if d["vars"][j][2] in "CI"]
            if not pool:
                continue
            args = rnd.sample(pool, rnd.randint(1, min(3, len(pool))))
            big = sum(max(abs(d["vars"][j][0]), abs(d["vars"][j][1])) for j in args)
            r = result_var(0.0, float(len(args)) if p == 0 else big)
            d["gens"].append({"k": "norm", "r": r, "a": args, "p": p})
        elif f == "ind":
            b = rnd.choice(bins) if bins and rnd.random() < 0.5 else new_bin()
            lin = random_lin(rnd, base, rnd.randint(1, min(3, n)))
            d["gens"].append({"k": "ind", "b": b, "v": rnd.randint(0, 1), "lin": lin,
                              "sense": rnd.choice("<>="), "rhs": 0.0})
        elif f == "pwl":
            xv = rnd.choice([j for j in base if d["vars"][j][2] in "CI"] or base)
            xp, yp = pwl_points(rnd)
            lb, ub = d["vars"][xv][0], d["vars"][xv][1]
            ys = [p[1] for s in pwl_segments(xp, yp, min(lb, 0.0), max(ub, 0.0)) for p in s]
            y = result_var(min(ys), max(ys))
            d["gens"].append({"k": "pwl", "x": xv, "y": y, "xp": xp, "yp": yp})
        elif f == "pwlobj":
            for j in rnd.sample(base, rnd.randint(1, min(2, n))):
                xp, yp = pwl_points(rnd)
                d["pwlobj"].append([j, xp, yp])
                if rnd.random() < 0.5:   # a linear coefficient the term replaces
                    d["obj"][j] = d["obj"][j] or 1.5
                else:
                    d["obj"][j] = 0.0
        elif f == "qobj":
            cols = rnd.sample(list(range(len(d["vars"]))), rnd.randint(1, 3))
            if rnd.random() < 0.5:
                d["qobj"] = psd_terms(rnd, sorted(cols), len(cols))
                if d["sense"] == -1:
                    d["qobj"] = [[i, j, -v] for i, j, v in d["qobj"]]
            else:   # anything, convex or not
                d["qobj"] = [[rnd.choice(cols), rnd.choice(cols), coef(rnd)]
                             for _ in range(rnd.randint(1, 3))]
    settle_anchor(d, x0)
    for g in d["gens"]:   # indicator rows hold at the anchor when they are active
        if g["k"] == "ind":
            val = dot(g["lin"], x0)
            g["rhs"] = round(val + (0.0 if g["sense"] == "=" else
                                    (1 if g["sense"] == "<" else -1) * rnd.uniform(0, 2)), 3)
            if abs(x0[g["b"]] - g["v"]) > 0.5 and rnd.random() < 0.5:
                g["rhs"] = round(val + rnd.uniform(-4, 4), 3)   # inactive at the anchor
    nb = len(d["vars"])
    for _ in range(rnd.randint(1, 4)):
        lin = random_lin(rnd, list(range(nb)), rnd.randint(1, min(4, nb)))
        d["rows"].append(anchored_row(rnd, lin, dot(lin, x0)))
    d["anchor"] = x0
    nonlinear = d["qobj"] or d["pwlobj"] or any(g["k"] == "norm" and g["p"] == 2 for g in d["gens"])
    if not nonlinear and rnd.random() < 0.25:   # several objectives instead of one
        random_objectives(rnd, d, list(range(nb)))
    return d


def settle_anchor(d, x0):
    """Give the result columns of general constraints their values at the
    anchor (in order, so results may feed later constraints) and widen their
    bounds to hold them."""
    for g in d["gens"]:
        k = g["k"]
        if k in ("max", "min"):
            vals = [x0[j] for j in g["a"]] + ([g["c"]] if g["c"] is not None else [])
            v = max(vals) if k == "max" else min(vals)
            x0[g["r"]] = v
        elif k == "abs":
            x0[g["r"]] = abs(x0[g["a"]])
        elif k == "and":
            x0[g["r"]] = float(all(x0[j] > 0.5 for j in g["a"]))
        elif k == "or":
            x0[g["r"]] = float(any(x0[j] > 0.5 for j in g["a"]))
        elif k == "norm":
            xs = [x0[j] for j in g["a"]]
            p = g["p"]
            x0[g["r"]] = (float(sum(1 for v in xs if v != 0)) if p == 0 else
                          sum(abs(v) for v in xs) if p == 1 else
                          math.sqrt(sum(v * v for v in xs)) if p == 2 else
                          max(abs(v) for v in xs))
        elif k == "pwl":
            # x may be a result whose anchor lies beyond the bounds it was drawn with
            xv = x0[g["x"]]
            lb, ub = min(d["vars"][g["x"]][0], xv), max(d["vars"][g["x"]][1], xv)
            x0[g["y"]] = pwl_eval_all(g["xp"], g["yp"], lb, ub, xv)[0]
        else:
            continue
        r = g.get("r", g.get("y"))
        var = d["vars"][r]
        var[0] = min(var[0], math.floor(x0[r]))
        var[1] = max(var[1], math.ceil(x0[r]))


GENERATORS = {"cone": gen_cone, "milp": gen_milp, "freeint": gen_freeint, "mixed": gen_mixed}


def add_edits(d, rnd):
    """A first version of the model, solved before it is changed into the
    generated one and solved again (warm): each edit holds the first value."""
    edits = []
    pwl = {j for j, _, _ in d["pwlobj"]}
    cols = [j for j in range(len(d["vars"])) if j not in pwl]
    for _ in range(rnd.randint(1, 3)):
        op = rnd.choice(["lb", "ub", "obj", "vtype", "rhs", "addrow"])
        if op in ("lb", "ub") and cols:
            j = rnd.choice(cols)
            lb, ub, t = d["vars"][j]
            if t in "SN":
                continue
            old = (lb - rnd.choice([1.0, 3.0]) if op == "lb" else ub + rnd.choice([1.0, 3.0]))
            if rnd.random() < 0.3 and not d["gens"] and not d["sos"]:
                old = -INF if op == "lb" else INF
            edits.append({"op": op, "j": j, "old": old})
        elif op == "obj" and cols and not d["multi"]:
            j = rnd.choice(cols)
            edits.append({"op": op, "j": j, "old": coef(rnd)})
        elif op == "vtype" and cols:
            j = rnd.choice(cols)
            t = d["vars"][j][2]
            if t in "CI":
                edits.append({"op": op, "j": j, "old": "I" if t == "C" else "C"})
        elif op == "rhs" and d["rows"]:
            i = rnd.randrange(len(d["rows"]))
            lin, lo, hi = d["rows"][i]
            if math.isfinite(lo) != math.isfinite(hi):
                edits.append({"op": op, "i": i, "old": (hi if math.isfinite(hi) else lo) + coef(rnd)})
        elif op == "addrow" and d["rows"] and not any(e["op"] == "addrow" for e in edits):
            edits.append({"op": op})
    if edits:
        d["edits"] = edits


def generate(kind, seed):
    if kind == "status":
        from status_gen import gen_status
        return gen_status(seed)
    d = GENERATORS[kind](seed)
    rnd = rng_for(kind + "-edits", seed)
    if rnd.random() < 0.3:
        add_edits(d, rnd)
    return d
