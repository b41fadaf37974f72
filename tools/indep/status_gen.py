"""Models whose status is known by construction.

infeasible: a Farkas certificate planted in the linear rows (over the hull of
            every column's domain), a conic one (Cauchy-Schwarz against a
            bounded cone head), or a gcd one over integer columns;
unbounded:  a feasible point and an improving ray planted in LPs, MIPs,
            semi-continuous columns, cones, rotated cones, convex and
            non-convex quadratic objectives;
multi:      several objectives, hierarchical and blended (negative weights
            too), bounded (OPTIMAL) or with one ray the levels decide on.
"""
import math

from gen import (INF, LOWS, UPS, add_var, anchored_row, coef, dot, empty_model,
                 point_in, psd_terms, random_lin, random_objectives, rng_for)
import check


def hull(var):
    lb, ub, t = var
    return (min(lb, 0.0), max(ub, 0.0)) if t in "SN" else (lb, ub)


def present_le(rnd, lin, b):
    """The row a'x <= b (or one implying it) in a random form."""
    form = rnd.choice(["<", ">", "=", "range"])
    if form == "<":
        return [lin, -INF, b]
    if form == ">":
        return [[[j, -a] for j, a in lin], -b, INF]
    if form == "=":
        return [lin, b, b]
    return [lin, b - rnd.uniform(0.5, 20), b]


def random_vars(rnd, d, n, types="CCI", semi=0.0):
    for _ in range(n):
        t = rnd.choice(types)
        if rnd.random() < semi:
            t = rnd.choice("SN")
            lb = float(rnd.randint(1, 3))
            add_var(d, lb, rnd.choice([lb + 4, INF]), t, coef(rnd))
        else:
            add_var(d, rnd.choice(LOWS), rnd.choice(UPS), t, coef(rnd))


def gen_farkas(rnd, d):
    n = rnd.randint(2, 10)
    random_vars(rnd, d, n, semi=0.2)
    if rnd.random() < 0.3 and n >= 3:   # a cone only cuts the domain further
        d["vars"][0][0] = max(d["vars"][0][0], 0.0)
        d["vars"][0][2] = "C"
        d["cones"].append({"t": 0, "x": [1, 2][:rnd.randint(1, 2)]})
    cols = list(range(n))
    g = []
    for var in d["vars"]:
        lo, hi = hull(var)
        opts = [0.0] + ([1.0] if lo > -INF else []) + ([-1.0] if hi < INF else [])
        g.append(rnd.choice(opts) * rnd.randint(1, 5))
    if not any(g):
        j = rnd.randrange(n)
        lo, hi = hull(d["vars"][j])
        g[j] = 1.0 if lo > -INF else -1.0 if hi < INF else 0.0
        if not g[j]:
            d["vars"][j][0] = -5.0
            g[j] = 1.0
    gmin = sum(gj * (hull(v)[0] if gj > 0 else hull(v)[1]) for gj, v in zip(g, d["vars"]) if gj)
    m = rnd.randint(2, 5)
    p = [point_in(rnd, *hull(v)) for v in d["vars"]]
    ys = [float(rnd.choice([0.5, 1, 2, 3])) for _ in range(m)]
    rows, total, rhs_sum = [], [0.0] * n, 0.0
    for i in range(m - 1):
        lin = random_lin(rnd, cols, rnd.randint(1, n))
        b = dot(lin, p) + rnd.uniform(0, 3)
        rows.append((lin, b))
        for j, a in lin:
            total[j] += ys[i] * a
        rhs_sum += ys[i] * b
    last = [[j, (g[j] - total[j]) / ys[-1]] for j in cols if abs(g[j] - total[j]) > 1e-12]
    margin = rnd.choice([0.01, 0.1, 1.0, 5.0])
    rows.append((last, (gmin - margin - rhs_sum) / ys[-1]))
    rnd.shuffle(rows)
    d["rows"] = [present_le(rnd, lin, b) for lin, b in rows if lin]
    if rnd.random() < 0.3 and n >= 3:
        mem = rnd.sample(cols, 3)
        d["sos"].append([rnd.choice([1, 2]), mem, [1.0, 2.0, 3.0]])
    d["planted"] = "INFEASIBLE"


