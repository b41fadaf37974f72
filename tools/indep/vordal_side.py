"""Build a generated model with vordalpy's public API and solve it.

Self-contained (vordalpy and the standard library only): reproducer scripts
carry this file's source whole.
"""
import math
import time

import vordalpy as vp
from vordalpy import VDL, LinExpr, quicksum

STATUS_NAMES = {VDL.OPTIMAL: "OPTIMAL", VDL.INFEASIBLE: "INFEASIBLE",
                VDL.INF_OR_UNBD: "INF_OR_UNBD", VDL.UNBOUNDED: "UNBOUNDED",
                VDL.NUMERIC: "NUMERIC", VDL.TIME_LIMIT: "TIME_LIMIT",
                VDL.SUBOPTIMAL: "SUBOPTIMAL", VDL.ITERATION_LIMIT: "ITERATION_LIMIT",
                VDL.NODE_LIMIT: "NODE_LIMIT", VDL.INTERRUPTED: "INTERRUPTED",
                VDL.MEM_LIMIT: "MEM_LIMIT"}


def bound(v):
    return VDL.INFINITY if v == math.inf else -VDL.INFINITY if v == -math.inf else v


def lin_expr(lin, x, const=0.0):
    return LinExpr([a for _, a in lin], [x[j] for j, _ in lin]) + const


def quad_expr(quad, x):
    return quicksum(v * x[a] * x[b] for a, b, v in quad)


def first_version(d):
    """The model as it is before its edits (see solve)."""
    f = dict(d, vars=[list(v) for v in d["vars"]], obj=list(d["obj"]),
             rows=[list(r) for r in d["rows"]])
    for e in sorted(d.get("edits", []), key=lambda e: e["op"] == "addrow"):
        if e["op"] in ("lb", "ub"):
            f["vars"][e["j"]][0 if e["op"] == "lb" else 1] = e["old"]
        elif e["op"] == "obj":
            f["obj"][e["j"]] = e["old"]
        elif e["op"] == "vtype":
            f["vars"][e["j"]][2] = e["old"]
        elif e["op"] == "rhs":
            row = f["rows"][e["i"]]
            row[2 if math.isfinite(row[2]) else 1] = e["old"]
        elif e["op"] == "addrow":
            f["rows"] = f["rows"][:-1]
    return f


def apply_edits(m, d, x):
    """Change the solved first version into the model d."""
    # the added row first: a change of its right-hand side follows
    edits = sorted(d.get("edits", []), key=lambda e: e["op"] != "addrow")
    order = list(range(len(d["rows"])))
    if d["style"] == "matrix":   # the first version's rows, then the added one
        first = first_version(d)
        order = row_order(first) + order[len(first["rows"]):]
    rows = None
    for e in edits:
        if rows is None and e["op"] != "addrow":
            m.update()
            rows = m.getConstrs()
        if e["op"] in ("lb", "ub"):
            var = d["vars"][e["j"]]
            setattr(x[e["j"]], e["op"].upper(), bound(var[0 if e["op"] == "lb" else 1]))
        elif e["op"] == "obj":
            x[e["j"]].Obj = d["obj"][e["j"]]
        elif e["op"] == "vtype":
            x[e["j"]].VType = d["vars"][e["j"]][2]
        elif e["op"] == "rhs":
            lin, lo, hi = d["rows"][e["i"]]
            rows[order.index(e["i"])].RHS = hi if math.isfinite(hi) else lo
        elif e["op"] == "addrow":
            lin, lo, hi = d["rows"][-1]
            expr = lin_expr(lin, x)
            if lo == hi:
                m.addConstr(expr == lo)
            elif math.isfinite(lo) and math.isfinite(hi):
                m.addRange(expr, lo, hi)
            elif math.isfinite(hi):
                m.addConstr(expr <= hi)
            else:
                m.addConstr(expr >= lo)


