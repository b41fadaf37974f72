"""Freed handles: their memory goes back, but their addresses are never
handed out again, so a stale handle is refused however many handles are made
and freed after it."""
import ctypes

from store_support import bridge

ctypes.pythonapi.PyCapsule_GetPointer.restype = ctypes.c_void_p
ctypes.pythonapi.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]


def address(capsule):
    return ctypes.pythonapi.PyCapsule_GetPointer(capsule, None)


def new_model(env):
    code, model = bridge.VDLnewmodel(env, b"m", 0, None, None, None, None, None)
    assert code == 0
    return model


def test_stale_handles_stay_refused_after_many_new_ones(env):
    stale = new_model(env)
    stale_env = bridge.VDLgetenv(stale)
    assert bridge.VDLfreemodel(stale) == 0
    seen = set()
    for _ in range(3000):
        model = new_model(env)
        seen.update((address(model), address(bridge.VDLgetenv(model))))
        assert bridge.VDLfreemodel(model) == 0
    assert address(stale) not in seen and address(stale_env) not in seen
    assert bridge.VDLgetintattr(stale, b"NumVars")[0] != 0
    assert bridge.VDLgetmerrormsg(stale) == b"Invalid model (freed or not a model)"
    assert bridge.VDLgetnumparams(stale_env) == 0
    assert bridge.VDLfreemodel(stale) != 0
    # a live model made last is still served
    model = new_model(env)
    assert bridge.VDLgetintattr(model, b"NumVars") == (0, 0)
    assert bridge.VDLfreemodel(model) == 0
