"""Random cone models (cone_models_support.py) that once ended without an
answer, with the answer cvxpy with Clarabel gives them, each solved in its
own interpreter (a crash or a hang fails one row).

The unbounded ones improve only along rays near a cone's boundary, which the
inner polyhedral cones of the ray search miss; they ran to the time limit.
The optimal ones have rows that meet only to within rounding (a column fixed
by an equation a few 1e-8 beyond another row's side), so every interior-point
method fails on them and branch-and-bound's optimum had no certificate: they
ended NUMERIC.  The last two broke the rebuilt method: a NaN iterate taken
for an optimum, and an optimum whose duals left a bound of -infinity."""
import json
import math
import pathlib

import pytest

from vordalpy import VDL

pytestmark = pytest.mark.answers

INF = math.inf

SUPPORT = pathlib.Path(__file__).resolve().parent

CHILD = """
import json, sys
from math import inf
sys.path.insert(0, {support!r})
from cone_models_support import solve_vordal
print(json.dumps(solve_vordal({model!r})))
"""


def cone(head, members, a, b):
    return {"head": head, "members": members, "a": a, "b": b}


# x0^2 + x1^2 / 2 + 2 x3^2 <= t^2 / 2, x3 <= 3: over the cone x0 + 5 x1
# reaches sqrt(25.5) t, just beyond 5 t, on a ray near the cone's boundary
# (maximised).
NEAR_BOUNDARY = {"n": 4, "lb": [-INF, -INF, 0, -INF], "ub": [INF, INF, INF, 3],
                 "cones": [cone([2], [0, 1, 3], [1, 0.5, 2], 0.5)], "rows": [], "qrows": [], "qobj": {}, "sense": -1}

