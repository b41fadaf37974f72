"""Shared fixtures of the model file, copy, parameter and message tests: an
environment whose log reaches Python's logging, the lines it logged, and
small models read from LP text."""
import logging

import pytest

import vordalpy
from files_support import GOOD_LP

@pytest.fixture
def logged_env(capsys):
    """A started environment that logs through the module's entry point
    (its console output is captured by capsys)."""
    e = vordalpy.Env()
    yield e
    e.dispose()


@pytest.fixture
def log(caplog):
    """Returns the lines logged since the last call, one trailing newline
    stripped from each."""
    caplog.set_level(logging.INFO, logger="vordalpy")

    def lines():
        got = [r.getMessage() for r in caplog.records if r.name == "vordalpy"]
        caplog.clear()
        return got

    return lines


@pytest.fixture
def read_lp(logged_env, tmp_path):
    """Reads LP text into a new model on `env`; every model is disposed after
    the test."""
    made = []

    def read(text, name="model.lp"):
        path = tmp_path / name
        path.write_text(text)
        model = vordalpy.read(str(path), logged_env)
        made.append(model)
        return model

    yield read
    for model in made:
        model.dispose()


@pytest.fixture
def small(read_lp):
    return read_lp(GOOD_LP, "small.lp")