def gen_cone_farkas(rnd, d):
    n = rnd.randint(3, 8)
    random_vars(rnd, d, n, types="C")
    rotated = rnd.random() < 0.5
    heads = [0, 1] if rotated else [0]
    for j in heads:
        d["vars"][j][0] = 0.0
        d["vars"][j][1] = rnd.choice([1.0, 3.0, 5.0])
    xs = list(range(len(heads), min(n, len(heads) + rnd.randint(1, 3))))
    cap = math.sqrt(d["vars"][0][1] * d["vars"][1][1]) if rotated else d["vars"][0][1]
    if rotated:
        d["rcones"].append({"y": 0, "z": 1, "x": xs})
    else:
        d["cones"].append({"t": 0, "x": xs})
    a = [[j, coef(rnd)] for j in xs]
    na = math.sqrt(sum(v * v for _, v in a))
    d["rows"].append([a, na * cap + rnd.choice([0.01, 0.1, 1.0]), INF])
    x0 = [point_in(rnd, lb, ub) for lb, ub, _ in d["vars"]]
    for _ in range(rnd.randint(0, 3)):
        lin = random_lin(rnd, list(range(n)), rnd.randint(1, n))
        d["rows"].append(anchored_row(rnd, lin, dot(lin, x0)))
    d["planted"] = "INFEASIBLE"


def gen_parity(rnd, d):
    n = rnd.randint(2, 6)
    for _ in range(n):
        free = rnd.random() < 0.5
        add_var(d, -INF if free else rnd.choice(LOWS), INF if free else rnd.choice(UPS),
                "I", coef(rnd))
    g = rnd.choice([2, 3, 5])
    lin = [[j, float(g * rnd.choice([-3, -2, -1, 1, 2, 3]))] for j in range(n)]
    rhs = float(g * rnd.randint(-5, 5) + rnd.randint(1, g - 1))
    d["rows"].append([lin, rhs, rhs])
    if rnd.random() < 0.5:
        k = add_var(d, -5.0, 5.0, "C", 1.0)
        lin2 = [[k, 1.0], [0, 1.0]]
        d["rows"].append([lin2, -INF, 3.0])
    d["planted"] = "INFEASIBLE"


def gen_ray(rnd, d, variant):
    n = rnd.randint(2, 9)
    types = "I" if variant == "mip" else "C"
    random_vars(rnd, d, n, types=types + "C" if variant == "mip" else "C")
    cols = list(range(n))
    support = rnd.sample(cols, rnd.randint(1, min(3, n)))
    dvec = [0.0] * n
    for j in support:
        s = rnd.choice([1, -1])
        dvec[j] = s * float(rnd.randint(1, 3))
        if s > 0:
            d["vars"][j][1] = INF
        else:
            d["vars"][j][0] = -INF
        if variant == "mip" and rnd.random() < 0.7:
            d["vars"][j][2] = "I"
    if variant == "semi":
        j = support[0]
        lb = float(rnd.randint(1, 3))
        d["vars"][j] = [lb, INF, rnd.choice("SN")]
        dvec[j] = abs(dvec[j])
    x0 = [point_in(rnd, lb, ub, integral=(t in "IN")) for lb, ub, t in d["vars"]]
    others = [j for j in cols if j not in support]
    if variant in ("soc", "rsoc") and others:
        if variant == "rsoc" and len(support) >= 2:
            y, z = support[:2]
            for j in (y, z):
                d["vars"][j] = [0.0, INF, "C"]
                dvec[j] = abs(dvec[j])
                x0[j] = rnd.uniform(0.5, 4)
            xs = rnd.sample(others, rnd.randint(1, min(2, len(others))))
            d["rcones"].append({"y": y, "z": z, "x": sorted(xs)})
            cap = math.sqrt(x0[y] * x0[z])
        else:
            t = support[0]
            d["vars"][t] = [0.0, INF, "C"]
            dvec[t] = abs(dvec[t])
            x0[t] = rnd.uniform(0.5, 4)
            xs = rnd.sample(others, rnd.randint(1, min(3, len(others))))
            d["cones"].append({"t": t, "x": sorted(xs)})
            cap = x0[t]
        nrm = math.sqrt(sum(x0[j] ** 2 for j in xs))
        if nrm > cap:
            for j in xs:
                x0[j] *= cap / nrm * 0.9
    for _ in range(rnd.randint(1, n + 1)):
        lin = random_lin(rnd, cols, rnd.randint(1, n))
        ad = dot(lin, dvec)
        if rnd.random() < 0.4:
            j = support[0]
            lin = [[k, a] for k, a in lin if k != j]
            rest = dot(lin, dvec)
            lin.append([j, -rest / dvec[j]] if rest else [j, 0.0])
            lin = [t for t in lin if t[1]] or [[j, 1.0]]
            ad = dot(lin, dvec)
        v = dot(lin, x0)
        slack = 0.0 if rnd.random() < 0.3 else rnd.uniform(0, 3)
        if abs(ad) < 1e-12:
            d["rows"].append(anchored_row(rnd, lin, v))
        elif ad > 0:
            d["rows"].append([lin, v - slack, INF])
        else:
            d["rows"].append([lin, -INF, v + slack])
    c = d["obj"]
    j = support[0]
    cd = dot([[k, c[k]] for k in cols], dvec) - c[j] * dvec[j]
    want = -d["sense"] * rnd.choice([0.5, 1.0, 3.0])
    c[j] = (want - cd) / dvec[j]
    if variant == "qp" and others:
        d["qobj"] = psd_terms(rnd, sorted(rnd.sample(others, rnd.randint(1, len(others)))), 2)
        if d["sense"] == -1:
            d["qobj"] = [[a, b, -v] for a, b, v in d["qobj"]]
    if variant == "nonconvex":
        k = rnd.choice(support)
        bend = -d["sense"] * rnd.choice([0.5, 2.0])
        d["qobj"] = [[k, k, bend]]
        if others:
            d["qobj"].append([rnd.choice(others), rnd.choice(cols), coef(rnd)])
    d["anchor"] = x0
    d["ray"] = dvec
    d["planted"] = "UNBOUNDED"


