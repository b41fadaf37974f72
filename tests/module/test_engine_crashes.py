"""Models that crashed the process, corrupted its heap or never returned
inside an engine, each solved in a child process of its own so that a crash
or a hang fails its row and not the suite.  Every expected answer is known by
hand (worked out in the comment) or by enumeration."""
import json
import textwrap

import pytest

PRELUDE = """
import json
import numpy as np
import vordalpy
from vordalpy import VDL
INF = VDL.INFINITY
m = vordalpy.Model("case")
m.Params.OutputFlag = 0
"""

SOLVE = """
m.optimize()
"""

REPORT = """
print(json.dumps([m.Status, m.ObjVal if m.SolCount else None]))
"""

# Nine columns, the products of two min results that carry no bounds of
# their own (x8's upper one given below).
MIN_PRODUCT = """
    m.Params.TimeLimit = 20
    m.Params.NonConvex = 2
    x = [m.addVar(vtype=VDL.BINARY) for _ in range(7)]
    x7, x8 = m.addVar(lb=-INF), m.addVar(lb=-INF, ub={x8_ub})
    m.addGenConstrAnd(x[6], [x[4]])
    m.addGenConstrMin(x7, [x[4], x[5], x[6]])
    m.addGenConstrMin(x8, [x[3], x[0], x[1]])
    m.setObjective(x8 * x7, VDL.MAXIMIZE)
"""

