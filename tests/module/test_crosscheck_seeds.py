"""Seeded models of tools/crosscheck whose answer is known without the engines:
enumeration for small integer models, a certificate (improving ray, Farkas
multipliers, divisibility) or a planted KKT point for constructed ones.  Each
seed runs on both engines in its own process, so a crash fails one row."""
import os

import pytest

pytestmark = pytest.mark.answers

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


CASES = [
    ("enumeration", 1001),
    ("enumeration", 1005),
    ("enumeration", 10004),
    ("enumeration", 1752),  # SOS1 over a fixed column and a 0-norm fixed at 1: infeasible, not NUMERIC
    ("constructed", 1003),  # planted optimum
    ("constructed", 1089),  # once: SCIP called an integer-infeasible MIP with an unbounded relaxation UNBOUNDED
    ("constructed", 1014),  # once: HiGHS reports an unbounded convex QP OPTIMAL
    ("constructed", 1493),  # once: an unbounded convex QP without presolve raises 'HiGHS failed to solve the model'
    ("constructed", 1139),  # once: SCIP calls a feasible, unbounded second-order cone model INFEASIBLE
    ("constructed", 1044),  # once: the interior-point try's iteration cap ends an unbounded convex QCP
    ("constructed", 1515),  # once: a Farkas-certified infeasible LP ends NUMERIC
    ("enumeration", 15037),  # once: SCIP's presolve loses the optimum of two max constraints over semi-integer columns
    ("enumeration", 15668),  # once: SCIP without presolve calls a feasible model with abs and a negative semi-integer INFEASIBLE
    ("enumeration", 2488),  # once: SOS1 over two columns fixed non-zero ends NUMERIC on SCIP without presolve
]


@pytest.mark.parametrize("kind, seed", [pytest.param(k, s, id=f"{k}-{s}") for k, s in CASES])
def test_seeded_model_gets_its_known_answer(run_python, kind, seed):
    proc = run_python(f"""
        import crosscheck_support as cc
        label, expect, values, faults = cc.run_case({kind!r}, {seed})
        assert not faults, (label, expect, values, faults)
        """, check=False, PYTHONPATH=os.pathsep.join([TESTS, os.environ.get("PYTHONPATH", "")]))
    assert proc.returncode == 0, proc.stderr[-2000:]
