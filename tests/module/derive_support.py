"""Shared helpers of the derived-model, relaxation and column tests: models
built through the bridge and adopted by a Model on a silent user Env."""
import os

import pytest

import vordalpy
from files_support import read_model
from solve_support import build

bridge = vordalpy._bridge
VordalError = vordalpy.VordalError
VDL = vordalpy.VDL


@pytest.fixture
def make(env):
    """make(obj, rows, ...) -> a Model adopting a library model built by
    solve_support.build on the user Env; owner=None adopts it without one."""
    made = []

    def make_model(*args, owner=env, **kwargs):
        cmodel = build(env._cenv, *args, **kwargs)
        made.append(vordalpy.Model(cmodel=cmodel, env=owner))
        return made[-1]

    yield make_model
    for m in made:
        m.dispose()


@pytest.fixture
def derived():
    """Keeps derived models and disposes of them after the test."""
    held = []

    def hold(model):
        held.append(model)
        return model

    yield hold
    for m in held:
        m.dispose()


def optimize(model):
    model.optimize()
    return model.Status


def objval(model):
    assert optimize(model) == VDL.OPTIMAL
    return model.ObjVal


def add_pending_var(model):
    """A variable added in the library, not yet updated."""
    assert bridge.VDLaddvar(model._cmodel, 0, None, None, 0.0, 0.0, 1.0, b"C", b"pending") == 0


def read_shared(env, name):
    """A model of the shared data folder, adopted on the user Env."""
    cmodel = read_model(env._cenv, os.path.join("/work/shared/data/models", name))
    return vordalpy.Model(cmodel=cmodel, env=env)