CASES = {
    # SIGFPE in SCIP's symmetry detection.  x3 == x2 == x4 with x2
    # semi-integer: all zero is feasible and the objective is 0 everywhere.
    "symmetry on merged SOS members": ("""
        x0 = m.addVar(lb=-2, ub=0, vtype=VDL.INTEGER)
        x1 = m.addVar(lb=-3, ub=1, vtype=VDL.INTEGER)
        x2 = m.addVar(lb=-3, ub=-2, vtype=VDL.SEMIINT)
        x3 = m.addVar(lb=-10, ub=10)
        x4 = m.addVar(lb=-INF)
        m.addConstr(x3 == x2)
        m.addGenConstrMin(x4, [x1, x2])
        m.addConstr(x3 - x4 == 0)
        m.addSOS(VDL.SOS_TYPE2, [x3, x4, x0, x1], [7, 2, 6, 18])
        m.addSOS(VDL.SOS_TYPE2, [x3, x4, x1], [13, 2, 18])
        m.setObjective(0 * x0, VDL.MAXIMIZE)
        """, 0.0, ""),
    # SIGSEGV freeing SCIP after an error in a diving heuristic.  x7 = |x4|
    # >= 1 makes x4 = x7 = 1, the row x3 = 1, the SOS x2 = 0 and x8 = x1;
    # the objective 2 x0 - 4 x5 + 2 x1 - 3 x5 x0 is least at x0 = 1, x5 = 4,
    # x1 = 0: -26.
    "SOS1 member fixed non-zero": ("""
        b = [m.addVar(vtype=VDL.BINARY) for _ in range(5)]
        x5 = m.addVar(lb=1, ub=4, vtype=VDL.INTEGER)
        x6 = m.addVar(lb=-3, ub=5, vtype=VDL.INTEGER)
        x7 = m.addVar(lb=1, ub=4)
        x8 = m.addVar(lb=-10, ub=10, vtype=VDL.INTEGER)
        m.addGenConstrNorm(x6, [b[1], b[4]], INF)
        m.addGenConstrNorm(x7, [b[4]], INF)
        m.addGenConstrMin(x8, [b[3], x5, b[1]])
        m.addConstr(-3 * x7 + b[4] + 2 * b[3] == 0)
        m.addSOS(VDL.SOS_TYPE1, [b[2], x7], [19, 14])
        m.setObjective(2 * b[0] - 4 * x5 + 2 * x8 - 3 * x5 * b[0])
        """, -26.0, ""),
    # Heap corruption inside the interior-point run on 10,000 columns.
    # Checked below: optimal, on a point that holds every row.
    "interior point on 10,000 columns": ("""
        n = 10000
        rs = np.random.RandomState(5)
        x = m.addMVar(n, lb=-1, ub=1)
        m.addConstr(x @ x <= 1000)
        A = rs.randn(10, n) * (rs.rand(10, n) < 0.01)
        m.addConstr(A @ x <= 1)
        c = rs.randn(n)
        m.setObjective(c @ x)
        """, None, """
        v = x.X
        assert v @ v <= 1000 * (1 + 1e-6) and (A @ v).max() <= 1 + 1e-6 and abs(c @ v - m.ObjVal) <= 1e-6 * n
        """),
    # Never returned under TimeLimit 3 (the symmetry step again).  The row
    # -x4 + x3 == 2 with x4 = x1 - x2 - 2 makes x3 = x1 - x2 = max(x0, x1,
    # x2), so x2 = 0 and x0 <= x1 <= 2; the piecewise-linear cost of x1 is
    # -5 on all of [0, 2], and x0 = x1 = x2 = 0 holds both SOS: -5.
    "TimeLimit through symmetry detection": ("""
        m.Params.TimeLimit = 3
        x0 = m.addVar(lb=0, ub=4, vtype=VDL.INTEGER)
        x1 = m.addVar(lb=0, ub=2, vtype=VDL.INTEGER)
        x2 = m.addVar(lb=0, ub=3, vtype=VDL.INTEGER)
        x3 = m.addVar(lb=-INF)
        x4 = m.addVar(lb=-3, ub=3, vtype=VDL.SEMICONT)
        m.addGenConstrMax(x3, [x0, x1, x2], constant=-2)
        m.addConstr(x4 == x1 - x2 - 2)
        m.addConstr(2 * x2 + x3 <= 2)
        m.addConstr(-x4 + x3 == 2)
        m.addSOS(VDL.SOS_TYPE2, [x1, x3, x2, x4], [6, 1, 10, 17])
        m.addSOS(VDL.SOS_TYPE2, [x0, x4, x2, x3], [18, 4, 14, 19])
        m.setObjective(0 * x0)
        m.setPWLObj(x1, [-3, -2, 4], [-3, -5, -5])
        """, -5.0, ""),
    # Ran to its time limit with the optimum in hand: the results of min
    # have no bounds of their own.  x8 = min(x3, x0, x1) <= 0 is 0 or
    # below, a product with x7 = min(...) in [0, 1] at most 0, and 0 at
    # all zero.
    "product of min results without bounds": (MIN_PRODUCT.format(x8_ub=0), 0.0, ""),
    # The same with x8 free too: both results are 1 at all ones, and no
    # product of values in [0, 1] is larger.
    "product of free min results": (MIN_PRODUCT.format(x8_ub="INF"), 1.0, ""),
}


@pytest.mark.parametrize("name", CASES)
def test_engine_answers_in_a_process_of_its_own(run_python, name):
    build, objective, after = CASES[name]
    proc = run_python(PRELUDE + textwrap.dedent(build) + SOLVE + textwrap.dedent(after) + REPORT, check=False)
    assert proc.returncode == 0, f"exit code {proc.returncode}:\n{proc.stderr[-3000:]}"
    status, value = json.loads(proc.stdout.splitlines()[-1])
    assert status == 2  # OPTIMAL
    if objective is not None:
        assert value == pytest.approx(objective, abs=1e-6)


