"""Seeded models of tools/crosscheck whose answer is known without the engines:
enumeration for small integer models, a certificate (improving ray, Farkas
multipliers, divisibility) or a planted KKT point for constructed ones.  Each
seed runs on both engines in its own process, so a crash fails one row."""
import os

import pytest

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def xfail(reason):
    return pytest.mark.xfail(strict=False, reason=reason)


CASES = [
    ("enumeration", 1001, None),
    ("enumeration", 1005, None),
    ("enumeration", 10004, None),
    ("enumeration", 1752, None),     # SOS1 over a fixed column and a 0-norm fixed at 1: infeasible, not NUMERIC
    ("constructed", 1003, None),     # planted optimum
    ("constructed", 1089, xfail("SCIP calls an integer-infeasible MIP with an unbounded relaxation UNBOUNDED")),
    ("constructed", 1014, xfail("HiGHS reports an unbounded convex QP OPTIMAL")),
    ("constructed", 1493, xfail("an unbounded convex QP without presolve raises 'HiGHS failed to solve the model'")),
    ("constructed", 1139, xfail("SCIP calls a feasible, unbounded second-order cone model INFEASIBLE")),
    ("constructed", 1044, xfail("the interior-point try's iteration cap ends an unbounded convex QCP")),
    ("constructed", 1515, xfail("a Farkas-certified infeasible LP ends NUMERIC")),
    ("enumeration", 15037, xfail("SCIP's presolve loses the optimum of two max constraints over semi-integer columns")),
    ("enumeration", 15668, xfail("SCIP without presolve calls a feasible model with abs and a negative semi-integer INFEASIBLE")),
    ("enumeration", 2488, xfail("SOS1 over two columns fixed non-zero ends NUMERIC on SCIP without presolve")),
]


@pytest.mark.parametrize("kind, seed", [pytest.param(k, s, marks=m or (), id=f"{k}-{s}") for k, s, m in CASES])
def test_seeded_model_gets_its_known_answer(run_python, kind, seed):
    proc = run_python(f"""
        import crosscheck_support as cc
        label, expect, values, faults = cc.run_case({kind!r}, {seed})
        assert not faults, (label, expect, values, faults)
        """, check=False, PYTHONPATH=os.pathsep.join([TESTS, os.environ.get("PYTHONPATH", "")]))
    assert proc.returncode == 0, proc.stderr[-2000:]
