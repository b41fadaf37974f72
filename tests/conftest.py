import os
import subprocess
import sys
import textwrap

import pytest


@pytest.fixture
def run_python(tmp_path):
    """Runs a snippet in a fresh interpreter; returns the completed process."""

    def run(code, check=True):
        proc = subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            capture_output=True, text=True, cwd=tmp_path, timeout=120,
            env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"},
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
