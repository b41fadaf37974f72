"""The model description every other part reads: columns, elements, objective.

A model is built here as plain data so that the same description gives the
vordalpy script (emit.py), the check of a reported point (evaluate.py) and
the enumeration of small integer blocks (enumerate.py).  Objectives are kept
in minimisation form; `sense` = -1 makes the script maximise the negated
objective, whose optimum is then the negated value.
"""
from dataclasses import dataclass, field

INF = 1e100  # VDL.INFINITY: the only bound the model treats as missing
INTEGRAL = ("I", "B", "N")


@dataclass
class Col:
    lb: float
    ub: float
    vtype: str = "C"  # C, I, B, S (semi-continuous), N (semi-integer)


@dataclass
class Spec:
    cols: list = field(default_factory=list)
    elems: list = field(default_factory=list)  # (kind, data dict)
    lazy: list = field(default_factory=list)  # linear rows added from the callback only
    obj: dict = field(default_factory=dict)  # column -> coefficient (minimisation form)
    obj_con: float = 0.0
    qobj: list = field(default_factory=list)  # (i, j, q): q x_i x_j
    pwlobj: dict = field(default_factory=dict)  # column -> (xs, ys)
    shadowed: dict = field(default_factory=dict)  # column -> coefficient a PWL term replaces
    multi: list = field(default_factory=list)  # dicts: lin, con, priority, weight
    sense: int = 1
    fixed_sense: int = None  # a block that needs one sense (a convex term minimised)
    nonconvex: bool = False

    def col(self, lb, ub, vtype="C"):
        self.cols.append(Col(float(lb), float(ub), vtype))
        return len(self.cols) - 1

    def add(self, kind, **data):
        self.elems.append((kind, data))
        return data

    def add_obj(self, coefs):
        for j, a in coefs.items():
            self.obj[j] = self.obj.get(j, 0.0) + a

    def is_mip(self):
        kinds = {k for k, _ in self.elems}
        logical = {"sos", "max", "min", "abs", "and", "or", "norm", "ind", "pwl", "func"}
        return bool(kinds & logical or self.pwlobj or self.lazy
                    or any(c.vtype != "C" for c in self.cols))


@dataclass
class Planted:
    """What the model is by construction."""
    status: str  # optimal, infeasible, unbounded, noray, infeas_ray
    value: float = None  # the optimum (minimisation form) when optimal
    levels: list = None  # per objective index, for several objectives
    tol: float = 0.0  # extra slack on the optimum (function approximations)
    how: str = ""  # how the answer is known