def row_order(d):
    """The rows' indices in the order the matrix style adds them."""
    ranged = [i for i, (_, lo, hi) in enumerate(d["rows"])
              if math.isfinite(lo) and math.isfinite(hi) and lo != hi]
    return [i for i in range(len(d["rows"])) if i not in ranged] + ranged


def build(m, d):
    style = d["style"]
    lbs = [bound(v[0]) for v in d["vars"]]
    ubs = [bound(v[1]) for v in d["vars"]]
    types = [v[2] for v in d["vars"]]
    if style == "matrix":
        mv = m.addMVar(len(lbs), lb=lbs, ub=ubs, vtype=types, name="x")
        x = mv.tolist()
    elif style == "lconstr":
        x = [m.addVar(lb=lb, ub=ub, vtype=t, obj=c, name="x%d" % j)
             for j, (lb, ub, t, c) in enumerate(zip(lbs, ubs, types, d["obj"]))]
    else:
        x = [m.addVar(lb=lb, ub=ub, vtype=t, name="x%d" % j)
             for j, (lb, ub, t) in enumerate(zip(lbs, ubs, types))]
    m.update()
    add_rows(m, d, x)
    for q in d["qrows"]:
        expr = lin_expr(q["lin"], x) + quad_expr(q["quad"], x)
        m.addQConstr(expr <= q["rhs"] if q["sense"] == "<" else expr >= q["rhs"])
    for i, c in enumerate(d["cones"]):
        t, xs = x[c["t"]], [x[j] for j in c["x"]]
        if i % 2:
            m.addQConstr(quicksum(v * v for v in xs) - t * t <= 0)
        else:
            m.addQConstr(quicksum(v * v for v in xs) <= t * t)
    for c in d["rcones"]:
        m.addQConstr(quicksum(x[j] * x[j] for j in c["x"]) <= x[c["y"]] * x[c["z"]])
    for typ, mem, wts in d["sos"]:
        m.addSOS(VDL.SOS_TYPE1 if typ == 1 else VDL.SOS_TYPE2, [x[j] for j in mem], wts)
    for g in d["gens"]:
        add_general(m, g, x, style)
    set_objective(m, d, x, style)
    for j, xp, yp in d["pwlobj"]:
        m.setPWLObj(x[j], xp, yp)
    return x


def add_rows(m, d, x):
    rows = d["rows"]
    if d["style"] == "matrix" and rows:
        import numpy as np
        one_sided = [r for r in rows if not (math.isfinite(r[1]) and math.isfinite(r[2]) and r[1] != r[2])]
        if one_sided:
            a = np.zeros((len(one_sided), len(x)))
            senses, rhs = [], []
            for i, (lin, lo, hi) in enumerate(one_sided):
                for j, v in lin:
                    a[i, j] += v
                senses.append("=" if lo == hi else "<" if math.isfinite(hi) else ">")
                rhs.append(hi if math.isfinite(hi) else lo)
            m.addMConstr(a, x, senses, rhs)
        for lin, lo, hi in rows:
            if math.isfinite(lo) and math.isfinite(hi) and lo != hi:
                m.addRange(lin_expr(lin, x), lo, hi)
        return
    for lin, lo, hi in rows:
        expr = lin_expr(lin, x)
        if lo == hi:
            c = (expr == lo, )
        elif math.isfinite(lo) and math.isfinite(hi):
            m.addRange(expr, lo, hi)
            continue
        elif math.isfinite(hi):
            c = (expr <= hi, ) if d["style"] == "expr" else (expr, VDL.LESS_EQUAL, hi)
        elif math.isfinite(lo):
            c = (expr >= lo, ) if d["style"] == "expr" else (expr, VDL.GREATER_EQUAL, lo)
        else:
            continue
        if len(c) == 1:
            m.addConstr(c[0])
        else:
            m.addLConstr(*c)


