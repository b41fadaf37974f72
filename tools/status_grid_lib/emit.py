"""A model description and a road written out as a standalone vordalpy
script.  The worker runs exactly this text, so `--show` prints the model
that was run."""
from .spec import INF

SENSES = {"<": "<=", ">": ">=", "=": "=="}
FUNC_CALLS = {"poly": "addGenConstrPoly", "exp": "addGenConstrExp", "expa": "addGenConstrExpA",
              "log": "addGenConstrLog", "loga": "addGenConstrLogA", "pow": "addGenConstrPow",
              "sin": "addGenConstrSin", "cos": "addGenConstrCos", "tan": "addGenConstrTan",
              "logistic": "addGenConstrLogistic"}
WITH_CONSTANT = ("expa", "loga", "pow")


def num(v):
    if v >= INF:
        return "VDL.INFINITY"
    if v <= -INF:
        return "-VDL.INFINITY"
    return repr(float(v))


def nums(values):
    return "[" + ", ".join(num(v) for v in values) + "]"


def var_list(cols):
    return "[" + ", ".join(f"v[{j}]" for j in cols) + "]"


def expr(coefs, quad=(), scale=1.0, con=0.0):
    terms = [f"{num(scale * a)} * v[{j}]" for j, a in coefs.items() if a]
    terms += [f"{num(scale * q)} * v[{i}] * v[{j}]" for i, j, q in quad if q]
    if con:
        terms.append(num(scale * con))
    return " + ".join(terms) if terms else "vp.LinExpr()"


def element_line(kind, d):
    if kind == "lin":
        return f"m.addConstr({expr(d['coefs'])} {SENSES[d['sense']]} {num(d['rhs'])})"
    if kind == "range":
        return f"m.addRange({expr(d['coefs'])}, {num(d['lo'])}, {num(d['hi'])})"
    if kind == "quad":
        return f"m.addQConstr({expr(d['coefs'], d['quad'])} {SENSES[d['sense']]} {num(d['rhs'])})"
    if kind == "sos":
        return f"m.addSOS(VDL.SOS_TYPE{d['type']}, {var_list(d['cols'])}, {nums(d['wts'])})"
    if kind in ("max", "min"):
        name = "Max" if kind == "max" else "Min"
        const = "" if d["const"] is None else f", constant={num(d['const'])}"
        return f"m.addGenConstr{name}(v[{d['res']}], {var_list(d['args'])}{const})"
    if kind == "abs":
        return f"m.addGenConstrAbs(v[{d['res']}], v[{d['arg']}])"
    if kind in ("and", "or"):
        return f"m.addGenConstr{kind.capitalize()}(v[{d['res']}], {var_list(d['args'])})"
    if kind == "norm":
        which = "VDL.INFINITY" if d["which"] == "inf" else num(d["which"])
        return f"m.addGenConstrNorm(v[{d['res']}], {var_list(d['args'])}, {which})"
    if kind == "ind":
        return (f"m.addGenConstrIndicator(v[{d['bin']}], {d['val']}, "
                f"{expr(d['coefs'])} {SENSES[d['sense']]} {num(d['rhs'])})")
    if kind == "pwl":
        return f"m.addGenConstrPWL(v[{d['x']}], v[{d['y']}], {nums(d['xs'])}, {nums(d['ys'])})"
    if kind == "func":
        call = FUNC_CALLS[d["fn"]]
        if d["fn"] == "poly":
            extra = f", {nums(d['a'])}"
        elif d["fn"] in WITH_CONSTANT:
            extra = f", {num(d['a'])}"
        else:
            extra = ""
        return f"m.{call}(v[{d['x']}], v[{d['y']}]{extra})"
    raise ValueError(kind)


def objective_lines(spec):
    s = -1.0 if spec.sense < 0 else 1.0
    if spec.multi:
        lines = [f"m.ModelSense = {int(s)}"]
        for k, o in enumerate(spec.multi):
            lines.append(f"m.setObjectiveN({expr(o['lin'], scale=s, con=o['con'])}, {k}, priority={o['priority']}, "
                         f"weight={num(o['weight'])}, abstol=0, reltol=0)")
        return lines
    coefs = dict(spec.obj)
    for j, a in spec.shadowed.items():
        coefs[j] = coefs.get(j, 0.0) + a
    sense = "VDL.MAXIMIZE" if s < 0 else "VDL.MINIMIZE"
    lines = [f"m.setObjective({expr(coefs, spec.qobj, -1.0 if s < 0 else 1.0, spec.obj_con)}, {sense})"]
    for j, (xs, ys) in spec.pwlobj.items():
        lines.append(f"m.setPWLObj(v[{j}], {nums(xs)}, {nums([s * y for y in ys])})")
    return lines


LAZY_CALLBACK = '''
def callback(model, where):
    """Adds each lazy row the new solution violates."""
    if where != VDL.Callback.MIPSOL:
        return
    for coefs, cols, sense, rhs in lazy:
        value = sum(a * model.cbGetSolution(v[j]) for a, j in zip(coefs, cols))
        if (sense != ">" and value > rhs + 1e-6) or (sense != "<" and value < rhs - 1e-6):
            row = vp.quicksum(a * v[j] for a, j in zip(coefs, cols))
            model.cbLazy(row <= rhs if sense == "<" else row >= rhs if sense == ">" else row == rhs)
'''

NOTHING_CALLBACK = '''
def callback(model, where):
    """Does nothing: only the road through the callback is taken."""
'''


def script(spec, road, doc="", time_limit=None):
    """The model and road as a script, under time_limit seconds if given;
    it ends with m optimized."""
    lines = [f'"""{doc}"""' if doc else "", "import vordalpy as vp", "from vordalpy import VDL", "",
             'env = vp.Env(params={"OutputFlag": 0})', "m = vp.Model(env=env)",
             "cols = [" + ", ".join(f"({num(c.lb)}, {num(c.ub)}, {c.vtype!r})" for c in spec.cols) + "]",
             "v = [m.addVar(lb=lb, ub=ub, vtype=t, name=f'x{j}') for j, (lb, ub, t) in enumerate(cols)]"]
    lines += [element_line(kind, d) for kind, d in spec.elems]
    lines += objective_lines(spec)
    for name, value in road["params"].items():
        lines.append(f"m.Params.{name} = {value!r}")
    if time_limit is not None:
        lines.append(f"m.Params.TimeLimit = {float(time_limit)!r}")
    if spec.lazy:
        rows = ", ".join(f"({nums(d['coefs'].values())}, {list(d['coefs'])}, {d['sense']!r}, {num(d['rhs'])})"
                         for d in spec.lazy)
        lines.append(f"lazy = [{rows}]")
        lines.append(LAZY_CALLBACK)
    elif road["callback"]:
        lines.append(NOTHING_CALLBACK)
    lines.append("m.optimize(callback)" if spec.lazy or road["callback"] else "m.optimize()")
    return "\n".join(lines) + "\n"


REPORT_TAIL = '''
names = {getattr(VDL, s): s for s in ("OPTIMAL", "INFEASIBLE", "INF_OR_UNBD", "UNBOUNDED", "NUMERIC",
                                      "TIME_LIMIT", "SUBOPTIMAL", "INTERRUPTED")}
print("status", names.get(m.Status, m.Status))
if m.SolCount:
    print("objective", m.ObjVal)
    print("x", [x.X for x in v])
'''
