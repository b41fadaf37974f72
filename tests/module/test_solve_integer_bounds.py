"""Integer, binary and semi-integer variables with fractional bounds: the
engine sees the bounds rounded inward, so the solution is integral and an
empty rounded range is reported infeasible."""
import pytest

import vordalpy
from vordalpy import VDL

MAX, MIN = VDL.MAXIMIZE, VDL.MINIMIZE

# (vtype, lb, ub, sense, optimal x or None for infeasible)
CASES = [
    ("I", 0.5, 2.5, MAX, 2.0),
    ("I", 0.5, 2.5, MIN, 1.0),
    ("I", -2.5, -0.5, MIN, -2.0),
    ("I", 1.2, 1.8, MIN, None),
    ("I", 0.999999, 2, MIN, 1.0),  # within the integrality tolerance of 1
    ("B", 0.0, 0.5, MAX, 0.0),
    ("B", 0.2, 1.0, MIN, 1.0),
    ("B", 2.0, 5.0, MIN, None),  # a binary's bounds are within [0, 1]
    ("B", -2.0, -0.5, MAX, None),
    ("N", 2.5, 5.5, MAX, 5.0),
    ("N", 2.5, 2.7, MAX, 0.0),  # no integer in the range: only 0 is left
]


# A quadratic row takes the model to SCIP, which refuses an integer
# variable whose rounded bounds cross.
@pytest.mark.parametrize("quadratic_row", [False, True])
@pytest.mark.parametrize("vtype, lb, ub, sense, expected", CASES)
def test_fractional_bounds_of_integer_variables(vtype, lb, ub, sense, expected, quadratic_row):
    with vordalpy.Model() as model:
        model.Params.OutputFlag = 0
        x = model.addVar(lb=lb, ub=ub, vtype=vtype)
        y = model.addVar(ub=10)
        model.addConstr(x + y >= -10)
        if quadratic_row:
            model.addQConstr(y * y <= 50)
        model.setObjective(x + 0.001 * y, sense)
        model.optimize()
        if expected is None:
            assert model.Status == VDL.INFEASIBLE
        else:
            assert model.Status == VDL.OPTIMAL and x.X == pytest.approx(expected, abs=1e-9)
            # the stored bounds stay as the user gave them
            assert (x.LB, x.UB) == (lb, ub)
