"""Derived answers and services, each case in its own interpreter (a crash
fails one row): the solution pool on both engines with and without a
callback, MIPSOL events, the ranges of a fixed column, the IIS of a model
with a piecewise-linear constraint, feasibility relaxations, Farkas
certificates and improving rays, the levels of several objectives, the
per-solve environments, and running out of memory at a thread's first C++
exception or while reading a file.  Each program's answer is compared with
an independent one (see services_support.py)."""
import math

import os

import pytest

from services_support import (BALL, CERTIFICATES, COLOURING, DISC_LEVELS, EMPTY_RELAXATION, FIRST_THROW,
                              FIXED_COLUMN, HUGE_ENV_NUMBER, IIS_PWL, OTHER_THREAD, QUADRATIC_RELAXATION,
                              READ_OUT_OF_MEMORY, program, run_child)
from vordalpy import VDL


def check_colouring_pool(result, pool_size):
    """Every solution below SolCount is a colouring, read with its objective,
    best first, at most PoolSolutions of them; the best is the optimum 5."""
    assert result["status"] == VDL.OPTIMAL
    assert 1 <= result["count"] <= pool_size and len(result["pool"]) == result["count"]
    objectives = [objective for objective, _, _ in result["pool"]]
    assert all(ok for _, _, ok in result["pool"])
    assert all(objective == pytest.approx(opened) for objective, opened, _ in result["pool"])
    assert objectives == sorted(objectives) and objectives[0] == pytest.approx(5.0)


def check_incumbent_events(result):
    """MIPSOL comes for new incumbents only: each better than the one
    before, the best objective with it its own."""
    objectives = [objective for objective, _ in result["events"]]
    assert objectives and all(later < earlier - 1e-9 for earlier, later in zip(objectives, objectives[1:]))
    assert all(best == objective for objective, best in result["events"])
    check_colouring_pool(result, 10)


def check_ball_pool(result):
    assert 1 <= result["count"] <= 2
    assert all(ok and value == pytest.approx(recomputed) for value, recomputed, ok in result["pool"])
    values = [value for value, _, _ in result["pool"]]
    assert values == sorted(values) and values[0] == pytest.approx(result["best"])


def check_fixed_column(result):
    """x2 is held at its lower bound 1 by its cost: its lower bound ranges
    down to 0.6, where the row -5 x2 <= -3 binds, and up to its upper bound;
    its upper bound from 1 up without end.  Within the ranges the optimum
    moves by the reduced cost, as pyscipopt's solves show."""
    assert (result["z"], result["rc"], result["vbasis"]) == (pytest.approx(56.6), pytest.approx(-5.0), -1)
    assert result["ranges"][:3] == pytest.approx([0.6, 1.0, 1.0]) and result["ranges"][3] >= VDL.INFINITY
    for t, optimum in result["moves"]["lb"]:
        inside = t >= result["ranges"][0]
        assert (optimum == pytest.approx(result["z"] + result["rc"] * (t - 1.0))) == inside
    for _, optimum in result["moves"]["ub"]:
        assert optimum == pytest.approx(result["z"])


def check_iis_pwl(result):
    below, above = result
    assert below == {"rows": ["row"], "pwl": 1, "bounds": [], "minimal": 1}
    assert above == {"rows": ["row"], "pwl": 1, "bounds": [["x", 1, 1]], "minimal": 1}


def check_quadratic_relaxation(result):
    assert result["minimum"] == pytest.approx(result["reference"], rel=1e-6)
    assert result["status"] in (VDL.UNBOUNDED, VDL.INF_OR_UNBD)


def check_empty_relaxation(result):
    # Nothing relaxed: the int 0, no penalty columns, the original optimum.
    assert (result["value"], result["type"], result["vars"]) == (0, "int", 3)
    assert result["objval"] == pytest.approx(22.0)


def check_certificates(results):
    statuses = {entry["status"] for entry in results}
    assert statuses <= {VDL.INFEASIBLE, VDL.UNBOUNDED} and len(statuses) == 2
    assert [entry["seed"] for entry in results if not entry["ok"]] == []


