"""Shared helpers of the file tests: reading and writing through the bridge,
the canonical MPS text of a model, and the element attributes compared after
a round trip."""
import pytest

from store_support import LibraryError, attr_list, bridge, call
from vordalpy import VDL

ERROR_NULL_ARGUMENT = VDL.ERROR_NULL_ARGUMENT
ERROR_DATA_NOT_AVAILABLE = VDL.ERROR_DATA_NOT_AVAILABLE
ERROR_FILE_READ = VDL.ERROR_FILE_READ
ERROR_FILE_WRITE = VDL.ERROR_FILE_WRITE

# A small model in both formats.
GOOD_MPS = """NAME small
ROWS
 N  obj
 L  c1
COLUMNS
    x  obj  1  c1  2
    y  c1  3
RHS
    RHS  c1  4
BOUNDS
 UP BND x 5
ENDATA
"""

GOOD_LP = """Minimize
 obj: x + y
Subject To
 c1: 2 x + 3 y <= 4
Bounds
 x <= 5
End
"""

# A model holding every element kind the formats carry.
RICH_LP = r"""\ Model: rich_model
Maximize
 obj: 3 x - 2.5 y + 0.1 z + [ 2 x ^ 2 - 4 x * y + 6 z ^ 2 ] / 2 + 7.25
Subject To
 c0: x + y + z <= 10
 c1: 2 x - y >= -3
 c2: x + z = 4
 r0: -1.5 <= x - z <= 2.5
 r1: -inf <= y + z <= 8
 q0: x + [ x ^ 2 + 3 x * y ] <= 12
 i0: b = 1 -> x + 2 y <= 5
Bounds
 -5 <= x <= 5
 y free
 z = 1.5
 2 <= s <= 9
 -inf <= w <= 3
 1 <= n <= 20
Generals
 n
Binaries
 b
Semi-Continuous
 s n
SOS
 s0: S1 :: x : 1 y : 2
 s1: S2 :: y : 1.5 z : 2.5 w : 3.5
General Constraints
 g0: MAX | w | x y | | 3 | | 
 g1: PWL | y | x | | 0 1 2 0 1 4 | | 
 g2: POLY | z | x | | 1 0 -2 | | FuncPieces=10 a|b
End
"""


def read_model(env, path):
    code, model = bridge.VDLreadmodel(env, str(path).encode())
    if code:
        raise LibraryError(code, bridge.VDLgeterrormsg(env).decode())
    return model


def write(model, path):
    call(model, "VDLwrite", model, str(path).encode())


def read_into(model, path):
    call(model, "VDLread", model, str(path).encode())


def text_of(model, tmp_path, suffix="mps"):
    """The model as the writer renders it; MPS text lists every entry sorted,
    so two models are equal exactly when their MPS texts are."""
    path = tmp_path / f"canonical.{suffix}"
    write(model, path)
    return path.read_text()


def count(model, name):
    return call(model, "VDLgetintattr", model, name.encode())


ELEMENT_ATTRS = {
    "NumVars": [("VDLgetdblattrlist", "LB"), ("VDLgetdblattrlist", "UB"), ("VDLgetdblattrlist", "Obj"),
                ("VDLgetcharattrlist", "VType"), ("VDLgetstrattrlist", "VarName")],
    "NumConstrs": [("VDLgetcharattrlist", "Sense"), ("VDLgetdblattrlist", "RHS"),
                   ("VDLgetstrattrlist", "ConstrName")],
    "NumQConstrs": [("VDLgetcharattrlist", "QCSense"), ("VDLgetdblattrlist", "QCRHS"),
                    ("VDLgetstrattrlist", "QCName")],
    "NumGenConstrs": [("VDLgetintattrlist", "GenConstrType"), ("VDLgetstrattrlist", "GenConstrName")],
}
SCALARS = [("VDLgetintattr", n) for n in ("NumVars", "NumConstrs", "NumSOS", "NumQConstrs", "NumGenConstrs",
                                          "NumNZs", "NumQNZs", "NumQCNZs", "ModelSense", "Fingerprint")] + \
          [("VDLgetdblattr", "ObjCon"), ("VDLgetstrattr", "ModelName")]


def snapshot(model):
    """Every stored value the attribute table shows, as one dict."""
    out = {name: call(model, fn, model, name.encode()) for fn, name in SCALARS}
    for counter, attrs in ELEMENT_ATTRS.items():
        n = out[counter]
        for fn, name in attrs:
            out[name] = attr_list(model, fn, name, n)
    return out


@pytest.fixture
def models(env):
    """Frees every model a test reads or copies."""
    held = []

    def hold(model):
        held.append(model)
        return model

    yield hold
    for m in held:
        bridge.VDLfreemodel(m)
