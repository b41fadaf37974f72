"""Judge vordalpy's answer on one model against the references, the planted
status and the check of its point."""
import math

import check

DECIDED = ("OPTIMAL", "INFEASIBLE", "UNBOUNDED")
VERDICTS = ["agree", "weak", "wrong_optimum", "false_status", "infeasible_point", "better",
            "undecided", "error", "crash", "hang", "noref", "refconflict"]
GAP = 1e-4   # vordalpy's default MIPGap


def is_discrete(d):
    return bool(any(v[2] != "C" for v in d["vars"]) or d["sos"] or d["gens"] or d["pwlobj"])


def obj_tol(d, a, b):
    tol = 1e-4 * max(1.0, abs(a), abs(b))
    if is_discrete(d):
        tol += GAP * max(abs(a), abs(b))
    return tol


def anchor_holds(d):
    return bool(d.get("anchor")) and not check.violations(d, d["anchor"], tol=1e-7)


def combine(d, refs):
    """(expected status, objective, reference) from the references, or a
    verdict when there is none or they disagree."""
    if anchor_holds(d):   # a feasible point: no claim of infeasibility stands
        refs = [r for r in refs if r["status"] != "INFEASIBLE"]
    elif not any(r["status"] == "OPTIMAL" for r in refs):
        # without a feasible point an improving ray proves no unboundedness
        refs = [dict(r, status="INF_OR_UNBD") if r["status"] == "UNBOUNDED" else r for r in refs]
    known = [r for r in refs if r["status"] in DECIDED + ("INF_OR_UNBD",)]
    if not known:
        return None, None, None, "noref"
    firm = [r for r in known if r["status"] in DECIDED]
    if len({r["status"] for r in firm}) > 1:
        return None, None, None, "refconflict"
    opt = [r for r in firm if r["status"] == "OPTIMAL"]
    if opt:
        if any(r["status"] == "INF_OR_UNBD" for r in known):
            return None, None, None, "refconflict"
        objs = [r["obj"] for r in opt]
        spread = max(objs) - min(objs)
        if spread > obj_tol(d, max(objs), min(objs)) * (10 if d["kind"] == "cone" else 1):
            return None, None, None, "refconflict"
        return "OPTIMAL", objs[0], opt[0], None
    if firm:
        return firm[0]["status"], None, firm[0], None
    return "INF_OR_UNBD", None, known[0], None


def point_problems(d, v):
    """What is wrong with the reported point and its objective, as text."""
    x = v["x"]
    if x is None or len(x) != len(d["vars"]):
        return ["SolCount %d without a full point" % v["solcount"]]
    out = check.violations(d, x)
    if d["multi"]:
        want = check.objective_values(d, x)
        for i, (a, b) in enumerate(zip(v["objn"] or [], want)):
            if abs(a - b) > 1e-5 * max(1.0, abs(b)):
                out.append("ObjNVal[%d] %.9g, recomputed %.9g" % (i, a, b))
    else:
        lo, hi = check.objective_range(d, x)
        t = 1e-5 * max(1.0, abs(lo), abs(hi))
        if math.isnan(lo) or not (lo - t <= v["obj"] <= hi + t):
            out.append("ObjVal %.9g, recomputed %.9g..%.9g" % (v["obj"], lo, hi))
    return out


def multi_problems(d, v, ref):
    """Each level's blended value at vordalpy's point against the reference's
    level optima: within [z, z + allowance] (minimising), the last at z; the
    library's looser level rows (10 FeasibilityTol |z|) may make a later
    level better, up to the optimum of that loosened road."""
    out = []
    x = v["x"]
    levels = ref.get("levels") or []
    loose = ref.get("levels_loose") or levels
    for i, ((pri, z, allow), (_, zl, allow_l)) in enumerate(zip(levels, loose)):
        val = sum(o["w"] * check.linear_part(d, x, o["lin"], o["con"])
                  for o in d["multi"] if o["pri"] == pri)
        gap = d["sense"] * (val - z)   # > 0: worse than the level's optimum
        floor = min(0.0, d["sense"] * (zl - z))
        t = obj_tol(d, val, z)
        last = i == len(levels) - 1
        if gap < floor - t:
            out.append("level %d: %.9g better than its optimum %.9g (loosened %.9g)" % (pri, val, z, zl))
        elif gap > (0.0 if last else max(allow, allow_l)) + t:
            out.append("level %d: %.9g, optimum %.9g (allowance %g)" % (pri, val, z, allow))
    return out


