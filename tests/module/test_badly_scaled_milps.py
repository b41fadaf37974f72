"""Badly scaled MILPs (coefficients from 1e-2 to 1e6 in one row, free integer
columns, equality rows with fractional sides), drawn by the independent
campaign's generator (tools/indep_campaign milp) and written as MPS files.
On them HiGHS crashed, called feasible models infeasible and reported worse
optima, and SCIP's second opinions contradicted it and each other.  Whatever
the engines do, the answer is never a false OPTIMAL or a false INFEASIBLE:
OPTIMAL only at the best objective known, SUBOPTIMAL otherwise, always with a
point that meets every row.  Each model solves in its own process."""
import json
import pathlib

import pytest

from vordalpy import VDL

pytestmark = pytest.mark.answers

MILP_FILES = pathlib.Path(__file__).parent / "data" / "milp"

# Reads a model, solves it and measures the reported point on the model's
# own rows (relative to each row's largest term), bounds and integrality.
SOLVE_AND_CHECK = """
import json
import numpy as np
import vordalpy as vp
env = vp.Env(params={"LogToConsole": 0, "LogFile": "run.log"})
m = vp.read(%r, env)
m.Params.TimeLimit = 20
m.optimize()
out = {"status": m.Status,
       "verdicts": [line for line in open("run.log").read().splitlines() if line.endswith(": SUBOPTIMAL")]}
if m.SolCount:
    x = np.array(m.getAttr("X", m.getVars()))
    a = m.getA().tocsr()
    activity = a @ x
    largest = np.maximum(1.0, abs(a).multiply(abs(x)).max(axis=1).toarray().ravel())
    rows = max((max(activity[i] - c.RHS if c.Sense != ">" else 0.0,
                    c.RHS - activity[i] if c.Sense != "<" else 0.0) / largest[i]
                for i, c in enumerate(m.getConstrs())), default=0.0)
    bounds = max(max(v.LB - value, value - v.UB) for v, value in zip(m.getVars(), x))
    integrality = max((abs(value - round(value)) for v, value in zip(m.getVars(), x) if v.VType in "BI"),
                      default=0.0)
    out.update(objective=m.ObjVal, recomputed=m.getObjective().getValue(), rows=rows, bounds=bounds,
               integrality=integrality)
print(json.dumps(out))
"""