def gen_multi(rnd, d):
    n = rnd.randint(3, 10)
    for _ in range(n):
        t = rnd.choice("CCIB")
        lb, ub = (0.0, 1.0) if t == "B" else (rnd.choice(LOWS[1:]), rnd.choice(UPS[:3]))
        add_var(d, lb, ub, t)
    ray = None
    free_to_run = [k for k in range(n) if d["vars"][k][2] != "B"]
    if rnd.random() < 0.6 and free_to_run:   # binaries cannot carry a ray
        j = rnd.choice(free_to_run)
        s = rnd.choice([1, -1])
        d["vars"][j][1 if s > 0 else 0] = INF * s
        ray = (j, s)
    x0 = [point_in(rnd, lb, ub, integral=(t != "C")) for lb, ub, t in d["vars"]]
    cols = list(range(n))
    for _ in range(rnd.randint(1, n)):
        lin = random_lin(rnd, cols, rnd.randint(1, min(5, n)))
        d["rows"].append(anchored_row(rnd, lin, dot(lin, x0)))
    random_objectives(rnd, d, cols)
    pris = [o["pri"] for o in d["multi"]]
    d["anchor"] = x0
    d["planted"] = "OPTIMAL"
    if ray is None:
        return
    j, s = ray
    for lin, lo, hi in d["rows"]:
        a = sum(v for k2, v in lin if k2 == j) * s
        if (lo > -INF and a < 0) or (hi < INF and a > 0):
            return   # a row stops the ray: bounded
    for p in sorted(set(pris), reverse=True):
        level = [o for o in d["multi"] if o["pri"] == p]
        if rnd.random() < 0.3:   # a level that does not see the ray
            for o in level:
                o["lin"] = [t for t in o["lin"] if t[0] != j]
        b = sum(o["w"] * sum(v for k2, v in o["lin"] if k2 == j) for o in level) * s * d["sense"]
        if abs(b) < 1e-6:
            if b:
                d["planted"] = None   # too close to call
                return
            continue
        d["planted"] = "UNBOUNDED" if b < 0 else "OPTIMAL"
        return


def gen_status(seed):
    rnd = rng_for("status", seed)
    for attempt in range(50):
        d = empty_model("status", seed, rnd)
        sub = rnd.choice(["farkas", "farkas", "conefarkas", "parity", "ray-lp", "ray-mip",
                          "ray-semi", "ray-soc", "ray-rsoc", "ray-qp", "ray-nonconvex",
                          "multi", "multi"])
        d["sub"] = sub
        if sub == "farkas":
            gen_farkas(rnd, d)
        elif sub == "conefarkas":
            gen_cone_farkas(rnd, d)
        elif sub == "parity":
            gen_parity(rnd, d)
        elif sub == "multi":
            gen_multi(rnd, d)
        else:
            gen_ray(rnd, d, sub[4:])
        if d["planted"] is None:
            continue
        if d["planted"] == "UNBOUNDED" and not d["multi"] and not ray_holds(d):
            continue
        return d
    raise RuntimeError("no status model for seed %d" % seed)


def ray_holds(d):
    """The planted point and ray are feasible and the objective improves."""
    x0, dv = d["anchor"], d["ray"]
    for t in (0.0, 1.0, 10.0, 1e3, 1e5):
        x = [a + t * b for a, b in zip(x0, dv)]
        if check.violations(d, x, tol=1e-7):
            return False
    f0 = check.objective_range(d, x0)[0]
    f1 = check.objective_range(d, [a + 1e3 * b for a, b in zip(x0, dv)])[0]
    return d["sense"] * (f1 - f0) < -1.0
