"""Smoke test of tools/cone_campaign: seeds of every planted status run
through the whole tool (children, references, judge, results file), among
them the small model SCIP called optimal where it is unbounded without a
ray (seed 68)."""
import json
import os
import subprocess
import sys

import pytest

pytestmark = pytest.mark.answers

pytest.importorskip("cvxpy")
pytest.importorskip("clarabel")
pytest.importorskip("pyscipopt")

TOOL = os.path.join(os.path.dirname(__file__), os.pardir, "tools", "cone_campaign")


def test_seeds_run_and_are_judged(tmp_path):
    results = tmp_path / "results.jsonl"
    subprocess.run([sys.executable, TOOL, "--run", "--start", "66", "--count", "8", "--workers", "2",
                    "--out", str(results)], check=True, capture_output=True, text=True, timeout=600)
    records = [json.loads(line) for line in results.read_text().splitlines()]
    assert sorted(r["seed"] for r in records) == list(range(66, 74))
    assert {r["status"] for r in records} >= {"optimal", "noray"}
    assert all(r["verdict"] in ("ok", "weak", "skip") for r in records), records
    shown = subprocess.run([sys.executable, TOOL, "--show", "68"], check=True, capture_output=True,
                           text=True, timeout=60).stdout
    assert "m.optimize()" in shown