# The best objective of a point meeting every row within 1e-7 of its largest
# term that pyscipopt (with and without presolve and propagation, feastol
# 1e-9) and highspy (with and without presolve, tight tolerances) found on
# each file, and the model's sense; the engines called several of these
# models infeasible or reported worse points optimal.
BEST_KNOWN = [
    pytest.param("milp_4581.mps", VDL.MAXIMIZE, 56642.41119, id="highs-crash-4581"),
    pytest.param("milp_4403.mps", VDL.MINIMIZE, 96.02176648, id="false-infeasible-4403"),
    pytest.param("milp_6380.mps", VDL.MAXIMIZE, 2581.536175, id="false-infeasible-6380"),
    pytest.param("milp_14952.mps", VDL.MINIMIZE, -20688.87978, id="false-infeasible-14952"),
    pytest.param("milp_7004.mps", VDL.MAXIMIZE, 6715.899755, id="worse-optimum-7004"),
    pytest.param("milp_7822.mps", VDL.MAXIMIZE, 4131.048639, id="worse-optimum-7822"),
    pytest.param("milp_12874.mps", VDL.MINIMIZE, -2813.342501, id="worse-optimum-12874"),
    # Without its feasibility-jump heuristic HiGHS's root cuts cut off the
    # optimum (its bound rises to -531734988, above it) and it calls
    # -542138690 optimal; the heuristic finds the optimum first.
    pytest.param("milp_13358.mps", VDL.MINIMIZE, -574836707.1, id="worse-optimum-13358"),
    # A restart of HiGHS's search, in an earlier form of the model we pass,
    # took a continuous column its MIP scaling had narrowed under the
    # feasibility tolerance as fixed, as on milp_1977 below: -3219.786 was
    # called optimal.
    pytest.param("milp_861.mps", VDL.MINIMIZE, -3224.284262, id="worse-optimum-at-restart-861"),
    # A restart of HiGHS's search at the root, after it fixed 14% of the
    # integer columns, presolved a row the optimum meets within 1.9e-10 into
    # one over integer columns, whose strengthening scaled it by 6593 and
    # rounded off the optimum: 14189.64 was called optimal
    # (cmake/patches/highs-rounded-rows-keep-tolerance.patch).
    pytest.param("milp_3119.mps", VDL.MAXIMIZE, 15004.50834, id="worse-optimum-at-restart-3119"),
    # A restart of HiGHS's search presolved the model its MIP scaling had
    # narrowed a continuous column of: [9.4e-8, 7.2e-7] with cost -1.4e7 was
    # taken as fixed at its lower bound and -4725.332 called optimal
    # (cmake/patches/highs-tiny-range-column-cost.patch).
    pytest.param("milp_1977.mps", VDL.MAXIMIZE, -4720.114923, id="worse-optimum-at-restart-1977"),
    # HiGHS's feasibility jump hands the search a point 2.7e-4 off a row:
    # the search prunes by its objective (-828.668), drops it and calls the
    # MILP infeasible; the second opinion finds that point again.
    pytest.param("milp_3012.mps", VDL.MINIMIZE, -828.5676677, id="feasibility-jump-false-infeasible-3012"),
    # Free integer columns (tools/indep_campaign freeint): HiGHS's presolve
    # ends with "Solve error", and SCIP, with and without its presolve,
    # calls the model infeasible on its range rows (a row and a range
    # column); its search without presolve solves it.
    pytest.param("freeint_3001927.mps", VDL.MAXIMIZE, 150.2822384, id="highs-error-scip-false-infeasible-3001927"),
    # HiGHS's presolve added a badly scaled equation (0.05 to 78990), scaled
    # by 1e5, to a range row to substitute a free column, then substituted a
    # column out of that row at its upper side, as the row's dual (6.85e-8,
    # positive: the lower side is the active one) was within the dual
    # tolerance of 0; times the row's range 4.09e7, 2.8 of objective was
    # given away and 7.7245 called optimal
    # (cmake/patches/highs-ranged-row-dual-tolerance.patch).
    pytest.param("freeint_5000797.mps", VDL.MINIMIZE, 4.920483130, id="worse-optimum-range-row-side-5000797"),
    # The LP presolve of the root LP substituted a column out of two nearly
    # parallel rows; the other column's coefficient cancelled to -6.7e-11,
    # was dropped with the row's side kept, and the row that was left pushed
    # x7 past its bound: the root LP infeasible, the root pruned, and the
    # point feasibility jump had found, -16.5015, called optimal, where
    # pyscipopt proves -15.9888887 (cmake/patches/highs-presolve-tiny-term-sides.patch).
    pytest.param("freeint_5000799.mps", VDL.MAXIMIZE, -15.988888685, id="worse-optimum-dropped-term-5000799"),
    # A new entry below 1e-9 (a product of two coefficients) was dropped
    # from its row with the row's sides kept, and -48.2102 was called optimal
    # (cmake/patches/highs-presolve-tiny-term-sides.patch).
    pytest.param("freeint_5050863.mps", VDL.MINIMIZE, -56.692043390, id="worse-optimum-dropped-entry-5050863"),
]


@pytest.mark.parametrize("name, sense, best", BEST_KNOWN)
def test_never_a_false_optimum_or_infeasibility(run_python, name, sense, best):
    out = json.loads(run_python(SOLVE_AND_CHECK % str(MILP_FILES / name)).stdout.strip().splitlines()[-1])
    assert out["status"] in (VDL.OPTIMAL, VDL.SUBOPTIMAL), out
    if out["status"] == VDL.SUBOPTIMAL:  # the log names the contradiction
        assert [line for line in out["verdicts"] if " called " in line and " found " in line], out
    assert out["rows"] <= 1e-6 and out["bounds"] <= 1e-6 and out["integrality"] <= 1e-5, out
    assert out["objective"] == pytest.approx(out["recomputed"], rel=1e-9, abs=1e-6)
    if out["status"] == VDL.OPTIMAL:
        # Within the default MIPGap of the best point known, or better.
        assert sense * (out["objective"] - best) <= 1e-4 * abs(best), out


# HiGHS proves this 34-column MILP's optimum at once by restarting its search
# after the root; without restarts, with MIPGap 0, it branched 39,000 nodes to
# the time limit, 0.0046% short.  The optimum is highspy's and pyscipopt's
# alone (gap 0).
def test_mipgap_zero_closes(run_python):
    program = SOLVE_AND_CHECK.replace("m.optimize()", "m.Params.MIPGap = 0\nm.optimize()")
    out = json.loads(run_python(program % str(MILP_FILES / "gap0_closes_at_restart.mps")).stdout.strip().splitlines()[-1])
    assert (out["status"], out["objective"]) == (VDL.OPTIMAL, pytest.approx(1248.8512033, rel=1e-9))