def check_disc_levels(results):
    """The second objective moves no further than the first one's tolerance
    allows (by hand on the disc), up to the rows' tolerance."""
    for entry in results:
        assert entry["status"] == VDL.OPTIMAL
        assert entry["x"] >= entry["r"] - entry["abstol"] * (1 + 1e-3) - 1e-9
        assert entry["allowed"] * 0.9 <= entry["y"] <= entry["allowed"] * 1.05


def check_huge_env_number(result):
    assert result["got"] == [True, True, False, False, False]
    assert result["rss_mb"] < 1000


def check_other_thread(result):
    assert result["running"]
    assert result["codes"] == dict.fromkeys(result["codes"], VDL.ERROR_OPTIMIZATION_IN_PROGRESS)
    # Nothing was dropped: the level's own NodeLimit still holds.
    assert result["kept"] == result["again"] == 1.0


def check_first_throw(results):
    for where, mb, code, last, err in results:
        assert code == 0 and (last.startswith("solved") or last == "refused"), (where, mb, code, last, err)


def check_read_out_of_memory(result):
    assert result["outcome"] in (VDL.ERROR_OUT_OF_MEMORY, "MemoryError")


CASES = [
    ("pool on HiGHS", program(COLOURING, POOL=10, CALLBACK=False), True, lambda r: check_colouring_pool(r, 10)),
    ("pool on SCIP with a callback", program(COLOURING, POOL=10, CALLBACK=True), True,
     lambda r: check_colouring_pool(r, 10)),
    ("pool of 3 on SCIP with a callback", program(COLOURING, POOL=3, CALLBACK=True), True,
     lambda r: check_colouring_pool(r, 3)),
    ("pool on HiGHS with a callback", program(COLOURING, POOL=10, CALLBACK=True), False,
     lambda r: check_colouring_pool(r, 10)),
    ("MIPSOL on SCIP", program(COLOURING, POOL=10, CALLBACK=True), True, check_incumbent_events),
    ("MIPSOL on HiGHS", program(COLOURING, POOL=10, CALLBACK=True), False, check_incumbent_events),
    ("pool of a MIQCP", BALL, True, check_ball_pool),
    ("ranges of a fixed column", FIXED_COLUMN, True, check_fixed_column),
    ("IIS with a piecewise-linear constraint", IIS_PWL, True, check_iis_pwl),
    ("quadratic minimal relaxation", QUADRATIC_RELAXATION, True, check_quadratic_relaxation),
    ("relaxing nothing", EMPTY_RELAXATION, True, check_empty_relaxation),
    ("Farkas certificates and rays", CERTIFICATES, True, check_certificates),
    ("levels on a disc", DISC_LEVELS, True, check_disc_levels),
    ("multi-objective environment past the objectives", HUGE_ENV_NUMBER, True, check_huge_env_number),
    ("per-solve environments from another thread", OTHER_THREAD, True, check_other_thread),
    ("first C++ exception of a thread out of memory", FIRST_THROW, True, check_first_throw),
    ("reading a file out of memory", READ_OUT_OF_MEMORY, True, check_read_out_of_memory),
]


# Cases that measure the process's memory or limit its address space: the
# sanitizer build's shadow memory and allocator change both (its own
# exhaustion tests say so in exhaustion_support.py).
MEMORY_CASES = {"multi-objective environment past the objectives", "first C++ exception of a thread out of memory",
                "reading a file out of memory"}


@pytest.mark.parametrize("body, scip, check", [
    pytest.param(*case[1:], id=case[0], marks=pytest.mark.skipif(
        case[0] in MEMORY_CASES and "ASAN_OPTIONS" in os.environ, reason="memory accounting of the sanitizer build"))
    for case in CASES])
def test_service(body, scip, check):
    result, code, err = run_child(body, scip=scip)
    assert code == 0, err
    check(result)
