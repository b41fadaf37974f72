"""Independent references: cvxpy with Clarabel, pyscipopt alone and highspy
alone, each built here from the generated data.  Logical elements (SOS,
general constraints, piecewise-linear terms, semi-continuous columns) are
first written by `formulate` as a plain MIP of our own (binaries and big-M
values from finite bounds), so neither engine sees the element kinds."""
import math

import check

INF = math.inf


class Unsupported(Exception):
    pass


def hull(var):
    lb, ub, t = var
    return (min(lb, 0.0), max(ub, 0.0)) if t in "SN" else (lb, ub)


# ------------------------------------------------------------ formulation

class Plain:
    """A MIP with quadratic parts: columns C/B/I, rows lo <= a'x <= hi."""

    def __init__(self, d):
        self.sense = d["sense"]
        self.vars = [list(v) for v in d["vars"]]
        self.obj = list(d["obj"])
        self.objcon = d["objcon"]
        self.qobj = [list(t) for t in d["qobj"]]
        self.rows = [[list(map(list, lin)), lo, hi] for lin, lo, hi in d["rows"]]
        self.qrows = list(d["qrows"])
        self.cones = list(d["cones"])
        self.rcones = list(d["rcones"])
        self.nleq = []   # (r, xs): r^2 = sum x^2, r >= 0
        self.n = len(d["vars"])

    def new(self, lb, ub, t="C"):
        self.vars.append([lb, ub, t])
        self.obj.append(0.0)
        return len(self.vars) - 1

    def bounds(self, j):
        lb, ub = self.vars[j][0], self.vars[j][1]
        if not (math.isfinite(lb) and math.isfinite(ub)):
            raise Unsupported("column %d needs finite bounds" % j)
        return lb, ub

    def row(self, lin, lo=-INF, hi=INF):
        self.rows.append([lin, lo, hi])

    def is_linear(self):
        return not (self.qobj or self.qrows or self.cones or self.rcones or self.nleq)


def formulate(d):
    p = Plain(d)
    for j, (lb, ub, t) in enumerate(d["vars"]):
        if t not in "SN":
            continue
        kind = "C" if t == "S" else "I"
        if lb <= 0 <= ub:
            p.vars[j] = [lb, ub, kind]
            continue
        if not math.isfinite(ub):
            raise Unsupported("semi-continuous column without an upper bound")
        s = p.new(0.0, 1.0, "B")
        p.vars[j] = [min(lb, 0.0), max(ub, 0.0), kind]
        p.row([[j, 1.0], [s, -lb]], lo=0.0)
        p.row([[j, 1.0], [s, -ub]], hi=0.0)
    for typ, mem, wts in d["sos"]:
        order = [j for _, j in sorted(zip(wts, mem))]
        if typ == 1:
            zs = [p.new(0.0, 1.0, "B") for _ in order]
            links = [[z] for z in zs]
        else:
            ws = [p.new(0.0, 1.0, "B") for _ in range(len(order) - 1)]
            zs = ws
            links = [[ws[i] for i in (k - 1, k) if 0 <= i < len(ws)] for k in range(len(order))]
        for j, link in zip(order, links):
            lb, ub = p.bounds(j)
            p.row([[j, 1.0]] + [[z, -ub] for z in link], hi=0.0)
            p.row([[j, 1.0]] + [[z, -lb] for z in link], lo=0.0)
        p.row([[z, 1.0] for z in zs], hi=1.0)
    for g in d["gens"]:
        formulate_general(p, g)
    for j, xp, yp in d["pwlobj"]:
        y = pwl_link(p, j, xp, yp)
        p.obj[j] = 0.0   # the term replaces the column's coefficient
        p.obj[y] = 1.0
    return p


