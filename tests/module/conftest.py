"""Tests of the public module API."""
import pytest

import vordalpy


@pytest.fixture
def env():
    """A silent Env of its own."""
    e = vordalpy.Env(params={"OutputFlag": 0})
    yield e
    e.dispose()


@pytest.fixture
def model(env):
    """An empty model on the env fixture."""
    m = vordalpy.Model("m", env)
    yield m
    m.dispose()


@pytest.fixture
def lazy(model):
    """The model fixture with UpdateMode 0: new elements wait for update()."""
    model.Params.UpdateMode = 0
    model.update()
    return model
