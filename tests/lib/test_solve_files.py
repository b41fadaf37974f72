"""The benchmark instances solve to their published optima; the infeasible ones
give an irreducible IIS, the unbounded one its status.  Needs the model-file
reader of the library (skipped without it)."""
import pathlib

import pytest

from solve_support import (INF_OR_UNBD, INFEASIBLE, INFINITY, OPTIMAL, UNBOUNDED, bridge, call, dbl, set_param, solve,
                           values)

# The shared model instances lie beside the checkout.
MODELS = pathlib.Path(__file__).resolve().parents[3] / "shared" / "data" / "models"
if not MODELS.is_dir():
    MODELS = pathlib.Path("/work/shared/data/models")

pytestmark = [
    pytest.mark.answers,
    pytest.mark.skipif(not hasattr(bridge, "VDLreadmodel"), reason="no model-file reader in the library"),
]

OPTIMA = {
    "afiro": -4.6475314286e+02, "adlittle": 2.2549496316e+05, "israel": -8.9664482186e+05,
    "etamacro": -7.5571523330e+02, "scrs8": 9.0429695380e+02, "shell": 1.2088253460e+09,
    "stair": -2.5126695119e+02, "25fv47": 5.5018458883e+03, "avgas": -7.75,
    "egout": 568.1007, "flugpl": 1201500.0, "gt2": 21166.0, "lseu": 1120.0, "p0548": 8691.0,
    "bell5": 8966406.49152, "dcmulti": 188182.0, "rgn": 82.19999924, "qjh": -5.25,
}


@pytest.fixture
def read(env):
    made = []

    def load(name):
        code, m = bridge.VDLreadmodel(env, str(MODELS / f"{name}.mps").encode())
        assert code == 0, bridge.VDLgeterrormsg(env)
        made.append(m)
        return m

    yield load
    for m in made:
        bridge.VDLfreemodel(m)


@pytest.mark.parametrize("name", sorted(OPTIMA))
def test_published_optimum(read, name):
    m = read(name)
    set_param(m, "MIPGap", 0.0)
    assert solve(m) == OPTIMAL
    assert dbl(m, "ObjVal") == pytest.approx(OPTIMA[name], rel=1e-6)


def drop(m, kind, index):
    """Drops a row or bound through attribute writes; returns what restores it."""
    if kind == "row":
        sense, rhs = bytes([call(m, "VDLgetcharattrelement", m, b"Sense", index)]), dbl_element(m, "RHS", index)
        writes = [("VDLsetcharattrelement", b"Sense", b"<"[0], sense[0]), ("VDLsetdblattrelement", b"RHS", INFINITY, rhs)]
    else:
        attr = b"LB" if kind == "lb" else b"UB"
        old = dbl_element(m, attr.decode(), index)
        writes = [("VDLsetdblattrelement", attr, -INFINITY if kind == "lb" else INFINITY, old)]
    for fn, attr, new, _ in writes:
        call(m, fn, m, attr, index, new)
    call(m, "VDLupdatemodel", m)

    def restore():
        for fn, attr, _, old in writes:
            call(m, fn, m, attr, index, old)
        call(m, "VDLupdatemodel", m)
    return restore


def dbl_element(m, name, index):
    return call(m, "VDLgetdblattrelement", m, name.encode(), index)


@pytest.mark.parametrize("name", ["woodinfe", "galenet"])
def test_infeasible_instances_give_an_irreducible_iis(read, name):
    m = read(name)
    assert solve(m) == INFEASIBLE
    call(m, "VDLcomputeIIS", m)
    assert call(m, "VDLgetintattr", m, b"IISMinimal") == 1
    marks = {"row": values(m, "IISConstr", kind="int"), "lb": values(m, "IISLB", kind="int"),
             "ub": values(m, "IISUB", kind="int")}
    members = [(k, i) for k, flags in marks.items() for i, v in enumerate(flags) if v]
    assert members
    for kind, flags in marks.items():  # everything outside the IIS dropped: still infeasible
        for i, v in enumerate(flags):
            if not v:
                drop(m, kind, i)
    assert solve(m) in (INFEASIBLE, INF_OR_UNBD)
    for kind, index in members:  # dropping any member as well makes it feasible
        restore = drop(m, kind, index)
        assert solve(m) not in (INFEASIBLE, INF_OR_UNBD), (kind, index)
        restore()


def test_unbounded_instance(read):
    assert solve(read("gas11")) in (UNBOUNDED, INF_OR_UNBD)
