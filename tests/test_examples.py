"""Every example in examples/ runs to its end and prints the optimum known
independently of this package."""
import os
import pathlib
import re
import subprocess
import sys

import pytest

import vordalpy

EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"

# (script, the printed line holding the optimum, the optimum, how it is known)
OPTIMA = [
    ("production.py", r"profit: (\S+)", 12400 / 3,
     "by hand: without the desk setup the two hour rows bind at 80/3 chairs and 110/3 tables; "
     "with it, the best LP value less the setup cost is lower"),
    ("portfolio.py", r"variance: (\S+)", 0.0280085053,
     "the KKT system of the equality-constrained QP (every share positive, the return row binding)"),
    ("facility.py", r"total cost: (\S+)", 1490,
     "enumeration of the seven sets of open warehouses, one transport LP each"),
    ("tsp.py", r"tour length: (\S+)", 147, "Held-Karp dynamic programming over the twelve cities"),
    ("pooling.py", r"profit: (\S+)", 400, "Haverly's pooling problem 1, published global optimum"),
    ("batch.py", r"total value: (\S+)", 260, "enumeration of the 256 subsets of the eight items"),
]


def test_every_example_is_checked():
    assert sorted(p.name for p in EXAMPLES.glob("*.py")) == sorted(script for script, *_ in OPTIMA)


@pytest.mark.parametrize("script, line, optimum, known_by", OPTIMA, ids=[row[0] for row in OPTIMA])
def test_example_prints_its_optimum(tmp_path, script, line, optimum, known_by):
    # A development build keeps vordal-batch-worker next to the module.
    path = os.path.dirname(vordalpy.__file__) + os.pathsep + os.environ.get("PATH", "")
    proc = subprocess.run([sys.executable, str(EXAMPLES / script)], capture_output=True, text=True,
                          cwd=tmp_path, timeout=120, env={**os.environ, "PATH": path})
    assert proc.returncode == 0 and proc.stderr == "", proc.stderr
    found = re.search("^" + line + "$", proc.stdout, re.M)
    assert found, proc.stdout
    assert float(found.group(1)) == pytest.approx(optimum, rel=1e-5, abs=1e-6)