def extremum(p, r, args, const, is_max):
    """r = max (or min) of columns args and an optional constant."""
    lr, ur = p.bounds(r)
    pick = []
    for a in args:
        la, ua = p.bounds(a)
        dl = p.new(0.0, 1.0, "B")
        pick.append([dl, 1.0])
        if is_max:
            p.row([[r, 1.0], [a, -1.0]], lo=0.0)
            big = max(0.0, ur - la)
            p.row([[r, 1.0], [a, -1.0], [dl, big]], hi=big)
        else:
            p.row([[r, 1.0], [a, -1.0]], hi=0.0)
            big = max(0.0, ua - lr)
            p.row([[a, 1.0], [r, -1.0], [dl, big]], hi=big)
    if const is not None:
        dl = p.new(0.0, 1.0, "B")
        pick.append([dl, 1.0])
        if is_max:
            p.row([[r, 1.0]], lo=const)
            big = max(0.0, ur - const)
            p.row([[r, 1.0], [dl, big]], hi=const + big)
        else:
            p.row([[r, 1.0]], hi=const)
            big = max(0.0, const - lr)
            p.row([[r, -1.0], [dl, big]], hi=-const + big)
    p.row(pick, lo=1.0, hi=1.0)


def absolute(p, r, a):
    lr, ur = p.bounds(r)
    la, ua = p.bounds(a)
    dl = p.new(0.0, 1.0, "B")
    p.row([[r, 1.0], [a, -1.0]], lo=0.0)
    p.row([[r, 1.0], [a, 1.0]], lo=0.0)
    m1, m2 = ur - la, ur + ua
    p.row([[r, 1.0], [a, -1.0], [dl, m1]], hi=m1)   # dl = 1: r <= x
    p.row([[r, 1.0], [a, 1.0], [dl, -m2]], hi=0.0)   # dl = 0: r <= -x


def formulate_general(p, g):
    k = g["k"]
    if k in ("max", "min"):
        extremum(p, g["r"], g["a"], g["c"], k == "max")
    elif k == "abs":
        absolute(p, g["r"], g["a"])
    elif k == "and":
        for a in g["a"]:
            p.row([[g["r"], 1.0], [a, -1.0]], hi=0.0)
        p.row([[g["r"], 1.0]] + [[a, -1.0] for a in g["a"]], lo=1.0 - len(g["a"]))
    elif k == "or":
        for a in g["a"]:
            p.row([[g["r"], 1.0], [a, -1.0]], lo=0.0)
        p.row([[g["r"], 1.0]] + [[a, -1.0] for a in g["a"]], hi=0.0)
    elif k == "norm":
        norm(p, g)
    elif k == "ind":
        indicator(p, g)
    elif k == "pwl":
        y = pwl_link(p, g["x"], g["xp"], g["yp"])
        p.row([[g["y"], 1.0], [y, -1.0]], lo=0.0, hi=0.0)


def norm(p, g):
    r, args, q = g["r"], g["a"], g["p"]
    if q == 2:
        p.nleq.append((r, list(args)))
        p.vars[r][0] = max(p.vars[r][0], 0.0)
        return
    if q == 0:
        terms = []
        for a in args:
            la, ua = p.bounds(a)
            pos, neg = p.new(0.0, 1.0, "B"), p.new(0.0, 1.0, "B")
            p.row([[pos, 1.0], [neg, 1.0]], hi=1.0)
            p.row([[a, 1.0], [pos, -1.0], [neg, -la]], lo=0.0)
            p.row([[a, 1.0], [pos, -ua], [neg, 1.0]], hi=0.0)
            terms += [[pos, -1.0], [neg, -1.0]]
        p.row([[r, 1.0]] + terms, lo=0.0, hi=0.0)
        return
    mags = []
    for a in args:
        la, ua = p.bounds(a)
        t = p.new(0.0, max(abs(la), abs(ua)))
        absolute(p, t, a)
        mags.append(t)
    if q == 1:
        p.row([[r, 1.0]] + [[t, -1.0] for t in mags], lo=0.0, hi=0.0)
    else:
        extremum(p, r, mags, None, True)


def indicator(p, g):
    lin, rhs, b = g["lin"], g["rhs"], g["b"]
    lo = sum(a * (p.bounds(j)[0] if a > 0 else p.bounds(j)[1]) for j, a in lin)
    hi = sum(a * (p.bounds(j)[1] if a > 0 else p.bounds(j)[0]) for j, a in lin)
    # active = x_b (v = 1) or 1 - x_b (v = 0); the row is relaxed by M (1 - active)
    if g["sense"] in "<=":
        big = max(0.0, hi - rhs)
        if g["v"] == 1:
            p.row(lin + [[b, big]], hi=rhs + big)
        else:
            p.row(lin + [[b, -big]], hi=rhs)
    if g["sense"] in ">=":
        big = max(0.0, rhs - lo)
        if g["v"] == 1:
            p.row(lin + [[b, -big]], lo=rhs - big)
        else:
            p.row(lin + [[b, big]], lo=rhs)


