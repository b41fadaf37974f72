"""Our own declarations of SCIP's C functions (lib/solve/scip/api.h) against
the pyscipopt wheel's: the Cython declarations it ships (scip.pxd) for the
signatures, and its compiled binding, driving the same library, for the
values of the enums.  A wrong width, order or value there is undefined
behaviour that no solve is sure to show."""
import importlib.util
import json
import pathlib
import re
import subprocess
import sys
import textwrap

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[1]
API = (ROOT / "lib" / "solve" / "scip" / "api.h").read_text()
SPEC = importlib.util.find_spec("pyscipopt")  # found without loading SCIP's library

pytestmark = pytest.mark.skipif(SPEC is None, reason="pyscipopt is not installed")

# api.h's names for SCIP's types, as SCIP names them.
HANDLES = {"Scip": "SCIP", "Var": "SCIP_VAR", "Cons": "SCIP_CONS", "Sol": "SCIP_SOL", "Expr": "SCIP_EXPR",
           "Eventhdlr": "SCIP_EVENTHDLR", "Event": "SCIP_EVENT", "Msghdlr": "SCIP_MESSAGEHDLR", "Nlpi": "SCIP_NLPI",
           "NlpiProblem": "SCIP_NLPIPROBLEM", "Conshdlr": "SCIP_CONSHDLR", "Sepa": "SCIP_SEPA", "Row": "SCIP_ROW",
           "Exprhdlr": "SCIP_EXPRHDLR"}
SCALARS = {"Real": "double", "SCIP_Real": "double", "Bool": "uint32", "SCIP_Bool": "uint32", "bint": "uint32",
           "Longint": "int64", "SCIP_Longint": "int64", "Retcode": "int", "SCIP_RETCODE": "int",
           "EventType": "uint64", "SCIP_EVENTTYPE": "uint64"}
# Callback types: api.h's aliases and the binding's typedef names.
CALLBACKS = {"EventExec", "EventInit", "MessageOut", "MessageFree", "ErrorPrinter", "ConsEnfoLp", "ConsEnfoPs",
             "ConsCheck", "ConsLock", "ConsFree", "SepaExecLp", "messagecallback", "errormessagecallback",
             "messagehdlrfree"}
# Where scip.pxd is not the library: it declares these counts int, while the
# library returns SCIP_Longint (a 64-bit load into rax); Cython calls through
# SCIP's own headers, so the binding never notices.
PXD_SLIPS = {"SCIPgetNSolsFound": "int64", "SCIPgetNBestSolsFound": "int64"}


def split_top(text):
    """The comma-separated parts of a parameter list, nested parentheses kept whole."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
            continue
        depth += (ch == "(") - (ch == ")")
        current += ch
    return [p.strip() for p in parts + [current] if p.strip() not in ("", "void")]


def balanced(text, start):
    """The text from `start` (just past an opening parenthesis) to its match."""
    depth, i = 1, start
    while depth:
        depth += (text[i] == "(") - (text[i] == ")")
        i += 1
    return text[start:i - 1]


def enum_types(pxd):
    return set(re.findall(r"ctypedef int (SCIP_\w+)", pxd))


def canonical(decl, enums):
    """A declared type as what crosses the call: 'double', 'uint32', 'int',
    'SCIP_VAR**', 'void*', 'fn', ...; a parameter's name is dropped."""
    if "(*" in decl or decl.startswith("SCIP_DECL_") or decl.split()[0] in CALLBACKS:
        return "fn"
    decl = re.sub(r"\bconst\b", " ", decl)
    m = re.match(r"\s*(unsigned\s+long|unsigned\s+int|long\s+long|\w+)\s*((?:\*\s*)*)", decl)
    base, stars = m.group(1), m.group(2).replace(" ", "")
    base = {"unsigned long": "uint64", "unsigned int": "uint32", "long long": "int64", "uint64_t": "uint64"}.get(
        " ".join(base.split()), base)
    base = HANDLES.get(base, SCALARS.get(base, base))
    if base in enums:
        base = "int"
    if base.endswith("DATA") or base == "SCIP_HEUR":  # passed through untouched, or null
        base = "void"
    return base + stars


def api_functions(enums):
    table = API.replace("\\\n", " ")
    found = {}
    for m in re.finditer(r"X\(\s*([^,]+?),\s*(\w+),\s*\(", table):
        found[m.group(2)] = (canonical(m.group(1), enums),
                             [canonical(p, enums) for p in split_top(balanced(table, m.end()))])
    return found


