"""Seeds of tools/campaign's pwl-objective kind: small MIPs with
piecewise-linear objective terms on columns that also have a coefficient,
beside SOS, general constraints and semi columns, checked against the
enumeration of their integer points on each engine, each group of seeds in
a child process (a crash fails its row, not the suite)."""
import os

import pytest

MODULE = os.path.dirname(os.path.abspath(__file__))

SEEDS = {
    "first": list(range(60)),
    # once NUMERIC: SCIP's Farkas diving set an SOS1 member whose range
    # excludes 0 to 0 and ended with that point as its optimum
    "sos1-member-never-zero": [3560, 3620],
}


@pytest.mark.campaign
@pytest.mark.parametrize("seeds", SEEDS.values(), ids=SEEDS.keys())
def test_seeds_match_enumeration(run_python, seeds):
    proc = run_python(f"""
        import pwl_objective_support as kind
        faults = {{seed: found for seed in {seeds!r} if (found := kind.pwl_objective_disagreements(seed))}}
        assert not faults, faults
        """, check=False, PYTHONPATH=os.pathsep.join([MODULE, os.path.dirname(MODULE), os.environ.get("PYTHONPATH", "")]))
    assert proc.returncode == 0, proc.stderr[-3000:]
