"""Shared helpers of the model-storage tests: models on a fresh environment
and a mirror of the module's handle bookkeeping (element lists, removal marks,
pending ranges and the update pass) driving the library through the bridge."""

import vordalpy
from vordalpy import VDL

bridge = vordalpy._bridge

ERROR_INVALID_ARGUMENT = VDL.ERROR_INVALID_ARGUMENT
ERROR_UNKNOWN_ATTRIBUTE = VDL.ERROR_UNKNOWN_ATTRIBUTE
ERROR_DATA_NOT_AVAILABLE = VDL.ERROR_DATA_NOT_AVAILABLE
ERROR_INDEX_OUT_OF_RANGE = VDL.ERROR_INDEX_OUT_OF_RANGE
INFINITY = 1e100
UNDEFINED = 1e101


class LibraryError(Exception):
    def __init__(self, code, message):
        super().__init__(code, message)
        self.code = code


def call(model, fn, *args):
    """Calls a bridge function; raises LibraryError on a non-zero code and
    returns the outputs (one value, a tuple, or None)."""
    result = getattr(bridge, fn)(*args)
    code, outputs = (result, ()) if isinstance(result, int) else (result[0], result[1:])
    if code:
        raise LibraryError(code, bridge.VDLgetmerrormsg(model).decode())
    if not outputs:
        return None
    return outputs[0] if len(outputs) == 1 else outputs


def new_env():
    """A started, silent environment."""
    code, env = bridge.VDLemptyenvadvinternal(0, 10, 0, 3, None, None, None, None, None, None, None)
    assert code == 0
    assert bridge.VDLsetintparam(env, b"OutputFlag", 0) == 0
    assert bridge.VDLstartenv(env) == 0
    return env


def free_env(env):
    bridge.VDLfreeenv(env)


def set_update_mode(model, mode):
    assert bridge.VDLsetintparam(bridge.VDLgetenv(model), b"UpdateMode", mode) == 0


def attr_list(model, fn, name, count):
    return call(model, fn, model, name.encode(), count, list(range(count)))


class Handle:
    def __init__(self, name, index):
        self.name = name
        self.index = index

    @property
    def cindex(self):
        return self.index if self.index >= -2 else -self.index - 3


