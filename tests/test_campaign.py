"""tools/campaign counts what a kind's cases report, and a case that crashes
its worker or outlasts the timeout is counted against its seed, with the
command that reruns it, while the other seeds go on."""
import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

ROOT = pathlib.Path(__file__).resolve().parents[1]

KIND = """
import ctypes
import time

def flaky(seed):
    if seed == 1:
        ctypes.string_at(0)  # SIGSEGV
    if seed == 2:
        time.sleep(60)
    return [f"odd seed {seed}"] if seed % 2 else []

CAMPAIGN_KINDS = {"flaky": flaky}
"""


def test_crashes_and_hangs_are_counted_by_seed(tmp_path):
    (tmp_path / "tools").mkdir()
    shutil.copy(ROOT / "tools" / "campaign", tmp_path / "tools" / "campaign")
    (tmp_path / "tests" / "module").mkdir(parents=True)
    (tmp_path / "tests" / "module" / "flaky_support.py").write_text(textwrap.dedent(KIND))
    # The kind needs no module: a sanitizer build's runtime would turn the
    # crash into a report of its own.
    environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
    proc = subprocess.run([sys.executable, str(tmp_path / "tools" / "campaign"), "flaky", "6", "--jobs", "2",
                           "--timeout", "3"], capture_output=True, text=True, timeout=60, env=environment)
    lines = proc.stdout.splitlines()
    assert proc.returncode == 1
    assert "seed 1: crash (signal SIGSEGV); rerun: tools/campaign flaky 1 --first 1 --inline" in lines
    assert "seed 2: hang (no answer within 3 s); rerun: tools/campaign flaky 1 --first 2 --inline" in lines
    assert sorted(line for line in lines if line.startswith("seed 3:") or line.startswith("seed 5:")) == [
        "seed 3: odd seed 3; rerun: tools/campaign flaky 1 --first 3 --inline",
        "seed 5: odd seed 5; rerun: tools/campaign flaky 1 --first 5 --inline"]
    assert lines[-1].startswith("flaky: 6 seeds, 2 disagreements, 1 crashes, 1 hangs,")
