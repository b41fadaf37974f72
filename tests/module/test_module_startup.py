"""Module start-up: one module object per process, the C-API table, the
built-in module functions, the failure path, the names and objects the
kernels use, and HiGHS inside the library."""
import sys
import types

import pytest

import vordalpy


def test_import_twice_and_after_removal_gives_same_module():
    first = sys.modules["vordalpy"]
    del sys.modules["vordalpy"]
    import vordalpy as again

    assert again is first
    assert again.LinExpr is first.LinExpr
    assert sys.modules["vordalpy"] is first


def test_reimport_keeps_class_identity(run_python):
    run_python("""
        import sys, vordalpy
        env_class = vars(vordalpy).get("Env")
        del sys.modules["vordalpy"]
        import vordalpy as again
        assert vars(again).get("Env") is env_class
    """)


def test_foreign_module_object_is_refused(run_python):
    proc = run_python("""
        import importlib.util
        spec = importlib.util.find_spec("vordalpy")
        first = importlib.util.module_from_spec(spec)
        second = importlib.util.module_from_spec(spec)
        assert first is not second
        spec.loader.exec_module(first)
        spec.loader.exec_module(first)   # the recorded object: no effect
        try:
            spec.loader.exec_module(second)
        except RuntimeError as e:
            print(e)
    """)
    assert proc.stdout.strip() == (
        "Module 'vordalpy' has already been imported. Re-initialisation is not supported.")


def test_second_interpreter_is_refused(run_python):
    """A sub-interpreter sharing the main one's GIL reaches the module's own
    create step, which refuses it.  (From 3.12 on, an isolated one is refused
    before that by CPython, as the module declares no per-interpreter GIL.)"""
    proc = run_python("""
        import sys
        try:
            import _interpreters as interpreters  # 3.13 on
            sub = interpreters.create("legacy")
        except ImportError:
            import _xxsubinterpreters as interpreters
            sub = interpreters.create(isolated=False) if sys.version_info >= (3, 12) else interpreters.create()
        import vordalpy
        try:
            # 3.13 returns what the snippet raised; earlier versions raise it.
            print(interpreters.run_string(sub, "import vordalpy"))
        except Exception as e:
            print(e)
    """)
    assert "Interpreter change detected - this module can only be loaded into one interpreter per process." in proc.stdout


def test_failing_block_import_reports_init_entry(run_python):
    proc = run_python("""
        import sys
        sys.modules["os"] = None
        try:
            import vordalpy
        except ImportError as e:
            entries, tb = [], e.__traceback__
            while tb is not None:
                code = tb.tb_frame.f_code
                if code.co_name == "init vordalpy":
                    entries.append((code.co_name, code.co_filename, tb.tb_lineno))
                tb = tb.tb_next
            print(entries)
            print("vordalpy" in sys.modules)
    """)
    lines = proc.stdout.splitlines()
    assert lines[0] == "[('init vordalpy', 'vordalpy/extern.py', 1)]"
    assert lines[1] == "False"


def test_capi_table_publishes_both_entry_points():
    import ctypes

    capi = vordalpy.__capi__
    expected = {
        "callbackstub": "int (__stdcall )(void *, void *, int, void *)",
        "logcallbackstub": "int (__stdcall )(char *, void *)",
    }
    get_name = ctypes.pythonapi.PyCapsule_GetName
    get_name.restype = ctypes.c_char_p
    get_name.argtypes = [ctypes.py_object]
    for name, signature in expected.items():
        capsule = capi[name]
        assert type(capsule).__name__ == "PyCapsule"
        assert get_name(capsule).decode() == signature


def test_module_attributes_from_setup_and_tail():
    ns = vars(vordalpy)
    assert isinstance(ns["LinExpr"], type) and ns["LinExpr"].__name__ == "LinExpr"
    assert isinstance(ns["QuadExpr"], type) and ns["QuadExpr"].__name__ == "QuadExpr"
    assert ns["__test__"] == {}
    assert ns["os"] is __import__("os")
    assert "numpy" not in ns and "scipy" not in ns


def test_no_numpy_or_scipy_at_import(run_python):
    run_python("""
        import sys, vordalpy
        assert "numpy" not in sys.modules and "scipy" not in sys.modules
    """)


