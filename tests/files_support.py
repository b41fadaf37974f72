"""Shared helpers of the file tests: reading and writing through the bridge,
the canonical MPS text of a model, and the element attributes compared after
a round trip."""
import pytest

from store_support import LibraryError, attr_list, bridge, call

ERROR_NULL_ARGUMENT = 10002
ERROR_DATA_NOT_AVAILABLE = 10005
ERROR_FILE_READ = 10012
ERROR_FILE_WRITE = 10013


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