def pwl_link(p, xcol, xp, yp):
    """A new column y = f(x), one binary per piece (pieces closed, a jump's
    two values both reachable at its x, never the values between)."""
    from gen import pwl_segments
    var = p.vars[xcol] if xcol >= len(p.vars) else p.vars[xcol]
    lb, ub = var[0], var[1]
    if not (math.isfinite(lb) and math.isfinite(ub)):
        raise Unsupported("piecewise-linear argument without finite bounds")
    segs = pwl_segments(xp, yp, lb, ub)
    ys = [pt[1] for s in segs for pt in s]
    y = p.new(min(ys), max(ys))
    xrow, yrow, pick = [[xcol, -1.0]], [[y, -1.0]], []
    for (xa, ya), (xb, yb) in segs:
        w = p.new(0.0, 1.0, "B")
        la, lb_ = p.new(0.0, 1.0), p.new(0.0, 1.0)
        p.row([[la, 1.0], [lb_, 1.0], [w, -1.0]], lo=0.0, hi=0.0)
        xrow += [[la, xa], [lb_, xb]]
        yrow += [[la, ya], [lb_, yb]]
        pick.append([w, 1.0])
    p.row(xrow, lo=0.0, hi=0.0)
    p.row(yrow, lo=0.0, hi=0.0)
    p.row(pick, lo=1.0, hi=1.0)
    return y


# ------------------------------------------------------------ engines

def result(status, obj=None, x=None, engine=""):
    return {"status": status, "obj": obj, "x": x, "engine": engine}


def scip_solve(p, time_limit=60.0, feastol=1e-6):
    import pyscipopt as ps
    m = ps.Model()
    m.hideOutput()
    m.setParam("limits/time", time_limit)
    m.setParam("numerics/feastol", feastol)
    m.setParam("randomization/randomseedshift", 0)
    xs = []
    for j, (lb, ub, t) in enumerate(p.vars):
        xs.append(m.addVar(lb=None if lb == -INF else lb, ub=None if ub == INF else ub,
                           vtype={"C": "C", "B": "B", "I": "I"}[t], name="x%d" % j))
    for lin, lo, hi in p.rows:
        e = ps.quicksum(a * xs[j] for j, a in lin)
        if lo == hi:
            m.addCons(e == lo)
        else:
            if lo > -INF:
                m.addCons(e >= lo)
            if hi < INF:
                m.addCons(e <= hi)
    for q in p.qrows:
        e = ps.quicksum(a * xs[j] for j, a in q["lin"]) + ps.quicksum(v * xs[a] * xs[b] for a, b, v in q["quad"])
        m.addCons(e <= q["rhs"] if q["sense"] == "<" else e >= q["rhs"])
    for c in p.cones:
        m.addCons(ps.quicksum(xs[j] * xs[j] for j in c["x"]) <= xs[c["t"]] * xs[c["t"]])
    for c in p.rcones:
        m.addCons(ps.quicksum(xs[j] * xs[j] for j in c["x"]) <= xs[c["y"]] * xs[c["z"]])
    for r, args in p.nleq:
        m.addCons(xs[r] * xs[r] == ps.quicksum(xs[j] * xs[j] for j in args))
    lin = ps.quicksum(c * xs[j] for j, c in enumerate(p.obj) if c)
    if p.qobj:
        tau = m.addVar(lb=None, ub=None, name="tau")
        q = ps.quicksum(v * xs[a] * xs[b] for a, b, v in p.qobj)
        m.addCons(lin + q - tau <= 0 if p.sense == 1 else lin + q - tau >= 0)
        m.setObjective(tau, "minimize" if p.sense == 1 else "maximize")
    else:
        m.setObjective(lin, "minimize" if p.sense == 1 else "maximize")
    m.optimize()
    st = m.getStatus()
    status = {"optimal": "OPTIMAL", "infeasible": "INFEASIBLE", "unbounded": "UNBOUNDED",
              "inforunbd": "INF_OR_UNBD"}.get(st, st.upper())
    if status == "OPTIMAL":
        sol = m.getBestSol()
        return result(status, m.getObjVal() + p.objcon, [m.getSolVal(sol, v) for v in xs], "scip")
    return result(status, engine="scip")