# HiGHS's presolve left tiny remnants of a substitution in a row that its MIP
# scaling blew up past what its LP relaxation accepts: the search ran on an
# empty LP, ending at 56205.05 on one thread and crashing on more
# (cmake/patches/highs-presolve-tiny-entries.patch).
@pytest.mark.parametrize("threads", [1, 0], ids=["one-thread", "all-threads"])
def test_highs_solves_the_model_its_presolve_emptied(run_python, threads):
    program = SOLVE_AND_CHECK.replace("m.optimize()", "m.Params.Threads = %d\nm.optimize()" % threads)
    out = json.loads(run_python(program % str(MILP_FILES / "milp_4581.mps")).stdout.strip().splitlines()[-1])
    assert (out["status"], out["objective"]) == (VDL.OPTIMAL, pytest.approx(56642.41119, rel=1e-6))


# A continuous column's finite upper bound of 5e19 became the side of an
# equality row in HiGHS's presolve, whose integral scale of that row
# overflowed int64_t; the MIP search then ran on an empty LP and crashed the
# process on more than one thread (cmake/patches/highs-integral-scale-
# overflow.patch).  The model is unbounded: C0 up by 4 and C2 down by 3 keep
# every row and lower the objective by 21.
HUGE_BOUND_MIP = """
import vordalpy as vp
from vordalpy import VDL
m = vp.Model(env=vp.Env(params={"OutputFlag": 0}))
m.Params.Threads = %d
c0 = m.addVar(vtype=VDL.INTEGER)
c1 = m.addVar(lb=-VDL.INFINITY, ub=5e19)
c2 = m.addVar(lb=-VDL.INFINITY, ub=5, vtype=VDL.INTEGER)
c3 = m.addVar(lb=-VDL.INFINITY, ub=10)
c4 = m.addVar(lb=-5, ub=10, vtype=VDL.INTEGER)
m.setObjective(-3 * c0 + 3 * c2 + c3 - 2 * c4 - 2.5)
m.addConstr(3 * c0 + 4 * c2 - 3 * c4 <= -4)
m.addConstr(-c4 <= 12)
m.addConstr(c1 + c2 + c3 + c4 <= 40)
m.addConstr(c0 + c1 + c2 + c3 + c4 >= -40)
m.optimize()
print(m.Status)
"""


@pytest.mark.parametrize("threads", [1, 0], ids=["one-thread", "all-threads"])
def test_huge_finite_bound_does_not_crash_highs(run_python, threads):
    assert run_python(HUGE_BOUND_MIP % threads).stdout.split()[-1] == str(VDL.UNBOUNDED)


def scaling_log(model, tmp_path, integer):
    """The log of solving rows whose coefficients span 1e8 (five of them,
    the first named c12) beside rows that each span little but together
    span 1e10."""
    vtype = VDL.INTEGER if integer else VDL.CONTINUOUS
    x = model.addVars(6, ub=10, vtype=vtype)
    model.addConstr(0.01 * x[0] + 1e6 * x[1] <= 5e6, name="c12")
    for k in range(4):
        model.addConstr(0.02 * x[k] + 2e6 * x[k + 1] <= 5e6, name="wide%d" % k)
    model.addConstr(1e-3 * x[5] + 2e-3 * x[0] <= 1, name="small")
    model.addConstr(1e7 * x[5] + 2e7 * x[4] <= 1e9, name="large")
    model.setObjective(x.sum(), VDL.MAXIMIZE)
    model.Params.LogFile = str(tmp_path / "run.log")
    model.Params.OutputFlag = 1
    model.Params.LogToConsole = 0
    model.optimize()
    return [line for line in (tmp_path / "run.log").read_text().splitlines() if line.startswith("Warning: ")]


def test_badly_scaled_milp_is_warned_about(model, tmp_path):
    assert scaling_log(model, tmp_path, integer=True) == [
        "Warning: row 'c12' has coefficients from 0.01 to 1e+06 (span 1e+08): the model is badly scaled",
        "Warning: row 'wide0' has coefficients from 0.02 to 2e+06 (span 1e+08): the model is badly scaled",
        "Warning: row 'wide1' has coefficients from 0.02 to 2e+06 (span 1e+08): the model is badly scaled",
        "Warning: and 2 more rows have coefficients that span more than 1e+06",
        "Warning: the matrix has coefficients from 0.001 to 2e+07 (span 2e+10): the model is badly scaled",
    ]


def test_continuous_model_is_not_warned_about(model, tmp_path):
    assert scaling_log(model, tmp_path, integer=False) == []