class Mirror:
    """The module's five element lists, updated as the module does."""

    KINDS = {
        "var": ("VDLdelvars", "VarName", "NumVars"),
        "constr": ("VDLdelconstrs", "ConstrName", "NumConstrs"),
        "sos": ("VDLdelsos", None, "NumSOS"),
        "qconstr": ("VDLdelqconstrs", "QCName", "NumQConstrs"),
        "genconstr": ("VDLdelgenconstrs", "GenConstrName", "NumGenConstrs"),
    }
    ALWAYS_PENDING = ("sos", "qconstr", "genconstr")
    # What an element without a name of its own reads back as, with its index.
    GENERIC_NAMES = {"var": "C", "constr": "R", "qconstr": "QC", "genconstr": "GC"}

    def __init__(self, model):
        self.model = model
        self.lists = {kind: [] for kind in self.KINDS}
        self.live = {"var": 0, "constr": 0}
        self.removing = {"var": False, "constr": False}
        self.newranges = 0
        self.updatemode = -1
        self.deletions = []

    def mode(self):
        if self.updatemode == -1:
            env = bridge.VDLgetenv(self.model)
            self.updatemode = call(self.model, "VDLgetintparaminfo", env, b"UpdateMode")[0]
        return self.updatemode

    def _append(self, kind, name, numbered):
        handles = self.lists[kind]
        handle = Handle(name, len(handles) if numbered and self.mode() == 1 else -1)
        handles.append(handle)
        return handle

    def add_var(self, name, lb=0.0, ub=INFINITY):
        call(self.model, "VDLaddvar", self.model, 0, None, None, 0.0, lb, ub, b"C", name.encode())
        return self._append("var", name, True)

    def add_constr(self, name, terms=(), sense=b"<", rhs=0.0):
        ind = [v.cindex for v, _ in terms]
        val = [c for _, c in terms]
        call(self.model, "VDLaddconstr", self.model, len(ind), ind, val, sense, rhs, name.encode())
        return self._append("constr", name, True)

    def add_range(self, name, lower, upper, terms=()):
        if (lower <= -1e25) == (upper >= 1e25) and self.mode() == 1:
            self.newranges += 1
        lower, upper = max(lower, -1e25), min(upper, 1e25)
        ind = [v.cindex for v, _ in terms]
        val = [c for _, c in terms]
        call(self.model, "VDLaddrangeconstr", self.model, len(ind), ind, val, lower, upper, name.encode())
        return self._append("constr", name, True)

    def add_qconstr(self, name, var):
        call(self.model, "VDLaddqconstr", self.model, 0, None, None, 1, [var.cindex], [var.cindex], [1.0],
             b"<", 1.0, name.encode())
        return self._append("qconstr", name, False)

    def add_sos(self, members, weights, sostype=1):
        call(self.model, "VDLaddsos", self.model, 1, len(members), [sostype], [0], [v.cindex for v in members],
             weights)
        return self._append("sos", "", False)

    def add_genconstr(self, name, fn, *args):
        """Any general-constraint adder; `args` follow the name, variables given
        as handles or lists of handles."""
        def index(arg):
            if isinstance(arg, Handle):
                return arg.cindex
            if isinstance(arg, list) and arg and isinstance(arg[0], Handle):
                return [h.cindex for h in arg]
            return arg
        call(self.model, fn, self.model, name.encode(), *map(index, args))
        return self._append("genconstr", name, False)

    def remove(self, kind, handle):
        if handle.index == -1:
            raise ValueError("does not exist")
        if handle.index >= 0:
            handle.index = -handle.index - 3
            if kind in self.removing:
                self.removing[kind] = True

    def _delete(self, kind, handle):
        k = -(3 + handle.index)
        call(self.model, self.KINDS[kind][0], self.model, 1, [k])
        self.deletions.append((kind, k))
        handle.index = -2

    def update(self):
        for _ in range(self.newranges):
            self.lists["var"].append(Handle("", -1))
        for kind in ("var", "constr"):
            handles = self.lists[kind]
            for i in range(self.live[kind], len(handles)):
                if handles[i].index >= -2:
                    handles[i].index = i
            if self.removing[kind]:
                kept = []
                for h in handles:
                    if h.index < -2:
                        self._delete(kind, h)
                    elif h.index >= -1:
                        h.index = len(kept)
                        kept.append(h)
                self.lists[kind] = handles = kept
                self.removing[kind] = False
            self.live[kind] = len(handles)
        for kind in self.ALWAYS_PENDING:
            handles = self.lists[kind]
            if any(h.index <= -2 for h in handles):
                kept = []
                for h in handles:
                    if h.index < -2:
                        self._delete(kind, h)
                    elif h.index >= -1:
                        kept.append(h)
                self.lists[kind] = handles = kept
            for i, h in enumerate(handles):
                h.index = i
        self.newranges = 0
        self.updatemode = -1
        call(self.model, "VDLupdatemodel", self.model)

    def check(self):
        """After an update: positions equal indices, and the library's counts and
        names follow the lists."""
        for kind, (_, name_attr, count_attr) in self.KINDS.items():
            handles = self.lists[kind]
            assert [h.index for h in handles] == list(range(len(handles)))
            assert call(self.model, "VDLgetintattr", self.model, count_attr.encode()) == len(handles)
            if name_attr is None:
                continue
            names = attr_list(self.model, "VDLgetstrattrlist", name_attr, len(handles))
            generic = self.GENERIC_NAMES[kind]
            assert [n.decode() for n in names] == [h.name or f"{generic}{k}" for k, h in enumerate(handles)]