def pxd_functions(pxd, enums):
    text = re.sub(r"#[^\n]*", "", pxd)
    found = {}
    for m in re.finditer(r"^\s*((?:const\s+)?\w+[\s*]+?)(SCIP\w+)\s*\(", text, re.M):
        if m.group(1).split()[0] in ("ctypedef", "cdef"):
            continue
        params = [canonical(p, enums) for p in split_top(balanced(text, m.end()))]
        found.setdefault(m.group(2), []).append((canonical(m.group(1), enums), params))
    return found


def pxd_text():
    return (pathlib.Path(SPEC.origin).parent / "scip.pxd").read_text()


def same(ours, theirs):
    """Equal, taking api.h's void* for any pointer it passes through (a heuristic
    or an expression owner callback it leaves null)."""
    return ours == theirs or (ours == "void*" and (theirs == "fn" or theirs.endswith("*")))


def test_every_function_the_binding_declares_has_its_signature():
    pxd = pxd_text()
    enums = enum_types(pxd)
    theirs = pxd_functions(pxd, enums)
    mismatches = []
    for name, (ret, params) in api_functions(enums).items():
        if name not in theirs:
            continue
        expected_ret = PXD_SLIPS.get(name)
        fits = any((ret == expected_ret if expected_ret else same(ret, r)) and len(p) == len(params) and
                   all(same(a, b) for a, b in zip(params, p)) for r, p in theirs[name])
        if not fits:
            mismatches.append((name, ret, params, theirs[name]))
    assert mismatches == []


def test_the_table_is_read():
    """The parser sees the table's kinds of declarations (a guard for the test above)."""
    table = api_functions(enum_types(pxd_text()))
    assert table["SCIPcreateVarBasic"] == ("int", ["SCIP*", "SCIP_VAR**", "char*", "double", "double", "double", "int"])
    assert table["SCIPgetWeightsKnapsack"] == ("int64*", ["SCIP*", "SCIP_CONS*"])
    assert table["SCIPaddSolFree"][1][-1] == "uint32*"
    assert table["SCIPmessageSetErrorPrinting"] == ("void", ["fn", "void*"])


def api_enum_values():
    """api.h's enum constants as {(enum, constant): value}."""
    values = {}
    for name, body in re.findall(r"enum (\w+) : int \{([^}]*)\}", API):
        for constant, value in re.findall(r"(k\w+) = (-?\d+)", body):
            values[(name, constant)] = int(value)
    for constant, value in re.findall(r"constexpr EventType (k\w+) = (0x[0-9a-fA-F]+)", API):
        values[("EventType", constant)] = int(value, 16)
    return values


