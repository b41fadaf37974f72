import os
import shutil
import subprocess
import sys
import tempfile
import textwrap

import pytest

# Batch jobs submitted without a store address go to the per-user default
# store under the data directory: point it (for this process and every
# interpreter it starts) at a temporary folder, never the user's own.
_data_home = None


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "campaign: draws many random models from a generator; run in full on the machine's "
        "interpreter, left out of CI's other stages (the sanitizer build runs tools/status_grid instead)")
    config.addinivalue_line(
        "markers", "slow: one solve of several seconds on the ordinary build, left out of the sanitizer "
        "stage, whose engines run several times slower")
    config.addinivalue_line(
        "markers", "answers: models solved for their right answers, the time spent in the engines; run on the "
        "machine's interpreter, left out of the sanitizer stage and the older interpreter's suite, which test "
        "the library's own memory and threads and the interpreter's interface")
    global _data_home
    _data_home = tempfile.mkdtemp(prefix="vordal-test-data-")
    os.environ["XDG_DATA_HOME"] = _data_home


def pytest_unconfigure(config):
    """Stops the workers of the default store and removes it."""
    from batch_support import SqliteStore, stop_workers

    stop_workers(SqliteStore(os.path.join(_data_home, "vordal", "batch.db")))
    shutil.rmtree(_data_home, ignore_errors=True)


@pytest.fixture
def run_python(tmp_path):
    """Runs a snippet in a fresh interpreter, with the given variables added
    to the environment; returns the completed process."""

    def run(code, check=True, **environment):
        proc = subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            capture_output=True, text=True, cwd=tmp_path, timeout=120,
            env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1", **environment},
        )
        if check and proc.returncode != 0:
            raise AssertionError(f"snippet failed:\n{proc.stdout}\n{proc.stderr}")
        return proc

    return run


@pytest.fixture
def no_default_env():
    """Runs the test without a default environment and releases any it makes."""
    import vordalpy

    vordalpy.disposeDefaultEnv()
    yield
    vordalpy.disposeDefaultEnv()