def add_general(m, g, x, style):
    k = g["k"]
    operators = style == "expr"
    if k in ("max", "min"):
        args = [x[j] for j in g["a"]]
        if operators:
            f = vp.max_ if k == "max" else vp.min_
            call = f(args, constant=g["c"]) if g["c"] is not None else f(args)
            m.addConstr(x[g["r"]] == call)
        else:
            add = m.addGenConstrMax if k == "max" else m.addGenConstrMin
            add(x[g["r"]], args, constant=g["c"])
    elif k == "abs":
        if operators:
            m.addConstr(x[g["r"]] == vp.abs_(x[g["a"]]))
        else:
            m.addGenConstrAbs(x[g["r"]], x[g["a"]])
    elif k in ("and", "or"):
        args = [x[j] for j in g["a"]]
        if operators:
            m.addConstr(x[g["r"]] == (vp.and_(args) if k == "and" else vp.or_(args)))
        else:
            (m.addGenConstrAnd if k == "and" else m.addGenConstrOr)(x[g["r"]], args)
    elif k == "norm":
        p = VDL.INFINITY if g["p"] == math.inf else g["p"]
        m.addGenConstrNorm(x[g["r"]], [x[j] for j in g["a"]], p)
    elif k == "ind":
        expr = lin_expr(g["lin"], x)
        sense = {"<": VDL.LESS_EQUAL, ">": VDL.GREATER_EQUAL, "=": VDL.EQUAL}[g["sense"]]
        if operators:
            cmp = (expr <= g["rhs"] if g["sense"] == "<" else
                   expr >= g["rhs"] if g["sense"] == ">" else expr == g["rhs"])
            m.addConstr((x[g["b"]] == g["v"]) >> cmp)
        else:
            m.addGenConstrIndicator(x[g["b"]], g["v"], expr, sense, g["rhs"])
    elif k == "pwl":
        m.addGenConstrPWL(x[g["x"]], x[g["y"]], g["xp"], g["yp"])


def set_objective(m, d, x, style):
    sense = VDL.MINIMIZE if d["sense"] == 1 else VDL.MAXIMIZE
    if d["multi"]:
        m.ModelSense = sense
        for i, o in enumerate(d["multi"]):
            m.setObjectiveN(lin_expr(o["lin"], x, o["con"]), i, priority=o["pri"],
                            weight=o["w"], abstol=o["abstol"], reltol=o["reltol"])
        return
    lin = [[j, c] for j, c in enumerate(d["obj"]) if c]
    if style == "lconstr" and not d["qobj"]:   # coefficients given to addVar
        m.ModelSense = sense
        m.setAttr("ObjCon", d["objcon"])
        return
    if style == "matrix":
        import numpy as np
        q = None
        if d["qobj"]:
            q = np.zeros((len(x), len(x)))
            for a, b, v in d["qobj"]:
                q[a, b] += v
        m.setMObjective(q, np.array(d["obj"], dtype=float), d["objcon"], None, None, None, sense)
        return
    m.setObjective(lin_expr(lin, x, d["objcon"]) + quad_expr(d["qobj"], x), sense)


def solve(d, output=False):
    """Build and solve; a dict of what vordalpy reports."""
    res = {"status": None, "solcount": 0, "obj": None, "x": None, "objn": None, "error": None}
    t0 = time.time()
    with vp.Env(params={"OutputFlag": 1 if output else 0}) as env, vp.Model(env=env) as m:
        try:
            for name, value in d["params"].items():
                m.setParam(name, value)
            if d.get("edits"):
                x = build(m, first_version(d))
                m.optimize()
                apply_edits(m, d, x)
            else:
                x = build(m, d)
            m.optimize()
        except vp.VordalError as e:
            res["error"] = "%s: %s" % (getattr(e, "errno", "?"), e)
            res["time"] = time.time() - t0
            return res
        res["status"] = STATUS_NAMES.get(m.Status, str(m.Status))
        res["solcount"] = m.SolCount
        if m.SolCount > 0:
            res["obj"] = m.ObjVal
            res["x"] = [v.X for v in x]
            if d["multi"]:
                vals = []
                for i in range(len(d["multi"])):
                    m.setParam("ObjNumber", i)
                    vals.append(m.ObjNVal)
                res["objn"] = vals
    res["time"] = time.time() - t0
    return res
