"""Parameters: lookup by name and pattern, information, setting, the change
text, the parameter proxy, parameter files and the module-level functions."""
import math

import pytest

import vordalpy
from vordalpy import VDL, Env, ParamClass, VordalError

bridge = vordalpy._bridge
INF = float("inf")


@pytest.fixture
def env():
    with Env() as e:
        yield e


@pytest.mark.parametrize("pattern, expected", [
    ("Threads", ["Threads"]),
    ("tHREADS", ["tHREADS"]),  # a known name comes back as passed
    ("Heu*", ["Heuristics"]),
    ("heu*", ["Heuristics"]),
    ("Cut*", ["Cutoff", "Cuts", "CutAggPasses", "CutPasses"]),
    ("Pre?ual", ["PreDual"]),
    ("Zzz*", []),
    (3, []),
    (b"Threads", []),
])
def test_paramlist(env, pattern, expected):
    assert env._paramlist(pattern) == expected


def test_star_lists_every_parameter_in_library_order(env):
    names = env._paramlist("*")
    assert len(names) == 170
    assert names[:3] == ["BarIterLimit", "Cutoff", "IterationLimit"]
    assert names[-1] == "UpdateMode"


@pytest.mark.parametrize("name, expected", [
    ("Threads", ("Threads", int, 0, 0, 1024, 0, 0)),
    ("updatemode", ("updatemode", int, 1, 0, 1, 1, 0)),
    ("OutputFlag", ("OutputFlag", int, 1, 0, 1, 1, 0)),
    ("LogToConsole", ("LogToConsole", int, 1, 0, 1, 1, 0)),
    ("LogFile", ("LogFile", str, "", "", "", "", 0)),
    ("FeasibilityTol", ("FeasibilityTol", float, 1e-6, 1e-9, 1e-2, 1e-6, 0)),
    ("TimeLimit", ("TimeLimit", float, INF, 0.0, INF, INF, 0)),
    ("BestObjStop", ("BestObjStop", float, -INF, -INF, INF, -INF, 0)),
    ("SolutionNumber", ("SolutionNumber", int, 0, 0, 2000000000, 0, 0x10)),
    ("ServerPassword", ("ServerPassword", str, "", "", "", "", 0x20)),
    (b"Threads", (b"Threads", int, 0, 0, 1024, 0, 0)),
])
def test_param_info(env, name, expected):
    info = env._getParamInfo(name)
    assert info == expected
    assert info[0] is name


def test_param_info_of_unknown_name_is_none(env):
    assert env._getParamInfo("Thraeds") is None
    assert env._getParamInfo("Thr*") is None


@pytest.mark.parametrize("name, value, read_as, read_back", [
    ("Threads", 4, "Threads", 4),
    ("threads", 4, "Threads", 4),
    ("Threads", 2.7, "Threads", 2),
    ("Threads", True, "Threads", 1),
    ("MIPGap", 1, "MIPGap", 1.0),
    ("MIPGap", 0.25, "MIPGap", 0.25),
    ("TimeLimit", INF, "TimeLimit", INF),
    ("TimeLimit", 1e99, "TimeLimit", 1e99),
    ("BestObjStop", -INF, "BestObjStop", -INF),
    ("Cutoff", -1e200, "Cutoff", -INF),
    ("ResultFile", "model.sol", "ResultFile", "model.sol"),
    ("ResultFile", b"raw.sol", "ResultFile", "raw.sol"),
    ("Heu*", 0.5, "Heuristics", 0.5),
])
def test_set_param(env, name, value, read_as, read_back):
    env.setParam(name, value)
    assert env._getParamInfo(read_as)[2] == read_back


@pytest.mark.parametrize("default", ["default", "Default", "DEFAULT"])
@pytest.mark.parametrize("name, changed", [("TimeLimit", 5.0), ("Threads", 3), ("NodefileDir", "/tmp")])
def test_default_in_any_case_restores_default(env, default, name, changed):
    env.setParam(name, changed)
    env.setParam(name, default)
    info = env._getParamInfo(name)
    assert info[2] == info[5]


@pytest.mark.parametrize("name, value, error, code", [
    ("Threads", 5000, VordalError, VDL.ERROR_VALUE_OUT_OF_RANGE),
    ("Threads", -1, VordalError, VDL.ERROR_VALUE_OUT_OF_RANGE),
    ("FeasibilityTol", 1.0, VordalError, VDL.ERROR_VALUE_OUT_OF_RANGE),
    ("FeasibilityTol", INF, VordalError, VDL.ERROR_VALUE_OUT_OF_RANGE),
    ("TimeLimit", -1.0, VordalError, VDL.ERROR_VALUE_OUT_OF_RANGE),
    ("TimeLimit", math.nan, VordalError, VDL.ERROR_VALUE_OUT_OF_RANGE),
    ("ResultFile", "two\nlines", VordalError, VDL.ERROR_INVALID_ARGUMENT),
    ("Thraeds", 1, VordalError, 0),
    ("Threads", "abc", TypeError, None),
    ("Threads", 2 ** 40, OverflowError, None),
    ("MIPGap", "abc", TypeError, None),
    ("ResultFile", 3, AttributeError, None),
])
def test_bad_set_changes_nothing(env, name, value, error, code):
    before = repr(env)
    with pytest.raises(error) as info:
        env.setParam(name, value)
    if code is not None:
        assert info.value.errno == code
    assert repr(env) == before