def highs_model(p, relax=False):
    """A silent highspy instance holding the linear model p (its LP
    relaxation with relax)."""
    import highspy
    import numpy as np
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    n = len(p.vars)
    inf = highspy.kHighsInf
    lbs = np.array([v[0] if v[0] > -INF else -inf for v in p.vars])
    ubs = np.array([v[1] if v[1] < INF else inf for v in p.vars])
    h.addCols(n, np.array(p.obj, dtype=float), lbs, ubs, 0, np.array([], dtype=np.int32),
              np.array([], dtype=np.int32), np.array([], dtype=float))
    ints = [] if relax else [j for j, v in enumerate(p.vars) if v[2] in "BI"]
    if ints:
        h.changeColsIntegrality(len(ints), np.array(ints, dtype=np.int32),
                                np.array([highspy.HighsVarType.kInteger] * len(ints)))
    for lin, lo, hi in p.rows:
        idx = np.array([j for j, _ in lin], dtype=np.int32)
        val = np.array([a for _, a in lin], dtype=float)
        h.addRow(lo if lo > -INF else -inf, hi if hi < INF else inf, len(lin), idx, val)
    h.changeObjectiveOffset(p.objcon)
    h.changeObjectiveSense(highspy.ObjSense.kMinimize if p.sense == 1 else highspy.ObjSense.kMaximize)
    return h


def highs_solve(p, time_limit=60.0):
    if not p.is_linear():
        raise Unsupported("HiGHS reference takes linear models")
    h = highs_model(p)
    h.setOptionValue("time_limit", time_limit)
    h.setOptionValue("mip_rel_gap", 1e-9)
    h.setOptionValue("mip_abs_gap", 1e-9)
    h.setOptionValue("random_seed", 0)
    h.run()
    ms = h.getModelStatus()
    name = h.modelStatusToString(ms)
    status = {"Optimal": "OPTIMAL", "Infeasible": "INFEASIBLE", "Unbounded": "UNBOUNDED",
              "Primal infeasible or unbounded": "INF_OR_UNBD"}.get(name, name.upper().replace(" ", "_"))
    if status == "OPTIMAL":
        sol = h.getSolution()
        return result(status, h.getInfo().objective_function_value, list(sol.col_value), "highs")
    return result(status, engine="highs")


def clarabel_solve(d):
    """cvxpy with Clarabel on a continuous convex model."""
    import cvxpy as cp
    import numpy as np
    n = len(d["vars"])
    x = cp.Variable(n)
    cons = []
    for j, (lb, ub, _) in enumerate(d["vars"]):
        if lb > -INF:
            cons.append(x[j] >= lb)
        if ub < INF:
            cons.append(x[j] <= ub)
    for lin, lo, hi in d["rows"]:
        e = sum(a * x[j] for j, a in lin)
        if lo == hi:
            cons.append(e == lo)
        else:
            if lo > -INF:
                cons.append(e >= lo)
            if hi < INF:
                cons.append(e <= hi)

    def quad(terms, sign):
        cols = sorted({a for a, _, _ in terms} | {b for _, b, _ in terms})
        pos = {j: i for i, j in enumerate(cols)}
        q = np.zeros((len(cols), len(cols)))
        for a, b, v in terms:
            q[pos[a], pos[b]] += sign * v / 2
            q[pos[b], pos[a]] += sign * v / 2
        return cp.quad_form(x[cols], cp.psd_wrap(q))

    for qr in d["qrows"]:
        sign = 1 if qr["sense"] == "<" else -1
        e = sum(sign * a * x[j] for j, a in qr["lin"]) + quad(qr["quad"], sign)
        cons.append(e <= sign * qr["rhs"])
    for c in d["cones"]:
        cons.append(cp.SOC(x[c["t"]], x[c["x"]]))
    for c in d["rcones"]:
        y, z = x[c["y"]], x[c["z"]]
        cons.append(cp.SOC(y + z, cp.hstack([2 * x[j] for j in c["x"]] + [y - z])))
    lin = sum(c * x[j] for j, c in enumerate(d["obj"]) if c) + d["objcon"]
    if d["qobj"]:
        lin = lin + d["sense"] * quad(d["qobj"], d["sense"])
    prob = cp.Problem(cp.Minimize(lin) if d["sense"] == 1 else cp.Maximize(lin), cons)
    try:
        prob.solve(solver=cp.CLARABEL)
    except cp.error.SolverError as e:
        return result("ERROR: %s" % e, engine="clarabel")
    st = prob.status
    status = {"optimal": "OPTIMAL", "infeasible": "INFEASIBLE", "unbounded": "UNBOUNDED"}.get(st, st.upper())
    if status == "OPTIMAL":
        return result(status, float(prob.value), [float(v) for v in x.value], "clarabel")
    return result(status, engine="clarabel")


