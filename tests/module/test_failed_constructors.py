"""An Env or Model whose constructor failed, at any step, is collected
without a word: disposing a half-built object does nothing more than free
what it holds."""
import pytest

FAILURES = {
    "env arguments": "vp.Env(nonsense=1)",
    "env parameter": "vp.Env(params={'NoSuchParameter': 1})",
    "model arguments": "vp.Model(nonsense=1)",
    "model on a disposed env": "e = vp.Env(params={'OutputFlag': 0}); e.dispose(); vp.Model('m', e)",
    "model's env object": "vp.Env = fail; vp.Model('m', env)",
    "model's handle lists": "vp.Model._Model__setup = fail; vp.Model('m', env)",
    "model's log callback": "vp._bridge.VDLsetlogcallbackfunc = fail; vp.Model('m', env)",
}

PROGRAM = """
import gc
import vordalpy as vp
env = vp.Env(params={{"OutputFlag": 0}})

def fail(*args, **kwargs):
    raise MemoryError

try:
    {construct}
except (TypeError, MemoryError, vp.VordalError):
    pass
else:
    raise SystemExit("the construction went through")
gc.collect()
# The environment the failed model was made on is free again.
env.dispose()
print("ok")
"""


@pytest.mark.parametrize("construct", FAILURES.values(), ids=FAILURES.keys())
def test_failed_construction_is_collected_silently(run_python, construct):
    proc = run_python(PROGRAM.format(construct=construct), check=False)
    assert (proc.returncode, proc.stdout, proc.stderr) == (0, "ok\n", "")