def test_range_error_message_names_parameter_and_bounds(env):
    with pytest.raises(VordalError) as info:
        env.setParam("Threads", 5000)
    assert info.value.message == "Value 5000 out of range for parameter Threads (minimum 0, maximum 1024)"


def test_unknown_plain_name_raises_but_unmatched_pattern_only_reports(env, capsys):
    with pytest.raises(VordalError) as info:
        env.setParam("Thraeds", 1)
    assert (info.value.errno, info.value.message) == (0, "Unknown parameter Thraeds")
    env.setParam("Zzz*", 1)
    env.setParam("Cut*", 1)
    out = capsys.readouterr().out
    assert "No parameters matching 'Zzz*' found\n" in out
    assert "Matching parameters: ['Cutoff', 'Cuts', 'CutAggPasses', 'CutPasses']\n" in out
    assert repr(env) == "<vordalpy.Env, No parameter changes>"


def test_param_name_must_be_text(env):
    with pytest.raises(TypeError):
        env.setParam(b"Threads", 1)


def test_messages_of_unstarted_env_are_printed_while_output_is_on(capsys):
    env = Env(empty=True)
    env.setParam("Zzz*", 1)
    env.setParam("OutputFlag", 0)
    env.setParam("Yyy*", 1)
    assert capsys.readouterr().out == "No parameters matching 'Zzz*' found\n"


@pytest.mark.parametrize("length", [511, 512, 1000])
def test_long_string_values(env, length):
    value = "x" * (length - 1) + "y"
    env.setParam("QSAppName", value)
    assert env._getParamInfo("QSAppName")[2] == value
    _, first, reported = bridge.VDLgetlongstrparam(env._cenv, b"QSAppName", 512)
    assert reported == length
    assert first == value.encode()[:511]


def test_reset_params(env, capsys):
    env.setParam("Threads", 2)
    env.setParam("TimeLimit", 10)
    env.resetParams()
    assert repr(env) == "<vordalpy.Env, No parameter changes>"
    assert "Reset all parameters\n" in capsys.readouterr().out


def test_fix_tune_param(env):
    assert env.fixTuneParam("threads") is None
    with pytest.raises(VordalError) as info:
        env.fixTuneParam("Thraeds")
    assert info.value.errno == 0


class TestChangeText:
    def test_lists_changes_in_library_order(self, env):
        proxy = ParamClass(env)
        assert repr(proxy) == "<vordalpy.ParamClass: No parameter changes>"
        env.setParam("Threads", 2)
        env.setParam("MIPGap", 0.01)
        env.setParam("LogToConsole", 0)
        env.setParam("ResultFile", "out.sol")
        text = "Parameter changes: MIPGap=0.01, LogToConsole=0, ResultFile=out.sol, Threads=2"
        assert repr(proxy) == "<vordalpy.ParamClass: " + text + ">"
        assert repr(env) == "<vordalpy.Env, " + text + ">"

    def test_whole_floats_and_infinities(self, env):
        env.setParam("TimeLimit", 100)
        env.setParam("Cutoff", -INF)
        assert ParamClass(env)._getChangeList() == "Parameter changes: Cutoff=-inf, TimeLimit=100.0"

    def test_silent_hidden_and_opaque_masked(self, env, capsys):
        env.setParam("SolutionNumber", 3)
        env.setParam("ServerPassword", "hunter2")
        env.setParam("UserName", "alice")
        assert ParamClass(env)._getChangeList() == (
            "Parameter changes: ServerPassword=(user-defined), UserName=(user-defined)")
        out = capsys.readouterr().out
        assert "hunter2" not in out and "alice" not in out
        assert "SolutionNumber" not in out


class TestParamProxy:
    def test_read_and_write(self, env):
        proxy = ParamClass(env)
        proxy.Threads = 3
        proxy.mipgap = 0.5
        assert (proxy.Threads, proxy.threads, proxy.MIPGap) == (3, 3, 0.5)
        proxy.TimeLimit = 7
        proxy.TimeLimit = "default"
        assert proxy.TimeLimit == INF

    def test_unknown_attribute(self, env):
        proxy = ParamClass(env)
        with pytest.raises(AttributeError, match="^No parameter named 'Thraeds'$"):
            proxy.Thraeds
        assert not hasattr(proxy, "Heu*")
        assert getattr(proxy, "_unset", 5) == 5

    def test_underscore_names_stay_on_the_proxy(self, env):
        proxy = ParamClass(env)
        proxy._mine = 1
        assert proxy._mine == 1
        assert repr(env) == "<vordalpy.Env, No parameter changes>"

    def test_pattern_assignment_acts_like_set_param(self, env):
        setattr(ParamClass(env), "Heu*", 0.2)
        assert env._getParamInfo("Heuristics")[2] == 0.2

    def test_dir(self, env):
        names = dir(ParamClass(env))
        assert names == sorted(set(names))
        assert {"Threads", "UpdateMode", "_getChangeList", "_ParamClass__env"} <= set(names)

    def test_copy_does_not_recurse(self, env):
        import copy

        proxy = copy.copy(ParamClass(env))
        assert proxy.Threads == 0


