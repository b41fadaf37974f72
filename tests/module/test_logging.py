"""The log path of an environment: log file, console, the module's log entry
point and Python's logging."""
import logging

import pytest

import vordalpy
from vordalpy import Env, VordalError

bridge = vordalpy._bridge


def test_log_file_receives_the_log(tmp_path, capfd):
    path = tmp_path / "run.log"
    with Env(logfilename=str(path)) as env:
        env.setParam("Threads", 2)
        env._message("hello log")
    log = path.read_text()
    assert 'Set parameter LogFile to value "' + str(path) + '"\n' in log
    assert "Set parameter Threads to value 2\nhello log\n" in log
    # Printed once: through the module's entry point, not by the library too.
    assert capfd.readouterr().out.count("hello log") == 1


def test_switching_log_file(tmp_path):
    first, second = tmp_path / "a.log", tmp_path / "b.log"
    with Env(logfilename=str(first)) as env:
        env.setParam("LogFile", str(second))
        env._message("to second")
        with pytest.raises(VordalError) as info:
            env.setParam("LogFile", str(tmp_path / "no" / "c.log"))
        assert info.value.errno == vordalpy.VDL.ERROR_FILE_WRITE
        env._message("still second")
        assert env._getParamInfo("LogFile")[2] == str(second)
    assert "to second" not in first.read_text()
    assert "to second\nstill second\n" in second.read_text()


def test_log_reaches_python_logging(caplog, capsys):
    with caplog.at_level(logging.INFO, logger="vordalpy"):
        with Env() as env:
            env._message("through logging")
    assert [r.getMessage() for r in caplog.records if r.name == "vordalpy"] == ["through logging"]
    assert capsys.readouterr().out == "through logging\n"


@pytest.mark.parametrize("flags, in_file, on_console", [
    ({}, True, True),
    ({"LogToConsole": 0}, True, False),
    ({"OutputFlag": 0}, False, False),
])
def test_output_flags(tmp_path, capfd, flags, in_file, on_console):
    path = tmp_path / "f.log"
    with Env(logfilename=str(path), params=flags) as env:
        env._message("flagged line")
    assert ("flagged line" in path.read_text()) is in_file
    assert ("flagged line" in capfd.readouterr().out) is on_console


def test_without_callback_library_prints_itself(capfd, caplog):
    with caplog.at_level(logging.INFO, logger="vordalpy"):
        with Env() as env:
            assert bridge.VDLsetlogcallbackfuncenv(env._cenv, None, None) == 0
            env._message("plain console")
    assert capfd.readouterr().out.count("plain console") == 1
    assert not caplog.records


def test_secrets_are_never_logged(tmp_path):
    path = tmp_path / "s.log"
    with Env(logfilename=str(path), empty=True) as env:
        env.setParam("QSAuthToken", "tok-123")
        env.start()
        env.setParam("WorkerPassword", "pw-456")
        env.setParam("QSAPIAccessID", "id-789")
    log = path.read_text()
    assert "tok-123" not in log and "pw-456" not in log and "id-789" not in log
    assert "QSAuthToken" not in log


@pytest.mark.parametrize("text, printed, logged", [
    (b"abc\n", "abc\n", "abc"),
    (b"abc", "abc", "abc"),
    (b"abc\n\n", "abc\n\n", "abc\n"),
    (b"", "", ""),
])
def test_log_entry_point_line_ends(capsys, caplog, text, printed, logged):
    with Env() as env:
        capsys.readouterr()
        with caplog.at_level(logging.INFO, logger="vordalpy"):
            bridge.VDLmsg(env._cenv, text)
    assert capsys.readouterr().out == printed
    assert [r.getMessage() for r in caplog.records] == [logged]


def test_undecodable_line_is_reported_not_raised(capsys, caplog, monkeypatch):
    import sys

    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    for name in ("last_type", "last_value", "last_traceback", "last_exc"):
        monkeypatch.delattr(sys, name, raising=False)  # set by the report
    with Env() as env:
        capsys.readouterr()
        with caplog.at_level(logging.INFO, logger="vordalpy"):
            assert bridge.VDLmsg(env._cenv, b"\xff\n") == 0
    # printed as an uncaught exception is, then handed to the unraisable hook
    out, err = capsys.readouterr()
    assert out == "" and err.startswith("Traceback") and err.endswith("invalid start byte\n")
    assert type(sys.last_value) is UnicodeDecodeError
    assert [(str(u.object), type(u.exc_value)) for u in seen] == [("vordalpy.logcallbackstub", UnicodeDecodeError)]
    assert not caplog.records


