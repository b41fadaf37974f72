"""The module namespace as a whole: for every source block built so far, the
names it binds in order and their kinds, and the class dictionaries with
their members in order, kinds, parameters and defaults.

The table below is the contract; the tests only walk it.  A block that lands
later gets its row here (and leaves UNBUILT_BLOCKS).  Entries wrapped in
Pending() belong to work not built yet: they are checked once they exist.
Entries wrapped in Extra() are bound by this implementation beyond the
contract, on purpose.  The native expression types keep their dictionary in
the interpreter's order, so for them only membership and kinds are checked.
"""
import functools
import importlib
import inspect
import json
import subprocess
import sys
import types
from dataclasses import dataclass
from typing import Any, Optional

import pytest

import vordalpy
from namespace_support import AUTOMATIC

NS = vars(vordalpy)


@functools.lru_cache(maxsize=None)
def startup():
    """The order of the module namespace and of every class dictionary, and
    the constant class attributes, as the import leaves them: read in a fresh
    interpreter, since other tests rebind names and set class state."""
    code = """if True:
        import json, vordalpy
        def constant(v):
            return repr(v) if v is None or type(v) in (bool, int, float, str) else None
        def ours(values):
            return [v for v in values if isinstance(v, type) and v.__module__ == "vordalpy"]
        ns = vars(vordalpy)
        classes, todo = {}, ours(ns.values())
        while todo:  # nested classes too, under their qualified names
            cls = todo.pop()
            classes[cls.__qualname__] = [(key, constant(v)) for key, v in vars(cls).items()]
            todo += ours(vars(cls).values())
        print(json.dumps({"module": list(ns), "classes": classes}))
    """
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    return json.loads(out.splitlines()[-1])


# ---- kinds of module-level names ---------------------------------------------

@dataclass
class Import:
    module: str
    attr: Optional[str] = None  # a from-import of this attribute

    def check(self, name, obj):
        expected = importlib.import_module(self.module)
        if self.attr:
            expected = getattr(expected, self.attr)
        assert obj is expected


@dataclass
class Fn:
    """A module-level function: a built-in function of one calling form."""
    form: str  # "noargs", "one" (exactly one positional) or "args" (positional and keyword)
    purpose: Any = None  # None: no docstring; True: any docstring; text: its PURPOSE line

    def check(self, name, obj):
        assert isinstance(obj, types.BuiltinFunctionType)
        assert obj.__self__ is None and obj.__module__ == "vordalpy" and obj.__name__ == name
        assert not hasattr(obj, "__code__")
        if self.purpose is None:
            assert obj.__doc__ is None
        elif self.purpose is True:
            assert obj.__doc__
        else:
            assert "\n  PURPOSE:\n    " + self.purpose + "\n" in obj.__doc__
        # Each call is refused while the arguments are parsed, before the
        # function's body could run.
        if self.form == "noargs":
            with pytest.raises(TypeError, match="takes no arguments"):
                obj(1)
        elif self.form == "one":
            with pytest.raises(TypeError, match="takes no keyword arguments"):
                obj(x=1)
            with pytest.raises(TypeError, match="exactly one argument"):
                obj()
        else:
            with pytest.raises(TypeError, match="unexpected keyword argument"):
                obj(__bogus__=1)


@dataclass
class Value:
    test: Any  # predicate on the bound object

    def check(self, name, obj):
        assert self.test(obj)


@dataclass
class Cls:
    bases: tuple
    doc: Optional[str]  # how the docstring's first line of text begins, or None for no docstring
    members: list  # (source name, member kind), in source order
    defines_eq: bool = False  # __eq__ without __hash__: the class is unhashable

    def check(self, name, obj):
        assert isinstance(obj, type)
        assert obj.__bases__ == self.bases
        assert obj.__module__ == "vordalpy" and obj.__qualname__ == name
        if self.doc is None:
            assert obj.__doc__ is None
        else:
            assert obj.__doc__.lstrip("\n").split("\n")[0].strip().startswith(self.doc)
        check_members(name, obj, self)


@dataclass
class NativeType:
    """A type written in C++ and bound by the set-up.  Besides the listed
    members it may hold only the slot wrappers the interpreter adds for the
    operators the type implements."""
    members: list  # (name, member kind)

    def check(self, name, obj):
        assert isinstance(obj, type)
        assert obj.__module__ == "vordalpy" and obj.__qualname__ == name
        ns = vars(obj)
        for member, kind in self.members:
            if isinstance(kind, Pending):
                if member not in ns:
                    continue
                kind = kind.kind
            kind.check(name + "." + member, ns[member])
        allowed = {member for member, _ in self.members} | AUTOMATIC | {"__new__"}
        assert [key for key, value in ns.items()
                if key not in allowed and type(value) is not types.WrapperDescriptorType] == []


@dataclass
class Extra:
    """Bound beyond the contract on purpose; `why` says what for."""
    kind: Any
    why: str


@dataclass
class Pending:
    """Listed by the contract but belonging to work not built yet."""
    kind: Any
    why: str


# ---- kinds of class members ----------------------------------------------------

def param_names(func):
    prefix = {inspect.Parameter.VAR_POSITIONAL: "*", inspect.Parameter.VAR_KEYWORD: "**"}
    return ", ".join(prefix.get(p.kind, "") + p.name for p in inspect.signature(func).parameters.values())


def check_function(func, qualname, params, defaults):
    assert type(func) is types.FunctionType
    assert func.__qualname__ == qualname and func.__module__ == "vordalpy"
    assert func.__globals__ is NS
    if params is not None:
        assert param_names(func) == params
    assert func.__defaults__ == defaults
    if defaults:
        assert [type(d) for d in func.__defaults__] == [type(d) for d in defaults]


@dataclass
class M:
    """A plain method."""
    params: Optional[str] = None  # None: not fixed by the contract
    defaults: Optional[tuple] = None

    def check(self, qualname, value):
        check_function(value, qualname, self.params, self.defaults)


@dataclass
class Static(M):
    def check(self, qualname, value):
        assert isinstance(value, staticmethod)
        check_function(value.__func__, qualname, self.params, self.defaults)


@dataclass
class ClassM(M):
    def check(self, qualname, value):
        assert isinstance(value, classmethod)
        check_function(value.__func__, qualname, self.params, self.defaults)


@dataclass
class Prop:
    setter: bool = False

    def check(self, qualname, value):
        assert isinstance(value, property)
        assert value.fget is not None and (value.fset is not None) == self.setter
        assert value.fdel is None


@dataclass
class Native:
    """A method of a native type: a method descriptor, or the interpreter's
    slot wrapper for a special method the type fills a slot with."""
    slot: bool = False

    def check(self, qualname, value):
        assert type(value) is (types.WrapperDescriptorType if self.slot else types.MethodDescriptorType)