class TestParamFiles:
    def test_round_trip(self, env, tmp_path, capsys):
        path = tmp_path / "settings.prm"
        env.setParam("Threads", 2)
        env.setParam("MIPGap", 0.1 + 0.2)
        env.setParam("TimeLimit", 1e99)
        env.setParam("BestBdStop", -12.5)
        env.setParam("NodefileDir", "/var/tmp/node files")
        env.setParam("ServerPassword", "hunter2")
        env.writeParams(str(path))
        text = path.read_text()
        assert "hunter2" not in text and "ServerPassword" not in text
        assert "FeasibilityTol" not in text  # defaults are not written
        assert "Wrote non-default parameter settings to file " + str(path) in capsys.readouterr().out

        with Env() as other:
            other.readParams(str(path))
            assert ParamClass(other)._getChangeList() == (
                "Parameter changes: TimeLimit=1e+99, BestBdStop=-12.5, MIPGap=0.30000000000000004,"
                " NodefileDir=/var/tmp/node files, Threads=2")
        assert "Read parameters from file " + str(path) in capsys.readouterr().out

    def test_comments_blank_lines_and_case(self, env, tmp_path):
        path = tmp_path / "p.prm"
        path.write_text("# a comment\n\n  threads   3\nTIMELIMIT inf\nResultFile\n")
        env.setParam("ResultFile", "x")
        env.readParams(str(path))
        assert [env._getParamInfo(n)[2] for n in ("Threads", "TimeLimit", "ResultFile")] == [3, INF, ""]

    @pytest.mark.parametrize("content, code, text", [
        ("Threads 2\nThraeds 3\n", VDL.ERROR_UNKNOWN_PARAMETER, "Unknown parameter 'Thraeds' in line 2"),
        ("Threads 2\nMIPGap abc\n", VDL.ERROR_FILE_READ, "Invalid value 'abc' for parameter MIPGap in line 2"),
        ("Threads 2\nThreads 2.5\n", VDL.ERROR_FILE_READ, "Invalid value '2.5'"),
        ("Threads 2\nThreads 9999\n", VDL.ERROR_VALUE_OUT_OF_RANGE, "out of range for parameter Threads"),
    ])
    def test_bad_file_changes_nothing(self, env, tmp_path, capsys, content, code, text):
        path = tmp_path / "bad.prm"
        path.write_text(content)
        with pytest.raises(VordalError) as info:
            env.readParams(str(path))
        assert info.value.errno == code
        assert text in info.value.message
        assert repr(env) == "<vordalpy.Env, No parameter changes>"
        assert "Read parameters" not in capsys.readouterr().out

    def test_missing_file(self, env, tmp_path):
        with pytest.raises(VordalError) as info:
            env.readParams(str(tmp_path / "none.prm"))
        assert info.value.errno == VDL.ERROR_FILE_READ

    def test_unwritable_file(self, env, tmp_path):
        with pytest.raises(VordalError) as info:
            env.writeParams(str(tmp_path / "no" / "dir.prm"))
        assert info.value.errno == VDL.ERROR_FILE_WRITE


@pytest.mark.usefixtures("no_default_env")
class TestModuleFunctions:
    def test_get_param_info_has_six_items(self):
        assert vordalpy.getParamInfo("timelimit") == ("timelimit", float, INF, 0.0, INF, INF)

    def test_get_param_info_of_unknown_name(self):
        with pytest.raises(VordalError) as info:
            vordalpy.getParamInfo("Thraeds")
        assert (info.value.errno, info.value.message) == (0, "Unknown parameter Thraeds")

    def test_calling_forms(self):
        vordalpy.setParam(paramname="Threads", newvalue=2)
        assert vordalpy.getParamInfo("Threads")[2] == 2
        with pytest.raises(TypeError):
            vordalpy.getParamInfo(paramname="Threads")
        with pytest.raises(TypeError):
            vordalpy.readParams(filename="x")

    def test_released_default_env_loses_changes(self):
        vordalpy.setParam("TimeLimit", 5)
        vordalpy.disposeDefaultEnv()
        vordalpy.setParam("Threads", 2)
        assert repr(vordalpy.vordal._defaultenv) == "<vordalpy.Env, Parameter changes: Threads=2>"

    def test_reset_fix_and_files(self, tmp_path):
        path = str(tmp_path / "d.prm")
        vordalpy.setParam("Threads", 2)
        vordalpy.fixTuneParam("Threads")
        vordalpy.writeParams(path)
        vordalpy.resetParams()
        assert vordalpy.getParamInfo("Threads")[2] == 0
        vordalpy.readParams(path)
        assert vordalpy.getParamInfo("Threads")[2] == 2

    def test_system_drops_exit_status(self):
        assert vordalpy.system("exit 3") is None