def test_rarely_used_standard_modules_load_at_first_use(run_python):
    run_python("""
        import sys, threading, vordalpy
        names = ("inspect", "logging", "dis", "numbers", "glob")
        modules = {name: sys.modules[name] for name in names}
        assert all(vars(vordalpy)[name] is modules[name] for name in names)
        assert "signature" not in vars(modules["inspect"]) and "getLogger" not in vars(modules["logging"])
        import inspect
        assert inspect is modules["inspect"] and "signature" not in vars(inspect)
        # Eight threads asking at once all wait for one load.
        found = []
        threads = [threading.Thread(target=lambda: found.append(modules["dis"].opmap["NOP"])) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert found == [modules["dis"].opmap["NOP"]] * 8
        assert str(inspect.signature(vordalpy.Model.addMVar)).startswith("(self, shape")
        from logging import getLogger
        assert getLogger("vordalpy").name == "vordalpy"
        assert isinstance(2.5, sys.modules["numbers"].Real) and vordalpy.glob.glob("/no/such/*") == []
        assert all("__getattr__" not in vars(module) for module in modules.values())
        try:
            inspect.no_such_name
        except AttributeError as error:
            assert "no_such_name" in str(error)
    """)


def test_modules_loaded_before_import_stay_as_they_are(run_python):
    run_python("""
        import sys, logging
        before = sys.modules["logging"]
        import vordalpy
        assert sys.modules["logging"] is before and vordalpy.logging is before
        assert "__getattr__" not in vars(before)
    """)


# (model set-up, the kernel's first call binding r, a check of r): each
# kernel reads names and objects that start-up made, none of its own.
FIRST_CALLS = [
    ("", "r = m.addLConstr(x + 2 * y, '<', 4)", "assert str(m.getRow(r)) == 'x + 2.0 y'"),
    ("m.addConstr(x + y <= 5, name='c'); m.update()", "r = m.getCol(x)",
     "assert (r.size(), r.getCoeff(0), r.getConstr(0).ConstrName) == (1, 1.0, 'c')"),
    pytest.param(
        "", "r = m.addConstrs((x + i * y <= 4 for i in range(2)), name=collections.OrderedDict({0: 'a', 1: 'b'}))",
        "assert [r[i].ConstrName for i in range(2)] == ['a', 'b']",
        marks=pytest.mark.skipif(sys.version_info >= (3, 12), reason="CPython 3.12 and 3.13 crash themselves when "
                                 "memory runs out while a closure over a generator expression runs")),
]


@pytest.mark.parametrize("setup, call, check", FIRST_CALLS)
def test_memory_error_at_a_kernels_first_call_leaves_it_working(run_python, setup, call, check):
    """Twenty allocations fail from the k-th on, for k = 0, 1, ... until the
    call gets through: each try ends in MemoryError a little later.  The
    kernel then still works, checked on a model of its own (the tried one may
    hold rows of calls cut short)."""
    pytest.importorskip("_testcapi")
    run_python(f"""
        import collections, itertools, _testcapi, vordalpy
        env = vordalpy.Env(params={{"OutputFlag": 0}})

        def model():
            m = vordalpy.Model("m", env)
            x, y = m.addVar(name="x"), m.addVar(name="y")
            m.update()
            {setup}
            return m, x, y

        m, x, y = model()
        fail_from, restore = _testcapi.set_nomemory, _testcapi.remove_mem_hooks
        for k in itertools.count():
            try:
                try:
                    fail_from(k, k + 20)
                    {call}
                finally:
                    restore()
            except MemoryError:
                continue
            break
        m, x, y = model()
        {call}
        m.update()
        {check}
    """)


@pytest.mark.parametrize("name", ["__stringtobytes", "__bytestostring"])
def test_module_functions_are_builtins(name):
    fn = vars(vordalpy)[name]
    assert isinstance(fn, types.BuiltinFunctionType)
    assert fn.__self__ is None
    assert fn.__module__ == "vordalpy"
    assert fn.__name__ == name
    assert not hasattr(fn, "__code__")
    with pytest.raises(TypeError):
        fn()
    with pytest.raises(TypeError):
        fn(b"a", b"b")


def test_highs_solves_inside_the_library():
    # max x + y  s.t.  x + 2y <= 4,  3x + y <= 6,  x, y >= 0  ->  x = 1.6, y = 1.2
    assert vordalpy._bridge.VDLselfcheck() == (0, pytest.approx(2.8, rel=1e-9))
