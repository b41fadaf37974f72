"""One case run in this process: build the script, run it, judge the answer."""
import math
import time
import traceback

from . import emit, evaluate
from .compose import Unplanted, make_case

WEAK = ("NUMERIC", "TIME_LIMIT", "INF_OR_UNBD", "SUBOPTIMAL", "ITERATION_LIMIT", "NODE_LIMIT", "INTERRUPTED")
STATUS_NAMES = ("OPTIMAL", "INFEASIBLE", "INF_OR_UNBD", "UNBOUNDED", "NUMERIC", "TIME_LIMIT", "SUBOPTIMAL",
                "ITERATION_LIMIT", "NODE_LIMIT", "INTERRUPTED", "CUTOFF", "SOLUTION_LIMIT", "USER_OBJ_LIMIT")
ACCEPT = {"optimal": ("OPTIMAL",), "infeasible": ("INFEASIBLE",), "unbounded": ("UNBOUNDED",),
          "noray": ("UNBOUNDED",), "infeas_ray": ("INFEASIBLE", "INF_OR_UNBD")}
FALSE = {"optimal": ("INFEASIBLE", "UNBOUNDED", "INF_OR_UNBD"), "infeasible": ("OPTIMAL", "UNBOUNDED"),
         "unbounded": ("OPTIMAL", "INFEASIBLE"), "noray": ("OPTIMAL", "INFEASIBLE"),
         "infeas_ray": ("OPTIMAL", "UNBOUNDED")}


def describe(planted, road, partners, spec):
    if planted.status == "optimal":
        answer = (f"OPTIMAL, levels {planted.levels}" if planted.levels is not None
                  else f"OPTIMAL {planted.value * spec.sense:.10g}")
    else:
        answer = {"infeasible": "INFEASIBLE", "unbounded": "UNBOUNDED (a ray)",
                  "noray": "UNBOUNDED (no ray)", "infeas_ray": "INFEASIBLE (INF_OR_UNBD accepted)"}[planted.status]
    beside = ", ".join(partners) or "nothing"
    return (f"Right answer: {answer} ({planted.how}).\nBeside: {beside}.  Road: {road['name']}.  "
            f"{len(spec.cols)} columns.")


def build(row, column, seed, time_limit=None):
    spec, planted, road, partners = make_case(row, column, seed)
    doc = f"status_grid case {row}/{column}/{seed}.\n" + describe(planted, road, partners, spec) + "\n"
    return spec, planted, road, emit.script(spec, road, doc, time_limit)


def read_answer(ns):
    import vordalpy as vp
    m, v = ns["m"], ns["v"]
    VDL = vp.VDL
    names = {getattr(VDL, s): s for s in STATUS_NAMES if hasattr(VDL, s)}
    out = {"status": names.get(m.Status, str(m.Status)), "solcount": m.SolCount}
    if m.SolCount:
        out["x"] = [var.X for var in v]
        out["objval"] = m.ObjVal
        if m.NumObj > 1:
            levels = []
            for k in range(m.NumObj):
                m.Params.ObjNumber = k
                levels.append(m.ObjNVal)
            out["objn"] = levels
    return out


def close(a, b, tol):
    return abs(a - b) <= tol


def judge(spec, planted, out):
    """(verdict, text): ok, false, offpoint, weak."""
    st = out["status"]
    if "x" in out:
        broken = evaluate.violations(spec, out["x"])
        if broken:
            return "offpoint", f"{st} with a point that breaks " + "; ".join(broken[:3])
    if st in FALSE[planted.status]:
        return "false", f"{st} on a model that is {planted.status}"
    if st in ACCEPT[planted.status]:
        if planted.status == "optimal":
            return judge_optimum(spec, planted, out)
        return "ok", st
    return "weak", st


def judge_optimum(spec, planted, out):
    x = out["x"]
    s = spec.sense
    gap = 1e-4 if spec.is_mip() else 0.0  # the default MIPGap a MIP stops at
    # A point may break a row by the feasibility tolerance (1e-6), which
    # moves the objective by a coefficient times as much: at an optimum of
    # 0, x3 6.7e-7 above max(...) made -1.5 x3 1.0e-6 better.
    coefs = list(spec.obj.values()) + [c for level in spec.multi for c in level["lin"].values()]
    slack = 1e-6 * max([1.0] + [abs(c) for c in coefs])
    if planted.levels is not None:
        got = [s * v for v in level_values_by_priority(spec, x)]
        want = [s * v for v in planted.levels]
        for g, w in zip(got, want):
            if not close(g, w, slack + (1e-6 + gap) * abs(w) + planted.tol):
                return "false", f"OPTIMAL with levels {got}, the optimum's are {want}"
        return "ok", "OPTIMAL"
    want = s * planted.value
    tol = slack + (1e-6 + gap) * abs(want) + planted.tol
    if not close(out["objval"], want, tol):
        return "false", f"OPTIMAL {out['objval']!r}, the optimum is {want!r}"
    own = s * evaluate.objective(spec, x)
    if not close(own, want, tol):
        return "false", f"OPTIMAL with ObjVal {out['objval']!r} but the point's objective is {own!r}, optimum {want!r}"
    return "ok", "OPTIMAL"


def level_values_by_priority(spec, x):
    from .enumerate import level_key
    return list(level_key(spec, x))


def run_case(row, column, seed, time_limit=None):
    """The verdict of one case as a dict (in this process)."""
    try:
        spec, planted, road, text = build(row, column, seed, time_limit)
    except Unplanted as e:
        return {"verdict": "skip", "text": str(e)}
    ns = {"__name__": "status_grid_case"}
    begun = time.monotonic()
    try:
        exec(compile(text, f"<{row}/{column}/{seed}>", "exec"), ns)
        out = read_answer(ns)
    except Exception as e:  # a refusal or error of the module is a finding
        return {"verdict": "error", "text": f"{type(e).__name__}: {e}".splitlines()[0][:300],
                "road": road["name"], "cols": len(spec.cols)}
    verdict, text = judge(spec, planted, out)
    return {"verdict": verdict, "text": text, "road": road["name"], "cols": len(spec.cols),
            "seconds": round(time.monotonic() - begun, 3)}


def show(row, column, seed, time_limit=None):
    spec, planted, road, text = build(row, column, seed, time_limit)
    return text + emit.REPORT_TAIL