# What the wheel's binding and library say, measured in a fresh interpreter
# (importing pyscipopt loads the library).  Status, stage, parameter setting
# and event values come from the binding's constants; variable types and
# statuses, the objective sense, set partitioning kinds and bound types
# from the library, through the binding's models and ctypes.
MEASURE = textwrap.dedent("""
    import ctypes, glob, json, os, pyscipopt
    from pyscipopt import scip
    lib = ctypes.CDLL(glob.glob(os.path.join(os.path.dirname(pyscipopt.__file__), "..", "pyscipopt.libs",
                                             "libscip-*.so.*"))[0])
    p = ctypes.c_void_p
    def fn(name, ret, *args):
        f = getattr(lib, name)
        f.restype, f.argtypes = ret, list(args)
        return f
    capsule = ctypes.pythonapi.PyCapsule_GetPointer
    capsule.restype, capsule.argtypes = p, [ctypes.py_object, ctypes.c_char_p]
    def handle(m):
        return capsule(m.to_ptr(False), b"scip")
    out = {}
    for cls, enum in (("PY_SCIP_STATUS", "Status"), ("PY_SCIP_STAGE", "Stage"),
                      ("PY_SCIP_PARAMSETTING", "ParamSetting"), ("PY_SCIP_EVENTTYPE", "EventType")):
        for name, value in vars(getattr(scip, cls)).items():
            if not name.startswith("_"):
                out[enum + "." + name] = value
    var_type = fn("SCIPvarGetType", ctypes.c_int, p)
    var_status = fn("SCIPvarGetStatus", ctypes.c_int, p)
    m = pyscipopt.Model()
    m.hideOutput()
    for t in "BIC":
        v = m.addVar(vtype=t, ub=5)
        out["VarType." + v.vtype()] = var_type(v.ptr())
    for sense in ("maximize", "minimize"):
        m.setObjective(0, sense)
        out["ObjSense." + sense.upper()] = fn("SCIPgetObjsense", ctypes.c_int, p)(handle(m))
    # Every status a variable of a presolved problem can have.
    m = pyscipopt.Model()
    m.hideOutput()
    for dual in ("strong", "weak"):
        m.setParam("misc/allow%sdualreds" % dual, False)
    x = [m.addVar(lb=-10, ub=10) for _ in range(3)]
    y = [m.addVar(vtype="I", ub=10) for _ in range(3)]
    f, g = m.addVar(lb=-10, ub=10), m.addVar(lb=-30, ub=30)
    m.addCons(x[0] + x[1] + x[2] + y[0] == 1)
    m.addCons(2 * y[0] + 3 * y[1] + x[1] <= 9)
    m.addCons(y[1] - y[2] + x[2] >= -3)
    m.addCons(x[1] * x[1] + y[2] <= 20)
    m.addCons(f == 2)
    m.addCons(g == 2 * y[1] + 1)
    m.addCons(x[2] - 2 * f + g <= 4)
    m.setObjective(x[0] - x[1] + y[1] + y[2] + g)
    m.presolve()
    for v in x + y + [f, g]:
        t = m.getTransformedVar(v)
        out["VarStatus." + t.getStatus()] = var_status(t.ptr())
    m.optimize()
    for v in m.getVars(True):
        out["VarStatus." + v.getStatus()] = var_status(v.ptr())
    # Set partitioning kinds as their own creators make them; a negated binary.
    m = pyscipopt.Model()
    binaries = [m.addVar(vtype="B") for _ in range(2)]
    negated = p()
    fn("SCIPgetNegatedVar", ctypes.c_int, p, p, ctypes.POINTER(p))(handle(m), binaries[0].ptr(), ctypes.byref(negated))
    out["VarStatus.NEGATED"] = var_status(negated.value)
    members = (p * 2)(*[b.ptr() for b in binaries])
    kind = fn("SCIPgetTypeSetppc", ctypes.c_int, p, p)
    for name, creator in (("PARTITIONING", "Setpart"), ("PACKING", "Setpack"), ("COVERING", "Setcover")):
        c = p()
        fn("SCIPcreateConsBasic" + creator, ctypes.c_int, p, ctypes.POINTER(p), ctypes.c_char_p, ctypes.c_int, p)(
            handle(m), ctypes.byref(c), b"c", 2, ctypes.cast(members, p))
        out["SetppcType." + name] = kind(handle(m), c.value)
        fn("SCIPreleaseCons", ctypes.c_int, p, ctypes.POINTER(p))(handle(m), ctypes.byref(c))
    # Bound types by their meaning: max x + y over [0, 10]^2 with "x OR y
    # beyond 3" is 13 when the literals are upper bounds, 20 when lower.
    disjunction = fn("SCIPcreateConsBasicBounddisjunction", ctypes.c_int, p, ctypes.POINTER(p), ctypes.c_char_p,
                     ctypes.c_int, p, p, p)
    for t in (0, 1):
        m = pyscipopt.Model()
        m.hideOutput()
        v = [m.addVar(ub=10) for _ in range(2)]
        c = p()
        disjunction(handle(m), ctypes.byref(c), b"d", 2, ctypes.cast((p * 2)(*[u.ptr() for u in v]), p),
                    ctypes.cast((ctypes.c_int * 2)(t, t), p), ctypes.cast((ctypes.c_double * 2)(3.0, 3.0), p))
        fn("SCIPaddCons", ctypes.c_int, p, p)(handle(m), c.value)
        fn("SCIPreleaseCons", ctypes.c_int, p, ctypes.POINTER(p))(handle(m), ctypes.byref(c))
        m.setObjective(v[0] + v[1], "maximize")
        m.optimize()
        out["BoundType." + {13: "UPPER", 20: "LOWER"}[round(m.getObjVal())]] = t
    print(json.dumps(out))
""")

# api.h's constant names as the measured names: the enum's prefix dropped,
# the rest upper case.
PREFIXES = {"Status": "kStatus", "Stage": "kStage", "ParamSetting": "kSetting", "EventType": "kEvent",
            "VarStatus": "kVar", "VarType": "k", "ObjSense": "k", "SetppcType": "k", "BoundType": "k"}
# SCIP_STATUS_TERMINATE (11, a SIGTERM received) has no name in the binding.
UNMEASURED = {("Status", "kStatusTerminate")}


def test_enum_values_are_the_library_s():
    proc = subprocess.run([sys.executable, "-c", MEASURE], capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr
    measured = json.loads(proc.stdout.splitlines()[-1])
    ours = {key: value for key, value in api_enum_values().items() if key[0] in PREFIXES}
    assert {"Status", "Stage", "VarStatus", "VarType", "SetppcType", "BoundType", "EventType"} <= {e for e, _ in ours}
    wrong = {}
    for (enum, constant), value in ours.items():
        if (enum, constant) in UNMEASURED:
            continue
        name = constant[len(PREFIXES[enum]):].upper()
        if measured.get(enum + "." + name) != value:
            wrong[enum + "." + name] = (value, measured.get(enum + "." + name))
    assert wrong == {}
