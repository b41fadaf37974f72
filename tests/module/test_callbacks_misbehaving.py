"""Callbacks that misbehave, on both roads where the event exists (SCIP,
which solves a MIP with a callback, and HiGHS when SCIP cannot be loaded,
which has no MIPNODE events).  Each road runs the table of
callback_support.MISBEHAVIOURS in a process of its own, so that a callback
ending the process shows as a failure here: errors of every kind are
reported once each, variables of another model and removed ones are refused
before anything is read or added, rows the engine would refuse are refused
in the callback, the model cannot be changed from inside, and no solve ends
short of its optimum unless a stop was asked for."""
import math

import pytest

import vordalpy
from callback_support import CB, MISBEHAVIOURS, in_new_process
from optimize_support import VDL

ROADS = ("scip", "highs")
NOT_IN_MODEL = ["VordalError", 0, "Variable not in model"]
BUSY = ["VordalError", VDL.ERROR_OPTIMIZATION_IN_PROGRESS, "Optimization in progress on this model"]


def invalid(text):
    return ["VordalError", VDL.ERROR_INVALID_ARGUMENT, text]


# The engine taking the rows, and the magnitudes it takes in a row from.
LIMITS = {"scip": ("SCIP", {"Coefficient": "1e+20", "Right-hand side": "1e+20"}),
          "highs": ("HiGHS", {"Coefficient": "1e+15", "Right-hand side": "1e+20"})}


def too_large(what, value, road):
    engine, limits = LIMITS[road]
    of = " of variable 0" if what == "Coefficient" else ""
    return invalid(f"{what} {value}{of} is too large for a row of {engine} (limit {limits[what]})")


def add_constr_refusal(coefficient):
    """What addConstr raises for coefficient * x <= 1: the library's rule
    that rows from a callback follow too."""
    with vordalpy.Model() as m:
        x = m.addVar()
        with pytest.raises(vordalpy.VordalError) as info:
            m.addConstr(coefficient * x <= 1)
        return invalid(info.value.message)


# The first call's result in the callback, by case (method prefix dropped
# for the rows, which cbLazy and cbCut take alike).
ROWS = {
    "coefficient 1e16": lambda road: "ok" if road == "scip" else too_large("Coefficient", "1e+16", road),
    "coefficient 1e20": lambda road: too_large("Coefficient", "1e+20", road),
    "coefficient 1e100": lambda road: add_constr_refusal(1e100),
    "coefficient inf": lambda road: add_constr_refusal(math.inf),
    "coefficient nan": lambda road: add_constr_refusal(math.nan),
    "rhs 1e20": lambda road: too_large("Right-hand side", "1e+20", road),
    "rhs -1e20": lambda road: too_large("Right-hand side", "-1e+20", road),
    # addConstr takes an infinite side; a row from a callback has no free side
    "rhs inf": lambda road: invalid("Infinity given as right-hand side"),
}
AFTER = {
    "cbGetSolution after optimize": ["VordalError", VDL.ERROR_CALLBACK, "where != VDL.Callback.MIPSOL"],
    "cbLazy after optimize": ["VordalError", VDL.ERROR_CALLBACK,
                              "where != VDL.Callback.MIPNODE or VDL.Callback.MIPSOL"],
    "cbGet after optimize": ["VordalError", VDL.ERROR_CALLBACK,
                             "Callback data is valid only during the callback event that delivered it"],
}


def expected_call(name, road):
    if "foreign" in name or "removed" in name:
        return NOT_IN_MODEL
    if name in AFTER:
        return AFTER[name]
    if name.startswith(("cbLazy ", "cbCut ")):
        return ROWS[name.split(" ", 1)[1]](road)
    return "ok" if name == "terminate" else BUSY


@pytest.fixture(scope="module")
def tables():
    return {road: in_new_process("misbehaving_table()", scip=road == "scip")[0] for road in ROADS}


def ran(tables, road, name):
    """The case's outcome; skipped where the road has no such event."""
    result = tables[road][name]
    where = MISBEHAVIOURS[name][0]
    if where == CB.MIPNODE and road == "highs":
        assert result["events"] == 0
        pytest.skip("HiGHS has no MIPNODE events")
    assert where == "after" or result["events"] > 0
    return result


RAISED = [name for name in MISBEHAVIOURS if name.startswith("raises")]
CALLS = [name for name in MISBEHAVIOURS if name not in RAISED]


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("name", RAISED)
def test_errors_of_every_kind_are_reported_once_each(tables, road, name):
    result = ran(tables, road, name)
    kind, count = name.split()[1], result["events"]
    # Each printed as an uncaught exception is (a SystemExit ending
    # nothing), then handed to the unraisable hook.
    assert result["reports"] == [kind] * count
    printed = result["printed"].split("Traceback (most recent call last):\n")
    assert printed[0] == "" and len(printed) == count + 1
    assert all(kind in traceback.splitlines()[-1] for traceback in printed[1:])
    assert result["log"] == [f"Callback errors: {count} (the first: {kind})"]
    if kind == "KeyboardInterrupt":
        # a stop as terminate() asks for it (SCIP's search stops at once)
        stopped = tables[road]["terminate"]
        assert (result["status"], result["objective"]) == (stopped["status"], stopped["objective"])
        assert road == "highs" or result["status"] == VDL.INTERRUPTED
    else:
        assert (result["status"], result["objective"]) == (VDL.OPTIMAL, result["optimum"])


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("name", CALLS)
def test_calls_refused_in_the_callback_change_nothing(tables, road, name):
    result = ran(tables, road, name)
    first, *pending = result["seen"]
    assert first == expected_call(name, road)
    assert pending in ([], [False])  # no solution left pending by a refused cbSetSolution
    assert (result["reports"], result["printed"], result["log"], result["numvars"]) == ([], "", [], 12)
    if name != "terminate":
        assert (result["status"], result["objective"]) == (VDL.OPTIMAL, result["optimum"])
