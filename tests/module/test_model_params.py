"""A model's parameters, kept on its own copy of the environment, and its log
messages, long ones cut into lines."""
import pytest

import vordalpy
from modelio_support import logged_env, log, read_lp, small  # noqa: F401
from vordalpy import VordalError

INF = float("inf")


def env_value(logged_env, name):
    return logged_env._getParamInfo(name)[2]


# ---- parameters ------------------------------------------------------------------

def test_set_param_changes_the_model_only(small, logged_env, read_lp):
    logged_env.setParam("TimeLimit", 10)
    other = read_lp("Minimize\n obj: x\nEnd\n", "other.lp")
    small.setParam("TimeLimit", 5)
    small.setParam("threads", 2)
    assert (small.Params.TimeLimit, small.Params.Threads) == (5.0, 2)
    assert (env_value(logged_env, "TimeLimit"), env_value(logged_env, "Threads")) == (10.0, 0)
    assert other.Params.TimeLimit == 10.0
    small.setParam("TimeLimit", "DEFAULT")
    assert small.Params.TimeLimit == INF and env_value(logged_env, "TimeLimit") == 10.0


def test_set_param_by_pattern(small, log):
    small.setParam("TimeLim*", 4)
    assert small.Params.TimeLimit == 4.0
    log()
    small.setParam("Cut*", 1)
    assert log() == ["Matching parameters: ['Cutoff', 'Cuts', 'CutAggPasses', 'CutPasses']"]
    assert small.Params.Cuts == -1
    with pytest.raises(VordalError, match="Unknown parameter NoSuchParam"):
        small.setParam("NoSuchParam", 1)


def test_reset_params_resets_the_model_only(small, logged_env, log):
    logged_env.setParam("TimeLimit", 10)
    small.setParam("Threads", 3)
    log()
    small.resetParams()
    assert "Reset all parameters" in log()
    assert (small.Params.TimeLimit, small.Params.Threads) == (INF, 0)
    assert env_value(logged_env, "TimeLimit") == 10.0


def test_fix_tune_param(small):
    small.fixTuneParam("TimeLimit")
    with pytest.raises(VordalError, match="Unknown parameter NoSuchParam"):
        small.fixTuneParam("NoSuchParam")


def test_get_param_info_of_one_parameter(small, logged_env):
    small.setParam("TimeLimit", 6)
    small.setParam("Threads", 2)
    assert small.getParamInfo("TimeLimit") == ("TimeLimit", float, 6.0, 0.0, INF, INF)
    assert small.getParamInfo("threads") == ("threads", int, 2) + logged_env._getParamInfo("Threads")[3:6]
    assert small.getParamInfo("LogFile") == ("LogFile", str, "", "", "", "")


def test_get_param_info_of_patterns(small, log):
    log()
    assert small.getParamInfo("TimeLim?t") == small.getParamInfo("TimeLimit")
    assert small.getParamInfo("zzz*") is None
    assert log() == ["No parameters matching 'zzz*' found"]
    assert small.getParamInfo("*") is None
    lines = log()
    assert len(lines) > 1 and lines[0].startswith("Matching parameters:['")
    assert all(len(line) <= 90 for line in lines)
    text = "".join(lines)
    assert all("'" + name + "'" in text for name in ("TimeLimit", "Threads", "LogFile", "UpdateMode"))
    with pytest.raises(TypeError):
        small.getParamInfo(5)


@pytest.mark.parametrize("call", [
    lambda m: m.setParam("TimeLimit", 1),
    lambda m: m.getParamInfo("TimeLimit"),
    lambda m: m.resetParams(),
    lambda m: m.fixTuneParam("TimeLimit"),
], ids=["setParam", "getParamInfo", "resetParams", "fixTuneParam"])
def test_parameters_of_a_disposed_model(small, logged_env, call):
    small.dispose()
    with pytest.raises(VordalError, match="Model has already been freed"):
        call(small)
    assert env_value(logged_env, "TimeLimit") == INF