@dataclass
class Attr:
    """A class attribute holding a constant; `value` is compared with the
    value right after import (see startup)."""
    value: Any

    def check(self, qualname, value):
        assert value == repr(self.value)


@dataclass
class Instance:
    cls: str
    same_as: Optional[str] = None  # bound from the same constructor call as this member

    def check(self, qualname, value):
        assert type(value) is NS[self.cls]


@dataclass
class Consts:
    """A run of `count` constant class attributes."""
    test: Any  # predicate on (name, value)
    count: int


def own_name(name, value):
    return type(value) is str and value == name


def integer(name, value):
    return type(value) is int


def scalar(name, value):
    return type(value) in (int, float, str)


def stored_name(cls, name):
    """Private member names are stored mangled with the class name."""
    if name.startswith("__") and not name.endswith("__"):
        return "_" + cls.lstrip("_") + name
    return name


def check_members(cls_name, cls, spec):
    snapshot = [(key, constant) for key, constant in startup()["classes"][cls_name] if key not in AUTOMATIC]
    constant_at_import = dict(snapshot)
    actual = [key for key, _ in snapshot]
    ns = vars(cls)
    if spec.defines_eq:
        actual.remove("__hash__")
        assert ns["__hash__"] is None
    position = 0
    for name, kind in spec.members:
        if isinstance(kind, Consts):
            run = actual[position:position + kind.count]
            assert len(run) == kind.count and all(kind.test(k, ns[k]) for k in run), run
            position += kind.count
            continue
        if isinstance(kind, Pending):
            if stored_name(cls_name, name) not in ns:
                continue
            kind = kind.kind
        if isinstance(kind, Extra):
            kind = kind.kind
        key = stored_name(cls_name, name)
        assert actual[position:position + 1] == [key], f"{cls_name}: expected {key} at {position}"
        qualname = cls_name + "." + (key if isinstance(kind, Cls) else name)
        kind.check(qualname, constant_at_import[key] if isinstance(kind, Attr) else ns[key])
        if isinstance(kind, Instance) and kind.same_as:
            assert ns[key] is ns[kind.same_as]
        position += 1
    assert actual[position:] == [], f"{cls_name}: members beyond the contract"
    functions = [v for v in ns.values() if isinstance(v, (types.FunctionType, staticmethod, classmethod))]
    assert len({id(f) for f in functions}) == len(functions), "no member is an alias of another"


# ---- the table ---------------------------------------------------------------

def plain(*names):
    return [(name, M()) for name in names]


def methods(*pairs):
    return [(name, M(params)) for name, params in pairs]


def pending(why, *rows):
    """Rows of work not built yet; a bare name stands for a plain method."""
    return [(row, Pending(M(), why)) if isinstance(row, str) else (row[0], Pending(row[1], why)) for row in rows]


def is_empty_dict(value):
    return type(value) is dict and not value


def is_dict(value):
    # Emptiness right after import is checked in a fresh interpreter by the
    # constants tests: solves with callbacks leave keys behind.
    return type(value) is dict


def is_none(value):
    return value is None


def same_object(name):
    """An alias: the very object bound to `name`."""
    return Value(lambda value: value is NS[name])


def genexpr_class(init_params):
    return Cls((vordalpy.GenExpr,), None, methods(("__init__", init_params), ("__repr__", "self"),
                                                  ("_addAsConstr", "self, model, resvar, name")))


EXPR_OPERATORS = "the operators of the scalar expressions"

# The members both native expression types have.
NATIVE_COMMON = [
    ("__init__", Native(slot=True)), ("__repr__", Native(slot=True)), ("__str__", Native(slot=True)),
    ("__hash__", Value(is_none)),
    *pending(EXPR_OPERATORS, *[(name, Native()) for name in ("__radd__", "__rsub__", "__rmul__")]),
    ("__reduce__", Native()), ("__setstate__", Native()),
]

# The four element handles other than Var share one member list.
ELEMENT_MEMBERS = [
    *plain("__init__", "__dir__", "__cindex__", "__repr__"),
    ("_typename", Prop()), ("_typeenum", Prop()),
    *plain("__getattr__", "__setattr__", "getAttr", "setAttr", "prefetchAttr"),
]

GENCONSTR_KINDS = ("Max", "Min", "Abs", "And", "Or", "Norm", "Indicator", "PWL", "Poly", "Exp", "ExpA", "Log",
                   "LogA", "Pow", "Logistic", "Sin", "Cos", "Tan")
FUNCTION_CONSTR = M("self, xvar, yvar, name, options", ("", ""))
FUNCTION_CONSTR_A = M("self, xvar, yvar, a, name, options", ("", ""))
ROW = M("self, lhs, sense, rhs, name", (None, None, ""))

def matrix_constr_members(arrayname, countname, listname):
    """MConstr and MQConstr: the same members, three names apart."""
    return [
        ("__init__", M("self, " + arrayname)),
        *plain("__dir__", "__repr__", "__getitem__", "__getattr__", "__setattr__", "item", "_idxarr", countname,
               "tolist"),
        ("_fromlist", ClassM("cls, " + listname)),
        *plain("getAttr", "setAttr", "prefetchAttr"),
        ("shape", Prop()), ("size", Prop()), ("ndim", Prop()), ("_typename", Prop()), ("_typeenum", Prop()),
    ]


MVAR_ARITHMETIC = "the arithmetic of matrix variables"
BUILDING = "model building"
QUERIES = "model queries"
SOLVING = "optimization and its results"
CALLBACKS = "callbacks during a solve"
DERIVED = "derived models"
FILES = "reading and writing files"
PARAMS = "parameters of a model"
MESSAGES = "messages and display"

