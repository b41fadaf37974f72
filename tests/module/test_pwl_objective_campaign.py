"""The first seeds of tools/campaign's pwl-objective kind: small MIPs with
piecewise-linear objective terms on columns that also have a coefficient,
beside SOS, general constraints and semi columns, checked against the
enumeration of their integer points on each engine (run in a child
process, so that a crash fails the test rather than the suite)."""
import os

MODULE = os.path.dirname(os.path.abspath(__file__))


def test_first_seeds_match_enumeration(run_python):
    proc = run_python("""
        import pwl_objective_support as kind
        faults = {seed: found for seed in range(60) if (found := kind.pwl_objective_disagreements(seed))}
        assert not faults, faults
        """, check=False, PYTHONPATH=os.pathsep.join([MODULE, os.path.dirname(MODULE), os.environ.get("PYTHONPATH", "")]))
    assert proc.returncode == 0, proc.stderr[-3000:]