@pytest.mark.parametrize("interactive, on_default, logfile", [
    (True, True, "vordal.log"),
    (True, False, ""),
    (False, True, ""),
])
def test_reset_params_keeps_the_shell_log_file(run_python, interactive, on_default, logfile):
    out = run_python(f"""
        import vordalpy
        if {interactive}:
            vordalpy.vordal.interactive()
        env = None if {on_default} else vordalpy.Env()
        m = vordalpy.Model("m", env)
        m.setParam("LogFile", "other.log")
        m.resetParams()
        print(repr(m.Params.LogFile))
    """).stdout
    assert out.splitlines()[-1] == repr(logfile)


# ---- messages ------------------------------------------------------------------

def test_message_writes_one_line_to_the_log(tmp_path):
    path = tmp_path / "model.log"
    with vordalpy.Env(logfilename=str(path), params={"LogToConsole": 0}) as env:
        with vordalpy.Model("m", env) as model:
            model.message("x")
            model.message("")
            with pytest.raises(TypeError):
                model.message(b"bytes")
    assert path.read_text().endswith("\nx\n\n")
    assert "bytes" not in path.read_text()


def test_message_of_a_disposed_model_is_dropped(small, log):
    small.dispose()
    small.message("gone")
    assert "gone" not in log()


@pytest.fixture
def split(small):
    """Cuts a text with the model's _splitlongmessage and returns the lines it
    wrote (through the model's message, whose log path the message tests
    cover); a cutting loop that makes no progress fails instead of hanging."""
    def run(text, **kwargs):
        lines = []

        def message(line):
            if len(lines) > len(text):
                raise AssertionError("the text was not cut to its end")
            lines.append(line)

        vars(small)["message"] = message
        try:
            small._splitlongmessage(text, **kwargs)
        finally:
            del vars(small)["message"]
        return lines

    return run


HALF = "a" * 49 + " " + "b" * 41  # 91 characters, one blank at position 49


@pytest.mark.parametrize("text, kwargs, lines", [
    ("", {}, []),
    ("x" * 90, {}, ["x" * 90]),
    ("    indented short", {}, ["    indented short"]),
    (HALF, {}, ["a" * 49, " " + "b" * 41]),
    ("   lead " + "c" * 85, {}, ["lead", " " + "c" * 85]),
    ("one two three four", {"length": 8}, ["one two", "three", " four"]),
    ("x+y-z+w", {"sep": "+-", "length": 3}, ["x", "+y", "-z", "+w"]),
    ("a, b, c", {"sep": [", "], "length": 5}, ["a", ", b", ", c"]),
    # No separator past a window's first character: hard cuts at its end.
    ("n" * 200, {}, ["n" * 90, "n" * 90, "n" * 20]),
    ("ab " + "n" * 100, {"length": 10}, ["ab", "n" * 9] + ["n" * 10] * 9 + ["n"]),
])
def test_split_long_message(split, text, kwargs, lines):
    assert split(text, **kwargs) == lines


@pytest.mark.parametrize("length", [1, 2, 7, 90])
def test_split_long_message_ends_and_keeps_the_text(split, length):
    # A long name without separators among blank-separated words: every call
    # ends and the pieces hold the whole text in order.
    text = "row: " + "v" * 250 + " + 2 w_long_" + "q" * 95 + " <= 1"
    lines = split(text, sep=" +", length=length)
    assert "".join(line.replace(" ", "") for line in lines) == text.replace(" ", "")
    assert all(len(line) <= length for line in lines)


@pytest.mark.parametrize("sep, length", [("", 90), (" ", 0), (" ", -5)])
def test_split_long_message_refuses(small, log, sep, length):
    log()
    with pytest.raises(ValueError):
        small._splitlongmessage("w " * 60, sep=sep, length=length)
    assert log() == []
    small._splitlongmessage("short", sep="")
    assert log() == ["short"]