def judge(d, v, refs):
    """(verdict, detail)."""
    if v.get("crash"):
        return "crash", v["crash"]
    if v.get("hang"):
        return "hang", v["hang"]
    if v.get("error"):
        return "error", v["error"]
    if v["solcount"] > 0:
        bad = point_problems(d, v)
        if bad:
            return "infeasible_point", "; ".join(bad[:4])
    vs = v["status"]
    planted = d.get("planted")
    expected, robj, ref, trouble = combine(d, refs)
    if planted:   # the construction decides; a reference only gives the optimum
        if expected != "OPTIMAL" or planted != "OPTIMAL":
            robj, ref = None, None
        expected, trouble = planted, None
    if trouble and expected is None:
        if vs in DECIDED and trouble == "refconflict":
            return "refconflict", "references disagree; vordalpy %s" % vs
        return trouble, "vordalpy %s" % vs
    if vs == expected or (expected == "INF_OR_UNBD" and vs in ("INFEASIBLE", "UNBOUNDED")):
        if vs != "OPTIMAL":
            return "agree", vs
        if d["multi"]:
            bad = multi_problems(d, v, ref or {})
            return ("wrong_optimum", "; ".join(bad)) if bad else ("agree", "levels match")
        if robj is None:
            return "agree", "OPTIMAL (planted)"
        diff = d["sense"] * (v["obj"] - robj)
        tol = obj_tol(d, v["obj"], robj)
        if diff > tol:
            return "wrong_optimum", "vordalpy %.9g, reference %.9g (%s)" % (v["obj"], robj, ref["engine"])
        if diff < -tol:
            return "better", "vordalpy %.9g better than reference %.9g (%s)" % (v["obj"], robj, ref["engine"])
        return "agree", "OPTIMAL"
    if vs == "INFEASIBLE" and anchor_holds(d):
        return "false_status", "vordalpy INFEASIBLE, but the anchor point is feasible"
    if vs == "INF_OR_UNBD" and expected in ("INFEASIBLE", "UNBOUNDED"):
        return "weak", "INF_OR_UNBD for %s" % expected
    if vs == "UNBOUNDED" and anchor_holds(d):
        import exact_ray   # highspy, loaded only here
        if exact_ray.proven_improving_ray(d):
            return "agree", "UNBOUNDED: an exact improving ray from the anchor point (references: %s)" % expected
    if vs in DECIDED or vs == "INF_OR_UNBD":
        return "false_status", "vordalpy %s, expected %s" % (vs, expected)
    return "undecided", "vordalpy %s, expected %s" % (vs, expected)


def features(d):
    """Short names of what a model holds, for grouping disagreements."""
    f = set()
    types = {v[2] for v in d["vars"]}
    f.update({"B": "binary", "I": "integer", "S": "semicont", "N": "semiint"}[t] for t in types if t != "C")
    if any(v[2] in "IN" and v[0] == -math.inf and v[1] == math.inf for v in d["vars"]):
        f.add("freeint")
    for key in ("qrows", "cones", "rcones", "qobj", "multi"):
        if d[key]:
            f.add(key)
    f.update("sos%d" % s[0] for s in d["sos"])
    f.update(g["k"] + ("%s" % g["p"] if g["k"] == "norm" else "") for g in d["gens"])
    if d["pwlobj"]:
        f.add("pwlobj")
        if any(d["obj"][j] for j, _, _ in d["pwlobj"]):
            f.add("pwlobj+coef")
    if d.get("sub"):
        f.add(d["sub"])
    return sorted(f)