MODEL_MEMBERS = [
    ("__init__", M("self, name, env, cmodel", ("", None, None))),
    *plain("__dir__", "__del__", "dispose"),
    ("__detach", Extra(M("self"), "what dispose does after the library model is freed, also when it was freed before")),
    ("_typename", Prop()), ("_typeenum", Prop()),
    *plain("close", "__enter__", "__exit__", "__repr__"),
    *pending(BUILDING, ("__indexname", Static("name, index"))),
    *pending("the general expressions", ("__genexpr_key", Static("x"))),
    *pending(BUILDING, ("__listify", Cls((object,), None, [
        ("__init__", M("self, *indexes, **kwargs")), ("flatten", M("self, x")),
        ("listify", M("self, arg, default"))]))),
    *pending(MESSAGES, ("_splitlongmessage", M("self, longstring, sep, length", (" ", 90))),
             ("display", M("self, obj", (None,)))),
    *plain("__getattr__", "__setattr__"),
    ("__setup", M("self, empty", (False,))),
    *plain("__getVar", "__getConstr", "__getSOS", "__getQConstr", "__getGenConstr", "_owns", "__isAttrAvailable",
           "getVars", "getConstrs", "getJSONSolution", "getSOSs", "getQConstrs", "getGenConstrs", "getVarByName",
           "getConstrByName"),
    *pending(SOLVING, "getConcurrentEnv", "discardConcurrentEnvs", "getMultiobjEnv", "discardMultiobjEnvs",
             ("optimize", M("self, callback", (None,))), "optimizeBatch",
             ("computeIIS", M("self, callback", (None,))), "tune", "getTuneResult"),
    *plain("remove", "_removeone"),
    *pending(SOLVING, ("reset", M("self, clearall", (0,)))),
    ("update", M()),
    *pending(DERIVED, "copy"),
    *pending(FILES, "write"),
    *pending(PARAMS, "getParamInfo"),
    ("setObjective", M("self, expr, sense", (None,))),
    ("__linearrow", Extra(M("self, linear"), "the one element of a matrix linear expression as matrix data")),
    ("setObjectiveN", M("self, expr, index, priority, weight, abstol, reltol, name", (0, 1.0, 1e-06, 0.0, ""))),
    ("getObjective", M("self, index", (None,))),
    ("setPWLObj", M("self, var, x, y")),
    ("getPWLObj", M("self, var")),
    *pending(PARAMS, "setParam", "fixTuneParam", "resetParams"),
    *pending(FILES, "read"),
    ("getAttr", M("self, attrname, objs", (None,))),
    ("setAttr", M("self, attrname, arg1, arg2", (None,))),
    ("prefetchAttr", M()),
    *pending(MESSAGES, "message"),
    *methods(*[(name, "self") for name in ("relax", "fixed", "presolve", "dualize", "feasibility", "linearize",
                                             "singleScenarioModel")],
             ("__feasrelax", "self, relaxobjtype, minrelax, vlen, clen, vars, lbpen, ubpen, constrs, rhspen"),
             ("feasRelaxS", "self, relaxobjtype, minrelax, vrelax, crelax"),
             ("feasRelax", "self, relaxobjtype, minrelax, vars, lbpen, ubpen, constrs, rhspen")),
    *pending(QUERIES, ("printAttr", M("self, attrname, filter", ("*",))), "_getConstrName", "printQuality",
             "printStats"),
    *pending(BUILDING, ("addVar", M("self, lb, ub, obj, vtype, name, column", (0.0, 1e100, 0.0, "C", "", None))),
             ("addVars", M("self, *indexes, **kwargs"))),
    ("addMVar", M("self, shape, lb, ub, obj, vtype, name", (None,) * 5)),
    *pending(BUILDING, ("addLConstr", ROW), "__addConstr"),
    ("_addNDConstr", M("self, ndle, sense, name")),
    ("_addNDQConstr", M("self, ndqe, sense, name")),
    *pending(BUILDING, ("addConstr", ROW), ("addQConstr", ROW),
             ("addRange", M("self, expr, lower, upper, name", ("",))),
             ("addConstrs", M("self, constrs, name", ("",)))),
    ("_createX", M("self, x")),
    ("_nd_indexed_names", Static("prefix, shape")),
    ("addMConstr", M("self, A, x, sense, b, name", ("",))),
    ("addMQConstr", M("self, Q, c, sense, rhs, xQ_L, xQ_R, xc, name", (None, None, None, ""))),
    *plain("getA", "getQ"),
    ("_v811_setMObjective", M("self, Q, c")),
    ("setMObjective", M("self, Q, c, constant, xQ_L, xQ_R, xc, sense", (None,) * 4)),
    ("__matrixterms", Extra(M("self, Q, c, xQ_L, xQ_R, xc"),
                            "the checked linear and quadratic parts of setMObjective and addMQConstr")),
    ("__objectivevector", Extra(M("self, x"), "a one-dimensional variable vector of an objective, of this model")),
    ("addSOS", M("self, type, vars, wts", (None,))),
    *pending(BUILDING, ("addGenConstrMax", M("self, resvar, vars, constant, name", (None, ""))),
             ("addGenConstrMin", M("self, resvar, vars, constant, name", (None, ""))),
             ("addGenConstrAbs", M("self, resvar, argvar, name", ("",))),
             ("addGenConstrAnd", M("self, resvar, vars, name", ("",))),
             ("addGenConstrOr", M("self, resvar, vars, name", ("",))),
             ("addGenConstrNorm", M("self, resvar, vars, which, name", ("",))),
             ("addGenConstrIndicator", M("self, binvar, binval, lhs, sense, rhs, name", (None, None, "")))),
    ("addGenConstrPWL", M("self, xvar, yvar, xpts, ypts, name", ("",))),
    ("addGenConstrPoly", M("self, xvar, yvar, p, name, options", ("", ""))),
    ("addGenConstrExp", FUNCTION_CONSTR), ("addGenConstrLogistic", FUNCTION_CONSTR),
    ("addGenConstrExpA", FUNCTION_CONSTR_A), ("addGenConstrLog", FUNCTION_CONSTR),
    ("addGenConstrLogA", FUNCTION_CONSTR_A), ("addGenConstrPow", FUNCTION_CONSTR_A),
    ("addGenConstrSin", FUNCTION_CONSTR), ("addGenConstrCos", FUNCTION_CONSTR),
    ("addGenConstrTan", FUNCTION_CONSTR),
    *pending(QUERIES, "getCoeff"),
    *pending(BUILDING, "chgCoeff"),
    *pending(QUERIES, "getCol", "getRow", "getSOS", "getQCRow"),
    ("__genconstrdata", Extra(M("self, kind, genconstr"), "a general constraint's data, its position checked first")),
    *pending(QUERIES, *["getGenConstr" + kind for kind in GENCONSTR_KINDS]),
    *pending(CALLBACKS, "terminate", "cbProceed", "cbStopOneMultiObj", "cbGet",
             ("_map_coldata_to_vars", Static("coldata, v, dtype", (None,))),
             "cbGetNodeRel", "cbGetSolution", "cbSetSolution", "cbUseSolution",
             ("cbCut", M("self, lhs, sense, rhs", (None, None))), ("cbLazy", M("self, lhs, sense, rhs", (None, None))),
             "__cbCutOrLazy"),
    ("__getupdatemode", M()),
]


