"""Smoke test of tools/indep_campaign: a few seeds of every kind run through
the whole tool (children, references, judge, results file, reproducers)."""
import json
import os
import subprocess
import sys

import pytest

pytestmark = pytest.mark.answers

pytest.importorskip("cvxpy")
pytest.importorskip("clarabel")
pytest.importorskip("highspy")

TOOL = os.path.join(os.path.dirname(__file__), os.pardir, "tools", "indep_campaign")
KINDS = ["cone", "milp", "freeint", "mixed", "status"]


def test_every_kind_runs_and_resumes(tmp_path):
    results = tmp_path / "results.jsonl"
    cmd = [sys.executable, TOOL, "--kind", "all", "--seeds", "0:2", "-n", "2",
           "--results", str(results), "--repro", str(tmp_path / "repro"), "--hang", "90"]
    subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=240)
    records = [json.loads(line) for line in results.read_text().splitlines()]
    assert sorted((r["kind"], r["seed"]) for r in records) == sorted(
        (k, s) for k in KINDS for s in range(2))
    assert all(r["verdict"] not in ("crash", "hang", "noref") for r in records), records
    for r in records:
        if "repro" in r:   # a reproducer runs alone and prints both answers
            out = subprocess.run([sys.executable, r["repro"]], capture_output=True, text=True,
                                 timeout=120, check=True).stdout
            assert "vordalpy:" in out and "reference" in out
    again = subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=60)
    assert "0 models to run (%d already" % len(records) in again.stdout
    assert len(results.read_text().splitlines()) == len(records)


def test_another_setting_is_judged_against_recorded_references(tmp_path):
    """--refs-from takes the references of each model from another results
    file: a record holding a known reference shows it unchanged."""
    known = [{"engine": "scip", "status": "OPTIMAL", "obj": 1e9}]   # milp 2 minimises
    recorded = tmp_path / "recorded.jsonl"
    recorded.write_text(json.dumps({"kind": "milp", "seed": 2, "verdict": "agree", "refs": known}) + "\n")
    results = tmp_path / "results.jsonl"
    subprocess.run([sys.executable, TOOL, "--kind", "milp", "--seeds", "2:3", "--results", str(results),
                    "--refs-from", str(recorded)], check=True, capture_output=True, text=True, timeout=120)
    (record,) = [json.loads(line) for line in results.read_text().splitlines()]
    assert record["refs"] == known
    assert record["verdict"] == "better"   # vordalpy's checked point beats the made-up optimum


@pytest.mark.parametrize("seed, verdict", [
    # pyscipopt alone: OPTIMAL -334.457; from the generator's anchor point x22 falls by 1 and x30 by 7/8
    # while every row keeps its side (-7 x22 + 8 x30 on the equality row) and the cost falls by 8.36.
    (5013340, "agree"),
    # pyscipopt alone: OPTIMAL 308.708; x14 and x21 move in the ratio of the floats 7.43 and 7.98 of their
    # equality row, a direction of fractions with large denominators.
    (5035602, "agree"),
    (0, "false_status"),   # bounded: no ray proves an UNBOUNDED
])
def test_an_unbounded_answer_against_an_optimal_reference_is_judged_by_an_exact_ray(seed, verdict):
    sys.path.insert(0, os.path.join(os.path.dirname(TOOL), "indep"))
    import gen
    import verdict as judge
    d = gen.generate("freeint", seed)
    answer = {"status": "UNBOUNDED", "solcount": 0, "obj": None, "x": None}
    assert judge.judge(d, answer, [{"engine": "scip", "status": "OPTIMAL", "obj": 0.0}])[0] == verdict