# ---- what a solve says, and what it keeps off the console

def several_objectives(m):
    x = m.addVars(3, vtype="I", ub=5)
    m.addConstr(x[0] + x[1] + x[2] <= 7)
    m.setObjectiveN(x[0] + x[1], 0, priority=2, name="first")
    m.setObjectiveN(x[2], 1, priority=1, name="second")
    m.setObjectiveN(x[0] - x[2], 2, priority=1, weight=0.5, name="third")
    m.ModelSense = vordalpy.VDL.MAXIMIZE
    m.optimize()


def infeasible_mip(m):
    x = m.addVars(2, vtype="I")
    # No integer point: 2 x0 + 2 x1 is even.  Split in two rows, which the
    # lattice test of a single row does not take, the engines settle it.
    m.addConstr(2 * x[0] + 2 * x[1] >= 3)
    m.addConstr(2 * x[0] + 2 * x[1] <= 3.5)
    m.optimize()


def lp_infeasible_mip(m):
    # The rows alone admit no point: a Farkas certificate settles it, and no
    # second opinion runs.
    x = m.addVars(3, vtype="I", lb=-vordalpy.VDL.INFINITY)
    m.addConstr(x[0] + x[1] - x[2] >= 4)
    m.addConstr(x[0] + x[1] - x[2] <= 3)
    m.setObjective(x[0] - x[1])
    m.optimize()
    assert m.Status == vordalpy.VDL.INFEASIBLE


def iis(m):
    y = m.addVars(2)
    m.addConstr(y[0] + y[1] >= 5)
    m.addConstr(y[0] <= 1)
    m.addConstr(y[1] <= 1)
    m.computeIIS()


def presolve(m):
    z = m.addVars(4, vtype="I", ub=10)
    m.addConstr(z[0] + z[1] <= 5)
    m.addConstr(z[1] + z[2] + z[3] >= 2)
    m.addConstr(z[3] == 1)
    m.setObjective(z[0] + 2 * z[1] + z[2])
    m.presolve().dispose()


def duplicate_columns(m):
    # HiGHS's presolve merges x and y; undoing it with a basis it warns that
    # the merged column is nonbasic at zero.
    x, y, z = m.addVar(lb=-vordalpy.VDL.INFINITY, ub=3), m.addVar(), m.addVar(lb=-1, ub=1)
    m.addConstr(x + y + z <= 5)
    m.addConstr(x + y - z >= -1)
    m.addConstr(2 * x + 2 * y + z <= 10)
    m.setObjective(x + y + z, vordalpy.VDL.MAXIMIZE)
    m.optimize()


# (what the model does, lines its log holds)
ANNOUNCED = {
    "several objectives": (several_objectives, [
        'Objective level 1 of 2 (priority 2): objective 0 "first"',
        'Objective level 2 of 2 (priority 1): objective 1 "second", objective 2 "third" weight 0.5']),
    "second opinion": (infeasible_mip, [
        "Second opinion: HiGHS called the MIP infeasible; SCIP without presolve solves it again",
        "Second opinion: HiGHS called the MIP infeasible; SCIP with presolve solves it again"]),
    "Farkas certificate of a MIP": (lp_infeasible_mip, [
        "HiGHS called the MIP infeasible; its rows and bounds admit no point (Farkas certificate)"]),
    "computeIIS": (iis, ["IIS: 3 linear constraints (irreducible)"]),
    "presolve": (presolve, ["Presolve (HiGHS): 4 columns, 3 rows reduced to 0 columns, 0 rows"]),
    "duplicate columns": (duplicate_columns, [
        "WARNING: HighsPostsolveStack::DuplicateColumn::undo Col is nonbasic at zero with upper bound of 3"]),
}


@pytest.mark.parametrize("run, lines", ANNOUNCED.values(), ids=ANNOUNCED.keys())
def test_the_log_says_what_runs_and_nothing_else_prints(tmp_path, capfd, run, lines):
    path = tmp_path / "run.log"
    with Env(logfilename=str(path), params={"LogToConsole": 0}) as env, vordalpy.Model("m", env) as m:
        run(m)
    log = path.read_text().splitlines()
    assert [line for line in lines if line not in log] == []
    assert capfd.readouterr() == ("", "")
    # Silent: nothing of it reaches the process's standard streams.
    with Env(params={"OutputFlag": 0}) as env, vordalpy.Model("m", env) as m:
        run(m)
    assert capfd.readouterr() == ("", "")
