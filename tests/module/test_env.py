"""Environments: construction, start, disposal, the default environment and
the exit hook."""
import pytest

import vordalpy
from vordalpy import Env, VordalError, vordal

bridge = vordalpy._bridge
NO_REMOTE = (None,) * 7


def test_new_env_is_started_and_owned():
    env = Env()
    assert (env._empty, env._default, env._user, env._modcnt) == (False, False, True, 0)
    assert repr(env) == "<vordalpy.Env, No parameter changes>"
    assert env._getParamInfo("LogFile")[2] == ""


def test_empty_env_starts_on_request():
    env = Env(empty=True, isDefault=True)
    assert env._empty is True
    assert env.start() is env
    assert env._empty is False
    assert env._default is False


def test_params_mapping_is_applied_in_order_before_start(capsys):
    env = Env(params={"Threads": 3, "threads": 4, "MIPGap": 0.5})
    assert env._getParamInfo("Threads")[2] == 4
    assert env._getParamInfo("MIPGap")[2] == 0.5
    # Set before the start: the library logs the settings when it starts.
    out = capsys.readouterr().out
    assert "Set parameter Threads to value 4" in out
    assert out.count("Threads") == 1


def test_unknown_name_in_params_stops_construction():
    with pytest.raises(VordalError) as info:
        Env(params={"Threads": 2, "Thraeds": 2})
    assert info.value.errno == 0
    assert info.value.message == "Unknown parameter Thraeds"


def test_context_manager_closes_env():
    with Env() as env:
        assert isinstance(env, Env)
        assert env._cenv is not None
    assert env._cenv is None
    assert repr(env) == "<vordalpy.Env, invalid or closed state>"
    env.dispose()  # a second dispose does nothing


def test_exception_in_with_block_propagates_and_closes():
    with pytest.raises(KeyError):
        with Env() as env:
            raise KeyError("x")
    assert env._cenv is None


def test_wrapping_env_never_frees_the_handle():
    owner = Env()
    wrapper = Env(cenv=owner._cenv)
    assert wrapper._user is False
    wrapper.dispose()
    assert wrapper._cenv is owner._cenv
    assert owner._getParamInfo("Threads")[2] == 0


@pytest.mark.parametrize("call", [
    lambda env: env.setParam("Threads", 1),
    lambda env: env.fixTuneParam("Threads"),
    lambda env: env.resetParams(),
])
def test_closed_env_refuses_parameter_changes(call):
    env = Env()
    env.dispose()
    with pytest.raises(VordalError) as info:
        call(env)
    assert (info.value.errno, info.value.message) == (-1, "Invalid Environment")


def test_failed_start_leaves_env_unstarted():
    env = Env(empty=True)
    env.dispose()
    with pytest.raises(VordalError) as info:
        env.start()
    assert info.value.message == "Failed to create environment"
    assert env._empty is True


def test_unopenable_log_file_fails_construction(tmp_path):
    with pytest.raises(VordalError) as info:
        Env(logfilename=str(tmp_path / "missing" / "x.log"))
    assert info.value.errno == vordalpy.VDL.ERROR_FILE_WRITE
    assert "Unable to open log file" in info.value.message


@pytest.mark.parametrize("args, code, text", [
    ((0, 9, 0, 0) + NO_REMOTE, 10003, "Version mismatch"),
    ((1, 10, 0, 3) + NO_REMOTE, 10003, "Unknown interface kind 1"),
    ((0, 10, 0, 3, b"server:61000") + NO_REMOTE[1:], 10024, "No remote optimization service"),
])
def test_refused_creation_hands_back_env_with_message(args, code, text):
    result, cenv = bridge.VDLemptyenvadvinternal(*args)
    assert result == code
    assert text in bridge.VDLgeterrormsg(cenv).decode()
    assert bridge.VDLstartenv(cenv) != 0
    assert bridge.VDLfreeenv(cenv) == 0


def test_freed_handle_is_refused():
    env = Env()
    cenv = env._cenv
    env.dispose()
    assert bridge.VDLfreeenv(cenv) != 0
    assert bridge.VDLsetintparam(cenv, b"Threads", 1) != 0
    assert bridge.VDLgetnumparams(cenv) == 0


def test_comm_stats_are_unset():
    stats = Env()._getCommStats()
    assert list(stats) == ["recvtime", "recvbytes", "recvmsgs", "sendtime", "sendbytes", "sendmsgs"]
    assert set(stats.values()) == {-1.0}


def test_version_and_platform():
    assert vordal.version() == (vordalpy.VDL.VERSION_MAJOR, vordalpy.VDL.VERSION_MINOR,
                                vordalpy.VDL.VERSION_TECHNICAL)
    assert isinstance(vordal.platform(), str) and vordal.platform()
    assert vordal._iscontainer() in (0, 1)


