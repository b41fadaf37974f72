"""Models read from LP text for the report tests, and the lines a report
writes to the log (the log callback of a model prints every line to
standard output)."""
import textwrap

import pytest

import vordalpy
from vordalpy import Env, Model

bridge = vordalpy._bridge


@pytest.fixture
def log_env():
    """An environment with output on: the reports write to its log."""
    env = Env()
    yield env
    env.dispose()


@pytest.fixture
def lp(log_env, tmp_path):
    """read(text, cls=Model): the model of LP `text`, adopted by a `cls`."""
    made = []

    def read(text, cls=Model):
        path = tmp_path / f"model{len(made)}.lp"
        path.write_text(textwrap.dedent(text))
        code, cmodel = bridge.VDLreadmodel(log_env._cenv, str(path).encode())
        assert code == 0, bridge.VDLgeterrormsg(log_env._cenv)
        made.append(cls(cmodel=cmodel, env=log_env))
        return made[-1]

    yield read
    for model in made:
        model.dispose()


def solve(model):
    assert bridge.VDLoptimize(model._cmodel) == 0


def lines(capsys):
    """The lines written since the last look, each without its line end."""
    out = capsys.readouterr().out
    assert out == "" or out.endswith("\n")
    return out.split("\n")[:-1]


def printed(capsys, report, *args, **kwargs):
    """The lines one call of `report` writes."""
    capsys.readouterr()
    report(*args, **kwargs)
    return lines(capsys)