CASES = [
    pytest.param({**NEAR_BOUNDARY, "cost": [1, 5, -5, 1]}, (VDL.UNBOUNDED, None), id="ray-near-boundary"),
    pytest.param({**NEAR_BOUNDARY, "cost": [1, 5, -5.1, 1]}, (VDL.OPTIMAL, 0.0), id="no-ray-beyond-boundary"),
    pytest.param({"n": 8, "lb": [-5, 0, -2, -INF, -INF, -INF, 0, 0], "ub": [5, 10, INF, 3, INF, 10, INF, 10],
                  "cones": [cone([6], [4, 0, 3, 7], [1, 1, 1, 0.5], 1)],
                  "rows": [({3: -2, 4: -0.5}, "=", -4.021881707691357),
                           ({5: -3, 6: -3, 2: 0.5, 7: -2}, "<", -24.731303)],
                  "qrows": [], "cost": [-5, 1, 1, -2, -5, 3, 4, -2],
                  "qobj": {(1, 1): 12.0, (1, 5): -12.0, (2, 2): 8.0, (2, 5): 4.0, (5, 5): 5.0}, "sense": 1},
                 (VDL.UNBOUNDED, None), id="seed-2099"),
    pytest.param({"n": 9, "lb": [-INF, -2, -INF, -5, 0, -2, -5, 0, 0], "ub": [3, 10, 10, 5, INF, INF, 5, INF, 3],
                  "cones": [cone([4], [5, 7, 0], [1, 0.5, 2], 0.5)], "rows": [], "qrows": [],
                  "cost": [1, 5, -2, 2, -5, 1, 1, 5, 0], "qobj": {(2, 2): -1.0}, "sense": -1},
                 (VDL.UNBOUNDED, None), id="seed-10805"),
    pytest.param({"n": 6, "lb": [-INF, -2, -2, -5, -2, 0], "ub": [3, INF, 10, 3, INF, INF],
                  "cones": [cone([5], [4, 0, 3], [1, 0.5, 1], 0.5)],
                  "rows": [({1: 0.5, 4: -1, 2: 2, 3: -0.5}, "<", 0.522643), ({3: 0.5}, "<", -0.104276),
                           ({0: 3, 2: 3, 5: 3, 4: -3}, "<", 7.291495)],
                  "qrows": [({(2, 2): 4.0}, {1: 1}, 5.274023315422591)], "cost": [-4, 3, -1, -5, -3, -3],
                  "qobj": {}, "sense": 1},
                 (VDL.UNBOUNDED, None), id="seed-11408"),
    pytest.param({"n": 5, "lb": [0, -INF, 0, 0, 0], "ub": [INF, 10, INF, INF, INF],
                  "cones": [cone([0], [1, 4], [1, 2], 0.5), cone([3, 2], [1, 0], [0.5, 1], 1)],
                  "rows": [({3: 1, 2: -2, 0: -0.5}, "=", -23.419416757591673)], "qrows": [],
                  "cost": [4, 3, 0, -3, 3], "qobj": {}, "sense": -1},
                 (VDL.UNBOUNDED, None), id="seed-15143"),
    pytest.param({"n": 2, "lb": [0, -INF], "ub": [5, INF],
                  "cones": [cone([0], [1], [2], 0.5), cone([0], [1], [1], 2)],
                  "rows": [({0: -1, 1: 2}, "<", 2.413698), ({1: 2, 0: -3}, "=", -4.21847485299638),
                           ({0: -1}, "<", -2.097958), ({1: 2}, "<", 2.075399)],
                  "qrows": [], "cost": [-4, -2], "qobj": {}, "sense": 1},
                 (VDL.OPTIMAL, -10.467230985971273), id="seed-2917"),
    pytest.param({"n": 3, "lb": [0, 0, -INF], "ub": [INF, INF, 5], "cones": [cone([1, 0], [2], [1], 1)],
                  "rows": [({2: -0.5}, "=", -1.920516887628359), ({2: -3, 1: -1}, "=", -12.05344417839411),
                           ({2: 0.5}, "<", 4.717951), ({2: -1}, "<", -3.841034)],
                  "qrows": [({(1, 1): 6.0, (1, 2): -12.0, (0, 1): 12.0, (0, 0): 8.0, (0, 2): -12.0, (2, 2): 6.0},
                             {1: 1, 2: 1}, 5756.815024634714)],
                  "cost": [-4, 2, 3], "qobj": {}, "sense": 1},
                 (VDL.OPTIMAL, -104.45569238055397), id="seed-6419"),
    pytest.param({"n": 2, "lb": [-5, 0], "ub": [3, 5], "cones": [cone([1], [0], [1], 1)],
                  "rows": [({1: -1}, ">", -5.260098), ({1: 1, 0: 1}, ">", 4.302668),
                           ({0: 2}, "=", 4.906165946431413), ({0: -1}, "<", -2.453083)],
                  "qrows": [], "cost": [3, -4], "qobj": {}, "sense": -1},
                 (VDL.OPTIMAL, -2.45308315630132), id="seed-7926"),
    # x0 = 6.68 - x1 and x1^2 / 2 + x2^2 <= x0^2: along (1, -1, 0.7), inside
    # the cone and keeping both rows, the objective falls by 1.5 per step;
    # the improving rays lie near the cone's boundary.
    pytest.param({"n": 3, "lb": [0, -INF, -5], "ub": [INF, 10, INF], "cones": [cone([0], [1, 2], [0.5, 1], 1)],
                  "rows": [({1: -1, 0: 2, 2: 2}, ">", 3.187356), ({1: 2, 0: 2}, "=", 13.363632519473477)],
                  "qrows": [], "cost": [-3, -5, -5], "qobj": {}, "sense": 1},
                 (VDL.UNBOUNDED, None), id="seed-3012203"),
    # The Newton direction overflowed near the optimum, on a factor taken at
    # the cones' boundary, and the NaN iterate that followed measured as
    # exact (std::max passes over NaN): an "optimum" at no point at all.
    pytest.param({"n": 4, "lb": [0, 0, -2, 0], "ub": [10, 10, 10, 10],
                  "cones": [cone([0, 1], [3], [0.5], 1), cone([0], [2, 1, 3], [1, 0.5, 1], 0.5)],
                  "rows": [({0: -3, 2: 3, 3: -2}, ">", -27.606574), ({0: 3, 1: 0.5}, "=", 31.946491173267674),
                           ({0: 1, 1: 2, 2: -0.5, 3: -0.5}, "<", 19.932567)],
                  "qrows": [({(0, 0): 5.0, (3, 3): 5.0}, {}, 526.2007816062378)], "cost": [-2, -2, -4, -5],
                  "qobj": {}, "sense": 1},
                 (VDL.OPTIMAL, -65.3437989488945), id="seed-8547"),
    # x1 (no upper bound, cost 0) is reached only by the cone x3^2 <= 2 x1^2,
    # inactive at the optimum (x3 = 0): the method left its dual at 1e-9,
    # x1's reduced cost at -4e-9, and the Lagrangian bound at -infinity.
    pytest.param({"n": 6, "lb": [-2, 0, 0, 0, -5, 0], "ub": [3, INF, 5, 5, INF, 10],
                  "cones": [cone([3], [0], [2], 1), cone([1], [3], [1], 2)],
                  "rows": [({4: -1}, "<", -1.485273)], "qrows": [], "cost": [-4, 0, -5, 4, 1, -4],
                  "qobj": {}, "sense": 1},
                 (VDL.OPTIMAL, -63.51472699269053), id="seed-18278"),
]


@pytest.mark.parametrize("model, answer", CASES)
def test_cone_model_gets_the_reference_answer(run_python, model, answer):
    proc = run_python(CHILD.format(support=str(SUPPORT), model=model))
    status, objective = json.loads(proc.stdout.strip().splitlines()[-1])
    reference_status, reference_objective = answer
    assert status == reference_status
    if reference_objective is not None:
        assert objective == pytest.approx(reference_objective, rel=1e-5, abs=1e-6)