def multi_levels(d, solver, slack=0.0):
    """Hierarchical levels by priority (blended by weight within one), each
    level's optimum z kept by a row within max(abstol, reltol |z|) (and
    slack |z| where the library keeps its level rows that much looser)."""
    base = dict(d, multi=[], qobj=[], pwlobj=[])
    p = formulate(base)
    levels = sorted({o["pri"] for o in d["multi"]}, reverse=True)
    zs, allow = [], []
    out = None
    for pri in levels:
        objs = [o for o in d["multi"] if o["pri"] == pri]
        coefs = [0.0] * len(p.vars)
        con = 0.0
        for o in objs:
            for j, a in o["lin"]:
                coefs[j] += o["w"] * a
            con += o["w"] * o["con"]
        p.obj, p.objcon = coefs, con
        out = solver(p)
        if out["status"] != "OPTIMAL":
            return out
        z = out["obj"]
        tol = max(objs[0]["abstol"], objs[0]["reltol"] * abs(z), slack * abs(z))
        lin = [[j, a] for j, a in enumerate(coefs) if a]
        if lin:
            if d["sense"] == 1:
                p.row(lin, hi=z - con + tol)
            else:
                p.row(lin, lo=z - con - tol)
        zs.append(z)
        allow.append(tol)
    out["levels"] = [[pri, z, t] for pri, z, t in zip(levels, zs, allow)]
    return out


def references(d, time_limit=60.0):
    """The references that apply to a generated model, each a result dict
    (without its point, which is checked here)."""
    outs = []
    kind = d["kind"]
    for r in answers(d, time_limit):
        if r.get("x") is not None:
            # engines' points are held tighter than vordalpy's (1e-5): a
            # reference must not win by its own tolerance on huge rows
            bad = check.violations(d, r["x"][:len(d["vars"])], tol=1e-7 if kind in ("milp", "freeint") else 1e-5)
            if bad:   # a reference's point that fails the model is no answer
                r["status"] = "BADPOINT: %s" % "; ".join(bad[:3])
        r.pop("x", None)
        outs.append(r)
    return outs


def answers(d, time_limit):
    kind = d["kind"]
    outs = []

    def attempt(fn, *args):
        try:
            outs.append(fn(*args))
        except Unsupported:
            pass
        except Exception as e:   # a reference's own failure: not an answer
            outs.append(result("ERROR: %s: %s" % (type(e).__name__, e), engine=fn.__name__))

    if d["multi"]:
        attempt(multi_levels, d, lambda p: highs_solve(p, time_limit))
        if outs and outs[0]["status"] == "OPTIMAL":
            # the library holds a level within ten times its feasibility
            # tolerance relative to |z| at least: the later levels' optima
            # may lie anywhere between the exact and this loosened road
            loose = multi_levels(d, lambda p: highs_solve(p, time_limit), 1e-5)
            outs[0]["levels_loose"] = loose.get("levels")
        return outs
    if kind == "cone":
        attempt(clarabel_solve, d)
        attempt(lambda: scip_solve(formulate(d), time_limit))
        return outs
    if kind == "status" and d.get("planted") != "OPTIMAL":
        return outs
    p = None
    try:
        p = formulate(d)
    except Unsupported:
        return outs
    attempt(scip_solve, p, time_limit)
    if kind != "freeint":   # made to meet HiGHS's own faults: SCIP alone judges
        attempt(highs_solve, p, time_limit)
    return outs
