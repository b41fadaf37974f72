"""The MIQP (its objective concave, maximised) that the library hands SCIP for
max 2.1 x10 + z, z <= -6.61 x8^2 - 1.8 x8 x5 - 6.17 x6^2 + 3.8 x6 x5 - x5^2,
x10 = max(|x8|, |x5|, 0) and x12 = min(x6, x8) (through indicators), x6
semi-integer {0} u [3, 8], and four rows.  The point x8 = x10 = 3.7989964433,
x6 = 3, x5 = 0, x12 = 3 meets every row, the second within 3e-15 (it is built
through that point), and is worth -142.95010; SCIP with presolve on finds it.
SCIP without presolve (as the library runs models whose general constraints
meet semi-integer columns) reports x5 = -2, -156.07371, optimal, on 4 of 12
random seeds; with the conflict analysis of infeasible LPs off
(`conflict/useinflp` o), on none."""
import os
import sys
import tempfile

import pyscipopt as ps

PROBLEM = """STATISTICS
  Problem name     : f11
OBJECTIVE
  Sense            : maximize
VARIABLES
  [binary] <x0>: obj=0, original bounds=[0,1]
  [binary] <x1>: obj=0, original bounds=[0,1]
  [binary] <x2>: obj=0, original bounds=[0,1]
  [binary] <x3>: obj=0, original bounds=[0,1]
  [binary] <x4>: obj=0, original bounds=[0,1]
  [integer] <x5>: obj=0, original bounds=[-2,5]
  [integer] <x6>: obj=0, original bounds=[0,8]
  [continuous] <x7>: obj=0, original bounds=[0,5]
  [continuous] <x8>: obj=0, original bounds=[-5,10]
  [continuous] <x9>: obj=0, original bounds=[0,+inf]
  [continuous] <x10>: obj=2.1, original bounds=[0,10]
  [continuous] <x11>: obj=0, original bounds=[0,+inf]
  [continuous] <x12>: obj=0, original bounds=[-5,8]
  [continuous] <x13>: obj=0, original bounds=[0,+inf]
  [continuous] <x14>: obj=1, original bounds=[-inf,0]
  [continuous] <x15>: obj=0, original bounds=[0,+inf]
  [continuous] <x16>: obj=0, original bounds=[0,10]
  [continuous] <x17>: obj=0, original bounds=[0,+inf]
CONSTRAINTS
  [bounddisjunction] <c0>: bounddisjunction(<x6> <= 0, <x6> >= 3);
  [linear] <c1>:  -1.3<x6>[I] <= -2.18493886696152;
  [linear] <c2>:  -3.8<x6>[I] +3.3<x5>[I] +4.4<x10>[C] -4.7<x12>[C] <= -8.7844156493408;
  [linear] <c3>:  +2.3<x8>[C] -3.7<x6>[I] -3.9<x10>[C] == -17.1783943093306;
  [linear] <c4>:  +0.1<x8>[C] -2.8<x6>[I] +4.3<x12>[C] >= 3.34922294973906;
  [nonlinear] <c5>: -6.61*(<x8>)^2-1.8*<x8>*<x5>-6.17*(<x6>)^2+3.8*<x6>*<x5>-(<x5>)^2-<x14> >= 0;
  [nonlinear] <c6>: abs(<x8>)-<x16> == 0;
  [nonlinear] <c7>: abs(<x5>)-<x7> == 0;
  [linear] <c8>: <x10>[C] -<x16>[C] >= 0;
  [linear] <c9>: <x10>[C] -<x16>[C] -<x9>[C] <= 0;
  [indicator] <c10>: <x0> = 1 -> <x9> = 0 (<c9>);
  [linear] <c11>: <x10>[C] -<x7>[C] >= 0;
  [linear] <c12>: <x10>[C] -<x7>[C] -<x11>[C] <= 0;
  [indicator] <c13>: <x1> = 1 -> <x11> = 0 (<c12>);
  [linear] <c14>: <x10>[C] >= 0;
  [linear] <c15>: <x10>[C] -<x13>[C] <= 0;
  [indicator] <c16>: <x2> = 1 -> <x13> = 0 (<c15>);
  [linear] <c17>: <x0>[B] +<x1>[B] +<x2>[B] == 1;
  [linear] <c18>: 0 <= <x10>[C] <= 10;
  [linear] <c19>:  -<x12>[C] +<x6>[I] >= 0;
  [linear] <c20>:  -<x12>[C] +<x6>[I] -<x15>[C] <= 0;
  [indicator] <c21>: <x3> = 1 -> <x15> = 0 (<c20>);
  [linear] <c22>:  -<x12>[C] +<x8>[C] >= 0;
  [linear] <c23>:  -<x12>[C] +<x8>[C] -<x17>[C] <= 0;
  [indicator] <c24>: <x4> = 1 -> <x17> = 0 (<c23>);
  [linear] <c25>: <x3>[B] +<x4>[B] == 1;
  [linear] <c26>: -5 <= <x12>[C] <= 8;
END
"""
# The library's settings beside presolve off.
SETTINGS = {"constraints/nonlinear/checkvarlocks": "d", "constraints/indicator/dualreductions": False,
            "constraints/bounddisjunction/maxprerounds": 0, "propagating/obbt/creategenvbounds": False,
            "constraints/linear/rangedrowpropagation": False, "constraints/linear/simplifyinequalities": False,
            "limits/gap": 1e-4, "limits/absgap": 1e-10}


def solve(path, seed, infeasible_lp_conflicts):
    s = ps.Model()
    s.hideOutput()
    s.readProblem(path)
    s.setPresolve(ps.SCIP_PARAMSETTING.OFF)
    for name, value in SETTINGS.items():
        s.setParam(name, value)
    s.setParam("randomization/randomseedshift", seed)
    if not infeasible_lp_conflicts:
        s.setParam("conflict/useinflp", "o")
    s.optimize()
    return s.getObjVal()


with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "f11.cip")
    with open(path, "w") as f:
        f.write(PROBLEM)
    seeds = range(12)
    wrong = sum(abs(solve(path, k, True) + 142.9500994533) > 1e-4 for k in seeds)
    wrong_without = sum(abs(solve(path, k, False) + 142.9500994533) > 1e-4 for k in seeds)
print(f"right -142.95010; SCIP wrong on {wrong} of 12 seeds; without infeasible-LP conflicts on {wrong_without}")
sys.exit(wrong > 0)