# Unbounded models that crashed: continuous models with a piecewise-linear
# objective term (the check of the engine's claim read the column types of a
# model without integer columns; x grows without limit along -x in the first,
# along the last segment's slope -1 in the second), and a MILP (below).
UNBOUNDED_CASES = {
    "convex PWL term beside an unbounded column": """
        x = m.addVar()
        y = m.addVar(ub=1)
        m.setObjective(-x)
        m.setPWLObj(y, [0, 2], [0, 1])
        """,
    "PWL term whose last slope is negative": """
        x = m.addVar()
        m.setPWLObj(x, [0, 1, 2], [0, -3, -4])
        """,
    # SIGSEGV in HiGHS's parallel MIP search (its presolve fixed x3 at 5e19, rows got sides of 1e20, which
    # the LP relaxation's solver refused, leaving it empty).  Along x2 = t, x0 = -t / 3 every row holds
    # and the objective falls as -14 t + 13 t / 3.
    "MILP whose presolve fixes a column at 5e19": """
        x0 = m.addVar(lb=-INF, ub=2, vtype=VDL.INTEGER)
        x1 = m.addVar(lb=3, ub=8, vtype=VDL.SEMICONT)
        x2 = m.addVar(lb=2)
        x3 = m.addVar(lb=-1, ub=5e19)
        m.addConstr(-2 * x0 + 2 * x1 + x2 + x3 >= 9)
        m.addConstr(x0 - 2 * x2 - x3 <= -2)
        m.addConstr(-x0 - 3 * x2 - 2 * x3 <= -2)
        m.addConstr(-3 * x0 + x1 - x2 + 2 * x3 >= -5)
        m.setObjective(-13 * x0 - 5 * x1 - 14 * x2)
        """,
}


@pytest.mark.parametrize("name", UNBOUNDED_CASES)
def test_unbounded_models_in_a_process_of_their_own(run_python, name):
    proc = run_python(PRELUDE + textwrap.dedent(UNBOUNDED_CASES[name]) + SOLVE + REPORT, check=False)
    assert proc.returncode == 0, f"exit code {proc.returncode}:\n{proc.stderr[-3000:]}"
    assert json.loads(proc.stdout.splitlines()[-1]) == [5, None]  # UNBOUNDED


# Heap corruption in HiGHS's parallel MIP search, in about one run in three:
# the fresh LP of a node with every integer column fixed came out unbounded
# and handed its point to the shared MIP data from a worker's thread
# (cmake/patches/highs-fixed-node-lp-worker.patch).  R0 leaves the
# semi-continuous x5 only 0 (x5 >= 1 needs r >= 4.1); along x2 = -t every
# row holds and the objective grows by 43 t.  HiGHS searches to the time
# limit, then calls the model unbounded without a point: the answer is
# UNBOUNDED or, weaker, INF_OR_UNBD.  Solved four times over to meet the
# fault.
FIXED_NODES_UNBOUNDED = """
    m.Params.Presolve = 0
    m.Params.TimeLimit = 2
    x0 = m.addVar(lb=-INF, vtype=VDL.INTEGER)
    x1 = m.addVar(lb=-1, vtype=VDL.INTEGER)
    x2 = m.addVar(lb=-INF, ub=5e19)
    x3 = m.addVar(lb=-INF, ub=0, vtype=VDL.INTEGER)
    x4 = m.addVar(lb=-INF, ub=1)
    x5 = m.addVar(lb=1, ub=4, vtype=VDL.SEMICONT)
    r = m.addVar(ub=3.253990748714374)
    m.addConstr(-4 * x5 + r == 0.10598069236722961)
    m.addConstr(-3 * x0 - 3 * x1 + 2 * x2 - 2 * x3 + x4 - 2 * x5 <= -6)
    m.setObjective(-41 * x0 - 12 * x1 - 43 * x2 + 21 * x3 + 42 * x4 + 17 * x5, VDL.MAXIMIZE)
    statuses = set()
    for _ in range(4):
        m.reset()
        m.optimize()
        statuses.add(m.Status)
    print(json.dumps(sorted(statuses)))
"""


def test_milp_whose_fixed_nodes_lps_are_unbounded(run_python):
    proc = run_python(PRELUDE + textwrap.dedent(FIXED_NODES_UNBOUNDED), check=False)
    assert proc.returncode == 0, f"exit code {proc.returncode}:\n{proc.stderr[-3000:]}"
    assert set(json.loads(proc.stdout.splitlines()[-1])) <= {4, 5}  # INF_OR_UNBD, UNBOUNDED