# Bound by the set-up before the first block, and by the tail after the last.
SETUP = [
    ("__capi__", Value(lambda v: type(v) is dict)),
    ("LinExpr", NativeType([
        *NATIVE_COMMON,
        *[(name, Native()) for name in ("_flatten", "_is_nested", "_dbgprint", "clear", "copy", "add", "addConstant",
                                        "addTerms", "_mul", "remove", "_normalize", "size", "getConstant",
                                        "getCoeff", "getVar", "getValue", "_asprettystring")],
    ])),
    ("QuadExpr", NativeType([
        *NATIVE_COMMON,
        ("__doc__", Value(is_none)),
        *[(name, Native()) for name in ("_flatten", "_normalize", "add", "addConstant", "addTerms", "_mul", "remove",
                                        "clear", "copy", "size", "getLinExpr", "getCoeff", "getVar1", "getVar2",
                                        "getValue", "_asprettystring")],
    ])),
    ("_bridge", Extra(Value(lambda v: v is not None), "the private bridge through which the blocks reach the library")),
]

TAIL = [
    ("__pyx_unpickle_LinExpr", Fn("args", True)),
    ("__pyx_unpickle_QuadExpr", Fn("args", True)),
    ("__test__", Value(is_empty_dict)),
]

BLOCKS = {
    "extern": [
        ("os", Import("os")),
        ("__stringtobytes", Fn("one")),
        ("__bytestostring", Fn("one")),
        ("__filenametobytes", Extra(Fn("one"), "file names to the library, refusing an embedded NUL")),
    ],
    "env": [
        ("Env", Cls((object,), "Vordal environment object.  Methods on this object are:", [
            ("__init__", M("self, logfilename, empty, params, cenv, isDefault", ("", False, None, None, False))),
            *plain("__del__", "__repr__", "__enter__", "__exit__", "_paramlist", "_message", "_getParamInfo",
                   "_getCommStats", "__setone", "setParam", "fixTuneParam", "resetParams", "readParams",
                   "writeParams", "start", "dispose", "close"),
        ])),
        ("__resolveparam", Extra(Fn("args"), "resolves the one parameter that setParam and fixTuneParam name")),
    ],
    "var": [
        ("Var", Cls((object,), "Vordal variable object.  Variables have a number of attributes.", [
            *plain("__init__", "__dir__", "__hash__", "__cindex__", "_safename", "__repr__", "__numcols__"),
            ("_typename", Prop()), ("_typeenum", Prop()),
            *plain("__getattr__", "__setattr__", "getAttr", "setAttr", "prefetchAttr"),
            ("index", Prop()),
            ("sameAs", M()),
            *methods(("__le__", "self, rhs"), ("__ge__", "self, rhs"), ("__eq__", "self, rhs"),
                     ("__ne__", "self, rhs"), ("__add__", "self, expr"), ("__radd__", "self, expr"),
                     ("__iadd__", "self, expr"), ("__sub__", "self, expr"), ("__rsub__", "self, expr"),
                     ("__isub__", "self, expr"), ("__mul__", "self, expr"), ("__rmul__", "self, expr"),
                     ("__imul__", "self, expr"), ("__div__", "self, constant"), ("__truediv__", "self, constant"),
                     ("__neg__", "self"), ("__pow__", "self, exponent")),
        ])),
    ],
    "constr": [
        ("Constr", Cls((object,), "Vordal constraint object.  Constraints have a number of attributes.", [
            *plain("__init__", "__dir__", "__cindex__", "__repr__", "__numrows__"),
            ("_typename", Prop()), ("_typeenum", Prop()),
            *plain("__getattr__", "__setattr__", "getAttr", "setAttr", "prefetchAttr"),
            ("index", Prop()),
            ("sameAs", M()),
        ])),
    ],
    "sos": [
        ("SOS", Cls((object,), "Vordal SOS object.  The most commonly used attribute of an SOS", ELEMENT_MEMBERS)),
    ],
    "qconstr": [
        ("QConstr", Cls((object,), "Vordal quadratic constraint object. Quadratic constraints have a",
                        ELEMENT_MEMBERS)),
    ],
    "genconstr": [
        ("GenConstr", Cls((object,), "Vordal GenConstr object.  GenConstr objects have several attributes.",
                          ELEMENT_MEMBERS)),
    ],
    "tempconstr": [
        ("TempConstr", Cls((object,), "Vordal temporary constraint object.  Objects of this class are created",
                           methods(("__init__", "self, lhs, sense, rhs"), ("__repr__", "self"),
                                   ("__rshift__", "self, other"), ("__le__", "self, rhs"), ("__ge__", "self, rhs"),
                                   ("__bool__", "self"), ("__nonzero__", "self")))),
    ],
    "linexpr": [
        ("math", Import("math")),
    ],
    "quadexpr": [
        ("math", Import("math")),
    ],
    "mvar": [
        ("MVar", Cls((object,), "Matrix variable handle, acting as an array of Var objects.", [
            ("__array_priority__", Attr(100)),
            *plain("__init__", "__dir__", "__repr__", "copy", "tolist"),
            ("fromlist", Static("varlist")), ("fromvar", Static("var")),
            ("transpose", M("self")), ("T", Prop()),
            ("reshape", M("self, *shape, order")),
            *plain("__getitem__", "item"),
            ("_typename", Prop()), ("_typeenum", Prop()),
            *plain("__getattr__", "__setattr__"),
            ("__mul__", M("self, other")),
            ("__pow__", M("self, other")),
            *methods(*[(name, "self, other") for name in ("__matmul__", "__add__", "__radd__", "__sub__", "__rsub__",
                                                          "__rmul__", "__rmatmul__")]),
            ("__neg__", M("self")), ("__pos__", M("self")), ("__truediv__", M("self, other")),
            ("_squeeze", M("self, axis", (None,))),
            ("_toexpr", M("self")),
            ("_idxarr", M("self")),
            ("sum", M("self, axis", (None,))),
            ("diagonal", M("self, offset, axis1, axis2", (0, 0, 1))),
            ("_indexed_data", M("self, a, dtype")),
            *plain("getAttr", "setAttr", "prefetchAttr"),
            ("shape", Prop()), ("ndim", Prop()), ("size", Prop()),
            *methods(("__le__", "self, rhs"), ("__ge__", "self, rhs"), ("__eq__", "self, rhs"), ("__ne__", "self, rhs")),
        ], defines_eq=True)),
    ],
    "mlinexpr": [
        ("MLinExpr", Cls((object,), "Matrix linear expression handle, acting as an array of LinExpr objects.", [
            ("__array_priority__", Attr(100)), ("_keep_compact", Attr(1)),
            ("__init__", M("self, wraponly, matmulparts, b", (None,) * 3)),
            ("_is_compact", Prop()), ("_allows_compact", Static("shape")),
            ("zeros", ClassM("cls, shape")), ("_zeros_full", ClassM("cls, shape")),
            *plain("_concat_matmulparts", "_extract_Axb", "_convert_to_full", "_to_full"),
            ("_from_compact_affine_expr", ClassM("cls, x_left, A, x_right, b", (None,) * 4)),
            ("__compact_part", Extra(Static("A, x, side, broadcast_axis"),
                                     "a matmul part from a matrix and a variable vector of either side")),
            ("_add_matmul_part", M("self, A, x")),
            *[(name, ClassM("cls, A, x")) for name in ("_from_matmul_right",)],
            ("_from_matmul_left", ClassM("cls, x, A")),
            ("_from_matmul_right_ndarray", ClassM("cls, A, x")), ("_from_matmul_right_spmatrix", ClassM("cls, A, x")),
            ("_from_matmul_left_ndarray", ClassM("cls, x, A")), ("_from_matmul_left_spmatrix", ClassM("cls, x, A")),
            ("__product_terms", Extra(Static("dense, sparse, vararr"),
                                      "the element expressions of a dense or sparse matrix times a variable array")),
            ("_from_mvar", ClassM("cls, fromobj, force_full", (False,))),
            ("_from_mvar_compact", ClassM("cls, x")), ("_from_mvar_full", ClassM("cls, fromobj")),
            ("_from_var", ClassM("cls, fromobj")), ("_from_linexpr", ClassM("cls, fromobj")),
            ("_from_linexprs", ClassM("cls, les")),
            ("__repr__", M("self")),
            ("ndim", Prop()), ("shape", Prop()), ("size", Prop()), ("_leading_adim", Prop()),
            ("item", M("self")),
            *plain("__getitem__", "__setitem__", "_setitem_linexpr", "_setitem_mlinexpr", "_setitem_iaddable"),
            ("__selection", Extra(M("self, obj"), "the selected elements as an array, an empty selection refused")),
            ("__as_constants", Extra(Static("values, shape"), "values checked and broadcast before any change")),
            *plain("__add__"),
            ("__copy_plus", Extra(M("self, other"), "a copy with the operand added in place")),
            ("__quadratic_plus", Extra(M("self, other"), "the sum with a QuadExpr, as a new MQuadExpr")),
            *plain("_add_compact_mlinexpr", "_add_compact_mlinexpr_compact", "_add_full_mlinexpr",
                   "_add_full_ndarray"),
            ("__broadcast_copy", Extra(M("self, shape"), "new elements of a broadcast sum, before the addition")),
            ("__wrap_sum", Extra(Static("total"), "an object-array sum wrapped as a full expression")),
            ("__radd__", M("self, other")),
            *plain("__iadd__", "_iadd_compact_mlinexpr_compact"),
            ("__append_part", Extra(M("self, A, x"), "a part appended unless the expression has no elements")),
            *plain("_iadd_compact_var", "_iadd_compact_linexpr", "_iadd_compact_mlinexpr", "_iadd_full_scalar",
                   "_iadd_full_ndarray", "_iadd_full_mlinexpr", "__sub__", "__rsub__", "__isub__", "__itruediv__",
                   "__truediv__"),
            ("__reciprocal", Extra(Static("other"), "the reciprocal of a divisor both divisions accept")),
            *plain("__imul__", "_imul_compact_scalar"),
            ("__scale_part", Extra(M("self, factors"), "a scaled copy of the part matrix, never changed in place")),
            *plain("_imul_compact_ndarray", "_imul_compact_spmatrix", "_imul_full_spmatrix", "_imul_scalar",
                   "_imul_ndarray", "__mul__", "_mul_compact_ndarray", "_mul_ndarray_numpy"),
            ("__product_factor", Extra(Static("other"), "a variable or expression factor in matrix form")),
            *plain("_mul_full_mlinexpr_mvar"),
            ("__rmul__", M("self, other")),
            ("_split_lin_quad", Static("mixarr")),
            *plain("__matmul__", "_matmul_compact_spmatrix_or_ndarray"),
            ("__compact_product", Extra(M("self, M, shape_prod, const_product, reflected"),
                                        "the compact matrix product of either side")),
            *plain("_matmul_full_spmatrix_or_ndarray"),
            ("__warn_if_large", Extra(Static("dims"), "the size warning of the full matrix products")),
            ("__dense", Extra(Static("matrix"), "a sparse operand densified")),
            ("__full_product", Extra(Static("learr, matrix, reflected"), "the full matrix product of either side")),
            ("_matmul_compact_mvar", M("self, y")),
            ("__compact_mvar_product", Extra(M("self, y, reflected"),
                                             "the compact product with a matrix variable of either side")),
            ("_matmul_full_mvar", M("self, y")),
            ("__split_products", Extra(Static("products"),
                                       "element products split into a quadratic expression's two parts")),
            ("_matmul_compact_mlinexpr", M("self, ndle")), ("_matmul_compact_mlinexpr_compact", M("self, ndle")),
            ("_matmul_full_mlinexpr", M("self, ndle")),
            *plain("__rmatmul__", "_rmatmul_compact_spmatrix_or_ndarray", "_rmatmul_full_spmatrix_or_ndarray"),
            ("_rmatmul_full_mvar", M("self, y")), ("_rmatmul_compact_mvar", M("self, y")),
            *plain("__pos__", "__neg__", "__le__", "__ge__", "__eq__", "__ne__", "clear", "_clear_compact",
                   "_clear_full", "getConstant", "copy", "_copy_compact", "_copy_full", "_flatten", "_normalize"),
            ("__each", Extra(M("self, op"), "one in-place operation on every element of the full state")),
            ("sum", M("self, axis", (None,))),
            ("getValue", M("self")),
        ], defines_eq=True)),
    ],
    "mquadexpr": [
        ("MQuadExpr", Cls((object,), "Matrix quadratic expression handle, acting as an array of QuadExpr objects.", [
            ("__array_priority__", Attr(100)), ("_keep_compact", Attr(1)),
            ("__init__", M("self, qearr, quadparts, ndle", (None,) * 3)),
            ("__repr__", M("self")),
            ("shape", Prop()), ("ndim", Prop()), ("size", Prop()), ("_is_compact", Prop()),
            ("_allows_compact", Static("shape")),
            ("item", M("self")),
            ("_add_quadpart", M("self, x, Q, y")),
            *plain("_concat_quadparts", "_extract_xQy", "_extract_quadexpr", "_to_full", "_convert_to_full"),
            ("zeros", ClassM("cls, shape")), ("_zeros_full", ClassM("cls, shape")),
            ("_from_mvar_times_mvar", ClassM("cls, mvar_left, mvar_right, force_full", (False,))),
            ("_from_quad_expr", ClassM("cls, qe")),
            ("_from_quadfun", ClassM("cls, x, Q, y, c, z, d", (None,) * 3)),
            ("_from_quadfun_compact", ClassM("cls, x, Q, y, ndle")),
            ("_from_quadfun_full", ClassM("cls, x, Q, y, ndle")),
            ("_from_mlinexpr", ClassM("cls, ndle, force_full", (False,))),
            ("__copies", Extra(Static("qearr, shape"), "new element copies broadcast to a shape")),
            ("__getitem__", M("self, obj")), ("__setitem__", M("self, obj, value")),
            ("_setitem_linear", M("self, obj, value")), ("_setitem_mquadexpr", M("self, obj, value")),
            *plain("copy", "_copy_compact", "_copy_quadparts", "_copy_full", "_normalize", "_flatten"),
            ("sum", M("self, axis", (None,))),
            ("__iadd__", M("self, other")),
            ("__compact_branch", Extra(M("self"), "the state test of the operators, converting when not compact")),
            *methods(*[(name, "self, other") for name in (
                "_iadd_compact_mquadexpr", "_iadd_full_mquadexpr", "__add__", "_add_full_mlinexpr",
                "_add_compact_mquadexpr", "_add_full_mquadexpr", "_add_compact_mlinexpr", "__radd__", "__sub__",
                "__rsub__", "__isub__", "__itruediv__", "__truediv__")]),
            ("__reciprocal", Extra(Static("other"), "the reciprocal of a divisor both divisions accept")),
            ("__imul__", M("self, other")),
            ("__finite_scalar", Extra(Static("other"), "a scalar multiplier refused when not finite")),
            ("__finite_factors", Extra(Static("other, shape"), "array multipliers refused when not finite")),
            *methods(*[(name, "self, other") for name in (
                "_imul_compact_scalar", "_imul_compact_ndarray", "_imul_full_scalar", "_imul_full_ndarray",
                "__mul__", "__rmul__", "_mul_compact_ndarray", "_mul_full_ndarray", "__matmul__",
                "_matmul_compact_ndarray_or_spmatrix")]),
            ("__scaled_compact", Extra(M("self, other, ndle"), "the compact matrix product of either side")),
            ("_matmul_full_ndarray_or_spmatrix", M("self, other")),
            ("__dense", Extra(Static("matrix"), "a sparse operand densified")),
            ("__full_product", Extra(Static("qearr, ndle"), "the full matrix product of either side")),
            *methods(*[(name, "self, other") for name in (
                "__rmatmul__", "_rmatmul_compact_ndarray_or_spmatrix", "_rmatmul_full_ndarray_or_spmatrix")]),
            *plain("getValue", "_getConstant", "clear"),
            ("_clear_quad_array", Static("qearr")),
            *methods(("__le__", "self, rhs"), ("__ge__", "self, rhs"), ("__eq__", "self, rhs"), ("__ne__", "self, rhs")),
            *plain("__pos__", "__neg__"),
        ], defines_eq=True)),
    ],
    "mconstr": [
        ("MConstr", Cls((object,), "Matrix constraint handle, acting as an array of Constr objects.",
                        matrix_constr_members("constrarr", "_numrows", "constrlist"))),
    ],
    "mqconstr": [
        ("MQConstr", Cls((object,), "Matrix quadratic constraint handle, acting as an array of QConstr objects.",
                         matrix_constr_members("qconstrarr", "_numqconstrs", "qconstrlist"))),
    ],
    "util": [
        ("__isscalar", Fn("one")),
        ("__constantterm", Extra(Fn("args", None), "what a number or an array adds to a matrix variable's constants")),
        ("__simpleexpr", Fn("one")),
        *[(name, Fn("args"))
          for name in ("_axis_to_axeslist", "_matmul_shape", "_broadcast_shapes", "_extract_varlike_cindex",
                       "_extract_constrlike_cindex", "_all_refs_match")],
        *[(name, Extra(Fn(form, None), why)) for name, form, why in (
            ("__indexarray", "args", "the index codes of a matrix handle's elements, checked against a model"),
            ("__matrixgetattr", "args", "getAttr of the three matrix handles"),
            ("__matrixvalues", "args", "the value list of a matrix handle's bulk attribute write"),
            ("__matrixsetattr", "args", "setAttr of the three matrix handles"),
            ("__matrixdir", "one", "__dir__ of the three matrix handles"),
            ("__constrarrayrepr", "args", "the text form of MConstr and MQConstr"),
            ("__sumalong", "args", "the sums of MVar and MLinExpr over chosen axes"),
            ("__refuse_zero_size", "one", "NumPy's refusal of an element loop over an array without elements"),
            ("__sumgroups", "args", "the result element each element of a sum over chosen axes adds to"),
            ("__linexprrows", "one", "the elements of a full MLinExpr read as one sparse matrix"),
            ("__variable_values", "one", "solution values of variables, each read in its own model"),
            ("__scaledvars", "args", "a matrix variable times a numeric array, one LinExpr per element"),
            ("__zerodarray", "one", "one element as a 0-D object array"),
            ("__flatelements", "one", "the elements of an object array in C order for the element kernels"),
            ("__mvarsum", "args", "the sum or difference of two matrix variables of one shape"))],
    ],
    "sparse": [
        ("__Sparse", Extra(Cls((object,), "What the two sparse matrices share", [
            ("ndim", Attr(2)), ("__array_ufunc__", Attr(None)), ("nnz", Prop()), ("dtype", Prop()),
        ]), "the base of the part matrices below")),
        ("__Csr", Extra(Cls((NS["__Sparse"],), "A CSR matrix of float64 values", [
            ("__init__", M("self, data, indices, indptr, shape")), ("nnz", Prop()), ("has_sorted_indices", Prop()),
            *plain("sort_indices", "rows", "copy", "toarray", "tocoo"),
            *methods(("__matmul__", "self, other"), ("__rmatmul__", "self, other")),
        ]), "a compact expression's linear part matrix, held in NumPy arrays without SciPy")),
        ("__Coo", Extra(Cls((NS["__Sparse"],), "A COO matrix of float64 values", [
            ("__init__", M("self, data, row, col, shape")), *plain("copy", "toarray"), ("__rmatmul__", M("self, other")),
        ]), "a compact expression's quadratic part matrix, held in NumPy arrays without SciPy")),
        *[(name, Extra(Fn(form, None), why)) for name, form, why in (
            ("__is_scipy_sparse", "one", "whether an object is a SciPy sparse matrix, without loading SciPy"),
            ("__csr", "args", "a CSR matrix of arrays the matrix layer built"),
            ("__csr_of_dense", "one", "the CSR matrix of a dense array's nonzero entries"),
            ("__csr_of_matrix", "one", "any other matrix as SciPy converts it to CSR"),
            ("__as_part", "one", "a compact expression's part matrix of a dense array or any matrix"),
            ("__scipy_csr", "one", "SciPy's CSR matrix of the same arrays"),
            ("__csr_identity", "one", "the identity as a CSR matrix"),
            ("__csr_diagonal", "args", "a number times the identity as a CSR matrix"),
            ("__as_csr", "one", "a matrix as a float64 CSR matrix, read as it is where it is one already"),
            ("__csr_hstack", "one", "CSR matrices of one row count side by side"),
            ("__csr_repeat_row", "args", "a one-row CSR matrix repeated"),
            ("__csr_kron", "args", "the Kronecker product of a dense matrix and a CSR matrix"),
            ("__csr_gram", "args", "the product A1' A2 of two CSR matrices as a COO matrix"),
            ("__coo_of", "one", "a quadratic part's matrix as a COO matrix"),
            ("__coo_block_diag", "one", "COO matrices on a block diagonal"))],
    ],
    "column": [
        ("Column", Cls((object,), "Column class.  Columns consist of a set of coefficient, constraint", [
            ("__init__", M("self, coeffs, constrs", (None, None))),
            *plain("__repr__", "_normalize", "addTerms", "size", "getCoeff", "getConstr", "remove", "clear",
                   "copy"),
        ])),
    ],
    "model": [
        *[(name, Import(name)) for name in ("types", "gc", "itertools", "re", "dis", "numbers")],
        ("VDLStringIO", Import("io", "StringIO")),
        ("Model", Cls((object,), "Vordal model object.  Commonly used methods on this object are:", MODEL_MEMBERS)),
    ],
    "genexpr": [
        ("_special_gcargs_concat", Fn("args", None)),
        ("GenExpr", Cls((object,), "General expression class.  Used by General constraints.",
                        methods(("__ne__", "self, other"), ("__eq__", "self, other")), defines_eq=True)),
        ("GenExprAbs", genexpr_class("self, argvar")), ("abs_", Fn("one", True)),
        ("GenExprAnd", genexpr_class("self, argvars")), ("and_", Fn("args", True)), ("all_", same_object("and_")),
        ("GenExprOr", genexpr_class("self, argvars")), ("or_", Fn("args", True)), ("any_", same_object("or_")),
        ("GenExprMax", genexpr_class("self, argvars, constant")), ("max_", Fn("args", True)),
        ("GenExprMin", genexpr_class("self, argvars, constant")), ("min_", Fn("args", True)),
        ("GenExprNorm", genexpr_class("self, argvars, which")), ("norm", Fn("args", True)),
    ],
    "multidict": [
        ("multidict", Fn("one", "Split a single dictionary into multiple dictionaries.")),
    ],
    "attrconst": [
        ("AttrConstClass", Cls((object,), "Attributes are used throughout the Vordal interface to query and", [
            ("__setattr__", M("self, name, value")),
            ("attribute names", Consts(own_name, 179)),
        ])),
    ],
    "attrutil": [
        ("__geterrormsg", Fn("one", None)),
        *[(name, Pending(Fn("args", None), "the typed attribute layer"))
          for name in ("__getattrinfo", "__getattr", "__gettypedattrlist", "__setattr",
                       "__settypedattrlist", "__prefetchattr")],
    ],
    "param": [
        ("ParamClass", Cls((object,), "Vordal parameters are used to control the optimization process.",
                           plain("__init__", "__repr__", "__dir__", "__getattr__", "__setattr__",
                                 "_getChangeList"))),
    ],
    "paramconst": [
        ("ParamConstClass", Cls((object,),
                                "Vordal parameters are used to control the optimization process.  They all", [
            ("__setattr__", M("self, name, value")),
            ("parameter names", Consts(own_name, 170)),
        ])),
    ],
    "exception": [
        ("VordalError", Cls((Exception,), "Vordal exception class", [
            ("_get_message", M("self")),
            ("_set_message", M("self, message")),
            ("message", Prop(setter=True)),
            ("__init__", M("self, errno, argument")),
            ("__str__", M("self")),
        ])),
    ],
    "callback": [
        ("__modelmap", Value(is_dict)),
        ("CallbackClass", Cls((object,), "Callbacks are user methods that are called by the Vordal solver", [
            ("codes", Consts(integer, 64)),
            ("__init__", M("self, model, function")),
            ("callback", M("self, model, cbdata, where")),
            ("_solnow", M("self")),
        ])),
        *[(name, Extra(Fn(form, None), why)) for name, form, why in (
            ("__solvewithcallback", "args", "the one protocol of optimize and computeIIS"),
            ("__busycall", "args", "tuning and batch submission with the model marked busy"),
            ("__solveenv", "args", "getConcurrentEnv and getMultiobjEnv"),
            ("__dropsolveenvs", "one", "invalidates the Env objects of dropped per-solve environments"),
            ("__cbstate", "one", "the callback state, or one of no event outside a solve"),
            ("__cbcolumns", "args", "the variable check of the callback methods"),
            ("__cbcoldata", "args", "the vector fetch of cbGetNodeRel and cbGetSolution"),
            ("__cbwhere", "args", "the where test of the callback actions"),
            ("__cbrow", "args", "the row of cbCut and cbLazy"))],
    ],
    "batch": [
        ("sys", Import("sys")),
        ("Batch", Cls((object,), "Vordal batch object. Commonly used methods on this object are:", [
            ("__init__", M("self, batchID, env", (None,))),
            ("__getattr__", M("self, name")),
            ("__setattr__", M("self, name, value")),
            *methods(("__del__", "self"), ("dispose", "self"), ("close", "self"), ("__enter__", "self")),
            ("__exit__", M("self, exc_type, exc_value, traceback")),
            ("__eq__", M("self, other")),
            *methods(("__repr__", "self"), ("__dir__", "self"), ("abort", "self"), ("retry", "self"),
                     ("discard", "self"), ("update", "self"), ("getJSONSolution", "self")),
            ("writeJSONSolution", M("self, filename")),
        ], defines_eq=True)),
    ],
    "errorconst": [
        ("ErrorConstClass", Cls((object,),
                                "Vordal error codes (e.g., exception.errno == VDL.ERROR_OUT_OF_MEMORY):", [
            ("codes", Consts(integer, 33)),
        ])),
    ],
    "statusconst": [
        ("StatusConstClass", Cls((object,),
                                 "Vordal optimization status codes (e.g., model.status == VDL.OPTIMAL):", [
            ("__setattr__", M("self, name, value")),
            ("codes", Consts(integer, 17)),
        ])),
    ],
    "tupledict": [
        ("tupledict", Cls((dict,), "Custom Vordal class: tupledict is a subclass of dict where", methods(
            ("__init__", "self, *args, **kwargs"), ("clean", "self"), ("setord", "self, ord"), ("keys", "self"),
            ("iteritems", "self, *vals"), ("iterkeys", "self"), ("itervalues", "self"), ("values", "self"),
            ("items", "self"), ("__iter__", "self"), ("subset", "self, *vals"), ("select", "self, *vals"),
            ("sum", "self, *vals"), ("prod", "self, d, *vals"), ("__delitem__", "self, *args, **kwargs"),
            ("__setitem__", "self, *args, **kwargs"), ("clear", "self, *args, **kwargs"),
            ("pop", "self, *args"), ("popitem", "self, *args"), ("update", "self, *args")))),
    ],
    "tuplelist": [
        ("operator", Import("operator")),
        ("itertools", Import("itertools")),
        ("izip", Value(lambda v: v is zip)),
        ("__isstr", Fn("one")),
        ("tuplelist", Cls((list,), "Custom Vordal class: tuplelist is a subclass of list that is", [
            ("__repl", Static("x, k, v")),
            ("__init__", M("self, data, wild", ([], "*"))),
            *methods(("prev", "self, v"), ("prevc", "self, v"), ("next", "self, v"), ("nextc", "self, v"),
                     ("__scalardelcheck", "self"), ("__scalaraddcheck", "self, x"), ("__repr__", "self"),
                     ("clean", "self"), ("select", "self, *vals"), ("__contains__", "self, val"),
                     ("__makeindex", "self, getkey"), ("append", "self, x"), ("extend", "self, L"),
                     ("insert", "self, i, x")),
            ("pop", M("self, i", (-1,))),
            *methods(("remove", "self, x"), ("__delitem__", "self, i"), ("__delslice__", "self, i, j"),
                     ("__add__", "self, other"), ("__iadd__", "self, other"), ("__getslice__", "self, b, c")),
        ])),
    ],
    "vdl": [
        ("__attrlist", Fn("args", None)),
        ("VDL", Cls((object,), "Vordal constants.  Constants defined in this class are as follows:", [
            ("attr", Instance("AttrConstClass")), ("Attr", Instance("AttrConstClass", same_as="attr")),
            ("param", Instance("ParamConstClass")), ("Param", Instance("ParamConstClass", same_as="param")),
            ("callback", Instance("CallbackClass")), ("Callback", Instance("CallbackClass", same_as="callback")),
            ("error", Instance("ErrorConstClass")), ("Error", Instance("ErrorConstClass", same_as="error")),
            ("status", Instance("StatusConstClass")), ("Status", Instance("StatusConstClass", same_as="status")),
            ("scalar constants", Consts(scalar, 120)),
        ])),
    ],
    "vordal": [
        *[(name, Import(name)) for name in ("fnmatch", "glob", "inspect", "sys", "logging", "atexit")],
        ("weakref", Extra(Import("weakref"), "the weak set of open models and environments")),
        ("Iterable", Import("collections.abc", "Iterable")),
        ("vordal", Cls((object,), None, [
            ("__interactive", Attr(False)),
            ("_defaultenv", Attr(None)),
            ("_exiting", Attr(False)),
            ("_open", Extra(Value(lambda members: type(members).__name__ == "WeakSet"),
                            "the models and environments the exit hook closes while the module can free them")),
            ("interactive", ClassM("self")),
            ("_getdefaultenv", ClassM("self, create", (True,))),
            ("_getmodels", ClassM("self")),
            ("_cleanup", M("")),
            ("version", ClassM("self")),
            ("platform", ClassM("self")),
            ("_iscontainer", ClassM("self")),
            ("read", ClassM("self, modelname, env", (None,))),
            ("models", ClassM("self")),
            ("disposeDefaultEnv", ClassM("self")),
        ])),
        ("help", Fn("args", None)),
        ("paramHelp", Fn("args", "Obtain help on a Vordal parameter.")),
        ("system", Fn("one", "Issue a system shell command.")),
        ("read", Fn("args", "Read an optimization model from a file.")),
        ("models", Fn("noargs", "Provide a list of currently loaded models.")),
        ("disposeDefaultEnv", Fn("noargs", "Release default Vordal environment.")),
        ("quicksum", Pending(Fn("one", True), "the scalar expressions")),
        ("getParamInfo", Fn("one", "Get information about a parameter.")),
        ("fixTuneParam", Fn("one", True)),
        ("setParam", Fn("args", "Set a parameter to a new value.")),
        ("resetParams", Fn("noargs", "Reset all parameters to their default values.")),
        ("readParams", Fn("one", "Read a set of parameter settings from a file.")),
        ("writeParams", Fn("one", "Write non-default parameter settings to a file.")),
    ],
}

