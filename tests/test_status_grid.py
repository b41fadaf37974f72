"""Smoke test of tools/status_grid: a tiny grid through worker processes,
and a shown case run alone as a script."""
import json
import os
import re
import subprocess
import sys

import pytest

pytest.importorskip("cvxpy")
pytest.importorskip("clarabel")

TOOL = os.path.join(os.path.dirname(__file__), os.pardir, "tools", "status_grid")
sys.path.insert(0, os.path.dirname(TOOL))
from status_grid_lib.compose import ROWS  # noqa: E402

pytestmark = pytest.mark.answers

CELLS = ":optimal,:infeasible,linear:unbounded,abs:unbounded"


def tool(*args, timeout=240):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True, timeout=timeout)


def test_tiny_grid_fills_every_row():
    # Workers replaced every 3 cases: no case is lost at a replacement.
    run = tool("--per-cell", "1", "--seed", "3", "--cells", CELLS, "--jobs", "4", "--timeout", "90",
               "--cases-per-worker", "3")
    assert run.returncode in (0, 1), run.stderr  # 1: the grid found faults
    table = {line.split("|")[1].strip(): [c.strip() for c in line.split("|")[2:-1]]
             for line in run.stdout.splitlines() if line.startswith("| ") and "element" not in line}
    assert sorted(table) == sorted(ROWS)
    assert all(table[r][0] == "1" or table[r][0].startswith("1 ") for r in ROWS), table
    assert "CRASH" not in run.stdout and "HANG" not in run.stdout
    for finding in re.findall(r"rerun: (.*?)    show", run.stdout):
        assert "--run" in finding


@pytest.mark.parametrize("count", ["0", "-3"])
def test_cases_per_worker_must_be_positive(count):
    run = tool("--per-cell", "1", "--cells", "linear:optimal", "--cases-per-worker", count)
    assert run.returncode == 2 and "not a positive count" in run.stderr


@pytest.mark.parametrize("case", ["linear/optimal/5", "sos1/infeasible/2", "rsoc/unbounded/4"])
def test_shown_script_runs_alone_and_matches_the_worker(case, tmp_path):
    script = tmp_path / "case.py"
    script.write_text(tool("--show", case, timeout=60).stdout)
    alone = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, timeout=120, check=True)
    verdict = json.loads(tool("--run", case, timeout=120).stdout)
    assert verdict["verdict"] != "skip"
    status = alone.stdout.split()[1]
    assert status in verdict["text"] or verdict["verdict"] == "ok"
    assert "Right answer:" in script.read_text()


@pytest.mark.parametrize("xs, ys, at", [
    ([0.0, 2.5, 2.5], [5.0, -2.0, -2.0], 3.0),  # a repeated identical last point: the last piece goes on
    ([0.0, 2.5, 2.5], [5.0, -2.0, -3.0], 3.0),  # a jump at the last point: level beyond it
    ([0.0, 1.0, 2.0], [0.0, 1.0, 0.0], -1.0),  # the first piece continued
])
def test_judge_reads_piecewise_linear_constraints_as_the_library_solves_them(xs, ys, at):
    import vordalpy as vp
    from status_grid_lib.evaluate import pwl_value
    m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
    x = m.addVar(lb=at, ub=at)
    y = m.addVar(lb=-vp.VDL.INFINITY)
    m.addGenConstrPWL(x, y, xs, ys)
    m.optimize()
    (value,) = pwl_value(xs, ys, at)
    assert value == pytest.approx(y.X)


@pytest.mark.parametrize("x3, verdict", [
    (2.0 + 6.7e-7, "ok"),  # max(...) broken within the feasibility tolerance: -1.5 x3 is 1.0e-6 better
    (2.0 + 1e-4, "false"),  # an objective better than the tolerance allows
])
def test_judge_allows_an_optimum_moved_by_the_feasibility_tolerance(x3, verdict):
    from status_grid_lib.runner import judge_optimum
    from status_grid_lib.spec import Planted, Spec
    spec = Spec()
    x = spec.col(0.0, 4.0)
    spec.add_obj({x: -1.5})
    spec.obj_con = 3.0
    out = {"x": [x3], "objval": -1.5 * x3 + 3.0}
    assert judge_optimum(spec, Planted("optimal", value=0.0), out)[0] == verdict