class TestDefaultEnv:
    def test_created_once_on_first_need(self, no_default_env):
        assert vordal._getdefaultenv(create=False) is None
        env = vordal._getdefaultenv()
        assert vordal._getdefaultenv() is env
        assert env._default is True

    def test_dispose_logs_and_next_request_creates_anew(self, no_default_env, capsys):
        vordalpy.disposeDefaultEnv()  # none there: nothing happens
        vordalpy.setParam("Threads", 2)
        first = vordal._defaultenv
        vordalpy.disposeDefaultEnv()
        assert first._cenv is None
        assert "Freeing default Vordal environment\n" in capsys.readouterr().out
        assert vordalpy.getParamInfo("Threads")[2] == 0
        assert vordal._defaultenv is not first

    def test_models_without_models(self, capsys):
        vordalpy.models()
        assert capsys.readouterr().out == "No models currently loaded\n"


def test_exit_hook_disposes_default_env(run_python):
    proc = run_python("""
        import atexit

        def report():  # registered first, so it runs after the module's hook
            print("exiting", vordalpy.vordal._exiting,
                  "holder", vordalpy.vordal._defaultenv, "handle", env._cenv)

        atexit.register(report)
        import vordalpy
        vordalpy.setParam("Threads", 2)
        env = vordalpy.vordal._defaultenv
        print("alive", env._cenv is not None)
    """)
    assert "alive True" in proc.stdout
    assert "exiting True holder None handle None" in proc.stdout
    assert "Freeing default" not in proc.stdout


@pytest.mark.parametrize("default", [False, True], ids=["own environment", "default environment too"])
def test_exit_frees_what_is_still_open(run_python, default):
    # At the interpreter's late shutdown the module's names are gone before
    # the objects in the script's globals: the exit hook closes them first.
    proc = run_python(f"""
        import atexit
        import sys

        def report():  # registered first, so it runs after the module's hook
            print("open", [o._cmodel is None for o in models] + [env._cenv is None], flush=True)

        atexit.register(report)
        import vordalpy
        sys.unraisablehook = lambda unraisable: print("unraisable", unraisable.exc_value, flush=True)
        env = vordalpy.Env(params={{"OutputFlag": 0}})
        m = vordalpy.Model("m", env)
        x = m.addVar()
        m.update()
        models = [m, vordalpy.Model("n", env)]
        if {default}:
            models.append(vordalpy.Model("d"))
    """)
    assert (proc.stdout, proc.stderr) == ("open [True, True%s, True]\n" % (", True" if default else ""), "")


def test_interactive_default_env_logs_to_vordal_log(run_python, tmp_path):
    proc = run_python("""
        import vordalpy
        early = vordalpy.vordal._getdefaultenv()
        vordalpy.vordal.interactive()
        print("early", repr(early._getParamInfo("LogFile")[2]))
        vordalpy.disposeDefaultEnv()
        vordalpy.setParam("Threads", 2)
        vordalpy.resetParams()
        print("after reset", vordalpy.getParamInfo("LogFile")[2],
              vordalpy.getParamInfo("Threads")[2])
    """)
    assert "early ''" in proc.stdout
    assert "after reset vordal.log 0" in proc.stdout
    log = (tmp_path / "vordal.log").read_text()
    assert "Set parameter Threads to value 2" in log
    assert "Reset all parameters to their default values" in log


def test_default_env_changes_reach_main_script_models(run_python):
    # A stand-in with the model's parameter surface: the environment copy
    # `_env`, a live `_cmodel` and `close`.
    proc = run_python("""
        import vordalpy

        class StandInModel:
            def __init__(self):
                self._env = vordalpy.Env()
                self._cmodel = object()
            def close(self):
                print("closing model")
                self._cmodel = None

        vordalpy.Model = StandInModel
        m = StandInModel()
        other = vordalpy.Env()
        other.setParam("Threads", 5)
        print("other only", m._env._getParamInfo("Threads")[2])
        vordalpy.setParam("Threads", 2)
        print("after set", m._env._getParamInfo("Threads")[2])
        vordalpy.resetParams()
        print("after reset", m._env._getParamInfo("Threads")[2])
        vordalpy.models()
    """)
    assert "other only 0" in proc.stdout
    assert "after set 2" in proc.stdout
    assert "after reset 0" in proc.stdout
    assert "Currently loaded models:\nm :" in proc.stdout
    assert proc.stdout.rstrip().endswith("closing model")


def test_namespace_of_env_and_holder(no_default_env):
    assert Env.__init__.__defaults__ == ("", False, None, None, False)
    assert "_Env__setone" in vars(Env) and "__setone" not in vars(Env)
    ns = vars(vordal)
    assert ns["_vordal__interactive"] is False and "__interactive" not in ns
    assert (ns["_defaultenv"], ns["_exiting"]) == (None, False)
    assert type(ns["_cleanup"]).__name__ == "function"
    for name in ("interactive", "_getdefaultenv", "_getmodels", "version", "platform",
                 "_iscontainer", "models", "disposeDefaultEnv"):
        assert isinstance(ns[name], classmethod), name
    assert ns["_getdefaultenv"].__func__.__defaults__ == (True,)
    for name in ("system", "models", "disposeDefaultEnv", "getParamInfo", "fixTuneParam",
                 "setParam", "resetParams", "readParams", "writeParams"):
        assert type(getattr(vordalpy, name)).__name__ == "builtin_function_or_method", name