# The blocks without a row yet, with the module-level names each will bind.
UNBUILT_BLOCKS = {}

BLOCK_ORDER = [
    "extern", "env", "var", "constr", "sos", "qconstr", "genconstr", "tempconstr", "linexpr", "quadexpr",
    "mvar", "mlinexpr", "mquadexpr", "mconstr", "mqconstr", "util", "sparse", "column", "model", "batch",
    "genexpr",
    "multidict", "attrconst", "attrutil", "param", "paramconst", "exception", "callback", "errorconst",
    "statusconst", "tupledict", "tuplelist", "vdl", "vordal",
]

# What CPython puts into every extension module's namespace.
MODULE_ATTRIBUTES = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__", "__builtins__"}

ROWS = SETUP + [row for stem in BLOCK_ORDER for row in BLOCKS.get(stem, [])] + TAIL


def unwrap(kind):
    return kind.kind if isinstance(kind, (Extra, Pending)) else kind


def test_every_block_has_a_row_or_is_listed_as_unbuilt():
    assert sorted(BLOCKS.keys() | UNBUILT_BLOCKS.keys()) == sorted(BLOCK_ORDER)
    assert not BLOCKS.keys() & UNBUILT_BLOCKS.keys()


def test_module_binds_the_listed_names_in_order():
    # A name bound twice keeps the place of its first binding, which may lie in
    # a block without a row yet; such names are left out of the order.
    unbuilt = {name for names in UNBUILT_BLOCKS.values() for name in names}
    expected = []
    for name, kind in ROWS:
        if name not in expected and name not in unbuilt and not (isinstance(kind, Pending) and name not in NS):
            expected.append(name)
    listed = set(expected)
    assert [name for name in startup()["module"] if name in listed] == expected


def test_module_binds_nothing_else():
    allowed = MODULE_ATTRIBUTES | {name for name, _ in ROWS}
    allowed |= {name for names in UNBUILT_BLOCKS.values() for name in names}
    assert set(startup()["module"]) - allowed == set()
    assert NS["__doc__"] is None and "__all__" not in NS


@pytest.mark.parametrize("name, kind", ROWS, ids=[name for name, _ in ROWS])
def test_module_name_kind(name, kind):
    if isinstance(kind, Pending) and name not in NS:
        pytest.skip("not built yet: " + kind.why)
    unwrap(kind).check(name, NS[name])

